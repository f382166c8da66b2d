// Every helper answers sensibly, without crashing or hanging, on empty, over-long, non-digit,
// non-ASCII and malformed texts and on extreme numbers.
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/texthelpers.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>
#include <limits>

using namespace glimra;

namespace {

// The list mixes empty and blank texts, lone punctuation, a cut-off id and phone prefix, non-ASCII
// letters, Arabic-Indic digits, characters outside the basic plane, control characters, the lowest
// 32-bit integer, a 64-bit hexadecimal value and dotted texts of the wrong shape.
QStringList nastyTexts()
{
    QStringList list = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("-"),
        QStringLiteral("$"),
        QStringLiteral("."),
        QStringLiteral(","),
        QStringLiteral("@"),
        QStringLiteral("tel:"),
        QStringLiteral("00354"),
        QStringLiteral("010130-"),
        QStringLiteral("ÞÆÖðþ æ"),
        QStringLiteral("٠١٢٣٤٥٦٧٨٩"),
        QStringLiteral("😀😀😀😀😀😀😀😀😀😀"),
        QStringLiteral("\t\r\n\x01"),
        QStringLiteral("Mán, "),
        QStringLiteral("99.99.9999"),
        QStringLiteral("-2147483648"),
        QStringLiteral("$FFFFFFFFFFFFFFFF"),
        QStringLiteral("1.2.3.4.5.6"),
        QStringLiteral("ab, cd ef gh"),
    };
    // Three very long texts are added, of 100 000 digits, 100 000 non-ASCII letters and 5 000
    // blanks, so a helper that scans or copies too much shows up as a hang or a crash.
    list << QString(100000, QLatin1Char('9')) << QString(100000, QChar(0x00FE)) << QString(5000, QLatin1Char(' '));
    return list;
}

} // namespace

TEST(BadInput, TextFunctionsNeverFail)
{
    test::FakeClock clock;
    // SCOPED_TRACE adds only the first 20 characters to each failure, so a failing 100
    // 000-character text still gives a readable message.
    for (const QString &t : nastyTexts()) {
        SCOPED_TRACE(t.left(20).toStdString());
        // Kt_valid must never accept a text longer than 11 characters, whatever else it returns.
        EXPECT_FALSE(Kt_valid(t) && t.size() > 11);
        (void)Kt_strip(t);
        (void)Kt_hyphenate(t);
        (void)Kt_display(t);
        EXPECT_FALSE(Kt_birth_year(t).isEmpty());
        // Kt_birth_date_text keeps its width of ten characters even for garbage input.
        EXPECT_EQ(Kt_birth_date_text(t).size(), 10);
        EXPECT_GE(Kt_age(t), -1);
        EXPECT_GE(Kt_age_on_birthday(t), -1);
        (void)Kt_date_at_age(t, 70);
        (void)Looks_like_id(t);
        const int g = Gender_from_name(t);
        // Gender_from_name may give only 0, 1 or 5.
        EXPECT_TRUE(g == 0 || g == 1 || g == 5);

        // Day_from_text gives -1 at the lowest, Day_from_day_text must fail for every one of these
        // texts, and Day_from_ymd gives 0 or more.
        EXPECT_GE(Day_from_text(t), -1);
        EXPECT_FALSE(Day_from_day_text(t).ok());
        EXPECT_GE(Day_from_ymd(t), 0);
        (void)Date_ddmmyy_valid(t);
        EXPECT_GE(Date_text_to_yyyymmdd(t).size(), 8);
        (void)Date_parts_padded(t);

        // Split_head changes the text it is given, so it gets a copy and t stays intact for the
        // later calls.
        QString rest = t;
        (void)Split_head(rest, QStringLiteral(","));
        (void)Trim_blanks(t);
        (void)Show_control_chars(t);
        (void)Percent_encode(t);
        (void)Ends_with_number(t);
        (void)Name_split(t, QString());
        (void)Name_last_first(t, QStringLiteral(", "));
        (void)Phone_display(t, true);
        (void)Phone_valid(t);
        (void)Phone_is_mobile(t);
        (void)Phone_digits(t);
        (void)Email_valid(t);
        (void)Text_to_int(t);
        (void)Text_to_decimal(t);
        (void)Text_to_tenths(t);
        // The result is exactly 7 characters long whether t is shorter or longer.
        EXPECT_EQ(Pad_right(t, 7).size(), 7);
        EXPECT_EQ(Pad_left(t, 7).size(), 7);
    }
}

// The lowest and highest int, with their neighbours, go through every number-taking helper. The
// results are discarded, so only a crash or a hang fails this part.
TEST(BadInput, ExtremeNumbers)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    for (int n : { kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax }) {
        (void)Day_text(n);
        (void)Day_text_weekday(n);
        (void)Day_text_dotted(n);
        (void)Day_text_ddmmyyyy(n);
        (void)Day_text_dd_mm_yyyy(n);
        (void)Weekday_short(n);
        (void)Day_add_months(n, n);
        (void)Day_make(n, n, n);
        (void)Is_holiday(n, n, n);
        (void)Is_holiday(1, 1, n);
        (void)Tenths_byte_text(n);
        (void)Tenths_text(n);
        (void)Number_4(n);
        (void)Money_text(n);
        (void)Money_column(n, n);
        (void)Pad_left(QStringLiteral("x"), n);
        (void)Pad_right(QStringLiteral("x"), n);
        (void)Pad_right_min(QStringLiteral("x"), n);
        (void)Kt_date_at_age(QStringLiteral("0101302989"), n);
        (void)Month_grid(n, n);
    }
    // The lowest qint64 cannot be negated without overflow, which is why it is in this list.
    for (qint64 n : { std::numeric_limits<qint64>::min(), qint64(-1), qint64(0), std::numeric_limits<qint64>::max() }) {
        EXPECT_FALSE(Duration_text(n).isEmpty());
        EXPECT_FALSE(Thousands_text(n).isEmpty());
        (void)Number_word(n, QStringLiteral("a"), QStringLiteral("b"));
    }
    // NaN, infinity and huge magnitudes are passed as date-time values.
    for (double v :
        { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300, 1e300 }) {
        (void)Stamp_text(v);
        (void)Date_text_yyyymmdd(v);
        (void)Elapsed_ms(v);
    }
}
