// The start with the real data store: a new installation gets an empty store, a data folder
// elsewhere without a store stops the start with the folder's message.
#include "datastore/dataform.h"
#include "programfolder.h"
#include "shell/datastorelink.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Installs the data store's start-up hooks for one test; the destructor closes the module first,
// then resets the hooks to their defaults.
struct HooksInstalled {
    HooksInstalled() { installDataStoreHooks(); }
    ~HooksInstalled()
    {
        closeDataModule();
        startupHooks() = StartupHooks {};
    }
};
} // namespace

TEST(DataStoreStart, NewInstallationGetsAnEmptyStoreAndTheDataModuleOpens)
{
    ScriptedPrompts prompts;
    HooksInstalled hooks;
    ProgramFolder pf;
    QFile::remove(pf.file(QStringLiteral("DB/patient.db")));
    // Removes the whole DB folder, so the start has neither a store nor a data folder and must
    // make both without showing a prompt.
    QDir(pf.file(QStringLiteral("DB"))).removeRecursively();
    VorpProgram program({ pf.path(), pf.lockFolder(), pf.storeFile(), QStringLiteral("Vorp") });
    ASSERT_TRUE(program.start({})) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(startedDataModule(), nullptr);
    EXPECT_TRUE(startedDataModule()->databaseOpen());
    EXPECT_TRUE(program.mainform()->state().dataStoreReady);
    // The module the start opened is the same one the program then uses as its data module.
    EXPECT_EQ(dataModule(), startedDataModule());
}

TEST(DataStoreStart, DataFolderElsewhereWithoutAStoreStopsTheStart)
{
    ScriptedPrompts prompts;
    HooksInstalled hooks;
    ProgramFolder pf;
    QTemporaryDir elsewhere;
    // A later [Path] section merges with the one already in Vorp.ini, so DB now points to a folder
    // that does not exist.
    pf.appendIni("[Path]\nDB=" + elsewhere.path().toUtf8() + "/gogn");
    VorpProgram program({ pf.path(), pf.lockFolder(), pf.storeFile(), QStringLiteral("Vorp") });
    EXPECT_FALSE(program.start({}));
    ASSERT_EQ(prompts.texts().size(), 1);
    EXPECT_TRUE(prompts.texts()[0].startsWith(QStringLiteral("Gagnagrunnstöflurnar finnast ekki!")));
    // The message gives the folder in native form, then a blank line and the cause, which begins
    // with the missing-folder text from storeFileFault.
    EXPECT_TRUE(prompts.texts()[0].contains(QDir::toNativeSeparators(elsewhere.path() + QStringLiteral("/gogn"))
        + QStringLiteral("\r\n\r\nOrsök: Mappan")));
    // The failed check creates nothing: the missing folder is still missing after the start.
    EXPECT_FALSE(QFile::exists(elsewhere.path() + QStringLiteral("/gogn")));
    EXPECT_EQ(startedDataModule(), nullptr);
}

TEST(DataStoreStart, ClearingTheLocksRunsTheDataModulesClearing)
{
    ScriptedPrompts prompts;
    HooksInstalled hooks;
    ProgramFolder pf;
    // Starts from an empty data folder, so the clearing runs on a store the start just created.
    QDir(pf.file(QStringLiteral("DB"))).removeRecursively();
    VorpProgram program({ pf.path(), pf.lockFolder(), pf.storeFile(), QStringLiteral("Vorp") });
    ASSERT_TRUE(program.start({})) << prompts.texts().join(QLatin1Char('|')).toStdString();
    prompts.clear();
    program.mainform()->menuItem(QStringLiteral("delock"))->trigger();
    ASSERT_EQ(prompts.texts().size(), 1);
    // The prompt's first words show that the data module's own clearing ran.
    EXPECT_TRUE(prompts.texts()[0].startsWith(QStringLiteral("Hreinsa læsingar"))) << prompts.texts()[0].toStdString();
}
