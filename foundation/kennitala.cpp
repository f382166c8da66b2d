/*
 * Checks and reshapes kennitala texts and works out birth years, birthdays and ages from their
 * date and century digits, taking "today" from appClock(). The age functions share ageParts, which
 * reads the date fields with numberAt and the century with centuryForAge. A separate first-match
 * table of name endings gives a gender guess for a first name, and Gender_code_from_name maps that
 * guess to the patient record's codes. No function keeps state between calls.
 */
#include "foundation/kennitala.h"
#include "foundation/dates.h"
#include "foundation/numberreading_p.h"
#include "foundation/seams.h"

#include <iterator>

namespace glimra {

namespace {

// The number at positions pos..pos+len-1 (0-based), or 0 when it is not all digits.
int numberAt(const QString &text, int pos, int len)
{
    // Clamping pos to the text length makes a field past the end an empty view, which gives 0.
    const QStringView part = QStringView(text).mid(qMin<qsizetype>(pos, text.size()), len);
    if (part.isEmpty() || !detail::allAsciiDigits(part))
        return 0;
    return detail::readInt(part, 0);
}

int digitValue(QChar c) { return detail::isAsciiDigit(c) ? c.unicode() - u'0' : -1; }

bool between(QStringView s, QStringView low, QStringView high) { return s >= low && s <= high; }

// The century digit as both age rules read it (before their own adjustments).
int centuryForAge(const QString &text)
{
    // A bare six-digit birth date has no century digit and is read as the 1900s.
    if (text.size() == 6)
        return 9;
    const int c = digitValue(text.back());
    // A last character that is not a digit counts as 0, which the callers read as the 2000s.
    return c < 0 ? 0 : c;
}

struct AgeParts {
    int birthYear;
    int birthday; // this year's birthday as a day number
};

// The birth year and this year's birthday; false when the age cannot be worked out.
bool ageParts(const QString &text, AgeParts *out)
{
    if (text.size() < 6)
        return false;
    const int day = numberAt(text, 0, 2);
    const int month = numberAt(text, 2, 2);
    const int yy = numberAt(text, 4, 2);
    const QDate today = appClock().today();
    int c = centuryForAge(text);
    // Century digit 0 stands for the 2000s (10 * 100 + 1000 = 2000), and any digit below 8 is
    // treated as 9.
    if (c == 0)
        c = 10;
    if (c < 8)
        c = 9;
    if (c == 10 && yy > today.year() % 100)
        c = 9; // a 2000s number for a year still to come is taken as the 1900s
    // Example: "0101302989" has century 9 and yy 30, giving 30 + 900 + 1000 = 1930.
    out->birthYear = yy + c * 100 + 1000;
    int b = Day_make(day, month, today.year());
    // A day that does not exist this year, such as 29 February in a common year, falls back to the
    // 28th of the month.
    if (b == 0)
        b = Day_make(28, month, today.year());
    if (b == 0)
        return false;
    out->birthday = b;
    return true;
}

} // namespace

bool Kt_valid(const QString &text)
{
    if (text.size() != 10 && text.size() != 11)
        return false;
    QString kt = text;
    // Only a hyphen in the seventh place is removed, so "010130-2989" becomes ten digits while a
    // hyphen elsewhere leaves eleven characters and fails.
    if (kt.size() >= 7 && kt[6] == u'-')
        kt.remove(6, 1);
    if (kt.size() != 10)
        return false;
    // Only digits: a letter must never pass the text comparisons below.
    if (!detail::allAsciiDigits(kt))
        return false;
    const QStringView v(kt);
    const QStringView dd = v.mid(0, 2), mm = v.mid(2, 2);
    // Days 01-31 and 41-71 pass; 32-40 and 00 fail. These plain text comparisons only work because
    // every character is already a digit.
    if (!between(dd, u"01", u"71") || between(dd, u"32", u"40"))
        return false;
    if (!between(mm, u"01", u"12"))
        return false;
    const QChar century = kt[9];
    if (century != u'5' && century != u'8' && century != u'9' && century != u'0')
        return false;
    static constexpr int kWeights[8] = { 3, 2, 7, 6, 5, 4, 3, 2 };
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += kWeights[i] * digitValue(kt[i]);
    const int r = sum % 11;
    // Example: "0101302989" gives 0*3+1*2+0*7+1*6+3*5+0*4+2*3+9*2 = 47; 47 % 11 = 3 and 11 - 3 =
    // 8, which differs from the ninth digit 8? No: the ninth digit is 8, so it passes. A remainder
    // of 1 asks for a check digit of 10, which no digit can match.
    const int expected = r > 0 ? 11 - r : 0;
    return digitValue(kt[8]) == expected;
}

QString Kt_strip(const QString &text)
{
    QString s = text;
    s.remove(u'-');
    s.remove(u' ');
    return s;
}

QString Kt_hyphenate(const QString &text)
{
    // Text that already has a hyphen, or is not ten characters long, is returned unchanged.
    if (text.contains(u'-') || text.size() != 10)
        return text;
    return text.left(6) + QLatin1Char('-') + text.mid(6);
}

QString Kt_display(const QString &text)
{
    QString s = text;
    s.remove(u'-');
    if (s.size() > 6)
        s.insert(6, u'-');
    return s;
}

QString Kt_birth_year(const QString &text)
{
    int c = 9;
    // A six-character text or an empty text keeps the default 1900s; a last character that is not
    // a digit also leaves 9.
    if (text.size() != 6 && !text.isEmpty()) {
        const int d = digitValue(text.back());
        if (d >= 0)
            c = d;
    }
    if (c == 0)
        c = 10;
    const int yy = numberAt(text, 4, 2);
    // Digits 8 and 9 and the 0-turned-10 are used as they are, and every other digit becomes 9.
    // Unlike ageParts, a 2000s year that is still to come is not moved back to the 1900s.
    return QString::number(yy + (c > 7 ? c : 9) * 100 + 1000);
}

QString Kt_birth_date_text(const QString &text)
{
    const QString ddmmyy = text.left(6);
    if (ddmmyy.size() != 6 || !Date_ddmmyy_valid(ddmmyy))
        return QStringLiteral("31.12.1899");
    return text.mid(0, 2) + QLatin1Char('.') + text.mid(2, 2) + QLatin1Char('.') + Kt_birth_year(text);
}

int Kt_age(const QString &text)
{
    AgeParts p;
    if (!ageParts(text, &p))
        return -1;
    const int today = Day_today();
    int age = appClock().today().year() - p.birthYear;
    // Today's birthday still counts as not reached, so the age goes up on the following day.
    if (p.birthday >= today)
        --age;
    return age < -1 ? -1 : age;
}

int Kt_age_on_birthday(const QString &text)
{
    AgeParts p;
    if (!ageParts(text, &p))
        return -1;
    const int today = Day_today();
    int age = appClock().today().year() - p.birthYear;
    // Here the age goes up on the birthday itself, and above 120 is also read as unknown.
    if (today < p.birthday)
        --age;
    return age < -1 || age > 120 ? -1 : age;
}

int Kt_date_at_age(const QString &kennitala, int n)
{
    if (kennitala.size() < 6)
        return 0;
    int c = centuryForAge(kennitala);
    if (c == 0)
        c = 10;
    const int yy = numberAt(kennitala, 4, 2);
    const int month = numberAt(kennitala, 2, 2);
    const int day = numberAt(kennitala, 0, 2);
    // The year is worked out in 64 bits so a very large n cannot overflow before the range check.
    const qint64 year = qint64(yy) + c * 100 + 1000 + n;
    if (year < 1 || year > 9999)
        return 0;
    const int first = Day_make(1, month, int(year));
    if (first == 0)
        return 0; // no such month: no date
    // Counting days from the first of the month lets a day past the month's end run into the next
    // month; 29 February in a common year lands on 1 March.
    return first + day - 1;
}

bool Looks_like_id(const QString &text)
{
    // These tests accept, in turn: a valid six-digit birth date, a valid kennitala, any ten
    // digits, and eleven characters with a hyphen in the seventh place followed only by digits,
    // spaces and hyphens.
    if (text.size() == 6 && Date_ddmmyy_valid(text))
        return true;
    if (Kt_valid(text))
        return true;
    if (text.size() == 10 && detail::allAsciiDigits(text))
        return true;
    if (text.size() == 11 && text[6] == u'-') {
        for (QChar c : text)
            if (c != u' ' && c != u'-' && !detail::isAsciiDigit(c))
                return false;
        return true;
    }
    return false;
}

// ---- Gender from a name ---------------------------------------------------------------

namespace {

struct Ending {
    const char16_t *text;
    int code;
};

// Tried in this order; the first ending the first word ends with decides.
const Ending kEndings[] = {
    { u"sturla", 0 },
    { u"esra", 0 },
    { u"jósúa", 0 },
    { u"a", 1 },
    { u"á", 1 },
    { u"íður", 1 },
    { u"hildur", 1 },
    { u"heiður", 1 },
    { u"þrúður", 1 },
    { u"gerður", 1 },
    { u"auður", 1 },
    { u"ilmur", 1 },
    { u"unnur", 1 },
    { u"veldur", 1 },
    { u"vör", 1 },
    { u"blær", 1 },
    { u"týr", 0 },
    { u"ýr", 1 },
    { u"ester", 1 },
    { u"esther", 1 },
    { u"geir", 0 },
    { u"eir", 1 },
    { u"r", 0 },
    { u"agnes", 1 },
    { u"rós", 1 },
    { u"dís", 1 },
    { u"íris", 1 },
    { u"tas", 1 },
    { u"s", 0 },
    { u"b", 0 },
    { u"þyri", 1 },
    { u"i", 0 },
    { u"huld", 1 },
    { u"und", 1 },
    { u"fold", 1 },
    { u"lind", 1 },
    { u"d", 0 },
    { u"öð", 1 },
    { u"ð", 0 },
    { u"jose", 0 },
    { u"rune", 0 },
    { u"af", 0 },
    { u"ef", 0 },
    { u"lf", 0 },
    { u"luf", 0 },
    { u"f", 1 },
    { u"berg", 0 },
    { u"borg", 1 },
    { u"ing", 0 },
    { u"aig", 0 },
    { u"org", 0 },
    { u"rge", 0 },
    { u"g", 1 },
    { u"björk", 1 },
    { u"eik", 1 },
    { u"ósk", 1 },
    { u"k", 0 },
    { u"öll", 1 },
    { u"ll", 0 },
    { u"arl", 0 },
    { u"bóel", 1 },
    { u"rakel", 1 },
    { u"el", 0 },
    { u"il", 0 },
    { u"bal", 0 },
    { u"paul", 0 },
    { u"l", 1 },
    { u"m", 0 },
    { u"auðunn", 0 },
    { u"unn", 1 },
    { u"hörn", 1 },
    { u"rún", 1 },
    { u"amín", 0 },
    { u"anklín", 0 },
    { u"alan", 0 },
    { u"svan", 0 },
    { u"gan", 0 },
    { u"ean", 0 },
    { u"vian", 1 },
    { u"ian", 0 },
    { u"yan", 0 },
    { u"han", 0 },
    { u"tan", 0 },
    { u"man", 0 },
    { u"hann", 0 },
    { u"mann", 0 },
    { u"ann", 1 },
    { u"an", 1 },
    { u"ín", 1 },
    { u"trin", 1 },
    { u"rafn", 0 },
    { u"fn", 1 },
    { u"önn", 1 },
    { u"rán", 1 },
    { u"von", 1 },
    { u"haron", 1 },
    { u"lyn", 1 },
    { u"gló", 1 },
    { u"ó", 0 },
    { u"p", 0 },
    { u"ut", 1 },
    { u"ört", 1 },
    { u"ljót", 1 },
    { u"hvít", 1 },
    { u"et", 1 },
    { u"ét", 1 },
    { u"t", 0 },
    { u"v", 0 },
    { u"x", 0 },
    { u"oný", 0 },
    { u"hnny", 0 },
    { u"ony", 0 },
    { u"z", 0 },
    { u"ley", 0 },
    { u"frey", 0 },
    { u"mothy", 0 },
    { u"immy", 0 },
    { u"mary", 1 },
    { u"ry", 0 },
    { u"by", 0 },
    { u"ky", 0 },
    { u"tove", 1 },
    { u"ve", 0 },
    { u"gen", 0 },
    { u"rren", 0 },
    { u"ven", 0 },
    { u"hen", 0 },
    { u"allen", 0 },
    { u"en", 1 },
    { u"n", 0 },
    { u"hep", 0 },
    { u"yne", 0 },
    { u"ruce", 0 },
    { u"beth", 1 },
    { u"dith", 1 },
    { u"ruth", 1 },
    { u"erth", 1 },
    { u"th", 0 },
    { u"ew", 0 },
    { u"ph", 0 },
    { u"bro", 1 },
    { u"o", 0 },
    { u"arc", 0 },
    { u"ric", 0 },
    { u"rich", 0 },
    { u"kaj", 0 },
    { u"kay", 0 },
    { u"lin", 1 },
    { u"tof", 0 },
    { u"moha", 0 },
    { u"mohe", 0 },
    { u"é", 0 },
    { u"an", 0 },
    { u"rid", 1 },
    { u"ej", 0 },
    { u"liam", 0 },
    { u"iam", 1 },
    { u"e", 1 },
    { u"ý", 1 },
    { u"y", 1 },
    { u"ah", 1 },
};
// The count is fixed here, so adding or removing an ending means changing this number as well.
static_assert(std::size(kEndings) == 161, "the endings table has 161 entries");

} // namespace

int Gender_from_name(const QString &name)
{
    if (name.isEmpty() || name.size() > 60)
        return 5;
    const QString lower = name.toLower();
    // Whole-name tests come first: "ski" gives male, and "dóttir" anywhere or an ending in "eva",
    // "ova" or "ska" gives female, whatever the first name is.
    if (lower.endsWith(QStringLiteral("ski")))
        return 0;
    if (lower.contains(QStringLiteral("dóttir")) || lower.endsWith(QStringLiteral("eva"))
        || lower.endsWith(QStringLiteral("ova")) || lower.endsWith(QStringLiteral("ska")))
        return 1;
    const qsizetype space = lower.indexOf(u' ');
    const QStringView first = space < 0 ? QStringView(lower) : QStringView(lower).left(space);
    int code = 5;
    // Longer, specific endings sit before the shorter ones that would also match. "Geir" meets
    // "geir" (male) before "eir" (female), and "Sturla" meets "sturla" before "a".
    for (const Ending &e : kEndings)
        if (first.endsWith(QStringView(e.text))) {
            code = e.code;
            break;
        }
    if (code == 5) {
        // Only when no ending of the first word matched does the end of the whole name decide, so
        // a patronymic such as "-son" can still give male.
        for (const char16_t *s : { u"son", u"sen", u"vic", u"vich", u"vych" })
            if (lower.endsWith(QStringView(s)))
                return 0;
    }
    return code;
}

int Gender_code_from_name(const QString &name)
{
    switch (Gender_from_name(name)) {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 3;
    }
}

} // namespace glimra
