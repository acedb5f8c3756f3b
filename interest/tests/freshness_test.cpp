// A calculation whose header, changes or rates were edited after its last run is marked in the
// list and in its view, and its printout computes it again first, so what it prints is what its
// lines give; one edited back is current again, and one never computed is marked too.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/testing/headless.h"
#include "interest/calculation_view.h"
#include "interest/calculations.h"
#include "interest/engine.h"
#include "interest/freshness.h"
#include "interest/reports.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace bk = tolvex::browse_kamobr;
namespace vo = tolvex::vidi_obracun;
constexpr int kStateColumn = 13;  // "IZRAČUNAT"
constexpr int kNotCurrent = 0xC00000;

class FreshnessTest : public testing_support::LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    fw::setTodayOverride(day(15, 9, 2023));
    fw::setClockOverride(((14 * 60) + 5) * 6000);  // 14:05
  }
  void TearDown() override {
    fw::setTodayOverride(0);
    fw::setClockOverride(-1);
    LedgerTest::TearDown();
  }
  // Calculation 1 of 00101: an invoice and a payment, computed.
  static void computed() {
    addHeader(1, day(30, 6, 2023));
    addChange(1, day(10, 1, 2023), day(25, 1, 2023), 184500, 0);
    addChange(1, day(20, 2, 2023), day(20, 2, 2023), 0, 100000);
    loadHeader(1);
    ASSERT_TRUE(tolvex::computeInterest());
  }
  // The list's state column and colour of calculation 1, and the view's sentence.
  struct Shown {
    std::string column, view;
    int colour = 0;
  };
  static Shown shown() {
    Shown s;
    fw::testing::Headless ui;
    ui.on("OBRAČUNI KAMATA")
        .check([&](fw::ui::Window& w) {
          s.column = w.at(bk::List).list.cells.at(0).at(kStateColumn - 1);
          s.colour = w.at(bk::List).list.colours.at(0);
        })
        .close();
    BROWSEKAMOBR();
    EXPECT_TRUE(ui.ok()) << ui.report();
    loadHeader(1);
    fw::testing::Headless view;
    view.on("OBRAČUN KAMATE").check([&](fw::ui::Window& w) { s.view = w.at(vo::Stanje).screen; }).close();
    VIDIOBRACUNKAM();
    EXPECT_TRUE(view.ok()) << view.report();
    return s;
  }
  static double linesTotal() {
    const auto l = lines(1);
    return std::accumulate(l.begin(), l.end(), 0.0, [](double s, const dormat::KamstaRecord& r) { return s + r.KAMATA; });
  }
  // The printout of calculation 1, answering the question whether to compute it first (when it
  // is asked): the texts of its pages, empty when nothing was printed.
  std::vector<std::string> printout(unsigned answer, std::vector<std::string>& asked) {
    loadHeader(1);
    fw::testing::Headless ui;
    const bool current = tolvex::calculationState(dormat::KAMOBR()).current();
    if (!current) ui.answer(answer);
    if (current || answer == fw::ui::BtnYes) {
      ui.answerTarget(fw::ui::ReportTarget::Pdf);
      ui.on("Report KAMSTA").tickToEnd();
      ui.answerFile(std::nullopt);  // the file dialog cancelled: the preview comes
      ui.answerPreview(fw::ui::PreviewChoice::Cancel);
    }
    ISPISOBRACUNAKAM();
    EXPECT_TRUE(ui.ok()) << ui.report();
    for (const auto& m : ui.messages) asked.push_back(m.text);
    std::vector<std::string> texts;
    for (const auto& d : ui.previews)
      for (const auto& p : d.pages)
        for (const auto* t : p.texts()) texts.push_back(t->text);
    return texts;
  }
};

TEST_F(FreshnessTest, AnEditAfterTheRunMarksTheCalculationAndItsPrintoutComputesItFirst) {
  struct Case {
    const char* name;
    std::function<void()> edit;
    const char* changed;  // what the mark says was changed; empty: still current
  };
  const Case cases[] = {
      {"the header's date", [] {
         loadHeader(1);
         dormat::KAMOBR().DATUM = day(31, 7, 2023);
         ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
       }, "zaglavlje"},
      {"the header's method", [] {
         loadHeader(1);
         dormat::KAMOBR().KONF = tolvex::kInterestFirst;
         ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
       }, "zaglavlje"},
      {"a change added", [] { addChange(1, day(15, 4, 2023), day(15, 4, 2023), 0, 50000); }, "promene"},
      {"a change's amount", [] {
         fw::execute(fw::threadDatabase(), "UPDATE KAMPRO SET POTRAZUJE=90000 WHERE BROJ=1 AND POTRAZUJE=100000");
       }, "promene"},
      {"a rate added", [] { addAnnual(1, day(1, 4, 2023), 14); }, "kamatne stope"},
      {"a rate's value", [] {
         fw::execute(fw::threadDatabase(), "UPDATE KSTOPE SET G_STOPA=13, P_STOPA=13.0/365 WHERE VK=1 AND G_STOPA=12");
       }, "kamatne stope"},
      {"the header and a change", [] {
         addChange(1, day(1, 3, 2023), day(1, 3, 2023), 0, 1000);
         loadHeader(1);
         dormat::KAMOBR().DATUM = day(31, 5, 2023);
         ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
       }, "zaglavlje, promene"},
      {"the date edited and put back", [] {
         loadHeader(1);
         dormat::KAMOBR().DATUM = day(31, 7, 2023);
         ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
         dormat::KAMOBR().DATUM = day(30, 6, 2023);
         ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
       }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    computed();
    const Shown fresh = shown();
    EXPECT_EQ(fresh.column, "15.09.23 14:05");
    EXPECT_EQ(fresh.colour, -1);
    EXPECT_EQ(fresh.view, "Izračunat 15.09.23 u 14:05.");
    const auto before = lines(1);

    fw::setClockOverride(((16 * 60) + 30) * 6000);  // the edit and the printout come later
    c.edit();
    const Shown marked = shown();
    std::vector<std::string> asked;
    const auto texts = printout(fw::ui::BtnYes, asked);
    if (!*c.changed) {
      EXPECT_EQ(marked.column, "15.09.23 14:05");
      EXPECT_TRUE(asked.empty()) << asked.front();
      EXPECT_EQ(lines(1), before);  // printed as it was: nothing was computed again
    } else {
      EXPECT_EQ(marked.column, "NIJE AŽURAN");
      EXPECT_EQ(marked.colour, kNotCurrent);
      EXPECT_EQ(marked.view, std::string("Nije ažuran: posle obračuna 15.09.23 u 14:05 izmenjeno je: ") + c.changed + ".");
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], std::string("Obračun 00001 nije ažuran (posle obračuna 15.09.23 u 14:05 izmenjeno je: ") +
                              c.changed + "). Pre štampe treba ga ponovo izračunati. Izračunati ga sada?");
      EXPECT_EQ(shown().column, "15.09.23 16:30");  // computed again before it printed
    }
    // What printed is what the lines give, and the lines are those of a run over what the
    // calculation holds now.
    const auto printed = lines(1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), fw::format(linesTotal(), "n-17.2")), texts.end());
    loadHeader(1);
    EXPECT_EQ(fw::format(dormat::KAMOBR().KAMATA, "n-17.2"), fw::format(linesTotal(), "n-17.2"));
    ASSERT_TRUE(tolvex::computeInterest());
    EXPECT_EQ(lines(1), printed);
  }
}

// Declining the question prints nothing and leaves the lines; a calculation never computed is
// marked as such.
TEST_F(FreshnessTest, DecliningToComputeAgainPrintsNothing) {
  addHeader(1, day(30, 6, 2023));
  addChange(1, day(10, 1, 2023), day(25, 1, 2023), 184500, 0);
  const Shown never = shown();
  EXPECT_EQ(never.column, "NIJE IZRAČUNAT");
  EXPECT_EQ(never.colour, kNotCurrent);
  EXPECT_EQ(never.view, "Nije izračunat.");
  std::vector<std::string> asked;
  EXPECT_TRUE(printout(fw::ui::BtnNo, asked).empty());
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_CANCELLED);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Obračun 00001 nije ažuran (nije izračunat). Pre štampe treba ga ponovo izračunati. Izračunati ga sada?");
  EXPECT_TRUE(lines(1).empty());
}

// A fingerprint is that of the values' digits as "%.15g" and "%lld" print them, so the records
// of runs made before stay current: the same hash for every kind of number.
TEST(Fingerprint, IsThatOfTheValuesPrintedDigits) {
  auto printed = [](const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return std::string(buf);
  };
  tolvex::Fingerprint pinned;
  pinned.add(0.1);
  pinned.add(std::int64_t{1234567});
  EXPECT_EQ(pinned.hex(), "fa60a1a276b75d5a");  // of "0.1;1234567;"
  std::vector<double> values = {0.0, -0.0, 0.1, 2.675, 1.0 / 3, -184500.0, 50000000.0, 123456789012345678.0, 1e22, 1e-300,
                                4.9e-324, 1.7976931348623157e308, 921643.8356164383, -1e-5, 100000.0, 1e15, 1e16,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  std::uint64_t bits = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {  // values of every size and precision
    bits ^= bits << 13, bits ^= bits >> 7, bits ^= bits << 17;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isnan(v)) continue;
    values.push_back(v);
    values.push_back(static_cast<double>(static_cast<std::int64_t>(bits % 2000000000000) - 1000000000000) / 100);
    // amounts of whole cents of every size up to 10^13, and the doubles beside them
    const double cents = static_cast<double>(static_cast<std::int64_t>(bits % 2000000000000000) - 1000000000000000) /
                         std::pow(10.0, static_cast<double>(bits % 7));
    for (double c : {cents / 100, std::nextafter(cents / 100, 1e300), std::nextafter(cents / 100, -1e300)})
      values.push_back(c);
  }
  for (double v : {9999999999999.99, 1e13, -9999999999999.99, 0.01, -0.01, 0.005, 0.015, 0.5, 1.5, 10.1, 1e12,
                   999999999999.995, 0.1 + 0.2, 1234567.891})
    values.push_back(v);
  for (double v : values) {
    tolvex::Fingerprint f;
    f.add(v);
    char text[40];
    if (v == 0) std::snprintf(text, sizeof text, "0;");
    else std::snprintf(text, sizeof text, "%.15g;", v);
    ASSERT_EQ(f.hex(), printed(text)) << text;
  }
  for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{45291}, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max()}) {
    tolvex::Fingerprint f;
    f.add(v);
    ASSERT_EQ(f.hex(), printed(std::to_string(v) + ";")) << v;
  }
}

}  // namespace
