// The day window's logic: opening a slot (the questions, what the booking dialog gets), setslot's
// refusal shown with the book read again, the SMS-mark clearing's texts, navigation, and the
// refresh when another workstation changed the book, on both engines.
#include "diaryfixture.h"

#include "diary/diarybook.h"
#include "foundation/dates.h"

using namespace glimra;
using namespace glimra::diary;
using namespace glimra::test;

namespace {

// Each test runs once per backend that diaryBackends names, each time on a fresh store from the
// fixture.
class DiaryBookCases : public DiaryStoreTest {};

TEST_P(DiaryBookCases, OpeningASlot)
{
    DiaryBook book(data(), m_settings);
    // Before lesadag no day is loaded, so opening any slot stops with NoDay and the prompt asking
    // for a day first.
    EXPECT_EQ(book.opnaSlot(3).kind, SlotOpening::NoDay);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Veldu fyrst dag!"));

    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("120380-3389"));
    const int day = today() + 1; // Friday
    // The fields are in order day, slot, patient, flags, length, text and day given. This booking
    // covers slots 10 to 12, and the blocked run below covers 14 and 15.
    putRecord({ day, 10, p, 4, 3, QStringLiteral("Skoðun"), today() - 2 });
    putRecord({ day, 14, kBlocked, 0, 2, QString(), today() - 2 });
    book.lesadag(day);
    // 3 matches the booking's length; the two blocked slots are not counted in it.
    EXPECT_EQ(book.bookedSlots(), 3);
    EXPECT_EQ(book.dateText(), Day_text_weekday(day));

    // A free slot: a new booking, as many slots as are free from there.
    SlotOpening o = book.opnaSlot(6);
    EXPECT_EQ(o.kind, SlotOpening::New);
    EXPECT_EQ(o.slot, 6);
    // From slot 6, slots 6 to 9 are free and slot 10 is booked, so max is 4.
    EXPECT_EQ(o.max, 4);
    EXPECT_EQ(o.dag, day);
    EXPECT_EQ(o.dateText, Day_text_weekday(day));
    EXPECT_EQ(o.seen.kind, SlotSeen::Free);

    // The booking opened at its last slot is opened at its first, and keeps its length: the
    // slots are counted from the first.
    o = book.opnaSlot(12);
    EXPECT_EQ(o.kind, SlotOpening::Edit);
    EXPECT_EQ(o.slot, 10);
    EXPECT_EQ(o.len, 3);
    // Slots 10 to 12 are its own and 13 is free; the blocked slot 14 ends the count at 4.
    EXPECT_EQ(o.max, 4) << "its own three slots and the free one after";
    EXPECT_EQ(o.uniq, p);
    EXPECT_EQ(o.flags, 4);
    EXPECT_EQ(o.name, QStringLiteral("Anna Jónsdóttir (43)"));
    EXPECT_EQ(o.text, QStringLiteral("Skoðun"));
    EXPECT_EQ(o.given, Day_text(today() - 2));
    EXPECT_EQ(o.seen.kind, SlotSeen::Booking);
    // Stored with that length again: nothing is cut.
    ASSERT_TRUE(book.setslot(o.dag, o.laekn, o.slot, o.uniq, o.len, o.flags, o.text, true, o.seen).ok());
    EXPECT_EQ(records().first().len, 3);
    EXPECT_TRUE(m_prompts->unansweredQuestions() == false);
}

TEST_P(DiaryBookCases, PastDaysAndHolidaysAreAskedAbout)
{
    DiaryBook book(data(), m_settings);
    struct Case {
        const char *what;
        int day;
        bool answer;
        SlotOpening::Kind want;
        QString question;
    };
    const QString past = QStringLiteral("Þessi dagur er liðinn!  Viltu samt bóka tíma?");
    const QString holiday = QStringLiteral("Þessi dagur er almennur frídagur!  Viltu samt bóka tíma?");
    const int christmas = Day_make(25, 12, 2024);
    // The fixed clock puts today on Thursday 15 February 2024, so today() - 1 is past and today()
    // + 3 is a Sunday. A Sunday is asked about with the same holiday question as Christmas Day.
    const Case cases[] = {
        { "yesterday, no", today() - 1, false, SlotOpening::Declined, past },
        { "yesterday, yes", today() - 1, true, SlotOpening::New, past },
        { "Christmas Day, no", christmas, false, SlotOpening::Declined, holiday },
        { "a Sunday, yes", today() + 3, true, SlotOpening::New, holiday },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears the prompts and scripts its answer before the day is read and opened.
        m_prompts->clear();
        if (c.answer)
            m_prompts->answerYes();
        else
            m_prompts->answerNo();
        book.lesadag(c.day);
        EXPECT_EQ(book.opnaSlot(0).kind, c.want);
        EXPECT_EQ(m_prompts->last(), c.question);
    }
    m_prompts->clear();
    book.lesadag(today());
    EXPECT_EQ(book.opnaSlot(0).kind, SlotOpening::New);
    EXPECT_TRUE(m_prompts->shown().empty()) << "today is neither past nor a holiday";
}

TEST_P(DiaryBookCases, ARefusedStoreIsToldAndTheBookShownAsItIs)
{
    DiaryBook book(data(), m_settings);
    const int mine = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int theirs = addPatient(QStringLiteral("Gunnar Gunnarsson"));
    const int day = today() + 2;
    book.lesadag(day);
    // The opening sees slot 4 free, and o.seen records what it saw.
    const SlotOpening o = book.opnaSlot(4);
    ASSERT_EQ(o.kind, SlotOpening::New);
    // Meanwhile, on another workstation.
    std::unique_ptr<TDataForm> other = otherWorkstation();
    // The other workstation books slot 4 through its own DiaryStore, so the store no longer
    // matches what o.seen recorded.
    ASSERT_TRUE(DiaryStore(*other)
                    .setslot(config(), { day, 0, 4, theirs, 1, 0, QStringLiteral("Þeirra"), SlotSeen::free() })
                    .ok());
    // Storing with the out-of-date o.seen is refused instead of overwriting their booking. The
    // refusal text names the slot's time, which is 09:00 for slot 4.
    const WriteOutcome out = book.setslot(o.dag, o.laekn, o.slot, mine, 1, 0, QString(), false, o.seen);
    EXPECT_EQ(out.kind, WriteOutcome::Refused);
    EXPECT_EQ(m_prompts->last(), refusedTakenText(QStringLiteral("09:00")));
    EXPECT_EQ(m_prompts->shown().back().kind, QStringLiteral("warning"));
    // setDiaryDefaults sets the refresh setting to 0, so this re-read is caused by the refusal
    // itself.
    EXPECT_EQ(book.day().recs[4].patient, theirs) << "the day was read again although refresh was off";
    EXPECT_EQ(book.day().recs[4].text, QStringLiteral("Þeirra"));
}

TEST_P(DiaryBookCases, ClearingSmsMarksSaysHowMany)
{
    DiaryBook book(data(), m_settings);
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    struct Case {
        int marked;
        QString text;
        QString kind;
    };
    // A count of 1 and a count of 21 take the singular wording and 11 takes the plural, so the
    // wording depends on more than whether the count is 1. Zero gives a warning and the other
    // counts give info.
    const Case cases[] = {
        { 0, QStringLiteral("Ekkert SMS-merki til að hreinsa!"), QStringLiteral("warning") },
        { 1, QStringLiteral("Alls var hreinsuð 1 SMS-merking"), QStringLiteral("info") },
        { 11, QStringLiteral("Alls voru hreinsaðar 11 SMS-merkingar"), QStringLiteral("info") },
        { 21, QStringLiteral("Alls var hreinsuð 21 SMS-merking"), QStringLiteral("info") },
    };
    int day = today() + 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marked);
        // Each case gets its own day, so marks stored for an earlier case are not counted again.
        ++day;
        for (int i = 0; i < c.marked; ++i)
            putRecord({ day, i, p, 12, 1, QString(), today() });
        book.lesadag(day);
        m_prompts->clear();
        m_prompts->answerYes();
        book.hreinsaSmsMerki();
        EXPECT_EQ(m_prompts->shown().front().text,
            QStringLiteral("Viltu hreinsa merki um send SMS-skeyti fyrir þennan dag?"));
        EXPECT_EQ(m_prompts->last(), c.text);
        EXPECT_EQ(m_prompts->shown().back().kind, c.kind);
        for (int i = 0; i < c.marked; ++i)
            EXPECT_EQ(book.day().recs[size_t(i)].flags, 4);
    }
    // "No" leaves the marks.
    putRecord({ day + 1, 0, p, 12, 1, QString(), today() });
    book.invalidate(); // written behind the book's back: its stamp did not move
    book.lesadag(day + 1);
    m_prompts->clear();
    m_prompts->answerNo();
    book.hreinsaSmsMerki();
    EXPECT_EQ(book.day().recs[0].flags, 12);
}

TEST_P(DiaryBookCases, TheHolidayToggleNeverWritesBackAnOldDay)
{
    DiaryBook book(data(), m_settings);
    const int theirs = addPatient(QStringLiteral("Gunnar Gunnarsson"));
    const int day = today() + 6;
    // The blocked run covers slots 2 to 4.
    putRecord({ day, 2, kBlocked, 0, 3, QString(), today() - 1 });
    book.lesadag(day); // this workstation sees one blocked run and free slots
    // Meanwhile another workstation books slot 10 and deletes the block.
    std::unique_ptr<TDataForm> other = otherWorkstation();
    DiaryStore there(*other);
    ASSERT_TRUE(there.setslot(config(), { day, 0, 10, theirs, 2, 0, QStringLiteral("Þeirra"), SlotSeen::free() }).ok());
    // Storing kFree at slot 2 with a default SlotSeen deletes the block that this book still
    // shows.
    ASSERT_TRUE(there.setslot(config(), { day, 0, 2, kFree, 1, 0, {}, SlotSeen() }).ok());
    // The records expected afterwards show that Fridagur works from the stored day, not the stale
    // view: a block over 0 to 9, their two-slot booking at 10, and a block of 32 from 12. That
    // makes 10 + 2 + 32 = 44 slots.
    book.Fridagur();
    const QList<StoredBooking> r = records();
    ASSERT_EQ(r.size(), 3) << "the day as stored: blocked before and after their booking";
    EXPECT_EQ(r[0].slot, 0);
    EXPECT_EQ(r[0].uniq, kBlocked);
    EXPECT_EQ(r[0].len, 10);
    EXPECT_EQ(r[1].slot, 10);
    EXPECT_EQ(r[1].uniq, theirs);
    EXPECT_EQ(r[1].text, QStringLiteral("Þeirra"));
    EXPECT_EQ(r[2].slot, 12);
    EXPECT_EQ(r[2].len, 32);
    EXPECT_EQ(book.day().recs[10].patient, theirs) << "and the day shown is the day stored";
}

TEST_P(DiaryBookCases, NavigationAndPractitioners)
{
    DiaryBook book(data(), m_settings);
    EXPECT_EQ(book.practitionerItems(),
        QStringList({ QStringLiteral("1: Þóra Björk Ásgeirsdóttir"), QStringLiteral("2: Örn Ævarsson"),
            QStringLiteral("3: Guðrún Hólm") }));
    // No day has been read yet, so the step lands on today instead of tomorrow.
    book.dayStep(1);
    EXPECT_EQ(book.currentDay(), today()) << "with no day, every step goes to today";
    book.dayStep(-1);
    EXPECT_EQ(book.currentDay(), today() - 1);
    book.monthStep(1);
    EXPECT_EQ(book.currentDay(), Day_add_months(today() - 1, 1));
    book.monthStep(-6);
    EXPECT_EQ(book.currentDay(), Day_add_months(Day_add_months(today() - 1, 1), -6));
    // gefatima(0, 1) goes to today and to practitioner 1; today() then sets the practitioner back
    // to 0.
    book.gefatima(0, 1);
    EXPECT_EQ(book.currentDay(), today());
    EXPECT_EQ(book.laekn(), 1);
    book.today();
    EXPECT_EQ(book.laekn(), 0);
    EXPECT_EQ(book.dayOfWeekNow(), 4);
}

TEST_P(DiaryBookCases, TheRefreshReadsTheBookWhenAnotherWorkstationChangedIt)
{
    DiaryBook book(data(), m_settings);
    QStringList status;
    // Every status message is collected, to check the one sent after a refresh.
    QObject::connect(&book, &DiaryBook::status, [&](const QString &s) { status << s; });
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int day = today() + 1;
    book.lesadag(day);
    EXPECT_FALSE(book.refreshIfChanged()) << "nothing changed";
    std::unique_ptr<TDataForm> other = otherWorkstation();
    // The other workstation changes day + 1, which is in the cached week but is not the current
    // day.
    ASSERT_TRUE(DiaryStore(*other).setslot(config(), { day + 1, 0, 7, p, 2, 0, QString(), SlotSeen::free() }).ok());
    EXPECT_TRUE(book.refreshIfChanged());
    EXPECT_EQ(book.currentDay(), day);
    // The refreshed week holds the change, while the current day stays where it was.
    EXPECT_EQ(book.week().days[size_t(dayOfWeek(day + 1))].recs[7].patient, p);
    ASSERT_FALSE(status.isEmpty());
    // The status carries the fixed clock's time.
    EXPECT_EQ(status.last(), QStringLiteral("Staðan kl. 10:00:00"));
    EXPECT_FALSE(book.refreshIfChanged()) << "read once";
    // Navigating back to a cached week reads it again when the book moved meanwhile.
    ASSERT_TRUE(DiaryStore(*other).setslot(config(), { day, 0, 0, kBlocked, 1, 0, QString(), SlotSeen::free() }).ok());
    // The week holding day is already cached, but the store changed after it was read, so lesadag
    // reads it again.
    book.lesadag(day);
    EXPECT_EQ(book.day().recs[0].patient, kBlocked);
}

// Each instantiation is named by its backend string, such as "sqlite".
INSTANTIATE_TEST_SUITE_P(Backends, DiaryBookCases, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
