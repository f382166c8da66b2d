/*
 * Pure helpers over QString for text clean-up, person names, phone numbers, e-mail addresses and
 * number formatting; none keeps state between calls. Number reading is handed to detail::readInt,
 * and digit tests to detail::isAsciiDigit and detail::allAsciiDigits. Text_to_tenths uses 255 as
 * the marker for empty input, and Tenths_byte_text turns 255 back into empty text, so the two work
 * as a pair. Every padding width passes through sane(), which clamps it to 0…kMaxWidth.
 */
#include "foundation/texthelpers.h"
#include "foundation/numberreading_p.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <limits>

namespace glimra {

namespace {

// Widths above this are taken as this, so that a wild width cannot exhaust memory.
constexpr int kMaxWidth = 1 << 20;

// A negative width becomes 0, so padding with −1 gives empty text.
int sane(int width) { return qBound(0, width, kMaxWidth); }

// Removes leading and trailing characters up to and including the space (control characters
// too), as the name helpers trim.
QString trimControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    // Units up to 32 cover NUL through the space, so " \tA\n" becomes "A".
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// Empty text passes because the loop never runs, so callers must check for empty themselves.
bool onlyPhoneChars(const QString &s)
{
    for (QChar c : s)
        if (c != u' ' && c != u'-' && !detail::isAsciiDigit(c))
            return false;
    return true;
}

// Takes a copy, so the caller's string is left as it is.
QString withoutSpacesAndHyphens(QString s)
{
    s.remove(u' ');
    s.remove(u'-');
    return s;
}

} // namespace

// ---- Small text helpers ---------------------------------------------------------------

QString Pick_text(bool flag, const QString &a, const QString &b) { return flag ? a : b; }

QString Text_if(bool flag, const QString &a) { return flag ? a : QString(); }

QString Number_word(qint64 n, const QString &singular, const QString &plural)
{
    // The singular is chosen when the last digit is 1 and the last two are not 11: 21 gives the
    // singular, 111 the plural. C++ % keeps the sign, so every negative number gets the plural.
    return n % 10 == 1 && n % 100 != 11 ? singular : plural;
}

QString Split_head(QString &text, const QString &separator)
{
    // An empty separator is treated as not found, so the whole text is returned and the text left
    // empty.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0) {
        QString head = text;
        text.clear();
        return head;
    }
    QString head = text.left(at);
    // For "a::b" with "::" found at 1, the head is "a" and the text becomes mid(3) = "b".
    text = text.mid(at + separator.size());
    return head;
}

QString Trim_blanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    // Unlike trimControls, only U+0020 is trimmed; tabs stay.
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

QString Remove_percent(const QString &text) { return QString(text).remove(u'%'); }

QString Remove_dots(const QString &text) { return QString(text).remove(u'.'); }

QString Collapse_backslashes(const QString &text)
{
    // Pairs are replaced left to right without overlap, so four backslashes in a row become two
    // and three become two.
    return QString(text).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

QString Show_control_chars(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Only codes below 32 are written as {code}; DEL and everything above stay as they are.
        if (c.unicode() < 32)
            out += QLatin1Char('{') + QString::number(c.unicode()) + QLatin1Char('}');
        else
            out += c;
    }
    return out;
}

QString Visible_text(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.category()) {
        case QChar::Other_Control:
            // Controls that count as whitespace (tab, LF, CR, NEL) become one space each; other
            // controls such as ESC are dropped.
            if (c.isSpace())
                out += QLatin1Char(' '); // tab, line ends
            break;
        // Format characters are dropped: zero-width characters, soft hyphen, byte-order mark and
        // direction marks.
        case QChar::Other_Format:
            break;
        // No-break spaces and line or paragraph separators become a plain space.
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString Percent_encode(const QString &text)
{
    static const QString kUnsafe = QStringLiteral("\"<>[]\\^`{|}~");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Characters beyond the single-byte range are kept whole (their low byte says nothing).
        if (u <= 255 && (u <= 32 || u == 127 || kUnsafe.contains(c)))
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

bool Ends_with_number(const QString &text)
{
    // Empty parts are skipped, so runs of spaces make no empty words and the last word always has
    // a first character.
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return false;
    const QString &last = words.last();
    // Only the first character must be a digit: "12b" passes and "b12" fails. Five characters or
    // more fail.
    return detail::isAsciiDigit(last.front()) && last.size() < 5;
}

bool Ensure_folder(const QString &path)
{
    if (path.isEmpty())
        return false;
    // An existing folder is accepted without calling mkpath.
    if (QFileInfo(path).isDir())
        return true;
    // mkpath also creates every missing parent folder.
    return QDir().mkpath(path);
}

// ---- Names ----------------------------------------------------------------------------

NameParts Name_split(const QString &fullName, const QString &separator)
{
    NameParts parts;
    // The name is trimmed of spaces and control characters at both ends before the words are
    // split.
    const QString name = trimControls(fullName);
    const qsizetype firstSpace = name.indexOf(u' ');
    // With no space, the whole name is the first name and the middle and last names stay empty.
    if (firstSpace < 0) {
        parts.first = name;
        return parts;
    }
    const qsizetype lastSpace = name.lastIndexOf(u' ');
    parts.first = name.left(firstSpace);
    // The last name is whatever follows the last space, cut to 50 characters.
    parts.last = name.mid(lastSpace + 1, 50);
    // Middle names exist only when the first and last spaces differ, that is with three or more
    // words.
    if (lastSpace > firstSpace) {
        const QString sep = separator.isEmpty() ? QStringLiteral("^") : separator;
        parts.middle = name.mid(firstSpace + 1, lastSpace - firstSpace - 1);
        // Every space inside is replaced, so doubled spaces give doubled separators.
        parts.middle.replace(u' ', sep);
    }
    return parts;
}

QString Name_last_first(const QString &fullName, const QString &separator)
{
    const QString name = trimControls(fullName);
    const qsizetype firstSpace = name.indexOf(u' ');
    // A single word still gets the separator: "Cher" with ", " gives "Cher, ".
    if (firstSpace < 0)
        return name + separator;
    const qsizetype lastSpace = name.lastIndexOf(u' ');
    // The first and last words are used the same way as in Name_split; the middle names are
    // dropped.
    return name.mid(lastSpace + 1, 50) + separator + name.left(firstSpace);
}

// ---- Phone numbers and e-mail ---------------------------------------------------------

QString Phone_display(const QString &text, bool hyphen)
{
    // Only a lower-case "tel:" at the very start is stripped; any text that is not a plain number
    // comes back without it.
    const QString rest = text.startsWith(QStringLiteral("tel:")) ? text.mid(4) : text;
    if (rest.isEmpty() || !onlyPhoneChars(rest))
        return rest;
    const QString digits = withoutSpacesAndHyphens(rest);
    // Only seven-digit numbers are regrouped; "00354 5551234" has twelve digits and is returned as
    // is.
    if (digits.size() != 7)
        return rest;
    return digits.left(3) + (hyphen ? QLatin1Char('-') : QLatin1Char(' ')) + digits.mid(3);
}

bool Phone_valid(const QString &text)
{
    // The same rule Phone_display uses before it regroups: only digits, spaces and hyphens, with
    // seven digits.
    return !text.isEmpty() && onlyPhoneChars(text) && withoutSpacesAndHyphens(text).size() == 7;
}

bool Phone_is_mobile(const QString &text)
{
    qsizetype at = 0;
    if (text.startsWith(QStringLiteral("00354")))
        at = 5;
    else if (text.startsWith(QStringLiteral("354")))
        at = 3;
    // The digit tested must exist and must not be the last character: "6" has at = 0 and size − 1
    // = 0, and "354" has at = 3 ≥ 2, so both are false.
    if (at >= text.size() - 1)
        return false; // nothing follows, or it is the last character
    const QChar c = text[at];
    return c == u'6' || c == u'7' || c == u'8';
}

QString Phone_digits(const QString &text)
{
    QString s = text;
    s.remove(u'-');
    s.remove(u'/');
    s.remove(u' ');
    // '+' becomes "00", so "+354 690-1234" becomes "003546901234".
    s.replace(u'+', QStringLiteral("00"));
    if (detail::allAsciiDigits(s))
        return s;
    qsizetype n = 0;
    // Otherwise the leading run of digits is kept: "6901234(heima)" gives "6901234", and text that
    // starts with a letter gives empty text.
    while (n < s.size() && detail::isAsciiDigit(s[n]))
        ++n;
    return s.left(n);
}

bool Email_valid(const QString &text)
{
    // A comma is looked for first; a semicolon ends the first address only when there is no comma.
    qsizetype end = text.indexOf(u',');
    if (end < 0)
        end = text.indexOf(u';');
    const QString part = end < 0 ? text : text.left(end);
    for (QChar c : part)
        if (c.unicode() < 32 || c.unicode() > 127)
            return false;
    const qsizetype at = part.indexOf(u'@');
    // The first '@' needs at least one character before it and at least one after it.
    if (at < 1 || at == part.size() - 1)
        return false;
    const QString domain = part.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    // The first dot in the domain needs at least one character on each side: "b.is" passes, ".is"
    // and "bis." fail.
    return dot >= 1 && dot < domain.size() - 1;
}

// ---- Numbers --------------------------------------------------------------------------

qint32 Text_to_int(const QString &text) { return detail::readInt(QStringView(text).trimmed(), 0); }

namespace {
// The value in thousandths, and whether the text was read as negative.
qint64 thousandths(const QString &text)
{
    // If the text has any dot, the dot is the separator; otherwise the comma is.
    const QChar sep = text.contains(u'.') ? QLatin1Char('.') : QLatin1Char(',');
    const qsizetype at = text.indexOf(sep);
    const QStringView t(text);
    const QStringView wholeText = at < 0 ? t : t.left(at);
    bool ok = false;
    const qint64 whole = detail::readInt(wholeText.trimmed(), 0, &ok);
    qint64 frac = 0;
    if (at >= 0) {
        // Up to three decimals are taken and padded with zeros: "5" gives "500", and a fourth
        // decimal is dropped.
        QString digits = t.mid(at + 1, 3).toString();
        while (digits.size() < 3)
            digits += QLatin1Char('0');
        // If any of the three is not a digit, the decimals count as 0: "1,x" gives 1000.
        if (detail::allAsciiDigits(digits))
            frac = digits.toInt();
    }
    // The decimals are subtracted only when the whole part was read and starts with '-': "-2,5"
    // gives −2000 − 500 = −2500.
    const bool negative = ok && wholeText.trimmed().startsWith(u'-');
    return negative ? whole * 1000 - frac : whole * 1000 + frac;
}
} // namespace

double Text_to_decimal(const QString &text) { return double(thousandths(text)) / 1000.0; }

int Text_to_tenths(const QString &text)
{
    // Empty text gives the 255 marker, not 0.
    if (text.isEmpty())
        return 255;
    // Adding half of 100 thousandths makes the division below round half up.
    const qint64 t = thousandths(text) + 50;
    // Rounded half up, also below zero.
    const qint64 tenths = t >= 0 ? t / 100 : -((-t + 99) / 100);
    // The result is clamped to the int range.
    return int(qBound(qint64(std::numeric_limits<int>::min()), tenths, qint64(std::numeric_limits<int>::max())));
}

QString Tenths_byte_text(int value)
{
    if (value == 255)
        return {};
    // The value is widened to 64 bits so that negating the smallest int cannot overflow.
    const qint64 v = value;
    const qint64 a = v < 0 ? -v : v;
    QString text = (v < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10);
    // A zero decimal is left out: 20 gives "2" and 25 gives "2.5".
    if (a % 10 != 0)
        text += QLatin1Char('.') + QString::number(a % 10);
    return text;
}

QString Tenths_text(int value)
{
    const qint64 v = value;
    const qint64 a = v < 0 ? -v : v;
    // The sign is added on its own, so −5 gives "-" + "0" + ".5", that is "-0.5"; a decimal is
    // always shown.
    return (v < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10) + QLatin1Char('.')
        + QString::number(a % 10);
}

QString Number_4(int value)
{
    if (value < 0)
        return QLatin1Char('-') + QStringLiteral("%1").arg(-qint64(value), 4, 10, QLatin1Char('0'));
    if (value < 1000)
        return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
    // Values of 1000 and up are not padded.
    return QString::number(value);
}

QString Money_text(qint32 kronur)
{
    // For −123456: "-123456" has 7 characters, so a dot goes at 4 ("-123.456"); that has 8, so a
    // second dot goes at 1, and the stray "-." is undone below.
    QString s = QString::number(kronur);
    if (s.size() > 3)
        s.insert(s.size() - 3, u'.');
    // The second dot goes four digits further left (7 counting the first dot), and no third is
    // inserted.
    if (s.size() > 7)
        s.insert(s.size() - 7, u'.');
    if (s.startsWith(QStringLiteral("-.")))
        s.remove(1, 1);
    return s;
}

// Pad_left right-aligns the text and keeps its rightmost characters when it is too long.
QString Money_column(qint32 kronur, int width) { return Pad_left(Money_text(kronur), width); }

QString Thousands_text(qint64 value)
{
    const bool negative = value < 0;
    // The sign is taken off before grouping so that it is not counted as a digit.
    QString digits = negative ? QString::number(value).mid(1) : QString::number(value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return negative ? QLatin1Char('-') + digits : digits;
}

// ---- Column padding -------------------------------------------------------------------

QString Pad_right(const QString &text, int width)
{
    const int w = sane(width);
    // With truncate set, longer text is cut to w characters.
    return text.leftJustified(w, u' ', true);
}

// Without truncation, longer text is returned whole.
QString Pad_right_min(const QString &text, int width) { return text.leftJustified(sane(width), u' ', false); }

QString Pad_left(const QString &text, int width)
{
    const int w = sane(width);
    // Longer text keeps its last w characters: "123456" at width 4 gives "3456", and width 0 gives
    // empty text.
    if (text.size() >= w)
        return text.right(w);
    return text.rightJustified(w, u' ');
}

} // namespace glimra
