#pragma once
// What the week view (TDagbVForm) shows and where its buttons go, without widgets.
#include "diary/scheduler.h"

#include <QString>
#include <array>

namespace glimra::diary {

// Cell (column c, row r) of a day's small grid: slot r x Slots_per_hour + c.
inline int weekCellSlot(const SchedulerConfig &config, int row, int column)
{
    return row * config.slotsPerHour + column;
}

// The caption of a week button: the Sunday's date, " - ", the next Sunday's, both without the year.
QString weekButtonCaption(int sunday);
// The date under a day button: Sunday and Saturday in full ("7. janúar"), the others the day of
// the month.
QString weekDayCaption(int day);
// The five week buttons' Sundays around the current day's week, with the marked one at index mark.
std::array<int, 5> weekButtonSundays(int currentDay, int mark);
// The month and year arrows: n months on, the same day of the month, or the month's last day when
// the target month is shorter (31 January + 1 month is 29 February in a leap year).
int addMonthsKeepingDay(int day, int months);

} // namespace glimra::diary
