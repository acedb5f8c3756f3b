// The rates derived from one entered at its level, against values worked out apart from the program.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>

#include "fixture.h"
#include "framework/core/errors.h"
#include "interest/module.h"
#include "interest/rate_table.h"
#include "interest/rates.h"
#include "framework/core/picture.h"

using testing_support::day;

namespace {

class RatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dormat::KSTOPE_DEF().clear();
    // errors() lives on after the fixture, so TearDown has to detach sink_ before it is destroyed.
    tolvex::errors().setSink(&sink_);
  }
  void TearDown() override { tolvex::errors().setSink(nullptr); }
  fw::CaptureSink sink_;
};

TEST_F(RatesTest, AnnualRateOn15MarchOfACommonYear) {
  auto& k = dormat::KSTOPE();
  k.MGD = tolvex::kGodisnji;
  k.DATUM = day(15, 3, 2023);
  k.G_STOPA = 12;
  ASSERT_TRUE(tolvex::preracunajStope());
  // Worked out to 50 digits apart from the program: 1,12^(31/365) - 1 (with E, below),
  // 1,12^(1/365) - 1, 12/365.
  EXPECT_NEAR(k.M_STOPA, 0.96716469964803, 1e-12);
  EXPECT_NEAR(k.D_STOPA, 0.03105377556554, 1e-12);
  EXPECT_NEAR(k.P_STOPA, 0.03287671232877, 1e-14);
  EXPECT_EQ(fw::format(k.M_STOPA, "n15.6"), "0,967165");
  EXPECT_EQ(k.G_STOPA, 12);
}

TEST_F(RatesTest, MonthlyRateInFebruaryOfALeapYear) {
  auto& k = dormat::KSTOPE();
  k.MGD = tolvex::kMesecni;
  k.DATUM = day(10, 2, 2024);
  k.M_STOPA = 1;
  ASSERT_TRUE(tolvex::preracunajStope());
  // 1,01^(366/29) - 1, 1,01^(1/29) - 1, 1/29.
  EXPECT_NEAR(k.G_STOPA, 13.38059125058313, 1e-10);
  EXPECT_NEAR(k.D_STOPA, 0.03431737276413, 1e-12);
  EXPECT_NEAR(k.P_STOPA, 0.03448275862069, 1e-14);
}

TEST_F(RatesTest, DailyRateInA30DayMonthIsItsOwnProportionalRate) {
  auto& k = dormat::KSTOPE();
  k.MGD = tolvex::kDnevni;
  k.DATUM = day(5, 4, 2023);
  k.D_STOPA = 0.03;
  k.P_STOPA = 7.5;
  ASSERT_TRUE(tolvex::preracunajStope());
  // 1,0003^30 - 1 and 1,0003^365 - 1.
  EXPECT_NEAR(k.M_STOPA, 0.90392598423272, 1e-12);
  EXPECT_NEAR(k.G_STOPA, 11.57017490477375, 1e-10);
  EXPECT_EQ(k.P_STOPA, 0.03);  // not the 7.5 the record held: the simple method runs on it
}

TEST_F(RatesTest, EachLevelGivesTheProportionalDailyRateOfItsPeriod) {
  struct Case {
    const char* name;
    const char* level;
    fw::DayNumber date;
    double entered;
    double before;  // the proportional rate the record held (a rate of another level replaced)
    double proportional;
  };
  const Case cases[] = {
      {"annual: over the days of its year (12/365)", tolvex::kGodisnji, day(15, 3, 2023), 12, 0, 0.03287671232877},
      {"annual in a leap year (12/366)", tolvex::kGodisnji, day(15, 3, 2024), 12, 0, 0.03278688524590},
      {"monthly: over the days of its month (1/29)", tolvex::kMesecni, day(10, 2, 2024), 1, 0, 0.03448275862069},
      {"monthly in a 31-day month (1/31)", tolvex::kMesecni, day(10, 1, 2024), 1, 0, 0.03225806451613},
      {"daily: the rate itself", tolvex::kDnevni, day(5, 4, 2023), 0.05, 0, 0.05},
      {"daily over an annual rate's record: not the annual's", tolvex::kDnevni, day(5, 4, 2023), 0.05, 0.03287671232877, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dormat::KSTOPE_DEF().clear();
    auto& k = dormat::KSTOPE();
    k.MGD = c.level;
    k.DATUM = c.date;
    (c.level == tolvex::kGodisnji ? k.G_STOPA : c.level == tolvex::kMesecni ? k.M_STOPA : k.D_STOPA) = c.entered;
    k.P_STOPA = c.before;
    ASSERT_TRUE(tolvex::preracunajStope());
    EXPECT_NEAR(k.P_STOPA, c.proportional, 1e-14);
  }
}

TEST_F(RatesTest, UsesTheLiteralBaseOfTheExponential) {
  // E^(ln(1,12) x 31 / 365) with E = 2,71828182846 is 0,96716469964802552...; with the exact e it
  // would be 0,96716469964768418..., 3,4e-13 less (both worked out to 50 digits).
  auto& k = dormat::KSTOPE();
  k.MGD = tolvex::kGodisnji;
  k.DATUM = day(15, 3, 2023);
  k.G_STOPA = 12;
  ASSERT_TRUE(tolvex::preracunajStope());
  EXPECT_NEAR(k.M_STOPA, 0.96716469964802552, 5e-14);
}

TEST_F(RatesTest, RefusesARateOfMinus100PercentOrLessAndKeepsTheRecord) {
  for (const char* level : {tolvex::kGodisnji, tolvex::kMesecni, tolvex::kDnevni}) {
    SCOPED_TRACE(level);
    dormat::KSTOPE_DEF().clear();
    auto& k = dormat::KSTOPE();
    k.MGD = level;
    k.DATUM = day(1, 6, 2023);
    k.G_STOPA = k.M_STOPA = k.D_STOPA = -100;
    k.P_STOPA = 3;
    // Emptied for each level, so the count below means one message per refusal.
    sink_.clear();
    // At -100 % the growth factor 1 + rate / 100 is 0, which has no logarithm.
    EXPECT_FALSE(tolvex::preracunajStope());
    EXPECT_EQ(k.G_STOPA, -100);
    EXPECT_EQ(k.M_STOPA, -100);
    EXPECT_EQ(k.P_STOPA, 3);
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_NE(sink_.lastText().find("-100 %"), std::string::npos);
  }
}

TEST_F(RatesTest, AnotherLevelChangesNothing) {
  auto& k = dormat::KSTOPE();
  k.MGD = "";
  k.DATUM = day(1, 6, 2023);
  k.G_STOPA = 5;
  EXPECT_TRUE(tolvex::preracunajStope());
  EXPECT_EQ(k.M_STOPA, 0);
  EXPECT_EQ(k.P_STOPA, 0);
  EXPECT_TRUE(sink_.empty());
}

}  // namespace

namespace {

class RateTableFileTest : public testing_support::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    tolvex::errors().setSink(&sink_);
  }
  void TearDown() override {
    tolvex::errors().setSink(nullptr);
    BooksTest::TearDown();
  }
  fw::CaptureSink sink_;
};

// The import that follows the look for rates of 0 % takes the table that look read while the file
// is unchanged, and reads the file again once it has changed, even to the same size.
TEST_F(RateTableFileTest, TheImportReadsTheFileAgainWhenItChangedAfterTheLookForZeroRates) {
  struct Case {
    const char* name;
    const char* rewritten;  // the file's text after the look, or null
    double annual;          // the rate the books then hold
  };
  const Case cases[] = {{"unchanged", nullptr, 0}, {"rewritten", "15.03.2023;9,50;G\n", 9.5}};
  std::uint8_t type = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addType(type);
    const std::string path = testing::TempDir() + "stope-" + std::to_string(::getpid()) + "-" + c.name + ".csv";
    std::ofstream(path, std::ios::trunc) << "15.03.2023;0,00;G\n";
    // Changed some seconds before it is read: only such a file's table is kept.
    struct stat st {};
    while (::stat(path.c_str(), &st) == 0 && st.st_ctim.tv_sec + 2 > std::time(nullptr))
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(TOLVEX_ZERORATES(path.c_str(), nullptr, nullptr), 1);
    if (c.rewritten) std::ofstream(path, std::ios::trunc) << c.rewritten;
    long counts[4] = {0, 0, 0, 0};
    ASSERT_EQ(TOLVEX_IMPORTRATES(type, path.c_str(), 0, counts, nullptr, nullptr), 0) << (sink_.messages.empty() ? "" : sink_.messages.back().text);
    EXPECT_EQ(counts[0], 1);
    dormat::KSTOPE_DEF().clear();
    dormat::KSTOPE().VK = type;
    dormat::KSTOPE().DATUM = day(15, 3, 2023);
    ASSERT_EQ(dormat::KSTOPE_FM().tryFetch("PO_DATUMU"), fw::Result::Ok);
    EXPECT_EQ(dormat::KSTOPE().G_STOPA, c.annual);
    std::remove(path.c_str());
    ++type;
  }
}

// The import reads the dates of the type's rates once; a stored date it cannot read makes it look
// each rate up as before, so the rates it can read are kept or added alike.
TEST_F(RateTableFileTest, ARateOfTheBooksIsFoundWhetherOrNotAnotherStoredDateIsDamaged) {
  const std::string path = testing::TempDir() + "stope-" + std::to_string(::getpid()) + "-dates.csv";
  std::ofstream(path, std::ios::trunc) << "15.03.2023;12,00;G\n16.03.2023;13,00;G\n";
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged date" : "every date readable");
    const std::uint8_t type = damaged ? 12 : 11;
    addType(type);
    addRate(type, day(15, 3, 2023), 12, 0, 0, 0);
    addRate(type, day(1, 1, 2020), 5, 0, 0, 0);
    if (damaged) {
      if (fw::threadDatabase().dialect().name() != "sqlite") continue;  // a typed column holds no text
      fw::execute(fw::threadDatabase(), "UPDATE KSTOPE SET DATUM='nije datum' WHERE VK=? AND G_STOPA=5",
                  {std::int64_t{type}});
    }
    long counts[4] = {0, 0, 0, 0};
    ASSERT_EQ(TOLVEX_IMPORTRATES(type, path.c_str(), 0, counts, nullptr, nullptr), 0)
        << (sink_.messages.empty() ? "" : sink_.messages.back().text);
    EXPECT_EQ(counts[0], 1);  // 16.03.2023 added
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(counts[3], 1);  // 15.03.2023 as the books hold it
  }
  std::remove(path.c_str());
}

}  // namespace
