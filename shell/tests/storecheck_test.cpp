// The start-up message of a data folder that cannot be used names the real cause.
#include "datastore/dataform.h"
#include "programfolder.h"
#include "shell/datastorelink.h"
#include "shell/startupsequence.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace glimra;
using namespace glimra::test;

namespace {
// Checks that a start whose data folder cannot be used fails with a single notice that begins with
// a fixed heading, the folder's native path and a cause, and that the cause matches what was done
// to the folder. HooksInstalled installs the data-store hooks for the life of a test and resets
// the start-up hooks afterwards. Elsewhere makes a store folder in a temporary directory that the
// program folder's ini then points to. Each case prepares that folder, runs the start-up steps and
// inspects the outcome. Other tests give hand-made file facts and driver error strings directly to
// the functions that word permission and server faults, because an administrator may read and
// write any file.
struct HooksInstalled {
    HooksInstalled() { installDataStoreHooks(); }
    ~HooksInstalled() { startupHooks() = StartupHooks {}; }
};

// A practice's store in a folder outside the program folder (so no start makes one there).
struct Elsewhere {
    // The directory is removed with the object, so every case starts empty; folder() names a
    // subfolder that is not created until a case makes it.
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("gogn")); }
    QString file() const { return folder() + QStringLiteral("/vorp.sqlite"); }
    // Creates the folder and then a new store in it; the error text is dropped, so a case only
    // learns of a failure through the false result.
    bool makeStore() const
    {
        DataConfig config;
        config.dataDir = folder();
        QDir().mkpath(folder());
        QString error;
        return createNewStore(config, &error);
    }
    // The whole store file, used by the cases that cut or patch a freshly made store.
    QByteArray bytes() const
    {
        QFile f(file());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Replaces the file's contents; an empty array leaves a zero-byte file, which the empty case
    // relies on.
    void write(const QByteArray &b) const
    {
        QFile f(file());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(b);
    }
    // Runs one statement on the store file through a named SQLite connection. The inner scope ends
    // the QSqlDatabase handle before removeDatabase, because Qt expects no live handle when a
    // connection name is removed, and the same name is then free for the next call. When no file
    // exists, opening the path makes a new SQLite database.
    void sql(const QString &statement) const
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storecheck-test"));
            db.setDatabaseName(file());
            db.open();
            QSqlQuery(db).exec(statement);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("storecheck-test"));
    }
};

// On Unix, root can read and write a file whatever its permission bits, so the tests that need
// denied access skip themselves; on other systems this returns false and those tests always run.
bool runningAsAdministrator()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}
} // namespace

TEST(StoreCheck, EachFaultOfTheDataFolderIsNamedInTheStartMessage)
{
    struct Case {
        const char *name;
        std::function<void(Elsewhere &)> prepare;
        const char *cause; // a part of the cause that names it
    } cases[] = {
        { "missing folder", [](Elsewhere &) {}, "finnst ekki" },
        { "no store in the folder", [](Elsewhere &e) { QDir().mkpath(e.folder()); }, "engin gagnaskrá Glimru" },
        { "a folder instead of the file", [](Elsewhere &e) { QDir().mkpath(e.file()); }, "er mappa, ekki gagnaskrá" },
        { "a file instead of the folder",
            [](Elsewhere &e) {
                QFile f(e.folder());
                f.open(QIODevice::WriteOnly);
            },
            "er skrá, ekki mappa" },
        { "empty",
            [](Elsewhere &e) {
                QDir().mkpath(e.folder());
                e.write(QByteArray());
            },
            "er tóm (0 bæti)" },
        { "truncated",
            [](Elsewhere &e) {
                // ASSERT_TRUE inside the lambda returns only from the lambda, so a failed store
                // creation marks the test failed while the case still goes on.
                ASSERT_TRUE(e.makeStore());
                // Keeps half the file plus 100 bytes, so the cut falls inside a page; for example,
                // a 20480-byte file would keep 10340 bytes.
                e.write(e.bytes().left(e.bytes().size() / 2 + 100));
            },
            "hefur verið stýfð" },
        { "truncated at a page boundary",
            [](Elsewhere &e) {
                ASSERT_TRUE(e.makeStore());
                // 4096 * 3 = 12288 bytes, a length that is a whole number of 4096-byte pages,
                // unlike the half-plus-100 cut above.
                e.write(e.bytes().left(4096 * 3));
            },
            "styttri en hausinn segir" },
        { "truncated inside the header",
            [](Elsewhere &e) {
                ASSERT_TRUE(e.makeStore());
                // 40 bytes is less than the 100-byte SQLite header, so the header itself is
                // incomplete.
                e.write(e.bytes().left(40));
            },
            "hefur verið stýfð" },
        { "random bytes",
            [](Elsewhere &e) {
                QDir().mkpath(e.folder());
                QByteArray b(8192, '\0');
                // The fixed seed gives the same bytes on every run; b.size() / 4 = 2048 32-bit
                // words fill all 8192 bytes.
                QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
                // The first byte is set so the content can begin neither with the SQLite header
                // string nor with a PDF signature.
                b[0] = '\x01';
                e.write(b);
            },
            "innihald hennar er óþekkt eða skemmt" },
        { "another program's document",
            [](Elsewhere &e) {
                QDir().mkpath(e.folder());
                // Only a PDF signature and a few object bytes, with no SQLite header.
                e.write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n");
            },
            "heldur PDF-skjal" },
        { "another program's database",
            [](Elsewhere &e) {
                QDir().mkpath(e.folder());
                // The file does not exist yet, so this makes a valid SQLite database whose only
                // table is unrelated; the check has to tell it from a store by its tables.
                e.sql(QStringLiteral("CREATE TABLE invoices (id INTEGER, total REAL)"));
            },
            "gagnagrunnur annars forrits" },
        { "damaged header",
            [](Elsewhere &e) {
                ASSERT_TRUE(e.makeStore());
                QByteArray b = e.bytes();
                b[16] = '\x03'; // page size 0x0310: not a power of two
                b[17] = '\x10';
                e.write(b);
            },
            "Haus gagnaskrárinnar" },
        { "patient table gone",
            [](Elsewhere &e) {
                ASSERT_TRUE(e.makeStore());
                // The rest of the store stays valid; only this table is dropped, so the cause must
                // name it.
                e.sql(QStringLiteral("DROP TABLE \"Patient\""));
            },
            "Sjúklingatöfluna (Patient.DB) vantar" },
    };
    // Installed once for all the cases; each case builds its own folder, program folder, settings
    // and state, so no case sees another's files.
    HooksInstalled hooks;
    for (const Case &c : cases) {
        Elsewhere e;
        c.prepare(e);
        ProgramFolder pf;
        // Points the data path in the program folder's ini at the case's folder, which lies
        // outside the program folder.
        pf.appendIni("[Path]\nDB=" + e.folder().toUtf8());
        Settings settings;
        ProgramState state;
        initProgramState(state, pf.path());
        // Read before the start so the test can show that a failed start wrote nothing to the ini.
        const QByteArray iniBefore = pf.read(QStringLiteral("Vorp.ini"));
        const StartupOutcome out = runStartupSteps(settings, state);
        EXPECT_TRUE(out.failed) << c.name;
        // Exactly one notice is expected: the failure message, with no other notice beside it.
        ASSERT_EQ(out.notices.size(), 1) << c.name;
        const QString text = out.notices[0].text;
        // The heading, a blank line, the folder's native path, a blank line and then the cause
        // label, all with CRLF separators; every cause follows this prefix.
        const QString head
            = QStringLiteral("Gagnagrunnstöflurnar finnast ekki!  Athugið nettengingar og skilgreiningar í "
                             "Vorp.ini\r\n\r\n")
            + QDir::toNativeSeparators(e.folder()) + QStringLiteral("\r\n\r\nOrsök: ");
        EXPECT_TRUE(text.startsWith(head)) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << c.name << ": " << text.toStdString();
        // Nothing was made or written: the start ended at the check.
        EXPECT_EQ(pf.read(QStringLiteral("Vorp.ini")), iniBefore) << c.name;
        // Only for the missing folder: the failed start must not have created it.
        if (QString::fromUtf8(c.name) == QLatin1String("missing folder")) {
            EXPECT_FALSE(QFileInfo::exists(e.folder()));
        }
    }
}

TEST(StoreCheck, PermissionsAreNamedFromWhatTheFileSystemSays)
{
    Elsewhere e;
    ASSERT_TRUE(e.makeStore());
    // The facts are what the file system reports for the folder; a freshly made store has no
    // fault.
    StoreFileFacts facts = storeFileFacts(e.folder());
    EXPECT_TRUE(storeFileFault(facts).isEmpty()) << storeFileFault(facts).toStdString();

    // The administrator may read any file, so what a user without the right meets is given as
    // the facts the file system would report.
    StoreFileFacts unreadable = facts;
    unreadable.fileReadable = false;
    // An unreadable file yields no head bytes, so the facts are kept consistent with that.
    unreadable.head.clear();
    EXPECT_TRUE(storeFileFault(unreadable).startsWith(QStringLiteral("Ekki er leyfi til að lesa gagnaskrána")));
    StoreFileFacts closedFolder = facts;
    // Only the folder flag changes, and the fault must then be worded for the folder rather than
    // the file.
    closedFolder.folderReadable = false;
    EXPECT_TRUE(storeFileFault(closedFolder).startsWith(QStringLiteral("Ekki er leyfi til að lesa möppuna")));

    // storeReadOnlyCause words only write faults, and it is empty for a fully writable store, as
    // the last check shows.
    StoreFileFacts readOnlyFile = facts;
    readOnlyFile.fileWritable = false;
    EXPECT_TRUE(storeReadOnlyCause(readOnlyFile).contains(QStringLiteral("er skrifvarin")));
    StoreFileFacts readOnlyFolder = facts;
    readOnlyFolder.folderWritable = false;
    EXPECT_TRUE(storeReadOnlyCause(readOnlyFolder).startsWith(QStringLiteral("mappan ")));
    EXPECT_TRUE(storeReadOnlyCause(facts).isEmpty());
}

TEST(StoreCheck, AReadOnlyStoreIsSaidAtStartAndTheStartGoesOn)
{
    // Root can write a read-only file, so the store would not appear read-only.
    if (runningAsAdministrator())
        GTEST_SKIP() << "the administrator may write a read-only file; the facts test covers the words";
    HooksInstalled hooks;
    Elsewhere e;
    ASSERT_TRUE(e.makeStore());
    // Owner read only: the store can be opened but not written.
    QFile::setPermissions(e.file(), QFileDevice::ReadOwner);
    ProgramFolder pf;
    pf.appendIni("[Path]\nDB=" + e.folder().toUtf8());
    Settings settings;
    ProgramState state;
    initProgramState(state, pf.path());
    const StartupOutcome out = runStartupSteps(settings, state);
    // Permissions are restored before any assertion can return, so the temporary directory can
    // always be removed.
    QFile::setPermissions(e.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A read-only store does not end the start; it gives one warning notice instead.
    EXPECT_FALSE(out.failed);
    ASSERT_EQ(out.notices.size(), 1);
    EXPECT_EQ(out.notices[0].kind, MsgKind::Warning);
    EXPECT_TRUE(out.notices[0].text.startsWith(QStringLiteral("Ekki er hægt að skrifa í gagnagrunninn: gagnaskráin")));
}

TEST(StoreCheck, AServerFailureIsReadInIcelandic)
{
    struct Case {
        const char *driver;
        const char *cause;
    } cases[] = {
        { "could not connect to server: Connection refused\n\tIs the server running on host", "svarar ekki" },
        { "connection to server at \"10.0.0.9\", port 5432 failed: timeout expired", "svarar ekki" },
        { "FATAL:  password authentication failed for user \"vorp\"", "hafnaði innskráningunni" },
        { "fe_sendauth: no password supplied", "hafnaði innskráningunni" },
        { "FATAL:  role \"vorp\" does not exist", "hafnaði innskráningunni" },
        { "FATAL:  database \"vorp\" does not exist", "er ekki til á þjóninum" },
    };
    // Each driver message only has to contain the expected fragment; the cause is chosen from the
    // wording of the driver text.
    for (const Case &c : cases)
        EXPECT_TRUE(serverFailureCause(QString::fromUtf8(c.driver)).contains(QString::fromUtf8(c.cause))) << c.driver;
    // Text that matches no known pattern gives an empty cause.
    EXPECT_TRUE(serverFailureCause(QStringLiteral("something else")).isEmpty());
}

TEST(StoreCheck, AStoreItsUserMayNotReadIsNamedSo)
{
    if (runningAsAdministrator())
        GTEST_SKIP() << "the administrator may read any file; the facts test covers the words";
    HooksInstalled hooks;
    Elsewhere e;
    ASSERT_TRUE(e.makeStore());
    // No permission bits at all, so the owner cannot read the file.
    QFile::setPermissions(e.file(), QFileDevice::Permissions());
    ProgramFolder pf;
    pf.appendIni("[Path]\nDB=" + e.folder().toUtf8());
    Settings settings;
    ProgramState state;
    initProgramState(state, pf.path());
    const StartupOutcome out = runStartupSteps(settings, state);
    // Restored right after the start, before any assertion can return, so the temporary directory
    // can be cleaned up.
    QFile::setPermissions(e.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(out.failed);
    ASSERT_EQ(out.notices.size(), 1);
    EXPECT_TRUE(out.notices[0].text.contains(QStringLiteral("Orsök: Ekki er leyfi til að lesa gagnaskrána")));
}
