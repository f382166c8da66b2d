// The book's store on both engines: setslot's record semantics, the next-appointment date, the
// checks that keep a write from overwriting another workstation's, the holiday toggle and the
// SMS-mark clearing on the book as stored, and reads that never change what they read.
#include "diaryfixture.h"

#include "diary/diarybook.h"
#include "diary/diarywatch.h"
#include "foundation/dates.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace glimra;
using namespace glimra::diary;
using namespace glimra::test;

namespace {

class DiaryStoreCases : public DiaryStoreTest {
protected:
    SlotWrite write(
        int dag, int laekn, int slot, int uniq, int len, const SlotSeen &seen, const QString &text = {}, int flags = 0)
    {
        SlotWrite w;
        w.dag = dag;
        w.laekn = laekn;
        w.slot = slot;
        w.uniq = uniq;
        w.len = len;
        w.flags = flags;
        w.text = text;
        w.seen = seen;
        return w;
    }
    StoredBooking seenBooking(int uniq, int len, const QString &text = {}, int flags = 0)
    {
        StoredBooking b;
        b.uniq = uniq;
        b.len = len;
        b.text = text;
        b.flags = flags;
        return b;
    }
};

TEST_P(DiaryStoreCases, StoresAChangeAndADeleteWithTheirDates)
{
    DiaryStore s(data());
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int day = today() + 5;
    const qint64 before = stamp();
    WriteOutcome o = s.setslot(config(), write(day, 1, 3, p, 2, SlotSeen::free(), QStringLiteral("Skoðun"), 4));
    ASSERT_TRUE(o.ok()) << o.message.toStdString();
    EXPECT_EQ(o.written, 1);
    QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].dags, day);
    EXPECT_EQ(r[0].slot, 103) << "practitioner 2, slot 3, encoding 0";
    EXPECT_EQ(r[0].uniq, p);
    EXPECT_EQ(r[0].len, 2);
    EXPECT_EQ(r[0].flags, 4);
    EXPECT_EQ(r[0].text, QStringLiteral("Skoðun"));
    EXPECT_EQ(r[0].gefid, today()) << "the day it was given";
    EXPECT_EQ(nextDate(p), day);
    EXPECT_EQ(stamp(), before + 1) << "the stamp moves with every unit that writes the book";

    // An edit a week later never changes the date it was given.
    m_clock->advance(7LL * 24 * 3600 * 1000);
    o = s.setslot(config(),
        write(day, 1, 3, p, 3, SlotSeen::of(seenBooking(p, 2, QStringLiteral("Skoðun"), 4)),
            QStringLiteral("Skoðun og hreinsun"), 0));
    ASSERT_TRUE(o.ok()) << o.message.toStdString();
    r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].len, 3);
    EXPECT_EQ(r[0].text, QStringLiteral("Skoðun og hreinsun"));
    EXPECT_EQ(r[0].gefid, today());

    // Deleted, and booked again: dated the day it is booked again.
    o = s.setslot(
        config(), write(day, 1, 3, kFree, 1, SlotSeen::of(seenBooking(p, 3, QStringLiteral("Skoðun og hreinsun")))));
    ASSERT_TRUE(o.ok()) << o.message.toStdString();
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(nextDate(p), -1) << "deleting the booking recomputes the next appointment";
    o = s.setslot(config(), write(day, 1, 3, p, 1, SlotSeen::free()));
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(records().value(0).gefid, today() + 7);
    EXPECT_EQ(stamp(), before + 4);
}

TEST_P(DiaryStoreCases, NextAppointmentIsTheFirstBookingFromToday)
{
    DiaryStore s(data());
    const int p = addPatient(QStringLiteral("Björn Örnólfsson"));
    const int q = addPatient(QStringLiteral("Sigríður Þórsdóttir"));
    // A booking in the past does not count.
    ASSERT_TRUE(s.setslot(config(), write(today() - 30, 0, 4, p, 1, SlotSeen())).ok());
    EXPECT_EQ(nextDate(p), -1);
    ASSERT_TRUE(s.setslot(config(), write(today() + 20, 0, 4, p, 1, SlotSeen::free())).ok());
    ASSERT_TRUE(s.setslot(config(), write(today(), 2, 0, p, 1, SlotSeen::free())).ok());
    EXPECT_EQ(nextDate(p), today()) << "today's booking is the next one";
    EXPECT_EQ(*s.nextAppointment(p), today());
    // The booking of today taken over by another patient: both patients' dates follow.
    ASSERT_TRUE(s.setslot(config(), write(today(), 2, 0, q, 1, SlotSeen::of(seenBooking(p, 1)))).ok());
    EXPECT_EQ(nextDate(p), today() + 20);
    EXPECT_EQ(nextDate(q), today());
    // Blocked slots concern no patient.
    ASSERT_TRUE(s.setslot(config(), write(today() + 1, 0, 0, kBlocked, 4, SlotSeen::free())).ok());
    EXPECT_EQ(nextDate(q), today());
    const Result<QList<StoredBooking>> list = s.patientBookings(p);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).dags, today() - 30);
    EXPECT_EQ(list->at(1).dags, today() + 20);
}

TEST_P(DiaryStoreCases, AWriteNeverOverwritesWhatAnotherWorkstationStored)
{
    DiaryStore s(data());
    const int mine = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int theirs = addPatient(QStringLiteral("Gunnar Gunnarsson"));
    const int day = today() + 3;
    std::unique_ptr<TDataForm> other = otherWorkstation();
    DiaryStore there(*other);

    // Both saw slot 8 free; the other stored first.
    ASSERT_TRUE(there.setslot(config(), write(day, 0, 8, theirs, 2, SlotSeen::free(), QStringLiteral("Þeirra"))).ok());
    const qint64 after = stamp();
    WriteOutcome o = s.setslot(config(), write(day, 0, 8, mine, 1, SlotSeen::free(), QStringLiteral("Mín")));
    EXPECT_EQ(o.kind, WriteOutcome::Refused);
    EXPECT_EQ(o.message, refusedTakenText(QStringLiteral("10:00")));
    // A booking starting inside theirs is refused too, as is one running into it.
    EXPECT_EQ(s.setslot(config(), write(day, 0, 9, mine, 1, SlotSeen::free())).kind, WriteOutcome::Refused);
    o = s.setslot(config(), write(day, 0, 6, mine, 3, SlotSeen::free()));
    EXPECT_EQ(o.kind, WriteOutcome::Refused);
    EXPECT_EQ(o.message, refusedTakenText(QStringLiteral("10:00")));
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records().first().uniq, theirs);
    EXPECT_EQ(stamp(), after) << "a refused write stores nothing, not even the stamp";
    EXPECT_EQ(nextDate(mine), 0) << "untouched";

    // An edit of what I saw, after the other changed it, is refused; so is its delete (a move
    // that would delete whatever now starts at the old place).
    const SlotSeen seenTheirs = SlotSeen::of(seenBooking(theirs, 2, QStringLiteral("Þeirra")));
    ASSERT_TRUE(there.setslot(config(), write(day, 0, 8, theirs, 2, seenTheirs, QStringLiteral("Breytt"))).ok());
    o = s.setslot(config(), write(day, 0, 8, theirs, 4, seenTheirs, QStringLiteral("Mitt")));
    EXPECT_EQ(o.kind, WriteOutcome::Refused);
    EXPECT_EQ(o.message, refusedChangedText());
    EXPECT_EQ(s.setslot(config(), write(day, 0, 8, kFree, 1, seenTheirs)).kind, WriteOutcome::Refused);
    EXPECT_EQ(records().first().text, QStringLiteral("Breytt"));

    // Deleted over there meanwhile: my edit is refused, my delete is too (it was gone).
    const SlotSeen seenChanged = SlotSeen::of(seenBooking(theirs, 2, QStringLiteral("Breytt")));
    ASSERT_TRUE(there.setslot(config(), write(day, 0, 8, kFree, 1, seenChanged)).ok());
    o = s.setslot(config(), write(day, 0, 8, theirs, 2, seenChanged, QStringLiteral("Aftur")));
    EXPECT_EQ(o.kind, WriteOutcome::Refused);
    EXPECT_EQ(o.message, refusedGoneText());
    EXPECT_TRUE(records().isEmpty()) << "a deleted booking does not come back";

    // Lengthening my own booking into one stored meanwhile is refused; within free slots it is not.
    ASSERT_TRUE(s.setslot(config(), write(day, 0, 20, mine, 2, SlotSeen::free())).ok());
    ASSERT_TRUE(there.setslot(config(), write(day, 0, 23, theirs, 1, SlotSeen::free())).ok());
    const SlotSeen seenMine = SlotSeen::of(seenBooking(mine, 2));
    EXPECT_EQ(s.setslot(config(), write(day, 0, 20, mine, 4, seenMine)).kind, WriteOutcome::Refused);
    EXPECT_TRUE(s.setslot(config(), write(day, 0, 20, mine, 3, seenMine)).ok());
}

TEST_P(DiaryStoreCases, SeveralWritesAreAllOrNothing)
{
    DiaryStore s(data());
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int q = addPatient(QStringLiteral("Gunnar Gunnarsson"));
    const int day = today() + 3;
    ASSERT_TRUE(s.setslot(config(), write(day, 0, 2, p, 2, SlotSeen::free(), QStringLiteral("Fært"))).ok());
    ASSERT_TRUE(s.setslot(config(), write(day + 1, 0, 5, q, 1, SlotSeen::free())).ok());
    const qint64 before = stamp();
    // A move onto a slot that is taken: the booking stays where it was.
    WriteOutcome o = s.setslots(config(),
        { write(day + 1, 0, 5, p, 2, SlotSeen::free(), QStringLiteral("Fært")),
            write(day, 0, 2, kFree, 1, SlotSeen::of(seenBooking(p, 2, QStringLiteral("Fært")))) });
    EXPECT_EQ(o.kind, WriteOutcome::Refused);
    EXPECT_EQ(records().size(), 2);
    EXPECT_EQ(stamp(), before);
    // To a free one: stored there and gone from the old place, in one unit.
    o = s.setslots(config(),
        { write(day + 1, 0, 10, p, 2, SlotSeen::free(), QStringLiteral("Fært")),
            write(day, 0, 2, kFree, 1, SlotSeen::of(seenBooking(p, 2, QStringLiteral("Fært")))) });
    ASSERT_TRUE(o.ok()) << o.message.toStdString();
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].dags, day + 1);
    EXPECT_EQ(r[0].slot, 5);
    EXPECT_EQ(r[1].slot, 10);
    EXPECT_EQ(r[1].uniq, p);
    EXPECT_EQ(nextDate(p), day + 1);
    EXPECT_EQ(stamp(), before + 1) << "one unit, one step of the stamp";
}

TEST_P(DiaryStoreCases, HolidayToggleOnTheBookAsStored)
{
    DiaryStore s(data());
    const int day = today() + 8;
    // An empty day: one blocked booking over the whole day; pressed again, deleted.
    ASSERT_TRUE(s.toggleHoliday(config(), day, 0).ok());
    QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].slot, 0);
    EXPECT_EQ(r[0].uniq, kBlocked);
    EXPECT_EQ(r[0].len, 44);
    EXPECT_EQ(r[0].gefid, today());
    ASSERT_TRUE(s.toggleHoliday(config(), day, 0).ok());
    EXPECT_TRUE(records().isEmpty());

    // Adjacent blocked bookings are one run: all of them are freed, not only the first.
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    putRecord({ day, 16, kBlocked, 0, 4, QStringLiteral("Hádegishlé"), today() - 9 });
    putRecord({ day, 20, kBlocked, 0, 2, QString(), today() - 9 });
    putRecord({ day, 30, p, 4, 2, QStringLiteral("Skoðun"), today() - 9 });
    ASSERT_TRUE(s.toggleHoliday(config(), day, 0).ok());
    r = records();
    // Free runs 0..15, 22..29, 32..43 blocked; the blocked run 16..21 freed; the patient stays.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].slot, 0);
    EXPECT_EQ(r[0].len, 16);
    EXPECT_EQ(r[1].slot, 22);
    EXPECT_EQ(r[1].len, 8);
    EXPECT_EQ(r[2].slot, 30);
    EXPECT_EQ(r[2].uniq, p);
    EXPECT_EQ(r[3].slot, 32);
    EXPECT_EQ(r[3].len, 12);
    // Another practitioner's day is not touched.
    EXPECT_TRUE(s.readRecords(config(), day, day, 1)->isEmpty());
}

TEST_P(DiaryStoreCases, HolidayOfALongDayKeepsEveryBookingWithinTheLongestLength)
{
    m_settings.setNumber(SettingKey::Scheduler_Start_hour, 0);
    m_settings.setNumber(SettingKey::Scheduler_Final_hour, 23);
    m_settings.setNumber(SettingKey::Scheduler_Slots_per_hour, 12);
    ASSERT_EQ(config().slotsPerDay(), 288);
    DiaryStore s(data());
    const int day = today() + 8;
    ASSERT_TRUE(s.toggleHoliday(config(), day, 2).ok());
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].slot, 7000);
    EXPECT_EQ(r[0].len, 168);
    EXPECT_EQ(r[1].slot, 7168);
    EXPECT_EQ(r[1].len, 120);
    ASSERT_TRUE(s.toggleHoliday(config(), day, 2).ok());
    EXPECT_TRUE(records().isEmpty()) << "both pieces of the one blocked run are freed";
}

TEST_P(DiaryStoreCases, AWriteOutsideTheGridIsRefusedAndALengthKeptToTheLongest)
{
    DiaryStore s(data());
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int day = today() + 4;
    struct Case {
        const char *what;
        int laekn, slot;
    };
    const Case outside[] = {
        { "slot -1", 0, -1 },
        { "the slot after the day's last (44 slots)", 0, 44 },
        { "slot 100 would be the next practitioner's key", 0, 100 },
        { "practitioner 25", 24, 0 },
        { "practitioner 0", -1, 0 },
    };
    for (const Case &c : outside) {
        SCOPED_TRACE(c.what);
        const WriteOutcome o = s.setslot(config(), write(day, c.laekn, c.slot, p, 1, SlotSeen::free()));
        EXPECT_EQ(o.kind, WriteOutcome::Failed);
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("Tími utan dagbókarinnar"))) << o.message.toStdString();
    }
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(stamp(), 0) << "nothing was stored";

    // A booking is at most 168 slots long, whatever a caller asks; a whole long day is offered in
    // that length and blocked in pieces of it (the holiday toggle's test).
    ASSERT_TRUE(s.setslot(config(), write(day, 0, 0, p, 500, SlotSeen())).ok());
    EXPECT_EQ(records().value(0).len, kMaxLen);
    m_settings.setNumber(SettingKey::Scheduler_Start_hour, 0);
    m_settings.setNumber(SettingKey::Scheduler_Final_hour, 23);
    m_settings.setNumber(SettingKey::Scheduler_Slots_per_hour, 12);
    DiaryBook book(data(), m_settings);
    book.lesadag(day + 1);
    EXPECT_EQ(book.opnaSlot(0).max, kMaxLen) << "a free day of 288 slots";
    EXPECT_EQ(book.opnaSlot(200).max, 88);
}

TEST_P(DiaryStoreCases, ClearingSmsMarksWorksOnTheStoredDay)
{
    DiaryStore s(data());
    const int day = today() + 1;
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    putRecord({ day, 2, p, 12, 1, QStringLiteral("a"), today() });
    putRecord({ day, 4, p, 13, 2, QStringLiteral("b"), today() }); // crossed out: the cross stays
    putRecord({ day, 8, p, 8, 1, QStringLiteral("c"), today() }); // sent, not asked: stays
    putRecord({ day, 10, kBlocked, 12, 1, QString(), today() }); // not a patient: stays
    putRecord({ day, 112, p, 12, 1, QStringLiteral("d"), today() }); // practitioner 2: stays
    // Another workstation deletes one after this one read the day; it must not come back.
    DayBuffer seen = expandDay(config(), 0, records());
    EXPECT_EQ(seen.recs[2].flags, 12);
    std::unique_ptr<TDataForm> other = otherWorkstation();
    ASSERT_TRUE(DiaryStore(*other).setslot(config(), { day, 0, 2, kFree, 1, 0, {}, SlotSeen() }).ok());
    int n = -1;
    ASSERT_TRUE(s.clearSmsMarks(config(), day, 0, &n).ok());
    EXPECT_EQ(n, 1);
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].slot, 4);
    EXPECT_EQ(r[0].flags, 5);
    EXPECT_EQ(r[0].text, QStringLiteral("b"));
    EXPECT_EQ(r[0].len, 2);
    EXPECT_EQ(r[1].flags, 8);
    EXPECT_EQ(r[2].flags, 12);
    EXPECT_EQ(r[3].flags, 12);
    // The reminder run's mark, only on the booking that was seen.
    const SlotSeen b = SlotSeen::of({ day, 4, p, 5, 2, QStringLiteral("b"), today() });
    EXPECT_TRUE(s.updateFlags(config(), day, 0, 4, b, FlagSmsSent, 0).ok());
    EXPECT_EQ(records()[0].flags, 13);
    EXPECT_EQ(s.updateFlags(config(), day, 0, 4, b, FlagSmsSent, 0).kind, WriteOutcome::Refused);
}

TEST_P(DiaryStoreCases, ReadingTheWeekShowsStoredDataAndChangesNothing)
{
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("120380-3389"));
    const int ws = diary::weekStartOf(today());
    // Longer than the day, overlapping, an unknown patient, another practitioner, an unknown
    // practitioner, a slot past the day, and patient -1 that should never have been stored.
    putRecord({ ws + 1, 40, p, 0, 12, QStringLiteral("Langt"), today() });
    putRecord({ ws + 2, 5, p, 0, 4, QStringLiteral("Fyrri"), today() });
    putRecord({ ws + 2, 6, 7777, 0, 1, QStringLiteral("Ofan í"), today() });
    putRecord({ ws + 3, 106, p, 0, 1, QString(), today() });
    putRecord({ ws + 3, 3105, p, 0, 1, QString(), today() });
    putRecord({ ws + 4, 70, p, 0, 1, QString(), today() });
    putRecord({ ws + 5, 3, kFree, 0, 1, QString(), today() });
    const QList<StoredBooking> before = records();
    const qint64 stampBefore = stamp();

    const Result<WeekBuffer> w = DiaryStore(data()).readWeek(config(), ws, 0);
    ASSERT_TRUE(w.ok()) << w.error().toStdString();
    EXPECT_EQ(w->weekStart, ws);
    EXPECT_EQ(w->stamp, stampBefore);
    const DayBuffer &mon = w->days[1];
    EXPECT_EQ(mon.recs[40].name, QStringLiteral("Anna Jónsdóttir (43)"));
    EXPECT_EQ(mon.recs[43].part, 3) << "stops at the day's last slot";
    EXPECT_EQ(mon.recs[40].length, 12) << "its stored length is kept";
    const DayBuffer &tue = w->days[2];
    EXPECT_EQ(tue.recs[6].name, unknownPatientName(7777));
    EXPECT_EQ(tue.recs[7].patient, p);
    EXPECT_EQ(tue.recs[7].firstSlot(7), 5);
    EXPECT_TRUE(w->days[3].recs[6].isFree()) << "practitioner 2's booking is not practitioner 1's";
    EXPECT_EQ(w->days[3].bookedSlots(), 0);
    EXPECT_EQ(w->days[4].outside.size(), 1);
    EXPECT_EQ(w->days[4].outside.first().slot, 70);
    EXPECT_FALSE(w->days[5].hasBookings());
    EXPECT_EQ(records(), before) << "a read repairs nothing";
    EXPECT_EQ(stamp(), stampBefore);
}

TEST_P(DiaryStoreCases, TheStampAndTheServersNotice)
{
    std::unique_ptr<TDataForm> other = otherWorkstation();
    DiaryStore mine(data()), theirs(*other);
    EXPECT_EQ(stamp(), 0) << "a new book";
    DiaryWatch watch;
    const bool server = GetParam() == "postgres";
    EXPECT_EQ(watch.listen(data().dataStore()), server);
    QList<qint64> heard;
    QObject::connect(&watch, &DiaryWatch::changedElsewhere, [&](qint64 s) { heard << s; });
    ASSERT_TRUE(theirs.setslot(config(), { today() + 1, 0, 0, kBlocked, 2, 0, {}, SlotSeen::free() }).ok());
    EXPECT_EQ(*mine.stamp(), 1);
    if (server) {
        QElapsedTimer t;
        t.start();
        while (heard.isEmpty() && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(heard.size(), 1) << "the other workstation's store is heard within a second";
        EXPECT_EQ(heard.first(), 1);
        // This workstation's own writes are not news to it.
        ASSERT_TRUE(mine.setslot(config(), { today() + 1, 0, 5, kBlocked, 1, 0, {}, SlotSeen::free() }).ok());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        EXPECT_EQ(heard.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DiaryStoreCases, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
