/*
 * Converts between day numbers (days since 30 December 1899), date-time values (a day number plus
 * a fraction of a day) and Qt dates. It also writes and reads the Icelandic date texts and works
 * out month grids and holidays. Conversions go through Julian day numbers offset by
 * kJulianOfDayZero, and date-time values are split into whole day and milliseconds by splitValue.
 * Today's date and the time come from appClock(). Holidays are worked out for one year at a time
 * into a thread-local table when asked for.
 */
#include "foundation/dates.h"
#include "foundation/numberreading_p.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace glimra {

namespace {

// Julian day of 30 December 1899, day number 0.
constexpr qint64 kJulianOfDayZero = 2415019;
constexpr qint64 kMsPerDay = 86400000;

const std::array<const char16_t *, 7> kWeekdays = {
    u"Sunnudagur",
    u"Mánudagur",
    u"Þriðjudagur",
    u"Miðvikudagur",
    u"Fimmtudagur",
    u"Föstudagur",
    u"Laugardagur",
};
const std::array<const char16_t *, 12> kShortMonths = {
    u"Jan",
    u"Feb",
    u"Mar",
    u"Apr",
    u"Maí",
    u"Jún",
    u"Júl",
    u"Ág",
    u"Sep",
    u"Okt",
    u"Nóv",
    u"Des",
};
// Used by Day_text_dotted. Unlike kShortMonths these are lower case, with a dot where a name is
// shortened.
const std::array<const char16_t *, 12> kLongAbbrevs = {
    u"jan.",
    u"feb.",
    u"mars",
    u"apr.",
    u"maí",
    u"júní",
    u"júlí",
    u"ágú.",
    u"sep.",
    u"okt.",
    u"nóv.",
    u"des.",
};

// Numbers are zero-padded to the width but never cut: pad(7, 2) gives "07", pad(12345, 4) gives
// "12345".
QString pad(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

// QDate numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves the other days as they
// are.
int weekdayOf(const QDate &d) { return d.dayOfWeek() % 7; } // 0 Sunday

// Whole day and milliseconds of the day of a date-time value. The fraction is the time of day
// also for values before day 0 (as the old date-time type kept it).
void splitValue(DateTimeValue value, qint64 *day, qint64 *msOfDay)
{
    // Outside 1 January 0001 .. 31 December 9999 a value means nothing: take it as no date.
    if (!std::isfinite(value) || value < -693594.0 || value > 2958466.0)
        value = 0;
    // The fraction is taken by absolute value. So -1.25 gives day -1 and 0.25 x 86400000 =
    // 21600000 ms, which is 06:00 on day -1.
    const double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    qint64 d = static_cast<qint64>(whole);
    // A fraction within half a millisecond of a whole day rounds to 86400000. It becomes 00:00 of
    // the following day rather than an impossible 24:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        d += 1; // rounded up to midnight: the next calendar day
    }
    *day = d;
    *msOfDay = ms;
}

QDateTime valueToQt(DateTimeValue value)
{
    qint64 day, ms;
    splitValue(value, &day, &ms);
    // Values outside the year range were already set to 0 by splitValue, so the Julian day here
    // always gives a date in year 1..9999.
    const QDate date = QDate::fromJulianDay(day + kJulianOfDayZero);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Milliseconds since day 0 on a straight scale (for differences).
qint64 linearMs(DateTimeValue value)
{
    qint64 day, ms;
    splitValue(value, &day, &ms);
    // Before day 0 too, the fraction is the time of day, running forward.
    return day * kMsPerDay + ms;
}

// The weekday of 1 January (0 Sunday), by the whole-number formula the month view uses.
int weekdayOfNewYear(int y)
{
    const qint64 p = y - 1;
    // Floor division, so years up to 0 still count leap days correctly. Example for 2024: 2024 +
    // 505 - 20 + 5 = 2514, and 2514 % 7 = 1, a Monday.
    auto fdiv = [](qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    qint64 w = (y + fdiv(p, 4) - fdiv(p, 100) + fdiv(p, 400)) % 7;
    if (w < 0)
        w += 7;
    return int(w);
}

int dayOfYear(int y, int m, int d)
{
    // The result is 1-based: dayOfYear(y, 1, 1) = 1, and dayOfYear(2024, 3, 1) = 31 + 29 + 1 = 61.
    int n = d;
    for (int i = 1; i < m; ++i)
        n += Days_in_month(y, i);
    return n;
}

} // namespace

// ---- Conversions ----------------------------------------------------------------------

int Day_from_qdate(const QDate &date)
{
    // Invalid dates, and those whose day number does not fit an int, give 0.
    if (!date.isValid())
        return 0;
    const qint64 n = date.toJulianDay() - kJulianOfDayZero;
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return 0;
    return int(n);
}

QDate Day_to_qdate(int day) { return QDate::fromJulianDay(qint64(day) + kJulianOfDayZero); }

DateTimeValue Datetime_from_qdatetime(const QDateTime &stamp)
{
    if (!stamp.isValid())
        return 0;
    const int day = Day_from_qdate(stamp.date());
    const double frac = stamp.time().msecsSinceStartOfDay() / double(kMsPerDay);
    // For a negative day the fraction is subtracted, matching splitValue, which reads the
    // fraction's absolute value as the time of day. Day -1 at 06:00 is -1.25.
    return day >= 0 ? day + frac : day - frac;
}

QDateTime Datetime_to_qdatetime(DateTimeValue value) { return valueToQt(value); }

DateTimeValue Datetime_now() { return Datetime_from_qdatetime(appClock().now()); }

bool Is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Days_in_month(int year, int month)
{
    static constexpr int kLen[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && Is_leap_year(year) ? 29 : kLen[month - 1];
}

int Month_first_weekday(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    // dayOfYear is 1-based, hence the -1. For March 2024: (1 + 61 - 1) % 7 = 5, a Friday.
    return (weekdayOfNewYear(year) + dayOfYear(year, month, 1) - 1) % 7;
}

// ---- Names ----------------------------------------------------------------------------

QString Weekday_name(int w)
{
    if (w < 0 || w > 6)
        return {};
    return QString::fromUtf16(kWeekdays[size_t(w)]);
}

QString Month_short_name(int month)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf16(kShortMonths[size_t(month - 1)]);
}

QString Month_long_abbrev(int month)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf16(kLongAbbrevs[size_t(month - 1)]);
}

// ---- Today ----------------------------------------------------------------------------

int Day_today() { return Day_from_qdate(appClock().today()); }

QString Weekday_today() { return Weekday_name(weekdayOf(appClock().today())); }

// ---- Day number to text ---------------------------------------------------------------

QString Day_text(int day)
{
    // Day 0 gives an empty text rather than 30 December 1899.
    if (day == 0)
        return {};
    const QDate d = Day_to_qdate(day);
    // 5 March 2024 gives "5 Mar 2024". The year is padded to four digits.
    return QStringLiteral("%1 %2 %3").arg(d.day()).arg(Month_short_name(d.month())).arg(pad(d.year(), 4));
}

QString Day_text_weekday(int day)
{
    if (day == 0)
        return {};
    // Example: "Þri, 5 Mar 2024". Day_from_day_text strips this weekday prefix again.
    return Weekday_name(weekdayOf(Day_to_qdate(day))).left(3) + QStringLiteral(", ") + Day_text(day);
}

QString Day_text_dotted(int day)
{
    if (day == 0)
        return {};
    const QDate d = Day_to_qdate(day);
    return QStringLiteral("%1. %2 %3").arg(d.day()).arg(Month_long_abbrev(d.month())).arg(pad(d.year(), 4));
}

QString Day_text_ddmmyyyy(int day)
{
    // Day 0 gives eight spaces, the width of the digits, so fixed-width fields keep their layout.
    if (day == 0)
        return QString(8, QLatin1Char(' '));
    const QDate d = Day_to_qdate(day);
    return pad(d.day(), 2) + pad(d.month(), 2) + pad(d.year(), 4);
}

QString Day_text_dd_mm_yyyy(int day)
{
    if (day == 0)
        return QString(8, QLatin1Char(' '));
    const QDate d = Day_to_qdate(day);
    return pad(d.day(), 2) + QLatin1Char('.') + pad(d.month(), 2) + QLatin1Char('.') + pad(d.year(), 4);
}

QString Weekday_short(int day) { return Weekday_name(weekdayOf(Day_to_qdate(day))).left(3).toLower(); }

// ---- Text to day number ---------------------------------------------------------------

int Day_make(int day, int month, int year)
{
    // Years outside 1..9999 and impossible dates such as 31 April give 0.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return 0;
    return Day_from_qdate(QDate(year, month, day));
}

int Day_from_text(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 32)
        return -1;
    QChar sep;
    // The first '.', '/' or '-' found is the separator for every part. With mixed separators, as
    // in "5.1/2024", a part that is not all digits makes the text fail.
    for (QChar c : t)
        if (c == u'.' || c == u'/' || c == u'-') {
            sep = c;
            break;
        }
    if (sep.isNull())
        return -1;
    QStringList parts = t.split(sep);
    if (parts.size() == 3 && parts[2].isEmpty())
        parts.removeLast(); // "5.1." is the 5th of January this year
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    bool okD = false, okM = false;
    const QString ds = parts[0].trimmed(), ms = parts[1].trimmed();
    if (!detail::allAsciiDigits(ds) || !detail::allAsciiDigits(ms))
        return -1;
    const int d = detail::readInt(ds, 0, &okD);
    const int m = detail::readInt(ms, 0, &okM);
    if (!okD || !okM)
        return -1;
    const int thisYear = appClock().today().year();
    int y = thisYear;
    if (parts.size() == 3) {
        const QString ys = parts[2].trimmed();
        bool okY = false;
        if (!detail::allAsciiDigits(ys) || ys.size() > 4)
            return -1;
        y = detail::readInt(ys, 0, &okY);
        if (!okY)
            return -1;
        // With this year 2024 the base is 1974. "80" gives 80 + 1900 = 1980, which is kept because
        // it is not below 1974. "70" gives 1970, below the base, so it becomes 2070. Three- and
        // four-digit years are taken as they stand.
        if (ys.size() <= 2) {
            // Within 50 years of today: the century of (this year - 50), moved on a century
            // when that puts it before that year.
            const int base = thisYear - 50;
            y += base / 100 * 100;
            if (y < base)
                y += 100;
        }
    }
    const int n = Day_make(d, m, y);
    // Day_make gives 0 for an impossible date, and also for 30 December 1899 itself; both come out
    // as -1.
    return n == 0 ? -1 : n;
}

int Day_from_date_box(const QString &text)
{
    const QString t = text.trimmed();
    const int d = Day_from_text(t);
    // Only positive numeric results are taken. Anything else is tried as the long form written by
    // Day_text.
    if (d > 0)
        return d;
    const Result<int> r = Day_from_day_text(t);
    return r ? *r : -1;
}

Result<int> Day_from_day_text(const QString &text)
{
    const auto fail
        = [&] { return Result<int>::failure(QStringLiteral("„%1“ er ekki gild dagsetning").arg(text.left(40))); };
    QString t = text;
    if (t.size() > 64)
        return fail();
    // A three-letter weekday followed by ", ", as Day_text_weekday writes it, is dropped.
    if (t.mid(3, 2) == QStringLiteral(", "))
        t = t.mid(5);
    const qsizetype sp1 = t.indexOf(u' ');
    if (sp1 < 0)
        return fail();
    const QString dayPart = t.left(sp1);
    QString rest = t.mid(sp1 + 1);
    while (rest.startsWith(u' '))
        rest.remove(0, 1);
    const qsizetype sp2 = rest.indexOf(u' ');
    if (sp2 < 0)
        return fail();
    const QString monthWord = rest.left(sp2);
    const QString yearPart = rest.mid(sp2 + 1).trimmed();
    // Only the first eleven short names are compared. "Des", and any word that matches none of
    // them, gives December.
    int month = 12;
    for (int i = 1; i <= 11; ++i)
        if (monthWord == Month_short_name(i)) {
            month = i;
            break;
        }
    bool okD = false, okY = false;
    const int d = detail::readInt(dayPart, 0, &okD);
    const int y = detail::readInt(yearPart, 0, &okY);
    if (!okD || !okY)
        return fail();
    const int n = Day_make(d, month, y);
    if (n == 0)
        return fail();
    return n;
}

int Day_from_ymd(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Six characters are read as yymmdd. Prefixing "00" lines them up with yyyymmdd, and the year
    // is then windowed at 30: "991231" gives 1999, "291231" gives 2029.
    const QString t = text.size() == 6 ? QStringLiteral("00") + text : text;
    int y = detail::readInt(QStringView(t).mid(0, qMin<qsizetype>(4, t.size())), 0);
    const int m = t.size() > 4 ? detail::readInt(QStringView(t).mid(4, qMin<qsizetype>(2, t.size() - 4)), 0) : 0;
    int d = t.size() > 6 ? detail::readInt(QStringView(t).mid(6, qMin<qsizetype>(2, t.size() - 6)), 0) : 0;
    if (y >= 0 && y < 100)
        y += y >= 30 ? 1900 : 2000;
    // A day of 0 means the first: "20240300" gives 1 March 2024.
    if (d == 0)
        d = 1;
    return Day_make(d, m, y);
}

int Day_add_months(int day, int months)
{
    if (day == 0)
        return 0; // no date stays no date
    const QDate d = Day_to_qdate(day);
    // Months are counted as year x 12 + month - 1, so floor division gives the target year and
    // month even for negative steps.
    const qint64 index = qint64(d.year()) * 12 + (d.month() - 1) + months;
    const qint64 y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    const int m = int(index - y * 12) + 1;
    if (y < 1 || y > 9999)
        return 0;
    const int first = Day_make(1, m, int(y));
    // The day of the month is added to the target month's first day, so a day past the target
    // month's end carries into the next month: 31 January 2024 + 1 month gives 2 March.
    return first + d.day() - 1;
}

DateTimeValue Day_to_datetime(int day) { return double(day); }

// ---- Date texts -----------------------------------------------------------------------

bool Date_ddmmyy_valid(const QString &text)
{
    QString dd, mm, yy;
    // Eight characters are read as dd?mm?yy, and the characters at the separator positions are not
    // checked.
    if (text.size() == 6) {
        dd = text.mid(0, 2), mm = text.mid(2, 2), yy = text.mid(4, 2);
    } else if (text.size() == 8) {
        dd = text.mid(0, 2), mm = text.mid(3, 2), yy = text.mid(6, 2);
    } else {
        return false;
    }
    if (!detail::allAsciiDigits(dd) || !detail::allAsciiDigits(mm) || !detail::allAsciiDigits(yy))
        return false;
    const int d = dd.toInt(), m = mm.toInt(), y = yy.toInt();
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    static constexpr int kLen[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // With only two year digits, every year divisible by 4 gets a 29-day February, 00 included.
    const int len = m == 2 ? (y % 4 == 0 ? 29 : 28) : kLen[m - 1];
    return d <= len;
}

QString Date_text_yyyymmdd(DateTimeValue value)
{
    // Only the date part of the value is used.
    const QDate d = valueToQt(value).date();
    return pad(d.year(), 4) + pad(d.month(), 2) + pad(d.day(), 2);
}

QString Date_text_ymd_sep(const QString &separator, DateTimeValue value)
{
    const QDate d = valueToQt(value).date();
    return pad(d.year(), 4) + separator + pad(d.month(), 2) + separator + pad(d.day(), 2);
}

QString Stamp_text(DateTimeValue value)
{
    const QDateTime dt = valueToQt(value);
    const QTime t = dt.time();
    // Seventeen digits in all: yyyymmdd, hhmmss and three for milliseconds.
    return Date_text_yyyymmdd(value) + pad(t.hour(), 2) + pad(t.minute(), 2) + pad(t.second(), 2) + pad(t.msec(), 3);
}

QString Date_text_to_yyyymmdd(const QString &typed)
{
    // A part that is not all digits, or cannot be read, keeps the default passed in.
    auto part = [](QStringView s, int fallback) {
        bool ok = false;
        if (!detail::allAsciiDigits(s))
            return fallback;
        const int v = detail::readInt(s, fallback, &ok);
        return ok ? v : fallback;
    };
    int d = 1, m = 1, y = 1900;
    qsizetype sep = typed.indexOf(u'.');
    if (sep < 0)
        sep = typed.indexOf(u'/');
    const QStringView t(typed);
    // Without '.' or '/', the digits are read at fixed positions ddmmyyyy. Otherwise the text
    // after the first separator is cut to seven characters. "5.3.24" gives "00240305", because the
    // year is not windowed here.
    if (sep < 0) {
        d = part(t.mid(0, qMin<qsizetype>(2, t.size())), 1);
        m = t.size() > 2 ? part(t.mid(2, qMin<qsizetype>(2, t.size() - 2)), 1) : 1;
        y = t.size() > 4 ? part(t.mid(4, qMin<qsizetype>(4, t.size() - 4)), 1900) : 1900;
    } else {
        d = part(t.left(sep), 1);
        const QStringView rest = t.mid(sep + 1, qMin<qsizetype>(7, t.size() - sep - 1));
        qsizetype sep2 = rest.indexOf(u'.');
        if (sep2 < 0)
            sep2 = rest.indexOf(u'/');
        if (sep2 < 0) {
            m = part(rest, 1);
        } else {
            m = part(rest.left(sep2), 1);
            y = part(rest.mid(sep2 + 1, qMin<qsizetype>(4, rest.size() - sep2 - 1)), 1900);
        }
    }
    // An empty part reads as nothing: keep the default.
    return pad(y, 4) + pad(m, 2) + pad(d, 2);
}

QString Date_parts_padded(const QString &text)
{
    QStringList out;
    // Empty parts are dropped and one-character parts get a leading zero: "5..3" gives "05.03".
    for (const QString &p : text.split(u'.', Qt::SkipEmptyParts))
        out << (p.size() < 2 ? QStringLiteral("0") + p : p);
    return out.join(u'.');
}

// ---- Clock times and durations --------------------------------------------------------

QString Clock_text_now() { return appClock().now().time().toString(QStringLiteral("HH:mm:ss")); }

// Both ends are put on the linear scale, so the difference is right across day 0 too.
qint64 Elapsed_ms(DateTimeValue since) { return linearMs(Datetime_now()) - linearMs(since); }

QString Duration_text(qint64 ms)
{
    // Zero or a negative time gives "00:00".
    if (ms <= 0)
        return QStringLiteral("00:00");
    if (ms < 20000)
        return Thousands_text(ms) + QStringLiteral(" ms.");
    const qint64 totalSeconds = ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 % 60;
    const qint64 seconds = totalSeconds % 60;
    // 3723000 ms gives 3723 s, which makes 1 hour, 62 % 60 = 2 minutes and 3 seconds, written
    // "1:02:03". Hours appear only when there are any.
    QString text = pad(minutes, 2) + QLatin1Char(':') + pad(seconds, 2);
    if (hours > 0)
        text = QString::number(hours) + QLatin1Char(':') + text;
    return text;
}

// ---- The month view -------------------------------------------------------------------

MonthGrid Month_grid(int year, int month)
{
    MonthGrid grid;
    grid.year = year;
    grid.month = month;
    const int length = Days_in_month(year, month);
    const int first = Month_first_weekday(year, month);
    // Cells run row by row from Sunday. The 1st goes to its weekday's cell and the other days
    // follow: March 2024 (first weekday 5) puts day 1 at index 5 and day 31 at index 35.
    for (int d = 1; d <= length; ++d)
        grid.day[size_t(first + d - 1)] = d;
    return grid;
}

// Shift gives 5 years and Ctrl 10; both together give 50.
int Year_step(bool shift, bool ctrl) { return (shift ? 5 : 1) * (ctrl ? 10 : 1); }

// ---- Holidays -------------------------------------------------------------------------

namespace {

struct HolidayYear {
    int year = 0;
    // Indexed [month - 1][day - 1]; 31 columns cover every month.
    bool cell[12][31] = {};
};

void markHolidays(HolidayYear &h, int y)
{
    // Cleared first, so no mark from a previously computed year survives.
    h = HolidayYear {};
    h.year = y;
    auto mark = [&](int m, int d) {
        if (m >= 1 && m <= 12 && d >= 1 && d <= 31)
            h.cell[m - 1][d - 1] = true;
    };
    // Holidays on fixed dates.
    mark(1, 1);
    mark(5, 1);
    mark(6, 17);
    mark(12, 25);
    mark(12, 26);

    // Easter Sunday, anonymous Gregorian algorithm (Meeus, Jones, Butcher).
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, hh = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - hh - k) % 7;
    const int mm = (a + 11 * hh + 22 * l) / 451;
    const int month = (hh + l - 7 * mm + 114) / 31, day = (hh + l - 7 * mm + 114) % 31 + 1;
    const int easter = dayOfYear(y, month, day);
    // Offsets are in days from Easter Sunday. The day of the year is turned back into month and
    // day by subtracting month lengths: offset 39 from day 91 (31 March 2024) gives day 130, which
    // is 9 May.
    for (int offset : { -3, -2, 0, 1, 39, 49, 50 }) {
        int n = easter + offset;
        int m = 1;
        while (m <= 12 && n > Days_in_month(y, m)) {
            n -= Days_in_month(y, m);
            ++m;
        }
        mark(m, n);
    }

    const int ny = weekdayOfNewYear(y);
    auto weekday = [&](int m, int dd) { return (ny + dayOfYear(y, m, dd) - 1) % 7; };
    // The first day of summer: the Thursday in 19-25 April.
    for (int dd = 19; dd <= 25; ++dd)
        if (weekday(4, dd) == 4)
            mark(4, dd);
    // Commerce day: the first Monday in August.
    for (int dd = 1; dd <= 7; ++dd)
        if (weekday(8, dd) == 1) {
            mark(8, dd);
            // Only the first matching Monday is marked.
            break;
        }
}

} // namespace

bool Is_holiday(int day, int month, int year)
{
    // Two-digit years are read as 19xx.
    if (year < 100)
        year += 1900;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > Days_in_month(year, month))
        return false;
    // Worked out once per year asked for (one table per thread).
    thread_local HolidayYear table;
    // The table is rebuilt only when another year is asked for; alternating between two years
    // rebuilds it on every call.
    if (table.year != year)
        markHolidays(table, year);
    // Every Sunday is a holiday, whatever the table holds.
    if ((weekdayOfNewYear(year) + dayOfYear(year, month, day) - 1) % 7 == 0)
        return true;
    return table.cell[month - 1][day - 1];
}

} // namespace glimra
