// The data store on a PostgreSQL server, each figure beside the bare SQL doing the same work on
// the same server in the same run, and the multi-workstation mix (new patient, an invoice run of
// the new patient's card lines, edit of a shared record, booking) as units of work per second with
// 1, 4 and 8 workstations, each a process of its own.
//
//   GLIMRA_PG_URL=postgresql://postgres@127.0.0.1:PORT/postgres build/bench/pg_bench
// (bash scripts/pgcluster.sh start DIR prints such an address.)
#include "card/cardstore.h"
#include "card/invoicerun.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/pgserver.h"
#include "datastore/tests/workstation_mix.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <memory>

using namespace glimra;

namespace {

// Rows inserted at setup. Every key below is formed as 1 + x % kPatients, which always lands in
// 1..kPatients, so each key the benchmarks look up was inserted.
constexpr int kPatients = 20000;

// Empty when the variable is not set. main then prints a hint and exits with 0 before any
// benchmark runs.
QString serverUrl() { return qEnvironmentVariable("GLIMRA_PG_URL"); }

const QStringList &firstNames()
{
    // Built on first call and shared by nameOf and both prefix benchmarks. There are 20 first
    // names.
    static const QStringList n = { "Jón", "Guðrún", "Sigurður", "Anna", "Gunnar", "Kristín", "Ólafur", "Margrét",
        "Einar", "Sigríður", "Þórður", "Ásta", "Björn", "Helga", "Örn", "Ævar", "Davíð", "Edda", "Ýr", "Úlfar" };
    return n;
}
const QStringList &lastNames()
{
    // Ten last names. Index 0 is also the source of the three-letter prefix in the range
    // benchmarks.
    static const QStringList n = { "Jónsson", "Jónsdóttir", "Sigurðsson", "Guðmundsdóttir", "Þórsson", "Ólafsdóttir",
        "Einarsson", "Björnsdóttir", "Ásgeirsson", "Ævarsdóttir" };
    return n;
}
QString nameOf(int i)
{
    // The first name cycles with every patient and the last name changes every 7, and the trailing
    // number keeps each name unique. For example, i = 8 gives firstNames[8] "Einar", lastNames[(8
    // / 7) % 10] = lastNames[1] "Jónsdóttir", and so "Einar Jónsdóttir 8".
    return firstNames()[i % firstNames().size()] + QLatin1Char(' ') + lastNames()[(i / 7) % lastNames().size()]
        + QStringLiteral(" %1").arg(i);
}

// One practice store on the server for the whole run, dropped at the end.
struct Practice {
    // Holds the database this run creates. The destructor drops it, and BM_WorkstationMix hands
    // its display form to every worker process.
    ServerAddress address;
    // Given to the store as its local folder; it is removed when the Practice is destroyed.
    QTemporaryDir local;
    // Set only at the end of the constructor, after every step has succeeded. ready() and main
    // both test it.
    bool ok = false;
    // The message from the first step that failed; ready() and main report it.
    QString error;
    std::unique_ptr<Store> store; // the engine's connection
    // Stays empty when setup stops before this connection is named. The destructor uses that to
    // skip closing it.
    QString bare; // a Qt connection name for the bare SQL

    // Each step returns early on failure, leaving ok false and error set. The destructor still
    // runs and drops the database.
    Practice()
    {
        ServerAddress server;
        if (!parseServerAddress(serverUrl(), &server, &error))
            return;
        // The name carries this process's id, so two runs on the same server create different
        // databases. Worker processes receive this address through the environment, so they use
        // this same database.
        address = server.withDatabase(QStringLiteral("glimra_bench_%1").arg(QCoreApplication::applicationPid()));
        // Clears any leftover database of the same name. The result is not checked, so setup goes
        // on either way.
        dropServerDatabase(address, &error);
        DataConfig c;
        // The server address in display form serves as the data location. The workers get the same
        // string as GLIMRA_WS_DATA.
        c.dataDir = address.display();
        c.localDir = local.path();
        if (!createNewStore(c, &error))
            return;
        // Opens the store just created as an existing one. This is the engine connection every
        // Table in the benchmarks goes through.
        store = Store::open(storeLocationFor(c.dataDir, Folder::Data), Folder::Data, Store::OpenMode::Existing, &error);
        if (!store)
            return;
        bare = QStringLiteral("bench-bare");
        // A second, named Qt connection to the same database. All bare benchmarks and patientCount
        // reach it through db().
        if (!openServerConnection(address, bare, &error))
            return;
        // The patients, in one unit.
        const SqlDialect &d = store->dialect();
        // All kPatients inserts run in one unit. Any failure returns before the commit below.
        if (store->begin(true, &error) != Store::BeginResult::Ok)
            return;
        // Built once and executed kPatients times with different bound values. Names go through
        // the dialect's quoting here, while the bare queries use plain lowercase names.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                .arg(d.quoteName(QStringLiteral("Patient")), d.quoteName(QStringLiteral("punique")),
                                    d.quoteName(QStringLiteral("name")), d.quoteName(QStringLiteral("id")));
        // For i = 42 the bound values are punique 42, the name nameOf(42), and id "000042"
        // (zero-padded to 6 digits).
        for (int i = 1; i <= kPatients; ++i)
            if (!store->exec(sql, { i, nameOf(i), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')) }, &error))
                return;
        // Numbers go on after the generated patients; invoices are numbered.
        if (!store->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = 1")
                             .arg(d.quoteName(QStringLiteral("puniq")), d.quoteName(QStringLiteral("punique")),
                                 d.quoteName(QStringLiteral("notunr"))),
                { kPatients + 1 }, &error))
            return;
        // The generated patients, and the counter and notunr settings, exist for the benchmarks
        // only from this commit on.
        if (!store->commit(&error))
            return;
        // A PostgreSQL ANALYZE on the bare connection refreshes the planner statistics after the
        // bulk load. Its result is not checked.
        QSqlQuery(QSqlDatabase::database(bare)).exec(QStringLiteral("ANALYZE"));
        ok = true;
    }
    // The order matters. The engine store and then the bare connection are closed before the drop,
    // so no connection of this process is still on the database when it goes.
    ~Practice()
    {
        store.reset();
        if (!bare.isEmpty()) {
            QSqlDatabase::database(bare).close();
            QSqlDatabase::removeDatabase(bare);
        }
        // The drop runs whether setup succeeded or not; its error is discarded.
        QString err;
        dropServerDatabase(address, &err);
    }
    // Looks the named connection up on each call. Every bare query in this process shares that one
    // connection.
    QSqlDatabase db() const { return QSqlDatabase::database(bare); }
};

// Set by main only while the benchmarks run and reset to null afterwards. ready() reports null as
// the variable not being set.
Practice *g_practice = nullptr;

// Called first by each benchmark except the mix's workers. On false the benchmark is already
// marked skipped and must return.
bool ready(benchmark::State &state)
{
    if (!g_practice || !g_practice->ok) {
        state.SkipWithError(g_practice ? g_practice->error.toUtf8().constData() : "GLIMRA_PG_URL is not set");
        return false;
    }
    return true;
}

// ---- Engine against bare SQL --------------------------------------------------------------
// The patients there are now: the workstation mix, run between the repetitions, adds some.
int patientCount()
{
    // Counts through the bare connection and returns -1 if the query fails. A -1 can never match a
    // walk's count, so a failure here shows up as "wrong count".
    QSqlQuery q(g_practice->db());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM patient")) && q.next() ? q.value(0).toInt() : -1;
}

void BM_Engine_WalkNameOrder(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Walks every patient through the engine in the namex index order and reads only the name
    // field.
    Table t(g_practice->store.get(), QStringLiteral("Patient.DB"));
    t.setFieldsToRead({ QStringLiteral("name") }); // as a list reads: the field it shows
    t.setIndexName(QStringLiteral("namex"));
    t.open();
    // Read before the timed loop, so the count query is not part of the measurement.
    const int expected = patientCount();
    for (auto _ : state) {
        int n = 0;
        // The comma operator counts the row after its name has been read. DoNotOptimize keeps the
        // read from being dropped.
        for (t.first(); !t.eof(); t.next())
            benchmark::DoNotOptimize(t.text(QStringLiteral("name"))), ++n;
        if (n != expected)
            state.SkipWithError("wrong count");
    }
    // Items are rows read, so the items-per-second figure is rows per second. For example, 10
    // iterations over 20 000 patients give 200 000 items.
    state.SetItemsProcessed(state.iterations() * expected);
}
BENCHMARK(BM_Engine_WalkNameOrder)->Unit(benchmark::kMillisecond);

void BM_Bare_WalkNameOrder(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The prepared query is re-executed each iteration. Forward-only lets Qt drop rows once they
    // are passed instead of keeping them for going back.
    QSqlQuery q(g_practice->db());
    q.setForwardOnly(true);
    // glimra_rid after name makes the order total even where names are equal.
    q.prepare(QStringLiteral("SELECT name, glimra_rid FROM patient ORDER BY name, glimra_rid"));
    const int expected = patientCount();
    for (auto _ : state) {
        q.exec();
        int n = 0;
        while (q.next())
            benchmark::DoNotOptimize(q.value(0)), ++n;
        // Releases the result set before the next exec on the same prepared query.
        q.finish();
        if (n != expected)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * expected);
}
BENCHMARK(BM_Bare_WalkNameOrder)->Unit(benchmark::kMillisecond);

void BM_Engine_FindKey(benchmark::State &state)
{
    if (!ready(state))
        return;
    Table t(g_practice->store.get(), QStringLiteral("Patient.DB"));
    t.open();
    int i = 0;
    for (auto _ : state) {
        // The key advances by 7919 modulo kPatients, spreading lookups over the table. i = 0, 1,
        // 2, 3 give keys 1, 7920, 15839 and 3758.
        if (!t.findKey({ 1 + (i++ * 7919) % kPatients }))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(t.text(QStringLiteral("name")));
    }
}
BENCHMARK(BM_Engine_FindKey)->Unit(benchmark::kMicrosecond);

void BM_Bare_FindKey(benchmark::State &state)
{
    if (!ready(state))
        return;
    QSqlQuery q(g_practice->db());
    q.setForwardOnly(true);
    // Reads whole rows, found by the same key sequence as the engine version.
    q.prepare(QStringLiteral("SELECT * FROM patient WHERE punique = ? LIMIT 1"));
    int i = 0;
    for (auto _ : state) {
        q.bindValue(0, 1 + (i++ * 7919) % kPatients);
        q.exec();
        if (!q.next())
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(q.value(0));
        q.finish();
    }
}
BENCHMARK(BM_Bare_FindKey)->Unit(benchmark::kMicrosecond);

void BM_Engine_PrefixRange(benchmark::State &state)
{
    if (!ready(state))
        return;
    Table t(g_practice->store.get(), QStringLiteral("Patient.DB"));
    t.setFieldsToRead({ QStringLiteral("name") });
    t.setIndexName(QStringLiteral("namex"));
    t.open();
    int i = 0;
    for (auto _ : state) {
        // For i = 0 the prefix is "Jón Jón" (first name 0, then the first three letters of
        // "Jónsson"). The first name changes with each iteration.
        const QString prefix = firstNames()[i++ % firstNames().size()] + QLatin1Char(' ') + lastNames()[0].left(3);
        // The range runs from the prefix to the prefix followed by öö. The rows counted are those
        // whose names sort between the two.
        t.setRange({ prefix }, { prefix + QString::fromUtf8("öö") });
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        // The count is not compared with any expected value; it is only kept from being optimized
        // away.
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Engine_PrefixRange)->Unit(benchmark::kMicrosecond);

void BM_Bare_PrefixRange(benchmark::State &state)
{
    if (!ready(state))
        return;
    QSqlQuery q(g_practice->db());
    q.setForwardOnly(true);
    // The same two bounds are bound as parameters, in the same name-then-rid order as the index
    // walk.
    q.prepare(
        QStringLiteral("SELECT name, glimra_rid FROM patient WHERE name >= ? AND name <= ? ORDER BY name, glimra_rid"));
    int i = 0;
    for (auto _ : state) {
        const QString prefix = firstNames()[i++ % firstNames().size()] + QLatin1Char(' ') + lastNames()[0].left(3);
        q.bindValue(0, prefix);
        q.bindValue(1, prefix + QString::fromUtf8("öö"));
        q.exec();
        int n = 0;
        while (q.next())
            ++n;
        q.finish();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_Bare_PrefixRange)->Unit(benchmark::kMicrosecond);

void BM_Engine_EditPost(benchmark::State &state)
{
    if (!ready(state))
        return;
    Table t(g_practice->store.get(), QStringLiteral("Patient.DB"));
    t.setFieldsToRead({ QStringLiteral("rec_repeat") }); // the edit itself reads the whole record
    t.open();
    int i = 0;
    QString err;
    for (auto _ : state) {
        // Keys step by 31: i = 0, 1, 2 give 1, 32 and 63. i is advanced only after it is written
        // into rec_repeat.
        t.findKey({ 1 + (i * 31) % kPatients });
        // The sequence is edit, set, then post. A post failure skips the benchmark with the
        // engine's own message.
        t.edit(&err);
        t.setValue(QStringLiteral("rec_repeat"), i++);
        if (!t.post(&err))
            state.SkipWithError(err.toUtf8().constData());
    }
}
BENCHMARK(BM_Engine_EditPost)->Unit(benchmark::kMicrosecond);

// The least SQL with the same guarantee against a lost update: the read the program makes of
// the record (the field it shows, the key, the row id and version), then one UPDATE that only
// goes through when the row version is still the one read.
void BM_Bare_EditPost(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Both prepared queries run on the shared bare connection.
    QSqlQuery read(g_practice->db()), write(g_practice->db());
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT rec_repeat, punique, glimra_rid, glimra_ver FROM patient WHERE punique = ?"));
    // The UPDATE matches the version read and raises it by one. If the row changed since the read,
    // no row matches and numRowsAffected is 0.
    write.prepare(QStringLiteral(
        "UPDATE patient SET rec_repeat = ?, glimra_ver = glimra_ver + 1 WHERE glimra_rid = ? AND glimra_ver = ?"));
    int i = 0;
    for (auto _ : state) {
        read.bindValue(0, 1 + (i * 31) % kPatients);
        read.exec();
        read.next();
        // The row id and version come from columns 2 and 3 of the read, in the order the SELECT
        // lists them.
        const QVariant rid = read.value(2), ver = read.value(3);
        read.finish();
        write.bindValue(0, i++);
        write.bindValue(1, rid);
        write.bindValue(2, ver);
        // Exactly one row must change. 0 means the version moved between the read and the write.
        if (!write.exec() || write.numRowsAffected() != 1)
            state.SkipWithError("update failed");
    }
}
BENCHMARK(BM_Bare_EditPost)->Unit(benchmark::kMicrosecond);

// The same with the record held against other workstations while it is under edit (the engine's
// record lock: an advisory lock taken before the edit and given back after the post). Its time
// less BM_Bare_EditPost's is what the record lock costs on top of the lost-update guarantee.
void BM_Lock_EditPost(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Four prepared queries on the one bare connection, each executed once per iteration.
    QSqlQuery read(g_practice->db()), lock(g_practice->db()), write(g_practice->db()), unlock(g_practice->db());
    read.setForwardOnly(true);
    lock.setForwardOnly(true);
    unlock.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT rec_repeat, punique, glimra_rid, glimra_ver FROM patient WHERE punique = ?"));
    // PostgreSQL's two-key pg_try_advisory_lock answers true or false at once instead of waiting.
    // The keys are a fixed first key and the row id.
    lock.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"));
    write.prepare(QStringLiteral(
        "UPDATE patient SET rec_repeat = ?, glimra_ver = glimra_ver + 1 WHERE glimra_rid = ? AND glimra_ver = ?"));
    unlock.prepare(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"));
    int i = 0;
    for (auto _ : state) {
        read.bindValue(0, 1 + (i * 31) % kPatients);
        read.exec();
        read.next();
        const QVariant rid = read.value(2), ver = read.value(3);
        read.finish();
        lock.bindValue(0, 4711);
        lock.bindValue(1, rid);
        // False means another session holds this record's lock.
        if (!lock.exec() || !lock.next() || !lock.value(0).toBool())
            state.SkipWithError("lock failed");
        lock.finish();
        write.bindValue(0, i++);
        write.bindValue(1, rid);
        write.bindValue(2, ver);
        if (!write.exec() || write.numRowsAffected() != 1)
            state.SkipWithError("update failed");
        // A session-level advisory lock lasts until it is unlocked or the session ends, and
        // repeated locks stack. It is released every round so locks do not pile up on the
        // connection.
        unlock.bindValue(0, 4711);
        unlock.bindValue(1, rid);
        unlock.exec();
        unlock.finish();
    }
}
BENCHMARK(BM_Lock_EditPost)->Unit(benchmark::kMicrosecond);

void BM_Engine_AppendInUnit(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Kept to open and commit a unit around each append.
    Store *s = g_practice->store.get();
    Table t(s, QStringLiteral("rec.db"));
    t.open();
    static int i = 0; // the benchmark calls this more than once: new line numbers each time
    QString err;
    for (auto _ : state) {
        // Each iteration is its own unit, so every append pays for a begin and a commit.
        s->begin(true, &err);
        t.append(&err);
        // punique cycles through 1..kPatients. num starts at 100000 here and at 500000 in the bare
        // version. i is static, so a later call of this benchmark goes on from where the last one
        // stopped.
        t.setValue(QStringLiteral("punique"), 1 + i % kPatients);
        t.setValue(QStringLiteral("num"), 100000 + i++);
        t.setValue(QStringLiteral("text"), QStringLiteral("Skoðun"));
        // err holds the message of whichever call failed, post or commit.
        if (!t.post(&err) || !s->commit(&err))
            state.SkipWithError(err.toUtf8().constData());
    }
}
BENCHMARK(BM_Engine_AppendInUnit)->Unit(benchmark::kMicrosecond);

void BM_Bare_AppendInUnit(benchmark::State &state)
{
    if (!ready(state))
        return;
    // One handle, used for the transaction calls and both queries.
    QSqlDatabase db = g_practice->db();
    QSqlQuery lock(db), ins(db);
    // A transaction-scoped advisory lock waits until it is free and is released at commit. It must
    // be taken inside the transaction opened below.
    lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(78530950820449)"));
    // RETURNING hands back the new row id in the same round trip as the insert.
    ins.prepare(QStringLiteral("INSERT INTO rec (punique, num, text) VALUES (?, ?, ?) RETURNING glimra_rid"));
    static int i = 0;
    for (auto _ : state) {
        db.transaction();
        lock.exec();
        ins.bindValue(0, 1 + i % kPatients);
        ins.bindValue(1, 500000 + i++);
        ins.bindValue(2, QStringLiteral("Skoðun"));
        if (!ins.exec() || !db.commit())
            state.SkipWithError("insert failed");
    }
}
BENCHMARK(BM_Bare_AppendInUnit)->Unit(benchmark::kMicrosecond);

// ---- The multi-workstation mix ------------------------------------------------------------
const char *kWorkerMode = "GLIMRA_PG_BENCH_WORKSTATION";

// Runs only in a child process started by BM_WorkstationMix. It reads its settings from the
// GLIMRA_WS_ variables, waits for the shared start moment, runs the mix and writes one result line
// to GLIMRA_WS_OUT. It returns 0 only if the mix succeeded.
int runWorker()
{
    workstations::MixOptions o;
    o.dataDir = qEnvironmentVariable("GLIMRA_WS_DATA");
    o.localDir = qEnvironmentVariable("GLIMRA_WS_LOCAL");
    // Only the exact value "1" turns sharing on; anything else, or no value, leaves it off.
    o.fileSharing = qEnvironmentVariable("GLIMRA_WS_SHARING") == QLatin1String("1");
    // qEnvironmentVariableIntValue gives 0 when the variable is missing or not a number, so an
    // unset id, rounds count or day becomes 0.
    o.id = qEnvironmentVariableIntValue("GLIMRA_WS_ID");
    o.rounds = qEnvironmentVariableIntValue("GLIMRA_WS_ROUNDS");
    o.firstDay = qEnvironmentVariableIntValue("GLIMRA_WS_DAY");
    o.pauseInEdit = false;
    // The invoice run of a receptionist: the day's three lines stored on the new patient's card
    // (one unit), the card read back, every unposted line numbered and posted (one unit).
    o.invoiceRun = [&o](TDataForm &m, int patient, int *units, QString *error) {
        // Each failure path of this lambda returns 0. The two paths that have a CardWriteError
        // copy its message into *error.
        const GagnaTenging t = tengingFraGagnaeiningu(m);
        QList<LineWrite> add;
        // Three lines, k = 0..2: numbers "100" to "102", text naming this workstation, rdate
        // 45000, rsum 4500 to 4502, and flags 255 << 16 = 16711680.
        for (int k = 0; k < 3; ++k) {
            LineWrite w;
            w.values.number = QStringLiteral("%1").arg(100 + k);
            w.values.text = QStringLiteral("Vinnustöð %1").arg(o.id);
            w.values.rdate = 45000;
            w.values.rsum = 4500 + k;
            w.values.flags = quint32(255) << 16;
            add << w;
        }
        CardWriteResult stored;
        CardWriteError e;
        if (!geymaLinur(t, patient, add, 1, &stored, &e)) {
            *error = e.message;
            return 0;
        }
        std::vector<RecLine> rows;
        // Reads the card back after the store, so the run sees the lines just written.
        if (!lesaKortLinur(t, patient, &rows, error))
            return 0;
        Kort kort;
        kort.load(patient, rows, 3);
        markForRun(kort, InvoiceRun::Eiginn);
        InvoiceRunDone done;
        // The marked rows are numbered and posted with the same 45000 given as the lines' rdate.
        if (!numberAndPost(
                t, patient, InvoiceRun::Eiginn, kort.markedRows(), 45000, 3, invoiceNumbersOf(m), &done, &e)) {
            *error = e.message;
            return 0;
        }
        *units = 2;
        return done.number;
    };
    // Open first, then start together at the given moment: the figure is the work, not the start.
    const qint64 startAt = qEnvironmentVariable("GLIMRA_WS_START").toLongLong();
    workstations::MixResult r;
    QString err;
    {
        workstations::RetryPrompts prompts;
        DataConfig c;
        c.dataDir = o.dataDir;
        c.localDir = o.localDir;
        // The probe form is created and destroyed before the start moment. If it fails, the worker
        // exits with 1 and writes no output file, which the parent reports as a workstation that
        // gave no result.
        TDataForm probe;
        if (!probe.create(c, &err)) {
            std::fprintf(stderr, "%s\n", err.toUtf8().constData());
            return 1;
        }
    }
    // Every worker gets the same startAt, so they begin within a millisecond or so of one another.
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    // Wall-clock milliseconds since the epoch, so the parent can compare the times of different
    // processes.
    const qint64 begin = QDateTime::currentMSecsSinceEpoch();
    const bool ok = workstations::runMix(o, &r, &err);
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    // At most the first three errors are printed; the full count goes into the result line.
    for (const QString &e : r.errors.mid(0, 3))
        std::fprintf(stderr, "workstation %d: %s\n", o.id, e.toUtf8().constData());
    QFile out(qEnvironmentVariable("GLIMRA_WS_OUT"));
    out.open(QIODevice::WriteOnly);
    // Five space-separated fields: begin, end, units, errors and edits told. BM_WorkstationMix
    // parses them in this order.
    out.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                  .arg(begin)
                  .arg(end)
                  .arg(r.units())
                  .arg(r.errors.size())
                  .arg(r.editsTold)
                  .toUtf8());
    return ok ? 0 : 1;
}

// range(0) is the number of workstations and range(1) the sharing flag. Each iteration starts that
// many processes of this program and measures them as one span.
void BM_WorkstationMix(benchmark::State &state)
{
    if (!ready(state))
        return;
    const int workstations = int(state.range(0));
    const bool sharing = state.range(1) != 0;
    constexpr int kRounds = 60;
    // Static across all six argument sets, so each run passes a different first day: run 1 gives
    // 51000, run 2 gives 52000.
    static int run = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        std::vector<std::unique_ptr<QProcess>> procs;
        // The start lies 1500 ms plus 150 ms per workstation ahead (2700 ms for 8). This leaves
        // room for every process to start and open its probe before the start.
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500 + 150 * workstations;
        ++run;
        for (int k = 1; k <= workstations; ++k) {
            const QString local = work.filePath(QStringLiteral("local%1").arg(k));
            // Each workstation gets a local folder of its own under the iteration's temporary
            // folder.
            QDir().mkpath(local);
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // With this variable set to 1, main runs runWorker instead of the benchmarks.
            env.insert(QString::fromLatin1(kWorkerMode), QStringLiteral("1"));
            env.insert(QStringLiteral("GLIMRA_WS_DATA"), g_practice->address.display());
            env.insert(QStringLiteral("GLIMRA_WS_LOCAL"), local);
            env.insert(QStringLiteral("GLIMRA_WS_SHARING"), sharing ? QStringLiteral("1") : QStringLiteral("0"));
            env.insert(QStringLiteral("GLIMRA_WS_ID"), QString::number(k));
            env.insert(QStringLiteral("GLIMRA_WS_ROUNDS"), QString::number(kRounds));
            env.insert(QStringLiteral("GLIMRA_WS_DAY"), QString::number(50000 + run * 1000));
            env.insert(QStringLiteral("GLIMRA_WS_START"), QString::number(startAt));
            env.insert(QStringLiteral("GLIMRA_WS_OUT"), work.filePath(QStringLiteral("out%1").arg(k)));
            p->setProcessEnvironment(env);
            // Workers' stderr, including their printed errors, appears in this process's stderr.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {});
            procs.push_back(std::move(p));
        }
        // first takes the earliest begin and last the latest end; units, errors and told are
        // summed over all workers.
        qint64 first = LLONG_MAX, last = 0, units = 0, errors = 0, told = 0;
        for (int k = 1; k <= workstations; ++k) {
            // Waits up to 600000 ms (10 minutes) per process; the result of the wait is not
            // checked.
            procs[size_t(k - 1)]->waitForFinished(600000);
            QFile f(work.filePath(QStringLiteral("out%1").arg(k)));
            // Returns at the first missing result, so no counters are set for this run.
            if (!f.open(QIODevice::ReadOnly)) {
                state.SkipWithError("a workstation gave no result");
                return;
            }
            // Missing fields read as empty and convert to 0.
            const QStringList v = QString::fromUtf8(f.readAll()).split(QLatin1Char(' '));
            first = qMin(first, v.value(0).toLongLong());
            last = qMax(last, v.value(1).toLongLong());
            units += v.value(2).toLongLong();
            errors += v.value(3).toLongLong();
            told += v.value(4).toLongLong();
        }
        // The span runs from the earliest begin to the latest end, at least 1 ms. For example,
        // begins at 1000 and 1010 and ends at 31000 and 31500 give 30.5 s, and 480 units give
        // about 15.7 units/s.
        const double seconds = qMax<qint64>(1, last - first) / 1000.0;
        // The work happens in other processes. With UseManualTime this span, not the loop's own
        // time, is what gets reported.
        state.SetIterationTime(seconds);
        state.counters["units_per_s"] = double(units) / seconds;
        state.counters["units"] = double(units);
        state.counters["errors"] = double(errors);
        state.counters["edits_told"] = double(told);
    }
}
// Six configurations: 1, 4 and 8 workstations, each with sharing on and off. Each runs exactly one
// iteration.
BENCHMARK(BM_WorkstationMix)
    ->ArgNames({ "workstations", "sharing" })
    ->Args({ 1, 1 })
    ->Args({ 4, 1 })
    ->Args({ 8, 1 })
    ->Args({ 1, 0 })
    ->Args({ 4, 0 })
    ->Args({ 8, 0 })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before anything else, so a worker child never needs GLIMRA_PG_URL or builds a
    // Practice.
    if (qEnvironmentVariable(kWorkerMode) == QLatin1String("1"))
        return runWorker();
    if (serverUrl().isEmpty()) {
        std::fprintf(stderr,
            "GLIMRA_PG_URL is not set: start a server with bash scripts/pgcluster.sh start DIR "
            "and give its address.\n");
        // A missing server counts as nothing to run, not as a failure.
        return 0;
    }
    // Lives on main's stack, so its destructor drops the database after the benchmarks have shut
    // down.
    Practice practice;
    if (!practice.ok) {
        std::fprintf(stderr, "%s\n", practice.error.toUtf8().constData());
        return 1;
    }
    // Set only after setup succeeded, so ready() passes in every benchmark of this run.
    g_practice = &practice;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_practice = nullptr;
    return 0;
}
