#pragma once
// Day numbers, date texts, typed dates, clock times, durations and public holidays.
//
// A day number counts whole days since 30 December 1899 (day 2 is 1 January 1900, 36526 is
// 1 January 2000); 0 means "no date". A date-time value is the day number plus the fraction of
// the day. Every date column of the tables holds a day number. "Today" and "now" come from the
// clock seam (appClock()).
#include "foundation/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>

namespace glimra {

// A date-time value: day number + fraction of the day.
using DateTimeValue = double;

// ---- Conversions ----------------------------------------------------------------------
// The day number of a date; 0 for an invalid date.
int Day_from_qdate(const QDate &date);
// The date of a day number (day 0 gives 30 December 1899; test for 0 first where it means none).
QDate Day_to_qdate(int day);
DateTimeValue Datetime_from_qdatetime(const QDateTime &stamp);
QDateTime Datetime_to_qdatetime(DateTimeValue value);
// Now, from the clock seam, as a date-time value.
DateTimeValue Datetime_now();

// Gregorian leap year and month length (0 for a month outside 1-12).
bool Is_leap_year(int year);
int Days_in_month(int year, int month);
// The weekday (0 Sunday .. 6 Saturday) of the first day of a month, as the month view lays it out.
int Month_first_weekday(int year, int month);

// ---- Names ----------------------------------------------------------------------------
// "Sunnudagur" .. "Laugardagur"; index 0 is Sunday.
QString Weekday_name(int weekdaySundayFirst);
// "Jan" .. "Des"; month 1-12.
QString Month_short_name(int month);
// "jan." .. "des."; month 1-12.
QString Month_long_abbrev(int month);

// ---- Today ----------------------------------------------------------------------------
int Day_today();
QString Weekday_today();

// ---- Day number to text ---------------------------------------------------------------
QString Day_text(int day); // "5 Jan 2024"; 0 gives ""
QString Day_text_weekday(int day); // "Fös, 5 Jan 2024"; 0 gives ""
QString Day_text_dotted(int day); // "5. jan. 2024"; 0 gives ""
QString Day_text_ddmmyyyy(int day); // "05012024"; 0 gives 8 spaces
QString Day_text_dd_mm_yyyy(int day); // "05.01.2024"; 0 gives 8 spaces
QString Weekday_short(int day); // "fös"

// ---- Text to day number ---------------------------------------------------------------
// A date typed in the short date format of Icelandic installations, d.m.yyyy ("." "/" or "-"
// between the parts; a missing year is this year; a two-digit year is taken within 50 years of
// today). -1 when it cannot be read or the date does not exist.
int Day_from_text(const QString &text);
// The Day_text form, optionally led by a weekday prefix ("Mán, 5 Jan 2024"). A month word that
// is none of "Jan".."Nóv" is December. A date that cannot be read or does not exist is a failure.
Result<int> Day_from_day_text(const QString &text);
// A date box as a person fills it: the short form typed (Day_from_text) or the Day_text form the
// date picker writes; -1 when it is neither.
int Day_from_date_box(const QString &text);
// yyyymmdd or yymmdd; 0 when invalid or empty.
int Day_from_ymd(const QString &text);
// 0 when the date does not exist.
int Day_make(int day, int month, int year);
// Adds months (either sign); a day beyond the resulting month's end runs into the next month.
int Day_add_months(int day, int months);
DateTimeValue Day_to_datetime(int day);

// ---- Date texts -----------------------------------------------------------------------
// DDMMYY, or DD?MM?YY with any separators; February has 29 days when YY is divisible by 4.
bool Date_ddmmyy_valid(const QString &text);
QString Date_text_yyyymmdd(DateTimeValue value);
QString Date_text_ymd_sep(const QString &separator, DateTimeValue value);
QString Stamp_text(DateTimeValue value); // yyyymmddhhnnsszzz
// A typed date (d.m.yyyy, d/m/yyyy or ddmmyyyy) as yyyymmdd; unreadable parts default to 1.1.1900.
QString Date_text_to_yyyymmdd(const QString &typed);
// d.m.yyyy -> dd.mm.yyyy
QString Date_parts_padded(const QString &text);

// ---- Clock times and durations --------------------------------------------------------
QString Clock_text_now(); // hh:nn:ss
qint64 Elapsed_ms(DateTimeValue since);
// 0 or less "00:00"; under 20 s "19.999 ms."; otherwise "05:09" or "1:05:09" (all the hours).
QString Duration_text(qint64 ms);

// ---- The month view of the date-input window -------------------------------------------
// 6 rows x 7 columns, Sunday first; the month's first day in the column of its weekday.
struct MonthGrid {
    int year = 0;
    int month = 0;
    std::array<int, 42> day {}; // 1..length inside the month, 0 outside it
    bool isSunday(int cell) const { return cell % 7 == 0; }
};
MonthGrid Month_grid(int year, int month);
// The year step of the date-input window's year buttons: 1, 5 with Shift, ten times that with Ctrl.
int Year_step(bool shift, bool ctrl);

// ---- Holidays -------------------------------------------------------------------------
// True for a Sunday or an Icelandic public holiday. A year below 100 has 1900 added.
bool Is_holiday(int day, int month, int year);

} // namespace glimra
