// The table verification on the demo practice (GLIMRA_BENCH_PRACTICE, as scripts/bench.sh lays it
// out), beside the bare scan of the same rows and columns in the same order.
//
//   Verify    every record of the seven verified tables with the default tests (records per
//             second as a counter), beside a bare QSqlQuery reading the same columns
//   Integrity the store's own checks (integrity, schema, counters, orphans), beside SQLite's
//             integrity check alone
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "datastore/pgserver.h"
#include "tool/verification.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace glimra;

namespace {

// When the variable is unset this yields just "/DB", a folder that practiceThere then reports as
// missing.
QString dataFolder() { return qEnvironmentVariable("GLIMRA_BENCH_PRACTICE") + QStringLiteral("/DB"); }

// Every benchmark calls this before its loop. When the store's data path does not exist, the
// benchmark is marked skipped with the message and returns untimed, so a missing practice shows as
// an error row rather than a failed open.
bool practiceThere(benchmark::State &state)
{
    if (QFileInfo::exists(StoreLocation::sqliteFolder(dataFolder(), Folder::Data).path))
        return true;
    state.SkipWithError("GLIMRA_BENCH_PRACTICE does not name a demo practice (run scripts/bench.sh)");
    return false;
}

// The default table list is cleared first, so each table of verifyTableList appears exactly once
// and in that order. storeChecks is off for Verify_Engine and on for Integrity_Engine.
VerifyOptions allTables(bool storeChecks)
{
    VerifyOptions o;
    o.tables.clear();
    for (const VerifyTableInfo &t : verifyTableList())
        o.tables << t.table;
    o.storeChecks = storeChecks;
    return o;
}

void Verify_Engine(benchmark::State &state)
{
    if (!practiceThere(state))
        return;
    qint64 records = 0;
    // Each iteration verifies the whole folder anew; records keeps the last iteration's count, and
    // with Iterations(1) that is the only one.
    for (auto _ : state) {
        const VerifyReport r = verifyFolder(dataFolder(), allTables(false));
        records = r.records;
        benchmark::DoNotOptimize(r.errors);
    }
    // The raw count lets the two Verify rows be checked for reading the same number of records.
    // kIsIterationInvariantRate multiplies by the iterations and divides by elapsed time, giving
    // records per second.
    state.counters["records"] = double(records);
    state.counters["records_per_s"]
        = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
}

// The same columns of the same tables in the same order, each value fetched once.
void Verify_Bare(benchmark::State &state)
{
    if (!practiceThere(state))
        return;
    // Each pair is a table and "columns ORDER BY keys", split below at " ORDER BY ", so a column
    // list must never contain that phrase. Unique is quoted because UNIQUE is an SQL keyword.
    const QList<QPair<QString, QString>> scans = {
        { QStringLiteral("Patient"),
            QStringLiteral("punique,id,guardian_id,guardian,name,address0,postcode,hphone,wphone,gsm,last_date,email,"
                           "init_adm_date,next_date,rec_date,kost,paid,warn_flag ORDER BY punique") },
        { QStringLiteral("rec"),
            QStringLiteral("punique,num,number,flags,effect,text,rdate,rsum ORDER BY punique,num") },
        { QStringLiteral("faerslur"), QStringLiteral("Dags,Ser,Uniq,Lina,Flags,Upph ORDER BY Dags,Ser") },
        { QStringLiteral("dagbok"), QStringLiteral("Dags,Slot,Uniq,Flags,Len,Texti,gefid ORDER BY Dags,Slot") },
        { QStringLiteral("FylgiSkj"), QStringLiteral("Ser,Uniq,Type,Lys,Dags,Skyring ORDER BY Ser") },
        { QStringLiteral("TEXTI"), QStringLiteral("\"Unique\",Text,Diag,Warn ORDER BY \"Unique\"") },
        { QStringLiteral("LTexti"), QStringLiteral("Uniq,Ref,Text ORDER BY Uniq,Ref") },
    };
    QString err;
    // The store is opened once, read-only, outside the timed loop, so only the scans are measured.
    std::unique_ptr<Store> s = Store::open(
        StoreLocation::sqliteFolder(dataFolder(), Folder::Data), Folder::Data, Store::OpenMode::ReadOnly, &err);
    qint64 records = 0;
    for (auto _ : state) {
        // Reset on each iteration so the counter is one pass over the seven tables, not a running
        // total.
        records = 0;
        for (const auto &scan : scans) {
            QSqlQuery q(s->database());
            // Forward-only lets the driver hand rows over one by one without keeping them for
            // scrolling back, which fits a single sequential scan.
            q.setForwardOnly(true);
            // For "rec" this builds SELECT punique,num,number,flags,effect,text,rdate,rsum FROM
            // "rec" ORDER BY punique,num. Section 0,0 is the text before the phrase, section 1 the
            // text after it.
            const QString sql = QStringLiteral("SELECT ") + scan.second.section(QStringLiteral(" ORDER BY "), 0, 0)
                + QStringLiteral(" FROM \"") + scan.first + QStringLiteral("\" ORDER BY ")
                + scan.second.section(QStringLiteral(" ORDER BY "), 1);
            q.exec(sql);
            // The column count is commas plus one, 8 for rec. Each value is fetched and passed to
            // DoNotOptimize so every column of every row is really read.
            const int n = scan.second.section(QStringLiteral(" ORDER BY "), 0, 0).count(QLatin1Char(',')) + 1;
            while (q.next()) {
                for (int i = 0; i < n; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++records;
            }
        }
    }
    state.counters["records"] = double(records);
    state.counters["records_per_s"]
        = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
}

void Integrity_Engine(benchmark::State &state)
{
    if (!practiceThere(state))
        return;
    for (auto _ : state) {
        // With the table list emptied no table is scanned record by record, so this time covers
        // the store-level checks rather than Verify_Engine's pass.
        VerifyOptions o = allTables(true);
        o.tables.clear(); // the patient numbers only, then the store
        const VerifyReport r = verifyFolder(dataFolder(), o);
        benchmark::DoNotOptimize(r.errors);
    }
}

void Integrity_Bare(benchmark::State &state)
{
    if (!practiceThere(state))
        return;
    QString err;
    std::unique_ptr<Store> s = Store::open(
        StoreLocation::sqliteFolder(dataFolder(), Folder::Data), Folder::Data, Store::OpenMode::ReadOnly, &err);
    for (auto _ : state) {
        QSqlQuery q(s->database());
        q.exec(QStringLiteral("PRAGMA integrity_check"));
        while (q.next())
            benchmark::DoNotOptimize(q.value(0));
    }
}

} // namespace

// Each runs one iteration reported in milliseconds, so the rate counters divide a single pass by
// its time.
BENCHMARK(Verify_Engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Verify_Bare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Integrity_Engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Integrity_Bare)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The application object is created before Initialize and the runs, so the Qt SQL classes the
    // benchmarks use have an application instance.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
