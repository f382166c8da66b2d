// Benchmarks of the treatment card on the demo practice (GLIMRA_BENCH_PRACTICE names its folder,
// as scripts/bench.sh lays it out). Each operation is a pair: X_Engine (the program's path) and
// X_Bare (the least work that gives the same result, in bare SQL on the same store, same run).
//
//   CardOpen   a card of 700 lines or more opened: its lines read, the totals and states made and
//              the grid filled (the page's model reset and the cells of the visible rows asked for),
//              beside the bare read of the same rows into plain records with the totals
//   CardStore  one new procedure line stored (one unit of work: the patient's row dated, the line
//              numbered above every number used, appended) and the card read again, beside the
//              bare transaction doing the same writes and the bare read of the card
//   InvoiceRun an own invoice of 20 unposted lines: the lines checked against the store, the next
//              invoice number taken, a posting per line and the lines marked posted in one unit of
//              work, and the card read again; beside the bare transaction doing the same reads and
//              writes (UPDATE … RETURNING for the number) and the bare read of the card
#include "bench/barequery.h"
#include "card/cardstore.h"
#include "card/invoicerun.h"
#include "card/ui/cardcontroller.h"
#include "card/ui/kortpage.h"
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothstore.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "patients/openpatient.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace glimra;

namespace {

// Shared state for all six benchmarks. It is built once, on first use, and kept for the whole run,
// so no benchmark times opening the store, making the connection or building the page.
struct Practice {
    std::unique_ptr<TDataForm> data;
    GagnaTenging tenging;
    std::vector<int> longCards; // patients with 700 lines or more
    QString error;
    // The controller and page are created with this window as their parent and are held below only
    // by raw pointers.
    std::unique_ptr<QWidget> window;
    CardController *card = nullptr;
    KortPage *page = nullptr;
};
// Reset in main before benchmark::Shutdown, while the QApplication still exists.
std::unique_ptr<Practice> g_practice;

// Returns the shared practice, building it on the first call. An error recorded then makes every
// later call skip its benchmark with the same message and return nullptr, so each caller returns
// at once on null.
Practice *practice(benchmark::State &state)
{
    if (!g_practice) {
        g_practice = std::make_unique<Practice>();
        Practice &p = *g_practice;
        // The folder must be named and must hold a DB subfolder; DB and LocalDB under it become
        // the data and local directories.
        const QString folder = qEnvironmentVariable("GLIMRA_BENCH_PRACTICE");
        if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/DB"))) {
            p.error = QStringLiteral("GLIMRA_BENCH_PRACTICE does not name a demo practice (run scripts/bench.sh)");
        } else {
            DataConfig c;
            c.dataDir = folder + QStringLiteral("/DB");
            c.localDir = folder + QStringLiteral("/LocalDB");
            p.data = std::make_unique<TDataForm>();
            // On failure create leaves its reason in p.error and the data module is dropped, which
            // the check at the end reports.
            if (!p.data->create(c, &p.error))
                p.data.reset();
        }
        if (p.data) {
            // Runs before tengingFraGagnaeiningu and before any card is opened.
            installToothTexts();
            p.tenging = tengingFraGagnaeiningu(*p.data);
            QList<QVariantList> rows;
            // Finds every patient with at least 700 rec rows, in punique order. longCards.front()
            // is then the lowest such punique, and the store and invoice benchmarks all write to
            // that one card.
            p.data->dataStore()->exec(
                QStringLiteral("SELECT punique FROM rec GROUP BY punique HAVING COUNT(*) >= 700 ORDER BY punique"), {},
                &p.error, &rows);
            for (const QVariantList &r : rows)
                p.longCards.push_back(r.value(0).toInt());
            // An empty list must be an error, because the CardOpen loops index it with k % size.
            if (p.longCards.empty())
                p.error = QStringLiteral("the practice has no card of 700 lines (made by an older generator?)");
            // The window and page are given a fixed 1280 × 800 size, so the grid's viewport has a
            // fixed height and fillVisibleRows asks for the same number of rows on each run.
            p.window = std::make_unique<QWidget>();
            p.window->resize(1280, 800);
            p.card = new CardController(p.tenging, p.window.get(), p.window.get());
            p.page = new KortPage(*p.card, p.window.get());
            p.page->resize(1280, 800);
            // setPage comes after the page is constructed, because the page takes the controller
            // by reference.
            p.card->setPage(p.page);
        }
    }
    // Checked on every call. An open store with a non-empty error, such as no long cards, still
    // skips the benchmark.
    if (!g_practice->error.isEmpty() || !g_practice->data) {
        state.SkipWithError(g_practice->error.toUtf8().constData());
        return nullptr;
    }
    return g_practice.get();
}

// What a paint of the grid asks of the model: every cell's roles of the rows in view.
qint64 fillVisibleRows(KortPage &page)
{
    QTableView *g = page.grid();
    const int first = qMax(0, g->rowAt(0));
    // Rows in view are estimated at 18 pixels a row, plus one for a partly shown row: a 720-pixel
    // viewport gives 720 / 18 + 1 = 41 rows. rowAt(0) gives -1 when no row is at the top, and qMax
    // clamps that to 0.
    const int rows = g->viewport()->height() / 18 + 1;
    // Valid answers are counted so the data calls cannot be optimised away; each cell is asked for
    // four roles.
    qint64 n = 0;
    // The end is clipped to the model's row count, so a short card stops at its last row.
    for (int r = first; r < qMin(first + rows, page.model()->rowCount()); ++r)
        for (int c = 0; c < KortModel::kColumns; ++c) {
            const QModelIndex i = page.model()->index(r, c);
            for (int role :
                { int(Qt::DisplayRole), int(Qt::BackgroundRole), int(Qt::ForegroundRole), int(Qt::TextAlignmentRole) })
                n += i.data(role).isValid() ? 1 : 0;
        }
    return n;
}

// The bare read of a card: the rows in line order into plain records, the two totals.
struct BareLine {
    // The field order matches the brace initialiser in bareRead, which takes columns 4, 5 and 6
    // before 2 and 3.
    int num, rdate, effect, rsum, flags;
    QString number, text;
    QByteArray flagsb;
    bool TR, bokf;
};
// Steps the prepared kBareSelect for one patient, refilling lines and returning charges minus
// payments. The statement is reset after the last row, so the same Stmt can be bound again on the
// next call.
qint64 bareRead(bare::Stmt &q, int punique, std::vector<BareLine> *lines)
{
    q.bind(1, punique);
    lines->clear();
    qint64 charges = 0, payments = 0;
    while (q.step()) {
        BareLine l { int(q.integer(0)), int(q.integer(1)), int(q.integer(4)), int(q.integer(5)), int(q.integer(6)),
            q.text(2), q.text(3), q.bytes(7), q.integer(8) != 0, q.integer(9) != 0 };
        ((l.flags & 0x300) == 0x300 ? payments : charges) += l.rsum;
        lines->push_back(std::move(l));
    }
    q.reset();
    return charges - payments;
}
// bareRead reads these columns by their position, so any change to this list must be matched
// there.
const char *kBareSelect = "SELECT num, rdate, number, text, effect, rsum, flags, flagsb, TR, bokf FROM rec "
                          "WHERE punique = ? ORDER BY num";

void BM_CardOpen_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    size_t k = 0;
    qint64 cells = 0;
    // k cycles through longCards, so successive iterations open different patients when there are
    // several.
    for (auto _ : state) {
        OpenPatientValues v;
        v.number = p->longCards[k++ % p->longCards.size()];
        p->card->patientOpened(v);
        cells += fillVisibleRows(*p->page);
        // skuld() is read so that making the totals is part of what is measured.
        benchmark::DoNotOptimize(p->card->kort().skuld());
    }
    // Reports the line count of the last card opened, not an average.
    state.counters["lines"] = double(p->card->kort().KortaLinuFjoldi());
    benchmark::DoNotOptimize(cells);
}

void BM_CardOpen_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    // Prepared once, outside the loop, on the store's own sqlite handle, so only binding, stepping
    // and resetting are timed.
    bare::Stmt q(bare::handle(p->data->dataStore()->database()), QString::fromLatin1(kBareSelect));
    if (!q.ok()) {
        state.SkipWithError(q.error().toUtf8().constData());
        return;
    }
    std::vector<BareLine> lines;
    size_t k = 0;
    // Cycles through longCards as the engine side does, so both sides read the same patients in
    // the same order.
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(q, p->longCards[k++ % p->longCards.size()], &lines));
    state.counters["lines"] = double(lines.size());
}

// The patient's row as it was, to put back between iterations.
struct PatientDates {
    // The patient's last_date, complete_date, warn_flag and rec_num, in the order readDates
    // selects them.
    int last, complete, warn, recNum;
};
// Reads one patient's row. If no row comes back, rows.value(0) is an empty list and every field
// converts to 0.
PatientDates readDates(Practice &p, int punique)
{
    QList<QVariantList> rows;
    QString err;
    p.data->dataStore()->exec(
        QStringLiteral("SELECT last_date, complete_date, warn_flag, rec_num FROM Patient WHERE punique = ?"),
        { punique }, &err, &rows);
    const QVariantList r = rows.value(0);
    return { r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt() };
}
// Deletes whatever line now holds the card's highest num and writes the saved patient fields back.
// This puts the card back only when the stored line took the highest number.
void undoLine(Practice &p, int punique, const PatientDates &d)
{
    QString err;
    Store *s = p.data->dataStore();
    QList<QVariantList> rows;
    s->exec(QStringLiteral("SELECT MAX(num) FROM rec WHERE punique = ?"), { punique }, &err, &rows);
    s->exec(QStringLiteral("DELETE FROM rec WHERE punique = ? AND num = ?"), { punique, rows.value(0).value(0) }, &err);
    s->exec(QStringLiteral("UPDATE Patient SET last_date = ?, complete_date = ?, warn_flag = ?, rec_num = ? WHERE "
                           "punique = ?"),
        { d.last, d.complete, d.warn, d.recNum, punique }, &err);
}

// The one procedure line that both store benchmarks write, built once before their loops.
LineWrite newLine()
{
    LineWrite w;
    w.values.number = QStringLiteral("0501");
    w.values.text = QStringLiteral("Tannsteinshreinsun undir tannholdi");
    w.values.rdate = 45500;
    w.values.rsum = 14900;
    w.values.flags = (255u << 16) | (1u << 3);
    w.values.flagsb = makeFlagsb(1, 0);
    return w;
}

// Opens the patient first so that kort() holds this card. Each iteration stores one line through
// geymaLinur at kort().nextNum() and reads the card again; then, untimed, it removes the line and
// restores the patient row.
void BM_CardStore_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    const int punique = p->longCards.front();
    OpenPatientValues v;
    v.number = punique;
    p->card->patientOpened(v);
    const PatientDates before = readDates(*p, punique);
    const LineWrite w = newLine();
    for (auto _ : state) {
        CardWriteResult r;
        CardWriteError e;
        if (!geymaLinur(p->tenging, punique, { w }, p->card->kort().nextNum(), &r, &e)) {
            state.SkipWithError(e.message.toUtf8().constData());
            break;
        }
        p->card->lesaKort();
        // The undo runs with timing paused, so only the store and the reread are counted.
        state.PauseTiming();
        undoLine(*p, punique, before);
        state.ResumeTiming();
    }
}

// The same writes in one BEGIN IMMEDIATE transaction: read warn_flag and rec_num, take the next
// num, update the patient row, insert the line, commit, and then read the card.
void BM_CardStore_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    const int punique = p->longCards.front();
    const PatientDates before = readDates(*p, punique);
    sqlite3 *db = bare::handle(p->data->dataStore()->database());
    bare::Stmt begin(db, QStringLiteral("BEGIN IMMEDIATE")), commit(db, QStringLiteral("COMMIT")),
        patient(db, QStringLiteral("SELECT warn_flag, rec_num FROM Patient WHERE punique = ?")),
        date(db,
            QStringLiteral("UPDATE Patient SET last_date = ?, complete_date = ?, warn_flag = ?, rec_num = ? "
                           "WHERE punique = ?")),
        maxNum(db, QStringLiteral("SELECT MAX(num) FROM rec WHERE punique = ?")),
        insert(db,
            QStringLiteral("INSERT INTO rec (punique, num, rdate, number, text, effect, rsum, flags, flagsb, "
                           "marked, TR, bokf) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, 0, 0, 0)")),
        read(db, QString::fromLatin1(kBareSelect));
    // If any statement failed to prepare, the benchmark is skipped before the loop.
    for (const bare::Stmt *q : { &begin, &commit, &patient, &date, &maxNum, &insert, &read })
        if (!q->ok()) {
            state.SkipWithError(q->error().toUtf8().constData());
            return;
        }
    const LineWrite w = newLine();
    std::vector<BareLine> lines;
    for (auto _ : state) {
        begin.run();
        patient.bind(1, punique).step();
        // Clears bit 0x100 of warn_flag and keeps the other bits: 0x105 becomes 0x005.
        const int warn = int(patient.integer(0)) & ~0x100;
        const int recNum = int(patient.integer(1));
        patient.reset();
        maxNum.bind(1, punique).step();
        // The new number is one above both the card's highest num and rec_num. MAX(num) 712 and
        // rec_num 720 give 721, which is also written back as rec_num.
        const int num = qMax(int(maxNum.integer(0)), recNum) + 1;
        maxNum.reset();
        // last_date and complete_date both get the line's rdate.
        date.bind(1, w.values.rdate).bind(2, w.values.rdate).bind(3, warn).bind(4, num).bind(5, punique).run();
        const bool stored = insert.bind(1, punique)
                                .bind(2, num)
                                .bind(3, w.values.rdate)
                                .bind(4, w.values.number)
                                .bind(5, w.values.text)
                                .bind(6, w.values.rsum)
                                .bind(7, qint64(qint32(w.values.flags)))
                                .bind(8, w.values.flagsb)
                                .run();
        // A failed insert or commit ends the loop and marks the benchmark as an error.
        if (!stored || !commit.run()) {
            state.SkipWithError("the bare insert failed");
            break;
        }
        // The reread of the card is timed, as it is on the engine side.
        benchmark::DoNotOptimize(bareRead(read, punique, &lines));
        state.PauseTiming();
        undoLine(*p, punique, before);
        state.ResumeTiming();
    }
}

// The run's lines: the first 20 unposted lines of the long card; undone between iterations.
std::vector<RecLine> unpostedLines(Practice &p, int punique, int count)
{
    // Reads the card through lesaKortLinur and keeps, in card order, the first count lines whose
    // bokf is false; a card with fewer such lines gives fewer.
    std::vector<RecLine> rows, out;
    QString err;
    lesaKortLinur(p.tenging, punique, &rows, &err);
    for (const RecLine &r : rows)
        if (!r.bokf && int(out.size()) < count)
            out.push_back(r);
    return out;
}
// What the invoice benchmarks put back after each run: the invoice counter notunr in puniq and the
// highest Ser in faerslur beforehand.
struct RunUndo {
    int counter = 0;
    int lastSer = 0;
};
RunUndo runUndo(Practice &p)
{
    QList<QVariantList> rows;
    QString err;
    p.data->dataStore()->exec(
        QStringLiteral("SELECT notunr, (SELECT COALESCE(MAX(Ser), 0) FROM faerslur) FROM puniq"), {}, &err, &rows);
    return { rows.value(0).value(0).toInt(), rows.value(0).value(1).toInt() };
}
// Marks the run's lines unposted again, deletes the postings whose Ser is above the saved highest,
// and restores the counter. It relies on each new posting getting a Ser above lastSer.
void undoRun(Practice &p, int punique, const std::vector<RecLine> &lines, const RunUndo &u)
{
    QString err;
    Store *s = p.data->dataStore();
    for (const RecLine &l : lines)
        s->exec(QStringLiteral("UPDATE rec SET bokf = 0 WHERE punique = ? AND num = ?"), { punique, l.num }, &err);
    s->exec(QStringLiteral("DELETE FROM faerslur WHERE Ser > ?"), { u.lastSer }, &err);
    // There is no WHERE clause, so every row of puniq gets the saved counter.
    s->exec(QStringLiteral("UPDATE puniq SET notunr = ?"), { u.counter }, &err);
}

void BM_InvoiceRun_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    const int punique = p->longCards.front();
    OpenPatientValues v;
    v.number = punique;
    p->card->patientOpened(v);
    // The next invoice number is raised to at least 1001 before runUndo records the state to put
    // back.
    p->data->Set_invoice_number(std::max(p->data->Next_invoice_number(false), 1001), true);
    const RunUndo before = runUndo(*p);
    // The lines are chosen once. Every iteration posts the same 20, and undoRun returns them to
    // unposted.
    const std::vector<RecLine> lines = unpostedLines(*p, punique, 20);
    const TakeInvoiceNumber take = invoiceNumbersOf(*p->data);
    for (auto _ : state) {
        InvoiceRunDone done;
        CardWriteError e;
        // The bare side binds the same 45500 as Dags and passes the same 3 to postingFlags.
        if (!numberAndPost(p->tenging, punique, InvoiceRun::Eiginn, lines, 45500, 3, take, &done, &e)) {
            state.SkipWithError(e.message.toUtf8().constData());
            break;
        }
        p->card->lesaKort();
        state.PauseTiming();
        undoRun(*p, punique, lines, before);
        state.ResumeTiming();
    }
}

void BM_InvoiceRun_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    const int punique = p->longCards.front();
    p->data->Set_invoice_number(std::max(p->data->Next_invoice_number(false), 1001), true);
    const RunUndo before = runUndo(*p);
    const std::vector<RecLine> lines = unpostedLines(*p, punique, 20);
    sqlite3 *db = bare::handle(p->data->dataStore()->database());
    bare::Stmt begin(db, QStringLiteral("BEGIN IMMEDIATE")), commit(db, QStringLiteral("COMMIT")),
        check(db, QStringLiteral("SELECT rsum, flags, bokf FROM rec WHERE punique = ? AND num = ?")),
        number(db, QStringLiteral("UPDATE puniq SET notunr = notunr + 1 WHERE notunr > 0 RETURNING notunr - 1")),
        posted(db, QStringLiteral("UPDATE rec SET bokf = 1 WHERE punique = ? AND num = ?")),
        posting(db,
            QStringLiteral("INSERT INTO faerslur (Dags, Uniq, Lina, Flags, Upph, numer) VALUES (?, ?, ?, ?, ?, ?)")),
        read(db, QString::fromLatin1(kBareSelect));
    for (const bare::Stmt *q : { &begin, &commit, &check, &number, &posted, &posting, &read })
        if (!q->ok()) {
            state.SkipWithError(q->error().toUtf8().constData());
            return;
        }
    std::vector<BareLine> card;
    for (auto _ : state) {
        begin.run();
        for (const RecLine &l : lines) {
            check.bind(1, punique).bind(2, l.num).step();
            // The check's result is only kept from optimisation; a mismatch does not stop the run.
            benchmark::DoNotOptimize(check.integer(0) == l.rsum && check.integer(2) == 0);
            check.reset();
        }
        // Stepped once per iteration, so all 20 postings carry the same number n.
        number.step();
        const int n = int(number.integer(0));
        number.reset();
        for (const RecLine &l : lines) {
            posted.bind(1, punique).bind(2, l.num).run();
            // Each posting's amount is the line's kostn() minus greitt(), widened to 64 bits.
            posting.bind(1, 45500)
                .bind(2, punique)
                .bind(3, l.num)
                .bind(4, qint64(qint32(postingFlags(l, false, 3))))
                .bind(5, qint64(l.kostn() - l.greitt()))
                .bind(6, n)
                .run();
        }
        if (!commit.run()) {
            state.SkipWithError("the bare commit failed");
            break;
        }
        benchmark::DoNotOptimize(bareRead(read, punique, &card));
        state.PauseTiming();
        undoRun(*p, punique, lines, before);
        state.ResumeTiming();
    }
}

} // namespace

// All six benchmarks report their times in milliseconds.
BENCHMARK(BM_CardOpen_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardOpen_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardStore_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardStore_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceRun_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceRun_Bare)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Keeps a QT_QPA_PLATFORM that is already set and otherwise uses offscreen, so the widgets can
    // be made without a display.
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The QApplication must exist before the benchmarks run, because practice() builds widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The shared practice, with its window and store, is destroyed here while the application
    // still exists.
    g_practice.reset();
    benchmark::Shutdown();
    return 0;
}
