// Benchmarks on the demo practice (GLIMRA_BENCH_PRACTICE names its folder: DB/, LocalDB/,
// Vorp.ini, resources/ and a copy of the Vorp program, as scripts/bench.sh lays it out). Each
// operation comes in a pair, X_Engine (the program's own path) and X_Bare (the least work that
// gives the same result, written apart from the engine: statements straight on the SQLite
// library, bench/barequery.h); scripts/bench.sh prints the ratios.
//
//   Open        opening a patient: the record, its texts and notes, the card's lines, the teeth,
//               the next booking, the picture and the place of the post code
//   CardAppend  one unit of work that appends a visit's four card lines and dates the patient
//   DiaryWeek   one practitioner's week of the appointment book (a stand-in until the appointment
//               book's own read lands: that pair belongs to the appointment book's work)
//   CardScan    the card lines of 1 000 patients in card order, every stored field
//   YearFees    the fees of a year over the card lines (a settlement-style aggregate) beside SUM
//   WalkNameOrder every patient in name order with the fields a patient list shows
//   FullScan    every record and field of every table of both stores
#include "bench/barequery.h"
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothstore.h"
#include "datastore/catalogue.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "patients/masterrecord.h"
#include "patients/openpatient.h"
#include "patients/search.h"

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

using namespace glimra;

namespace {

// Empty when the variable is unset; practice() then records why and every benchmark skips.
QString practiceFolder() { return qEnvironmentVariable("GLIMRA_BENCH_PRACTICE"); }

// The state every benchmark shares, built once by practice() on first use and kept until main
// resets g_practice. data is null when the folder was wrong or the store failed to open, and error
// then holds the reason.
struct Practice {
    std::unique_ptr<TDataForm> data;
    QString error;
    int patients = 0;
    // Day number of the first day of that week; each benchmark run reads the seven days from here
    // on.
    int weekStart = 0; // a Sunday of the book's busiest recent week
    int yearStart = 0, yearEnd = 0; // the last whole year of the card
    // Stays -1 only if the store never opened; an empty year gives 0, because SUM over no rows is
    // NULL and converts to 0.
    qint64 yearFees = -1; // its fees, as SUM gives them (both sides are checked against it)
    // Raw handles taken from the Qt driver; bare::handle gives null when the driver is not SQLite,
    // and every bare statement then fails to prepare with "no SQLite connection".
    sqlite3 *db = nullptr; // the data store's connection (the bare side's statements)
    sqlite3 *local = nullptr;
};
// Reset at the end of main, so the stores close while the application object still exists.
std::unique_ptr<Practice> g_practice;

// Every benchmark calls this first and returns at once on null. The first call builds the
// practice; later calls return the same one, or skip again with the error stored the first time.
Practice *practice(benchmark::State &state)
{
    if (!g_practice) {
        g_practice = std::make_unique<Practice>();
        Practice &p = *g_practice;
        const QString folder = practiceFolder();
        // The folder must hold a DB subfolder; LocalDB is passed on without a check.
        if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/DB"))) {
            p.error = QStringLiteral("GLIMRA_BENCH_PRACTICE does not name a demo practice (run scripts/bench.sh)");
        } else {
            DataConfig c;
            c.dataDir = folder + QStringLiteral("/DB");
            c.localDir = folder + QStringLiteral("/LocalDB");
            p.data = std::make_unique<TDataForm>();
            // On failure data is cleared, so this call and every later call see the null below and
            // skip.
            if (!p.data->create(c, &p.error))
                p.data.reset();
        }
        if (p.data) {
            Store *s = p.data->dataStore();
            p.db = bare::handle(s->database());
            p.local = bare::handle(p.data->localStore()->database());
            QList<QVariantList> rows;
            // With no result row, value(0).value(0) is an invalid QVariant and the count becomes
            // 0.
            s->exec(QStringLiteral("SELECT COUNT(*) FROM \"Patient\""), {}, &p.error, &rows);
            p.patients = rows.value(0).value(0).toInt();
            rows.clear();
            // The week (Sunday first) with the most bookings of practitioner 1 before the last booking day.
            s->exec(QStringLiteral(
                        "SELECT (\"Dags\" - 1) / 7, COUNT(*) FROM \"dagbok\" WHERE \"Slot\" < 100 AND \"Uniq\" > 0 "
                        "GROUP BY 1 ORDER BY 2 DESC, 1 DESC LIMIT 1"),
                {}, &p.error, &rows);
            // The query groups by week index w = (Dags - 1) / 7, and the week's first day is w * 7
            // + 1. For example, days 15 to 21 give w = 2 and a start of 15. Ties in booking count
            // go to the later week.
            p.weekStart = rows.value(0).value(0).toInt() * 7 + 1;
            rows.clear();
            s->exec(QStringLiteral("SELECT MAX(\"rdate\") FROM \"rec\""), {}, &p.error, &rows);
            // The year before the one holding the latest card line, so the whole year is on the
            // card. If the latest line falls in year Y, the range runs from the first to the last
            // day of Y - 1.
            const int lastYear = Day_to_qdate(rows.value(0).value(0).toInt()).year() - 1;
            p.yearStart = Day_from_qdate(QDate(lastYear, 1, 1));
            p.yearEnd = Day_from_qdate(QDate(lastYear, 12, 31));
            rows.clear();
            // flags & 768 keeps bits 8 and 9. Comparing the result with 0 and 512 keeps exactly
            // the lines where (flags >> 8) & 3 is 0 or 2, the same test the engine side of
            // YearFees makes.
            s->exec(QStringLiteral("SELECT SUM(\"rsum\") FROM \"rec\" WHERE \"rdate\" >= ? AND \"rdate\" <= ? "
                                   "AND (\"flags\" & 768) IN (0, 512)"),
                { p.yearStart, p.yearEnd }, &p.error, &rows);
            p.yearFees = rows.value(0).value(0).toLongLong();
        }
    }
    // Reached on every call while data is null, not only on the first one.
    if (!g_practice->data) {
        state.SkipWithError(g_practice->error.toUtf8().constData());
        return nullptr;
    }
    return g_practice.get();
}

// The patients the paired benchmarks open, the same sequence on both sides.
struct PatientSequence {
    // n is at least 1, so bounded() is never asked for a range of zero. next() returns numbers
    // from 1 to n.
    explicit PatientSequence(const Practice &p) : n(qMax(1, p.patients)) {}
    int next() { return 1 + int(rnd.bounded(quint32(n))); }
    int n;
    // A fixed seed, so each new sequence repeats the same patients, and the Engine and Bare halves
    // of a pair open the same ones.
    QRandomGenerator rnd { 17 };
};

// ---- Opening a patient ------------------------------------------------------------------------
// What the program has in memory when a patient is open: the master record's and the open
// patient's values, the texts, the notes, the card's lines, the teeth, the next booking, the
// picture and the place.
struct CardLine {
    // The rec columns that both sides read, in the types the program keeps them in.
    int num = 0, rdate = 0, effect = 0, rsum = 0, flags = 0;
    QString number, text;
    QByteArray flagsb;
    bool marked = false, tr = false, bokf = false;
};
// The whole result of one open, handed to DoNotOptimize so none of the reads can be dropped.
struct Opened {
    PatientRecord record;
    PatientTexts texts;
    OpenPatientValues values;
    QList<CardLine> card;
    Tanngardur teeth;
    QByteArray picture;
};

// The card's lines of a patient in card order (the card's own loader is the card's work; this is
// the table read it makes).
void readCard(Table &rec, int patient, QList<CardLine> *out)
{
    // A range from the patient to the same patient limits the walk to that patient's lines, in the
    // table's key order.
    rec.setRange({ patient }, { patient });
    for (bool more = rec.first(); more; more = rec.next()) {
        CardLine l;
        l.num = rec.integer(db::rec::num);
        l.rdate = rec.integer(db::rec::rdate);
        l.number = rec.text(db::rec::number);
        l.text = rec.text(db::rec::text);
        l.effect = rec.integer(db::rec::effect);
        l.rsum = rec.integer(db::rec::rsum);
        l.flags = rec.integer(db::rec::flags);
        l.flagsb = rec.bytes(db::rec::flagsb);
        l.marked = rec.logical(db::rec::marked);
        l.tr = rec.logical(db::rec::TR);
        l.bokf = rec.logical(db::rec::bokf);
        out->append(l);
    }
}

void BM_Open_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    TDataForm &d = *p->data;
    // The teeth connection is built once, outside the timed loop.
    const GagnaTenging teeth = tengingFraGagnaeiningu(d);
    PatientSequence seq(*p);
    qint64 lines = 0;
    for (auto _ : state) {
        const int n = seq.next();
        Opened o;
        QString err;
        // Each later read is skipped once ok is false, except the picture and card reads, which
        // run whatever happened before.
        bool ok = loadPatientRecord(d, n, &o.record, &o.texts, &err, &o.values);
        o.picture = loadPicture(d, n);
        ok = ok && lesa_tanngard(teeth, n, o.teeth, &err);
        {
            // Scoped to the block, so each open gets a fresh rec table.
            Table rec(d.dataStore(), db::rec::table);
            ok = ok && rec.open(&err);
            readCard(rec, n, &o.card);
            ok = ok && !rec.failed();
        }
        // The first failure ends the benchmark with the last error message, skipping the remaining
        // iterations.
        if (!ok) {
            state.SkipWithError(err.toUtf8().constData());
            return;
        }
        lines += o.card.size();
        benchmark::DoNotOptimize(o);
    }
    // kAvgIterations reports the average number of card lines per open rather than a total.
    state.counters["card_lines"] = benchmark::Counter(double(lines), benchmark::Counter::kAvgIterations);
}

// The minimal reads, once each, in one read transaction: the patient's record with the fields
// the open patient, the master record and the teeth show; its texts; its notes; its card lines;
// the next booking; the picture (the blob only of the record that holds one); then the place.
void BM_Open_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    // The order here fixes the column indexes used below: 0 to 12 are text, 13 to 27 are read as
    // numbers or blobs, and the teeth follow from 28.
    static const char *kPatientFields[] = { "name", "address0", "postcode", "id", "hphone", "wphone", "gsm", "email",
        "job", "pgroup", "reference", "guardian", "guardian_id", "last_date", "init_adm_date", "exam_date",
        "complete_date", "trpros", "address4", "type", "gender", "warn_flag", "gsmop", "rec_date", "rec_repeat",
        "rec_duration", "rec_text", "tooth_format" };
    constexpr int nText = 13; // name ... guardian_id are text
    QStringList cols;
    for (const char *f : kPatientFields)
        cols << QStringLiteral("\"%1\"").arg(QLatin1String(f));
    // Tooth i is column 28 + i, after the named fields.
    for (int i = 0; i < kTennur; ++i)
        cols << QLatin1Char('"') + toothFieldName(i) + QLatin1Char('"');
    // All statements are prepared once, outside the timed loop.
    bare::Stmt begin(p->db, QStringLiteral("BEGIN")), commit(p->db, QStringLiteral("COMMIT"));
    bare::Stmt pat(p->db, QStringLiteral("SELECT %1 FROM \"Patient\" WHERE \"punique\" = ?").arg(cols.join(u',')));
    bare::Stmt texti(p->db, QStringLiteral("SELECT \"Text\",\"Diag\",\"Warn\" FROM \"TEXTI\" WHERE \"Unique\" = ?"));
    bare::Stmt notes(p->db, QStringLiteral("SELECT \"Text\" FROM \"LTexti\" WHERE \"Uniq\" = ? AND \"Ref\" = 0"));
    bare::Stmt card(p->db,
        QStringLiteral("SELECT \"num\",\"rdate\",\"number\",\"text\",\"effect\",\"rsum\",\"flags\",\"flagsb\","
                       "\"marked\",\"TR\",\"bokf\" FROM \"rec\" WHERE \"punique\" = ? ORDER BY \"num\""));
    bare::Stmt booking(p->db,
        QStringLiteral("SELECT \"Dags\" FROM \"dagbok\" WHERE \"Uniq\" = ? AND \"Dags\" >= ? "
                       "ORDER BY \"Uniq\",\"Dags\",\"Slot\" LIMIT 1"));
    bare::Stmt picture(p->db,
        QStringLiteral("SELECT \"Blob\" FROM \"FylgiSkj\" WHERE \"Uniq\" = ? AND (\"Flags\" & 1) <> 0 "
                       "ORDER BY \"Uniq\",\"Ser\" LIMIT 1"));
    bare::Stmt place(p->local, QStringLiteral("SELECT \"Sveit\" FROM \"PNUM\" WHERE \"Num\" = ?"));
    // Any statement that failed to prepare skips the whole benchmark before timing starts.
    for (const bare::Stmt *s : { &begin, &commit, &pat, &texti, &notes, &card, &booking, &picture, &place })
        if (!s->ok()) {
            state.SkipWithError(s->error().toUtf8().constData());
            return;
        }
    PatientSequence seq(*p);
    // Taken once, so every iteration looks for bookings from the same day on.
    const int today = Day_today();
    qint64 lines = 0;
    for (auto _ : state) {
        const int n = seq.next();
        Opened o;
        // A plain BEGIN, so the reads up to COMMIT see one snapshot of the store.
        bool ok = begin.run();
        pat.bind(1, n);
        ok = ok && pat.step();
        // A patient with no row leaves the record and values at their defaults and ok false; the
        // other reads still run before the skip.
        if (ok) {
            QString t[nText];
            for (int i = 0; i < nText; ++i)
                t[i] = pat.text(i);
            PatientRecord &r = o.record;
            OpenPatientValues &v = o.values;
            r.number = v.number = n;
            r.name = v.name = t[0];
            r.address = v.address = t[1];
            r.postcode = v.postcode = t[2];
            // The age is worked out from the display form of the number, not from the stored text.
            r.kennitala = v.kennitala = Kt_display(t[3]);
            v.age = Kt_age(v.kennitala);
            r.hphone = v.hphone = t[4];
            r.wphone = v.wphone = t[5];
            r.gsm = v.gsm = t[6];
            v.phoneSummary = OpenPatient::phoneSummary(v.gsm, v.hphone, v.wphone);
            r.email = v.email = t[7];
            r.job = t[8];
            r.pgroup = t[9];
            r.reference = t[10];
            r.guardian = v.guardian = t[11];
            r.guardianId = v.guardianId = t[12];
            r.lastDate = v.lastVisit = int(pat.integer(13));
            r.initDate = int(pat.integer(14));
            r.examDate = int(pat.integer(15));
            r.completeDate = int(pat.integer(16));
            v.insurerShare = int(pat.integer(17));
            // The second argument is true whenever the share is not zero.
            r.trpros = trprosText(v.insurerShare, v.insurerShare != 0);
            r.siStatus = v.siStatus = pat.text(18);
            // Text that is not a number gives 0; the result is clamped to 0 to 3.
            r.feeClass = v.feeClass = qBound(0, pat.text(19).toInt(), 3);
            const QByteArray g = pat.bytes(20);
            // Gender is the first byte of the stored blob, 0 when the blob is empty; the record
            // keeps it clamped to 0 to 3.
            v.gender = g.isEmpty() ? 0 : int(quint8(g[0]));
            r.gender = qBound(0, v.gender, 3);
            r.flags = v.flags = int(pat.integer(21));
            r.status = statusFromFlags(r.flags);
            r.wantsSms = r.flags & FlagWantsSms;
            r.gsmop = qBound(0, int(pat.integer(22)), 3);
            v.recallDay = int(pat.integer(23));
            v.recallInterval = int(pat.integer(24));
            v.recallDuration = int(pat.integer(25));
            v.recallText = pat.text(26);
            const int format = int(pat.integer(27));
            QList<QByteArray> tooth;
            tooth.reserve(kTennur);
            for (int i = 0; i < kTennur; ++i)
                tooth.append(pat.bytes(28 + i));
            o.teeth.lesa(tooth, format);
        }
        // Each statement is reset after use so the next iteration can step it again.
        pat.reset();
        texti.bind(1, n);
        if (texti.step()) {
            o.texts.text = texti.text(0);
            o.texts.diag = texti.text(1);
            o.texts.warn = texti.text(2);
        }
        texti.reset();
        notes.bind(1, n);
        if (notes.step())
            o.record.notes = notes.text(0);
        notes.reset();
        card.bind(1, n);
        while (card.step()) {
            CardLine l;
            l.num = int(card.integer(0));
            l.rdate = int(card.integer(1));
            l.number = card.text(2);
            l.text = card.text(3);
            l.effect = int(card.integer(4));
            l.rsum = int(card.integer(5));
            l.flags = int(card.integer(6));
            l.flagsb = card.bytes(7);
            l.marked = card.integer(8) != 0;
            l.tr = card.integer(9) != 0;
            l.bokf = card.integer(10) != 0;
            o.card.append(l);
        }
        // Only the card read can set ok to false after the patient row; the other reads simply
        // leave fields empty.
        ok = ok && !card.failed();
        card.reset();
        // The first booking on or after today, in date then slot order.
        booking.bind(1, n).bind(2, today);
        if (booking.step())
            o.values.nextAppointment = int(booking.integer(0));
        booking.reset();
        picture.bind(1, n);
        if (picture.step())
            o.picture = picture.bytes(0);
        picture.reset();
        // commit.run() is evaluated first, so the transaction always ends, even when an earlier
        // read failed.
        ok = commit.run() && ok;
        // The place comes from the local store, after the commit and outside the transaction. An
        // empty post code, or one that is only spaces, skips the lookup.
        const QString pno = o.record.postcode.trimmed();
        if (!pno.isEmpty()) {
            place.bind(1, pno);
            if (place.step()) {
                QString sveit = place.text(0);
                // Only the text before the first space is kept, so a value "A B" becomes "A".
                const int space = sveit.indexOf(u' ');
                if (space >= 0)
                    sveit.truncate(space);
                o.record.place = o.values.place = sveit;
            }
            place.reset();
        }
        if (!ok) {
            state.SkipWithError("the bare open failed");
            return;
        }
        lines += o.card.size();
        benchmark::DoNotOptimize(o);
    }
    state.counters["card_lines"] = benchmark::Counter(double(lines), benchmark::Counter::kAvgIterations);
}

// ---- Appending a visit to a card -----------------------------------------------------------
constexpr int kVisitLines = 4;

// What undo needs to put things back: the patient, the first appended line number and the
// patient's earlier date.
struct Appended {
    int patient = 0;
    int firstNum = 0;
    int lastDate = 0;
};

// Puts the card and the patient back as they were (not timed).
void undo(Practice &p, const Appended &a)
{
    // Deletes every line of the patient from firstNum on and restores last_date; errors are
    // ignored. Both CardAppend sides call this with timing paused.
    Store *s = p.data->dataStore();
    QString err;
    s->exec(
        QStringLiteral("DELETE FROM \"rec\" WHERE \"punique\" = ? AND \"num\" >= ?"), { a.patient, a.firstNum }, &err);
    s->exec(QStringLiteral("UPDATE \"Patient\" SET \"last_date\" = ? WHERE \"punique\" = ?"), { a.lastDate, a.patient },
        &err);
}

// Built once; both sides store the same eight bytes in flagsb.
const QByteArray &visitFlagsb()
{
    static const QByteArray b("\x01\0\0\0\0\0\0\0", 8);
    return b;
}

void BM_CardAppend_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    TDataForm &d = *p->data;
    PatientSequence seq(*p);
    // Picking the patient is left out of the timing.
    for (auto _ : state) {
        state.PauseTiming();
        Appended a;
        a.patient = seq.next();
        state.ResumeTiming();
        QString err;
        // laesa starts the unit and aflaesa ends it; their results are folded into ok.
        bool ok = d.laesa();
        Table *patient = d.PatientTable();
        // Clearing the index name before findKey on the patient number, and later before last() on
        // the rec table.
        patient->setIndexName(QString());
        ok = ok && patient->open(&err) && patient->findKey({ a.patient });
        // Read before the edit so undo can restore it.
        a.lastDate = patient->integer(db::patient::last_date);
        ok = ok && patient->edit(&err) && patient->setValue(db::patient::last_date, 45000) && patient->post(&err);
        patient->close();
        Table *rec = d.table(db::rec::table);
        rec->setIndexName(QString());
        rec->setRange({ a.patient }, { a.patient });
        ok = ok && rec->open(&err);
        int num = 1;
        if (ok && rec->last())
            num = rec->integer(db::rec::num) + 1;
        a.firstNum = num;
        // The loop stops at the first failed append, set or post.
        for (int i = 0; ok && i < kVisitLines; ++i) {
            ok = rec->append(&err) && rec->setValue(db::rec::punique, a.patient) && rec->setValue(db::rec::num, num + i)
                && rec->setValue(db::rec::rdate, 45000) && rec->setValue(db::rec::number, QStringLiteral("0101"))
                && rec->setValue(db::rec::text, QStringLiteral("Skoðun og greining"))
                && rec->setValue(db::rec::rsum, 9800) && rec->setValue(db::rec::flags, 0xFF0008)
                && rec->setValue(db::rec::flagsb, visitFlagsb()) && rec->post(&err);
        }
        rec->close();
        // The range is cancelled so this shared rec table is left with no range for later users.
        rec->cancelRange();
        // aflaesa is evaluated first, so the unit always ends.
        ok = d.aflaesa() && ok;
        // Timing stays paused through undo, so only the append is measured.
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError(err.toUtf8().constData());
            break;
        }
        undo(*p, a);
        state.ResumeTiming();
    }
    // Four lines per iteration.
    state.SetItemsProcessed(state.iterations() * kVisitLines);
}

// The least SQL that gives the same result under the same guarantee: one unit held against
// every other workstation, the patient's last date read and set, the last line number from the
// card's key, the four lines.
void BM_CardAppend_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    // BEGIN IMMEDIATE takes the write lock at the start, so no other connection can write during
    // the unit.
    bare::Stmt begin(p->db, QStringLiteral("BEGIN IMMEDIATE")), commit(p->db, QStringLiteral("COMMIT"));
    bare::Stmt find(p->db, QStringLiteral("SELECT \"last_date\" FROM \"Patient\" WHERE \"punique\" = ?"));
    // Besides the date, the update adds one to glimra_ver.
    bare::Stmt date(p->db,
        QStringLiteral("UPDATE \"Patient\" SET \"last_date\" = ?, \"glimra_ver\" = \"glimra_ver\" + 1 "
                       "WHERE \"punique\" = ?"));
    bare::Stmt maxNum(p->db, QStringLiteral("SELECT MAX(\"num\") FROM \"rec\" WHERE \"punique\" = ?"));
    bare::Stmt insert(p->db,
        QStringLiteral(
            "INSERT INTO \"rec\" (\"punique\",\"num\",\"rdate\",\"number\",\"text\",\"effect\",\"rsum\",\"flags\","
            "\"flagsb\",\"marked\",\"TR\",\"bokf\") VALUES (?,?,?,?,?,0,?,?,?,0,0,0)"));
    PatientSequence seq(*p);
    const QString number = QStringLiteral("0101"), text = QStringLiteral("Skoðun og greining");
    for (auto _ : state) {
        state.PauseTiming();
        Appended a;
        a.patient = seq.next();
        state.ResumeTiming();
        bool ok = begin.run();
        find.bind(1, a.patient);
        ok = ok && find.step();
        // Read even when the step failed; the value then goes unused because ok is already false.
        a.lastDate = int(find.integer(0));
        find.reset();
        date.bind(1, 45000).bind(2, a.patient);
        ok = ok && date.run();
        maxNum.bind(1, a.patient);
        ok = ok && maxNum.step();
        // MAX over no lines is NULL, which reads as 0, so a patient with no lines starts at 1, as
        // on the engine side.
        const int num = int(maxNum.integer(0)) + 1;
        maxNum.reset();
        a.firstNum = num;
        for (int i = 0; ok && i < kVisitLines; ++i) {
            insert.bind(1, a.patient).bind(2, num + i).bind(3, 45000).bind(4, number).bind(5, text);
            insert.bind(6, 9800).bind(7, 0xFF0008).bind(8, visitFlagsb());
            // run() resets the insert each time, so the next line can bind new values.
            ok = insert.run();
        }
        // Commit runs whatever ok holds, ending the transaction before the check.
        ok = commit.run() && ok;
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
        // The result of laesa is not checked here; a failure can only show up through ok.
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
        // Each day is one range on the book's key; the loop stops once a table failed to open.
        for (int dow = 0; ok && dow < 7; ++dow) {
            book->setRange({ p->weekStart + dow }, { p->weekStart + dow });
            for (book->first(); !book->eof(); book->next()) {
                const int slot = book->integer(QStringLiteral("Slot"));
                const int uniq = book->integer(QStringLiteral("Uniq"));
                // Slot / 100 gives the practitioner index, so slot 37 counts and slot 137 does
                // not. Uniq -1 is skipped; other negative values are counted but not looked up.
                if (slot / 100 != 0 || uniq == -1)
                    continue;
                ++bookings;
                QString name, phones;
                // A booking whose patient is not found is still counted, with an empty name and
                // phones.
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
    // Average bookings per iteration; qMax keeps the division away from zero iterations.
    state.counters["bookings"] = double(bookings) / qMax<double>(1, state.iterations());
}

// This bare side goes through QSqlQuery on the store's Qt connection, not through bare::Stmt.
void BM_DiaryWeek_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    QSqlDatabase db = p->data->dataStore()->database();
    QSqlQuery begin(db), commit(db), day(db), patient(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    commit.prepare(QStringLiteral("COMMIT"));
    // All slots of the day come back; the practitioner test is made in the loop, as on the engine
    // side.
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
                    // finish() releases the patient query's result before the next lookup.
                    patient.finish();
                }
                benchmark::DoNotOptimize(name);
                benchmark::DoNotOptimize(phones);
                benchmark::DoNotOptimize(day.value(2).toString());
            }
            // The day query is released before the next day is bound.
            day.finish();
        }
        commit.exec();
    }
    state.counters["bookings"] = double(bookings) / qMax<double>(1, state.iterations());
}

// ---- The card lines of 1 000 patients in card order --------------------------------------------
constexpr int kScanPatients = 1000;

// Steps through windows of 1000 patient numbers, starting at 1, 1001, 2001 and so on, and wraps to
// 1 when the window after the next would pass the count. With 3500 patients the starts are 1,
// 1001, 2001, then 1 again; with fewer than 2000 every start is 1.
struct ScanWindow {
    explicit ScanWindow(const Practice &p) : patients(p.patients) {}
    int next()
    {
        const int at = start;
        start = start + 2 * kScanPatients > patients ? 1 : start + kScanPatients;
        return at;
    }
    int patients;
    int start = 1;
};

void BM_CardScan_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    // The table is opened once; only its range changes between iterations.
    Table t(p->data->dataStore(), db::rec::table);
    if (!t.open()) {
        state.SkipWithError("rec.db did not open");
        return;
    }
    ScanWindow w(*p);
    qint64 lines = 0, sum = 0;
    for (auto _ : state) {
        const int start = w.next();
        // Each new range replaces the one before it.
        t.setRange({ start }, { start + kScanPatients - 1 });
        for (bool more = t.first(); more; more = t.next()) {
            CardLine l;
            l.num = t.integer(db::rec::num);
            l.rdate = t.integer(db::rec::rdate);
            l.number = t.text(db::rec::number);
            l.text = t.text(db::rec::text);
            l.effect = t.integer(db::rec::effect);
            l.rsum = t.integer(db::rec::rsum);
            l.flags = t.integer(db::rec::flags);
            l.flagsb = t.bytes(db::rec::flagsb);
            l.marked = t.logical(db::rec::marked);
            l.tr = t.logical(db::rec::TR);
            l.bokf = t.logical(db::rec::bokf);
            // The running sum keeps the reads from being optimised away; it is printed nowhere.
            sum += t.integer(db::rec::punique) + l.rsum;
            benchmark::DoNotOptimize(l);
            ++lines;
        }
        if (t.failed()) {
            state.SkipWithError(t.lastError().toUtf8().constData());
            return;
        }
    }
    benchmark::DoNotOptimize(sum);
    // Items are all lines read over every iteration.
    state.SetItemsProcessed(lines);
}

void BM_CardScan_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    // Ordered by patient and line number, the same order the engine walks the card.
    bare::Stmt q(p->db,
        QStringLiteral("SELECT \"punique\",\"num\",\"rdate\",\"number\",\"text\",\"effect\",\"rsum\",\"flags\","
                       "\"flagsb\",\"marked\",\"TR\",\"bokf\" FROM \"rec\" WHERE \"punique\" >= ? AND \"punique\" <= ? "
                       "ORDER BY \"punique\",\"num\""));
    ScanWindow w(*p);
    qint64 lines = 0, sum = 0;
    for (auto _ : state) {
        const int start = w.next();
        q.bind(1, start).bind(2, start + kScanPatients - 1);
        while (q.step()) {
            CardLine l;
            l.num = int(q.integer(1));
            l.rdate = int(q.integer(2));
            l.number = q.text(3);
            l.text = q.text(4);
            l.effect = int(q.integer(5));
            l.rsum = int(q.integer(6));
            l.flags = int(q.integer(7));
            l.flagsb = q.bytes(8);
            l.marked = q.integer(9) != 0;
            l.tr = q.integer(10) != 0;
            l.bokf = q.integer(11) != 0;
            sum += q.integer(0) + l.rsum;
            benchmark::DoNotOptimize(l);
            ++lines;
        }
        // Checked after the loop, since step() returning false does not tell the end from an
        // error.
        const bool failed = q.failed();
        q.reset();
        if (failed) {
            state.SkipWithError("the bare scan failed");
            return;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(lines);
}

// ---- The fees of a year ------------------------------------------------------------------------
// As a settlement report reads the card: the lines of the year in date order (index rdatex2),
// each line's patient, date, procedure, amount and flags, the fees (line kinds 0 and 2) summed.
void BM_YearFees_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    Table t(p->data->dataStore(), db::rec::table);
    // Only the five fields the report needs are read.
    t.setFieldsToRead({ db::rec::punique, db::rec::rdate, db::rec::number, db::rec::rsum, db::rec::flags });
    // The range below is on this index's key, rdate, so it selects the year's lines in date order.
    t.setIndexName(db::rec::ix::rdatex2);
    if (!t.open()) {
        state.SkipWithError("rec.db did not open");
        return;
    }
    qint64 lines = 0;
    for (auto _ : state) {
        t.setRange({ p->yearStart }, { p->yearEnd });
        qint64 fees = 0;
        for (bool more = t.first(); more; more = t.next()) {
            // Bits 8 and 9 give the line kind. For example, flags 0x0200 gives kind 2 and is
            // summed, while 0x0100 gives kind 1 and is left out.
            const int kind = (t.integer(db::rec::flags) >> 8) & 3;
            if (kind == 0 || kind == 2)
                fees += t.integer(db::rec::rsum);
            ++lines;
        }
        // Each iteration's total must equal the SUM worked out in practice(), so both sides are
        // known to give the same result.
        if (t.failed() || fees != p->yearFees) {
            state.SkipWithError(t.failed() ? t.lastError().toUtf8().constData() : "the fees differ from SUM's");
            return;
        }
    }
    state.SetItemsProcessed(lines);
}

void BM_YearFees_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    bare::Stmt q(p->db,
        QStringLiteral("SELECT SUM(\"rsum\") FROM \"rec\" WHERE \"rdate\" >= ? AND \"rdate\" <= ? "
                       "AND (\"flags\" & 768) IN (0, 512)"));
    for (auto _ : state) {
        q.bind(1, p->yearStart).bind(2, p->yearEnd);
        // A missing row gives -1, which cannot equal the total stored in practice().
        const qint64 fees = q.step() ? q.integer(0) : -1;
        q.reset();
        if (fees != p->yearFees) {
            state.SkipWithError("the bare SUM failed");
            return;
        }
    }
}

// ---- Every patient in name order ----------------------------------------------------------------
// The fields of a patient list (the search's and the browse list's rows).
void BM_WalkNameOrder_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    Table t(p->data->dataStore(), db::patient::table);
    t.setFieldsToRead(
        { db::patient::punique, db::patient::name, db::patient::address0, db::patient::postcode, db::patient::id });
    // The name index gives the order a patient list shows.
    t.setIndexName(db::patient::ix::namex);
    if (!t.open()) {
        state.SkipWithError("Patient.DB did not open");
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        for (bool more = t.first(); more; more = t.next()) {
            PatientRow r;
            r.number = t.integer(db::patient::punique);
            r.name = t.text(db::patient::name);
            r.address = t.text(db::patient::address0);
            r.postcode = t.text(db::patient::postcode);
            r.kennitala = t.text(db::patient::id);
            benchmark::DoNotOptimize(r);
            ++rows;
        }
        if (t.failed()) {
            state.SkipWithError(t.lastError().toUtf8().constData());
            return;
        }
    }
    state.SetItemsProcessed(rows);
}

void BM_WalkNameOrder_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    bare::Stmt q(p->db,
        QStringLiteral("SELECT \"punique\",\"name\",\"address0\",\"postcode\",\"id\" FROM \"Patient\" "
                       "ORDER BY \"name\",\"glimra_rid\""));
    qint64 rows = 0;
    for (auto _ : state) {
        // Every iteration walks all patients; the reset after the loop rewinds the statement for
        // the next one.
        while (q.step()) {
            PatientRow r;
            r.number = int(q.integer(0));
            r.name = q.text(1);
            r.address = q.text(2);
            r.postcode = q.text(3);
            r.kennitala = q.text(4);
            benchmark::DoNotOptimize(r);
            ++rows;
        }
        const bool failed = q.failed();
        q.reset();
        if (failed) {
            state.SkipWithError("the bare walk failed");
            return;
        }
    }
    state.SetItemsProcessed(rows);
}

// ---- Every table, every record, every field ------------------------------------------------------
void BM_FullScan_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    qint64 records = 0;
    for (auto _ : state) {
        // Each table the catalogue lists, whichever store it belongs to.
        for (const TableDef &def : catalogue()) {
            Table t(&p->data->session(),
                def.folder == Folder::Data ? QStringLiteral("VORP") : QStringLiteral("LOCALDB"), def.fileName);
            QString err;
            // A table that fails to open is skipped rather than ending the run.
            if (!t.open(&err))
                continue; // a table of a later version that this store does not have
            for (t.first(); !t.eof(); t.next()) {
                // Every field the catalogue lists, read by name.
                for (const FieldDef &f : def.fields)
                    benchmark::DoNotOptimize(t.value(f.name));
                ++records;
            }
            t.close();
        }
    }
    // Records per iteration; with one iteration this is the total.
    state.counters["records"] = double(records) / qMax<double>(1, state.iterations());
}

// Every stored field of every record in key order, each value in the type its column holds.
void BM_FullScan_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    qint64 records = 0;
    for (auto _ : state) {
        for (const TableDef &def : catalogue()) {
            // A table whose store is missing or lacks it is skipped, as on the engine side.
            Store *s = def.folder == Folder::Data ? p->data->dataStore() : p->data->localStore();
            if (!s || !s->hasTable(def.fileName))
                continue;
            const QSet<QString> &have = s->columnsOf(def);
            QStringList cols;
            // A field the store has no column for is selected as NULL, so column i always stands
            // for field i. For fields a, b and c with b missing, the list is "a",NULL,"c".
            for (const FieldDef &f : def.fields)
                cols << (have.contains(f.name.toLower()) ? s->dialect().quoteName(f.name) : QStringLiteral("NULL"));
            QStringList key = def.primaryKey;
            // Key order is the primary key, then the auto-increment field, or the row id column
            // when there is none, to break ties.
            key << (def.autoIncField().isEmpty() ? QString::fromLatin1(kRowIdColumn) : def.autoIncField());
            for (QString &k : key)
                k = s->dialect().quoteName(k);
            // The statement is prepared inside the timed loop, once per table.
            bare::Stmt q(def.folder == Folder::Data ? p->db : p->local,
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(cols.join(QLatin1Char(',')), s->dialect().quoteName(def.sqlName()),
                        key.join(QLatin1Char(','))));
            const int n = int(def.fields.size());
            bare::AnyValue v;
            while (q.step()) {
                for (int i = 0; i < n; ++i) {
                    // One AnyValue is reused; each column overwrites only the member its storage
                    // class selects.
                    bare::readAny(q, i, &v);
                    benchmark::DoNotOptimize(v);
                }
                ++records;
            }
        }
    }
    state.counters["records"] = double(records) / qMax<double>(1, state.iterations());
}

} // namespace

BENCHMARK(BM_Open_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open_Bare)->Unit(benchmark::kMicrosecond);
// A fixed 200 iterations, each followed by an untimed undo.
BENCHMARK(BM_CardAppend_Engine)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_CardAppend_Bare)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_DiaryWeek_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiaryWeek_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardScan_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardScan_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearFees_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearFees_Bare)->Unit(benchmark::kMillisecond);
// Whole-table walks run a fixed, small number of times.
BENCHMARK(BM_WalkNameOrder_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkNameOrder_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);
// A single pass over both stores.
BENCHMARK(BM_FullScan_Engine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FullScan_Bare)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The application object exists for the whole run, before any benchmark opens a store.
    QCoreApplication app(argc, argv);
    // Initialize takes the benchmark library's own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The practice is released here, while the application object still exists.
    g_practice.reset();
    return 0;
}
