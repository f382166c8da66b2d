// Benchmarks on the demo practice (GLIMRA_BENCH_PRACTICE names its folder: DB/, LocalDB/,
// Vorp.ini and resources/, as scripts/bench.sh lays it out). Each operation comes in a pair,
// X_Engine (the program's own path) and X_Bare (the bare SQL, or the bare program, doing the
// same work on the same store in the same run); scripts/bench.sh prints the ratios.
//
//   Startup   Vorp from process start to the main window shown (time; peak memory as a counter),
//             beside a bare Qt program that opens the store, counts the patients and shows a window
//   CardAppend one unit of work that appends a visit's four card lines and dates the patient
//   DiaryWeek one practitioner's week of the appointment book as a plain range read with the
//             patient of every booking looked up
//   FullScan  every record and field of every table of both stores
#include "datastore/catalogue.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "shell/datastorelink.h"
#include "shell/ui/vorpprogram.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

struct Practice {
    std::unique_ptr<TDataForm> data;
    QString error;
    int patients = 0;
    int weekStart = 0; // a Sunday of the book's busiest recent week
};
std::unique_ptr<Practice> g_practice;

Practice *practice(benchmark::State &state)
{
    if (!g_practice) {
        g_practice = std::make_unique<Practice>();
        Practice &p = *g_practice;
        const QString folder = practiceFolder();
        if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/DB"))) {
            p.error = QStringLiteral("GLIMRA_BENCH_PRACTICE does not name a demo practice (run scripts/bench.sh)");
        } else {
            DataConfig c;
            c.dataDir = folder + QStringLiteral("/DB");
            c.localDir = folder + QStringLiteral("/LocalDB");
            p.data = std::make_unique<TDataForm>();
            if (!p.data->create(c, &p.error))
                p.data.reset();
        }
        if (p.data) {
            Store *s = p.data->dataStore();
            QList<QVariantList> rows;
            s->exec(QStringLiteral("SELECT COUNT(*) FROM \"Patient\""), {}, &p.error, &rows);
            p.patients = rows.value(0).value(0).toInt();
            rows.clear();
            // The week (Sunday first) with the most bookings of practitioner 1 before the last booking day.
            s->exec(QStringLiteral(
                        "SELECT (\"Dags\" - 1) / 7, COUNT(*) FROM \"dagbok\" WHERE \"Slot\" < 100 AND \"Uniq\" > 0 "
                        "GROUP BY 1 ORDER BY 2 DESC, 1 DESC LIMIT 1"),
                {}, &p.error, &rows);
            p.weekStart = rows.value(0).value(0).toInt() * 7 + 1;
        }
    }
    if (!g_practice->data) {
        state.SkipWithError(g_practice->error.toUtf8().constData());
        return nullptr;
    }
    return g_practice.get();
}

// ---- Start-up -------------------------------------------------------------------------------
#ifdef Q_OS_UNIX
// Runs this program as a start-up child; the wall time in seconds and the peak memory in KiB.
bool runChild(const char *mode, double *seconds, long *peakKiB)
{
    const QByteArray self = g_self.toLocal8Bit();
    const QByteArray folder = practiceFolder().toLocal8Bit();
    char *argv[] = { const_cast<char *>(self.constData()), const_cast<char *>(mode),
        const_cast<char *>(folder.constData()), nullptr };
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir peakDir;
    const QString peakFile = peakDir.filePath(QStringLiteral("peak"));
    setenv("GLIMRA_CHILD_PEAK_FILE", peakFile.toLocal8Bit().constData(), 1);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.constData(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QFile peak(peakFile);
    *peakKiB = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLong() : 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void startup(benchmark::State &state, const char *mode)
{
    if (!practice(state))
        return;
    long peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!runChild(mode, &seconds, &peak)) {
            state.SkipWithError("the start-up child failed (see its messages above)");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = double(peak) / 1024.0;
}
#endif

void BM_Startup_Engine(benchmark::State &state)
{
#ifdef Q_OS_UNIX
    startup(state, "--vorp-child");
#else
    state.SkipWithError("start-up is measured on Unix only");
#endif
}
void BM_Startup_Bare(benchmark::State &state)
{
#ifdef Q_OS_UNIX
    startup(state, "--bare-child");
#else
    state.SkipWithError("start-up is measured on Unix only");
#endif
}

// Vorp's entry as app/vorp_main.cpp makes it, ending as soon as the main window shows.
// A start-up child ends here: its own peak memory (VmHWM) goes to the parent through the file
// it names, because the parent's rusage would count the parent's memory too (the child is
// spawned sharing the parent's memory until it starts the program anew).
[[noreturn]] void childExit(bool ok)
{
    std::fflush(nullptr);
    if (const char *path = std::getenv("GLIMRA_CHILD_PEAK_FILE")) {
        QFile status(QStringLiteral("/proc/self/status"));
        QFile out(QString::fromLocal8Bit(path));
        if (status.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    out.write(line.mid(6).trimmed().split(' ').value(0));
            out.close();
        }
    }
    std::_Exit(ok ? 0 : 1);
}

int vorpChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellan"));
    QApplication::setApplicationName(QStringLiteral("Vorp"));
    installDataStoreHooks();
    QTemporaryDir locks;
    VorpProgram::Options o;
    o.programDir = QString::fromLocal8Bit(argv[2]);
    o.lockFolder = locks.path();
    o.componentStoreFile = locks.filePath(QStringLiteral("state.ini"));
    VorpProgram program(o);
    const bool shown = program.start({}) && program.mainform();
    QCoreApplication::processEvents();
    childExit(shown);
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
        childExit(false);
    QMainWindow w;
    w.setWindowTitle(QString::number(rows.value(0).value(0).toInt()));
    w.resize(1000, 700);
    w.show();
    QCoreApplication::processEvents();
    childExit(true);
}

// ---- Appending a visit to a card -----------------------------------------------------------
constexpr int kVisitLines = 4;

struct Appended {
    int patient = 0;
    int firstNum = 0;
    int lastDate = 0;
};

int randomPatient(const Practice &p)
{
    return 1 + int(QRandomGenerator::global()->bounded(quint32(qMax(1, p.patients))));
}

// Puts the card and the patient back as they were (not timed).
void undo(Practice &p, const Appended &a)
{
    Store *s = p.data->dataStore();
    QString err;
    s->exec(
        QStringLiteral("DELETE FROM \"rec\" WHERE \"punique\" = ? AND \"num\" >= ?"), { a.patient, a.firstNum }, &err);
    s->exec(QStringLiteral("UPDATE \"Patient\" SET \"last_date\" = ? WHERE \"punique\" = ?"), { a.lastDate, a.patient },
        &err);
}

void BM_CardAppend_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    TDataForm &d = *p->data;
    for (auto _ : state) {
        state.PauseTiming();
        Appended a;
        a.patient = randomPatient(*p);
        state.ResumeTiming();
        QString err;
        bool ok = d.laesa();
        Table *patient = d.PatientTable();
        patient->setIndexName(QString());
        ok = ok && patient->open(&err) && patient->findKey({ a.patient });
        a.lastDate = patient->integer(QStringLiteral("last_date"));
        ok = ok && patient->edit(&err) && patient->setValue(QStringLiteral("last_date"), 45000) && patient->post(&err);
        patient->close();
        Table *rec = d.table(QStringLiteral("rec.db"));
        rec->setIndexName(QString());
        rec->setRange({ a.patient }, { a.patient });
        ok = ok && rec->open(&err);
        int num = 1;
        if (ok && rec->last())
            num = rec->integer(QStringLiteral("num")) + 1;
        a.firstNum = num;
        for (int i = 0; ok && i < kVisitLines; ++i) {
            ok = rec->append(&err) && rec->setValue(QStringLiteral("punique"), a.patient)
                && rec->setValue(QStringLiteral("num"), num + i) && rec->setValue(QStringLiteral("rdate"), 45000)
                && rec->setValue(QStringLiteral("number"), QStringLiteral("0101"))
                && rec->setValue(QStringLiteral("text"), QStringLiteral("Skoðun og greining"))
                && rec->setValue(QStringLiteral("rsum"), 9800) && rec->setValue(QStringLiteral("flags"), 0xFF0008)
                && rec->setValue(QStringLiteral("flagsb"), QByteArray("\x01\0\0\0\0\0\0\0", 8)) && rec->post(&err);
        }
        rec->close();
        rec->cancelRange();
        ok = d.aflaesa() && ok;
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError(err.toUtf8().constData());
            break;
        }
        undo(*p, a);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kVisitLines);
}

void BM_CardAppend_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    QSqlDatabase db = p->data->dataStore()->database();
    QSqlQuery begin(db), commit(db), find(db), date(db), maxNum(db), insert(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    commit.prepare(QStringLiteral("COMMIT"));
    find.prepare(QStringLiteral("SELECT \"last_date\" FROM \"Patient\" WHERE \"punique\" = ?"));
    date.prepare(QStringLiteral("UPDATE \"Patient\" SET \"last_date\" = ? WHERE \"punique\" = ?"));
    maxNum.prepare(QStringLiteral("SELECT MAX(\"num\") FROM \"rec\" WHERE \"punique\" = ?"));
    insert.prepare(QStringLiteral(
        "INSERT INTO \"rec\" (\"punique\",\"num\",\"rdate\",\"number\",\"text\",\"effect\",\"rsum\",\"flags\","
        "\"flagsb\",\"marked\",\"TR\",\"bokf\") VALUES (?,?,?,?,?,0,?,?,?,0,0,0)"));
    for (auto _ : state) {
        state.PauseTiming();
        Appended a;
        a.patient = randomPatient(*p);
        state.ResumeTiming();
        bool ok = begin.exec();
        find.bindValue(0, a.patient);
        ok = ok && find.exec() && find.next();
        a.lastDate = find.value(0).toInt();
        find.finish();
        date.bindValue(0, 45000);
        date.bindValue(1, a.patient);
        ok = ok && date.exec();
        maxNum.bindValue(0, a.patient);
        ok = ok && maxNum.exec() && maxNum.next();
        const int num = maxNum.value(0).toInt() + 1;
        maxNum.finish();
        a.firstNum = num;
        for (int i = 0; ok && i < kVisitLines; ++i) {
            insert.bindValue(0, a.patient);
            insert.bindValue(1, num + i);
            insert.bindValue(2, 45000);
            insert.bindValue(3, QStringLiteral("0101"));
            insert.bindValue(4, QStringLiteral("Skoðun og greining"));
            insert.bindValue(5, 9800);
            insert.bindValue(6, 0xFF0008);
            insert.bindValue(7, QByteArray("\x01\0\0\0\0\0\0\0", 8));
            ok = insert.exec();
        }
        ok = commit.exec() && ok;
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("bare append failed");
            break;
        }
        undo(*p, a);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kVisitLines);
}

// ---- A week of the appointment book -------------------------------------------------------------
// Practitioner 1 (index 0) under slot encoding 0: Slot / 100 == 0.
void BM_DiaryWeek_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    TDataForm &d = *p->data;
    qint64 bookings = 0;
    for (auto _ : state) {
        QString err;
        d.laesa();
        // As the book will read: only what a booking shows, each patient looked up alone.
        Table bookTable(&d.session(), QStringLiteral("VORP"), QStringLiteral("dagbok.DB"));
        Table patientTable(&d.session(), QStringLiteral("VORP"), QStringLiteral("Patient.DB"));
        Table *book = &bookTable, *patient = &patientTable;
        book->setFieldsToRead({ QStringLiteral("Slot"), QStringLiteral("Uniq"), QStringLiteral("Texti") });
        patient->setFieldsToRead({ QStringLiteral("name"), QStringLiteral("gsm"), QStringLiteral("hphone"),
            QStringLiteral("wphone"), QStringLiteral("id"), QStringLiteral("address0"), QStringLiteral("guardian") });
        patient->setPageSizes(1, 1);
        bool ok = book->open(&err) && patient->open(&err);
        for (int dow = 0; ok && dow < 7; ++dow) {
            book->setRange({ p->weekStart + dow }, { p->weekStart + dow });
            for (book->first(); !book->eof(); book->next()) {
                const int slot = book->integer(QStringLiteral("Slot"));
                const int uniq = book->integer(QStringLiteral("Uniq"));
                if (slot / 100 != 0 || uniq == -1)
                    continue;
                ++bookings;
                QString name, phones;
                if (uniq >= 0 && patient->findKey({ uniq })) {
                    name = patient->text(QStringLiteral("name"));
                    phones = patient->text(QStringLiteral("gsm")) + patient->text(QStringLiteral("hphone"))
                        + patient->text(QStringLiteral("wphone")) + patient->text(QStringLiteral("id"))
                        + patient->text(QStringLiteral("address0")) + patient->text(QStringLiteral("guardian"));
                }
                benchmark::DoNotOptimize(name);
                benchmark::DoNotOptimize(phones);
                benchmark::DoNotOptimize(book->text(QStringLiteral("Texti")));
            }
            book->cancelRange();
        }
        book->close();
        patient->close();
        d.aflaesa();
        if (!ok) {
            state.SkipWithError(err.toUtf8().constData());
            break;
        }
    }
    state.counters["bookings"] = double(bookings) / qMax<double>(1, state.iterations());
}

void BM_DiaryWeek_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    QSqlDatabase db = p->data->dataStore()->database();
    QSqlQuery begin(db), commit(db), day(db), patient(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    commit.prepare(QStringLiteral("COMMIT"));
    day.prepare(
        QStringLiteral("SELECT \"Slot\", \"Uniq\", \"Texti\" FROM \"dagbok\" WHERE \"Dags\" = ? ORDER BY \"Slot\""));
    patient.prepare(
        QStringLiteral("SELECT \"name\", \"gsm\", \"hphone\", \"wphone\", \"id\", \"address0\", \"guardian\" "
                       "FROM \"Patient\" WHERE \"punique\" = ?"));
    qint64 bookings = 0;
    for (auto _ : state) {
        begin.exec();
        for (int dow = 0; dow < 7; ++dow) {
            day.bindValue(0, p->weekStart + dow);
            day.exec();
            while (day.next()) {
                const int slot = day.value(0).toInt();
                const int uniq = day.value(1).toInt();
                if (slot / 100 != 0 || uniq == -1)
                    continue;
                ++bookings;
                QString name, phones;
                if (uniq >= 0) {
                    patient.bindValue(0, uniq);
                    if (patient.exec() && patient.next()) {
                        name = patient.value(0).toString();
                        phones = patient.value(1).toString() + patient.value(2).toString() + patient.value(3).toString()
                            + patient.value(4).toString() + patient.value(5).toString() + patient.value(6).toString();
                    }
                    patient.finish();
                }
                benchmark::DoNotOptimize(name);
                benchmark::DoNotOptimize(phones);
                benchmark::DoNotOptimize(day.value(2).toString());
            }
            day.finish();
        }
        commit.exec();
    }
    state.counters["bookings"] = double(bookings) / qMax<double>(1, state.iterations());
}

// ---- Every table, every record, every field ------------------------------------------------------
void BM_FullScan_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    qint64 records = 0;
    for (auto _ : state) {
        for (const TableDef &def : catalogue()) {
            Table t(&p->data->session(),
                def.folder == Folder::Data ? QStringLiteral("VORP") : QStringLiteral("LOCALDB"), def.fileName);
            QString err;
            if (!t.open(&err))
                continue; // a table of a later version that this store does not have
            for (t.first(); !t.eof(); t.next()) {
                for (const FieldDef &f : def.fields)
                    benchmark::DoNotOptimize(t.value(f.name));
                ++records;
            }
            t.close();
        }
    }
    state.counters["records"] = double(records) / qMax<double>(1, state.iterations());
}

void BM_FullScan_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    qint64 records = 0;
    for (auto _ : state) {
        for (const TableDef &def : catalogue()) {
            Store *s = def.folder == Folder::Data ? p->data->dataStore() : p->data->localStore();
            if (!s || !s->hasTable(def.fileName))
                continue;
            QStringList cols;
            for (const FieldDef &f : def.fields)
                cols << s->dialect().quoteName(f.name);
            QStringList key = def.primaryKey;
            if (key.isEmpty())
                key << QString::fromLatin1(kRowIdColumn);
            for (QString &k : key)
                k = s->dialect().quoteName(k);
            QSqlQuery q(s->database());
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                       .arg(cols.join(QLatin1Char(',')), s->dialect().quoteName(def.sqlName()),
                           key.join(QLatin1Char(','))));
            const int n = int(def.fields.size());
            while (q.next()) {
                for (int i = 0; i < n; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++records;
            }
        }
    }
    state.counters["records"] = double(records) / qMax<double>(1, state.iterations());
}

} // namespace

BENCHMARK(BM_Startup_Engine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Startup_Bare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CardAppend_Engine)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_CardAppend_Bare)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_DiaryWeek_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiaryWeek_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullScan_Engine)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FullScan_Bare)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--vorp-child") == 0)
        return vorpChild(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--bare-child") == 0)
        return bareChild(argc, argv);
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_practice.reset();
    return 0;
}
