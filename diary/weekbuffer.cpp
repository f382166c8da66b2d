/*
 * Expands stored bookings into one day's slot array. emptyDay sizes the array to slotsPerDay.
 * loadrec writes one booking of one practitioner into its first slot and marks the slots after it
 * as its parts. expandDay does this for a whole list. The DayBuffer queries scan the slots, and
 * dayOfWeek and weekStartOf map a day number to its weekday and its week's first day.
 */
#include "diary/weekbuffer.h"

#include "foundation/kennitala.h"

namespace glimra::diary {

QString followingText() { return QStringLiteral("+++++++++++++++"); }
QString blockedName() { return QStringLiteral("-- ekki laus tími -- "); }
QString unknownPatientName(int uniq) { return QStringLiteral("Sjúklingur nr. %1 finnst ekki").arg(uniq); }

int DayBuffer::bookedSlots() const
{
    int n = 0;
    // Counts every slot, parts included, whose patient number is not negative; hasBookings instead
    // tests against kFree.
    for (const SlotRec &r : recs)
        if (r.patient >= 0)
            ++n;
    return n;
}

bool DayBuffer::hasBookings() const
{
    for (const SlotRec &r : recs)
        if (r.patient != kFree)
            return true;
    return false;
}

int DayBuffer::runFrom(int s) const
{
    if (s < 0 || s >= int(recs.size()))
        return 0;
    // Counting goes on over free slots and slots of the same patient as s, and stops at another
    // patient's slot; for example, patient 5 for 2 slots, then 2 free, then patient 7 gives 4.
    // From a free slot it counts the free slots up to the first booking.
    const int who = recs[size_t(s)].patient;
    int n = 0;
    for (int i = s; i < int(recs.size()); ++i) {
        const int p = recs[size_t(i)].patient;
        if (p != kFree && p != who)
            break;
        ++n;
    }
    return n;
}

DayBuffer emptyDay(const SchedulerConfig &config)
{
    DayBuffer d;
    d.recs.assign(size_t(config.slotsPerDay()), SlotRec());
    return d;
}

int loadrec(
    DayBuffer &day, const SchedulerConfig &config, int laekn, const StoredBooking &record, const PatientInfo &patient)
{
    const int s = slotnr(config, record.slot);
    // Records marked kFree and bookings of other practitioners are skipped and give -1. A booking
    // whose slot falls outside the day goes to outside.
    if (record.uniq == kFree || slotlaekn(config, record.slot) != laekn)
        return -1;
    const int count = int(day.recs.size());
    if (s < 0 || s >= count) {
        day.outside.append(record);
        return -1;
    }
    SlotRec &r = day.recs[size_t(s)];
    r = SlotRec();
    r.patient = record.uniq;
    r.length = record.len;
    r.flags = record.flags;
    if (record.uniq == kBlocked) {
        r.name = blockedName();
    } else if (!patient.found) {
        r.name = unknownPatientName(record.uniq).left(40);
    } else {
        // A negative age from Kt_age leaves the name without an age; the name is then cut to 40
        // characters.
        const int age = Kt_age(patient.kennitala);
        r.name = (age >= 0 ? patient.name + QStringLiteral(" (%1)").arg(age) : patient.name).left(40);
        r.gender = patient.gender == 1 ? QStringLiteral(" M ")
            : patient.gender == 2      ? QStringLiteral(" K ")
                                       : QString();
        r.address = patient.address.left(30);
        r.phones = (patient.gsm + QStringLiteral("  ") + patient.hphone + QStringLiteral("  ") + patient.wphone)
                       .trimmed()
                       .left(40);
        r.mobile = patient.gsm.left(15);
        r.kennitala = patient.kennitala.left(20);
        r.guardian = patient.guardian.left(36);
    }
    r.text = record.text.left(60);
    r.part = 0;
    r.given = record.gefid;
    const QString plus = followingText();
    // Parts 1 to len - 1 fill the following slots and stop at the day's end, so a booking running
    // past the last slot is cut there; for example, length 3 at slot 10 fills slots 11 and 12 as
    // parts 1 and 2.
    for (int k = 1; k < record.len && s + k < count; ++k) {
        SlotRec &f = day.recs[size_t(s + k)];
        f = SlotRec();
        f.patient = record.uniq;
        f.name = plus;
        f.address = plus;
        f.phones = plus;
        f.text = plus;
        f.gender = QStringLiteral("   ");
        f.part = k;
    }
    return s;
}

DayBuffer expandDay(const SchedulerConfig &config, int laekn, const QList<StoredBooking> &records)
{
    DayBuffer day = emptyDay(config);
    for (const StoredBooking &b : records)
        loadrec(day, config, laekn, b, PatientInfo());
    return day;
}

// Adding 7 before the last modulo keeps the result in 0..6 for negative days too: day 1 and day 8
// give 0, and day 0 gives 6. Then weekStartOf(10) = 10 - 2 = 8.
int dayOfWeek(int day) { return ((day - 1) % 7 + 7) % 7; }
int weekStartOf(int day) { return day - dayOfWeek(day); }

} // namespace glimra::diary
