/*
 * Builds the week view's texts and navigation days from day numbers: captions for the week and day
 * buttons using Icelandic month names, the Sundays of the five week buttons around the current
 * week, and month steps that keep the day of the month, cut back to the target month's length.
 */
#include "diary/weekview.h"

#include "diary/weekbuffer.h"
#include "foundation/dates.h"

namespace glimra::diary {

namespace {
QString monthName(int month)
{
    static const char *const names[] = { "janúar", "febrúar", "mars", "apríl", "maí", "júní", "júlí", "ágúst",
        "september", "október", "nóvember", "desember" };
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}
QString longNoYear(int day)
{
    const QDate d = Day_to_qdate(day);
    return QStringLiteral("%1. %2").arg(d.day()).arg(monthName(d.month()));
}
} // namespace

QString weekButtonCaption(int sunday) { return longNoYear(sunday) + QStringLiteral(" - ") + longNoYear(sunday + 7); }

QString weekDayCaption(int day)
{
    const int dow = dayOfWeek(day);
    // Only Sunday and Saturday carry the month name; weekdays show just the day of the month.
    if (dow == 0 || dow == 6)
        return longNoYear(day);
    return QString::number(Day_to_qdate(day).day());
}

std::array<int, 5> weekButtonSundays(int currentDay, int mark)
{
    std::array<int, 5> out {};
    const int sunday = weekStartOf(currentDay);
    // With mark 2 and the current week's Sunday s, the buttons get s-14, s-7, s, s+7 and s+14, so
    // the current week sits at index mark.
    for (int i = 0; i < 5; ++i)
        out[size_t(i)] = sunday + 7 * (i - mark);
    return out;
}

int addMonthsKeepingDay(int day, int months)
{
    const QDate d = Day_to_qdate(day);
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(months);
    // 31 January 2024 + 1 gives the 29 February, as min(31, 29).
    return Day_from_qdate(QDate(first.year(), first.month(), qMin(d.day(), first.daysInMonth())));
}

} // namespace glimra::diary
