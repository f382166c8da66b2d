#pragma once
// The slot grid of the appointment book: the Scheduler settings with their corrections, and the
// slot encoding that packs a practitioner and a slot index into the book's Slot field.
//
// Every practitioner has one column of fixed-length slots per day, from Start_hour to the end of
// Final_hour, Slots_per_hour of them an hour. A booking's Slot holds the practitioner index laekn
// (0..23, the practitioner entry's number minus one) and its first slot index s (0 = the first
// slot of the day), in one of two encodings:
//   0 (older, at most 100 slots a day): laekn * 100 + s
//   1:                                  (laekn + 5) * 1000 + s
// Values of 5000 and above are always encoding 1. Both programs and the maintenance tool use
// these same functions.
#include <QString>

namespace glimra {

class Settings;

namespace diary {

// The most slots a day can have (24 hours of 12 slots) and the longest booking the book keeps.
inline constexpr int kMaxSlotsPerDay = 24 * 12;
inline constexpr int kMaxLen = 168;

// The blocked booking's patient number and name, and a free slot's patient number.
inline constexpr int kBlocked = -2;
inline constexpr int kFree = -1;

// The Scheduler settings as the diary uses them (after the corrections below).
struct SchedulerConfig {
    int startHour = 8; // Start_hour: 0..21
    int finalHour = 18; // Final_hour: 18..23; its slots run to HH:59
    int slotsPerHour = 4; // Slots_per_hour: 1, 2, 3, 4, 6 or 12
    int slotEncoding = 0; // Slot_encoding: 0 or 1
    int updateRefresh = 0; // Update_refresh: seconds between refresh checks; 0 none, else 15..600

    int minutesPerSlot() const { return 60 / slotsPerHour; }
    int slotsPerDay() const { return (finalHour - startHour + 1) * slotsPerHour; }

    // The values as read from Vorp.ini, corrected:
    //   Start_hour clamped to 0..21;
    //   Final_hour (default DagbókTímar) not above Start_hour becomes Start_hour + 3, then is
    //     clamped to 18..23;
    //   Slots_per_hour other than 1, 2, 3, 4, 6, 12 becomes 4;
    //   Slot_encoding other than 0 or 1 becomes 0 (a negative value too: it would put a whole
    //     day's bookings under one key), and is 1 whenever Start_hour is not 8 or Slots_per_hour
    //     is not 4;
    //   Update_refresh 0 (or below) switches the check off, 1..14 become 15, above 600 becomes 600.
    static SchedulerConfig corrected(
        qint64 startHour, qint64 finalHour, qint64 slotsPerHour, qint64 slotEncoding, qint64 updateRefresh);
    // The corrected values of the settings read at start-up.
    static SchedulerConfig fromSettings(const Settings &settings);
};

// kodaslot: the Slot value of practitioner laekn's slot s; -1 for an encoding other than 0 or 1.
// Under encoding 1 an s above 999 is replaced by the number of slots per day.
int kodaslot(const SchedulerConfig &config, int laekn, int s);
// slotnr: the slot index of a Slot value (C++ division: truncated, as the stored programs did).
int slotnr(const SchedulerConfig &config, int slot);
// slotlaekn: the practitioner index of a Slot value.
int slotlaekn(const SchedulerConfig &config, int slot);
// The Slot values a practitioner's bookings can have under the encoding: first .. last.
struct SlotRange {
    int first = 0;
    int last = -1;
};
SlotRange practitionerSlots(const SchedulerConfig &config, int laekn);

// slottimi: "HH:MM" of slot index s.
QString slottimi(const SchedulerConfig &config, int s);

} // namespace diary
} // namespace glimra
