// Day numbers and the Gregorian calendar.
//
// One numbering for the whole system: day 1 is 1 January 1801, every later day is the
// previous number plus one, and 0 means "no date". Dates before 1801 have no number.
#pragma once
#include <cstdint>

namespace fw {

using DayNumber = std::int32_t;

struct CivilDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const CivilDate&) const = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
int daysInYear(int year);
bool isValidDate(int year, int month, int day);

// Day number of a calendar date; 0 when the date is invalid or before 1 January 1801.
DayNumber dayFromDate(int year, int month, int day);
inline DayNumber dayFromDate(const CivilDate& d) { return dayFromDate(d.year, d.month, d.day); }
// Calendar date of a day number; {0,0,0} for 0 or a negative number.
CivilDate dateFromDay(DayNumber day);
int dayOfMonth(DayNumber day);
int monthOf(DayNumber day);
int yearOf(DayNumber day);

// Days in the month / year that contain the day (the engine's BRDM and BRDG).
int daysInMonthOf(DayNumber day);
int daysInYearOf(DayNumber day);

// Today's day number and the time of day in hundredths of a second since midnight (local time).
DayNumber today();
std::int32_t clockHundredths();

// Tests and batch runs may pin "today" and the clock; 0 / -1 restores the system clock.
void setTodayOverride(DayNumber day);
void setClockOverride(std::int32_t hundredths);

// The working year of the books (the data module sets it when the firm's settings load): a date
// typed with a two-digit year takes the century nearest to it, and a date typed without a year
// falls in it. 0, the start, stands for the current year. One per thread, as the books' settings.
void setWorkingYear(int year);
int workingYear();
// The four-digit year of a two-digit year 0..99 nearest to the working year; of two equally near
// (50 years either way) the earlier, as a typed date lies in the past more often than not.
int nearestYear(int twoDigitYear);

}  // namespace fw
