/*
 * Converts between calendar dates and day numbers by way of one serial count whose years begin in
 * March, shifted so that 1 January 1801 is day 1. Input outside the range yields 0 or an empty
 * date instead of an error, and the functions that take a day number go through dateFromDay and so
 * inherit that. Today's date and the clock come from local time unless pinned in atomics that all
 * threads share. The working year is kept per thread and falls back on today, so a pinned day
 * moves it too.
 */
#include "framework/core/daynum.h"

#include <atomic>
#include <ctime>

namespace fw {

namespace {

constexpr int kFirstYear = 1801;
constexpr int kLastYear = 9999;

// Days since 1 March of year 0 in the proleptic Gregorian calendar (era arithmetic on
// 400-year cycles of 146097 days), so leap days fall at the end of each counted year.
constexpr std::int64_t civilToSerial(std::int64_t y, int m, int d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // belongs to era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                             // 0..399
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // 0..365
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;      // 0..146096
  return era * 146097 + doe;
}

constexpr CivilDate serialToCivil(std::int64_t z) {
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999 gives year 399; without the final term 146000 would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

constexpr std::int64_t kSerialOfDayZero = civilToSerial(kFirstYear, 1, 1) - 1;
constexpr std::int64_t kLastDay = civilToSerial(kLastYear, 12, 31) - kSerialOfDayZero;

std::atomic<DayNumber> todayOverride{0};
// Unpinned is -1 here because 0 is a real time, midnight.
std::atomic<std::int32_t> clockOverride{-1};

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Guards the table index, and the 0 makes isValidDate refuse every day of such a month.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int daysInYear(int year) { return isLeapYear(year) ? 366 : 365; }

bool isValidDate(int year, int month, int day) {
  return year >= 1 && year <= kLastYear && day >= 1 && day <= daysInMonth(year, month);
}

DayNumber dayFromDate(int year, int month, int day) {
  // isValidDate accepts years from 1 on, so the lower limit of the numbering is checked here.
  if (year < kFirstYear || !isValidDate(year, month, day)) return 0;
  return static_cast<DayNumber>(civilToSerial(year, month, day) - kSerialOfDayZero);
}

// Day numbers past 31 December 9999 have no date, as dayFromDate gives no number for them.
CivilDate dateFromDay(DayNumber day) {
  if (day <= 0 || day > kLastDay) return {};
  return serialToCivil(day + kSerialOfDayZero);
}

int dayOfMonth(DayNumber day) { return dateFromDay(day).day; }
int monthOf(DayNumber day) { return dateFromDay(day).month; }
int yearOf(DayNumber day) { return dateFromDay(day).year; }

int daysInMonthOf(DayNumber day) {
  const CivilDate d = dateFromDay(day);
  return d.year == 0 ? 0 : daysInMonth(d.year, d.month);
}

int daysInYearOf(DayNumber day) {
  const CivilDate d = dateFromDay(day);
  // Without the test, year 0 would count as a leap year and give 366.
  return d.year == 0 ? 0 : daysInYear(d.year);
}

DayNumber today() {
  if (const DayNumber pinned = todayOverride.load(); pinned > 0) return pinned;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return dayFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::int32_t clockHundredths() {
  if (const std::int32_t pinned = clockOverride.load(); pinned >= 0) return pinned;
  std::timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second counts as :59
  // 13:45:30.27 gives 4680000 + 270000 + 3000 + 27 = 4953027.
  return local.tm_hour * 360000 + local.tm_min * 6000 + seconds * 100 +
         static_cast<std::int32_t>(now.tv_nsec / 10000000);
}

namespace {
thread_local int tWorkingYear = 0;
}

void setWorkingYear(int year) { tWorkingYear = year > 0 && year <= kLastYear ? year : 0; }
int workingYear() { return tWorkingYear > 0 ? tWorkingYear : yearOf(today()); }

int nearestYear(int twoDigitYear) {
  const int first = workingYear() - 50;  // the hundred years from 50 before to 49 after
  // The second + 100 lifts a negative remainder into 0..99. With working year 2024, first is 1974:
  // 75 gives offset 1 and 1975, 73 gives 99 and 2073, and 74 gives 1974.
  const int offset = ((twoDigitYear - first) % 100 + 100) % 100;
  return first + offset;
}

void setTodayOverride(DayNumber day) { todayOverride.store(day > 0 ? day : 0); }
void setClockOverride(std::int32_t hundredths) { clockOverride.store(hundredths >= 0 ? hundredths : -1); }

}  // namespace fw
