/*
 * Table-driven tests for the free text, name, phone, e-mail, number and padding helpers. Most of
 * them loop over { input, expected } cases and stream the input as the failure message, so a
 * failing case names itself. The expectations pin down the edge cases: empty and null strings,
 * overflow, non-ASCII digits and letters, and widths that are too large or negative.
 */
#include "foundation/texthelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
// Turns UTF-8 source literals into QString so Icelandic text compares exactly.
QString q(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(TextHelpers, NumberWord)
{
    // The singular is chosen when the last digit is 1, except in the teens: 1, 21, 101, 1001.
    for (qint64 n : { 1, 21, 31, 101, 1001 })
        EXPECT_EQ(Number_word(n, q("króna"), q("krónur")), q("króna")) << n;
    // 11, 111 and 1011 end in 11 and take the plural, as do 0 and the negative number.
    for (qint64 n : { 0, 2, 11, 12, 111, 1011, -3 })
        EXPECT_EQ(Number_word(n, q("króna"), q("krónur")), q("krónur")) << n;
}

TEST(TextHelpers, SmallHelpers)
{
    EXPECT_EQ(Pick_text(true, q("a"), q("b")), q("a"));
    EXPECT_EQ(Pick_text(false, q("a"), q("b")), q("b"));
    EXPECT_EQ(Text_if(true, q("a")), q("a"));
    EXPECT_EQ(Text_if(false, q("a")), QString());
    EXPECT_EQ(Trim_blanks(q("  á b \t ")), q("á b \t")); // only the space
    EXPECT_EQ(Remove_percent(q("5%x%")), q("5x"));
    EXPECT_EQ(Remove_dots(q("1.234.567")), q("1234567"));
    // In the source each doubled backslash is one character, so every run of two becomes one.
    EXPECT_EQ(Collapse_backslashes(q("\\\\server\\\\share\\x")), q("\\server\\share\\x"));
    // Characters below 32 are shown as their decimal code in braces: tab {9}, CR {13}, LF {10}.
    EXPECT_EQ(Show_control_chars(q("a\tb\r\n")), q("a{9}b{13}{10}"));
    // NUL is added with QChar(0) because a string literal would end at it.
    EXPECT_EQ(Show_control_chars(QString(QChar(0)) + q("þ")), q("{0}þ"));
}

TEST(TextHelpers, VisibleText)
{
    const struct {
        QString in, out;
    } cases[] = {
        { QStringLiteral("Jón Jónsson"), QStringLiteral("Jón Jónsson") },
        { QString::fromUtf16(u"J\u00f3n\u0000", 4), QStringLiteral("Jón") }, // NUL
        { QString::fromUtf16(u"\u200bJ\u00f3n\u200d\u00ad"), QStringLiteral("Jón") }, // zero-width, soft hyphen
        { QString::fromUtf16(u"\ufeff\u200eAnna\u202c"), QStringLiteral("Anna") }, // BOM, direction marks
        { QString::fromUtf16(u"J\u00f3n\u00a0J\u00f3nsson"), QStringLiteral("Jón Jónsson") }, // no-break space
        { QStringLiteral("Jón\tJónsson\r\n"), QStringLiteral("Jón Jónsson  ") },
        { QString::fromUtf16(u"\u0001\u001b\u007f\u0085"), QStringLiteral(" ") }, // controls; NEL is a line end
        { QStringLiteral("ÞÆÖ þæö 100%"), QStringLiteral("ÞÆÖ þæö 100%") },
        { QString(), QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Visible_text(c.in), c.out) << c.in.toStdString();
}

TEST(TextHelpers, SplitHead)
{
    QString text = q("a;b;c");
    EXPECT_EQ(Split_head(text, q(";")), q("a"));
    // The separator and the head are both removed from the text.
    EXPECT_EQ(text, q("b;c"));
    EXPECT_EQ(Split_head(text, q(";")), q("b"));
    EXPECT_EQ(Split_head(text, q(";")), q("c"));
    // Taking the last head leaves the text empty.
    EXPECT_EQ(text, QString());
    text = q("a::b");
    EXPECT_EQ(Split_head(text, q("::")), q("a"));
    EXPECT_EQ(text, q("b"));
    text = q("abc");
    EXPECT_EQ(Split_head(text, QString()), q("abc")); // an empty separator never occurs
    EXPECT_EQ(text, QString());
}

TEST(TextHelpers, PercentEncode)
{
    // Space is below 33 and is encoded; hex digits come out in upper case.
    EXPECT_EQ(Percent_encode(q("a b")), q("a%20b"));
    EXPECT_EQ(Percent_encode(q("<")), q("%3C"));
    EXPECT_EQ(Percent_encode(q("Þórður Ægisson")), q("Þórður%20Ægisson"));
    EXPECT_EQ(Percent_encode(q("\"[]\\^`{|}~>")), q("%22%5B%5D%5C%5E%60%7B%7C%7D%7E%3E"));
    // DEL and the control character U+0001 are encoded too.
    EXPECT_EQ(Percent_encode(QString(QChar(127)) + QChar(1)), q("%7F%01"));
    // The URL delimiters and '%' itself are left as they are.
    EXPECT_EQ(Percent_encode(q("a&b=c?d#e%")), q("a&b=c?d#e%"));
    // A letter beyond the single-byte range is kept, whatever its low byte is (Š is U+0160).
    EXPECT_EQ(Percent_encode(q("Šárka Ġ")), q("Šárka%20Ġ"));
}

TEST(TextHelpers, EndsWithNumber)
{
    // The last word must start with an ASCII digit and be under five characters, so a trailing
    // letter such as 12b still counts.
    EXPECT_TRUE(Ends_with_number(q("Laugavegur 12")));
    EXPECT_TRUE(Ends_with_number(q("Laugavegur 12b")));
    EXPECT_FALSE(Ends_with_number(q("Laugavegur 12345"))); // five characters
    EXPECT_FALSE(Ends_with_number(q("12"))); // one word
    // The last word must begin with a digit.
    EXPECT_FALSE(Ends_with_number(q("Laugavegur b12")));
    // Empty text has no words at all.
    EXPECT_FALSE(Ends_with_number(QString()));
}

TEST(TextHelpers, EnsureFolder)
{
    // QTemporaryDir deletes the tree when it goes out of scope.
    QTemporaryDir dir;
    // Three levels, the last with a non-ASCII name, all created by one call.
    const QString deep = dir.filePath(q("a/b/þ"));
    EXPECT_TRUE(Ensure_folder(deep));
    EXPECT_TRUE(QDir(deep).exists());
    // A folder that already exists also gives true.
    EXPECT_TRUE(Ensure_folder(deep));
    EXPECT_FALSE(Ensure_folder(QString()));
}

TEST(Names, Split)
{
    // The separator only joins middle names, and there is just one here.
    NameParts p = Name_split(q("Jón Páll Sigurðsson"), q("^"));
    EXPECT_EQ(p.first, q("Jón"));
    EXPECT_EQ(p.middle, q("Páll"));
    EXPECT_EQ(p.last, q("Sigurðsson"));
    // The outer spaces are trimmed first, and the two middle names are joined with the separator.
    p = Name_split(q("  Anna Guðrún María Jónsdóttir "), q(" "));
    EXPECT_EQ(p.first, q("Anna"));
    EXPECT_EQ(p.middle, q("Guðrún María"));
    EXPECT_EQ(p.last, q("Jónsdóttir"));
    // An empty separator falls back to '^'.
    p = Name_split(q("Anna Guðrún María Jónsdóttir"), QString());
    EXPECT_EQ(p.middle, q("Guðrún^María"));
    p = Name_split(q("Anna Jónsdóttir"), q(" "));
    EXPECT_EQ(p.middle, QString());
    EXPECT_EQ(p.last, q("Jónsdóttir"));
    p = Name_split(q("Cher"), q(" "));
    EXPECT_EQ(p.first, q("Cher"));
    EXPECT_EQ(p.last, QString());
    // The last name is cut to 50 characters.
    p = Name_split(q("A ") + QString(80, QLatin1Char('x')), q(" "));
    EXPECT_EQ(p.last.size(), 50);
    p = Name_split(QString(), q(" "));
    EXPECT_TRUE(p.first.isEmpty() && p.middle.isEmpty() && p.last.isEmpty());
}

TEST(Names, LastFirst)
{
    // Middle names are dropped; the separator comes between the last and first name.
    EXPECT_EQ(Name_last_first(q("Jón Páll Sigurðsson"), q(", ")), q("Sigurðsson, Jón"));
    // A single word is followed by the separator.
    EXPECT_EQ(Name_last_first(q("Cher"), q(", ")), q("Cher, "));
    // The 50-character last name, the one-character separator and "A" give 52.
    EXPECT_EQ(Name_last_first(q("A ") + QString(80, QLatin1Char('x')), q(" ")).size(), 52);
}

TEST(Phones, Display)
{
    EXPECT_EQ(Phone_display(q("tel:5551234"), true), q("555-1234"));
    EXPECT_EQ(Phone_display(q("tel:5551234"), false), q("555 1234"));
    // Spaces inside are removed before the seven digits are regrouped as 3 + 4.
    EXPECT_EQ(Phone_display(q("555 12 34"), true), q("555-1234"));
    // '+' is not a phone character, so the text comes back unchanged.
    EXPECT_EQ(Phone_display(q("+354 5551234"), true), q("+354 5551234"));
    // Twelve digits are not seven, so nothing is regrouped.
    EXPECT_EQ(Phone_display(q("00354 5551234"), true), q("00354 5551234"));
    EXPECT_EQ(Phone_display(q("tel:00354 5551234"), true), q("00354 5551234"));
    EXPECT_EQ(Phone_display(q("heima"), true), q("heima"));
    // Only the "tel:" prefix is stripped; what is left is empty.
    EXPECT_EQ(Phone_display(q("tel:"), true), QString());
    EXPECT_EQ(Phone_display(QString(), true), QString());
    // Arabic-Indic digits are not ASCII digits and are left alone.
    EXPECT_EQ(Phone_display(q("٥٥٥١٢٣٤"), true), q("٥٥٥١٢٣٤"));
}

TEST(Phones, ValidMobileDigits)
{
    EXPECT_TRUE(Phone_valid(q("555-1234")));
    EXPECT_TRUE(Phone_valid(q("555 12 34")));
    // Eight digits are one too many.
    EXPECT_FALSE(Phone_valid(q("55512345")));
    EXPECT_FALSE(Phone_valid(q("+3545551234")));
    EXPECT_FALSE(Phone_valid(QString()));

    EXPECT_TRUE(Phone_is_mobile(q("6901234")));
    // After an optional 354 or 00354 prefix, the next digit must be 6, 7 or 8.
    EXPECT_TRUE(Phone_is_mobile(q("3546901234")));
    EXPECT_TRUE(Phone_is_mobile(q("003546901234")));
    EXPECT_TRUE(Phone_is_mobile(q("8201234")));
    EXPECT_FALSE(Phone_is_mobile(q("5551234")));
    EXPECT_FALSE(Phone_is_mobile(q("6"))); // also the last character
    // Nothing follows the prefix.
    EXPECT_FALSE(Phone_is_mobile(q("354")));
    EXPECT_FALSE(Phone_is_mobile(QString()));

    // '+' becomes 00 and the separators go.
    EXPECT_EQ(Phone_digits(q("+354 690-1234")), q("003546901234"));
    // Only the leading run of digits is kept once something else follows.
    EXPECT_EQ(Phone_digits(q("690 1234 (heima)")), q("6901234"));
    EXPECT_EQ(Phone_digits(q("555/1234")), q("5551234"));
    EXPECT_EQ(Phone_digits(q("heima")), QString());
}

TEST(Email, Valid)
{
    struct Case {
        const char *text;
        bool valid;
    } cases[] = {
        { "a@b.is", true },
        { "a@b.is,@@@", true }, // only the first of several is tested
        { "a@b.is;x", true },
        { "@b.is", false },
        { "a@.is", false },
        { "a@bis.", false },
        { "a@bis", false },
        { "a@", false },
        { "ab.is", false },
        { "jón@b.is", false }, // beyond ASCII
        { "a\t@b.is", false },
        { "", false },
        { ",a@b.is", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Email_valid(q(c.text)), c.valid) << c.text;
}

TEST(Numbers, TextToInt)
{
    struct Case {
        const char *text;
        qint32 value;
    } cases[] = {
        { "12", 12 },
        { "12a", 0 },
        { "$1F", 31 },
        { "$1f", 31 },
        { "-7", -7 },
        { " 42 ", 42 },
        { "", 0 },
        { "abc", 0 },
        { "2147483647", 2147483647 },
        { "2147483648", 0 },
        { "-2147483648", -2147483647 - 1 },
        { "$FFFFFFFF", -1 },
        { "$100000000", 0 },
        { "99999999999999999999", 0 },
        { "1.5", 0 },
        { "$", 0 },
        { "-", 0 },
        { "١٢", 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Text_to_int(q(c.text)), c.value) << c.text;
    // Even a very long run of digits overflows to 0.
    EXPECT_EQ(Text_to_int(QString(100000, QLatin1Char('9'))), 0);
}

TEST(Numbers, Decimals)
{
    EXPECT_DOUBLE_EQ(Text_to_decimal(q("2,5")), 2.5);
    // Either a dot or a comma separates the decimals.
    EXPECT_DOUBLE_EQ(Text_to_decimal(q("2.5")), 2.5);
    // Only three decimals are read; the fourth is dropped, not rounded.
    EXPECT_DOUBLE_EQ(Text_to_decimal(q("2,0005")), 2.0);
    EXPECT_DOUBLE_EQ(Text_to_decimal(q("3")), 3.0);
    // An unreadable whole part counts as 0, but the decimals still count.
    EXPECT_DOUBLE_EQ(Text_to_decimal(q("x,5")), 0.5);
    EXPECT_DOUBLE_EQ(Text_to_decimal(q("1,x")), 1.0);
    EXPECT_DOUBLE_EQ(Text_to_decimal(q("-2,5")), -2.5); // the sign covers the decimals too
    EXPECT_DOUBLE_EQ(Text_to_decimal(QString()), 0.0);

    // Empty text gives the 255 marker, which Tenths_byte_text turns back into empty text.
    EXPECT_EQ(Text_to_tenths(QString()), 255);
    EXPECT_EQ(Text_to_tenths(q("2,5")), 25);
    // 2.55 rounds half up to 26 tenths, while 2.549 gives 25.
    EXPECT_EQ(Text_to_tenths(q("2,55")), 26);
    EXPECT_EQ(Text_to_tenths(q("2,549")), 25);
    // Only empty text gives the marker; unreadable text gives 0.
    EXPECT_EQ(Text_to_tenths(q("x")), 0);

    EXPECT_EQ(Tenths_byte_text(255), QString());
    // Tenths_byte_text leaves out a zero decimal, but Tenths_text keeps it.
    EXPECT_EQ(Tenths_byte_text(20), q("2"));
    EXPECT_EQ(Tenths_byte_text(25), q("2.5"));
    EXPECT_EQ(Tenths_byte_text(0), q("0"));
    EXPECT_EQ(Tenths_text(25), q("2.5"));
    EXPECT_EQ(Tenths_text(20), q("2.0"));
    EXPECT_EQ(Tenths_text(-25), q("-2.5"));
    // The sign is kept even when the whole part is 0.
    EXPECT_EQ(Tenths_text(-5), q("-0.5"));

    EXPECT_EQ(Number_4(5), q("0005"));
    EXPECT_EQ(Number_4(42), q("0042"));
    EXPECT_EQ(Number_4(999), q("0999"));
    // Numbers with more than four digits are not cut.
    EXPECT_EQ(Number_4(12345), q("12345"));
}

TEST(Numbers, Money)
{
    struct Case {
        qint32 kr;
        const char *text;
    } cases[] = {
        { 0, "0" },
        { 999, "999" },
        { 1000, "1.000" },
        { 1234567, "1.234.567" },
        { 1234567890, "1234.567.890" },
        { -123, "-123" },
        { -1234, "-1.234" },
        { -123456, "-123.456" },
        { -1234567, "-1.234.567" },
        { -2147483647 - 1, "-2147.483.648" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Money_text(c.kr), q(c.text)) << c.kr;
    // The amount text is right-aligned in the width.
    EXPECT_EQ(Money_column(1234, 8), q("   1.234"));
    // Text that is too long keeps its rightmost characters.
    EXPECT_EQ(Money_column(1234567, 4), q(".567"));

    EXPECT_EQ(Thousands_text(19999), q("19.999"));
    EXPECT_EQ(Thousands_text(999), q("999"));
    EXPECT_EQ(Thousands_text(0), q("0"));
    // Thousands_text groups every three digits of a 64-bit value.
    EXPECT_EQ(Thousands_text(123456789012LL), q("123.456.789.012"));
}

TEST(Columns, Padding)
{
    // Pad_left cuts from the left, keeping the end.
    EXPECT_EQ(Pad_left(q("123456"), 4), q("3456"));
    EXPECT_EQ(Pad_left(q("12"), 4), q("  12"));
    EXPECT_EQ(Pad_right(q("abc"), 5), q("abc  "));
    EXPECT_EQ(Pad_right(q("abcdef"), 3), q("abc"));
    // Pad_right_min only pads; it never cuts.
    EXPECT_EQ(Pad_right_min(q("abcdef"), 3), q("abcdef"));
    EXPECT_EQ(Pad_right_min(q("ab"), 3), q("ab "));
    // A negative width is taken as 0.
    EXPECT_EQ(Pad_left(q("ab"), -1), QString());
    EXPECT_EQ(Pad_right(q("ab"), 0), QString());
    // Width counts UTF-16 units, and þ is one.
    EXPECT_EQ(Pad_right(q("þ"), 2), q("þ "));
}
