// The start-up of the real program on the demo practice (GLIMRA_BENCH_PRACTICE names its folder,
// with a copy of Vorp, as scripts/bench.sh lays it out): Vorp from exec to the main window shown
// (GLIMRA_QUIT_AFTER_SHOW=1), with its peak memory, beside a bare Qt program that opens the store,
// counts the patients and shows a window.
#include "datastore/engine.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#ifdef Q_OS_UNIX
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

using namespace glimra;

namespace {

QString practiceFolder() { return qEnvironmentVariable("GLIMRA_BENCH_PRACTICE"); }
QString g_self; // this program, for the start-up children

// ---- Start-up -------------------------------------------------------------------------------
// A child is started through this program's launcher mode (--measure), which forks it and
// reads its peak memory from wait4: the launcher is small when it forks, so the child's peak is
// its own (a child spawned straight from this process would count this process's memory, which
// the kernel carries over into the child's peak at exec).
#ifdef Q_OS_UNIX
int launch(int argc, char **argv)
{
    // argv: self --measure OUTFILE PROGRAM ARGS...
    if (argc < 4)
        return 2;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 3;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FILE *out = std::fopen(argv[2], "w");
    if (!out)
        return 4;
    std::fprintf(out, "%.6f %ld %d\n", seconds, usage.ru_maxrss,
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::fclose(out);
    return 0;
}

// Runs a start-up child; the wall time in seconds and the peak memory in KiB.
bool runChild(const QStringList &program, double *seconds, long *peakKiB, QString *why)
{
    QTemporaryDir work;
    const QByteArray outFile = work.filePath(QStringLiteral("result")).toLocal8Bit();
    QList<QByteArray> args { g_self.toLocal8Bit(), QByteArray("--measure"), outFile };
    for (const QString &a : program)
        args << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // A home, configuration and run-time folder of its own: the window placements, the
    // component state and the one-instance lock of the real program start as on a new user.
    const QByteArray home = work.path().toLocal8Bit();
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("GLIMRA_QUIT_AFTER_SHOW", "1", 1);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = QStringLiteral("the launcher failed");
        return false;
    }
    QFile f(QString::fromLocal8Bit(outFile));
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the launcher wrote no result");
        return false;
    }
    const QList<QByteArray> v = f.readAll().trimmed().split(' ');
    *seconds = v.value(0).toDouble();
    *peakKiB = v.value(1).toLong();
    if (v.value(2).toInt() != 0) {
        *why = QStringLiteral("%1 ended with %2").arg(program.value(0), QString::fromLatin1(v.value(2)));
        return false;
    }
    return true;
}

void startup(benchmark::State &state, const QStringList &program)
{
    if (practiceFolder().isEmpty() || !QFileInfo::exists(practiceFolder() + QStringLiteral("/DB"))) {
        state.SkipWithError("GLIMRA_BENCH_PRACTICE does not name a demo practice (run scripts/bench.sh)");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        QString why;
        if (!runChild(program, &seconds, &peak, &why)) {
            state.SkipWithError(why.toUtf8().constData());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}
#endif

// The real program, as a practice starts it: the copy of Vorp in the practice folder (the
// program folder holds Vorp.ini, DB/ and LocalDB/).
void BM_Startup_Engine(benchmark::State &state)
{
#ifdef Q_OS_UNIX
    const QString vorp = practiceFolder() + QStringLiteral("/Vorp");
    if (!QFileInfo(vorp).isExecutable()) {
        state.SkipWithError("the practice folder has no copy of Vorp (run scripts/bench.sh)");
        return;
    }
    startup(state, { vorp });
#else
    state.SkipWithError("start-up is measured on Unix only");
#endif
}
void BM_Startup_Bare(benchmark::State &state)
{
#ifdef Q_OS_UNIX
    startup(state, { g_self, QStringLiteral("--bare-child"), practiceFolder() });
#else
    state.SkipWithError("start-up is measured on Unix only");
#endif
}

// The least a program that shows the practice must do: open the store, count, show a window.
int bareChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString err;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    std::unique_ptr<Store> s = Store::open(StoreLocation::sqliteFolder(folder + QStringLiteral("/DB"), Folder::Data),
        Folder::Data, Store::OpenMode::Existing, &err);
    QList<QVariantList> rows;
    if (!s || !s->exec(QStringLiteral("SELECT COUNT(*) FROM \"Patient\""), {}, &err, &rows))
        return 1;
    QMainWindow w;
    w.setWindowTitle(QString::number(rows.value(0).value(0).toInt()));
    w.resize(1000, 700);
    w.show();
    QCoreApplication::processEvents();
    return 0;
}

} // namespace

BENCHMARK(BM_Startup_Engine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Startup_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
#ifdef Q_OS_UNIX
    if (argc >= 2 && std::strcmp(argv[1], "--measure") == 0)
        return launch(argc, argv); // before anything else: the launcher stays small
#endif
    if (argc >= 3 && std::strcmp(argv[1], "--bare-child") == 0)
        return bareChild(argc, argv);
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
