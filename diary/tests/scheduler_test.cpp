// The slot grid: the Scheduler settings' corrections and the slot encoding, as tables of cases.
#include "diary/scheduler.h"

#include <gtest/gtest.h>

using namespace glimra::diary;

namespace {

// Checks SchedulerConfig::corrected and the slot key helpers against tables: out-of-range
// Start_hour, Final_hour, Slots_per_hour, Slot_encoding and Update_refresh values come back
// clamped or replaced, kodaslot packs a practitioner and slot index into one key that slotnr and
// slotlaekn unpack under the same encoding, and slottimi labels a slot index with its clock time.
TEST(SchedulerSettings, Corrections)
{
    struct Case {
        const char *what;
        qint64 start, final, perHour, encoding, refresh;
        int wantStart, wantFinal, wantPerHour, wantEncoding, wantRefresh, wantSlots;
    };
    // Every expected slot count is (final − start + 1) × slots per hour: 8 to 18 at 4 gives 11 × 4
    // = 44, and 0 to 23 at 12 gives 24 × 12 = 288.
    const Case cases[] = {
        { "the defaults", 8, 18, 4, 0, 0, 8, 18, 4, 0, 0, 44 },
        { "encoding 1 kept", 8, 18, 4, 1, 0, 8, 18, 4, 1, 0, 44 },
        { "Start_hour 7 forces encoding 1", 7, 18, 4, 0, 0, 7, 18, 4, 1, 0, 48 },
        { "Slots_per_hour 5 becomes 4", 8, 18, 5, 0, 0, 8, 18, 4, 0, 0, 44 },
        { "Slots_per_hour 6 forces encoding 1", 8, 18, 6, 0, 0, 8, 18, 6, 1, 0, 66 },
        { "Slots_per_hour 12", 8, 18, 12, 1, 0, 8, 18, 12, 1, 0, 132 },
        { "Slots_per_hour 0 becomes 4", 8, 18, 0, 0, 0, 8, 18, 4, 0, 0, 44 },
        { "Final_hour 15 becomes 18", 8, 15, 4, 0, 0, 8, 18, 4, 0, 0, 44 },
        { "Final_hour 25 becomes 23", 8, 25, 4, 0, 0, 8, 23, 4, 0, 0, 64 },
        { "Final_hour not above Start_hour: Start_hour + 3", 21, 20, 4, 0, 0, 21, 23, 4, 1, 0, 12 },
        { "Start_hour 23 clamped to 21", 23, 23, 4, 0, 0, 21, 23, 4, 1, 0, 12 },
        { "Start_hour -2 clamped to 0", -2, 23, 12, 1, 0, 0, 23, 12, 1, 0, 288 },
        { "Slot_encoding 2 becomes 0", 8, 18, 4, 2, 0, 8, 18, 4, 0, 0, 44 },
        { "a negative Slot_encoding becomes 0", 8, 18, 4, -1, 0, 8, 18, 4, 0, 0, 44 },
        { "Update_refresh 1 becomes 15", 8, 18, 4, 0, 1, 8, 18, 4, 0, 15, 44 },
        { "Update_refresh 14 becomes 15", 8, 18, 4, 0, 14, 8, 18, 4, 0, 15, 44 },
        { "Update_refresh 15 kept", 8, 18, 4, 0, 15, 8, 18, 4, 0, 15, 44 },
        { "Update_refresh 601 becomes 600", 8, 18, 4, 0, 601, 8, 18, 4, 0, 600, 44 },
        { "a negative Update_refresh is off", 8, 18, 4, 0, -5, 8, 18, 4, 0, 0, 44 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SchedulerConfig s = SchedulerConfig::corrected(c.start, c.final, c.perHour, c.encoding, c.refresh);
        EXPECT_EQ(s.startHour, c.wantStart);
        EXPECT_EQ(s.finalHour, c.wantFinal);
        EXPECT_EQ(s.slotsPerHour, c.wantPerHour);
        EXPECT_EQ(s.slotEncoding, c.wantEncoding);
        EXPECT_EQ(s.updateRefresh, c.wantRefresh);
        EXPECT_EQ(s.slotsPerDay(), c.wantSlots);
        // Even the widest corrected grid stays within kMaxSlotsPerDay.
        EXPECT_LE(s.slotsPerDay(), kMaxSlotsPerDay);
    }
}

TEST(SlotEncoding, BothEncodings)
{
    const SchedulerConfig e0 = SchedulerConfig::corrected(8, 18, 4, 0, 0);
    const SchedulerConfig e1 = SchedulerConfig::corrected(8, 18, 4, 1, 0);
    struct Case {
        int laekn, s, slot0, slot1;
    };
    // The expected keys follow laekn × 100 + s under encoding 0 and 5000 + laekn × 1000 + s under
    // encoding 1, so laekn 23 with slot 43 gives 2343 and 28043.
    const Case cases[] = {
        { 0, 0, 0, 5000 },
        { 1, 3, 103, 6003 }, // practitioner 2, slot 3
        { 0, 43, 43, 5043 },
        { 23, 43, 2343, 28043 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "laekn " << c.laekn << " slot " << c.s);
        EXPECT_EQ(kodaslot(e0, c.laekn, c.s), c.slot0);
        EXPECT_EQ(kodaslot(e1, c.laekn, c.s), c.slot1);
        EXPECT_EQ(slotnr(e0, c.slot0), c.s);
        EXPECT_EQ(slotlaekn(e0, c.slot0), c.laekn);
        EXPECT_EQ(slotnr(e1, c.slot1), c.s);
        EXPECT_EQ(slotlaekn(e1, c.slot1), c.laekn);
        // Each key must also lie inside the range practitionerSlots gives for that practitioner
        // under the same encoding.
        const SlotRange r0 = practitionerSlots(e0, c.laekn), r1 = practitionerSlots(e1, c.laekn);
        EXPECT_TRUE(c.slot0 >= r0.first && c.slot0 <= r0.last);
        EXPECT_TRUE(c.slot1 >= r1.first && c.slot1 <= r1.last);
    }
    // Encoding 1 replaces an index above 999 with the number of slots per day.
    EXPECT_EQ(kodaslot(e1, 0, 1200), 5044);
    // A value of the other encoding decodes to a practitioner no entry has.
    EXPECT_EQ(slotlaekn(e0, 6003), 60);
    EXPECT_EQ(slotlaekn(e1, 103), -5);
    // A negative Slot decodes (truncating) to practitioner 0 with a slot index below 0.
    EXPECT_EQ(slotlaekn(e0, -7), 0);
    EXPECT_EQ(slotnr(e0, -7), -7);
    // An encoding the settings never give: no key at all.
    SchedulerConfig bad = e0;
    bad.slotEncoding = -1;
    EXPECT_EQ(kodaslot(bad, 1, 3), -1);
    // With no valid encoding, slotnr passes the stored value through unchanged and slotlaekn
    // reports practitioner 0.
    EXPECT_EQ(slotnr(bad, 103), 103);
    EXPECT_EQ(slotlaekn(bad, 103), 0);
}

TEST(SlotEncoding, TimeLabels)
{
    const SchedulerConfig d = SchedulerConfig::corrected(8, 18, 4, 0, 0);
    EXPECT_EQ(d.slotsPerDay(), 44);
    // Each slot is 60 / Slots_per_hour minutes long, counted from Start_hour: slot 43 at 15
    // minutes is 645 minutes, and 08:00 plus 10:45 is 18:45.
    EXPECT_EQ(slottimi(d, 0), QStringLiteral("08:00"));
    EXPECT_EQ(slottimi(d, 1), QStringLiteral("08:15"));
    EXPECT_EQ(slottimi(d, 43), QStringLiteral("18:45"));
    const SchedulerConfig fine = SchedulerConfig::corrected(7, 19, 12, 1, 0);
    EXPECT_EQ(fine.minutesPerSlot(), 5);
    EXPECT_EQ(slottimi(fine, 13), QStringLiteral("08:05"));
    // Hours 7 to 19 at 12 an hour give 156 slots; the last, index 155, is 775 minutes past 07:00,
    // so 19:55.
    EXPECT_EQ(slottimi(fine, fine.slotsPerDay() - 1), QStringLiteral("19:55"));
    const SchedulerConfig thirds = SchedulerConfig::corrected(8, 18, 3, 1, 0);
    // Three slots an hour make 20-minute slots, so index 5 is 100 minutes past 08:00, which is
    // 09:40.
    EXPECT_EQ(slottimi(thirds, 5), QStringLiteral("09:40"));
}

} // namespace
