#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(Kennitala, ValidityTable)
{
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {
        { "0101302989", true }, { "010130-2989", true }, // the hyphen in the 7th place
        { "0101302-989", false }, // hyphen elsewhere
        { "01013-02989", false }, { "01013029899", false }, // eleven characters without the hyphen
        { "0101302979", false }, // wrong check digit
        { "0101302988", true }, // born 1830
        { "1502901209", true }, { "2902001210", true }, // born 2000, century digit 0
        { "1502901205", true }, // century digit 5
        { "1502901201", false }, // century digit 1
        { "4501801229", true }, // a company: day 45 passes the day test
        { "3501801229", false }, // day 35
        { "3112994500", false }, // remainder 1: no check digit can match
        { "3112994509", false }, { "0113302989", false }, // month 13
        { "0:01302919", false }, // a non-digit never passes, even with a matching check sum
        { "", false }, { "0101302", false }, { "010130 2989", false }, { "0101302989000000000000000", false },
        { "٠١٠١٣٠٢٩٨٩", false }, // digits of another script
    };
    for (const Case &c : cases)
        EXPECT_EQ(Kt_valid(q(c.text)), c.valid) << c.text;
}

TEST(Kennitala, RemainderOneIsAlwaysInvalid)
{
    // 311299-45?? leaves remainder 1 in the weighted sum.
    for (int check = 0; check <= 9; ++check)
        for (char century : { '0', '5', '8', '9' })
            EXPECT_FALSE(Kt_valid(QStringLiteral("31129945%1%2").arg(check).arg(QLatin1Char(century))));
}

TEST(Kennitala, Forms)
{
    EXPECT_EQ(Kt_strip(q("010130-29 89")), q("0101302989"));
    EXPECT_EQ(Kt_hyphenate(q("0101302989")), q("010130-2989"));
    EXPECT_EQ(Kt_hyphenate(q("010130-2989")), q("010130-2989"));
    EXPECT_EQ(Kt_hyphenate(q("010130")), q("010130"));
    EXPECT_EQ(Kt_display(q("0101302989")), q("010130-2989"));
    EXPECT_EQ(Kt_display(q("01-0130-2989")), q("010130-2989"));
    EXPECT_EQ(Kt_display(q("010130")), q("010130"));
    EXPECT_EQ(Kt_display(QString()), QString());
}

TEST(Kennitala, BirthYearAndDate)
{
    struct Case {
        const char *text;
        const char *year;
        const char *date;
    } cases[] = {
        { "0101302989", "1930", "01.01.1930" },
        { "2902001210", "2000", "29.02.2000" },
        { "1502901205", "1990", "15.02.1990" }, // century 5 gives 19yy
        { "0101801238", "1880", "01.01.1880" },
        { "150290", "1990", "15.02.1990" },
        { "4501801229", "1980", "31.12.1899" }, // a company has no birth date
        { "2902011230", "2001", "31.12.1899" }, // 29 February of a year not divisible by 4
        { "15029012x", "1990", "15.02.1990" }, // a last character that is not a digit counts 9
        { "", "1900", "31.12.1899" },
        { "ab", "1900", "31.12.1899" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Kt_birth_year(q(c.text)), q(c.year)) << c.text;
        EXPECT_EQ(Kt_birth_date_text(q(c.text)), q(c.date)) << c.text;
    }
}

TEST(Kennitala, AgesAroundTheBirthday)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 14), QTime(12, 0)));
    const QString kt = q("1502901209");
    EXPECT_EQ(Kt_age(kt), 33);
    EXPECT_EQ(Kt_age_on_birthday(kt), 33);
    clock.set(QDateTime(QDate(2024, 2, 15), QTime(12, 0))); // the birthday
    EXPECT_EQ(Kt_age(kt), 33); // still last year's age
    EXPECT_EQ(Kt_age_on_birthday(kt), 34); // the new one
    clock.set(QDateTime(QDate(2024, 2, 16), QTime(12, 0)));
    EXPECT_EQ(Kt_age(kt), 34);
    EXPECT_EQ(Kt_age_on_birthday(kt), 34);
}

TEST(Kennitala, LeapDayBirthdayInAYearWithoutIt)
{
    const QString kt = q("2902001210");
    test::FakeClock clock(QDateTime(QDate(2023, 2, 27), QTime(9, 0)));
    EXPECT_EQ(Kt_age_on_birthday(kt), 22);
    clock.set(QDateTime(QDate(2023, 2, 28), QTime(9, 0))); // the 28th stands in for the 29th
    EXPECT_EQ(Kt_age_on_birthday(kt), 23);
    EXPECT_EQ(Kt_age(kt), 22);
    clock.set(QDateTime(QDate(2023, 3, 1), QTime(9, 0)));
    EXPECT_EQ(Kt_age(kt), 23);
}

TEST(Kennitala, AgeRulesOfTheCenturyDigit)
{
    test::FakeClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    EXPECT_EQ(Kt_age(q("010150-1230")), 74); // 2050 is still to come: 1950
    EXPECT_EQ(Kt_age(q("0101101230")), 14); // 2010
    EXPECT_EQ(Kt_age(q("0101501235")), 74); // century 5 counts as 9
    EXPECT_EQ(Kt_age(q("010150")), 74); // a bare birth date is the 1900s
    EXPECT_EQ(Kt_age(q("0101801238")), 144);
    EXPECT_EQ(Kt_age_on_birthday(q("0101801238")), -1); // above 120
    EXPECT_EQ(Kt_age(q("01015")), -1); // too short
    EXPECT_EQ(Kt_age(QString()), -1);
    EXPECT_EQ(Kt_age(q("011350")), -1); // no month 13: no birthday this year
    EXPECT_EQ(Kt_age_on_birthday(q("xxxxxxxxxx")), -1);
}

TEST(Kennitala, DateAtAge)
{
    EXPECT_EQ(Kt_date_at_age(q("1502901209"), 67), Day_make(15, 2, 2057));
    EXPECT_EQ(Kt_date_at_age(q("1502901205"), 0), Day_make(15, 2, 1590)); // century 5 is 15yy here
    EXPECT_EQ(Kt_date_at_age(q("150290"), 18), Day_make(15, 2, 2008));
    EXPECT_EQ(Kt_date_at_age(q("3102901209"), 1), Day_make(3, 3, 1991)); // 31 February runs on
    EXPECT_EQ(Kt_date_at_age(q("15029"), 5), 0);
    EXPECT_EQ(Kt_date_at_age(q("1513901209"), 5), 0); // no month 15
}

TEST(Kennitala, LooksLikeId)
{
    EXPECT_TRUE(Looks_like_id(q("150290")));
    EXPECT_FALSE(Looks_like_id(q("290201")));
    EXPECT_TRUE(Looks_like_id(q("010130-2989")));
    EXPECT_TRUE(Looks_like_id(q("1234567890"))); // ten digits
    EXPECT_TRUE(Looks_like_id(q("123456-78 0"))); // digits, spaces and hyphens
    EXPECT_FALSE(Looks_like_id(q("123456-78a0")));
    EXPECT_FALSE(Looks_like_id(q("Jón Jónsson")));
    EXPECT_FALSE(Looks_like_id(QString()));
}

TEST(Kennitala, GenderFromName)
{
    struct Case {
        const char *name;
        int gender;
    } cases[] = {
        { "Jón Jónsson", 0 }, // first word ends in "n"
        { "Anna Jónsdóttir", 1 }, { "Jón Jónsdóttir", 1 }, // "dóttir" decides before the first word
        { "Guðrún Pálsdóttir", 1 }, { "Sigríður", 1 }, { "Hildur", 1 }, // "hildur" before the general "r"
        { "Geir", 0 }, { "Eir", 1 }, { "Sturla", 0 }, // before the general "a"
        { "Daníel", 0 }, { "Rakel", 1 }, { "Auðunn", 0 }, { "ÞÓRUNN BJÖRK", 1 }, // compared in lower case
        { "Kowalski", 0 }, { "Jana Kowalska", 1 },
        { "Xqxq Pétursson", 0 }, // no ending matches; the surname ends in "son"
        { "Xqxq Hansen", 0 }, { "Xqxq Petrovic", 0 }, { "Xqxq", 5 }, { "", 5 },
        { " Jón", 5 }, // the first word is empty
    };
    for (const Case &c : cases)
        EXPECT_EQ(Gender_from_name(q(c.name)), c.gender) << c.name;

    const QString sixty = QString(56, QLatin1Char('x')) + q("anna");
    ASSERT_EQ(sixty.size(), 60);
    EXPECT_EQ(Gender_from_name(sixty), 1);
    EXPECT_EQ(Gender_from_name(QLatin1Char('x') + sixty), 5); // 61 characters
}

TEST(Kennitala, GenderCodeFromName)
{
    EXPECT_EQ(Gender_code_from_name(q("Jón")), 1);
    EXPECT_EQ(Gender_code_from_name(q("Anna")), 2);
    EXPECT_EQ(Gender_code_from_name(q("Xqxq")), 3);
}
