/*
 * Reads and writes the diary booking table, the patient register and the stamp table for the day
 * window. Reads (readRecords, readWeek, nextAppointment, patientBookings, patient) build
 * StoredBooking, WeekBuffer and PatientInfo values from prepared queries, mostly through
 * forEachRow. The booking writes (setslots, updateFlags, clearSmsMarks, toggleHoliday) go through
 * runWrite, which holds one UnitOfWork. Inside it, the work first checks the stored rows against
 * what the caller saw and then writes; after that, each touched patient's next-appointment date is
 * recomputed and the stamp is advanced, all before the commit. Only after a commit does announce
 * update the open patient and emit through diaryEvents, so no listener hears of a write that was
 * given back.
 */
#include "diary/diarystore.h"

#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "datastore/unitofwork.h"
#include "foundation/dates.h"
#include "patients/openpatient.h"
#include "settings/settings.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <limits>

namespace glimra::diary {

namespace {

// Turns the UTF-8 literals of the messages here, which carry non-ASCII letters, into QString.
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Names are quoted by the store's dialect, so the same SQL text serves each backend; tableName
// looks up the logical table to get its SQL name.
QString quoted(const Store &store, const QString &name) { return store.dialect().quoteName(name); }
QString tableName(const Store &store, const QString &table) { return quoted(store, findTable(table)->sqlName()); }

// Runs a prepared read and hands every row to take; a row that cannot be read fails the whole
// read (the rows taken so far are no answer).
bool forEachRow(Store &store, const QString &sql, const QVariantList &binds,
    const std::function<void(const QSqlQuery &)> &take, QString *error)
{
    // The query comes from the store and is not deleted here; finish() on every return path ends
    // its active result so that the prepared query can be run again.
    QSqlQuery *q = store.prepared(sql, error);
    if (!q)
        return false;
    // Binds are positional, in the order of the ? marks in sql.
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds[i]);
    if (!q->exec()) {
        *error = store.describe(q->lastError());
        q->finish();
        return false;
    }
    while (q->next())
        take(*q);
    // A fetch error also ends the next() loop, just as the last row does; lastError tells the two
    // apart.
    const bool ok = !q->lastError().isValid();
    if (!ok)
        *error = store.describe(q->lastError());
    q->finish();
    return ok;
}

// The booking columns of a read, in StoredBooking's order.
QString bookingColumns(const Store &s, const QString &prefix)
{
    // bookingFrom reads by position, so db::dagbok::all must list the columns in its order (dags,
    // slot, uniq, flags, len, text, gefid). prefix qualifies each column with an alias such as
    // "d." for the joined week read.
    QStringList cols;
    for (const Name &n : db::dagbok::all)
        cols << prefix + quoted(s, n);
    return cols.join(QStringLiteral(", "));
}

// at is the index of the first booking column, so the seven booking values can be read from a row
// that has more columns after them.
StoredBooking bookingFrom(const QSqlQuery &q, int at = 0)
{
    StoredBooking b;
    b.dags = q.value(at).toInt();
    b.slot = q.value(at + 1).toInt();
    b.uniq = q.value(at + 2).toInt();
    b.flags = q.value(at + 3).toInt();
    b.len = q.value(at + 4).toInt();
    b.text = q.value(at + 5).toString();
    b.gefid = q.value(at + 6).toInt();
    return b;
}

// Position and given date are not compared. Texts are compared trimmed, so whitespace at their
// ends never counts as a change by another workstation.
bool sameBooking(const StoredBooking &stored, const StoredBooking &seen)
{
    return stored.uniq == seen.uniq && stored.len == seen.len && stored.flags == seen.flags
        && stored.text.trimmed() == seen.text.trimmed();
}

// Linear search on the stored slot key (the kodaslot code, not the day's slot index). The pointer
// points into records and is valid only while that list lives.
const StoredBooking *startingAt(const QList<StoredBooking> &records, int key)
{
    for (const StoredBooking &b : records)
        if (b.slot == key)
            return &b;
    return nullptr;
}

} // namespace

// The refusal texts shown when a write finds the book changed since the user saw it: a slot taken
// (with the time of the first clashing slot), a booking changed, or a booking deleted.
QString refusedTakenText(const QString &time)
{
    return tr8("Tíminn kl. %1 var bókaður á annarri útstöð á meðan.\r\nEkkert var vistað; dagbókin sýnir nú "
               "stöðuna eins og hún er.")
        .arg(time);
}

QString refusedChangedText()
{
    return tr8("Bókuninni var breytt á annarri útstöð á meðan.\r\nEkkert var vistað; dagbókin sýnir nú stöðuna "
               "eins og hún er.");
}

QString refusedGoneText()
{
    return tr8("Bókuninni var eytt á annarri útstöð á meðan.\r\nEkkert var vistað; dagbókin sýnir nú stöðuna "
               "eins og hún er.");
}

// A slot out of range or free gives free(). Any other slot is traced back to its booking's first
// slot with firstSlot, so every slot of one booking gives the same snapshot, which writeOne and
// updateFlags later compare with sameBooking.
SlotSeen SlotSeen::at(const DayBuffer &day, int s)
{
    if (s < 0 || s >= int(day.recs.size()) || day.recs[size_t(s)].isFree())
        return free();
    const int first = day.recs[size_t(s)].firstSlot(s);
    const SlotRec &r = day.recs[size_t(first)];
    StoredBooking b;
    b.uniq = r.patient;
    b.len = r.length;
    b.flags = r.flags;
    b.text = r.text;
    b.gefid = r.given;
    return of(b);
}

// One DiaryEvents shared by every store; announce emits through it.
DiaryEvents &diaryEvents()
{
    static DiaryEvents *events = new DiaryEvents; // lives for the whole run
    return *events;
}

DiaryStore::DiaryStore(TDataForm &data) : m_data(data) {}

// ---- Reading ------------------------------------------------------------------------------------

Result<QList<StoredBooking>> DiaryStore::readRecords(const SchedulerConfig &config, int first, int last, int laekn)
{
    // The practitioner's key range limits the read to that practitioner, because the slot key
    // itself codes the practitioner. Both bounds are inclusive, so first == last reads one day,
    // which is how the writes use it; rows come ordered by day, then key.
    Store *s = m_data.dataStore();
    if (!s)
        return Result<QList<StoredBooking>>::failure(tr8("Gögnin eru ekki opin."));
    const SlotRange range = practitionerSlots(config, laekn);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %3 <= ? AND %4 >= ? AND %4 <= ? "
                                       "ORDER BY %3, %4")
                            .arg(bookingColumns(*s, QString()), tableName(*s, db::dagbok::table),
                                quoted(*s, db::dagbok::Dags), quoted(*s, db::dagbok::Slot));
    QList<StoredBooking> out;
    QString err;
    if (!forEachRow(
            *s, sql, { first, last, range.first, range.last }, [&](const QSqlQuery &q) { out.append(bookingFrom(q)); },
            &err))
        return Result<QList<StoredBooking>>::failure(err);
    return out;
}

Result<WeekBuffer> DiaryStore::readWeek(const SchedulerConfig &config, int weekStart, int laekn)
{
    // Every day starts as an empty day of the configuration, so days and slots with no rows still
    // have all their slots.
    WeekBuffer week;
    week.weekStart = weekStart;
    week.laekn = laekn;
    for (DayBuffer &d : week.days)
        d = emptyDay(config);
    QString err;
    // The joined read and the stamp read run inside the same UnitOfWork::run, and a failure in
    // either discards the whole week.
    const bool ok = UnitOfWork::run(
        m_data,
        [&] {
            Store *s = m_data.dataStore();
            const SlotRange range = practitionerSlots(config, laekn);
            // One read: the week's bookings of the practitioner in key order, each with what it
            // shows of its patient.
            static const Name patientFields[] = { db::patient::punique, db::patient::name, db::patient::id,
                db::patient::gender, db::patient::address0, db::patient::gsm, db::patient::hphone, db::patient::wphone,
                db::patient::guardian };
            QStringList pcols;
            for (const Name &n : patientFields)
                pcols << QStringLiteral("p.") + quoted(*s, n);
            const QString sql
                = QStringLiteral("SELECT %1, %2 FROM %3 d LEFT JOIN %4 p ON p.%5 = d.%6 "
                                 "WHERE d.%7 >= ? AND d.%7 <= ? AND d.%8 >= ? AND d.%8 <= ? ORDER BY d.%7, d.%8")
                      .arg(bookingColumns(*s, QStringLiteral("d.")), pcols.join(QStringLiteral(", ")),
                          tableName(*s, db::dagbok::table), tableName(*s, db::patient::table),
                          quoted(*s, db::patient::punique), quoted(*s, db::dagbok::Uniq), quoted(*s, db::dagbok::Dags),
                          quoted(*s, db::dagbok::Slot));
            const bool read = forEachRow(
                *s, sql, { weekStart, weekStart + 6, range.first, range.last },
                [&](const QSqlQuery &q) {
                    const StoredBooking b = bookingFrom(q);
                    PatientInfo p;
                    // Column 7 is p.punique, the first patient column after the seven booking
                    // columns. NULL there means the left join matched no patient row for the
                    // booking's uniq.
                    p.found = !q.isNull(7);
                    if (p.found) {
                        p.name = q.value(8).toString();
                        p.kennitala = q.value(9).toString();
                        const QByteArray g = q.value(10).toByteArray();
                        // Gender is read as bytes; its first byte, taken as unsigned, is the
                        // value, and an empty value gives 0.
                        p.gender = g.isEmpty() ? 0 : int(quint8(g[0]));
                        p.address = q.value(11).toString();
                        p.gsm = q.value(12).toString();
                        p.hphone = q.value(13).toString();
                        p.wphone = q.value(14).toString();
                        p.guardian = q.value(15).toString();
                    }
                    // Example: with weekStart 1000, a row of day 1003 fills days[3]; a row outside
                    // 0..6 is dropped.
                    const int dow = b.dags - weekStart;
                    if (dow >= 0 && dow < 7)
                        loadrec(week.days[size_t(dow)], config, laekn, b, p);
                },
                &err);
            if (!read)
                return false;
            // The stamp is read after the rows and stored with the week, so a later stamp above it
            // shows that a write happened since the read.
            const Result<qint64> st = readStamp();
            if (!st) {
                err = st.error();
                return false;
            }
            week.stamp = *st;
            return true;
        },
        false);
    if (!ok)
        return Result<WeekBuffer>::failure(err);
    return week;
}

// MAX over an empty table is NULL, which toLongLong makes 0, so the stamp is 0 until the first
// counted write.
Result<qint64> DiaryStore::readStamp()
{
    Store *s = m_data.dataStore();
    if (!s)
        return Result<qint64>::failure(tr8("Gögnin eru ekki opin."));
    qint64 stamp = 0;
    QString err;
    const QString sql = QStringLiteral("SELECT MAX(%1) FROM %2")
                            .arg(quoted(*s, db::diarystamp::Stamp), tableName(*s, db::diarystamp::table));
    if (!forEachRow(
            *s, sql, {}, [&](const QSqlQuery &q) { stamp = q.value(0).toLongLong(); }, &err))
        return Result<qint64>::failure(err);
    return stamp;
}

Result<qint64> DiaryStore::stamp() { return readStamp(); }

// Earliest day, from today on, with a booking row for uniq. MIN gives NULL when there is none, and
// then -1 is returned.
Result<int> DiaryStore::nextAppointment(int uniq)
{
    Store *s = m_data.dataStore();
    if (!s)
        return Result<int>::failure(tr8("Gögnin eru ekki opin."));
    int day = -1;
    QString err;
    const QString sql
        = QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ? AND %1 >= ?")
              .arg(quoted(*s, db::dagbok::Dags), tableName(*s, db::dagbok::table), quoted(*s, db::dagbok::Uniq));
    if (!forEachRow(
            *s, sql, { uniq, Day_today() },
            [&](const QSqlQuery &q) {
                if (!q.isNull(0))
                    day = q.value(0).toInt();
            },
            &err))
        return Result<int>::failure(err);
    return day;
}

// All of the patient's rows, past days included, ordered by day and then key.
Result<QList<StoredBooking>> DiaryStore::patientBookings(int uniq)
{
    Store *s = m_data.dataStore();
    if (!s)
        return Result<QList<StoredBooking>>::failure(tr8("Gögnin eru ekki opin."));
    QList<StoredBooking> out;
    QString err;
    const QString sql
        = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4, %5")
              .arg(bookingColumns(*s, QString()), tableName(*s, db::dagbok::table), quoted(*s, db::dagbok::Uniq),
                  quoted(*s, db::dagbok::Dags), quoted(*s, db::dagbok::Slot));
    const bool ok = UnitOfWork::run(
        m_data,
        [&] {
            return forEachRow(
                *s, sql, { uniq }, [&](const QSqlQuery &q) { out.append(bookingFrom(q)); }, &err);
        },
        false);
    if (!ok)
        return Result<QList<StoredBooking>>::failure(err);
    return out;
}

// warnFlag is zeroed first, so it stays 0 when the read fails or the patient is not found. A
// missing patient is a success with found false.
Result<PatientInfo> DiaryStore::patient(int uniq, int *warnFlag)
{
    PatientInfo p;
    if (warnFlag)
        *warnFlag = 0;
    Table t(m_data.dataStore(), db::patient::table);
    t.setFieldsToRead({ db::patient::name, db::patient::id, db::patient::gender, db::patient::address0,
        db::patient::gsm, db::patient::hphone, db::patient::wphone, db::patient::guardian, db::patient::warn_flag });
    QString err;
    bool found = false;
    const bool ok = UnitOfWork::run(
        m_data,
        [&] {
            if (!t.open(&err))
                return false;
            found = t.findKey({ uniq }, &err);
            // findKey returns false both for "not found" and for an error; failed() separates
            // them, and only an error fails the run.
            return !t.failed();
        },
        false);
    if (!ok)
        return Result<PatientInfo>::failure(err);
    if (!found)
        return p;
    p.found = true;
    p.name = t.text(db::patient::name);
    p.kennitala = t.text(db::patient::id);
    const QByteArray g = t.bytes(db::patient::gender);
    p.gender = g.isEmpty() ? 0 : int(quint8(g[0]));
    p.address = t.text(db::patient::address0);
    p.gsm = t.text(db::patient::gsm);
    p.hphone = t.text(db::patient::hphone);
    p.wphone = t.text(db::patient::wphone);
    p.guardian = t.text(db::patient::guardian);
    if (warnFlag)
        *warnFlag = t.integer(db::patient::warn_flag);
    return p;
}

// ---- Writing ------------------------------------------------------------------------------------

bool DiaryStore::deleteAt(int dag, int key, QString *error)
{
    // A record that is not there counts as deleted unless the lookup itself failed, so deleting
    // twice does no harm.
    Table t(m_data.dataStore(), db::dagbok::table);
    if (!t.open(error))
        return false;
    if (!t.findKey({ dag, key }, error))
        return !t.failed(); // already gone
    return t.deleteRecord(error);
}

bool DiaryStore::recomputeNextDate(int uniq, NextAppointment *out, QString *error)
{
    // out is filled before the register lookup, so announce gets the day even for a patient with
    // no register row. With no booking ahead, day is -1 and that is what next_date gets.
    const Result<int> next = nextAppointment(uniq);
    if (!next) {
        *error = next.error();
        return false;
    }
    out->uniq = uniq;
    out->day = *next;
    Table p(m_data.dataStore(), db::patient::table);
    p.setFieldsToRead({ db::patient::next_date });
    if (!p.open(error))
        return false;
    if (!p.findKey({ uniq }, error))
        return !p.failed(); // the patient is not in the register: nothing to keep
    // The record is written only when next_date differs, so an unchanged date costs no edit.
    if (p.integer(db::patient::next_date) == out->day)
        return true;
    return p.edit(error) && p.setValue(db::patient::next_date, out->day, error) && p.post(error);
}

bool DiaryStore::advanceStamp(qint64 *stamp, QString *error)
{
    Store *s = m_data.dataStore();
    // The new stamp is the highest one plus one (41 gives 42).
    const Result<qint64> now = readStamp();
    if (!now) {
        *error = now.error();
        return false;
    }
    QList<QVariantList> rows;
    if (!s->exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName(*s, db::diarystamp::table)), {}, error, &rows))
        return false;
    *stamp = *now + 1;
    // A table with no rows gets one appended; otherwise every row takes the new stamp and has its
    // row-version column raised by one. A count query that returns no rows also reads as 0 here.
    if (rows.value(0).value(0).toInt() == 0) {
        Table t(s, db::diarystamp::table);
        if (!t.open(error) || !t.append(error) || !t.setValue(db::diarystamp::Stamp, *stamp, error) || !t.post(error))
            return false;
    } else if (!s->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %3 + 1")
                            .arg(tableName(*s, db::diarystamp::table), quoted(*s, db::diarystamp::Stamp),
                                quoted(*s, QString::fromLatin1(kRowVersionColumn))),
                   { *stamp }, error)) {
        return false;
    }
    // The other workstations on a server hear of it when the unit is stored (a notice sent in a
    // unit that is given back is never delivered).
    if (s->dialect().backend() == Backend::PostgreSQL
        && !s->exec(QStringLiteral("SELECT pg_notify(?, ?)"),
            { QString::fromLatin1(kDiaryChannel), QString::number(*stamp) }, error))
        return false;
    return true;
}

// Only the open patient whose number matches gets the new date; a day of 0 or less (-1: none
// ahead) is shown as 0. A stamp of -1 skips bookChanged, because no booking was written.
void DiaryStore::announce(const QList<NextAppointment> &dates, qint64 stamp)
{
    OpenPatient &open = openPatient();
    for (const NextAppointment &n : dates) {
        if (open.isOpen() && open.number() == n.uniq) {
            OpenPatientValues v = open.values();
            v.nextAppointment = n.day > 0 ? n.day : 0;
            open.setOpened(v, false);
        }
        emit diaryEvents().nextAppointmentChanged(n.uniq, n.day);
    }
    if (stamp >= 0)
        emit diaryEvents().bookChanged(stamp);
}

// The order of steps is lock, work, recompute the dates, advance the stamp, commit, announce. A
// failure at any step before the commit leaves the unit uncommitted and reports written as 0.
WriteOutcome DiaryStore::runWrite(const std::function<bool(QList<int> *, WriteOutcome *)> &work)
{
    WriteOutcome out;
    if (!m_data.dataStore()) {
        out.kind = WriteOutcome::Failed;
        out.message = tr8("Gögnin eru ekki opin.");
        return out;
    }
    UnitOfWork unit(m_data);
    if (!unit.locked()) {
        out.kind = WriteOutcome::Failed; // laesa has said why
        return out;
    }
    QList<int> patients;
    if (!work(&patients, &out)) {
        unit.rollback();
        // A work that returns false while out.kind still says Stored is reported as Failed, so a
        // false never reads as success.
        if (out.kind == WriteOutcome::Stored)
            out.kind = WriteOutcome::Failed;
        out.written = 0;
        return out;
    }
    // When nothing was written (a delete of a slot already free, flags already as asked), the unit
    // is committed without recomputing dates, moving the stamp or announcing, so other
    // workstations are not told to read again.
    if (out.written == 0) {
        unit.commit();
        return out;
    }
    QList<NextAppointment> dates;
    QSet<int> done;
    // patients may hold duplicates and negative values (such as the free or blocked owner of a
    // replaced record); each real patient is recomputed once.
    for (int uniq : std::as_const(patients)) {
        if (uniq < 0 || done.contains(uniq))
            continue;
        done.insert(uniq);
        NextAppointment n;
        if (!recomputeNextDate(uniq, &n, &out.message)) {
            out.kind = WriteOutcome::Failed;
            out.written = 0;
            return out; // given back by the unit
        }
        dates.append(n);
    }
    qint64 stamp = 0;
    if (!advanceStamp(&stamp, &out.message)) {
        out.kind = WriteOutcome::Failed;
        out.written = 0;
        return out;
    }
    if (!unit.commit()) {
        out.kind = WriteOutcome::Failed; // aflaesa has said why
        out.message.clear();
        out.written = 0;
        return out;
    }
    // Listeners are told only here, after the commit succeeded.
    announce(dates, stamp);
    return out;
}

// Each write reads its day again inside the lock. expandDay gives the per-slot view for the
// overlap checks, and there is the record that starts exactly at the write's key, if any.
bool DiaryStore::writeOne(const SchedulerConfig &config, const SlotWrite &w, QList<int> *patients, WriteOutcome *out)
{
    auto refuse = [out](const QString &why) {
        out->kind = WriteOutcome::Refused;
        out->message = why;
        return false;
    };
    auto failWith = [out](const QString &why) {
        out->kind = WriteOutcome::Failed;
        out->message = why;
        return false;
    };
    const int slotsPerDay = config.slotsPerDay();
    const int key = kodaslot(config, w.laekn, w.slot);
    // The message numbers the practitioner from 1, as the user sees it.
    if (key < 0 || w.laekn < 0 || w.laekn >= kPractitioners || w.slot < 0 || w.slot >= slotsPerDay)
        return failWith(tr8("Tími utan dagbókarinnar (læknir %1, tími %2).").arg(w.laekn + 1).arg(w.slot));
    const Result<QList<StoredBooking>> records = readRecords(config, w.dag, w.dag, w.laekn);
    if (!records)
        return failWith(records.error());
    const DayBuffer day = expandDay(config, w.laekn, *records);
    const StoredBooking *there = startingAt(*records, key);
    QString err;

    // Delete: nothing there is a success without a write, unless a booking was seen (then it is
    // gone). A record where the user saw a free slot is a taken slot, and a seen booking that
    // differs is a change. A seen value that is neither Free nor Booking skips the comparison.
    if (w.uniq == kFree) {
        if (!there)
            return w.seen.kind == SlotSeen::Booking ? refuse(refusedGoneText()) : true;
        if (w.seen.kind == SlotSeen::Free)
            return refuse(refusedTakenText(slottimi(config, w.slot)));
        if (w.seen.kind == SlotSeen::Booking && !sameBooking(*there, w.seen.booking))
            return refuse(refusedChangedText());
        if (!deleteAt(w.dag, key, &err))
            return failWith(err);
        // The removed booking's patient is queued so that runWrite recomputes its next date.
        patients->append(there->uniq);
        ++out->written;
        return true;
    }

    // len is clamped to 1..kMaxLen and the checks stop at the day's end. Example: with 32 slots a
    // day, slot 30 and len 4 check only slots 30 and 31, while length 4 is stored.
    const int len = qBound(1, w.len, kMaxLen);
    const int end = qMin(w.slot + len, slotsPerDay);
    if (w.seen.kind == SlotSeen::Free) {
        // A slot seen as free must still be free over the whole new span.
        for (int i = w.slot; i < end; ++i)
            if (!day.recs[size_t(i)].isFree())
                return refuse(refusedTakenText(slottimi(config, i)));
    } else if (w.seen.kind == SlotSeen::Booking) {
        if (!there)
            return refuse(refusedGoneText());
        if (!sameBooking(*there, w.seen.booking))
            return refuse(refusedChangedText());
        // An edit may grow. Slots within the old length are the booking's own; beyond them, any
        // other booking refuses. Example: old length 2 at slot 5, new length 4: slots 5 and 6 are
        // skipped, and 7 and 8 must be free.
        for (int i = w.slot; i < end; ++i) {
            if (i < w.slot + there->len)
                continue; // its own slots, whatever stored data overlaps them
            const SlotRec &r = day.recs[size_t(i)];
            if (!r.isFree() && !(r.patient == there->uniq && r.firstSlot(i) == w.slot))
                return refuse(refusedTakenText(slottimi(config, i)));
        }
    }

    // geymaslot: the record at the key is changed, or a new one is made (dated today).
    Table t(m_data.dataStore(), db::dagbok::table);
    if (!t.open(&err))
        return failWith(err);
    // An existing record at the key is edited and keeps its given date; only a new record gets
    // gefid set to today.
    const bool found = t.findKey({ w.dag, key }, &err);
    if (t.failed())
        return failWith(err);
    bool ok = found ? t.edit(&err)
                    : t.append(&err) && t.setValue(db::dagbok::Dags, w.dag, &err)
            && t.setValue(db::dagbok::Slot, key, &err) && t.setValue(db::dagbok::gefid, Day_today(), &err);
    ok = ok && t.setValue(db::dagbok::Uniq, w.uniq, &err) && t.setValue(db::dagbok::Flags, w.flags, &err)
        && t.setValue(db::dagbok::Texti, w.text, &err) && t.setValue(db::dagbok::Len, len, &err) && t.post(&err);
    if (!ok) {
        // cancel() takes the table out of edit or append mode before the failure returns and the
        // unit is given back.
        t.cancel();
        return failWith(err);
    }
    // A replaced owner is queued alongside the new patient; a new record queues only the new one,
    // and negative owners are skipped later in runWrite.
    if (found) {
        const int before = there ? there->uniq : kFree;
        if (before != w.uniq)
            patients->append(before);
    }
    patients->append(w.uniq);
    ++out->written;
    return true;
}

WriteOutcome DiaryStore::setslot(const SchedulerConfig &config, const SlotWrite &write)
{
    // A single write goes through setslots so that it gets the same unit, checks and stamp.
    return setslots(config, { write });
}

WriteOutcome DiaryStore::setslots(const SchedulerConfig &config, const QList<SlotWrite> &writes)
{
    return runWrite([&](QList<int> *patients, WriteOutcome *out) {
        // Writes are applied in order in one unit; the first refusal or failure stops the loop and
        // the unit gives back all of them, so a move is stored whole or not at all.
        for (const SlotWrite &w : writes)
            if (!writeOne(config, w, patients, out))
                return false;
        return true;
    });
}

// No patient is queued here, because flags do not change the next date.
WriteOutcome DiaryStore::updateFlags(
    const SchedulerConfig &config, int dag, int laekn, int slot, const SlotSeen &seen, int setBits, int clearBits)
{
    return runWrite([&](QList<int> *, WriteOutcome *out) {
        const int key = kodaslot(config, laekn, slot);
        const Result<QList<StoredBooking>> records = readRecords(config, dag, dag, laekn);
        if (!records) {
            out->kind = WriteOutcome::Failed;
            out->message = records.error();
            return false;
        }
        const StoredBooking *there = startingAt(*records, key);
        // Without a seen booking, the only check is that a record starts at the key.
        if (!there || (seen.kind == SlotSeen::Booking && !sameBooking(*there, seen.booking))) {
            out->kind = WriteOutcome::Refused;
            out->message = there ? refusedChangedText() : refusedGoneText();
            return false;
        }
        // Set before clear, so a bit in both ends up cleared. Example: flags 0101, set 0010, clear
        // 0100 gives 0011.
        const int flags = (there->flags | setBits) & ~clearBits;
        // No change is a success with written 0, so the stamp does not move.
        if (flags == there->flags)
            return true;
        Table t(m_data.dataStore(), db::dagbok::table);
        QString err;
        if (!t.open(&err) || !t.findKey({ dag, key }, &err) || !t.edit(&err)
            || !t.setValue(db::dagbok::Flags, flags, &err) || !t.post(&err)) {
            out->kind = WriteOutcome::Failed;
            out->message = err;
            return false;
        }
        ++out->written;
        return true;
    });
}

WriteOutcome DiaryStore::clearSmsMarks(const SchedulerConfig &config, int dag, int laekn, int *count)
{
    *count = 0;
    WriteOutcome r = runWrite([&](QList<int> *, WriteOutcome *out) {
        const Result<QList<StoredBooking>> records = readRecords(config, dag, dag, laekn);
        if (!records) {
            out->kind = WriteOutcome::Failed;
            out->message = records.error();
            return false;
        }
        Table t(m_data.dataStore(), db::dagbok::table);
        QString err;
        if (!t.open(&err)) {
            out->kind = WriteOutcome::Failed;
            out->message = err;
            return false;
        }
        const int slotsPerDay = config.slotsPerDay();
        for (const StoredBooking &b : *records) {
            const int s = slotnr(config, b.slot);
            // Only real patients' bookings (uniq > 0) that carry both FlagSendSms and FlagSmsSent
            // qualify, and they lose FlagSmsSent only. Keys outside the day's slots or of another
            // practitioner are skipped.
            if (s < 0 || s >= slotsPerDay || slotlaekn(config, b.slot) != laekn || b.uniq <= 0
                || (b.flags & (FlagSendSms | FlagSmsSent)) != (FlagSendSms | FlagSmsSent))
                continue;
            if (!t.findKey({ dag, b.slot }, &err) || !t.edit(&err)
                || !t.setValue(db::dagbok::Flags, b.flags & ~FlagSmsSent, &err) || !t.post(&err)) {
                out->kind = WriteOutcome::Failed;
                out->message = err;
                return false;
            }
            ++out->written;
        }
        return true;
    });
    if (r.ok())
        *count = r.written;
    return r;
}

WriteOutcome DiaryStore::toggleHoliday(const SchedulerConfig &config, int dag, int laekn)
{
    // Slots holding a patient (value >= 0) are left alone. Runs of free slots become blocked
    // records, and runs of any other negative value have their blocked records deleted, so the
    // toggle turns free into blocked and blocked back into free.
    return runWrite([&](QList<int> *, WriteOutcome *out) {
        auto failWith = [out](const QString &why) {
            out->kind = WriteOutcome::Failed;
            out->message = why;
            return false;
        };
        const Result<QList<StoredBooking>> records = readRecords(config, dag, dag, laekn);
        if (!records)
            return failWith(records.error());
        const DayBuffer day = expandDay(config, laekn, *records);
        Table t(m_data.dataStore(), db::dagbok::table);
        QString err;
        if (!t.open(&err))
            return failWith(err);
        const int count = int(day.recs.size());
        int s = 0;
        while (s < count) {
            const int value = day.recs[size_t(s)].patient;
            if (value >= 0) {
                ++s;
                continue;
            }
            int end = s;
            // A run grows while the next slot holds the same value.
            while (end + 1 < count && day.recs[size_t(end + 1)].patient == value)
                ++end;
            if (value == kFree) {
                // One blocked booking for the run, in pieces of at most the longest booking.
                for (int start = s; start <= end; start += kMaxLen) {
                    const int key = kodaslot(config, laekn, start);
                    const bool found = t.findKey({ dag, key }, &err); // a record of patient -1 there
                    if (t.failed())
                        return failWith(err);
                    bool ok = found ? t.edit(&err)
                                    : t.append(&err) && t.setValue(db::dagbok::Dags, dag, &err)
                            && t.setValue(db::dagbok::Slot, key, &err)
                            && t.setValue(db::dagbok::gefid, Day_today(), &err);
                    ok = ok && t.setValue(db::dagbok::Uniq, kBlocked, &err) && t.setValue(db::dagbok::Flags, 0, &err)
                        && t.setValue(db::dagbok::Texti, QString(), &err)
                        && t.setValue(db::dagbok::Len, qMin(kMaxLen, end - start + 1), &err) && t.post(&err);
                    if (!ok) {
                        t.cancel();
                        return failWith(err);
                    }
                    ++out->written;
                }
            } else {
                // Every blocked booking that starts in the run, not only the first.
                for (const StoredBooking &b : *records) {
                    const int first = slotnr(config, b.slot);
                    if (b.uniq != kBlocked || first < s || first > end)
                        continue;
                    if (!t.findKey({ dag, b.slot }, &err) || !t.deleteRecord(&err))
                        return failWith(err);
                    ++out->written;
                }
            }
            // The next run starts after this one, whichever branch ran.
            s = end + 1;
        }
        return true;
    });
}

// A negative uniq returns a default NextAppointment without touching the store. Otherwise the date
// is recomputed in its own unit and announced with stamp -1, so the stamp does not move and no
// bookChanged is sent; a failure to lock returns an empty message.
Result<NextAppointment> DiaryStore::setnextdate(int uniq)
{
    NextAppointment n;
    if (uniq < 0)
        return n;
    QString err;
    bool ok = false;
    {
        UnitOfWork unit(m_data);
        if (!unit.locked())
            return Result<NextAppointment>::failure(QString()); // laesa has said why
        ok = recomputeNextDate(uniq, &n, &err) && unit.commit();
    }
    if (!ok)
        return Result<NextAppointment>::failure(err);
    announce({ n }, -1);
    return n;
}

} // namespace glimra::diary
