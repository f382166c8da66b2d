// The data module: folder lock, numbers, look-ups and start-up checks.
#include "dataformfixture.h"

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

// DataFormTest adds nothing to the fixture; it exists so that its TEST_P cases are instantiated
// once per backend at the end of the file.
class DataFormTest : public DataFormFixture {};

// Runs only on SQLite, since it writes store files by hand. Three bad stores are tried in turn on
// a config whose dataDir is a fresh empty folder. The first is no store at all, which must fail
// with the not-found prompt and leave no file behind. The second is a text file under the store's
// name, and the third is a damaged copy of the real store.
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

    // The text file sits at the exact path StoreLocation::storeFileName gives for Folder::Data.
    // The open therefore finds a file there and must reject it by its content, not by its absence.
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
    // A copy of the fixture's real data store is overwritten with 8000 bytes of 0x5a from offset
    // 100. SQLite's 100-byte file header is left whole, so the file still passes as a database and
    // only its pages are damaged. prompts is cleared first so that last() is this open's message.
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

// A freshly made store must hold every table of catalogue() in the store its folder selects: the
// data store for Folder::Data and the local store for any other folder. PNUM.DB must come with
// more than 150 rows, and puniq must have exactly one row, with punique 1.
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
    // createNewStore on the config of a store that already exists must refuse and put a message in
    // err.
    QString err;
    EXPECT_FALSE(createNewStore(store->config(), &err)) << "an existing store is never replaced";
    EXPECT_FALSE(err.isEmpty());
}

// SQLite only. max_page_count is set to the current page_count plus 5, so the file may grow by
// only five pages and a later post fails as a full disk would.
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
    // The loop appends at most 2000 patients, each with a 30-character name of a letter that takes
    // two bytes in UTF-8. It stops at the first post that fails, and that post's err must carry
    // the full-disk message.
    for (int i = 1; i <= 2000 && !failed; ++i) {
        t->append();
        t->setValue(QStringLiteral("punique"), i);
        t->setValue(QStringLiteral("name"), QString(30, QChar(u'Á')));
        failed = !t->post(&err);
    }
    ASSERT_TRUE(failed);
    EXPECT_TRUE(err.contains(QString::fromUtf8("Diskurinn er fullur"))) << err.toStdString();
    // The failed record is cancelled and the table closed before afturkalla(). A count of zero
    // then shows that the patients posted before the failure, inside the unit laesa() opened, were
    // removed with it.
    t->cancel();
    t->close();
    m->afturkalla();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Patient")), 0);
}

// ---- Numbers -----------------------------------------------------------------------------------
TEST_P(DataFormTest, PatientNumbersRespectTheFloor)
{
    // The counter is set to 500 on a separate connection before the module opens with uniqueFloor
    // 1000. The first number given is the floor, 1000, and the next is 1001. After aflaesa() the
    // stored counter is 1002, one past the last number given.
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

// With notunr 0, Next_invoice_number(true) gives -1 and stores nothing. From 120,
// Set_invoice_number(100, false) keeps 120, while Set_invoice_number(100, true) stores 100.
// Next_invoice_number(false) returns 100 without taking it, since the true call after it gives 100
// again. The call after that gives 101 and leaves 102 stored, and no folder lock is left held.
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
    // busyWaitMs 200 bounds how long the module waits on the other connection. On SQLite the other
    // connection opens a transaction and reads puniq, keeping a read open on the file. On
    // PostgreSQL a constraint trigger declared INITIALLY DEFERRED fires only at commit, so the
    // counter's UPDATE itself succeeds and the commit is what fails.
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
    // err is cleared first so that the message seen here is this call's. The failed unit must
    // return -1, leave no folder lock and show the could-not-save prompt.
    err.clear();
    EXPECT_EQ(m->Next_invoice_number(true, &err), -1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(m->folderLocked());
    EXPECT_TRUE(prompts.last().startsWith(QString::fromUtf8("Gat ekki vistað í skrárnar")))
        << prompts.last().toStdString();
    // The hold is lifted (rollback on SQLite, dropping the trigger on PostgreSQL) before the
    // counter is read again. 100 is still stored, a true call now gives 100, and the false call
    // after it gives 101.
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

// oldInvoiceNumber is applied at each open. "150" raises the stored 100 to 150 and calls
// onOldInvoiceNumberTaken once. "12a", which is not a whole number, changes nothing, and neither
// does "140", which is below the stored value. dropped is checked only after the first open.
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
    // fileSharing is on, and another connection holds an exclusive unit through begin(true).
    // laesa() then asks the retry question each time it finds the folder held. The scripted
    // answers are OK, OK, Cancel, giving three warnform prompts and a one-second wait after each
    // OK. The fake clock therefore moves 2000 ticks, and no lock is taken.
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
    // Once the other connection rolls back, laesa() succeeds at once and asks nothing, and
    // aflaesa() then releases the lock.
    other->rollback();
    prompts.clear();
    EXPECT_TRUE(m->laesa());
    EXPECT_TRUE(prompts.texts().isEmpty());
    ASSERT_TRUE(m->aflaesa());
}

// Logs to a file in a temporary folder with detail logging on. Two laesa() calls nest, so after
// one aflaesa() the folder is still held. afturkalla() then removes the row inserted inside the
// inner call as well, and the second aflaesa() releases the lock.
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
    // The log file and detail level are reset before the checks, so later tests do not write into
    // this file. The log must name both DataForm.laesa and DataForm.aflaesa.
    setEventLogFile(QString());
    logLevels().details = false;
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("DataForm.laesa")));
    EXPECT_TRUE(text.contains(QStringLiteral("DataForm.aflaesa")));
}

// Two tables are open, and a held unit has an uncommitted Patient row, when Hreinsalaes() runs.
// The prompt lists the open tables by name with CRLF line ends. Afterwards no lock is held, the
// patient table is closed, and the row is gone. A fresh connection with a 50 ms busy timeout can
// then begin an exclusive unit.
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
    // A second Hreinsalaes(), with nothing held or open, gives only the heading line.
    m->Hreinsalaes();
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Hreinsa læsingar\r\n"));

    // The menu item's call: on the module start-up opened, or a message without one.
    prompts.clear();
    // runHreinsalaes() works on the module registered with setDataModule(). The registration is
    // cleared at the end, so no later test sees a module that is destroyed along with m.
    runHreinsalaes();
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Gögnin eru ekki opin."));
    setDataModule(m.get());
    runHreinsalaes();
    EXPECT_EQ(prompts.last(), QString::fromUtf8("Hreinsa læsingar\r\n"));
    setDataModule(nullptr);
}

// A developer-list sink gathers the lines written as tables open and close: "+ PatientTable" on
// open and "- PatientTable" on close, with fileSharing on. The event log file must mention the
// table as well. The sink, log file and detail level are reset before the checks.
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
    // Three dagbok rows belong to patient 7 and two to patient 8. eydauniq(*t, 7) must delete all
    // three of 7's rows and none of 8's. It must also leave the table closed and with the index
    // name it was given.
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

// lookupsveit("600") gives Akureyri, and an unknown code gives an empty string. For a name of
// several words, only the first word comes back. lookuppnum takes a leading part of a name,
// returns its code and writes the full name back into its argument, so "Akur" becomes Akureyri.
// PNUM.DB is left with no index name set.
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

// girolist gets two rows, with Upphaed 36526 and 0. The dags field read as text shows the first as
// "1 Jan 2000" and the second as an empty string.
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

// Each row is (age, percentage, first day). Age 10 at 100 from day 45000 gives true on day 45500
// and on 45000 itself. Age 11 at 75 gives false. Age 12 at 100, but only from 46000, gives false
// on 45500, and age 13 has no row and gives false.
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
    // 45399 is the last day under the 100 row, so it gives true. From 45400 the 90 row governs and
    // gives false.
    EXPECT_TRUE(m->Endurgreidsla_barna(14, 45399));
    EXPECT_FALSE(m->Endurgreidsla_barna(14, 45400));
}

// Patient_by_kt matches the whole id text. The dashed id finds 17 and the short id finds 18, while
// the dashed id without its dash finds nothing. The namex index and the filter on name B set on
// the patient table do not hide patient 17 from it. The table keeps its index name and ends
// closed.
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
    // The one-argument form uses the module given to setDataModule(). It returns -1 with none set
    // and finds the patient once one is set.
    EXPECT_EQ(Patient_by_kt(QStringLiteral("010203")), -1) << "no module set";
    setDataModule(m.get());
    EXPECT_EQ(Patient_by_kt(QStringLiteral("010203")), 18);
    setDataModule(nullptr);
}

// A look-up that cannot read the patient table is not "no patient with that kennitala" (a
// save would then make a second patient of it): -1 with the engine's message.
TEST_P(DataFormTest, PatientByKtThatCannotReadIsNotNotFound)
{
    // busyWaitMs 100 keeps the wait on the held table short. err starts as "x" so that each later
    // call is seen to clear it. While holdTable holds Patient.DB, the look-up gives -1 with a
    // message containing "læst". Once the block ends, the same id finds 17, and an unknown id
    // gives -1 with err left empty.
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

// ReIndex() returns the report it also shows as the last prompt. The report begins with the
// reindexed section, holding only Leit.DB's Name line, followed by the not-reindexed section. That
// section includes Patient.DB's index lines, and nothing about tjodskra appears anywhere.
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
TEST_P(DataFormTest, ProgressWindowStopButton)
{
    // Clicking B_stop on a window that has begun sets stopRequested(). The zero-delay timer queues
    // a second click for the next time events are processed, which happens while
    // upgradeProcedureFlags runs. The run then returns false and hides the window. A later run
    // starts unstopped and gives all three fee rows the flags 37 * 256.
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

// The suite runs once for each backend name from testBackends(). The name generator uses the
// backend string itself as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, DataFormTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
