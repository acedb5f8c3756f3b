// The method that applies payments as the law of obligations does: interest accrues simply on the
// principal still owed, and each payment settles the interest accrued first. The cases are worked
// by hand at 12 % a year in 2023 (a day's interest is base x 12 / 365 / 100).
#include <string>
#include <vector>

#include "fixture.h"
#include "framework/core/errors.h"
#include "framework/core/picture.h"
#include "interest/engine.h"
#include "interest/module.h"

using testing_support::day;

namespace {

struct Change {
  fw::DayNumber datum, valuta;
  double dug, pot;
};
// A line as the view shows it: kind, first and last day, base (or what a payment covered), interest.
struct Line {
  std::string dugpot, from, to, iznos, kamata;
  bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Line& l) {
  return o << l.dugpot << " " << l.from << "-" << l.to << " " << l.iznos << " " << l.kamata;
}

struct Case {
  const char* name;
  fw::DayNumber calcDate;
  std::vector<Change> changes;
  std::vector<Line> lines;
  const char* kamata;    // the header's total
  const char* glavnica;  // the base of the first interest line
  const char* simple;    // the same changes by the simple method, for comparison
};

const std::vector<Case> kCases = {
    // 100.000 x 31 days = 1.019,18; the payment of 500 covers interest only, so April's base stays
    // 100.000: 100.000 x 30 days = 986,30.
    {"a payment smaller than the interest accrued goes to interest alone",
     day(30, 4, 2023),
     {{day(1, 3, 2023), day(1, 3, 2023), 100000, 0}, {day(31, 3, 2023), day(31, 3, 2023), 0, 500}},
     {{"D", "01.03.23", "31.03.23", "100.000,00", "1.019,18"},
      {"K", "31.03.23", "31.03.23", "500,00", "0,00"},
      {"P", "01.04.23", "30.04.23", "100.000,00", "986,30"}},
     "2.005,48", "100.000,00", "2.000,55"},
    // 100.000 x 30 days = 986,30; the payment of 50.000 covers it and 49.013,70 of the principal,
    // which leaves 50.986,30 for 31 days = 519,64.
    {"a payment larger than the interest accrued pays it and the rest reduces the principal",
     day(30, 4, 2023),
     {{day(1, 3, 2023), day(1, 3, 2023), 100000, 0}, {day(30, 3, 2023), day(30, 3, 2023), 0, 50000}},
     {{"D", "01.03.23", "30.03.23", "100.000,00", "986,30"},
      {"K", "30.03.23", "30.03.23", "986,30", "0,00"},
      {"G", "30.03.23", "30.03.23", "49.013,70", "0,00"},
      {"P", "31.03.23", "30.04.23", "50.986,30", "519,64"}},
     "1.505,94", "100.000,00", "1.495,89"},
    // 10 days on 100.000 = 328,77, paid by 600 (271,23 to the principal); 10 days on 99.728,77 =
    // 327,88, paid by 1.000 (672,12); 11 days on 99.056,64 = 358,23, paid by 40.000 (39.641,77);
    // 30 days on 59.414,87 = 586,01.
    {"several payments each pay the interest since the one before",
     day(30, 4, 2023),
     {{day(1, 3, 2023), day(1, 3, 2023), 100000, 0},
      {day(10, 3, 2023), day(10, 3, 2023), 0, 600},
      {day(20, 3, 2023), day(20, 3, 2023), 0, 1000},
      {day(31, 3, 2023), day(31, 3, 2023), 0, 40000}},
     {{"D", "01.03.23", "10.03.23", "100.000,00", "328,77"},
      {"K", "10.03.23", "10.03.23", "328,77", "0,00"},
      {"G", "10.03.23", "10.03.23", "271,23", "0,00"},
      {"P", "11.03.23", "20.03.23", "99.728,77", "327,88"},
      {"K", "20.03.23", "20.03.23", "327,88", "0,00"},
      {"G", "20.03.23", "20.03.23", "672,12", "0,00"},
      {"P", "21.03.23", "31.03.23", "99.056,64", "358,23"},
      {"K", "31.03.23", "31.03.23", "358,23", "0,00"},
      {"G", "31.03.23", "31.03.23", "39.641,77", "0,00"},
      {"P", "01.04.23", "30.04.23", "59.414,87", "586,01"}},
     "1.600,88", "100.000,00", "1.587,42"},
    // 20 days on 100.000 = 657,53. On 20 March a debit of 20.000 falls due and 20.000 is paid: the
    // payment covers the interest first, so the principal grows to 100.657,53 (11 days = 364,02),
    // where the simple method nets the two and keeps 100.000.
    {"a payment on the day a later debit falls due still pays the interest first",
     day(31, 3, 2023),
     {{day(1, 3, 2023), day(1, 3, 2023), 100000, 0},
      {day(10, 3, 2023), day(20, 3, 2023), 20000, 0},
      {day(20, 3, 2023), day(20, 3, 2023), 0, 20000}},
     {{"D", "01.03.23", "20.03.23", "100.000,00", "657,53"},
      {"K", "20.03.23", "20.03.23", "657,53", "0,00"},
      {"G", "20.03.23", "20.03.23", "19.342,47", "0,00"},
      {"P", "21.03.23", "31.03.23", "100.657,53", "364,02"}},
     "1.021,56", "100.000,00", "1.019,18"},
    // Paid before it fell due: nothing had accrued, the payment reduces the principal.
    {"a payment before the due date goes to the principal",
     day(31, 3, 2023),
     {{day(1, 3, 2023), day(21, 3, 2023), 1000, 0}, {day(10, 3, 2023), day(10, 3, 2023), 0, 400}},
     {{"G", "10.03.23", "10.03.23", "400,00", "0,00"}, {"D", "21.03.23", "31.03.23", "600,00", "2,17"}},
     "2,17", "600,00", "2,17"},
    {"a payment after the calculation date is not applied",
     day(31, 3, 2023),
     {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(5, 4, 2023), day(5, 4, 2023), 0, 400}},
     {{"D", "01.03.23", "31.03.23", "1.000,00", "10,19"}},
     "10,19", "1.000,00", "10,19"},
};

class InterestFirstTest : public testing_support::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    sink_.clear();
    tolvex::errors().setSink(&sink_);
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
  }
  void TearDown() override {
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
    BooksTest::TearDown();
  }
  static std::string amount(double v) { return fw::format(v, "n-17.2"); }
  static std::string date(fw::DayNumber d) { return fw::format(std::int64_t{d}, "D5"); }
  std::vector<Line> computed(std::int32_t broj) {
    loadHeader(broj);
    EXPECT_TRUE(tolvex::computeInterest()) << sink_.lastText();
    std::vector<Line> out;
    for (const auto& l : lines(broj))
      out.push_back({l.DUGPOT.str(), date(l.ODDANA), date(l.DODANA), amount(l.IZNOS), amount(l.KAMATA)});
    return out;
  }
  fw::CaptureSink sink_;
};

TEST_F(InterestFirstTest, PaymentsSettleTheInterestAccruedFirst) {
  std::int32_t broj = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    addAnnual(1, day(1, 1, 2023), 12);
    ++broj;
    addHeader(broj, c.calcDate, tolvex::kInterestFirst);
    for (const auto& ch : c.changes) addChange(broj, ch.datum, ch.valuta, ch.dug, ch.pot);
    EXPECT_EQ(computed(broj), c.lines);
    loadHeader(broj);
    EXPECT_EQ(amount(dormat::KAMOBR().KAMATA), c.kamata);
    EXPECT_EQ(amount(dormat::KAMOBR().GLAVNICA), c.glavnica);
    // The simple method over the same changes, as it always was.
    dormat::KAMOBR().KONF = tolvex::kSimple;
    ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
    computed(broj);
    loadHeader(broj);
    EXPECT_EQ(amount(dormat::KAMOBR().KAMATA), c.simple);
  }
}

// A method the books cannot hold (a 5 written around the forms) is refused when the header is
// read, naming the value, and nothing is computed.
TEST_F(InterestFirstTest, AnUnknownMethodIsRefusedAndNothingIsComputed) {
  addAnnual(1, day(1, 1, 2023), 12);
  addHeader(3, day(31, 3, 2023));
  addChange(3, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
  loadHeader(3);
  ASSERT_TRUE(tolvex::computeInterest());
  const auto before = lines(3);
  fw::execute(fw::threadDatabase(), "UPDATE KAMOBR SET KONF=5 WHERE BROJ=3");
  addChange(3, day(10, 3, 2023), day(10, 3, 2023), 0, 500);
  sink_.clear();
  EXPECT_FALSE(tolvex::computeInterest());
  ASSERT_FALSE(sink_.empty());
  EXPECT_NE(sink_.lastText().find("KAMOBR:KONF"), std::string::npos) << sink_.lastText();
  EXPECT_NE(sink_.lastText().find("5"), std::string::npos) << sink_.lastText();
  EXPECT_EQ(lines(3), before);
  // The buffer keeps a method the engine does not know: it is refused all the same.
  fw::execute(fw::threadDatabase(), "UPDATE KAMOBR SET KONF=1 WHERE BROJ=3");
  std::string why;
  const auto* konf = dormat::KAMOBR_DEF().field("KONF");
  EXPECT_FALSE(fw::storedValue(*konf, fw::Value{std::int64_t{3}}, why).has_value());
  EXPECT_NE(why.find("3"), std::string::npos) << why;
}

}  // namespace
