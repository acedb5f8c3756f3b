/*
 * Checks the interest engine against amounts worked out in the tests. A test writes rates, a
 * header and changes into the books, loads the header into its global buffer, runs computeInterest
 * and compares the lines and the header totals with its own arithmetic. The run takes its
 * calculation from that buffer, so loadHeader comes before each run, and again after it where the
 * stored totals are wanted. Several tests loop over cases that reuse the same numbers and call
 * SetUp and TearDown themselves to start each case on fresh books. Refused runs are judged by the
 * text they leave in the error sink and by the lines they leave alone.
 */
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "fixture.h"
#include "framework/core/errors.h"
#include "interest/engine.h"
#include "interest/module.h"
#include "interest/rates.h"

using testing_support::day;

namespace {

// One posting of the item: a debit in dug or a credit in pot, with 0 in the other. A valuta of 0
// stands for an empty due date.
struct Change {
  fw::DayNumber datum, valuta;
  double dug, pot;
};
// One line the run has to write. 'D' marks the segments of the first debit's period, 'P' those of
// every later period.
struct Expected {
  char dp;
  fw::DayNumber from, to;
  double base;
  double rate;  // annual rate of the segment, percent
  // Kept apart from the dates of the segment because the year of the rate, not that of the
  // segment, gives the number of days that divides the annual rate.
  fw::DayNumber rateDate;
};
// An empty list of lines means that the run succeeds and writes nothing.
struct Case {
  const char* name;
  fw::DayNumber calcDate;
  std::vector<std::pair<fw::DayNumber, double>> rates;  // annual rates of type 1
  std::vector<Change> changes;
  std::vector<Expected> lines;
};

// Simple method by hand: base x days x (annual rate / days of the rate's year) / 100.
double simple(const Expected& e) {
  // Both end days count: 01.03. to 10.03. is ten days, and a segment that begins and ends on one
  // day is one.
  double days = e.to - e.from + 1;
  // For example 1000 x 10 days x (10 / 365) / 100 = 2.7397.
  return e.base * days * (e.rate / fw::daysInYearOf(e.rateDate)) / 100;
}

const fw::DayNumber Jan1 = day(1, 1, 2023), Mar15 = day(15, 3, 2023);

// A credit takes effect at its posting date, a debit at its due date. That day still belongs to
// the period before it, and the next period starts a day later: a payment on 10.03. closes 01.03.
// - 10.03. and the reduced base runs from 11.03. A new rate, in contrast, applies from its own
// date. A base of zero or less writes no line: 1000 less 1500 leaves -500, and a debit of 800 due
// on 20.03. lifts it to 300 from 21.03.
const std::vector<Case> kSimpleCases = {
    {"one debit due on the calculation date gives one day",
     day(10, 3, 2023), {{Jan1, 10}}, {{day(1, 3, 2023), day(10, 3, 2023), 1000, 0}},
     {{'D', day(10, 3, 2023), day(10, 3, 2023), 1000, 10, Jan1}}},
    {"full payment: the second period has base 0 and writes nothing",
     day(31, 3, 2023), {{Jan1, 10}},
     {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(10, 3, 2023), day(10, 3, 2023), 0, 1000}},
     {{'D', day(1, 3, 2023), day(10, 3, 2023), 1000, 10, Jan1}}},
    {"overpayment writes nothing until a later debit lifts the balance",
     day(31, 3, 2023), {{Jan1, 10}},
     {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(10, 3, 2023), day(10, 3, 2023), 0, 1500},
      {day(12, 3, 2023), day(20, 3, 2023), 800, 0}},
     {{'D', day(1, 3, 2023), day(10, 3, 2023), 1000, 10, Jan1}, {'P', day(21, 3, 2023), day(31, 3, 2023), 300, 10, Jan1}}},
    {"payment after the calculation date gives a period that begins after its end",
     day(31, 3, 2023), {{Jan1, 10}},
     {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(5, 4, 2023), day(5, 4, 2023), 0, 400}},
     {{'D', day(1, 3, 2023), day(31, 3, 2023), 1000, 10, Jan1}}},
    {"a debit due after the calculation date gives no line",
     day(31, 3, 2023), {{Jan1, 10}}, {{day(1, 3, 2023), day(10, 4, 2023), 1000, 0}}, {}},
    {"two credits on one day merge into one period",
     day(31, 3, 2023), {{Jan1, 10}},
     {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(10, 3, 2023), day(10, 3, 2023), 0, 100},
      {day(10, 3, 2023), day(10, 3, 2023), 0, 200}},
     {{'D', day(1, 3, 2023), day(10, 3, 2023), 1000, 10, Jan1}, {'P', day(11, 3, 2023), day(31, 3, 2023), 700, 10, Jan1}}},
    {"a credit on the first debit's key date: two periods, the debit's first and one day long",
     day(31, 3, 2023), {{Jan1, 10}},
     {{day(1, 3, 2023), day(5, 3, 2023), 1000, 0}, {day(5, 3, 2023), day(5, 3, 2023), 0, 100}},
     {{'D', day(5, 3, 2023), day(5, 3, 2023), 1000, 10, Jan1}, {'P', day(6, 3, 2023), day(31, 3, 2023), 900, 10, Jan1}}},
    {"a later debit is a negative credit keyed at its due date",
     day(31, 3, 2023), {{Jan1, 10}},
     {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(5, 3, 2023), day(15, 3, 2023), 500, 0}},
     {{'D', day(1, 3, 2023), day(15, 3, 2023), 1000, 10, Jan1}, {'P', day(16, 3, 2023), day(31, 3, 2023), 1500, 10, Jan1}}},
    {"a rate change inside a period splits it",
     day(31, 3, 2023), {{Jan1, 10}, {Mar15, 20}}, {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}},
     {{'D', day(1, 3, 2023), day(14, 3, 2023), 1000, 10, Jan1}, {'D', Mar15, day(31, 3, 2023), 1000, 20, Mar15}}},
    {"a rate dated on the period end starts a one-day last segment",
     day(31, 3, 2023), {{Jan1, 10}, {day(31, 3, 2023), 20}}, {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}},
     {{'D', day(1, 3, 2023), day(30, 3, 2023), 1000, 10, Jan1},
      {'D', day(31, 3, 2023), day(31, 3, 2023), 1000, 20, day(31, 3, 2023)}}},
    {"an empty due date of the first debit opens the period on its posting date",
     day(31, 3, 2023), {{Jan1, 10}}, {{day(1, 3, 2023), 0, 1000, 0}},
     {{'D', day(1, 3, 2023), day(31, 3, 2023), 1000, 10, Jan1}}},
    {"a due date on 1 January 1900 counts as empty",
     day(31, 3, 2023), {{Jan1, 10}}, {{day(1, 3, 2023), day(1, 1, 1900), 1000, 0}},
     {{'D', day(1, 3, 2023), day(31, 3, 2023), 1000, 10, Jan1}}},
    {"a rate type without rates gives no lines", day(31, 3, 2023), {}, {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}}, {}},
    {"no changes give no lines", day(31, 3, 2023), {{Jan1, 10}}, {}, {}},
};

// Sends the errors of the engine and of the file managers of the interest tables into one sink, so
// that a test can read why a run was refused.
class EngineTest : public testing_support::BooksTest {
 protected:
  // Called by the case loops too, after the framework has already called it once. It therefore
  // runs repeatedly on one object, and the sink is emptied so that no text of an earlier case
  // remains.
  void SetUp() override {
    BooksTest::SetUp();
    sink_.clear();
    tolvex::errors().setSink(&sink_);
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
  }
  // Gives the file managers their own error object back and takes the sink off the shared one,
  // which would otherwise keep a pointer to a member of a destroyed fixture. After a case loop it
  // runs twice in a row, so it has to bear repetition.
  void TearDown() override {
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
    BooksTest::TearDown();
  }
  fw::CaptureSink sink_;
};

// A rate entered at each level, converted as the rate form and the import convert it: both methods
// give interest over it (1000 from 01.03.2023 to 10.03.2023), the simple one by its proportional
// daily rate.
TEST_F(EngineTest, BothMethodsGiveInterestOverARateOfEachLevel) {
  // entered is the rate at the level named, in percent; the rates of the other levels are left to
  // the conversion.
  struct Case {
    const char* level;
    double entered;
    double simple, conformal;  // by hand
  };
  // Ten days of compounding by hand: 12 % a year is raised to 10/365 of a year, 0.05 % a day to
  // the tenth power.
  const double g12 = std::pow(1.12, 10.0 / 365) - 1, d005 = std::pow(1.0005, 10) - 1;
  // The simple amounts divide the entered rate by the days of its own level: 12 / 365 gives
  // 3.2877, 1 / 31 gives 3.2258, and 0.05 is already a daily rate and gives 5.
  const Case cases[] = {
      {tolvex::kGodisnji, 12, 1000 * 10 * (12.0 / 365) / 100, 1000 * g12},
      {tolvex::kMesecni, 1, 1000 * 10 * (1.0 / 31) / 100, 1000 * (std::pow(1.01, 10.0 / 31) - 1)},
      {tolvex::kDnevni, 0.05, 5.0, 1000 * d005},
  };
  for (const Case& c : cases) {
    for (std::uint8_t konf : {0, 1}) {
      SCOPED_TRACE(std::string(c.level) + (konf ? ", konformni" : ", prosti"));
      SetUp();
      addType(1);
      // Only the field of the entered level is filled in the cleared record. The conversion works
      // on the buffer, so it has to come before the insert.
      dormat::KSTOPE_DEF().clear();
      auto& k = dormat::KSTOPE();
      k.VK = 1;
      k.MGD = c.level;
      k.DATUM = Jan1;
      (c.level == tolvex::kGodisnji ? k.G_STOPA : c.level == tolvex::kMesecni ? k.M_STOPA : k.D_STOPA) = c.entered;
      ASSERT_TRUE(tolvex::preracunajStope());
      ASSERT_EQ(dormat::KSTOPE_FM().insert(), fw::Result::Ok);
      addHeader(7, day(10, 3, 2023), konf);
      addChange(7, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
      loadHeader(7);
      ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
      loadHeader(7);
      // A tolerance instead of EXPECT_DOUBLE_EQ, because the expected value compounds the entered
      // rate directly and the engine goes through converted rates, which rounds differently.
      EXPECT_NEAR(dormat::KAMOBR().KAMATA, konf ? c.conformal : c.simple, 1e-9);
      EXPECT_GT(dormat::KAMOBR().KAMATA, 0);
      TearDown();
    }
  }
}

TEST_F(EngineTest, SimpleMethodCases) {
  for (const Case& c : kSimpleCases) {
    SCOPED_TRACE(c.name);
    // All cases use calculation 7 and rate type 1, so each one needs books without the rows of the
    // case before.
    SetUp();
    for (const auto& [d, g] : c.rates) addAnnual(1, d, g);
    addHeader(7, c.calcDate);
    for (const auto& ch : c.changes) addChange(7, ch.datum, ch.valuta, ch.dug, ch.pot);
    loadHeader(7);
    ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
    auto got = lines(7);
    // Ends the test on a wrong count, since the loop below indexes the expected lines by the lines
    // found.
    ASSERT_EQ(got.size(), c.lines.size());
    double total = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto& e = c.lines[i];
      EXPECT_EQ(got[i].DUGPOT.str(), std::string(1, e.dp)) << i;
      EXPECT_EQ(got[i].ODDANA, e.from) << i;
      EXPECT_EQ(got[i].DODANA, e.to) << i;
      EXPECT_DOUBLE_EQ(got[i].IZNOS, e.base) << i;
      EXPECT_DOUBLE_EQ(got[i].G_STOPA, e.rate) << i;
      EXPECT_DOUBLE_EQ(got[i].KAMATA, simple(e)) << i;
      total += got[i].KAMATA;
    }
    loadHeader(7);
    EXPECT_DOUBLE_EQ(dormat::KAMOBR().KAMATA, total);
    // The principal in the header is the base of the first line, and 0 for a run that wrote none.
    EXPECT_DOUBLE_EQ(dormat::KAMOBR().GLAVNICA, got.empty() ? 0 : got[0].IZNOS);
    // The boundary rows are there after every run, with all rates 0.
    dormat::KSTOPE().VK = 1;
    // The rate type gets a row dated 31.12.2039 with no level and no rate, also in the case that
    // enters no rates at all.
    dormat::KSTOPE().DATUM = day(31, 12, 2039);
    ASSERT_EQ(dormat::KSTOPE_FM().tryFetch("PO_DATUMU"), fw::Result::Ok);
    EXPECT_EQ(dormat::KSTOPE().G_STOPA, 0);
    EXPECT_TRUE(dormat::KSTOPE().MGD.empty());
    TearDown();
  }
}

// The number of a line is the calculation in five digits and the segment in four. Segment 2,
// 11.03. to 20.03., has base 0 and is not written but keeps its number, so the line from 21.03. is
// 000420003.
TEST_F(EngineTest, LineNumbersCountSegmentsThatWroteNothing) {
  addAnnual(1, Jan1, 10);
  addHeader(42, day(31, 3, 2023));
  addChange(42, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
  addChange(42, day(10, 3, 2023), day(10, 3, 2023), 0, 1000);  // base 0: line 2 is not written
  addChange(42, day(15, 3, 2023), day(20, 3, 2023), 500, 0);
  loadHeader(42);
  ASSERT_TRUE(tolvex::computeInterest());
  auto got = lines(42);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].RECNO.str(), "000420001");
  EXPECT_EQ(got[1].RECNO.str(), "000420003");
  EXPECT_EQ(got[1].ODDANA, day(21, 3, 2023));
}

// Conformal interest joins the base of the next segment, across a rate change as well as across a
// payment. Three lines come out: the rate of 15.03. splits the first period, and the payment of
// 20.03. opens the second.
TEST_F(EngineTest, ConformalInterestIsCarriedIntoLaterSegmentsAcrossPeriods) {
  addAnnual(1, Jan1, 10);
  addAnnual(1, Mar15, 12);
  addHeader(3, day(31, 3, 2023), 1);
  addChange(3, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
  addChange(3, day(20, 3, 2023), day(20, 3, 2023), 0, 200);
  loadHeader(3);
  ASSERT_TRUE(tolvex::computeInterest());
  auto got = lines(3);
  ASSERT_EQ(got.size(), 3u);
  // The constant is e rounded to eleven decimals. With std::exp the results would differ by more
  // than the few last bits that EXPECT_DOUBLE_EQ allows.
  auto conf = [](double base, double days, double g) {
    return (std::pow(2.71828182846, (days / 365) * std::log(1 + g / 100)) - 1) * base;
  };
  double i1 = conf(1000, 14, 10);          // 1.3. - 14.3., 10 %
  double i2 = conf(1000 + i1, 6, 12);      // 15.3. - 20.3., 12 %, on the carried base
  double i3 = conf(800 + i1 + i2, 11, 12); // 21.3. - 31.3. after the payment
  EXPECT_DOUBLE_EQ(got[0].KAMATA, i1);
  EXPECT_DOUBLE_EQ(got[1].IZNOS, 1000 + i1);
  EXPECT_DOUBLE_EQ(got[1].KAMATA, i2);
  EXPECT_DOUBLE_EQ(got[2].IZNOS, 800 + i1 + i2);
  EXPECT_DOUBLE_EQ(got[2].KAMATA, i3);
  loadHeader(3);
  EXPECT_DOUBLE_EQ(dormat::KAMOBR().KAMATA, i1 + i2 + i3);
  // The header keeps the principal of the first line, without the interest carried into later
  // bases.
  EXPECT_DOUBLE_EQ(dormat::KAMOBR().GLAVNICA, 1000);
}

TEST_F(EngineTest, ConformalYearLengthIsThatOfThePeriodsKeyDate) {
  struct YearCase {
    fw::DayNumber due, calc;
    double year;
  };
  // A period taking effect in 2000 counts 366 days a year; one taking effect in 2003 counts 365 for
  // all its segments, also those of the leap year 2004.
  for (const YearCase& c : {YearCase{day(1, 2, 2000), day(29, 2, 2000), 366},
                            YearCase{day(1, 12, 2003), day(31, 3, 2004), 365}}) {
    SetUp();
    // The second case meets both rates: 31 days of December 2003 at 10 % and 91 days of 2004 at 12
    // %, each divided by 365. The first case has one segment of 29 days, divided by 366.
    addAnnual(1, day(1, 1, 1999), 10);
    addAnnual(1, day(1, 1, 2004), 12);
    addHeader(5, c.calc, 1);
    addChange(5, c.due, c.due, 1000, 0);
    loadHeader(5);
    ASSERT_TRUE(tolvex::computeInterest());
    // Follows the engine's carrying by hand: the interest of each line is added to the base
    // expected of the next one.
    double base = 1000, total = 0;
    for (const auto& l : lines(5)) {
      double days = l.DODANA - l.ODDANA + 1;
      double expected = (std::pow(2.71828182846, (days / c.year) * std::log(1 + l.G_STOPA / 100)) - 1) * base;
      EXPECT_DOUBLE_EQ(l.IZNOS, base);
      EXPECT_DOUBLE_EQ(l.KAMATA, expected);
      base += expected;
      total += expected;
    }
    // Without lines the loop above would check nothing and still pass.
    EXPECT_GT(total, 0);
    TearDown();
  }
}

// A second run has to replace the lines of the first, not add to them. Records and totals are
// compared exactly, with no tolerance for rounding.
TEST_F(EngineTest, RerunningGivesTheSameLinesAndTotals) {
  addAnnual(1, Jan1, 10);
  addAnnual(1, Mar15, 12);
  addHeader(9, day(30, 6, 2023), 1);
  addChange(9, day(1, 2, 2023), day(15, 2, 2023), 5000, 0);
  addChange(9, day(1, 4, 2023), day(1, 4, 2023), 0, 2000);
  loadHeader(9);
  ASSERT_TRUE(tolvex::computeInterest());
  auto first = lines(9);
  double total = dormat::KAMOBR().KAMATA;
  loadHeader(9);
  ASSERT_TRUE(tolvex::computeInterest());
  auto second = lines(9);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]);
  EXPECT_EQ(dormat::KAMOBR().KAMATA, total);
}

// Many changes over few days are merged by day: by every method the lines are those of one change
// a day carrying the day's sums (amounts in quarters, so every order of adding gives the same sums).
TEST_F(EngineTest, ManyChangesOverFewDaysGiveTheLinesOfEachDaysSums) {
  addAnnual(1, Jan1, 10);
  const fw::DayNumber first = day(1, 3, 2023);
  for (std::uint8_t method : {tolvex::kSimple, tolvex::kConformal, tolvex::kInterestFirst}) {
    // Gives every method two calculation numbers of its own: 10 x method + 1 for the many changes
    // and the next number for their daily sums. All of them share one database here.
    const std::int32_t many = 10 * method + 1, summed = many + 1;
    addHeader(many, day(31, 3, 2023), method);
    addHeader(summed, day(31, 3, 2023), method);
    // The opening debit is posted on the first day but due two days later, so some credits are
    // dated before it takes effect.
    addChange(many, first, first + 2, 100000, 0);
    std::map<fw::DayNumber, double> credits, laterDebits;  // by the key date of each
    for (int i = 1; i < 300; ++i) {
      // Fifteen changes to a day, spread over 01.03. to 20.03.
      const fw::DayNumber datum = first + i / 15;
      if (i % 3 == 0) {  // a later debit, due on a day ahead of others read before it
        // Due dates do not follow the order of posting: change 9 is due on 13.03. and change 15,
        // posted a day later, on 09.03. The last ones reach past the calculation date, as change
        // 285 does with 02.04.
        const fw::DayNumber valuta = datum + 3 + i % 11;
        addChange(many, datum, valuta, 10.25 * (i % 7 + 1), 0);
        laterDebits[valuta] += 10.25 * (i % 7 + 1);
      } else {
        addChange(many, datum, datum, 0, 5.5 * (i % 5 + 1));
        credits[datum] += 5.5 * (i % 5 + 1);
      }
    }
    addChange(summed, first, first + 2, 100000, 0);
    for (const auto& [d, sum] : credits) addChange(summed, d, d, 0, sum);
    // A later debit counts by its due date, so a posting date one day earlier will do for the sum.
    // These due dates are at least three days after the first day, so none of the sums is posted
    // before the opening debit.
    for (const auto& [d, sum] : laterDebits) addChange(summed, d - 1, d, sum, 0);
    std::vector<std::vector<std::string>> both;
    for (std::int32_t broj : {many, summed}) {
      loadHeader(broj);
      ASSERT_TRUE(tolvex::computeInterest());
      both.emplace_back();
      for (const dormat::KamstaRecord& l : lines(broj)) {
        char text[200];
        // Seventeen significant digits tell any two doubles apart, so equal texts mean equal
        // values, and a mismatch prints readably. The calculation and line numbers are left out,
        // since the two calculations differ in them by design.
        std::snprintf(text, sizeof text, "%s %d-%d %.17g %.17g %.17g %.17g %.17g", l.DUGPOT.str().c_str(),
                      l.ODDANA - first, l.DODANA - first, l.D_STOPA, l.M_STOPA, l.G_STOPA, l.IZNOS, l.KAMATA);
        both.back().push_back(text);
      }
    }
    // Two empty results would also be equal, so a minimum of lines is asked for first.
    ASSERT_GT(both[1].size(), 20u) << int{method};
    EXPECT_EQ(both[0], both[1]) << int{method};
  }
}

// The conformal formula takes the logarithm of 1 + rate / 100, which for -100 % is the logarithm
// of 0. The run has to refuse, name the rate and write no line.
TEST_F(EngineTest, ConformalRunRefusesARateWithoutLogarithm) {
  addAnnual(1, Jan1, -100);
  addHeader(6, day(31, 3, 2023), 1);
  addChange(6, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
  loadHeader(6);
  EXPECT_FALSE(tolvex::computeInterest());
  EXPECT_NE(sink_.lastText().find("-100"), std::string::npos) << sink_.lastText();
  EXPECT_TRUE(lines(6).empty());
}

// Changes without a due date: the conformal formula of a first debit takes the year of its
// posting date, a later debit takes effect after its posting date; both methods.
TEST_F(EngineTest, ChangesWithoutADueDate) {
  // saldo is the balance before any carried interest; the loop below adds that for the conformal
  // cases.
  struct Line {
    char dp;
    fw::DayNumber from, to;
    double saldo;
  };
  struct Case {
    const char* name;
    std::uint8_t konf;
    fw::DayNumber calc;
    std::vector<Change> changes;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {"conformal, a first debit without a due date in a leap year", 1, day(31, 3, 2024), {{day(1, 3, 2024), 0, 1000, 0}},
       {{'D', day(1, 3, 2024), day(31, 3, 2024), 1000}}},
      {"conformal, a first debit without a due date in a common year", 1, day(31, 3, 2023), {{day(1, 3, 2023), 0, 1000, 0}},
       {{'D', day(1, 3, 2023), day(31, 3, 2023), 1000}}},
      {"simple, a later debit without a due date takes effect after its posting date", 0, day(31, 3, 2023),
       {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(10, 3, 2023), 0, 500, 0}},
       {{'D', day(1, 3, 2023), day(10, 3, 2023), 1000}, {'P', day(11, 3, 2023), day(31, 3, 2023), 1500}}},
      {"conformal, a later debit without a due date takes effect after its posting date", 1, day(31, 3, 2023),
       {{day(1, 3, 2023), day(1, 3, 2023), 1000, 0}, {day(10, 3, 2023), 0, 500, 0}},
       {{'D', day(1, 3, 2023), day(10, 3, 2023), 1000}, {'P', day(11, 3, 2023), day(31, 3, 2023), 1500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The same 10 % in both years: the cases differ in the length of the year and not in the rate,
    // which lets the expected value use log(1.1) throughout.
    addAnnual(1, day(1, 1, 2023), 10);
    addAnnual(1, day(1, 1, 2024), 10);
    addHeader(7, c.calc, c.konf);
    for (const auto& ch : c.changes) addChange(7, ch.datum, ch.valuta, ch.dug, ch.pot);
    loadHeader(7);
    ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
    auto got = lines(7);
    ASSERT_EQ(got.size(), c.lines.size());
    double carried = 0, total = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Line& e = c.lines[i];
      // No case crosses a new year, so the year of the line's first day is also that of its
      // period: 366 days for the case in 2024, 365 for the others.
      const double days = e.to - e.from + 1, year = fw::daysInYearOf(e.from);
      // The conformal base takes in the interest of earlier lines; the simple one is the bare
      // balance.
      const double base = c.konf ? e.saldo + carried : e.saldo;
      const double interest = c.konf ? (std::pow(2.71828182846, (days / year) * std::log(1.1)) - 1) * base
                                     : base * days * (10 / year) / 100;
      EXPECT_EQ(got[i].DUGPOT.str(), std::string(1, e.dp)) << i;
      EXPECT_EQ(got[i].ODDANA, e.from) << i;
      EXPECT_EQ(got[i].DODANA, e.to) << i;
      EXPECT_DOUBLE_EQ(got[i].IZNOS, base) << i;
      EXPECT_DOUBLE_EQ(got[i].KAMATA, interest) << i;
      carried += c.konf ? interest : 0;
      total += interest;
    }
    loadHeader(7);
    EXPECT_TRUE(std::isfinite(dormat::KAMOBR().KAMATA));
    EXPECT_DOUBLE_EQ(dormat::KAMOBR().KAMATA, total);
    TearDown();
  }
}

// A first run leaves good lines behind, then a bad change is added. The refused second run must
// leave those lines exactly as they were.
TEST_F(EngineTest, AChangeWhoseAmountIsNotANumberIsRefusedByName) {
  addAnnual(1, Jan1, 10);
  addHeader(7, day(31, 3, 2023));
  addChange(7, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
  loadHeader(7);
  ASSERT_TRUE(tolvex::computeInterest());
  auto before = lines(7);
  // The literal is larger than a double can hold. The row is written by a direct statement because
  // it has to get into the table as it is.
  fw::execute(fw::threadDatabase(), "INSERT INTO KAMPRO (BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO) VALUES (7, ?, ?, 9e999, 0, 'X')",
              {std::int64_t{day(10, 3, 2023)}, std::int64_t{day(20, 3, 2023)}});
  loadHeader(7);
  EXPECT_FALSE(tolvex::computeInterest());
  // The change is named by where it is stored: its table, row and field.
  EXPECT_EQ(sink_.lastText().rfind("Obračun 00007 nije urađen: ", 0), 0u) << sink_.lastText();
  EXPECT_NE(sink_.lastText().find("KAMPRO:DUGUJE"), std::string::npos) << sink_.lastText();
  auto after = lines(7);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]);
}

TEST_F(EngineTest, ARateTypeThatDoesNotExistIsRefusedAndGetsNoBoundaryRows) {
  // The last argument is the rate type. Its row is deleted below, so the header refers to a type
  // that is not in VKAM.
  addHeader(7, day(31, 3, 2023), 0, 9);
  addChange(7, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
  fw::execute(fw::threadDatabase(), "DELETE FROM VKAM WHERE VK=9");
  loadHeader(7);
  EXPECT_FALSE(tolvex::computeInterest());
  EXPECT_NE(sink_.lastText().find("Vrsta kamatnih stopa 09 ne postoji"), std::string::npos) << sink_.lastText();
  // A successful run leaves boundary rows in KSTOPE; a refused one must not create rates for a
  // type that does not exist.
  EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KSTOPE WHERE VK=9")), 0);
  EXPECT_TRUE(lines(7).empty());
}

// The list read the header before another user changed it; the run that follows keeps that user's
// description and computes to the date the user set.
TEST_F(EngineTest, AHeaderEditedByAnotherConnectionKeepsTheEdit) {
  // A file of this process's own: the same test runs at the same time with its books on the server.
  const std::string file = testing::TempDir() + "/engine-lost-update-" + std::to_string(::getpid()) + ".db";
  // An interrupted run may have left a file under the same process number, and its rows would
  // clash with the ones added here.
  std::remove(file.c_str());
  // From here on the books are a file on disk, which a second connection can open by its path.
  dormat::attach(fw::openSqlite(file));
  addAnnual(1, Jan1, 10);
  addHeader(7, day(30, 6, 2023));
  addChange(7, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
  // This copy holds the date 30.06. and is out of date after the update below. It is deliberately
  // not loaded again before the run.
  loadHeader(7);  // the caller's copy
  {
    // The block closes the second connection before the run starts.
    auto other = fw::openSqlite(file);
    fw::execute(*other, "UPDATE KAMOBR SET OPIS='Izmenio drugi korisnik', DATUM=? WHERE BROJ=7", {std::int64_t{day(31, 3, 2023)}});
  }
  ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
  auto got = lines(7);
  ASSERT_EQ(got.size(), 1u);
  // Ends on the date set by the other connection, so the run read the header anew instead of
  // trusting the buffer.
  EXPECT_EQ(got[0].DODANA, day(31, 3, 2023));
  // The buffer has the other user's text before it is loaded again: the run refreshes the caller's
  // copy too, and not just the table.
  EXPECT_EQ(dormat::KAMOBR().OPIS.str(), "Izmenio drugi korisnik");
  loadHeader(7);
  EXPECT_EQ(dormat::KAMOBR().OPIS.str(), "Izmenio drugi korisnik");
  EXPECT_EQ(dormat::KAMOBR().DATUM, day(31, 3, 2023));
  EXPECT_DOUBLE_EQ(dormat::KAMOBR().KAMATA, got[0].KAMATA);
  // The connection is closed before the files are removed. Besides the database itself, SQLite may
  // leave a -wal and a -shm file next to it.
  dormat::disconnect();
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((file + suffix).c_str());
}

// BRDM gives the days of the month a date lies in and BRDG those of its year. The year 2000 tests
// the century rule: divisible by 400, it is a leap year, with 29 days in February and 366 in all.
TEST(Calendar, DaysInMonthAndYear) {
  EXPECT_EQ(BRDM(day(10, 2, 2000)), 29);
  EXPECT_EQ(BRDM(day(28, 2, 2023)), 28);
  EXPECT_EQ(BRDM(day(1, 4, 2023)), 30);
  EXPECT_EQ(BRDM(day(31, 12, 2023)), 31);
  EXPECT_EQ(BRDG(day(1, 7, 2000)), 366);
  EXPECT_EQ(BRDG(day(1, 7, 2023)), 365);
}

}  // namespace
