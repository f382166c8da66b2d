// The table engine beside bare SQL on the same connection, on a generated practice of
// 100 000 patients and 2 000 000 card lines (GLIMRA_BENCH_PATIENTS changes the size; the
// store is generated once and kept under the build tree). Each figure comes in a pair: Engine,
// and Bare, the least work that gives the same result (statements straight on the SQLite
// library, bench/barequery.h); the ratios are printed at the end.
#include "bench/barequery.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace glimra;

namespace {

// Returns the number of patients to generate and to look up; since the store folder's name embeds
// this value, each size gets its own store, and a set but non-numeric value reads as 0.
int patientCount()
{
    return qEnvironmentVariableIsSet("GLIMRA_BENCH_PATIENTS") ? qEnvironmentVariableIntValue("GLIMRA_BENCH_PATIENTS")
                                                              : 100000;
}
// Every patient gets exactly this many card lines, numbered 1 to 20, and the scan figures count
// kScanPatients * kLinesPerPatient items per iteration from it.
const int kLinesPerPatient = 20;

// The sizes must match the generator's draws: 20 first names for rng.bounded(20) and 16 fathers
// for rng.bounded(16), while the 10 prefixes are cycled with i % 10.
const char *firstNames[] = { "Jón", "Guðrún", "Anna", "Sigurður", "Kristín", "Guðmundur", "Margrét", "Gunnar",
    "Sigríður", "Ólafur", "Helga", "Einar", "Ásta", "Þórður", "Ævar", "Örn", "Birna", "Davíð", "Elín", "Hildur" };
const char *fathers[] = { "Jóns", "Guðmundar", "Sigurðar", "Gunnars", "Ólafs", "Einars", "Kristjáns", "Magnúsar",
    "Stefáns", "Þórðar", "Björns", "Árna", "Péturs", "Helga", "Halldórs", "Arnar" };
const char *prefixes[] = { "Jón", "Guð", "Anna", "Sigur", "Krist", "Ólaf", "Helga", "Ásta", "Þór", "Örn" };

// Holds the one connection every benchmark shares; a non-null store marks the fixture as built,
// and store points into session, so session must outlive every use of it.
struct Fixture {
    QString folder;
    Session session;
    Store *store = nullptr;
    bool ok = false;
};

std::unique_ptr<Fixture> g_fixture;

// Builds the fixture on the first call and returns it unchanged afterwards; any failure to create,
// fill or open the store ends the process with exit code 1.
Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    Fixture &f = *g_fixture;
    if (f.store)
        return f;
    const int n = patientCount();
    // With the default size this gives a folder named datastore_bench_100000 beside the
    // executable, so stores of different sizes are kept apart.
    f.folder
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("datastore_bench_%1").arg(n));
    QDir().mkpath(f.folder + QStringLiteral("/local"));
    DataConfig c;
    c.dataDir = f.folder;
    c.localDir = f.folder + QStringLiteral("/local");
    QString err;
    const QString file = StoreLocation::sqliteFolder(f.folder, Folder::Data).path;
    // Generation runs only when the data file is missing, so later runs reuse the stored data.
    if (!QFileInfo::exists(file)) {
        std::fprintf(
            stderr, "Generating %d patients and %d card lines in %s ...\n", n, n * kLinesPerPatient, qPrintable(file));
        if (!createNewStore(c, &err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            std::exit(1);
        }
        // A separate session fills the store; the fixture's own session opens it afterwards.
        Session s;
        s.defineAlias(QStringLiteral("VORP"), StoreLocation::sqliteFolder(f.folder, Folder::Data), Folder::Data, &err);
        Store *st = s.store(QStringLiteral("VORP"));
        st->setBusyTimeout(60000);
        // The fixed seed makes every generation produce the same names, ids and dates.
        QRandomGenerator rng(4711);
        // One transaction holds all inserts: with 100 000 patients that is 2 100 000 statements
        // committed once.
        st->begin(true, &err);
        for (int p = 1; p <= n; ++p) {
            // For example, "Anna", then "Jóns", then the "dóttir" branch gives "Anna Jónsdóttir".
            const QString name = QStringLiteral("%1 %2%3").arg(QString::fromUtf8(firstNames[rng.bounded(20)]),
                QString::fromUtf8(fathers[rng.bounded(16)]),
                rng.bounded(2) ? QStringLiteral("son") : QString::fromUtf8("dóttir"));
            // Builds a zero-padded DDMMYY-NNNN id: drawing 5, 3, 7 and 42 gives "050307-0042".
            const QString id = QStringLiteral("%1%2%3-%4")
                                   .arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0'))
                                   .arg(1 + rng.bounded(12), 2, 10, QLatin1Char('0'))
                                   .arg(rng.bounded(100), 2, 10, QLatin1Char('0'))
                                   .arg(rng.bounded(10000), 4, 10, QLatin1Char('0'));
            // Patients get punique 1 to n, addresses cycling through Laugavegur 0 to 199, and
            // rec_date from 40000 to 48999.
            if (!st->exec(
                    QStringLiteral("INSERT INTO Patient (punique, name, id, address0, postcode, rec_date, kost, paid) "
                                   "VALUES (?,?,?,?,?,?,?,?)"),
                    { p, name, id, QStringLiteral("Laugavegur %1").arg(p % 200), QStringLiteral("101"),
                        40000 + int(rng.bounded(9000)), 0.0, 0.0 },
                    &err)) {
                std::fprintf(stderr, "%s\n", qPrintable(err));
                std::exit(1);
            }
            for (int l = 1; l <= kLinesPerPatient; ++l) {
                st->exec(QStringLiteral(
                             "INSERT INTO rec (punique, num, rdate, number, text, rsum, flags) VALUES (?,?,?,?,?,?,?)"),
                    { p, l, 40000 + l * 30, QStringLiteral("%1").arg(100 + l), QString::fromUtf8("Skoðun og ráðgjöf"),
                        1000 * l, (l % 32) << 16 },
                    &err);
            }
        }
        // Stores n + 1, one past the highest punique inserted.
        st->exec(QStringLiteral("UPDATE puniq SET punique = ?"), { n + 1 }, &err);
        if (!st->commit(&err)) {
            std::fprintf(stderr, "%s\n", qPrintable(err));
            std::exit(1);
        }
        // Runs after the commit, so the planner statistics cover the generated rows.
        st->execDirect(QStringLiteral("ANALYZE"), &err);
    }
    if (!f.session.defineAlias(
            QStringLiteral("VORP"), StoreLocation::sqliteFolder(f.folder, Folder::Data), Folder::Data, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        std::exit(1);
    }
    f.store = f.session.store(QStringLiteral("VORP"));
    f.ok = true;
    return f;
}

// Builds the select list the Bare twins use: every field quoted, Blob fields replaced by NULL,
// then the auto-increment field or glimra_rid, then glimra_ver; the list therefore has
// fields.size() + 2 columns.
QString allColumns(const QString &table)
{
    const TableDef *def = findTable(table);
    QStringList cols;
    for (const FieldDef &fd : def->fields)
        cols << (fd.type == FieldType::Blob ? QStringLiteral("NULL") : QLatin1Char('"') + fd.name + QLatin1Char('"'));
    cols << (def->autoIncField().isEmpty() ? QStringLiteral("glimra_rid") : def->autoIncField())
         << QStringLiteral("glimra_ver");
    return cols.join(QLatin1Char(','));
}

// Reads each of the first n columns through one reused AnyValue; DoNotOptimize keeps every read
// from being dropped.
void readRow(const bare::Stmt &q, int n)
{
    bare::AnyValue v;
    for (int i = 0; i < n; ++i) {
        bare::readAny(q, i, &v);
        benchmark::DoNotOptimize(v);
    }
}

// Uses the raw handle of the engine's own connection, so both twins share one database connection
// and its cache.
sqlite3 *bareDb(Fixture &f) { return bare::handle(f.store->database()); }

// ---- Exact key search -----------------------------------------------------------------
void BM_ExactKey_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    Table t(&f.session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.open();
    // Uses the same seed as the Bare twin, so both look up the same key sequence, each key lying
    // in 1..n and therefore present.
    QRandomGenerator rng(1);
    const int n = patientCount();
    for (auto _ : state) {
        if (!t.findKey({ 1 + int(rng.bounded(n)) }))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(t.text(QStringLiteral("name")));
    }
}

// The record as the engine reads it (every field but blobs, the row id and version).
void BM_ExactKey_Bare(benchmark::State &state)
{
    Fixture &f = fixture();
    bare::Stmt q(bareDb(f),
        QStringLiteral("SELECT %1 FROM Patient WHERE punique = ?").arg(allColumns(QStringLiteral("Patient.DB"))));
    // The two extra columns are the row id and the version that allColumns appends.
    const int cols = findTable(QStringLiteral("Patient.DB"))->fields.size() + 2;
    QRandomGenerator rng(1);
    const int n = patientCount();
    for (auto _ : state) {
        q.bind(1, 1 + int(rng.bounded(n)));
        if (!q.step())
            state.SkipWithError("not found");
        readRow(q, cols);
        benchmark::DoNotOptimize(q.text(0));
        // The reset lets the same prepared statement be bound again on the next iteration.
        q.reset();
    }
}

// ---- Name prefix: count and the first 96 rows in namex order --------------------------------
void BM_NamePrefix96_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    Table t(&f.session, QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
    t.setIndexName(QStringLiteral("namex"));
    t.setPageSizes(96, 1000);
    t.open();
    int i = 0;
    for (auto _ : state) {
        // Cycles through the ten prefixes, using the same bounds as the Bare twin.
        const QString p = QString::fromUtf8(prefixes[i++ % 10]);
        t.setRange({ p }, { p + QString::fromUtf8("öö") });
        benchmark::DoNotOptimize(t.recordCount());
        // a grid page: 96 rows, no step past the last one shown
        t.first();
        for (int rows = 0; rows < 96 && !t.eof(); ++rows) {
            benchmark::DoNotOptimize(t.text(QStringLiteral("name")));
            // Not calling next after the 96th row keeps the engine from fetching a 97th, which
            // matches the Bare twin's LIMIT 96.
            if (rows < 95)
                t.next();
        }
    }
}

void BM_NamePrefix96_Bare(benchmark::State &state)
{
    Fixture &f = fixture();
    bare::Stmt count(bareDb(f), QStringLiteral("SELECT COUNT(*) FROM Patient WHERE name >= ? AND name <= ?"));
    bare::Stmt rows(bareDb(f),
        QStringLiteral("SELECT %1 FROM Patient WHERE name >= ? AND name <= ? ORDER BY name, glimra_rid LIMIT 96")
            .arg(allColumns(QStringLiteral("Patient.DB"))));
    const int cols = findTable(QStringLiteral("Patient.DB"))->fields.size() + 2;
    int i = 0;
    for (auto _ : state) {
        const QString p = QString::fromUtf8(prefixes[i++ % 10]);
        const QString e = p + QString::fromUtf8("öö");
        count.bind(1, p).bind(2, e);
        count.step();
        benchmark::DoNotOptimize(count.integer(0));
        count.reset();
        rows.bind(1, p).bind(2, e);
        while (rows.step()) {
            readRow(rows, cols);
            benchmark::DoNotOptimize(rows.text(0));
        }
        rows.reset();
    }
}

// ---- Full ordered scan of the card lines of a patient range ------------------------------------
const int kScanPatients = 1000;

// Every stored field of each line.
void BM_CardScan_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    Table t(&f.session, QStringLiteral("VORP"), QStringLiteral("rec.db"));
    t.open();
    const TableDef *def = findTable(QStringLiteral("rec.db"));
    int start = 1;
    qint64 total = 0;
    for (auto _ : state) {
        // Each window covers 1000 patients, that is 20 000 card lines.
        t.setRange({ start }, { start + kScanPatients - 1 });
        qint64 sum = 0;
        for (t.first(); !t.eof(); t.next()) {
            for (const FieldDef &fd : def->fields)
                benchmark::DoNotOptimize(t.value(fd.name));
            sum += t.integer(QStringLiteral("rsum"));
        }
        benchmark::DoNotOptimize(sum);
        total += kScanPatients * kLinesPerPatient;
        // With 100 000 patients the windows start at 1, 1001, and so on up to 98001, then go back
        // to 1, because 98001 + 1000 exceeds 99000.
        start = start + kScanPatients > patientCount() - kScanPatients ? 1 : start + kScanPatients;
    }
    state.SetItemsProcessed(total);
}

void BM_CardScan_Bare(benchmark::State &state)
{
    Fixture &f = fixture();
    bare::Stmt q(bareDb(f),
        QStringLiteral("SELECT %1 FROM rec WHERE punique >= ? AND punique <= ? ORDER BY punique, num, glimra_rid")
            .arg(allColumns(QStringLiteral("rec.db"))));
    // Counts the stored fields only, without the row id and version, to match the engine loop over
    // def->fields.
    const int cols = findTable(QStringLiteral("rec.db"))->fields.size();
    int start = 1;
    qint64 total = 0;
    for (auto _ : state) {
        q.bind(1, start).bind(2, start + kScanPatients - 1);
        qint64 sum = 0;
        while (q.step()) {
            readRow(q, cols);
            // Takes column 6 of the select list as the line sum, so this relies on rsum being the
            // seventh field of the rec.db definition.
            sum += q.integer(6);
        }
        q.reset();
        benchmark::DoNotOptimize(sum);
        total += kScanPatients * kLinesPerPatient;
        start = start + kScanPatients > patientCount() - kScanPatients ? 1 : start + kScanPatients;
    }
    state.SetItemsProcessed(total);
}

// ---- Appending 10 000 card lines in one unit of work ----------------------------------------
const int kAppend = 10000;

// Appended lines carry punique -1, which generation never uses, so this delete removes exactly the
// benchmark's rows; it runs outside the timing.
void removeAppended(Fixture &f)
{
    QString err;
    f.store->exec(QStringLiteral("DELETE FROM rec WHERE punique = ?"), { -1 }, &err);
}

void BM_Append10k_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    Table t(&f.session, QStringLiteral("VORP"), QStringLiteral("rec.db"));
    t.open();
    QString err;
    for (auto _ : state) {
        // The begin and commit make the 10 000 posts one unit of work, so the timing includes a
        // single commit.
        f.store->begin(true, &err);
        for (int i = 1; i <= kAppend; ++i) {
            t.append();
            t.setValue(QStringLiteral("punique"), -1);
            t.setValue(QStringLiteral("num"), i);
            t.setValue(QStringLiteral("rdate"), 45000);
            t.setValue(QStringLiteral("number"), QStringLiteral("101"));
            t.setValue(QStringLiteral("text"), QString::fromUtf8("Skoðun"));
            t.setValue(QStringLiteral("rsum"), 5000);
            if (!t.post(&err))
                state.SkipWithError(qPrintable(err));
        }
        f.store->commit(&err);
        state.PauseTiming();
        removeAppended(f);
        state.ResumeTiming();
    }
    // Five fixed iterations give 50 000 items in all.
    state.SetItemsProcessed(state.iterations() * kAppend);
}

void BM_Append10k_Bare(benchmark::State &state)
{
    Fixture &f = fixture();
    bare::Stmt q(bareDb(f),
        QStringLiteral("INSERT INTO rec (punique, num, rdate, number, text, effect, rsum, flags, flagsb, marked, TR, "
                       "bokf) VALUES (?,?,?,?,?,0,?,0,NULL,0,0,0)"));
    QString err;
    const QString number = QStringLiteral("101"), text = QString::fromUtf8("Skoðun");
    sqlite3 *db = bareDb(f);
    for (auto _ : state) {
        f.store->begin(true, &err);
        for (int i = 1; i <= kAppend; ++i) {
            q.bind(1, -1).bind(2, i).bind(3, 45000).bind(4, number).bind(5, text).bind(6, 5000);
            if (!q.run())
                state.SkipWithError("insert failed");
            benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
        }
        f.store->commit(&err);
        state.PauseTiming();
        removeAppended(f);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAppend);
}

BENCHMARK(BM_ExactKey_Engine);
BENCHMARK(BM_ExactKey_Bare);
BENCHMARK(BM_NamePrefix96_Engine);
BENCHMARK(BM_NamePrefix96_Bare);
BENCHMARK(BM_CardScan_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardScan_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append10k_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Append10k_Bare)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints each Engine figure over its Bare twin after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the runs as usual, then records each run's adjusted real time under its benchmark
    // name for Finalize.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // For each name, "_Engine" (7 characters) is replaced with "_Bare" to find the twin, and the
    // "BM_" prefix is dropped from the label; 2.4 against 1.2 prints "ExactKey 2.00x". A pair is
    // skipped when the twin is missing or its time is 0.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nEngine / bare SQL (same connection, same run):\n");
        for (const auto &[name, t] : times) {
            const auto pos = name.find("_Engine");
            if (pos == std::string::npos)
                continue;
            std::string bare = name;
            bare.replace(pos, 7, "_Bare");
            auto it = times.find(bare);
            if (it != times.end() && it->second > 0)
                std::printf("  %-28s %.2fx\n", name.substr(3, pos - 3).c_str(), t / it->second);
        }
    }
    // Being an ordered map, this makes the ratios print in name order.
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before fixture(), which needs applicationDirPath.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds or generates the store before any benchmark, so no figure includes the setup.
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_fixture.reset(); // the connection goes before the application object
    return 0;
}
