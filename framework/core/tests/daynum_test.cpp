/*
 * Checks the calendar rules, the numbering of days from 1 January 1801, and the readings of today
 * and the clock. Day 0 stands for "no date" throughout: an impossible date turns into 0, and 0
 * turns into an empty date. The overrides for today and the clock are shared by the whole process,
 * so a test that sets them has to clear them before it ends.
 */
#include "framework/core/daynum.h"

#include <gtest/gtest.h>

#include <ctime>

namespace fw {
namespace {

TEST(Calendar, LeapYearsAreGregorian) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_TRUE(isLeapYear(2024));
  // A century year is a leap year only when 400 divides it: 2000 is, 1900 and 2100 are not.
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2023));
  EXPECT_FALSE(isLeapYear(2100));
  EXPECT_EQ(daysInMonth(2000, 2), 29);
  EXPECT_EQ(daysInMonth(2023, 2), 28);
  EXPECT_EQ(daysInMonth(1900, 2), 28);
  EXPECT_EQ(daysInMonth(2023, 4), 30);
  EXPECT_EQ(daysInMonth(2023, 12), 31);
  EXPECT_EQ(daysInMonth(2023, 13), 0);
  EXPECT_EQ(daysInYear(2000), 366);
  EXPECT_EQ(daysInYear(1900), 365);
  EXPECT_TRUE(isValidDate(2024, 2, 29));
  EXPECT_FALSE(isValidDate(2023, 2, 29));
  EXPECT_FALSE(isValidDate(2023, 2, 31));
  EXPECT_FALSE(isValidDate(2023, 0, 1));
  EXPECT_FALSE(isValidDate(2023, 1, 0));
}

TEST(DayNumbers, NumberingStartsOnFirstJanuary1801) {
  EXPECT_EQ(dayFromDate(1801, 1, 1), 1);
  EXPECT_EQ(dayFromDate(1801, 1, 2), 2);
  EXPECT_EQ(dayFromDate(1802, 1, 1), 366);  // 1801 has 365 days
  EXPECT_EQ(dateFromDay(1), (CivilDate{1801, 1, 1}));
  // The day before day 1 and a date that does not exist both give 0.
  EXPECT_EQ(dayFromDate(1800, 12, 31), 0);
  EXPECT_EQ(dayFromDate(2023, 2, 29), 0);
  EXPECT_EQ(dateFromDay(0), CivilDate{});
  EXPECT_EQ(dateFromDay(-5), CivilDate{});
  // The difference is 2 because 29 February 2000 lies between; 1900 has no such day, so there it
  // is 1.
  EXPECT_EQ(dayFromDate(2000, 3, 1) - dayFromDate(2000, 2, 28), 2);
  EXPECT_EQ(dayFromDate(1900, 3, 1) - dayFromDate(1900, 2, 28), 1);
  EXPECT_EQ(dayFromDate(2001, 1, 1) - dayFromDate(2000, 1, 1), 366);
}

TEST(DayNumbers, RoundTripOverEveryDayFrom1801To2400) {
  DayNumber expected = 1;
  for (int y = 1801; y <= 2400; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // The expected number grows by one per calendar day and is never reset, so a gap or a repeat
      // at the end of a month or year fails at once.
      for (int d = 1; d <= daysInMonth(y, m); ++d, ++expected) {
        ASSERT_EQ(dayFromDate(y, m, d), expected) << d << "." << m << "." << y;
        ASSERT_EQ(dateFromDay(expected), (CivilDate{y, m, d}));
      }
    }
  }
  EXPECT_EQ(dateFromDay(dayFromDate(9999, 12, 31)), (CivilDate{9999, 12, 31}));
  // The last day of 9999 is the upper end; the next number gives an empty date.
  EXPECT_EQ(dateFromDay(dayFromDate(9999, 12, 31) + 1), CivilDate{});
}

TEST(DayNumbers, PartsOfADay) {
  const DayNumber d = dayFromDate(2024, 2, 10);
  EXPECT_EQ(dayOfMonth(d), 10);
  EXPECT_EQ(monthOf(d), 2);
  EXPECT_EQ(yearOf(d), 2024);
  EXPECT_EQ(daysInMonthOf(d), 29);
  EXPECT_EQ(daysInYearOf(d), 366);
  EXPECT_EQ(daysInMonthOf(dayFromDate(2023, 2, 10)), 28);
  EXPECT_EQ(daysInMonthOf(0), 0);
  EXPECT_EQ(daysInYearOf(0), 0);
  EXPECT_EQ(yearOf(0), 0);
}

TEST(Today, FollowsTheLocalClockAndHasFiveDigits) {
  // Clears the override so that the real clock is read.
  setTodayOverride(0);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const DayNumber t = today();
  // Five digits cover the days from May 1828 to October 2074.
  EXPECT_GE(t, 10000);
  EXPECT_LE(t, 99999);
  // Around midnight the two readings may fall on neighbouring days.
  const DayNumber fromTm = dayFromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // The system clock was read before today(), so today() may be one day ahead but not behind.
  EXPECT_LE(t - fromTm, 1);
  EXPECT_GE(t - fromTm, 0);
  const std::int32_t clock = clockHundredths();
  EXPECT_GE(clock, 0);
  // An hour has 100 * 60 * 60 = 360000 hundredths of a second, so a day ends before 8640000.
  EXPECT_LT(clock, 24 * 360000);
}

TEST(Today, OverridesPinTodayAndTheClock) {
  setTodayOverride(dayFromDate(2023, 3, 15));
  setClockOverride(12 * 360000);
  EXPECT_EQ(today(), dayFromDate(2023, 3, 15));
  EXPECT_EQ(clockHundredths(), 12 * 360000);
  setClockOverride(0);  // midnight is a time, not "no override"
  EXPECT_EQ(clockHundredths(), 0);
  setTodayOverride(0);
  // The clock is released with -1, since 0 already means midnight; for today 0 serves, as it is no
  // valid day.
  setClockOverride(-1);
  EXPECT_NE(today(), dayFromDate(2023, 3, 15));
  EXPECT_GT(today(), dayFromDate(2025, 1, 1));
}

}  // namespace
}  // namespace fw
