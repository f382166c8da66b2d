// The appointment book on the demo practice (GLIMRA_BENCH_PRACTICE names its folder, as
// scripts/bench.sh lays it out), each figure beside the bare SQL doing the same work on the same
// store in the same run:
//
//   DiaryWeekLoad      a practitioner's busiest week read with every booking and its patient
//                      (the day window's loadweek) beside one bare join of the same rows
//   DiaryBookRedraw    a booking stored (every check, the patient's next appointment, the stamp)
//                      and the day window's day read and its grid painted again; every other
//                      iteration deletes it, so the book stays as it was; beside the bare insert
//                      or delete, the next date and the bare week read
//   DiaryRefreshCheck  the refresh check when nothing changed (runs every few seconds on every
//                      workstation) beside the bare read of the stamp
//   DiaryWeekView      the week view of the busiest practitioner opened on that week: the week read
//                      (nothing cached), the captions and buttons set and the window drawn whole,
//                      beside one bare join of the week's bookings straight on SQLite and the seven
//                      grids' cells painted into an image of the same size
#include "barequery.h"
#include "benchpractice.h"
#include "datastore/catalogue.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "diary/diarybook.h"
#include "diary/ui/tdagbokform.h"
#include "diary/ui/tdagbvform.h"
#include "foundation/dates.h"
#include "settings/settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQuery>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>

using namespace glimra;

namespace {

struct Practice {
    std::unique_ptr<TDataForm> data;
    Settings settings;
    QString error;
    int weekStart = 0; // the Sunday of practitioner 1's busiest week
    int freeDay = 0; // a day of that week with slot 40 free (after the demo's working hours)
    int patient = 0; // a patient to book
};
std::unique_ptr<Practice> g_practice;

Practice *practice(benchmark::State &state)
{
    if (!g_practice) {
        g_practice = std::make_unique<Practice>();
        Practice &p = *g_practice;
        p.data = bench::openDemoPractice(&p.error);
        if (p.data) {
            bench::demoDiarySettings(p.settings);
            p.settings.practitioner(1).Nafn = QStringLiteral("Læknir 1");
            QList<QVariantList> rows;
            Store *s = p.data->dataStore();
            s->exec(QStringLiteral(
                        "SELECT (\"Dags\" - 1) / 7, COUNT(*) FROM \"dagbok\" WHERE \"Slot\" >= 0 AND \"Slot\" < 100 "
                        "AND \"Uniq\" > 0 GROUP BY 1 ORDER BY 2 DESC, 1 DESC LIMIT 1"),
                {}, &p.error, &rows);
            p.weekStart = rows.value(0).value(0).toInt() * 7 + 1;
            p.freeDay = p.weekStart + 2;
            rows.clear();
            s->exec(QStringLiteral("SELECT MIN(\"punique\") FROM \"Patient\""), {}, &p.error, &rows);
            p.patient = rows.value(0).value(0).toInt();
            if (p.weekStart <= 1 || p.patient <= 0)
                p.error = QStringLiteral("the practice has no appointment book");
        }
    }
    if (!g_practice->data || !g_practice->error.isEmpty()) {
        state.SkipWithError(g_practice->error.toUtf8().constData());
        return nullptr;
    }
    return g_practice.get();
}

// The bare week: one join of the week's bookings of practitioner 1 with their patients, every
// column read.
const QString kBareWeek = QStringLiteral(
    "SELECT d.\"Dags\", d.\"Slot\", d.\"Uniq\", d.\"Flags\", d.\"Len\", d.\"Texti\", d.\"gefid\", p.\"punique\", "
    "p.\"name\", p.\"id\", p.\"gender\", p.\"address0\", p.\"gsm\", p.\"hphone\", p.\"wphone\", p.\"guardian\" "
    "FROM \"dagbok\" d LEFT JOIN \"Patient\" p ON p.\"punique\" = d.\"Uniq\" "
    "WHERE d.\"Dags\" >= ? AND d.\"Dags\" <= ? AND d.\"Slot\" >= ? AND d.\"Slot\" <= ? ORDER BY d.\"Dags\", "
    "d.\"Slot\"");

qint64 bareWeek(QSqlQuery &week, int weekStart)
{
    week.bindValue(0, weekStart);
    week.bindValue(1, weekStart + 6);
    week.bindValue(2, -99);
    week.bindValue(3, 99);
    week.exec();
    qint64 n = 0;
    while (week.next()) {
        ++n;
        for (int i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(week.value(i));
    }
    week.finish();
    return n;
}

// ---- A week ---------------------------------------------------------------------------------------

void BM_DiaryWeekLoad_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    diary::DiaryStore store(*p->data);
    const diary::SchedulerConfig config = diary::SchedulerConfig::fromSettings(p->settings);
    qint64 bookings = 0;
    for (auto _ : state) {
        const Result<diary::WeekBuffer> w = store.readWeek(config, p->weekStart, 0);
        if (!w) {
            state.SkipWithError(w.error().toUtf8().constData());
            break;
        }
        for (const diary::DayBuffer &d : w->days)
            bookings += d.bookedSlots();
        benchmark::DoNotOptimize(w->days[3].recs[0].name);
    }
    state.counters["booked_slots"] = double(bookings) / qMax<double>(1, state.iterations());
}

void BM_DiaryWeekLoad_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    QSqlDatabase db = p->data->dataStore()->database();
    QSqlQuery begin(db), commit(db), week(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    commit.prepare(QStringLiteral("COMMIT"));
    week.setForwardOnly(true);
    week.prepare(kBareWeek);
    qint64 rows = 0;
    for (auto _ : state) {
        begin.exec();
        rows += bareWeek(week, p->weekStart);
        commit.exec();
    }
    state.counters["rows"] = double(rows) / qMax<double>(1, state.iterations());
}

// ---- A booking stored and the day redrawn ----------------------------------------------------------

void BM_DiaryBookRedraw_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    TDagbokForm form(*p->data, p->settings);
    form.resize(1000, 900);
    form.gefatima(p->freeDay, false, 0);
    diary::DiaryBook &book = form.book();
    if (!book.day().recs[40].isFree()) {
        state.SkipWithError("slot 40 of the day is not free");
        return;
    }
    bool booked = false;
    for (auto _ : state) {
        const diary::SlotSeen seen = diary::SlotSeen::at(book.day(), 40);
        const diary::WriteOutcome o = booked
            ? book.setslot(p->freeDay, 0, 40, diary::kFree, 1, 0, QString(), true, seen)
            : book.setslot(p->freeDay, 0, 40, p->patient, 2, diary::FlagSendSms, QStringLiteral("Bekkur"), true, seen);
        if (!o.ok()) {
            state.SkipWithError(o.message.toUtf8().constData());
            break;
        }
        booked = !booked;
        QPixmap shot = form.grid()->viewport()->grab();
        benchmark::DoNotOptimize(shot);
    }
    if (booked)
        book.setslot(p->freeDay, 0, 40, diary::kFree, 1, 0, QString(), true, diary::SlotSeen());
}

void BM_DiaryBookRedraw_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    QSqlDatabase db = p->data->dataStore()->database();
    QSqlQuery begin(db), commit(db), insert(db), remove(db), next(db), week(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    commit.prepare(QStringLiteral("COMMIT"));
    insert.prepare(
        QStringLiteral("INSERT INTO \"dagbok\" (\"Dags\", \"Slot\", \"Uniq\", \"Flags\", \"Len\", \"Texti\", "
                       "\"gefid\") VALUES (?, 40, ?, 4, 2, 'Bekkur', ?)"));
    remove.prepare(QStringLiteral("DELETE FROM \"dagbok\" WHERE \"Dags\" = ? AND \"Slot\" = 40"));
    next.prepare(QStringLiteral("UPDATE \"Patient\" SET \"next_date\" = (SELECT COALESCE(MIN(\"Dags\"), -1) FROM "
                                "\"dagbok\" WHERE \"Uniq\" = ? AND \"Dags\" >= ?) WHERE \"punique\" = ?"));
    week.setForwardOnly(true);
    week.prepare(kBareWeek);
    const int today = Day_today();
    bool booked = false;
    for (auto _ : state) {
        begin.exec();
        if (booked) {
            remove.bindValue(0, p->freeDay);
            remove.exec();
        } else {
            insert.bindValue(0, p->freeDay);
            insert.bindValue(1, p->patient);
            insert.bindValue(2, today);
            insert.exec();
        }
        next.bindValue(0, p->patient);
        next.bindValue(1, today);
        next.bindValue(2, p->patient);
        next.exec();
        commit.exec();
        booked = !booked;
        benchmark::DoNotOptimize(bareWeek(week, p->weekStart));
    }
    if (booked) {
        remove.bindValue(0, p->freeDay);
        remove.exec();
    }
}

// ---- The refresh check ----------------------------------------------------------------------------

void BM_DiaryRefreshCheck_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    diary::DiaryBook book(*p->data, p->settings);
    book.lesadag(p->freeDay);
    for (auto _ : state)
        if (book.refreshIfChanged()) {
            state.SkipWithError("the book changed while nothing changed it");
            break;
        }
}

void BM_DiaryRefreshCheck_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    QSqlQuery stamp(p->data->dataStore()->database());
    stamp.setForwardOnly(true);
    stamp.prepare(QStringLiteral("SELECT MAX(\"Stamp\") FROM \"DiaryStamp\""));
    for (auto _ : state) {
        stamp.exec();
        stamp.next();
        benchmark::DoNotOptimize(stamp.value(0).toLongLong());
        stamp.finish();
    }
}

// ---- The week view opened ---------------------------------------------------------------------------

void BM_DiaryWeekView_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    TDagbokForm form(*p->data, p->settings);
    TDagbVForm week(form);
    week.resize(760, 18 * 12 + 15);
    for (auto _ : state) {
        form.book().invalidate();
        form.lesadag(p->weekStart + 3);
        week.syna();
        QPixmap shot = week.grab();
        benchmark::DoNotOptimize(shot);
    }
    state.counters["booked_slots"] = 0;
    for (const diary::DayBuffer &d : form.book().week().days)
        state.counters["booked_slots"] += d.bookedSlots();
}

void BM_DiaryWeekView_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    bare::Stmt rows(bare::handle(p->data->dataStore()->database()),
        QStringLiteral("SELECT d.\"Dags\", d.\"Slot\", d.\"Uniq\", d.\"Len\", p.\"name\" FROM \"dagbok\" d "
                       "LEFT JOIN \"Patient\" p ON p.\"punique\" = d.\"Uniq\" WHERE d.\"Dags\" >= ? AND "
                       "d.\"Dags\" <= ? AND d.\"Slot\" >= 0 AND d.\"Slot\" < 44 ORDER BY d.\"Dags\", d.\"Slot\""));
    if (!rows.ok()) {
        state.SkipWithError(rows.error().toUtf8().constData());
        return;
    }
    // Seven grids of 11 hours by 4 slots, cells of 14 x 16, side by side.
    const int cw = 14, ch = 16, cols = 4, hours = 11, gw = cols * cw + 4;
    QImage image(7 * gw, hours * ch, QImage::Format_RGB32);
    qint64 booked = 0;
    for (auto _ : state) {
        rows.bind(1, p->weekStart).bind(2, p->weekStart + 6);
        image.fill(Qt::white);
        QPainter paint(&image);
        auto cell
            = [&](int dow, int slot) { return QRectF(dow * gw + (slot % cols) * cw, (slot / cols) * ch, cw, ch); };
        booked = 0;
        while (rows.step()) {
            const int dow = int(rows.integer(0)) - p->weekStart;
            const int slot = int(rows.integer(1));
            const int uniq = int(rows.integer(2));
            const int len = qBound(1, int(rows.integer(3)), 44 - slot);
            benchmark::DoNotOptimize(rows.text(4));
            const QColor colour = uniq == diary::kBlocked ? QColor(Qt::red) : QColor(Qt::green);
            paint.fillRect(cell(dow, slot), colour);
            for (int i = 1; i < len; ++i) {
                const QRectF c = cell(dow, slot + i);
                paint.fillRect(QRectF(c.left(), c.center().y() - 1.5, c.width(), 3), colour);
                if (i == len - 1) {
                    QPainterPath tri;
                    tri.moveTo(c.center().x(), c.bottom());
                    tri.lineTo(c.right(), c.center().y());
                    tri.lineTo(c.center().x(), c.top());
                    tri.closeSubpath();
                    paint.fillPath(tri, colour);
                }
            }
            booked += len;
        }
        rows.reset();
        paint.setPen(QColor(0xC0, 0xC0, 0xC0));
        for (int dow = 0; dow < 7; ++dow)
            for (int s = 0; s < cols * hours; ++s)
                paint.drawRect(cell(dow, s));
        paint.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells_filled"] = double(booked);
}

} // namespace

BENCHMARK(BM_DiaryWeekView_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiaryWeekView_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiaryWeekLoad_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiaryWeekLoad_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiaryBookRedraw_Engine)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_DiaryBookRedraw_Bare)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_DiaryRefreshCheck_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiaryRefreshCheck_Bare)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_practice.reset();
    return 0;
}
