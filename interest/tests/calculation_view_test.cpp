// The calculation view and the postings of one open item: totals over every row of the range,
// the rows of other links, accounts or partners left out, and the printout from the view.
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/report/pages.h"
#include "framework/testing/headless.h"
#include "interest/calculation_view.h"
#include "interest/engine.h"
#include "interest/takeover.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace vo = tolvex::vidi_obracun;
namespace vs = tolvex::vidi_stavke;

// The tests hand their input to the views through the global record buffers of dormat, so each
// test fills those first and then opens the window.
class CalculationViewTest : public testing_support::LedgerTest {
 protected:
  // Clears the name record before it sets the key, then reads the partner through the key
  // PO_KONTU. A failed ASSERT leaves just this helper: the calling test goes on with whatever the
  // buffer then holds.
  static void partnerInBuffer(const char* analitika) {
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().ANALITIKA = analitika;
    ASSERT_EQ(dormat::NAZIVI_FM().fetch("PO_KONTU"), fw::Result::Ok);
  }
};

// Calculation 8 has a header but computeInterest is not called for it, so the view opens without
// lines: the total shows as 0,00 rather than as an empty field, and there is nothing to print.
TEST_F(CalculationViewTest, ACalculationNotYetComputedShowsNothingToPrint) {
  addHeader(8, day(30, 6, 2023));
  loadHeader(8);
  partnerInBuffer("00101");
  fw::testing::Headless ui;
  ui.on("OBRAČUN KAMATE")
      .check([](fw::ui::Window& w) {
        EXPECT_TRUE(w.at(vo::List).list.cells.empty());
        EXPECT_EQ(w.at(vo::UkKam).screen, "0,00");
        EXPECT_TRUE(w.at(vo::ButtonIspis).disabled);
        EXPECT_EQ(w.at(vo::Broj).screen, "00008");
        EXPECT_EQ(w.at(vo::Naziv).screen, "Mlekara Šabac a.d.");
      })
      .close();
  VIDIOBRACUNKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(CalculationViewTest, TheTotalIsThatOfEveryLineAndTheViewPrintsTheCalculation) {
  // A rate change every month: more lines than a page holds.
  for (int m = 2; m <= 12; ++m) addAnnual(1, day(1, m, 2023), 10 + m);
  // Rates dated the first of February to December cut the period from 15.01. to 31.12. into twelve
  // segments, hence the twelve lines counted below.
  addHeader(9, day(31, 12, 2023));
  addChange(9, day(15, 1, 2023), day(15, 1, 2023), 50000, 0);
  // Calculation 10 covers the same dates with a larger debit: a total that also took in its lines
  // would differ from that of calculation 9.
  addHeader(10, day(31, 12, 2023));
  addChange(10, day(15, 1, 2023), day(15, 1, 2023), 70000, 0);
  // Calculation 10 runs first so that the header buffer ends on 9, which is both the source of the
  // expected total and the calculation the view opens on.
  loadHeader(10);
  ASSERT_TRUE(tolvex::computeInterest());
  loadHeader(9);
  ASSERT_TRUE(tolvex::computeInterest());
  const double total = dormat::KAMOBR().KAMATA;
  ASSERT_EQ(rows("SELECT COUNT(*) FROM KAMSTA WHERE BROJ=9"), 12);
  partnerInBuffer("00101");
  fw::testing::Headless ui;
  ui.on("OBRAČUN KAMATE")
      .check([&](fw::ui::Window& w) {
        // With five rows to a page and twelve lines, a total summed from the visible rows would
        // come out too small. The check after PgDn asks that paging leaves it as it was.
        w.at(vo::List).list.pageSize = 5;
        EXPECT_EQ(w.at(vo::UkKam).screen, fw::format(total, "n-17.2"));
        EXPECT_EQ(column(w, vo::List, 1).at(0), "15.01.23");
      })
      .key(vo::List, fw::PgDnKey)
      .check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(vo::UkKam).screen, fw::format(total, "n-17.2")); })
      .press(vo::ButtonIspis)
      .answerTarget(fw::ui::ReportTarget::Printer);
  // The scripts are queued in the order the windows take control: the view, the report opened from
  // it, and the view again with the focus back on its list.
  ui.on("Report KAMSTA").tickToEnd();
  ui.on("OBRAČUN KAMATE").check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, vo::List); }).close();
  VIDIOBRACUNKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.printed.size(), 1u);
  // The texts of all pages are joined, so the search does not depend on where a text was placed.
  // The separator keeps two neighbours from forming a match together.
  std::string printed;
  for (const auto& page : ui.printed[0].pages)
    for (const auto* t : page.texts()) printed += t->text + "|";
  EXPECT_NE(printed.find("OBRAČUN KAMATE BROJ"), std::string::npos);
  EXPECT_NE(printed.find(fw::format(total, "n-17.2")), std::string::npos) << printed;
}

TEST_F(CalculationViewTest, ThePostingsOfOneDocumentWithTheirBalance) {
  partnerInBuffer("00101");
  // The range of dates comes from the globals. The window shows it, and its date fields and
  // calendar buttons are disabled.
  dormat::G().ODDATUMA = day(1, 1, 2023);
  dormat::G().DODATUMA = day(31, 12, 2023);
  struct Case {
    const char* name;
    const char* sintetika;
    const char* vrsta;
    const char* veza;
    std::vector<std::vector<std::string>> rows;  // date, due date, debit, credit
    const char* dug;
    const char* pot;
    const char* saldo;
  };
  // The first case by hand: 184.500,00 debit less credits of 100.000,00 and 50.000,00 leaves
  // 34.500,00. The last case keeps that link and changes the kind, which must give no rows and
  // three zero sums.
  const Case cases[] = {
      {"an invoice paid in part; the same link on another account is not listed", "201", "1", "200117001",
       {{"10.01.23", "25.01.23", "184.500,00", ""}, {"20.02.23", "20.02.23", "", "100.000,00"},
        {"15.04.23", "15.04.23", "", "50.000,00"}},
       "184.500,00", "150.000,00", "34.500,00"},
      {"a posting without a due date shows an empty cell", "201", "2", "100033001",
       {{"05.06.23", "", "25.000,00", ""}}, "25.000,00", "0,00", "25.000,00"},
      {"the same link under another kind has no postings", "201", "2", "200117001", {}, "0,00", "0,00", "0,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer outlives a pass of the loop, so it is cleared before the four key fields of the
    // next item are set.
    dormat::OSTAVKE_DEF().clear();
    auto& o = dormat::OSTAVKE();
    o.SINTETIKA = c.sintetika;
    o.ANALITIKA = "00101";
    o.VRSTAVEZE = c.vrsta;
    o.VEZA = c.veza;
    fw::testing::Headless ui;
    ui.on("STAVKE VEZE")
        .check([&](fw::ui::Window& w) {
          std::vector<std::vector<std::string>> got;
          // Cells 0, 1, 7 and 8 of a row are the date, due date, debit and credit, in the order
          // Case::rows holds them.
          for (const auto& r : cells(w, vs::List)) got.push_back({r.at(0), r.at(1), r.at(7), r.at(8)});
          EXPECT_EQ(got, c.rows);
          EXPECT_EQ(w.at(vs::UkDug).screen, c.dug);
          EXPECT_EQ(w.at(vs::UkPot).screen, c.pot);
          // The balance is that of the whole item, not a running one: after the Down key it must
          // read the same.
          EXPECT_EQ(w.at(vs::TrStanje).screen, c.saldo);
          EXPECT_EQ(w.at(vs::Naziv).screen, "Mlekara Šabac a.d.");
          EXPECT_EQ(w.at(vs::Sintetika).screen + "/" + w.at(vs::Analitika).screen, std::string(c.sintetika) + "/00101");
          EXPECT_EQ(w.at(vs::OdDatuma).screen, "01.01.23");
          for (int d : {vs::OdDatuma, vs::Calendar, vs::DoDatuma, vs::Calendar2}) EXPECT_TRUE(w.at(d).disabled) << d;
        })
        .key(vs::List, fw::DownKey)
        .check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(vs::TrStanje).screen, c.saldo); })
        .close();
    tolvex::vidiStavkeOKAM();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
}

}  // namespace
