// loadrec: what each stored record shows in a day of one practitioner, stored data of every
// kind included (longer than the day, overlapping, another practitioner, a slot no day has).
#include "diary/weekbuffer.h"

#include "testsupport/fakes.h"

#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::diary;

namespace {

// The tests expect a day of 44 slots from this configuration, numbered 0 to 43.
const SchedulerConfig kDefault = SchedulerConfig::corrected(8, 18, 4, 0, 0);

// Every record built here lies on day 45337 and has the given date 45300, so a test only chooses
// slot, patient, length, text and flags; the given date comes back as the slot's given field.
StoredBooking rec(int slot, int uniq, int len, const QString &text = QString(), int flags = 0)
{
    StoredBooking b;
    b.dags = 45337;
    b.slot = slot;
    b.uniq = uniq;
    b.len = len;
    b.text = text;
    b.flags = flags;
    b.gefid = 45300;
    return b;
}

// A found patient with both a mobile and a work phone and no home phone or guardian, so the phones
// column and the mobile column can both be checked.
PatientInfo patient()
{
    PatientInfo p;
    p.found = true;
    p.name = QStringLiteral("Jón Jónsson");
    p.kennitala = QStringLiteral("120380-3389");
    p.gender = 1;
    p.address = QStringLiteral("Laugavegi 1");
    p.gsm = QStringLiteral("690-1234");
    p.hphone = QString();
    p.wphone = QStringLiteral("555-1234");
    p.guardian = QString();
    return p;
}

TEST(WeekBuffer, APatientsBookingAndItsFollowingSlots)
{
    // Fixes the current time for everything loadrec derives from today, so the expected name text
    // with its age in brackets does not change with the day the test runs.
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    DayBuffer day = emptyDay(kDefault);
    ASSERT_EQ(day.recs.size(), 44u);
    // loadrec returns the slot it shows the record at, here 4, or -1 when it shows nothing.
    EXPECT_EQ(loadrec(day, kDefault, 0, rec(4, 7, 3, QStringLiteral("Eftirlit"), FlagSendSms), patient()), 4);
    const SlotRec &first = day.recs[4];
    EXPECT_EQ(first.patient, 7);
    EXPECT_EQ(first.length, 3);
    EXPECT_EQ(first.flags, FlagSendSms);
    EXPECT_EQ(first.name, QStringLiteral("Jón Jónsson (43)"));
    EXPECT_EQ(first.gender, QStringLiteral(" M "));
    EXPECT_EQ(first.phones, QStringLiteral("690-1234    555-1234"));
    EXPECT_EQ(first.mobile, QStringLiteral("690-1234"));
    EXPECT_EQ(first.kennitala, QStringLiteral("120380-3389"));
    EXPECT_EQ(first.text, QStringLiteral("Eftirlit"));
    EXPECT_EQ(first.given, 45300);
    EXPECT_EQ(first.part, 0);
    // Slots 5 and 6 are the following slots of the length-3 booking: part counts up from 1,
    // firstSlot(s) leads back to 4, and only the first slot carries flags, kennitala and real
    // text.
    for (int s : { 5, 6 }) {
        const SlotRec &f = day.recs[size_t(s)];
        EXPECT_EQ(f.patient, 7);
        EXPECT_EQ(f.part, s - 4);
        EXPECT_EQ(f.firstSlot(s), 4);
        EXPECT_EQ(f.name, followingText());
        EXPECT_EQ(f.phones, followingText());
        EXPECT_EQ(f.text, followingText());
        EXPECT_EQ(f.flags, 0);
        EXPECT_TRUE(f.kennitala.isEmpty());
    }
    EXPECT_TRUE(day.recs[7].isFree());
    EXPECT_EQ(day.bookedSlots(), 3);
    // From slot 4 the run is the booking's 3 slots plus the 37 free slots after it, 40 of the 44;
    // from slot 0 the 4 free slots end where the booking begins.
    EXPECT_EQ(day.runFrom(4), 40); // its own slots and the free rest of the day
    EXPECT_EQ(day.runFrom(0), 4);
}

TEST(WeekBuffer, StoredDataOfEveryKind)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    struct Case {
        const char *what;
        StoredBooking record;
        int laekn;
        int wantSlot; // -1: not shown
        int wantOutside;
        QList<int> covered; // slots the record fills
    };
    // The two slot-103 cases show that one stored slot value is read as slot 3 for practitioner 1
    // and hidden for practitioner 0.
    const Case cases[] = {
        { "Len 3 at slot 42 of 44 fills 42 and 43", rec(42, 7, 3), 0, 42, 0, { 42, 43 } },
        { "Len 168 from slot 0 stops at the day's end", rec(0, 7, 168), 0, 0, 0, {} },
        { "another practitioner's record is not shown", rec(103, 7, 2), 0, -1, 0, {} },
        { "its own practitioner shows it", rec(103, 7, 2), 1, 3, 0, { 3, 4 } },
        { "an unknown practitioner (encoding 1 value under 0)", rec(7003, 7, 2), 0, -1, 0, {} },
        { "a slot past the day's end is kept aside", rec(60, 7, 2), 0, -1, 1, {} },
        { "a negative slot is kept aside", rec(-3, 7, 1), 0, -1, 1, {} },
        { "patient -1 is never shown", rec(5, -1, 2), 0, -1, 0, {} },
        { "Len 0 shows its first slot only", rec(9, 7, 0), 0, 9, 0, { 9 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DayBuffer day = emptyDay(kDefault);
        EXPECT_EQ(loadrec(day, kDefault, c.laekn, c.record, patient()), c.wantSlot);
        EXPECT_EQ(day.outside.size(), c.wantOutside);
        int filled = 0;
        for (const SlotRec &r : day.recs)
            if (!r.isFree())
                ++filled;
        // The length-168 case has an empty covered list; it is checked by count alone, all 44
        // slots filled.
        if (QString::fromUtf8(c.what).startsWith(QStringLiteral("Len 168")))
            EXPECT_EQ(filled, 44);
        else
            EXPECT_EQ(filled, c.covered.size());
        for (int s : c.covered)
            EXPECT_EQ(day.recs[size_t(s)].patient, 7) << s;
    }
}

TEST(WeekBuffer, BlockedUnknownAndOverlapping)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    DayBuffer day = emptyDay(kDefault);
    // A blocked record with no patient found shows the fixed blocked name, its text and no phones.
    loadrec(day, kDefault, 0, rec(16, kBlocked, 4, QStringLiteral("Hádegishlé")), PatientInfo());
    EXPECT_EQ(day.recs[16].name, blockedName());
    EXPECT_EQ(day.recs[16].name.size(), 21);
    EXPECT_EQ(day.recs[16].text, QStringLiteral("Hádegishlé"));
    EXPECT_TRUE(day.recs[16].phones.isEmpty());
    // Blocked slots leave bookedSlots at 0, yet hasBookings is true, so code that asks whether a
    // day is empty must use hasBookings.
    EXPECT_EQ(day.bookedSlots(), 0) << "blocked slots are not booked slots";
    EXPECT_TRUE(day.hasBookings());

    loadrec(day, kDefault, 0, rec(2, 99, 1), PatientInfo());
    // An unfound patient number still fills the slot, with a name built from that number.
    EXPECT_EQ(day.recs[2].name, unknownPatientName(99));
    EXPECT_EQ(day.recs[2].patient, 99);

    // Overlapping records in key order: the later one takes the slots they share, the earlier
    // one's remaining following slots stay its own.
    DayBuffer overlap = expandDay(kDefault, 0, { rec(5, 7, 4), rec(6, 8, 1) });
    // Worked through: patient 7 covers 5 to 8, patient 8 then takes 6 as its own first slot, and 7
    // and 8 still lead back to 5.
    EXPECT_EQ(overlap.recs[5].patient, 7);
    EXPECT_EQ(overlap.recs[6].patient, 8);
    EXPECT_EQ(overlap.recs[6].part, 0);
    EXPECT_EQ(overlap.recs[7].patient, 7);
    EXPECT_EQ(overlap.recs[7].firstSlot(7), 5);
    EXPECT_EQ(overlap.recs[8].firstSlot(8), 5);
    EXPECT_EQ(overlap.runFrom(5), 1) << "the run of a booking ends where another begins";
}

TEST(WeekBuffer, WeekDays)
{
    // 45337 is Thursday 15 February 2024; its week starts on Sunday the 11th.
    EXPECT_EQ(dayOfWeek(45337), 4);
    // Thursday has dayOfWeek 4, so its week starts 4 days earlier; a Sunday is its own week start,
    // and the Saturday 45339 maps to the same Sunday.
    EXPECT_EQ(weekStartOf(45337), 45333);
    EXPECT_EQ(dayOfWeek(45333), 0);
    EXPECT_EQ(weekStartOf(45333), 45333);
    EXPECT_EQ(weekStartOf(45339), 45333);
}

} // namespace
