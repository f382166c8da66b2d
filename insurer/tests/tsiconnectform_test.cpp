// The insurer page offscreen: the connection test against the local fake succeeds and fails with
// the right messages, the fields follow "Senda rafræna reikninga ...", and "Geyma" from the main
// window's options menu stores the page, the password sealed in Vorp.ini.
#include "insurer/tests/insurerfixture.h"
#include "insurer/ui/insurerhost.h"
#include "insurer/ui/tsiconnectform.h"
#include "settings/componentstore.h"
#include "settings/inifile.h"
#include "shell/ui/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace glimra;
using namespace glimra::test;

namespace {

// Drives the insurer connection page offscreen against the fixture's fake service, with message
// boxes captured instead of shown. One test clicks the test button with the stored password, a
// typed wrong one, an empty one, and the production choice, checking each message and how many
// requests reached the fake. Another checks that clearing the active box disables the exchange
// fields and clicking it enables them. The last writes an ini file into a temporary folder, opens
// it through the main window, installs the insurer page and stores it from the options menu, then
// checks the password is sealed on disk.
class InsurerPageTest : public InsurerFixture {
protected:
    // Records each message's kind and text so clicks return at once and tests read prompts.last().
    ScriptedPrompts prompts;
};

TEST_F(InsurerPageTest, ConnectionTestSucceedsAndFailsWithTheRightMessages)
{
    // Loaded from the fixture's current settings, which select the test environment and hold the
    // fake's default credentials.
    TSIConnectForm form;
    form.load(SI_settings());
    form.show();
    auto *test = form.findChild<QPushButton *>(QStringLiteral("B_test"));
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(form.findChild<QRadioButton *>(QStringLiteral("RB_test"))->isChecked());

    QTest::mouseClick(test, Qt::LeftButton);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("info"));
    EXPECT_TRUE(
        prompts.last().startsWith(QStringLiteral("Samskipti við prófunar-umhverfi SÍ virka!\r\n\r\nSvartími: ")))
        << prompts.last().toStdString();
    EXPECT_EQ(fake.requests().back().user, FakeSiService::defaultUser());

    // What is typed counts, not what is stored.
    QLineEdit *password = form.findChild<QLineEdit *>(QStringLiteral("E_password"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->clear();
    QTest::keyClicks(password, QStringLiteral("vitlaust-99"));
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(prompts.shown().back().kind, QStringLiteral("error"));
    EXPECT_EQ(prompts.last(),
        QStringLiteral("Villa kom í ljós í samskiptum við SÍ:\r\n\r\n") + FakeSiService::authenticationFailed());

    // With an empty password the error is raised before sending, so the request count stays at
    // two: the success and the wrong password.
    password->clear();
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(prompts.last(), QStringLiteral("Villa kom í ljós í samskiptum við SÍ:\r\n\r\nLeyniorð sendanda vantar!"));
    EXPECT_EQ(fake.requests().size(), 2);

    // The production choice goes to the production address (nothing listens there).
    form.findChild<QRadioButton *>(QStringLiteral("RB_production"))->setChecked(true);
    password->insert(FakeSiService::defaultPassword()); // QTest types ASCII only
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_TRUE(prompts.last().contains(QStringLiteral("https://127.0.0.1:1/tlk"))) << prompts.last().toStdString();
}

TEST_F(InsurerPageTest, FieldsFollowTheExchangeSwitch)
{
    TSIConnectForm form;
    SI_settings_record r = SI_settings();
    r.Active = false;
    form.load(r);
    auto *active = form.findChild<QCheckBox *>(QStringLiteral("CB_active"));
    // All seven controls are disabled while Active is false and enabled by one click on the box.
    for (const char *name : { "E_userid", "E_password", "RG_sendto", "B_test", "E_sipath", "E_aowner", "CB_siverd" })
        EXPECT_FALSE(form.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled()) << name;
    QTest::mouseClick(active, Qt::LeftButton);
    for (const char *name : { "E_userid", "E_password", "RG_sendto", "B_test", "E_sipath", "E_aowner", "CB_siverd" })
        EXPECT_TRUE(form.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(InsurerPageTest, TheOptionsMenuOpensThePageAndGeymaStoresItWithThePasswordSealed)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Vorp.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The test address points at the fake and the authority file lets the TLS connection to it
        // be verified.
        f.write("[sjukra.is]\r\nSIurltest=" + fake.address().toUtf8() + "\r\nSIca=" + fake.authorityFile().toUtf8()
            + "\r\nSendto=1\r\nTimeout=3000\r\n");
    }
    ComponentStore store(dir.filePath(QStringLiteral("state.ini")));
    TMainform main(dir.path(), store);
    // Key folders are set before the file is opened and the page installed; the checks below show
    // the insurer settings take the file's test address and timeout.
    main.settings().vault().setKeyFolders({ dir.path() });
    ASSERT_TRUE(main.settings().openLocal(ini));
    main.settings().readSecondPart();
    ASSERT_TRUE(main.settings().closeFiles());
    installInsurer(main);
    EXPECT_EQ(SI_settings().Test_url, fake.address());
    EXPECT_EQ(SI_settings().Timeout, 3000);

    QAction *item = main.findChild<QAction *>(QStringLiteral("M_siconnect"));
    ASSERT_NE(item, nullptr);
    bool opened = false;
    // trigger() runs the page modally and returns only after it closes, so the fields are filled
    // from a zero-delay timer inside that loop. The Geyma click must end the dialog, and a failed
    // ASSERT here only leaves the lambda, which the check on opened catches.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TSIConnectForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        opened = true;
        QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("E_userid")), FakeSiService::defaultUser());
        form->findChild<QLineEdit *>(QStringLiteral("E_password"))->insert(FakeSiService::defaultPassword());
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_test")), Qt::LeftButton);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("B_geyma")), Qt::LeftButton);
    });
    item->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("Samskipti við prófunar-umhverfi SÍ virka!")))
        << prompts.last().toStdString();

    // Stored for the running program and in the file, the password sealed.
    EXPECT_EQ(SI_settings().Userid, FakeSiService::defaultUser());
    EXPECT_EQ(SI_settings().Passw, FakeSiService::defaultPassword());
    IniFile written;
    ASSERT_TRUE(written.load(ini));
    EXPECT_EQ(written.value(QStringLiteral("sjukra.is"), QStringLiteral("Userid")), FakeSiService::defaultUser());
    const QString stored = written.value(QStringLiteral("sjukra.is"), QStringLiteral("Password"));
    // The raw bytes are also scanned so the plain password appears nowhere in the file.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("glimra-sealed:"))) << stored.toStdString();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(FakeSiService::defaultPassword().toUtf8()));
}

} // namespace
