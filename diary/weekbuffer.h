#pragma once
// The week buffer (vikubod): seven days (Sunday..Saturday of one week) of one practitioner, each
// day one record per slot (slotrec), as the day view and the print show them. Built from the
// stored bookings by loadrec; nothing in it is ever written back as it stands, so a buffer that
// another workstation has overtaken can only show old news, never bring it back.
#include "diary/scheduler.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

namespace glimra::diary {

// One record of dagbok.DB as it is stored.
struct StoredBooking {
    int dags = 0;
    int slot = 0; // the Slot field (practitioner and first slot, encoded)
    int uniq = 0; // patient number; -2 blocked
    int flags = 0;
    int len = 0;
    QString text;
    int gefid = 0;
    bool operator==(const StoredBooking &) const = default;
};

// Flags bits of a booking.
enum BookingFlag : int {
    FlagCrossed = 1, // drawn crossed out
    FlagCrossed2 = 2, // no meaning of its own: drawn as bit 1
    FlagSendSms = 4, // "Senda SMS"
    FlagSmsSent = 8, // "SMS var sent"
};

// What a booking shows of its patient (Patient.DB).
struct PatientInfo {
    bool found = false;
    QString name;
    QString kennitala; // id
    int gender = 0; // the gender byte: 1 man, 2 woman
    QString address; // address0
    QString gsm, hphone, wphone;
    QString guardian;
};

// One slot of a day.
struct SlotRec {
    int patient = kFree; // the booking covering the slot; -1 free, -2 blocked
    int flags = 0; // first slot only
    int length = 0; // first slot only
    QString name; // 40: name and age "(34)"; "-- ekki laus tími -- " when blocked
    QString gender; // 3: " M " / " K "
    QString address; // 30
    QString phones; // 40: gsm, hphone and wphone
    QString mobile; // 15
    QString text; // 60
    QString kennitala; // 20
    QString guardian; // 36
    int part = 0; // 0 the booking's first slot; 1, 2, ... its following slots
    int given = 0; // gefid (first slot only)

    bool isFree() const { return patient == kFree; }
    // The booking's first slot index, seen from slot s.
    int firstSlot(int s) const { return s - part; }
    bool crossed() const { return flags & (FlagCrossed | FlagCrossed2); }
};

// The text of the following slots and of a blocked booking's name.
QString followingText(); // "+++++++++++++++"
QString blockedName(); // "-- ekki laus tími -- "
// What a booking of a patient number the patient table does not know shows as its name.
QString unknownPatientName(int uniq);

// One day of one practitioner.
struct DayBuffer {
    std::vector<SlotRec> recs; // index = slot index, slots per day of them
    // Bookings of the practitioner on the day whose first slot lies outside the day's slots (a
    // grid that was shorter or longer when they were made, a damaged Slot): shown nowhere in the
    // grid, counted so that the window can say so, never changed by a read.
    QList<StoredBooking> outside;

    // Slots whose patient number is 0 or more.
    int bookedSlots() const;
    // Slots that are not free (bookings and blocks): days without any print nothing.
    bool hasBookings() const;
    // The count of consecutive slots from s to the end of the day whose patient is free or the
    // same as slot s's.
    int runFrom(int s) const;
};

// The cleared day of a grid.
DayBuffer emptyDay(const SchedulerConfig &config);

// loadrec: expands one stored record of practitioner laekn into the day. A record of another
// practitioner, or of patient -1, is passed by; one whose first slot is outside the day is kept
// in outside. The record's following slots stop at the day's last slot. Records are expanded in
// key order, so a later record overwrites the slots an earlier one shares with it. Returns the
// slot index (-1 when passed by).
int loadrec(
    DayBuffer &day, const SchedulerConfig &config, int laekn, const StoredBooking &record, const PatientInfo &patient);

// The day from its stored records (in key order), without what the patients show: what the
// checks of a write and the holiday toggle decide on.
DayBuffer expandDay(const SchedulerConfig &config, int laekn, const QList<StoredBooking> &records);

// The week buffer.
struct WeekBuffer {
    int weekStart = -1; // day number of the week's Sunday; -1 nothing loaded
    int laekn = -1; // practitioner index
    qint64 stamp = -1; // the book's change stamp read with the week
    std::array<DayBuffer, 7> days;
};

// dow 0 (Sunday) .. 6 of a day number, and the Sunday of its week.
int dayOfWeek(int day);
int weekStartOf(int day);

} // namespace glimra::diary
