// The procedure register joins Vorp's start: a new practice gets the starter register once,
// and the main window gets the register's menu items.
#include "card/adgerdahooks.h"
#include "card/ui/cardhost.h"
#include "datastore/dataform.h"
#include "printing/printcapture.h"
#include "printing/ritvel.h"
#include "printing/ui/tprentform.h"
#include "settings/componentstore.h"
#include "shell/ui/tmainform.h"
#include "testsupport/fakes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
// Counts the fee.db rows through the data module's session. A table that cannot be opened gives
// -1, which is distinct from an empty register's 0.
int feeRows(TDataForm &m)
{
    Table t(&m.session(), m.config().dataAlias, QStringLiteral("fee.db"));
    return t.open() ? t.recordCount() : -1;
}
} // namespace

TEST(CardHost, NewPracticeGetsTheStarterRegisterOnceAndTheMenuItems)
{
    // Any prompt shown during the test is recorded; the last check requires that none were.
    test::ScriptedPrompts prompts;
    QTemporaryDir dir;
    DataConfig config;
    // The data and local folders lie in a fresh temporary folder, so every run starts from a new,
    // empty store.
    config.dataDir = dir.filePath(QStringLiteral("DB"));
    config.localDir = dir.filePath(QStringLiteral("LocalDB"));
    QDir().mkpath(config.dataDir);
    QDir().mkpath(config.localDir);
    QString error;
    ASSERT_TRUE(createNewStore(config, &error)) << error.toStdString();
    std::unique_ptr<TDataForm> module = openDataModule(config, &error);
    ASSERT_TRUE(module) << error.toStdString();
    // The module is made the program's current one for installProcedureRegister to use, and it is
    // reset to nullptr before the module is destroyed.
    setDataModule(module.get());
    // A new store has an empty fee.db, so any rows seen later come from the install.
    ASSERT_EQ(feeRows(*module), 0);

    const QString resources = QDir(test::sourceDir()).filePath(QStringLiteral("resources/program/resources"));
    ComponentStore store(dir.filePath(QStringLiteral("state.ini")));
    {
        TMainform main(dir.path(), store);
        installProcedureRegister(main, resources);
        const int starter = feeRows(*module);
        // "More than 20" checks that the starter file was loaded without tying the test to its
        // exact row count.
        EXPECT_GT(starter, 20);
        // Each of the four register actions must be found on the main window by object name and be
        // enabled.
        for (const char *name : { "M_adgerdaskra", "M_taxtar", "M_barnataxti", "M_aldradir" }) {
            QAction *a = main.findChild<QAction *>(QString::fromLatin1(name));
            ASSERT_NE(a, nullptr) << name;
            EXPECT_TRUE(a->isEnabled()) << name;
        }
        // A register that has rows is never touched again.
        TMainform again(dir.path(), store);
        installProcedureRegister(again, resources);
        EXPECT_EQ(feeRows(*module), starter);
    }
    setDataModule(nullptr);
    EXPECT_TRUE(prompts.shown().empty()) << prompts.last().toStdString();
}

// "Prenta..." of the register goes through the print dialog and the print engine: "Á skjá"
// gives the register's pages to the preview, headed with the practice's name.
TEST(CardHost, RegisterPrintsThroughThePrintEngine)
{
    test::ScriptedPrompts prompts;
    QTemporaryDir dir;
    ComponentStore store(dir.filePath(QStringLiteral("state.ini")));
    // The program-wide hook set and print environment are saved here and restored at the end, so
    // later tests see them unchanged.
    const AdgerdaTengingar saved = adgerdaTengingar();
    const PrintEnvironment savedEnv = ritvel().environment();
    {
        TMainform main(dir.path(), store);
        // Practitioner 1's name is what the hooks' stofuHeiti must return.
        main.settings().practitioner(1).Nafn = QStringLiteral("Tannlæknastofa Þóru");
        installProcedureRegister(main, QDir(test::sourceDir()).filePath(QStringLiteral("resources/program/resources")));
        PrintEnvironment env;
        env.settings = &main.settings().printers();
        env.programFolder = dir.path();
        env.tempDir = dir.filePath(QStringLiteral("Temp"));
        ritvel().setEnvironment(env);
        main.settings().printers().documents[4].setValue(QStringLiteral("Stýring"), QStringLiteral("4"));
        // Deliveries are recorded here instead of being printed.
        CapturingPrintTargets capture;

        const AdgerdaTengingar &h = adgerdaTengingar();
        ASSERT_TRUE(h.prentun && h.stofuHeiti && h.sidulengd);
        EXPECT_EQ(h.stofuHeiti(), QStringLiteral("Tannlæknastofa Þóru"));
        EXPECT_EQ(h.sidulengd(), 65);
        // The click is queued with zero delay so that it runs while h.prentun is waiting on its
        // print dialog; it presses "B_skja" on whichever TPrentForm is visible.
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<TPrentForm *>(w); form && form->isVisible())
                    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_skja")), Qt::LeftButton);
        });
        // Two pages of lines; the last line of the second page is checked after delivery.
        const QList<QStringList> pages { { QStringLiteral("Tannlæknastofa Þóru - Aðgerðaskrá"),
                                             QStringLiteral("Aðgerð"), QString(), QStringLiteral("---"),
                                             QStringLiteral("101  Skoðun") },
            { QStringLiteral("síða 2"), QStringLiteral("Aðgerð"), QString(), QStringLiteral("---"),
                QStringLiteral("102  Þrif") } };
        EXPECT_TRUE(h.prentun(QStringLiteral("Útprentun á aðgerðaskrá"), pages));
        ASSERT_TRUE(capture.last());
        // A Screen delivery shows that the "Á skjá" path was taken.
        EXPECT_EQ(capture.last()->kind, CapturingPrintTargets::Delivery::Kind::Screen);
        EXPECT_EQ(capture.pageTexts().size(), 2);
        EXPECT_TRUE(capture.pageTexts().value(1).endsWith(QStringLiteral("102  Þrif")));
    }
    // The restores run after the inner scope, so the main window is gone before the environment
    // and hooks go back.
    ritvel().setEnvironment(savedEnv);
    adgerdaTengingar() = saved;
    EXPECT_TRUE(prompts.shown().empty()) << prompts.last().toStdString();
}
