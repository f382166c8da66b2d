// The migration of an old data folder: every table arrives field by field on both engines, an
// older folder is upgraded, damaged files are reported (and nothing written unless skips are
// accepted), a stop or a target holding data leaves the target as it was, the old folder is only
// read, and the command line and the window.
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/pgserver.h"
#include "datastore/tests/pg_testdb.h"
#include "testsupport/fakes.h"
#include "tool/migration.h"
#include "tool/tests/oldfolder.h"
#include "tool/ui/tmigrateform.h"
#include "tool/verification.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

// What the new store keeps for a value the old table held.
void expectStored(const FieldDef &f, const QVariant &written, int codePage, Table &t, const std::string &where)
{
    // Each field kind is read back through its matching accessor; a written value that is invalid
    // (null) must read back as that kind's empty value: empty text, 0, 0.0, false or an empty byte
    // array.
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString expected;
        if (written.isValid()) {
            // The expected text takes the same round trip as the old file, encoded into the
            // table's code page and decoded again, so characters the code page cannot hold compare
            // as the store received them.
            const QByteArray enc = PxWriter::encode(written.toString(), codePage);
            paradox::decodeCodePage(codePage, enc.constData(), int(enc.size()), &expected);
            // Trailing blanks are dropped from the expected text, so text that differs only in
            // trailing spaces still matches what the store returns.
            while (expected.endsWith(QLatin1Char(' ')))
                expected.chop(1);
        }
        EXPECT_EQ(t.text(f.name), expected) << where;
        break;
    }
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        // Integer, Short and AutoInc fields all read through integer(), and a null value must read
        // as 0.
        EXPECT_EQ(t.integer(f.name), written.isValid() ? written.toInt() : 0) << where;
        break;
    case FieldType::Float:
        // Floats are compared exactly, not within a tolerance, so each value must arrive
        // unchanged.
        EXPECT_EQ(t.number(f.name), written.isValid() ? written.toDouble() : 0.0) << where;
        break;
    case FieldType::Logical:
        // A null logical reads as false, the same as a stored false.
        EXPECT_EQ(t.logical(f.name), written.isValid() && written.toBool()) << where;
        break;
    case FieldType::Bytes:
    case FieldType::Blob:
        // For a null value, toByteArray() gives an empty array, so a null blob must read back
        // empty.
        EXPECT_EQ(t.bytes(f.name), written.toByteArray()) << where;
        break;
    }
}

// Every table of the old folder as the new store holds it, field by field and in order.
void expectMigrated(Store &data, Store *local, const OldFolder &old, int patients)
{
    // Leit.DB and puniq.db are checked separately below, and laesing.db is not compared at all.
    // Tables that the old folder lacks have no rows to compare.
    for (const TableDef &def : catalogue()) {
        if (def.fileName == QLatin1String("Leit.DB") || def.fileName == QLatin1String("laesing.db")
            || def.fileName == QLatin1String("puniq.db") || !old.tables.contains(def.fileName))
            continue;
        // Data-folder tables are looked up in the data store and the rest in the local store. When
        // local is null, as in the upgrade test, the local tables are skipped here.
        Store *s = def.folder == Folder::Data ? &data : local;
        if (!s)
            continue;
        const OldTable &ot = old.tables[def.fileName];
        Table t(s, def.fileName);
        QString err;
        ASSERT_TRUE(t.open(&err)) << def.fileName.toStdString() << ": " << err.toStdString();
        EXPECT_EQ(t.recordCount(), ot.rows.size()) << def.fileName.toStdString();
        int r = 0;
        // Rows are walked in store order with first() and next(). Row r of the store is compared
        // with row r of the old table, so the migration must keep the old record order.
        for (bool more = t.first(); more && r < ot.rows.size(); more = t.next(), ++r) {
            for (int i = 0; i < ot.layout.size(); ++i) {
                // Index i follows the old table's layout, so values are matched to fields by name
                // rather than by position. An old field that the catalogue lacks stops the test.
                const FieldDef *f = def.field(ot.layout[i].name);
                ASSERT_TRUE(f);
                expectStored(*f, ot.rows[r][i], ot.codePage, t,
                    QStringLiteral("%1 row %2 %3").arg(def.fileName).arg(r + 1).arg(f->name).toStdString());
            }
        }
        EXPECT_EQ(r, ot.rows.size()) << def.fileName.toStdString();
    }
    // The counters above every number in use; the name index made from the patients.
    Table p(&data, QStringLiteral("puniq.db"));
    ASSERT_TRUE(p.open() && p.first());
    // The counter is expected to be exactly patients + 51, for example 61 when the folder holds 10
    // patients.
    EXPECT_EQ(p.integer(QStringLiteral("punique")), patients + 51) << "a number of a patient long gone stays used";
    // Invoice numbers are raised above every number in use where the folder counts them (an
    // older folder without the counter does not number its invoices).
    bool counted = false;
    // counted is true only when the old puniq.db layout has a notunr field. The expected counter
    // is then the invoice row count plus one, for example 21 for 20 invoices; otherwise it is 0.
    for (const PxFieldSpec &f : old.tables[QStringLiteral("puniq.db")].layout)
        counted = counted || f.name == QLatin1String("notunr");
    EXPECT_EQ(
        p.integer(QStringLiteral("notunr")), counted ? old.tables[QStringLiteral("faerslur.DB")].rows.size() + 1 : 0);
    Table leit(&data, QStringLiteral("Leit.DB"));
    ASSERT_TRUE(leit.open());
    EXPECT_GE(leit.recordCount(), patients);
    // A key of 99999 must not be found, which shows the Leit.DB rows come from the new index and
    // not the old one.
    EXPECT_FALSE(leit.locate(QStringLiteral("Uniq"), 99999)) << "the old name index is not copied";
    leit.setIndexName(QStringLiteral("Uniq"));
    // Key 1 in the Uniq index must resolve to the first patient, whose Name equals the first
    // column of the first old Patient.DB row.
    ASSERT_TRUE(leit.findKey({ 1 }));
    EXPECT_EQ(leit.text(QStringLiteral("Name")), old.tables[QStringLiteral("Patient.DB")].rows[0][0].toString());
}

// The bytes of every file of a folder (and their times), to see that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    // Hidden files and files in subfolders are included, so any stray file the migration leaves in
    // the folder also changes the map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        // Each value is a SHA-256 digest followed by the modification time in milliseconds. A
        // change to either the content or the time changes the map, and because keys are full
        // paths, added or removed files change it too.
        out.insert(f,
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                + QFileInfo(f).lastModified().toString(Qt::ISODateWithMs).toUtf8());
    }
    return out;
}

// Each fixture writes a fresh old folder under "gamalt" in its own temporary directory. The target
// "nytt/DB" lives in the same directory, so everything is removed with the fixture.
struct Fixture {
    QTemporaryDir dir;
    OldFolder old;
    OldFolderOptions options;
    // EXPECT rather than ASSERT, because a constructor cannot return from the test; a failed write
    // is recorded and the test goes on.
    explicit Fixture(const OldFolderOptions &o = {}) : options(o)
    {
        QString err;
        EXPECT_TRUE(writeOldFolder(dir.filePath(QStringLiteral("gamalt")), o, &old, &err)) << err.toStdString();
    }
    QString target() const { return dir.filePath(QStringLiteral("nytt/DB")); }
    // The options point at the old data and local folders and the target. The progress callback
    // and acceptSkips keep their default values.
    MigrationOptions migration() const
    {
        MigrationOptions m;
        m.oldFolder = old.dataDir;
        m.oldLocalFolder = old.localDir;
        m.target = target();
        return m;
    }
};

// Opens a store that must already exist. On failure it records the error and returns null, which
// callers then stop on with ASSERT.
std::unique_ptr<Store> openStore(const StoreLocation &where, Folder folder)
{
    QString err;
    auto s = Store::open(where, folder, Store::OpenMode::Existing, &err);
    EXPECT_TRUE(s) << err.toStdString();
    return s;
}

} // namespace

// Runs the same migration test once for each engine name given to INSTANTIATE_TEST_SUITE_P below.
class MigrationBackends : public ::testing::TestWithParam<std::string> {};

TEST_P(MigrationBackends, EveryTableArrivesFieldByField)
{
    const bool server = GetParam() == "postgres";
    // The postgres run is skipped by the macro when no test server is available.
    if (server)
        GLIMRA_SKIP_WITHOUT_PG();
    Fixture f;
    MigrationOptions m = f.migration();
    std::unique_ptr<PgTestDatabase> pg;
    if (server) {
        pg = std::make_unique<PgTestDatabase>();
        ASSERT_TRUE(pg->ok()) << pg->error().toStdString();
        QString err;
        // The server database is dropped first so the migration meets an empty target. The refusal
        // test shows that a target already holding data is rejected.
        ASSERT_TRUE(dropServerDatabase(pg->address(), &err)) << err.toStdString();
        m.target = pg->url();
        // With a server target, the local tables still go to an SQLite folder of their own, here
        // LocalDB.
        m.localTarget = f.dir.filePath(QStringLiteral("nytt/LocalDB"));
    }
    QStringList lines;
    // Returning true lets the migration go on; the stop test shows that returning false stops it.
    m.progress = [&](const QString &line, int) {
        lines << line;
        return true;
    };
    const MigrationReport r = migrateOldFolder(m);
    ASSERT_TRUE(r.ok) << r.text().toStdString();
    EXPECT_EQ(r.skipped(), 0);
    // For example, an old folder with 500 records, 12 of them in Leit.DB, must report 500 − 12 − 1
    // = 487 written.
    EXPECT_EQ(r.written(), f.old.records() - f.old.tables[QStringLiteral("Leit.DB")].rows.size() - 1)
        << "everything but the old name index and the lock marker";
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(r.text().contains(QStringLiteral("Patient.DB"))) << r.text().toStdString();

    // A server URL is turned into a store location by storeLocationFor; otherwise the target is an
    // SQLite folder.
    const StoreLocation data
        = server ? storeLocationFor(m.target, Folder::Data) : StoreLocation::sqliteFolder(m.target, Folder::Data);
    auto store = openStore(data, Folder::Data);
    ASSERT_TRUE(store);
    // The local store is always SQLite: in LocalDB for a server, or beside vorp.sqlite otherwise.
    auto local
        = openStore(StoreLocation::sqliteFolder(server ? m.localTarget : m.target, Folder::Local), Folder::Local);
    expectMigrated(*store, local.get(), f.old, f.options.patients);
    // No work folder is left in the target.
    if (!server) {
        // Exactly these two files may remain, so any work folder or temporary file from the
        // migration must be gone.
        EXPECT_EQ(QDir(m.target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList { QStringLiteral("local.sqlite"), QStringLiteral("vorp.sqlite") }));
    }
    // The test's own handle on the data store is closed before the data module opens the same
    // store.
    store.reset();

    // The new store opens as Vorp opens it: nothing left to upgrade.
    std::unique_ptr<TDataForm> module;
    {
        // ScriptedPrompts collects every prompt the code would show, so an empty list means
        // opening the store asked nothing.
        ScriptedPrompts prompts;
        DataConfig c;
        c.dataDir = m.target;
        c.localDir = server ? m.localTarget : m.target;
        QString err;
        module = openDataModule(c, &err);
        ASSERT_TRUE(module) << err.toStdString();
        EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(module->lastUpgradeReport().isEmpty()) << module->lastUpgradeReport().toStdString();
    // The data module must hand out the same next number that the migration wrote into puniq.db.
    EXPECT_EQ(module->Next_patient_number(), f.options.patients + 51);
    // The module is closed and the global data module cleared, so later tests do not see this
    // store.
    module->loka();
    setDataModule(nullptr);
}

// The name generator uses the parameter itself, giving the test names "sqlite" and "postgres".
INSTANTIATE_TEST_SUITE_P(Engines, MigrationBackends, ::testing::Values("sqlite", "postgres"),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

TEST(Migration, OlderFolderIsUpgradedInTheOrderOfTheUpgrade)
{
    OldFolderOptions o;
    // Each "table:field" entry is left out of the written old folder, which makes it look like a
    // folder from before those fields existed.
    o.omitFields
        = { QStringLiteral("Patient.DB:email"), QStringLiteral("Patient.DB:gsm"), QStringLiteral("Patient.DB:gsmop"),
              QStringLiteral("Patient.DB:tooth_format"), QStringLiteral("Patient.DB:trpros"),
              QStringLiteral("fee.db:radherra"), QStringLiteral("fee.db:trnum"), QStringLiteral("Lyf.db:notkun"),
              QStringLiteral("dagbok.DB:gefid"), QStringLiteral("faerslur.DB:numer"), QStringLiteral("puniq.db:notunr"),
              QStringLiteral("FylgiSkj.DB:language"), QStringLiteral("Patient.DB:address3") };
    o.omitTables = { QStringLiteral("LTexti.db"), QStringLiteral("SMS_send.db"), QStringLiteral("hold.db") };
    o.withLocalFolder = false;
    Fixture f(o);
    MigrationOptions m = f.migration();
    // Cleared so the migration finds the local tables in the data folder, which is where this
    // older folder keeps them.
    m.oldLocalFolder.clear(); // the local tables are in the data folder
    const MigrationReport r = migrateOldFolder(m);
    ASSERT_TRUE(r.ok) << r.text().toStdString();
    const QStringList expected = { QStringLiteral("Stafasett fylgiskjalaskráar var ascii"),
        QStringLiteral("Nýtt svið lyf.db: notkun"), QStringLiteral("Nýtt svið fee.db: Ráðherrataxti"),
        QStringLiteral("Nýtt svið fee.db: TRnum"), QStringLiteral("Nýtt svið patient.db: TRpros"),
        QStringLiteral("Nýtt svið patient.db: email"), QStringLiteral("Nýtt svið patient.db: gsm"),
        QStringLiteral("Ný skrá: LTexti.db"), QStringLiteral("Nýr index Dagbók.db: uniq2x"),
        QStringLiteral("Nýtt svið dagbok.db: \"gefid\" (dags tími gefinn)"),
        QStringLiteral("Nýtt svið patient.db: gsmop"), QStringLiteral("Nýtt svið faerslur.db: numer"),
        QStringLiteral("Nýtt svið patient.db: tooth_format"), QStringLiteral("Nýtt svið puniq.db: nótunúmer"),
        QStringLiteral("Ný skrá: SMS_send.db"), QStringLiteral("Nýtt svið Patient.DB: address3") };
    // Each line is searched from where the previous one was found, so the lines must appear in
    // this order. A missing line leaves at unchanged, so the lines after it are still checked.
    qsizetype at = 0;
    for (const QString &line : expected) {
        const qsizetype found = r.upgrade.indexOf(line, at);
        EXPECT_GE(found, 0) << line.toStdString() << " in order in:\n" << r.upgrade.toStdString();
        at = found < 0 ? at : found;
    }
    // The fields the old folder lacked hold their defaults; the rest arrived.
    auto store = openStore(StoreLocation::sqliteFolder(m.target, Folder::Data), Folder::Data);
    ASSERT_TRUE(store);
    // Passing null for the local store skips the local tables here; PNUM.DB is checked on its own
    // below.
    expectMigrated(*store, nullptr, f.old, o.patients);
    Table p(store.get(), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(p.open() && p.first());
    EXPECT_EQ(p.text(QStringLiteral("email")), QString());
    EXPECT_EQ(p.integer(QStringLiteral("gsmop")), 0);
    // hold.db was absent from the old folder, yet it must exist in the new store, empty.
    Table h(store.get(), QStringLiteral("hold.db"));
    EXPECT_TRUE(h.open());
    EXPECT_EQ(h.recordCount(), 0);
    // The local tables came from the data folder into the target's local store.
    auto local = openStore(StoreLocation::sqliteFolder(m.target, Folder::Local), Folder::Local);
    ASSERT_TRUE(local);
    Table pnum(local.get(), QStringLiteral("PNUM.DB"));
    ASSERT_TRUE(pnum.open());
    EXPECT_EQ(pnum.recordCount(), o.otherRows);
}

TEST(Migration, DamagedFilesAreReportedAndNothingWrittenUnlessSkipsAreAccepted)
{
    Fixture f;
    // A bad block in the card lines, a memo file gone, a patient table record with a bad value.
    const QString rec = f.old.tables[QStringLiteral("rec.db")].path;
    QFile recFile(rec);
    ASSERT_TRUE(recFile.open(QIODevice::ReadWrite));
    // The byte at offset 5 times 1024 gives bs. If that byte is 2, bs is 2048, and the two bytes
    // land at 0x800 + 2048 + 4 = 4100.
    const int bs = uchar(recFile.read(6).at(5)) * 1024;
    recFile.seek(0x800 + bs + 4);
    recFile.write(QByteArray("\x33\x01", 2));
    recFile.close();
    // Removing TEXTI.MB leaves TEXTI.DB without its memo file.
    ASSERT_TRUE(QFile::remove(
        QFileInfo(f.old.tables[QStringLiteral("TEXTI.DB")].path).dir().filePath(QStringLiteral("TEXTI.MB"))));
    // The snapshot is taken after the damage and before any migration, so it is what both runs
    // must leave untouched.
    const auto snap = snapshot(f.dir.filePath(QStringLiteral("gamalt")));

    MigrationOptions m = f.migration();
    MigrationReport r = migrateOldFolder(m);
    // Without acceptSkips, damage makes the run fail. It is not reported as stopped, and the
    // target stays empty.
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Ekkert var flutt"))) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(m.target).filePath(QStringLiteral("vorp.sqlite"))));
    EXPECT_TRUE(QDir(m.target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    const QString text = r.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Blokk 2 í töflunni rec.db er skemmd"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("minnisskrána TEXTI.MB vantar"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("færsla "))) << "positions are given";
    // The skip counts from the failed run are kept so the accepting run can be checked to skip
    // exactly the same rows.
    qint64 recSkipped = 0, textiSkipped = 0;
    for (const MigrationTable &t : r.tables) {
        if (t.table == QLatin1String("rec.db"))
            recSkipped = t.skipped;
        if (t.table == QLatin1String("TEXTI.DB"))
            textiSkipped = t.skipped;
    }
    EXPECT_GT(recSkipped, 0);
    EXPECT_GT(textiSkipped, 0);
    EXPECT_EQ(snapshot(f.dir.filePath(QStringLiteral("gamalt"))), snap) << "the old folder is only read";

    m.acceptSkips = true;
    // The same target is reused, which works only because the failed run left it empty.
    r = migrateOldFolder(m);
    ASSERT_TRUE(r.ok) << r.text().toStdString();
    for (const MigrationTable &t : r.tables) {
        if (t.table == QLatin1String("rec.db")) {
            EXPECT_EQ(t.skipped, recSkipped);
            // Every row of rec.db is either written or skipped; none may vanish without being
            // counted.
            EXPECT_EQ(t.written + t.skipped, f.old.tables[QStringLiteral("rec.db")].rows.size());
        }
    }
    auto store = openStore(StoreLocation::sqliteFolder(m.target, Folder::Data), Folder::Data);
    Table t(store.get(), QStringLiteral("rec.db"));
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.recordCount(), f.old.tables[QStringLiteral("rec.db")].rows.size() - recSkipped);
    EXPECT_EQ(snapshot(f.dir.filePath(QStringLiteral("gamalt"))), snap);
}

TEST(Migration, StopLeavesTheTargetAsItWas)
{
    Fixture f;
    MigrationOptions m = f.migration();
    int calls = 0;
    // ++calls < 8 is true for calls 1 to 7 and false on the eighth, so the migration must call
    // progress at least eight times for the stop to happen.
    m.progress = [&](const QString &, int) { return ++calls < 8; };
    const MigrationReport r = migrateOldFolder(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.text().contains(QStringLiteral("Hætt við verkið; ekkert var flutt."))) << r.text().toStdString();
    EXPECT_TRUE(QDir(m.target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // And it can run again into the empty target.
    m.progress = {};
    EXPECT_TRUE(migrateOldFolder(m).ok);
}

TEST(Migration, TargetsThatMustNotBeWrittenAreRefused)
{
    Fixture f;
    MigrationOptions m = f.migration();
    ASSERT_TRUE(migrateOldFolder(m).ok);
    // The snapshot value holds the digest and modification time, so the refused second run must
    // leave vorp.sqlite's bytes and time as they were.
    const QByteArray before = snapshot(m.target).value(QDir(m.target).filePath(QStringLiteral("vorp.sqlite")));
    MigrationReport r = migrateOldFolder(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("geymir þegar gögn"))) << r.error.toStdString();
    EXPECT_EQ(snapshot(m.target).value(QDir(m.target).filePath(QStringLiteral("vorp.sqlite"))), before);

    // A target equal to the old data folder is refused, because the old folder is only read.
    m.target = f.old.dataDir;
    r = migrateOldFolder(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("aðeins lesnar"))) << r.error.toStdString();

    m = f.migration();
    // "nytt" now holds the new store from the first run but no old patient table, so it is refused
    // as a source.
    m.oldFolder = f.dir.filePath(QStringLiteral("nytt"));
    r = migrateOldFolder(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("engin sjúklingaskrá"))) << r.error.toStdString();
}

TEST(Migration, EmptyStoreOfANewInstallationIsReplaced)
{
    Fixture f;
    MigrationOptions m = f.migration();
    DataConfig c;
    c.dataDir = m.target;
    c.localDir = m.target;
    QDir().mkpath(m.target);
    QString err;
    // createNewStore makes the stores of a fresh installation in the target. The migration must
    // accept that target and replace them.
    ASSERT_TRUE(createNewStore(c, &err)) << err.toStdString();
    const MigrationReport r = migrateOldFolder(m);
    ASSERT_TRUE(r.ok) << r.text().toStdString();
    EXPECT_TRUE(r.upgrade.contains(QStringLiteral("local.sqlite.fyrir-flutning")))
        << "the local store made at installation is kept aside";
    auto store = openStore(StoreLocation::sqliteFolder(m.target, Folder::Data), Folder::Data);
    Table p(store.get(), QStringLiteral("Patient.DB"));
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.recordCount(), f.options.patients);
}

TEST(Migration, VerificationHookRunsOnTheNewStoreBeforeItIsPlaced)
{
    Fixture f;
    MigrationOptions m = f.migration();
    int patientsSeen = -1;
    bool placedYet = true;
    // The verifier is global. It records the patient count it sees and whether vorp.sqlite is
    // already in the target when it runs; false there shows it runs before placement.
    setMigrationVerifier([&](TDataForm &data, QString *report) {
        Table *p = data.PatientTable();
        p->open();
        patientsSeen = p->recordCount();
        p->close();
        placedYet = QFileInfo::exists(QDir(m.target).filePath(QStringLiteral("vorp.sqlite")));
        *report = QStringLiteral("Engin villa fannst!");
        return true;
    });
    const MigrationReport r = migrateOldFolder(m);
    // The verifier is reset before the ASSERT, which could return early, so later tests never run
    // with this hook.
    setMigrationVerifier({});
    ASSERT_TRUE(r.ok) << r.text().toStdString();
    EXPECT_EQ(patientsSeen, f.options.patients);
    EXPECT_FALSE(placedYet);
    // The verifier's report is appended to the migration report after a heading and a CRLF line
    // break.
    EXPECT_TRUE(r.text().contains(QStringLiteral("Sannprófun:\r\nEngin villa fannst!")));
}

TEST(Migration, TheTableVerificationChecksTheMigratedStore)
{
    Fixture f;
    // Installs the table verification as the migration verifier; it is reset right after the run,
    // as in the test above.
    registerMigrationVerifier();
    const MigrationReport r = migrateOldFolder(f.migration());
    setMigrationVerifier({});
    ASSERT_TRUE(r.ok) << r.text().toStdString();
    // Every table in verifyTableList must have its own entry in the verification text, made of its
    // report name and description.
    for (const VerifyTableInfo &t : verifyTableList())
        EXPECT_TRUE(
            r.verification.contains(QStringLiteral("Sannprófar ") + t.reportName + QLatin1Char(' ') + t.description))
            << t.reportName.toStdString();
    // The migration set the counters above every number and built every index: the store itself is sound.
    const qsizetype store = r.verification.indexOf(QStringLiteral("(Gagnasafnið sjálft)"));
    ASSERT_GT(store, 0);
    EXPECT_TRUE(r.verification.mid(store).contains(QStringLiteral("\r\n\r\nEngin villa fannst!\r\n")))
        << r.verification.mid(store).toStdString();
}

TEST(Migration, CommandLine)
{
    Fixture f;
    const QString target = f.target();
    // Missing arguments return 2: a target is required, and /local needs a folder after it.
    EXPECT_EQ(runMigrateCommand({ QStringLiteral("/migrate"), f.old.dataDir }), 2);
    EXPECT_EQ(runMigrateCommand({ QStringLiteral("/migrate"), f.old.dataDir, target, QStringLiteral("/local") }), 2);
    // The command is recognised regardless of case.
    EXPECT_TRUE(isMigrateCommand({ QStringLiteral("/MIGRATE") }));
    EXPECT_EQ(runMigrateCommand(
                  { QStringLiteral("/migrate"), f.old.dataDir, target, QStringLiteral("/local"), f.old.localDir }),
        0);
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath(QStringLiteral("vorp.sqlite"))));
    // The second run into the filled target returns 1, a refusal rather than a usage error.
    EXPECT_EQ(runMigrateCommand({ QStringLiteral("/migrate"), f.old.dataDir, target }), 1)
        << "the target holds data now";

    // Skips: refused without /accept-skips, migrated with it.
    Fixture damaged;
    // Removing Lyf.MB makes skips unavoidable. Without /accept-skips the run returns 1, and with
    // it the run returns 0.
    QFile::remove(
        QFileInfo(damaged.old.tables[QStringLiteral("Lyf.db")].path).dir().filePath(QStringLiteral("Lyf.MB")));
    EXPECT_EQ(runMigrateCommand({ QStringLiteral("/migrate"), damaged.old.dataDir, damaged.target() }), 1);
    EXPECT_EQ(runMigrateCommand({ QStringLiteral("/migrate"), damaged.old.dataDir, damaged.target(),
                  QStringLiteral("/local"), damaged.old.localDir, QStringLiteral("/accept-skips") }),
        0);
}

TEST(Migration, Window)
{
    Fixture f;
    // The prompts object captures message boxes, so the window's messages can be read without
    // anyone clicking them.
    ScriptedPrompts prompts;
    TMigrateForm form;
    form.show();
    form.findChild<QLineEdit *>(QStringLiteral("E_gomul"))->setText(f.old.dataDir);
    form.findChild<QLineEdit *>(QStringLiteral("E_gomul_stadbundin"))->setText(f.old.localDir);
    // Without a target it says so and puts the focus there.
    form.findChild<QPushButton *>(QStringLiteral("B_flytja"))->click();
    ASSERT_FALSE(prompts.texts().isEmpty());
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Tilgreindu hvert á að flytja gögnin."));
    form.findChild<QLineEdit *>(QStringLiteral("E_mark"))->setText(f.target());
    // The stop button stops a running migration; nothing is written.
    QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>(QStringLiteral("B_stodva"))->click(); });
    EXPECT_FALSE(form.flytja());
    EXPECT_FALSE(QFileInfo::exists(QDir(f.target()).filePath(QStringLiteral("vorp.sqlite"))));
    EXPECT_TRUE(form.findChild<QPlainTextEdit *>(QStringLiteral("M_skyrsla"))
                    ->toPlainText()
                    .contains(QStringLiteral("Hætt við")));
    // After the stop, the target is still empty, so a second run into it completes.
    EXPECT_TRUE(form.flytja());
    EXPECT_TRUE(form.findChild<QPlainTextEdit *>(QStringLiteral("M_skyrsla"))
                    ->toPlainText()
                    .contains(QStringLiteral("Flutningi lokið")));
    EXPECT_TRUE(prompts.texts().last().startsWith(QStringLiteral("Flutningi lokið:")))
        << prompts.texts().last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(f.target()).filePath(QStringLiteral("vorp.sqlite"))));
}

TEST(Migration, OlderPeriodontalChartsAndOtherTablesAreReportedNotGuessed)
{
    Fixture f;
    // hold.db of the older layout: 48 bytes a page.
    QList<PxFieldSpec> hold = paradoxLayout(*findTable(QStringLiteral("hold.db")));
    for (PxFieldSpec &s : hold)
        if (s.kind == paradox::FieldKind::Bytes)
            s.size = 48;
    {
        PxWriter px(f.old.tables[QStringLiteral("hold.db")].path, hold);
        for (int r = 0; r < 3; ++r) {
            // The first three values are set per row, and every remaining Bytes field is filled
            // with 48 bytes of value r.
            QVariantList row = { r + 1, 1, 40000 + r };
            while (row.size() < hold.size())
                row << QByteArray(48, char(r));
            ASSERT_TRUE(px.add(row));
        }
        ASSERT_TRUE(px.close());
    }
    {
        // A table that is not in the catalogue is not migrated; it is only listed in otherFiles,
        // with native separators.
        PxWriter px(QDir(f.old.dataDir).filePath(QStringLiteral("Minnismidar.db")),
            { { QStringLiteral("Texti"), paradox::FieldKind::Alpha, 20 } });
        ASSERT_TRUE(px.add({ QStringLiteral("muna") }));
        ASSERT_TRUE(px.close());
    }
    // A work folder left behind by a migration that was killed.
    QDir().mkpath(QDir(f.target()).filePath(QStringLiteral(".flutningur-AbC123/data")));

    MigrationOptions m = f.migration();
    MigrationReport r = migrateOldFolder(m);
    // The first run fails because the three old-layout rows would have to be skipped.
    EXPECT_FALSE(r.ok) << "three charts would be left out";
    m.acceptSkips = true;
    r = migrateOldFolder(m);
    ASSERT_TRUE(r.ok) << r.text().toStdString();
    for (const MigrationTable &t : r.tables) {
        if (t.table == QLatin1String("hold.db")) {
            // All three rows are read and all three skipped, each with a reason, rather than being
            // converted.
            EXPECT_EQ(t.read, 3);
            EXPECT_EQ(t.skipped, 3);
            ASSERT_FALSE(t.reasons.isEmpty());
            EXPECT_TRUE(t.reasons.first().contains(QStringLiteral("eldri gerð tannholdsmælinga")))
                << t.reasons.first().toStdString();
        }
    }
    EXPECT_EQ(r.otherFiles,
        QStringList { QDir::toNativeSeparators(QDir(f.old.dataDir).filePath(QStringLiteral("Minnismidar.db"))) });
    EXPECT_FALSE(r.upgrade.contains(QStringLiteral("vantar perio")));
    auto store = openStore(StoreLocation::sqliteFolder(m.target, Folder::Data), Folder::Data);
    TableMeta meta;
    QString err;
    // The new store's hold.db keeps its own field width of 96 rather than the old folder's 48.
    ASSERT_TRUE(store->metadata(QStringLiteral("hold.db"), &meta, &err)) << err.toStdString();
    ASSERT_TRUE(meta.field(QStringLiteral("Hold_efri")));
    EXPECT_EQ(meta.field(QStringLiteral("Hold_efri"))->width, 96);
    EXPECT_EQ(QDir(m.target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("local.sqlite"), QStringLiteral("vorp.sqlite") }))
        << "the work folder left behind is gone";
}
