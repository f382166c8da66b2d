// The procedure register joins Vorp's start: a new practice gets the starter register once,
// and the main window gets the register's menu items.
#include "card/ui/cardhost.h"
#include "datastore/dataform.h"
#include "settings/componentstore.h"
#include "shell/ui/tmainform.h"
#include "testsupport/fakes.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
int feeRows(TDataForm &m)
{
    Table t(&m.session(), m.config().dataAlias, QStringLiteral("fee.db"));
    return t.open() ? t.recordCount() : -1;
}
} // namespace

TEST(CardHost, NewPracticeGetsTheStarterRegisterOnceAndTheMenuItems)
{
    test::ScriptedPrompts prompts;
    QTemporaryDir dir;
    DataConfig config;
    config.dataDir = dir.filePath(QStringLiteral("DB"));
    config.localDir = dir.filePath(QStringLiteral("LocalDB"));
    QDir().mkpath(config.dataDir);
    QDir().mkpath(config.localDir);
    QString error;
    ASSERT_TRUE(createNewStore(config, &error)) << error.toStdString();
    std::unique_ptr<TDataForm> module = openDataModule(config, &error);
    ASSERT_TRUE(module) << error.toStdString();
    setDataModule(module.get());
    ASSERT_EQ(feeRows(*module), 0);

    const QString resources = QDir(test::sourceDir()).filePath(QStringLiteral("resources/program/resources"));
    ComponentStore store(dir.filePath(QStringLiteral("state.ini")));
    {
        TMainform main(dir.path(), store);
        installProcedureRegister(main, resources);
        const int starter = feeRows(*module);
        EXPECT_GT(starter, 20);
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
