/*
 * Tests the day-number scale and the date texts built on it. Day 1 is 31 December 1899, day 2 is 1
 * January 1900, and 0 means no date or an impossible one. Most cases pin a few fixed points, then
 * sweep every day of 1900-2100 through Day_make, the text forms and back. Icelandic weekday and
 * month names appear in the expected texts. A FakeClock set inside a case supplies today and now
 * for the helpers that read the clock. Holidays, month grids and durations are tested on the same
 * scale.
 */
#include "foundation/dates.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {
// fromUtf8 keeps the Icelandic letters of the literals intact.
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(DayNumbers, FixedPointsOfTheScale)
{
    // 1900 through 1999 have 100 × 365 days plus 24 leap days (1900 is not a leap year), which is
    // 36524. Added to day 2 for 1 January 1900, that gives 36526.
    EXPECT_EQ(Day_make(1, 1, 2000), 36526);
    EXPECT_EQ(Day_make(31, 12, 1899), 1);
    EXPECT_EQ(Day_make(1, 1, 1900), 2);
    EXPECT_EQ(Day_make(29, 2, 2023), 0); // does not exist
    EXPECT_EQ(Day_make(0, 1, 2024), 0);
    EXPECT_EQ(Day_make(1, 13, 2024), 0);
    EXPECT_EQ(Day_to_qdate(36526), QDate(2000, 1, 1));
}

TEST(DayNumbers, EveryDateFrom1900To2100CountsOnByOne)
{
    static const int kLen[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The expected number steps by one for each calendar day, with the leap rule written out here
    // independently of the code under test. So 1900 has 28 February days and 2000 has 29.
    int expected = 2; // 1 January 1900
    for (int y = 1900; y <= 2100; ++y) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        for (int m = 1; m <= 12; ++m) {
            const int len = m == 2 && leap ? 29 : kLen[m - 1];
            for (int d = 1; d <= len; ++d, ++expected) {
                // ASSERT stops at the first mismatch, so a broken formula gives one message
                // instead of tens of thousands.
                ASSERT_EQ(Day_make(d, m, y), expected) << d << "." << m << "." << y;
                const QString text = Day_text(expected);
                const Result<int> back = Day_from_day_text(text);
                ASSERT_TRUE(back.ok()) << text.toStdString();
                ASSERT_EQ(back.value(), expected) << text.toStdString();
                ASSERT_EQ(Day_from_ymd(QStringLiteral("%1%2%3")
                                           .arg(y)
                                           .arg(m, 2, 10, QLatin1Char('0'))
                                           .arg(d, 2, 10, QLatin1Char('0'))),
                    expected);
            }
            // The day after a month's last day gives 0, for example 30 February 2024 or 29
            // February 2023.
            ASSERT_EQ(Day_make(len + 1, m, y), 0) << m << "." << y;
        }
    }
    EXPECT_EQ(Day_make(1, 1, 2000), 36526);
}

TEST(DayNumbers, TodayComesFromTheClock)
{
    // 15 February 2024 was a Thursday, which is why the expected weekday is Fimmtudagur;
    // Clock_text_now pads each part to two digits.
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(8, 5, 3)));
    EXPECT_EQ(Day_today(), Day_make(15, 2, 2024));
    EXPECT_EQ(Weekday_today(), q("Fimmtudagur"));
    EXPECT_EQ(Clock_text_now(), q("08:05:03"));
}

TEST(DayTexts, Forms)
{
    EXPECT_EQ(Day_text(36526), q("1 Jan 2000"));
    EXPECT_EQ(Day_text(0), QString());
    EXPECT_EQ(Day_text(Day_make(5, 8, 2024)), q("5 Ág 2024"));
    EXPECT_EQ(Day_text_weekday(36526), q("Lau, 1 Jan 2000"));
    EXPECT_EQ(Day_text_weekday(Day_make(2, 4, 2024)), q("Þri, 2 Apr 2024"));
    EXPECT_EQ(Day_text_weekday(0), QString());
    EXPECT_EQ(Day_text_dotted(36526), q("1. jan. 2000"));
    EXPECT_EQ(Day_text_dotted(Day_make(17, 6, 1944)), q("17. júní 1944"));
    EXPECT_EQ(Day_text_dotted(0), QString());
    EXPECT_EQ(Day_text_ddmmyyyy(Day_make(5, 1, 2024)), q("05012024"));
    // Both numeric forms give eight blanks for day 0, even though the dotted form of a real day is
    // ten characters wide.
    EXPECT_EQ(Day_text_ddmmyyyy(0), QString(8, QLatin1Char(' ')));
    EXPECT_EQ(Day_text_dd_mm_yyyy(Day_make(5, 1, 2024)), q("05.01.2024"));
    EXPECT_EQ(Day_text_dd_mm_yyyy(0), QString(8, QLatin1Char(' ')));
    EXPECT_EQ(Weekday_short(36526), q("lau"));
    EXPECT_EQ(Weekday_short(Day_make(1, 5, 2024)), q("mið"));
}

TEST(DayTexts, FromDayText)
{
    const int jan5 = Day_make(5, 1, 2024);
    EXPECT_EQ(Day_from_day_text(q("Mán, 5 Jan 2024")).value(), jan5); // the prefix is dropped unread
    EXPECT_EQ(Day_from_day_text(q("5 Jan 2024")).value(), jan5);
    // A month abbreviation that is not recognised reads as December rather than failing.
    EXPECT_EQ(Day_from_day_text(q("5 Xyz 2024")).value(), Day_make(5, 12, 2024));
    EXPECT_EQ(Day_from_day_text(q("5 Nóv 2024")).value(), Day_make(5, 11, 2024));
    for (const char *bad : { "31 Feb 2024", "", "abc", "5 Jan", "x Jan 2024", "5 Jan yyyy", "0 Jan 2024", "Mán, ",
             "99999999999 Jan 2024" }) {
        const Result<int> r = Day_from_day_text(q(bad));
        EXPECT_FALSE(r.ok()) << bad;
        if (!r.ok()) {
            EXPECT_FALSE(r.error().isEmpty());
        }
    }
    // A 100 000-digit day must fail rather than overflow.
    EXPECT_FALSE(Day_from_day_text(QString(100000, QLatin1Char('5'))).ok());
}

TEST(DayTexts, FromYmd)
{
    // In six-digit texts, yy 29 gives 2029 and 30 gives 1930. A day of 00 reads as the 1st, so
    // 20240200 gives 1 February 2024.
    struct Case {
        const char *text;
        int day, month, year; // 0 0 0 for no date
    } cases[] = {
        { "290101", 1, 1, 2029 },
        { "300101", 1, 1, 1930 },
        { "20240200", 1, 2, 2024 },
        { "20230229", 0, 0, 0 },
        { "20240229", 29, 2, 2024 },
        { "", 0, 0, 0 },
        { "abcdefgh", 0, 0, 0 },
        { "2024", 0, 0, 0 },
        { "20241301", 0, 0, 0 },
        { "2024-1-5", 0, 0, 0 },
        { "000101", 1, 1, 2000 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Day_from_ymd(q(c.text)), c.year ? Day_make(c.day, c.month, c.year) : 0) << c.text;
}

TEST(DayTexts, FromTypedShortDate)
{
    // The clock's year, 2024, fills in "5.1." and "5.1". A two-digit 24 gives 2024 and 80 gives
    // 1980. Arabic-Indic digits are refused with -1.
    test::FakeClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    EXPECT_EQ(Day_from_text(q("5.1.2024")), Day_make(5, 1, 2024));
    EXPECT_EQ(Day_from_text(q(" 05.01.2024 ")), Day_make(5, 1, 2024));
    EXPECT_EQ(Day_from_text(q("5/1/2024")), Day_make(5, 1, 2024));
    EXPECT_EQ(Day_from_text(q("5.1.24")), Day_make(5, 1, 2024));
    EXPECT_EQ(Day_from_text(q("5.1.80")), Day_make(5, 1, 1980));
    EXPECT_EQ(Day_from_text(q("5.1.")), Day_make(5, 1, 2024));
    EXPECT_EQ(Day_from_text(q("5.1")), Day_make(5, 1, 2024));
    for (const char *bad : { "31.2.2024", "", "abc", "5", "5.1.2024.7", "a.b.c", "-5.1.2024", "5.1.20245", "٥.١.٢٠٢٤" })
        EXPECT_EQ(Day_from_text(q(bad)), -1) << bad;
}

TEST(DayNumbers, AddMonths)
{
    // A day past the month's end runs on into the next month. 31 January 2024 plus one month is
    // "31 February", 2 days past the 29th, so 2 March. 31 March 2024 less 13 months is 31 February
    // 2023, 3 days past the 28th, so 3 March 2023.
    EXPECT_EQ(Day_add_months(Day_make(31, 1, 2024), 1), Day_make(2, 3, 2024));
    EXPECT_EQ(Day_add_months(Day_make(15, 1, 2024), -1), Day_make(15, 12, 2023));
    EXPECT_EQ(Day_add_months(Day_make(15, 1, 2024), 24), Day_make(15, 1, 2026));
    EXPECT_EQ(Day_add_months(Day_make(31, 3, 2024), -13), Day_make(3, 3, 2023));
    EXPECT_EQ(Day_add_months(0, 3), 0); // no date stays no date
    // A month count far beyond any real calendar gives 0 instead of a wrapped date.
    EXPECT_EQ(Day_add_months(36526, 1000000000), 0);
}

TEST(DayTexts, DdmmyyValid)
{
    // 29 February is valid for yy 00 and 04 but not 01. Dots and dashes between the parts are
    // accepted, seven digits are not, and a day, month or character out of range makes the whole
    // text invalid.
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {
        { "290200", true },
        { "290204", true },
        { "290201", false },
        { "29.02.00", true },
        { "31-12-99", true },
        { "310499", false },
        { "000199", false },
        { "320199", false },
        { "011399", false },
        { "010099", false },
        { "0a0199", false },
        { "1:0199", false },
        { "", false },
        { "0101999", false },
        { "٠١٠١٩٩", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Date_ddmmyy_valid(q(c.text)), c.valid) << c.text;
}

TEST(DayTexts, DateTimeForms)
{
    // The stamp is seventeen digits, yyyymmddhhmmss followed by three for the milliseconds.
    // Day_to_datetime(36526) equals 36526.0, so the whole part of a DateTimeValue is the day
    // number and midnight adds nothing.
    const DateTimeValue v = Datetime_from_qdatetime(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9, 10)));
    EXPECT_EQ(Date_text_yyyymmdd(v), q("20240105"));
    EXPECT_EQ(Date_text_ymd_sep(q("-"), v), q("2024-01-05"));
    EXPECT_EQ(Stamp_text(v), q("20240105070809010"));
    EXPECT_EQ(Datetime_to_qdatetime(v), QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9, 10)));
    EXPECT_EQ(Day_to_datetime(36526), 36526.0);
    EXPECT_EQ(Stamp_text(Day_to_datetime(36526)), q("20000101000000000"));
}

TEST(DayTexts, TypedDateToYyyymmdd)
{
    // Text that cannot be read falls back to 19000101, and a missing year becomes 1900. Characters
    // after a readable year are ignored.
    struct Case {
        const char *typed;
        const char *out;
    } cases[] = {
        { "5.1.2024", "20240105" },
        { "05012024", "20240105" },
        { "5/1/2024", "20240105" },
        { "", "19000101" },
        { "x.y.z", "19000101" },
        { "5.1", "19000105" },
        { "17.6", "19000617" },
        { "5.1.2024xyz", "20240105" },
        { "5.x.2024", "20240105" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Date_text_to_yyyymmdd(q(c.typed)), q(c.out)) << c.typed;
}

TEST(DayTexts, PartsPadded)
{
    // An empty part is dropped rather than padded, so "5..2024" gives "05.2024".
    EXPECT_EQ(Date_parts_padded(q("5.1.2024")), q("05.01.2024"));
    EXPECT_EQ(Date_parts_padded(q("15.11.2024")), q("15.11.2024"));
    EXPECT_EQ(Date_parts_padded(q("5..2024")), q("05.2024"));
    EXPECT_EQ(Date_parts_padded(QString()), QString());
}

TEST(ClockTimes, ElapsedMs)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    // "then" lies one day, 2 h 3 min 4 s and 5 ms before now: 86 400 000 + 7 200 000 + 180 000 + 4
    // 000 + 5 = 93 784 005 ms.
    const QDateTime then = clock.now().addDays(-1).addSecs(-(2 * 3600 + 3 * 60 + 4)).addMSecs(-5);
    EXPECT_EQ(Elapsed_ms(Datetime_from_qdatetime(then)), 86400000LL + 2 * 3600000 + 3 * 60000 + 4 * 1000 + 5);
    EXPECT_EQ(Elapsed_ms(Datetime_now()), 0);
}

TEST(ClockTimes, DurationText)
{
    // Under 20 000 ms, the text is milliseconds with a thousands point (19999 gives "19.999 ms.").
    // From 20 s it is mm:ss (309000, 5 min 9 s, gives "05:09"), and from one hour h:mm:ss. Zero
    // and negative counts give "00:00".
    struct Case {
        qint64 ms;
        const char *text;
    } cases[] = {
        { 0, "00:00" },
        { -5, "00:00" },
        { 999, "999 ms." },
        { 19999, "19.999 ms." },
        { 20000, "00:20" },
        { 309000, "05:09" },
        { 3725000, "1:02:05" },
        { 3600000, "1:00:00" },
        { 36000000, "10:00:00" }, // all the hours, not one digit
        { 90061000, "25:01:01" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Duration_text(c.ms), q(c.text)) << c.ms;
}

TEST(Holidays, Year2024)
{
    // Easter Sunday 2024 was 31 March. The list therefore holds the Thursday and Friday before it,
    // Easter Monday on 1 April, Ascension on 9 May and Whitsun on 19-20 May. It also has the first
    // day of summer on 25 April, 17 June, and 5 August, the first Monday of August.
    const int holidays[][2] = { { 1, 1 }, { 28, 3 }, { 29, 3 }, { 31, 3 }, { 1, 4 }, { 25, 4 }, { 1, 5 }, { 9, 5 },
        { 19, 5 }, { 20, 5 }, { 17, 6 }, { 5, 8 }, { 25, 12 }, { 26, 12 } };
    for (const auto &h : holidays)
        EXPECT_TRUE(Is_holiday(h[0], h[1], 2024)) << h[0] << "." << h[1];
    EXPECT_FALSE(Is_holiday(2, 4, 2024));
    EXPECT_FALSE(Is_holiday(24, 4, 2024));
    EXPECT_FALSE(Is_holiday(6, 8, 2024));
    EXPECT_FALSE(Is_holiday(24, 12, 2024)); // a Tuesday; Christmas Eve is no public holiday here
    EXPECT_TRUE(Is_holiday(20, 4, 2028)); // first day of summer
    // A two-digit year of 24 is taken as 1924.
    EXPECT_TRUE(Is_holiday(17, 6, 24)); // 1924
    // Every Sunday, and every Saturday that is no holiday, of 2024.
    for (int n = Day_make(1, 1, 2024); n <= Day_make(31, 12, 2024); ++n) {
        const QDate d = Day_to_qdate(n);
        if (d.dayOfWeek() == 7) {
            EXPECT_TRUE(Is_holiday(d.day(), d.month(), d.year())) << d.toString().toStdString();
        }
        if (d.dayOfWeek() == 6) { // no fixed holiday fell on a Saturday in 2024
            EXPECT_FALSE(Is_holiday(d.day(), d.month(), d.year())) << d.toString().toStdString();
        }
    }
}

TEST(Holidays, EasterOfOtherYearsAndBadInput)
{
    // Easter Sunday and Monday of a few known years.
    const int easter[][3] = { { 23, 4, 2000 }, { 21, 4, 2019 }, { 25, 4, 2038 }, { 19, 4, 2071 }, { 22, 3, 2285 } };
    for (const auto &e : easter) {
        EXPECT_TRUE(Is_holiday(e[0], e[1], e[2]));
        const QDate monday = QDate(e[2], e[1], e[0]).addDays(1);
        EXPECT_TRUE(Is_holiday(monday.day(), monday.month(), monday.year()));
    }
    EXPECT_FALSE(Is_holiday(30, 2, 2024));
    EXPECT_FALSE(Is_holiday(0, 1, 2024));
    EXPECT_FALSE(Is_holiday(1, 13, 2024));
    EXPECT_FALSE(Is_holiday(1, 1, -5000));
    // Asking for another year and back works the table out again.
    EXPECT_TRUE(Is_holiday(5, 8, 2024));
    // 4 August 2025 is the first Monday of August that year.
    EXPECT_TRUE(Is_holiday(4, 8, 2025));
    EXPECT_TRUE(Is_holiday(5, 8, 2024));
}

TEST(MonthView, February2024)
{
    // Cells are counted from Sunday as 0, matching dayOfWeek() % 7 below. 1 February 2024, a
    // Thursday, is in cell 4, cells 0-3 are 0, and the 29th lands in cell 4 + 28 = 32.
    const MonthGrid g = Month_grid(2024, 2);
    EXPECT_EQ(Month_first_weekday(2024, 2), 4); // Thursday
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.day[size_t(i)], 0);
    EXPECT_EQ(g.day[4], 1);
    EXPECT_EQ(g.day[32], 29);
    EXPECT_EQ(g.day[33], 0);
    EXPECT_TRUE(g.isSunday(7));
    EXPECT_EQ(g.day[7], 4); // 4 February 2024 was a Sunday
    // The weekday formula agrees with the calendar for every month 1900-2100.
    for (int y = 1900; y <= 2100; ++y)
        for (int m = 1; m <= 12; ++m)
            ASSERT_EQ(Month_first_weekday(y, m), QDate(y, m, 1).dayOfWeek() % 7) << m << "." << y;
    // Year_step gives 1, 5 with the first flag, 10 with the second and 50 with both.
    EXPECT_EQ(Year_step(false, false), 1);
    EXPECT_EQ(Year_step(true, false), 5);
    EXPECT_EQ(Year_step(false, true), 10);
    EXPECT_EQ(Year_step(true, true), 50);
}
