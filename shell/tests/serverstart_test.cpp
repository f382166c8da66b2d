// A practice whose data folder is a PostgreSQL server: copied there by VorpTool /copy, started
// by Vorp; and the start when the server is down or refuses the login. Needs the test cluster
// (GLIMRA_PG_URL) where the server is used.
#include "datastore/dataform.h"
#include "datastore/tests/pg_testdb.h"
#include "programfolder.h"
#include "shell/datastorelink.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Installs the data store's start-up hooks for one test; the destructor closes the module and then
// resets the hooks, so no server connection carries over into the next case.
struct HooksInstalled {
    HooksInstalled() { installDataStoreHooks(); }
    ~HooksInstalled()
    {
        closeDataModule();
        startupHooks() = StartupHooks {};
    }
};

QString vorpTool()
{
    // Uses the program folder when one is known; otherwise it falls back to a program folder next
    // to the test executable's folder.
    QString dir = programDir();
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../program");
    return QDir(dir).filePath(QStringLiteral("VorpTool"));
}

// Every file and folder under the program folder, so that a test can see nothing was made.
QStringList entriesOf(const QString &folder)
{
    QStringList out;
    // Hidden entries are included and subfolders are walked, so a file made anywhere under the
    // folder shows up.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The relative paths are sorted, so lists from before and after a start can be compared entry
    // by entry.
    out.sort();
    return out;
}

// A practice in a folder: a new store with two patients.
bool makeFolderPractice(const QString &folder, QString *error)
{
    DataConfig config;
    config.dataDir = folder;
    QDir().mkpath(folder);
    // Any failing step returns false and leaves its message in error for the test's assert.
    if (!createNewStore(config, error))
        return false;
    auto store = Store::open(
        StoreLocation::sqliteFolder(folder, Folder::Data), Folder::Data, Store::OpenMode::Existing, error);
    if (!store)
        return false;
    Table t(store.get(), QStringLiteral("Patient.DB"));
    if (!t.open(error))
        return false;
    // Two patients with keys 1 and 2 and non-ASCII names, so the copy to the server must keep the
    // characters intact.
    for (const auto &[n, name] : { std::pair { 1, "Jón Jónsson" }, std::pair { 2, "Guðrún Þórðardóttir" } }) {
        if (!t.append(error) || !t.setValue(QStringLiteral("punique"), n, error)
            || !t.setValue(QStringLiteral("name"), QString::fromUtf8(name), error) || !t.post(error))
            return false;
    }
    t.close();
    return true;
}

int freePort()
{
    QTcpServer s;
    // Listening without a port number lets the system pick a free port; once s is destroyed
    // nothing listens there, so a connection to it fails.
    s.listen(QHostAddress::LocalHost);
    return s.serverPort(); // closed again when s goes
}
} // namespace

TEST(ServerStart, APracticeCopiedToTheServerByVorpToolStartsOnTheServer)
{
    // Skips unless the test cluster is configured.
    GLIMRA_SKIP_WITHOUT_PG();
    ASSERT_TRUE(QFileInfo::exists(vorpTool())) << vorpTool().toStdString();
    QTemporaryDir source;
    QString error;
    ASSERT_TRUE(makeFolderPractice(source.filePath(QStringLiteral("DB")), &error)) << error.toStdString();
    PgTestDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();

    QProcess copy;
    // VorpTool copies the folder store to the server given by the test database's URL.
    copy.start(vorpTool(), { QStringLiteral("/copy"), source.filePath(QStringLiteral("DB")), db.url() });
    // Waits up to 120000 ms, two minutes, for the copy to finish.
    ASSERT_TRUE(copy.waitForFinished(120000));
    ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardOutput().toStdString()
                                  << copy.readAllStandardError().toStdString();

    ScriptedPrompts prompts;
    HooksInstalled hooks;
    ProgramFolder pf;
    QDir(pf.file(QStringLiteral("DB"))).removeRecursively();
    pf.appendIni("[Path]\nDB=" + db.url().toUtf8());
    // Started from the program folder, as a shortcut does.
    const QString cwd = QDir::currentPath();
    // The working directory is restored before any assert, so a failing assert cannot leave the
    // process in the throw-away folder.
    QDir::setCurrent(pf.path());
    VorpProgram program({ pf.path(), pf.lockFolder(), pf.storeFile(), QStringLiteral("Vorp") });
    const bool started = program.start({});
    QDir::setCurrent(cwd);
    ASSERT_TRUE(started) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    // The server address is kept unchanged as the data folder, not turned into a path.
    EXPECT_EQ(program.mainform()->state().DataDir, db.url());

    TDataForm *data = startedDataModule();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->dataStore()->location().backend, Backend::PostgreSQL);
    Table *patients = data->PatientTable();
    ASSERT_TRUE(patients->open(&error)) << error.toStdString();
    QStringList names;
    // Reads every patient and sorts the names, so the check does not depend on the order the
    // server returns them in.
    for (patients->first(); !patients->eof(); patients->next())
        names << patients->text(QStringLiteral("name"));
    patients->close();
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("Guðrún Þórðardóttir"), QStringLiteral("Jón Jónsson") }));

    // No local store for the server address: no folder named after it, no data store file here.
    for (const QString &entry : entriesOf(pf.path())) {
        EXPECT_FALSE(entry.startsWith(QLatin1String("postgres"))) << entry.toStdString();
        EXPECT_FALSE(entry.endsWith(QLatin1String("vorp.sqlite"))) << entry.toStdString();
    }
}

TEST(ServerStart, AServerThatIsDownOrRefusesTheLoginEndsTheStartAndNothingIsWritten)
{
    // Nothing listens on the port from freePort(), so this address stands for a server that is
    // down; this case runs even without the cluster.
    QString server = QStringLiteral("postgresql://postgres@127.0.0.1:%1/vorp").arg(freePort());
    struct Case {
        QString address;
        QString cause;
    };
    QList<Case> cases = { { server, QStringLiteral("Gagnagrunnsþjónninn svarar ekki") } };
    // The login and missing-database cases need a live server to refuse them, so they are only
    // added when the cluster is there.
    if (pgServerAvailable()) {
        ServerAddress a;
        ASSERT_TRUE(parseServerAddress(pgServerUrl(), &a, nullptr));
        a.user = QStringLiteral("enginn_slikur_notandi");
        cases.append({ a.display(), QStringLiteral("Gagnagrunnsþjónninn hafnaði innskráningunni") });
        ServerAddress missing;
        // The same server address with its database swapped for one that does not exist.
        parseServerAddress(pgServerUrl(), &missing, nullptr);
        cases.append({ missing.withDatabase(QStringLiteral("glimra_ekki_til")).display(),
            QStringLiteral("Gagnagrunnurinn er ekki til á þjóninum") });
    }
    // Each case gets its own prompts, hooks and program folder, so nothing one case leaves behind
    // affects the next.
    for (const Case &c : cases) {
        ScriptedPrompts prompts;
        HooksInstalled hooks;
        ProgramFolder pf;
        QDir(pf.file(QStringLiteral("DB"))).removeRecursively();
        pf.appendIni("[Path]\nDB=" + c.address.toUtf8());
        // Vorp.ini's bytes and the folder's entries are taken before the start, to show afterwards
        // that a failed start writes nothing.
        const QByteArray ini = pf.read(QStringLiteral("Vorp.ini"));
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(pf.path());
        const QStringList before = entriesOf(pf.path());
        VorpProgram program({ pf.path(), pf.lockFolder(), pf.storeFile(), QStringLiteral("Vorp") });
        const bool started = program.start({});
        QDir::setCurrent(cwd);
        EXPECT_FALSE(started) << c.address.toStdString();
        ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join(QLatin1Char('|')).toStdString();
        const QString text = prompts.texts()[0];
        // The whole message is checked: the fixed heading, a blank line, the address as written, a
        // blank line, and the cause, which begins with serverFailureCause's reading of the
        // driver's error.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Gagnagrunnstöflurnar finnast ekki!  Athugið nettengingar og "
                                                   "skilgreiningar í Vorp.ini\r\n\r\n")
            + c.address + QStringLiteral("\r\n\r\nOrsök: ") + c.cause))
            << text.toStdString();
        EXPECT_EQ(startedDataModule(), nullptr);
        EXPECT_EQ(pf.read(QStringLiteral("Vorp.ini")), ini);
        // Only the program's own folders and the event log may appear.
        QStringList after = entriesOf(pf.path());
        for (const QString &e : before)
            after.removeAll(e);
        after.removeAll(QStringLiteral("Vorp.log"));
        after.removeAll(QStringLiteral("locks")); // the test's instance lock
        after.removeAll(QStringLiteral("locks/PREVINST_Vorp.lock"));
        for (const char *folder : { "Temp", "Afrit", "Prent" })
            after.removeAll(QString::fromLatin1(folder));
        // Anything left, such as a local store or a folder named after the address, means the
        // failed start wrote something.
        EXPECT_TRUE(after.isEmpty()) << after.join(QLatin1Char(' ')).toStdString();
    }
}
