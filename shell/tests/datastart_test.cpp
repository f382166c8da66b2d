// The data store's parts of the start and of the main window: the one-time procedure-register
// upgrade of a data folder whose data version is 0, and the menu item "Hreinsa læsingar".
#include "datastore/dataform.h"
#include "programfolder.h"
#include "settings/inifile.h"
#include "shell/datastorelink.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QCoreApplication>
#include <QList>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// Installs the data store's start-up hooks for one test and removes them when it ends.
struct HooksInstalled {
    HooksInstalled() { installDataStoreHooks(); }
    ~HooksInstalled()
    {
        // The data module is closed before the hooks are reset, so its store is closed and the
        // next test starts with no module and default hooks.
        closeDataModule();
        startupHooks() = StartupHooks {};
    }
};

// A program folder whose data folder holds a store with procedures whose flags are of the old
// kind.
struct PracticeFolder {
    ProgramFolder pf;
    DataConfig config;
    PracticeFolder()
    {
        // ProgramFolder leaves an empty placeholder patient.db in DB; removing it lets
        // createNewStore build a real store in that folder.
        QFile::remove(pf.file(QStringLiteral("DB/patient.db")));
        config.dataDir = pf.file(QStringLiteral("DB"));
        config.localDir = pf.file(QStringLiteral("LocalDB"));
        QDir().mkpath(config.localDir);
        QString err;
        EXPECT_TRUE(createNewStore(config, &err)) << err.toStdString();
        // One procedure with flags 1, so the test can see the upgrade change it.
        exec(QStringLiteral("INSERT INTO fee (num, flags, description) VALUES ('104', 1, 'Skoðun')"));
    }
    void exec(const QString &sql)
    {
        QString err;
        // Opens a fresh connection on each call, in Existing mode, so the statement runs on the
        // store on disk while the program is not running.
        auto s = Store::open(
            StoreLocation::sqliteFolder(config.dataDir, Folder::Data), Folder::Data, Store::OpenMode::Existing, &err);
        ASSERT_TRUE(s) << err.toStdString();
        EXPECT_TRUE(s->exec(sql, {}, &err)) << err.toStdString();
    }
    int flags()
    {
        QString err;
        auto s = Store::open(
            StoreLocation::sqliteFolder(config.dataDir, Folder::Data), Folder::Data, Store::OpenMode::Existing, &err);
        QList<QVariantList> rows;
        // -1 stands for "could not read", so a failed read can never look like an expected flag
        // value.
        if (!s || !s->exec(QStringLiteral("SELECT flags FROM fee"), {}, &err, &rows) || rows.isEmpty())
            return -1;
        return rows.first().value(0).toInt();
    }
    QString version(const QString &key)
    {
        IniFile ini;
        ini.load(pf.file(QStringLiteral("Vorp.ini")));
        // Reads a key of the [Version] section of the Vorp.ini that the start writes back.
        return ini.value(QStringLiteral("Version"), key);
    }
    bool start()
    {
        VorpProgram program({ pf.path(), pf.lockFolder(), pf.storeFile(), QStringLiteral("Vorp") });
        const bool ok = program.start({});
        // Closing the data module after each start frees the store, so exec(), flags() and a later
        // start() see the same file.
        closeDataModule();
        return ok;
    }
};

TEST(DataStart, DataVersionZeroUpgradesTheProcedureFlagsOnceAndRecordsTheVersion)
{
    ScriptedPrompts prompts;
    HooksInstalled hooks;
    PracticeFolder p;
    ASSERT_TRUE(p.version(QStringLiteral("DB")).isEmpty());
    ASSERT_TRUE(p.start()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    // The upgrade keeps the old low bits and puts 37 into the second byte: 1 | (37 << 8) = 1 +
    // 9472 = 9473.
    EXPECT_EQ(p.flags(), 1 | (37 << 8));
    EXPECT_EQ(p.version(QStringLiteral("DB")), QStringLiteral("1"));
    EXPECT_EQ(p.version(QStringLiteral("SetVersion")), QStringLiteral("Test"));
    EXPECT_EQ(p.version(QStringLiteral("LaeknBits")), QStringLiteral("3"));
    EXPECT_EQ(p.version(QStringLiteral("FileVersion")), QCoreApplication::applicationVersion());

    // The next start finds version 1 and leaves the register alone.
    p.exec(QStringLiteral("UPDATE fee SET flags = 1"));
    ASSERT_TRUE(p.start());
    EXPECT_EQ(p.flags(), 1);
}

TEST(DataStart, StoppedUpgradeKeepsVersionZero)
{
    ScriptedPrompts prompts;
    HooksInstalled hooks;
    PracticeFolder p;
    // A progress sink that asks to stop at once, so the upgrade is stopped before it finishes.
    struct Stopping final : ProgressSink {
        void begin(const QString &, const QString &, const QString &) override {}
        void step(const QString &, int) override {}
        bool stopRequested() const override { return true; }
        void end() override {}
    };
    setProgressSinkFactory([] { return std::make_unique<Stopping>(); });
    const bool started = p.start();
    // The factory is reset before the asserts, so a failed assert cannot leave the stopping sink
    // in place for other tests.
    setProgressSinkFactory(nullptr);
    ASSERT_TRUE(started) << "the start goes on";
    EXPECT_EQ(p.flags(), 1);
    EXPECT_TRUE(p.version(QStringLiteral("DB")).isEmpty()) << "the next start runs it again";
}

TEST(DataStart, HreinsaLaesingarMenuItemClearsTheLocks)
{
    ScriptedPrompts prompts;
    HooksInstalled hooks;
    PracticeFolder p;
    VorpProgram program({ p.pf.path(), p.pf.lockFolder(), p.pf.storeFile(), QStringLiteral("Vorp") });
    ASSERT_TRUE(program.start({})) << prompts.texts().join(QLatin1Char('|')).toStdString();
    TDataForm *m = startedDataModule();
    ASSERT_TRUE(m);
    // Locks the data folder first, so the menu item has a lock to clear.
    ASSERT_TRUE(m->laesa());
    QAction *delock = program.mainform()->menuItem(QStringLiteral("delock"));
    ASSERT_TRUE(delock);
    prompts.clear();
    delock->trigger();
    // The confirmation text ends in CRLF, and the test compares it exactly.
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Skrár voru læstar\r\n"));
    EXPECT_FALSE(m->folderLocked());
}

} // namespace
