// The week view's captions and steps.
#include "diary/weekbuffer.h"
#include "diary/weekview.h"
#include "foundation/dates.h"

#include <gtest/gtest.h>

namespace glimra::diary {
namespace {

// Turns a calendar date into the day number the week view functions take.
int day(int y, int m, int d) { return Day_from_qdate(QDate(y, m, d)); }

TEST(WeekView, CellsCaptionsAndSteps)
{
    SchedulerConfig c;
    c.slotsPerHour = 4;
    EXPECT_EQ(weekCellSlot(c, 0, 0), 0);
    // With 4 slots an hour, the expected values fit hour times 4 plus the part of the hour: 2
    // times 4 plus 3 is 11.
    EXPECT_EQ(weekCellSlot(c, 2, 3), 11);
    EXPECT_EQ(weekButtonCaption(day(2024, 2, 11)), QStringLiteral("11. febrúar - 18. febrúar"));
    EXPECT_EQ(weekDayCaption(day(2024, 2, 11)), QStringLiteral("11. febrúar")); // Sunday
    // Mid-week days show the day number only; Sunday and Saturday carry the month name.
    EXPECT_EQ(weekDayCaption(day(2024, 2, 15)), QStringLiteral("15"));
    EXPECT_EQ(weekDayCaption(day(2024, 2, 17)), QStringLiteral("17. febrúar")); // Saturday
    // With 2, five Sundays come back: two weeks before, the week of 15 February at index 2, and
    // two weeks after.
    const auto sundays = weekButtonSundays(day(2024, 2, 15), 2);
    EXPECT_EQ(sundays[0], day(2024, 1, 28));
    EXPECT_EQ(sundays[2], day(2024, 2, 11));
    EXPECT_EQ(sundays[4], day(2024, 2, 25));
    // A month step keeps the day of the month when it can and falls back to the month's last day:
    // 31 January becomes 29 February, and 29 February plus 12 months becomes 28 February.
    EXPECT_EQ(addMonthsKeepingDay(day(2024, 1, 31), 1), day(2024, 2, 29));
    EXPECT_EQ(addMonthsKeepingDay(day(2024, 3, 15), -1), day(2024, 2, 15));
    EXPECT_EQ(addMonthsKeepingDay(day(2024, 2, 29), 12), day(2025, 2, 28));
    EXPECT_EQ(addMonthsKeepingDay(day(2024, 1, 10), -12), day(2023, 1, 10));
}

} // namespace
} // namespace glimra::diary
