// A demo practice killed at any moment leaves its folder either with the whole practice or with no
// data store; /keep keeps only a whole practice and sets any other store aside; two runs into one
// folder never meet.
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "foundation/dates.h"
#include "settings/inifile.h"
#include "tool/demo.h"
#include "tool/tests/childprocess.h"
#include "tool/tests/demotestsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace glimra;
using namespace glimra::test;

namespace {

const QString kToday = QStringLiteral("14.6.2024");

// Builds the command line for one demo run into folder, with the fixed /seed, /years and /today;
// callers add /keep by appending to the returned list with operator<<.
QStringList demoArguments(const QString &folder, int patients)
{
    return { QStringLiteral("/demo"), folder, QStringLiteral("/patients"), QString::number(patients),
        QStringLiteral("/seed"), QStringLiteral("7"), QStringLiteral("/years"), QStringLiteral("8"),
        QStringLiteral("/today"), kToday };
}

// The data store and the local store inside a practice folder; whether the data store file exists
// is what the kill test reads as "a practice was left behind".
QString dataStore(const QString &folder) { return QDir(folder).filePath(QStringLiteral("DB/vorp.sqlite")); }
QString localStore(const QString &folder) { return QDir(folder).filePath(QStringLiteral("LocalDB/local.sqlite")); }

// Returns an empty array when the file cannot be opened, so a missing file hashes the same as any
// other missing file.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : QByteArray();
}

// Runs a query that should yield one value and returns the first column of the first row as a
// number. It returns -1 when no row came back, so a missing counter row fails the equality checks
// below instead of reading as zero.
qint64 scalar(Store &s, const QString &sql)
{
    QList<QVariantList> rows;
    QString err;
    EXPECT_TRUE(s.exec(sql, {}, &err, &rows)) << sql.toStdString() << ": " << err.toStdString();
    return rows.isEmpty() ? -1 : rows.first().value(0).toLongLong();
}

// The whole practice: sound stores, every patient, the counters, the name index, the registry
// copy and the settings.
void expectComplete(const QString &folder, int patients)
{
    // Each ASSERT here returns only from this function, which ends the checks for this folder; the
    // trace puts the folder path in every failure message.
    SCOPED_TRACE(folder.toStdString());
    ASSERT_TRUE(QFile::exists(dataStore(folder)));
    // A leftover SQLite rollback journal beside the store would mean a transaction was cut off and
    // not yet rolled back.
    EXPECT_FALSE(QFile::exists(dataStore(folder) + QStringLiteral("-journal")));
    QString err;
    std::unique_ptr<Store> s
        = Store::open(StoreLocation::sqliteFolder(QDir(folder).filePath(QStringLiteral("DB")), Folder::Data),
            Folder::Data, Store::OpenMode::ReadOnly, &err);
    ASSERT_TRUE(s) << err.toStdString();
    QList<QVariantList> check;
    // SQLite's integrity_check answers with the single row "ok" for a sound file; any other first
    // row is the first problem it found.
    ASSERT_TRUE(s->exec(QStringLiteral("PRAGMA integrity_check"), {}, &err, &check)) << err.toStdString();
    EXPECT_EQ(check.value(0).value(0).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalar(*s, QStringLiteral("SELECT COUNT(*) FROM Patient")), patients);
    // The counter must be one more than the patient count: 150 patients give 151. A store whose
    // counter lags its Patient rows is not whole.
    EXPECT_EQ(scalar(*s, QStringLiteral("SELECT punique FROM puniq")), patients + 1);
    EXPECT_GT(scalar(*s, QStringLiteral("SELECT COUNT(*) FROM dagbok")), 0);
    // Each patient must appear in Leit at least once; a Uniq may appear there more than once,
    // hence COUNT(DISTINCT) and >=.
    EXPECT_GE(scalar(*s, QStringLiteral("SELECT COUNT(DISTINCT Uniq) FROM Leit")), patients);
    std::unique_ptr<Store> l
        = Store::open(StoreLocation::sqliteFolder(QDir(folder).filePath(QStringLiteral("LocalDB")), Folder::Local),
            Folder::Local, Store::OpenMode::ReadOnly, &err);
    ASSERT_TRUE(l) << err.toStdString();
    // This is integer division: with 150 patients, more than 75 tjodskra rows are required, so not
    // every patient needs a row there.
    EXPECT_GT(scalar(*l, QStringLiteral("SELECT COUNT(*) FROM tjodskra")), patients / 2);
    IniFile ini;
    // The settings file must load and hold a non-empty Nafn under Læknir.
    ASSERT_TRUE(ini.load(QDir(folder).filePath(QStringLiteral("Vorp.ini"))));
    EXPECT_FALSE(ini.value(QString::fromUtf8("Læknir"), QStringLiteral("Nafn")).isEmpty());
    // A finished run leaves no .demo-in-progress marker behind.
    EXPECT_FALSE(QDir(folder).exists(QStringLiteral(".demo-in-progress")));
}

int runQuietly(const QStringList &arguments, std::string *output = nullptr)
{
    // Runs the demo command in this process rather than as a child, with stdout captured.
    // CaptureStdout must always be paired with GetCapturedStdout, so the output is fetched whether
    // or not the caller asked for it.
    testing::internal::CaptureStdout();
    const int rc = runDemoCommand(arguments);
    const std::string out = testing::internal::GetCapturedStdout();
    if (output)
        *output = out;
    return rc;
}

// Where one child run is killed: once the progress line marker shows, or after ms milliseconds
// when marker is empty. patients is the size of that run.
struct KillPoint {
    const char *marker; // a line of the progress; empty: a time
    int ms;
    int patients;
};

} // namespace

TEST(DemoKilled, LeavesTheWholePracticeOrNoStoreAndKeepMakesItWhole)
{
    // Eight points follow the progress lines from the store's creation to the final move into
    // place, and four fall at fixed times. The third point uses 2100 patients, since a run of 150
    // would not reach patients from 2001.
    const KillPoint points[] = {
        { "Bý til nýjan gagnagrunn", 0, 150 },
        { "Sjúklingar 1-", 0, 150 },
        { "Sjúklingar 2001-", 0, 2100 }, // between two units of patients
        { "Dagbók, biðlisti", 0, 150 },
        { "Nafnaskrá sveigjanlegrar", 0, 150 },
        { "Nafnaskrá:", 0, 150 },
        { "Stillingar", 0, 150 },
        { "Lokið", 0, 150 }, // the stores move into place
        { "", 40, 150 },
        { "", 120, 150 },
        { "", 250, 150 },
        { "", 400, 150 },
    };
    // Counts the runs that were really killed. A run may finish before its marker or time comes,
    // and then it must have exited with 0.
    int killed = 0;
    for (const KillPoint &k : points) {
        // Each kill point gets its own temporary directory. The practice goes into a subfolder
        // stofa that does not exist yet.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("stofa"));
        SCOPED_TRACE(std::string(k.marker) + " / " + std::to_string(k.ms) + " ms");
        const ChildRun run = runVorpToolAndKill(demoArguments(folder, k.patients), QString::fromUtf8(k.marker), k.ms);
        ASSERT_TRUE(run.started) << vorpToolProgram().toStdString();
        killed += run.killed ? 1 : 0;
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
        // Either the whole practice or no data store at all.
        if (QFile::exists(dataStore(folder)))
            expectComplete(folder, k.patients);
        // Even when no data store was left, no stray journal may remain.
        EXPECT_FALSE(QFile::exists(dataStore(folder) + QStringLiteral("-journal")));

        // /keep keeps a whole practice untouched, and makes one where there is none.
        const bool wasComplete = QFile::exists(dataStore(folder));
        const QByteArray before = fileHash(dataStore(folder));
        std::string output;
        // /keep must succeed at every kill point, whatever the killed run left behind.
        ASSERT_EQ(runQuietly(demoArguments(folder, k.patients) << QStringLiteral("/keep"), &output), 0) << output;
        expectComplete(folder, k.patients);
        if (wasComplete) {
            EXPECT_EQ(fileHash(dataStore(folder)), before);
            // For a whole practice, the output must contain the "er til" text instead of the
            // practice being built again.
            EXPECT_NE(output.find("er til"), std::string::npos) << output;
        }
    }
    // At least 6 of the 12 points must really kill, or the test would mostly be checking finished
    // runs.
    EXPECT_GE(killed, 6) << "most runs were killed while they ran";
}

TEST(DemoKilled, TwoRunsIntoOneFolderNeverMeet)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("stofa"));
    // The first run is a separate process with 2500 patients, so it is still writing while the
    // checks below run in this process.
    QProcess first;
    first.setProgram(vorpToolProgram());
    first.setArguments(demoArguments(folder, 2500));
    first.start();
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray seen;
    // Polls stdout in 50 ms steps until a patients progress line shows, stopping early if the
    // process ends; the assertion after the loop then fails with what was seen.
    while (!seen.contains("Sjúklingar") && first.state() == QProcess::Running)
        if (first.waitForReadyRead(50))
            seen += first.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("Sjúklingar")) << seen.toStdString();

    // While it runs, the folder is held: the command and the window refuse, touching nothing.
    std::string output;
    // The held folder is refused the same way by the command, which exits 1, and by
    // makeDemoPractice, which returns false with the same message in err.
    EXPECT_EQ(runQuietly(demoArguments(folder, 150) << QStringLiteral("/keep"), &output), 1);
    EXPECT_NE(output.find("Verið er að búa til sýnistofu"), std::string::npos) << output;
    DemoOptions o;
    o.folder = folder;
    o.patients = 150;
    QString err;
    EXPECT_FALSE(makeDemoPractice(o, {}, nullptr, &err));
    EXPECT_TRUE(err.contains(QString::fromUtf8("Verið er að búa til sýnistofu"))) << err.toStdString();

    // Waits up to two minutes. Afterwards the folder must hold the whole 2500-patient practice,
    // untouched by the refused 150-patient attempts.
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();
    expectComplete(folder, 2500);
    // The folder is free again.
    EXPECT_EQ(runQuietly(demoArguments(folder, 150) << QStringLiteral("/keep")), 0);
}

TEST(DemoKeep, SetsAsideAStoreThatIsNotAWholePracticeAndKeepsAWholeOne)
{
    // Each case builds a whole 40-patient practice, spoils its data store with spoil, and names
    // the suffix the set-aside copy must carry.
    struct Case {
        const char *name;
        const char *suffix;
        std::function<void(const QString &folder)> spoil;
    };
    const Case cases[] = {
        { "half-made (the counter behind the patients)", ".halfgerd",
            [](const QString &folder) {
                QString err;
                std::unique_ptr<Store> s = Store::open(
                    StoreLocation::sqliteFolder(QDir(folder).filePath(QStringLiteral("DB")), Folder::Data),
                    Folder::Data, Store::OpenMode::Existing, &err);
                ASSERT_TRUE(s) << err.toStdString();
                // Setting the counter to 1 while 40 patients exist makes it lag the rows;
                // expectComplete would require 41.
                ASSERT_TRUE(s->exec(QStringLiteral("UPDATE puniq SET punique = 1"), {}, &err)) << err.toStdString();
            } },
        { "damaged", ".skemmd",
            [](const QString &folder) {
                QFile f(dataStore(folder));
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                // Opening with ReadWrite and no Truncate overwrites only the first 4096 bytes with
                // 'x', which destroys the SQLite header.
                f.write(QByteArray(4096, 'x'));
            } },
        { "empty (a first start's)", ".tom",
            [](const QString &folder) {
                // The whole store is removed, and then a fresh empty store is created in DB, as a
                // first start would make.
                ASSERT_TRUE(QFile::remove(dataStore(folder)));
                DataConfig c;
                c.dataDir = QDir(folder).filePath(QStringLiteral("DB"));
                QString err;
                ASSERT_TRUE(createNewStore(c, &err)) << err.toStdString();
            } },
        { "an empty file", ".tom",
            [](const QString &folder) {
                QFile f(dataStore(folder));
                // Opening with Truncate and letting the file close leaves a zero-byte file at the
                // store's path; this case shares the .tom suffix with the empty store.
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("stofa"));
        ASSERT_EQ(runQuietly(demoArguments(folder, 40)), 0);
        c.spoil(folder);
        // The spoilt bytes must survive both runs below: left untouched without /keep, and moved
        // aside intact with it.
        const QByteArray spoilt = fileHash(dataStore(folder));

        // Without /keep nothing is touched.
        std::string output;
        // Without /keep the command exits 1, and its output must mention /keep.
        EXPECT_EQ(runQuietly(demoArguments(folder, 40), &output), 1);
        EXPECT_NE(output.find("/keep"), std::string::npos) << output;
        EXPECT_EQ(fileHash(dataStore(folder)), spoilt);

        // With /keep it is set aside (its bytes kept) and a whole practice takes its place.
        EXPECT_EQ(runQuietly(demoArguments(folder, 40) << QStringLiteral("/keep"), &output), 0) << output;
        expectComplete(folder, 40);
        // The set-aside copy must be the only match for vorp.sqlite.* followed by the case's
        // suffix, for example vorp.sqlite.*.skemmd for the damaged store, and it must keep the
        // spoilt bytes.
        const QStringList aside = QDir(QDir(folder).filePath(QStringLiteral("DB")))
                                      .entryList({ QStringLiteral("vorp.sqlite.*") + QString::fromLatin1(c.suffix) });
        ASSERT_EQ(aside.size(), 1) << output;
        EXPECT_EQ(fileHash(QDir(folder).filePath(QStringLiteral("DB/") + aside.first())), spoilt);
    }
}

TEST(DemoKeep, ALocalStoreWithoutADataStoreIsSetAsideNeverDeleted)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("stofa"));
    ASSERT_EQ(runQuietly(demoArguments(folder, 30)), 0);
    // A run killed between the two moves: the local store is in place, the data store is not.
    ASSERT_TRUE(QFile::remove(dataStore(folder)));
    const QByteArray local = fileHash(localStore(folder));

    // makeDemoPractice is called directly, with another seed and other years than the first run
    // and with the resources folder set, so that its report can be read.
    DemoOptions o;
    o.folder = folder;
    o.patients = 30;
    o.seed = 9;
    o.years = 4;
    o.resourcesFolder = demoSourceDir() + QStringLiteral("/resources/program/resources");
    DemoReport report;
    QString err;
    ASSERT_TRUE(makeDemoPractice(o, {}, &report, &err)) << err.toStdString();
    // Exactly one file is set aside, the local store, with its bytes kept and the .fyrri suffix.
    // No data store existed to set aside.
    ASSERT_EQ(report.setAside.size(), 1);
    EXPECT_EQ(fileHash(report.setAside.first()), local);
    EXPECT_TRUE(report.setAside.first().endsWith(QStringLiteral(".fyrri")));
    // report.dataDir must name the DB folder of the new practice.
    EXPECT_EQ(report.dataDir, QDir(folder).filePath(QStringLiteral("DB")));
    expectComplete(folder, 30);
}

TEST(DemoKeep, AStoreThatCannotBeReadNowIsLeftAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("stofa"));
    ASSERT_EQ(runQuietly(demoArguments(folder, 20)), 0);
    ASSERT_TRUE(QFile::remove(dataStore(folder)));
    DataConfig c;
    c.dataDir = QDir(folder).filePath(QStringLiteral("DB"));
    QString err;
    ASSERT_TRUE(createNewStore(c, &err)) << err.toStdString(); // empty: /keep would set it aside
    // Another program holds the store for a write that takes long.
    std::unique_ptr<Store> other = Store::open(
        StoreLocation::sqliteFolder(c.dataDir, Folder::Data), Folder::Data, Store::OpenMode::Existing, &err);
    ASSERT_TRUE(other) << err.toStdString();
    // BEGIN EXCLUSIVE holds SQLite's exclusive lock until the ROLLBACK at the end, so the demo
    // command cannot read the store meanwhile.
    ASSERT_TRUE(other->execDirect(QStringLiteral("BEGIN EXCLUSIVE"), &err)) << err.toStdString();
    const QByteArray before = fileHash(dataStore(folder));
    std::string output;
    // A store that cannot be read is neither set aside nor rebuilt: the command exits 1, the file
    // is unchanged and DB holds no vorp.sqlite.* copy.
    EXPECT_EQ(runQuietly(demoArguments(folder, 20) << QStringLiteral("/keep"), &output), 1);
    EXPECT_NE(output.find("Gat ekki lesið"), std::string::npos) << output;
    EXPECT_EQ(fileHash(dataStore(folder)), before);
    EXPECT_TRUE(QDir(c.dataDir).entryList({ QStringLiteral("vorp.sqlite.*") }).isEmpty());
    // The lock is released at the end; the result and any error are ignored.
    other->execDirect(QStringLiteral("ROLLBACK"), nullptr);
}
