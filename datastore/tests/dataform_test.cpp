// The data module: upgrade of older stores, folder lock, numbers, look-ups and start-up checks.
#include "storefixture.h"

#include "datastore/dataform.h"
#include "datastore/patientbykt.h"
#include "datastore/ui/tprogresswindow.h"
#include "foundation/eventlog.h"
#include "testsupport/fakes.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {

class DataFormTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_TRUE(store->ok()) << store->error().toStdString();
    }
    std::unique_ptr<TDataForm> openModule(DataConfig c)
    {
        auto m = std::make_unique<TDataForm>();
        QString err;
        if (!m->create(c, &err))
            return nullptr;
        return m;
    }
    std::unique_ptr<TDataForm> openModule() { return openModule(store->config()); }
    std::unique_ptr<Store> raw()
    {
        QString err;
        auto s = store->openData(&err);
        EXPECT_TRUE(s) << err.toStdString();
        return s;
    }
    int scalar(const QString &sql)
    {
        auto s = raw();
        QList<QVariantList> rows;
        QString err;
        EXPECT_TRUE(s->exec(sql, {}, &err, &rows)) << err.toStdString();
        return rows.isEmpty() ? -999 : rows.first().value(0).toInt();
    }

    std::unique_ptr<TestStore> store;
    ScriptedPrompts prompts;
    FakeClock clock;
};

// ---- uppfaera ----------------------------------------------------------------------------
struct OldLayout {
    const char *name;
    const char *table; // table rebuilt in an older layout ("" none)
    QStringList omitFields;
    QStringList omitIndexes;
    bool dropTable = false;
    bool ascii = false;
    QString expected; // report lines
};

std::vector<OldLayout> oldLayouts()
{
    return {
        { "a_language", "FylgiSkj.DB", {}, {}, false, true,
            QString::fromUtf8("Stafasett fylgiskjalaskráar var ascii\r\n") },
        { "b_notkun", "Lyf.db", { "notkun" }, {}, false, false, QString::fromUtf8("Nýtt svið lyf.db: notkun\r\n") },
        { "c_radherra", "fee.db", { "radherra" }, {}, false, false,
            QString::fromUtf8("Nýtt svið fee.db: Ráðherrataxti\r\n") },
        { "d_trnum", "fee.db", { "trnum" }, {}, false, false, QString::fromUtf8("Nýtt svið fee.db: TRnum\r\n") },
        { "e_trpros", "Patient.DB", { "trpros" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: TRpros\r\n") },
        { "f_email", "Patient.DB", { "email", "gsm" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: email\r\nNýtt svið patient.db: gsm\r\n") },
        { "g_ltexti", "LTexti.db", {}, {}, true, false, QString::fromUtf8("Ný skrá: LTexti.db\r\n") },
        { "h_uniq2x", "dagbok.DB", {}, { "uniq2x" }, false, false,
            QString::fromUtf8("Nýr index Dagbók.db: uniq2x\r\n") },
        { "i_gefid", "dagbok.DB", { "gefid" }, {}, false, false,
            QString::fromUtf8("Nýtt svið dagbok.db: \"gefid\" (dags tími gefinn)\r\n") },
        { "j_gsmop", "Patient.DB", { "gsmop" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: gsmop\r\n") },
        { "k_numer", "faerslur.DB", { "numer" }, { "uniq2x" }, false, false,
            QString::fromUtf8("Nýtt svið faerslur.db: numer\r\n") },
        { "l_tooth_format", "Patient.DB", { "tooth_format" }, {}, false, false,
            QString::fromUtf8("Nýtt svið patient.db: tooth_format\r\n") },
        { "m_notunr", "puniq.db", { "notunr" }, {}, false, false,
            QString::fromUtf8("Nýtt svið puniq.db: nótunúmer\r\n") },
    };
}

// Rebuilds a table of the store in an older layout, keeping one marked row in it.
void makeOld(Store &s, const OldLayout &o)
{
    const TableDef *def = findTable(QString::fromUtf8(o.table));
    ASSERT_TRUE(def);
    QString err;
    ASSERT_TRUE(s.execDirect(QStringLiteral("DROP TABLE %1").arg(s.dialect().quoteName(def->sqlName())), &err))
        << err.toStdString();
    if (o.dropTable)
        return;
    CreateOptions opt;
    opt.omitFields = o.omitFields;
    opt.omitIndexes = o.omitIndexes;
    opt.icelandic = !o.ascii;
    ASSERT_TRUE(s.createTable(*def, opt, &err)) << err.toStdString();
    // one row, identified by its first integer field (or text) = 4242
    for (const FieldDef &f : def->fields) {
        if (f.type == FieldType::Integer) {
            sql(s,
                QStringLiteral("INSERT INTO %1 (%2) VALUES (4242)")
                    .arg(s.dialect().quoteName(def->sqlName()), s.dialect().quoteName(f.name)));
            return;
        }
    }
    sql(s,
        QStringLiteral("INSERT INTO %1 (%2) VALUES ('4242')")
            .arg(s.dialect().quoteName(def->sqlName()), s.dialect().quoteName(def->fields.first().name)));
}

int markedRows(Store &s, const TableDef &def)
{
    auto it = std::find_if(
        def.fields.begin(), def.fields.end(), [](const FieldDef &f) { return f.type == FieldType::Integer; });
    for (const FieldDef &f : def.fields) {
        if (&f == (it != def.fields.end() ? &*it : &def.fields.first())) {
            QList<QVariantList> rows;
            QString err;
            s.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                       .arg(s.dialect().quoteName(def.sqlName()), s.dialect().quoteName(f.name)),
                { f.type == FieldType::Integer ? QVariant(4242) : QVariant(QStringLiteral("4242")) }, &err, &rows);
            return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
        }
    }
    return -1;
}

class UpgradeTest : public DataFormTest {};

TEST_P(UpgradeTest, EachOlderLayoutIsBroughtUpToDateOnce)
{
    for (const OldLayout &o : oldLayouts()) {
        SCOPED_TRACE(o.name);
        TestStore fresh(GetParam());
        ASSERT_TRUE(fresh.ok());
        {
            QString err;
            auto s = fresh.openData(&err);
            ASSERT_TRUE(s);
            makeOld(*s, o);
        }
        prompts.clear();
        {
            auto m = openModule(fresh.config());
            ASSERT_TRUE(m);
            EXPECT_EQ(m->lastUpgradeReport(), o.expected);
            ASSERT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár uppfærðar:\r\n") + o.expected });
            const TableDef *def = findTable(QString::fromUtf8(o.table));
            TableMeta meta;
            QString err;
            ASSERT_TRUE(m->dataStore()->metadata(def->fileName, &meta, &err)) << err.toStdString();
            for (const FieldDef &f : def->fields)
                EXPECT_TRUE(meta.field(f.name)) << f.name.toStdString();
            for (const IndexDef &i : def->indexes)
                EXPECT_TRUE(meta.index(i.name)) << i.name.toStdString();
            EXPECT_EQ(meta.language, QStringLiteral("iceland"));
            if (!o.dropTable) {
                EXPECT_EQ(markedRows(*m->dataStore(), *def), 1) << "the data is kept";
            }
        }
        prompts.clear();
        auto again = openModule(fresh.config());
        ASSERT_TRUE(again);
        EXPECT_TRUE(prompts.texts().isEmpty()) << "no message on the second start";
    }
}

TEST_P(UpgradeTest, AllStepsTogetherInTheTablesOrder)
{
    {
        // one older layout per table, lacking everything the steps add to it
        std::vector<OldLayout> merged;
        for (const OldLayout &o : oldLayouts()) {
            auto it = std::find_if(
                merged.begin(), merged.end(), [&](const OldLayout &m) { return qstrcmp(m.table, o.table) == 0; });
            if (it == merged.end()) {
                merged.push_back(o);
            } else {
                it->omitFields += o.omitFields;
                it->omitIndexes += o.omitIndexes;
                it->ascii = it->ascii || o.ascii;
            }
        }
        auto s = raw();
        for (const OldLayout &o : merged)
            makeOld(*s, o);
    }
    auto m = openModule();
    ASSERT_TRUE(m);
    QString expected;
    for (const OldLayout &o : oldLayouts())
        expected += o.expected;
    EXPECT_EQ(m->lastUpgradeReport(), expected);
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár uppfærðar:\r\n") + expected });
    prompts.clear();
    m.reset();
    ASSERT_TRUE(openModule());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// A start while another workstation holds a long unit of work (a name-index rebuild): nothing
// needs upgrading, so the start neither waits for nor needs the exclusive lock.
TEST_P(UpgradeTest, StartWhileAnotherWorkstationHoldsALongUnit)
{
    auto other = raw();
    QString err;
    ASSERT_EQ(other->begin(true, &err), Store::BeginResult::Ok) << err.toStdString();
    sql(*other, QStringLiteral("INSERT INTO Leit (Name, Uniq) VALUES ('Í vinnslu', 1)"));
    DataConfig c = store->config();
    c.busyWaitMs = 200;
    auto m = openModule(c);
    EXPECT_TRUE(m) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    other->rollback();

    // A store that does need upgrading takes the lock to do it, once the other lets go.
    m.reset();
    {
        auto s = raw();
        makeOld(*s, { "gsmop", "Patient.DB", { "gsmop" }, {}, false, false, {} });
    }
    ASSERT_EQ(other->begin(true, &err), Store::BeginResult::Ok) << err.toStdString();
    prompts.clear();
    EXPECT_FALSE(openModule(c)) << "the upgrade needs the lock another holds";
    ASSERT_FALSE(prompts.texts().isEmpty());
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Villa við uppfærslu gagna")))
        << prompts.last().toStdString();
    other->rollback();
    prompts.clear();
    m = openModule(c);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lastUpgradeReport(), QString::fromUtf8("Nýtt svið patient.db: gsmop\r\n"));
}

TEST_P(UpgradeTest, OldPeriodontalLayoutStopsTheUpgrade)
{
    {
        auto s = raw();
        makeOld(*s, { "trpros", "Patient.DB", { "trpros" }, {}, false, false, {} });
        const TableDef *hold = findTable(QStringLiteral("hold.db"));
        QString err;
        ASSERT_TRUE(s->execDirect(QStringLiteral("DROP TABLE hold"), &err));
        CreateOptions o;
        o.replaceFields = { { QStringLiteral("Hold_efri"), FieldType::Bytes, 48 } };
        ASSERT_TRUE(s->createTable(*hold, o, &err));
    }
    auto m = openModule();
    ASSERT_TRUE(m) << "the start goes on";
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár eru úreltar: vantar perio") });
    TableMeta meta;
    QString err;
    ASSERT_TRUE(m->dataStore()->metadata(QStringLiteral("Patient.DB"), &meta, &err));
    EXPECT_FALSE(meta.field(QStringLiteral("trpros"))) << "no upgrade step ran";

    // hold.db missing altogether: the same
    m.reset();
    prompts.clear();
    {
        auto s = raw();
        ASSERT_TRUE(s->execDirect(QStringLiteral("DROP TABLE hold"), &err));
    }
    m = openModule();
    ASSERT_TRUE(m);
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Skrár eru úreltar: vantar perio") });
}

TEST_P(UpgradeTest, MissingPatientTableEndsTheStart)
{
    {
        auto s = raw();
        QString err;
        ASSERT_TRUE(s->execDirect(QStringLiteral("DROP TABLE Patient"), &err));
    }
    EXPECT_FALSE(openModule());
    EXPECT_EQ(prompts.texts(), QStringList { QString::fromUtf8("Fann ekki gögn! Er móðurstöð í sambandi?") });
}

// ---- Bad input at start ----------------------------------------------------------------------
TEST_P(DataFormTest, MissingForeignOrDamagedStoreGivesAClearMessage)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "store files only";
    DataConfig c = store->config();
    QTemporaryDir empty;
    c.dataDir = empty.path();
    EXPECT_FALSE(openModule(c));
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Fann ekki gögn! Er móðurstöð í sambandi?"));
    EXPECT_FALSE(QFile::exists(empty.filePath(StoreLocation::storeFileName(Folder::Data)))) << "nothing created";

    const QString file = empty.filePath(StoreLocation::storeFileName(Folder::Data));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name;Address\r\nJón;Laugavegur 1\r\n");
    }
    prompts.clear();
    EXPECT_FALSE(openModule(c));
    EXPECT_TRUE(prompts.last().contains(QString::fromUtf8("er ekki gagnaskrá Vorp"))) << prompts.last().toStdString();

    // a store whose pages are damaged
    QFile::remove(file);
    QFile::copy(StoreLocation::sqliteFolder(store->dataDir(), Folder::Data).path, file);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(100);
        f.write(QByteArray(8000, '\x5a'));
    }
    prompts.clear();
    EXPECT_FALSE(openModule(c));
    EXPECT_TRUE(prompts.last().contains(QString::fromUtf8("skemmd"))) << prompts.last().toStdString();
}

TEST_P(DataFormTest, NewStoreHasEveryTableAndThePostCodes)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    for (const TableDef &def : catalogue()) {
        Store *s = def.folder == Folder::Data ? m->dataStore() : m->localStore();
        EXPECT_TRUE(s->hasTable(def.fileName)) << def.fileName.toStdString();
    }
    Table *pnum = m->table(QStringLiteral("PNUM.DB"));
    ASSERT_TRUE(pnum->open());
    EXPECT_GT(pnum->recordCount(), 150);
    pnum->close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT punique FROM puniq")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM puniq")), 1);
    QString err;
    EXPECT_FALSE(createNewStore(store->config(), &err)) << "an existing store is never replaced";
    EXPECT_FALSE(err.isEmpty());
}

TEST_P(DataFormTest, FullDiskKeepsNothingOfTheUnit)
{
    if (GetParam() != "sqlite")
        GTEST_SKIP() << "a full disk is made with SQLite's page limit";
    auto m = openModule();
    ASSERT_TRUE(m);
    Store *s = m->dataStore();
    QList<QVariantList> rows;
    QString err;
    ASSERT_TRUE(s->exec(QStringLiteral("PRAGMA page_count"), {}, &err, &rows));
    const int pages = rows.first().value(0).toInt();
    ASSERT_TRUE(s->execDirect(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 5), &err));
    ASSERT_TRUE(m->laesa());
    Table *t = m->PatientTable();
    ASSERT_TRUE(t->open());
    bool failed = false;
    for (int i = 1; i <= 2000 && !failed; ++i) {
        t->append();
        t->setValue(QStringLiteral("punique"), i);
        t->setValue(QStringLiteral("name"), QString(30, QChar(u'Á')));
        failed = !t->post(&err);
    }
    ASSERT_TRUE(failed);
    EXPECT_TRUE(err.contains(QString::fromUtf8("Diskurinn er fullur"))) << err.toStdString();
    t->cancel();
    t->close();
    m->afturkalla();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Patient")), 0);
}

// ---- Numbers -----------------------------------------------------------------------------------
TEST_P(DataFormTest, PatientNumbersRespectTheFloor)
{
    sql(*raw(), QStringLiteral("UPDATE puniq SET punique = 500"));
    DataConfig c = store->config();
    c.uniqueFloor = 1000;
    auto m = openModule(c);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->laesa());
    EXPECT_EQ(m->Next_patient_number(), 1000);
    EXPECT_EQ(m->Next_patient_number(), 1001);
    ASSERT_TRUE(m->aflaesa());
    EXPECT_EQ(scalar(QStringLiteral("SELECT punique FROM puniq")), 1002);
}

TEST_P(DataFormTest, InvoiceNumbers)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    sql(*m->dataStore(), QStringLiteral("UPDATE puniq SET notunr = 0"));
    EXPECT_EQ(m->Next_invoice_number(true), -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 0) << "unchanged";
    sql(*m->dataStore(), QStringLiteral("UPDATE puniq SET notunr = 120"));
    m->Set_invoice_number(100, false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 120);
    m->Set_invoice_number(100, true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 100);
    EXPECT_EQ(m->Next_invoice_number(false), 100);
    EXPECT_EQ(m->Next_invoice_number(true), 100);
    EXPECT_EQ(m->Next_invoice_number(true), 101);
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 102);
    EXPECT_FALSE(m->folderLocked());
}

// The unit that takes an invoice number cannot be stored (SQLite: another workstation is still
// reading, past the time-out; PostgreSQL: the server refuses the commit): no number is given,
// and the number is still the next one to give.
TEST_P(DataFormTest, InvoiceNumberWhoseUnitCannotBeStoredIsNotGiven)
{
    DataConfig c = store->config();
    c.busyWaitMs = 200;
    auto m = openModule(c);
    ASSERT_TRUE(m);
    sql(*m->dataStore(), QStringLiteral("UPDATE puniq SET notunr = 100"));
    auto other = raw();
    QString err;
    const bool lite = GetParam() == "sqlite";
    if (lite) {
        ASSERT_TRUE(other->execDirect(QStringLiteral("BEGIN"), &err)) << err.toStdString();
        QList<QVariantList> rows;
        ASSERT_TRUE(other->exec(QStringLiteral("SELECT COUNT(*) FROM puniq"), {}, &err, &rows));
    } else {
        ASSERT_TRUE(
            other->execDirect(QStringLiteral("CREATE FUNCTION glimra_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                             "$$ BEGIN RAISE EXCEPTION 'refused at commit'; END $$"),
                &err))
            << err.toStdString();
        ASSERT_TRUE(other->execDirect(QStringLiteral("CREATE CONSTRAINT TRIGGER glimra_refuse AFTER UPDATE ON puniq "
                                                     "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
                                                     "glimra_refuse()"),
            &err))
            << err.toStdString();
    }
    err.clear();
    EXPECT_EQ(m->Next_invoice_number(true, &err), -1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(m->folderLocked());
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Gat ekki vistað í skrárnar")))
        << prompts.last().toStdString();
    if (lite)
        ASSERT_TRUE(other->execDirect(QStringLiteral("ROLLBACK"), &err));
    else
        ASSERT_TRUE(other->execDirect(QStringLiteral("DROP TRIGGER glimra_refuse ON puniq"), &err));
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 100) << "the number was not used up";
    err.clear();
    EXPECT_EQ(m->Next_invoice_number(true, &err), 100);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(m->Next_invoice_number(false, &err), 101);
}

TEST_P(DataFormTest, OldInvoiceCounterIsRaisedOnce)
{
    sql(*raw(), QStringLiteral("UPDATE puniq SET notunr = 100"));
    DataConfig c = store->config();
    int dropped = 0;
    c.oldInvoiceNumber = QStringLiteral("150");
    c.onOldInvoiceNumberTaken = [&] { ++dropped; };
    ASSERT_TRUE(openModule(c));
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 150);
    EXPECT_EQ(dropped, 1);
    c.oldInvoiceNumber = QStringLiteral("12a");
    ASSERT_TRUE(openModule(c));
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 150);
    c.oldInvoiceNumber = QStringLiteral("140");
    ASSERT_TRUE(openModule(c));
    EXPECT_EQ(scalar(QStringLiteral("SELECT notunr FROM puniq")), 150) << "only raised, never lowered";
}

// ---- Folder lock -------------------------------------------------------------------------------
TEST_P(DataFormTest, HeldFolderAsksAndRetriesEverySecond)
{
    DataConfig c = store->config();
    c.fileSharing = true;
    c.lockWaitMs = 20;
    auto m = openModule(c);
    ASSERT_TRUE(m);
    auto other = raw();
    QString err;
    ASSERT_EQ(other->begin(true, &err), Store::BeginResult::Ok);
    prompts.answerWarn(WarnOk).answerWarn(WarnOk).answerWarn(WarnCancel);
    const qint64 before = clock.ticks();
    EXPECT_FALSE(m->laesa());
    EXPECT_EQ(prompts.texts(), QStringList(3, QString::fromUtf8("Skrárnar eru læstar! Á að reyna aftur?")));
    EXPECT_EQ(prompts.shown().back().kind, QStringLiteral("warnform"));
    EXPECT_EQ(clock.ticks() - before, 2000) << "two waits of one second";
    EXPECT_FALSE(m->folderLocked());
    other->rollback();
    prompts.clear();
    EXPECT_TRUE(m->laesa());
    EXPECT_TRUE(prompts.texts().isEmpty());
    ASSERT_TRUE(m->aflaesa());
}

TEST_P(DataFormTest, NestedLockKeepsOneUnitAndLogs)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Vorp.log"));
    setEventLogFile(log);
    logLevels().details = true;
    auto m = openModule();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->laesa());
    ASSERT_TRUE(m->laesa());
    sql(*m->dataStore(), QStringLiteral("INSERT INTO Patient (punique, name) VALUES (1, 'A')"));
    ASSERT_TRUE(m->aflaesa());
    EXPECT_TRUE(m->folderLocked()) << "the outer unit still holds";
    m->afturkalla();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Patient")), 0) << "the whole outer unit went";
    EXPECT_TRUE(m->aflaesa());
    setEventLogFile(QString());
    logLevels().details = false;
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("DataForm.laesa")));
    EXPECT_TRUE(text.contains(QStringLiteral("DataForm.aflaesa")));
}

TEST_P(DataFormTest, HreinsalaesClosesAndReports)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->PatientTable()->open());
    ASSERT_TRUE(m->table(QStringLiteral("rec.db"))->open());
    ASSERT_TRUE(m->laesa());
    sql(*m->dataStore(), QStringLiteral("INSERT INTO Patient (punique, name) VALUES (1, 'Hálfkarað')"));
    m->Hreinsalaes();
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Skrár voru læstar\r\nOpnar skrár:\r\nPatientTable\r\nRecTable\r\n"));
    EXPECT_FALSE(m->folderLocked());
    EXPECT_FALSE(m->PatientTable()->isOpen());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Patient")), 0) << "the half-finished unit is rolled back";
    auto other = raw();
    QString err;
    other->setBusyTimeout(50);
    EXPECT_EQ(other->begin(true, &err), Store::BeginResult::Ok) << "and the store is free";
    other->rollback();
    m->Hreinsalaes();
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Hreinsa læsingar\r\n"));

    // The menu item's call: on the module start-up opened, or a message without one.
    prompts.clear();
    runHreinsalaes();
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Gögnin eru ekki opin."));
    setDataModule(m.get());
    runHreinsalaes();
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Hreinsa læsingar\r\n"));
    setDataModule(nullptr);
}

TEST_P(DataFormTest, OpenAndCloseEvents)
{
    QStringList lines;
    setDeveloperListSink([&](const QString &l) { lines << l; });
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Vorp.log"));
    setEventLogFile(log);
    logLevels().details = true;
    DataConfig c = store->config();
    c.fileSharing = true;
    auto m = openModule(c);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->PatientTable()->open());
    m->PatientTable()->close();
    setDeveloperListSink(nullptr);
    setEventLogFile(QString());
    logLevels().details = false;
    EXPECT_EQ(lines, (QStringList { "+ PatientTable", "- PatientTable" }));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("PatientTable"));
}

// ---- Small operations --------------------------------------------------------------------------
TEST_P(DataFormTest, EydauniqRemovesOnlyThatPatient)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    for (int i = 0; i < 3; ++i)
        sql(*m->dataStore(), QStringLiteral("INSERT INTO dagbok (Dags, Slot, Uniq) VALUES (?, ?, 7)"), { 45000, i });
    for (int i = 0; i < 2; ++i)
        sql(*m->dataStore(), QStringLiteral("INSERT INTO dagbok (Dags, Slot, Uniq) VALUES (?, ?, 8)"), { 45001, i });
    Table *t = m->table(QStringLiteral("dagbok.DB"));
    t->setIndexName(QStringLiteral("uniq2x"));
    m->eydauniq(*t, 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM dagbok WHERE Uniq = 7")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM dagbok WHERE Uniq = 8")), 2);
    EXPECT_EQ(t->indexName(), QStringLiteral("uniq2x"));
    EXPECT_FALSE(t->isOpen());
}

TEST_P(DataFormTest, PostCodeLookups)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lookupsveit(QStringLiteral("600")), QStringLiteral("Akureyri"));
    EXPECT_EQ(m->lookupsveit(QStringLiteral("999")), QString());
    sql(*m->localStore(), QStringLiteral("INSERT INTO PNUM (Num, Sveit) VALUES ('998', 'Vík í Mýrdal')"));
    EXPECT_EQ(m->lookupsveit(QStringLiteral("998")), QString::fromUtf8("Vík")) << "first word only";
    QString sveit = QStringLiteral("Akur");
    EXPECT_EQ(m->lookuppnum(sveit), QStringLiteral("600"));
    EXPECT_EQ(sveit, QStringLiteral("Akureyri"));
    EXPECT_EQ(m->table(QStringLiteral("PNUM.DB"))->indexName(), QString());
}

TEST_P(DataFormTest, LabelListShowsTheDayAsADate)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    sql(*m->localStore(), QStringLiteral("INSERT INTO girolist (Uniq, Upphaed) VALUES (1, 36526)"));
    sql(*m->localStore(), QStringLiteral("INSERT INTO girolist (Uniq, Upphaed) VALUES (2, 0)"));
    Table *t = m->table(QStringLiteral("girolist.db"));
    t->setIndexName(QStringLiteral("uniqx"));
    ASSERT_TRUE(t->open());
    ASSERT_TRUE(t->findKey({ 1 }));
    EXPECT_EQ(t->text(QStringLiteral("dags")), QStringLiteral("1 Jan 2000"));
    ASSERT_TRUE(t->findKey({ 2 }));
    EXPECT_EQ(t->text(QStringLiteral("dags")), QString());
    t->close();
}

TEST_P(DataFormTest, ChildRefundRule)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    const QString ins = QString::fromUtf8("INSERT INTO AldurBarna (Aldur, Hlutfall, \"gildir_frá\") VALUES (?, ?, ?)");
    sql(*m->dataStore(), ins, { 10, 100.0, 45000.0 });
    sql(*m->dataStore(), ins, { 11, 75.0, 45000.0 });
    sql(*m->dataStore(), ins, { 12, 100.0, 46000.0 });
    EXPECT_TRUE(m->Endurgreidsla_barna(10, 45500));
    EXPECT_TRUE(m->Endurgreidsla_barna(10, 45000));
    EXPECT_FALSE(m->Endurgreidsla_barna(11, 45500));
    EXPECT_FALSE(m->Endurgreidsla_barna(12, 45500));
    EXPECT_FALSE(m->Endurgreidsla_barna(13, 45500));
    // A later row for the same age replaces the earlier one from its date on.
    sql(*m->dataStore(), ins, { 14, 100.0, 45000.0 });
    sql(*m->dataStore(), ins, { 14, 90.0, 45400.0 });
    EXPECT_TRUE(m->Endurgreidsla_barna(14, 45399));
    EXPECT_FALSE(m->Endurgreidsla_barna(14, 45400));
}

TEST_P(DataFormTest, PatientByKt)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    sql(*m->dataStore(), QStringLiteral("INSERT INTO Patient (punique, name, id) VALUES (17, 'A', '010203-2990')"));
    sql(*m->dataStore(), QStringLiteral("INSERT INTO Patient (punique, name, id) VALUES (18, 'B', '010203')"));
    Table *t = m->PatientTable();
    t->setIndexName(QStringLiteral("namex"));
    t->setFilter(Filter().where(QStringLiteral("name"), FilterOp::Eq, QStringLiteral("B")));
    t->setFiltered(true);
    EXPECT_EQ(Patient_by_kt(*m, QStringLiteral("010203-2990")), 17);
    EXPECT_EQ(Patient_by_kt(*m, QStringLiteral("010203")), 18);
    EXPECT_EQ(Patient_by_kt(*m, QStringLiteral("0102032990")), -1);
    EXPECT_EQ(t->indexName(), QStringLiteral("namex"));
    EXPECT_FALSE(t->isOpen());
    EXPECT_EQ(Patient_by_kt(QStringLiteral("010203")), -1) << "no module set";
    setDataModule(m.get());
    EXPECT_EQ(Patient_by_kt(QStringLiteral("010203")), 18);
    setDataModule(nullptr);
}

// A look-up that cannot read the patient table is not "no patient with that kennitala" (a
// save would then make a second patient of it): -1 with the engine's message.
TEST_P(DataFormTest, PatientByKtThatCannotReadIsNotNotFound)
{
    DataConfig c = store->config();
    c.busyWaitMs = 100;
    auto m = openModule(c);
    ASSERT_TRUE(m);
    sql(*m->dataStore(), QStringLiteral("INSERT INTO Patient (punique, name, id) VALUES (17, 'A', '010203-2990')"));
    QString err = QStringLiteral("x");
    {
        auto holder = holdTable(store->dataLocation(), QStringLiteral("Patient.DB"));
        EXPECT_EQ(Patient_by_kt(*m, QStringLiteral("010203-2990"), &err), -1);
        EXPECT_TRUE(err.contains(QString::fromUtf8("læst"))) << err.toStdString();
    }
    EXPECT_EQ(Patient_by_kt(*m, QStringLiteral("010203-2990"), &err), 17);
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(Patient_by_kt(*m, QStringLiteral("311299-0000"), &err), -1);
    EXPECT_TRUE(err.isEmpty()) << "not there, and that is no failure";
}

TEST_P(DataFormTest, ReIndexRebuildsCaseInsensitiveIndexes)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    prompts.clear();
    const QString text = m->ReIndex();
    EXPECT_EQ(prompts.last(), text);
    ASSERT_TRUE(text.startsWith(QStringLiteral("reindexed:\r\n Leit.DB.Name C ((Name))\r\n\r\nnot reindexed:\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" Patient.DB. PU\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(" Patient.DB.namex \r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("tjodskra")));
}

// ---- Procedure-register flag upgrade -------------------------------------------------------------
TEST(ProcedureFlags, NewFlagsFromTheNumber)
{
    struct Case {
        int old;
        const char *num;
        int expected;
    } cases[] = {
        { 0x3, "50", 0x3 | (255 << 8) },
        { 0xF7, "3", 0x3 | 0x8 | (255 << 8) },
        { 0x1, "104", 0x1 | (37 << 8) },
        { 0, "110", 33 << 8 },
        { 0, "121", 39 << 8 },
        { 0, "150", 0 },
        { 0, "260", 35 << 8 },
        { 0, "250", 33 << 8 },
        { 0, "355", 35 << 8 },
        { 0, "399", 34 << 8 },
        { 0, "455", 6 << 8 },
        { 0, "400", 4 << 8 },
        { 0, "527", 42 << 8 },
        { 0, "599", 40 << 8 },
        { 0, "620", 49 << 8 },
        { 0, "609", 16 << 8 },
        { 0, "723", 24 << 8 },
        { 0, "724", 16 << 8 },
        { 0, "921", 28 << 8 },
        { 0, "924", 8 << 8 },
        { 0, "926", 255 << 8 },
        { 0, "850", 0 },
        { 0, "1000", 0 },
        { 0, "101L", 0 },
        { 0, "abc", 255 << 8 },
        { 0x12345, "0", (0x10000) | 0x1 | (255 << 8) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDataForm::upgradedProcedureFlags(c.old, QString::fromUtf8(c.num)), c.expected) << c.num;
}

class RecordingProgress : public ProgressSink {
public:
    void begin(const QString &caption, const QString &title, const QString &subject) override
    {
        header = { caption, title, subject };
    }
    void step(const QString &line, int percent) override
    {
        lines << line;
        percents << percent;
    }
    bool stopRequested() const override { return stopAfter >= 0 && lines.size() > stopAfter; }
    void end() override { ended = true; }
    QStringList header, lines;
    QList<int> percents;
    int stopAfter = -1;
    bool ended = false;
};

TEST_P(DataFormTest, ProcedureFlagUpgradeRunsOrStops)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    const char *nums[] = { "104", "3", "723" };
    for (const char *n : nums)
        sql(*m->dataStore(), QStringLiteral("INSERT INTO fee (num, flags, description) VALUES (?, 1, ?)"),
            { QString::fromUtf8(n), QStringLiteral("Lýsing %1").arg(QString::fromUtf8(n)) });
    RecordingProgress stopped;
    stopped.stopAfter = 1;
    EXPECT_FALSE(m->upgradeProcedureFlags(stopped));
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '104'")), 1 | (37 << 8))
        << "work before the stop is kept";
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '3'")), 1);
    RecordingProgress full;
    EXPECT_TRUE(m->upgradeProcedureFlags(full));
    EXPECT_EQ(full.header,
        (QStringList { QString::fromUtf8("Uppfærsla gagna"), QString::fromUtf8("Er að uppfæra"),
            QString::fromUtf8("Aðgerðaskrá") }));
    EXPECT_EQ(full.lines,
        (QStringList { QString::fromUtf8("104 Lýsing 104"), QString::fromUtf8("3 Lýsing 3"),
            QString::fromUtf8("723 Lýsing 723") }));
    EXPECT_EQ(full.percents, (QList<int> { 25, 50, 75 }));
    EXPECT_TRUE(full.ended);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '3'")), 1 | 8 | (255 << 8));
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee WHERE num = '723'")), 1 | (24 << 8));
}

// At a start with data version 0 the flag upgrade runs once, with the installed progress
// window; only a run that was not stopped records the new version.
TEST_P(DataFormTest, DataVersionZeroRunsTheFlagUpgradeOnce)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    sql(*m->dataStore(), QStringLiteral("INSERT INTO fee (num, flags) VALUES ('104', 1)"));
    int recorded = 0;
    auto record = [&] {
        ++recorded;
        return true;
    };
    int stopAfter = 0; // stopped on the first row
    setProgressSinkFactory([&] {
        auto p = std::make_unique<RecordingProgress>();
        p->stopAfter = stopAfter;
        return p;
    });
    EXPECT_FALSE(upgradeDataVersion(*m, 0, record));
    EXPECT_EQ(recorded, 0) << "a stopped run records nothing";
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee")), 1);
    stopAfter = -1;
    EXPECT_TRUE(upgradeDataVersion(*m, 0, record));
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee")), 1 | (37 << 8));
    sql(*m->dataStore(), QStringLiteral("UPDATE fee SET flags = 1"));
    EXPECT_TRUE(upgradeDataVersion(*m, 1, record));
    EXPECT_EQ(recorded, 1) << "version 1: nothing runs";
    EXPECT_EQ(scalar(QStringLiteral("SELECT flags FROM fee")), 1);
    setProgressSinkFactory(nullptr);
    EXPECT_TRUE(makeProgressSink()) << "without a window a quiet one";
}

TEST_P(DataFormTest, ProgressWindowStopButton)
{
    auto m = openModule();
    ASSERT_TRUE(m);
    for (int n : { 101, 104, 105 })
        sql(*m->dataStore(), QStringLiteral("INSERT INTO fee (num, flags) VALUES (?, 0)"), { QString::number(n) });
    TProgressWindow w;
    w.begin(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    auto *stop = w.findChild<QPushButton *>(QStringLiteral("B_stop"));
    ASSERT_TRUE(stop);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(w.stopRequested());
    // a new run starts unstopped; a click while it runs stops it after the row it is on
    QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
    EXPECT_FALSE(m->upgradeProcedureFlags(w));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fee WHERE flags <> 0")), 0) << "stopped on the first row";
    EXPECT_TRUE(m->upgradeProcedureFlags(w));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fee WHERE flags = 37 * 256")), 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, DataFormTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });
INSTANTIATE_TEST_SUITE_P(Backends, UpgradeTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
