#pragma once
// The appointment book's table dagbok.DB: reading a practitioner's week with every booking's
// patient, and every write of the book, each one unit of work under the folder lock.
//
// A write decides on the book as it is stored when the unit runs, never on a week buffer read
// earlier: the caller says what it saw at the slot (SlotSeen), and a write whose slot another
// workstation took, changed or emptied meanwhile is refused with a message that says so and
// changes nothing. Two workstations booking the same slot at once: the folder lock orders their
// units, the first stores, the second is refused.
//
// Every unit that writes the book raises the book's change stamp (DiaryStamp.DB) in the same
// unit, and on a server also notifies the other workstations (kDiaryChannel), so that they read
// their week again; a read takes the stamp with the week.
#include "diary/weekbuffer.h"
#include "foundation/result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace glimra {

class TDataForm;
class Store;

namespace diary {

// The notification channel of the book's changes on a PostgreSQL server.
inline constexpr const char *kDiaryChannel = "glimra_dagbok";

// What the user saw at a slot when asking for a write there.
struct SlotSeen {
    enum Kind {
        Unchecked, // no check: the write is done whatever is stored (the book's own steps)
        Free, // the slots were free: they must still be
        Booking, // this booking started there: it must still, unchanged
    };
    Kind kind = Unchecked;
    StoredBooking booking; // Booking: its uniq, len, flags and text as shown

    static SlotSeen free() { return { Free, {} }; }
    static SlotSeen of(const StoredBooking &b) { return { Booking, b }; }
    // The booking whose first slot is slot s of the day, as the buffer shows it.
    static SlotSeen at(const DayBuffer &day, int s);
};

// One store or delete (setslot): patient uniq (-1 deletes the booking that starts at the slot,
// -2 blocks the slots) for len slots from slot s of practitioner laekn on day dag.
struct SlotWrite {
    int dag = 0;
    int laekn = 0;
    int slot = 0;
    int uniq = kFree;
    int len = 1;
    int flags = 0;
    QString text;
    SlotSeen seen;
};

struct WriteOutcome {
    enum Kind { Stored, Refused, Failed };
    Kind kind = Stored;
    // Refused: what another workstation did, for the user; Failed: the engine's message (the
    // folder lock's refusal has been shown already when the message is empty).
    QString message;
    int written = 0; // records stored or deleted
    bool ok() const { return kind == Stored; }
};

// The next appointment a patient has (next_date): the earliest booking on or after today, -1
// when there is none.
struct NextAppointment {
    int uniq = -1;
    int day = -1;
};

// The book's notices to the rest of the program: the card shows the open patient's next
// appointment, and windows that show bookings read them again.
class DiaryEvents : public QObject {
    Q_OBJECT
signals:
    // A patient's next_date was recomputed (after the unit was stored).
    void nextAppointmentChanged(int uniq, int day);
    // This workstation stored a change of the book.
    void bookChanged(qint64 stamp);
};
DiaryEvents &diaryEvents();

class DiaryStore {
public:
    explicit DiaryStore(TDataForm &data);

    // loadweek's read: the seven days from weekStart (a Sunday) of practitioner laekn, every
    // booking expanded with its patient (one read), and the change stamp, in one unit of work.
    Result<WeekBuffer> readWeek(const SchedulerConfig &config, int weekStart, int laekn);
    // The records of practitioner laekn's days first..last, in key order (inside a unit when one
    // is running). A failed read is an error, never an empty day.
    Result<QList<StoredBooking>> readRecords(const SchedulerConfig &config, int first, int last, int laekn);

    // The book's change stamp, read without the folder lock (the refresh check). 0 for a book
    // that was never written by a workstation that keeps it.
    Result<qint64> stamp();

    // setslot: one store or delete, checked against what is stored (see SlotSeen). The patient
    // that was there and the new one get their next_date recomputed.
    WriteOutcome setslot(const SchedulerConfig &config, const SlotWrite &write);
    // Several writes in one unit: all stored, or (one refused or failed) none. A move is a store
    // at the new place and the delete of what was seen at the old.
    WriteOutcome setslots(const SchedulerConfig &config, const QList<SlotWrite> &writes);

    // Sets and clears Flags bits of the booking that starts at the slot, when it is still the one
    // seen (the reminder run marks a sent message so, the SMS-mark clearing clears them).
    WriteOutcome updateFlags(
        const SchedulerConfig &config, int dag, int laekn, int slot, const SlotSeen &seen, int setBits, int clearBits);

    // The SMS-mark clearing of a day: every booking of a patient whose Flags have both 4 and 8
    // loses 8, as stored now. *count gets how many.
    WriteOutcome clearSmsMarks(const SchedulerConfig &config, int dag, int laekn, int *count);

    // The holiday toggle of a day ("Frídagur"), on the day as stored now: every free run becomes
    // blocked (in bookings of at most 168 slots), every blocked run is freed (each blocked booking
    // that starts in it is deleted); bookings of patients stay.
    WriteOutcome toggleHoliday(const SchedulerConfig &config, int dag, int laekn);

    // setnextdate in its own unit: recomputes the patient's next_date.
    Result<NextAppointment> setnextdate(int uniq);
    // The patient's next appointment as the book holds it now (the earliest booking on or after
    // today, -1 when none), without writing anything.
    Result<int> nextAppointment(int uniq);
    // Every booking of the patient, oldest first (the bookings list of the card's "Komur").
    Result<QList<StoredBooking>> patientBookings(int uniq);
    // What a booking shows of a patient, and the patient's warn_flag (bit 1024: wants SMS);
    // found false when the register has no such patient.
    Result<PatientInfo> patient(int uniq, int *warnFlag = nullptr);

private:
    // Inside a unit.
    bool writeOne(const SchedulerConfig &config, const SlotWrite &w, QList<int> *patients, WriteOutcome *out);
    bool deleteAt(int dag, int key, QString *error);
    bool recomputeNextDate(int uniq, NextAppointment *out, QString *error);
    bool advanceStamp(qint64 *stamp, QString *error);
    Result<qint64> readStamp();
    // After a stored unit: the notices of the recomputed next dates and the stamp.
    void announce(const QList<NextAppointment> &dates, qint64 stamp);
    WriteOutcome runWrite(const std::function<bool(QList<int> *patients, WriteOutcome *out)> &work);

    TDataForm &m_data;
};

// The refusals a write can meet.
QString refusedTakenText(const QString &time); // the slots were booked meanwhile
QString refusedChangedText(); // the booking was changed meanwhile
QString refusedGoneText(); // the booking was deleted meanwhile

} // namespace diary
} // namespace glimra
