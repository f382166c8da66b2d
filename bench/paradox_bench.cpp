// Benchmarks of bringing a practice over from the old program, on a generated old data folder of
// 200 000 card lines (20 000 patients, every other table 2 000 rows; written with pxlib once):
//
//   MigrateOldFolder      the whole migration to a new SQLite data folder (reading, writing through
//                         the catalogue, the upgrade, the counters, the name index, putting it in
//                         place); records per minute is the figure the issue asks for (1 000 000)
//   ReadOldFolder_Engine  the Paradox reader alone reading every record of every table with its
//                         typed values, memos and blobs from the .MB files
//   ReadOldFolder_Bare    pxlib reading the record blocks of the same tables (the raw records,
//                         no value decoded, no memo file: pxlib cannot open one safely)
#include "tool/migration.h"
#include "tool/paradox.h"
#include "tool/tests/oldfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

extern "C" {
#include <paradox.h>
}

#include <memory>

using namespace glimra;

namespace {

struct Setup {
    QTemporaryDir dir;
    test::OldFolder old;
    qint64 records = 0;
    QStringList tables; // every table file of both folders
};
std::unique_ptr<Setup> g_setup;

Setup &setup()
{
    if (g_setup)
        return *g_setup;
    g_setup = std::make_unique<Setup>();
    Setup &s = *g_setup;
    test::OldFolderOptions o;
    o.patients = 20000;
    o.cardLinesPerPatient = 10;
    o.otherRows = 2000;
    QString err;
    if (!test::writeOldFolder(s.dir.filePath(QStringLiteral("gamalt")), o, &s.old, &err))
        qFatal("%s", qPrintable(err));
    s.records = s.old.records();
    for (const test::OldTable &t : std::as_const(s.old.tables))
        s.tables << t.path;
    return s;
}

void errorHandler(pxdoc_t *, int, const char *, void *) {}

// Records a minute over the time measured (wall clock, as the practice waits).
double perMinute(qint64 records, qint64 ms) { return ms > 0 ? double(records) * 60000.0 / double(ms) : 0.0; }

} // namespace

static void MigrateOldFolder(benchmark::State &state)
{
    Setup &s = setup();
    int run = 0;
    qint64 records = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 paused = 0;
    for (auto _ : state) {
        MigrationOptions o;
        o.oldFolder = s.old.dataDir;
        o.oldLocalFolder = s.old.localDir;
        o.target = s.dir.filePath(QStringLiteral("nytt%1/DB").arg(++run));
        const MigrationReport r = migrateOldFolder(o);
        if (!r.ok) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        records += r.read();
        state.PauseTiming();
        const qint64 before = timer.elapsed();
        QDir(s.dir.filePath(QStringLiteral("nytt%1").arg(run))).removeRecursively();
        paused += timer.elapsed() - before;
        state.ResumeTiming();
    }
    state.counters["records"] = double(records) / double(state.iterations());
    state.counters["records_per_min"] = perMinute(records, timer.elapsed() - paused);
}
BENCHMARK(MigrateOldFolder)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

static void ReadOldFolder_Engine(benchmark::State &state)
{
    Setup &s = setup();
    qint64 records = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (const QString &path : std::as_const(s.tables)) {
            QString err;
            auto t = paradox::Table::open(path, &err);
            if (!t) {
                state.SkipWithError(qPrintable(err));
                return;
            }
            paradox::Record r;
            while (t->next(&r)) {
                benchmark::DoNotOptimize(r.values.constData());
                ++records;
            }
        }
    }
    state.counters["records_per_min"] = perMinute(records, timer.elapsed());
}
BENCHMARK(ReadOldFolder_Engine)->Unit(benchmark::kMillisecond)->UseRealTime();

static void ReadOldFolder_Bare(benchmark::State &state)
{
    Setup &s = setup();
    qint64 records = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (const QString &path : std::as_const(s.tables)) {
            pxdoc_t *px = PX_new2(errorHandler, nullptr, nullptr, nullptr);
            if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
                PX_delete(px);
                state.SkipWithError("pxlib could not open a table");
                return;
            }
            QByteArray buffer(PX_get_recordsize(px), '\0');
            const int n = PX_get_num_records(px);
            for (int i = 0; i < n; ++i) {
                benchmark::DoNotOptimize(PX_get_record(px, i, buffer.data()));
                ++records;
            }
            PX_close(px);
            PX_delete(px);
        }
    }
    state.counters["records_per_min"] = perMinute(records, timer.elapsed());
}
BENCHMARK(ReadOldFolder_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
