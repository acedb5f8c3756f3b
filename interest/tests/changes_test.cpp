// The changes of a calculation: the form's due date rules and row identity, the totals under the
// list, and the run of the computation, after which the list closes.
#include "framework/core/keys.h"
#include "framework/testing/headless.h"
#include "interest/changes.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace bp = tolvex::browse_promene;
namespace uk = tolvex::update_kampro;

// Enters changes for calculation 4 through the list and its form, and runs the computation from
// the list. The set-up adds the header and loads it into the shared buffer, because the windows
// work on the calculation found there. Scripts move from the list to the form, which is matched by
// its status text, and back again. Results are read from KAMPRO, KAMSTA and the header after the
// windows have closed.
class ChangesTest : public testing_support::LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    addHeader(4, day(30, 6, 2023));
    loadHeader(4);
  }
};

TEST_F(ChangesTest, ANewChangeIsDueOnItsDateAtTheEarliest) {
  struct Case {
    const char* name;
    const char* datum;
    const char* valuta;
    fw::DayNumber saved;
  };
  // The later of the two dates is saved: 1.3.23 lies before 10.3.23 and gives way to it, while
  // 9.4.23 stays. An empty due date counts as earlier than any date.
  const Case cases[] = {
      {"an empty due date becomes the date", "10.3.23", "", day(10, 3, 2023)},
      {"a due date before the date becomes the date", "10.3.23", "1.3.23", day(10, 3, 2023)},
      {"a later due date stays", "10.3.23", "9.4.23", day(9, 4, 2023)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has to find just its own change, as the count and the RECNO query below read the
    // table without telling cases apart.
    fw::execute(fw::threadDatabase(), "DELETE FROM KAMPRO");
    fw::testing::Headless ui;
    ui.on("STAVKE ZA OBRAČUN KAMATA").key(bp::List, fw::InsertKey);
    ui.on("Record Will Be Added")
        .type(uk::Datum, c.datum)
        .type(uk::Valuta, c.valuta)
        .type(uk::Duguje, "1.234,50")
        .press(uk::Ok);
    ui.on("STAVKE ZA OBRAČUN KAMATA").close();
    BROWSEPROMENEKAM();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(rows("SELECT COUNT(*) FROM KAMPRO WHERE BROJ=4"), 1);
    EXPECT_EQ(rows("SELECT VALUTA FROM KAMPRO WHERE BROJ=4"), c.saved);
    const std::string recno = fw::toText(fw::queryValue(fw::threadDatabase(), "SELECT RECNO FROM KAMPRO"));
    // The row identity is made by the program, since the script types none: fifteen characters,
    // all of them digits.
    EXPECT_EQ(recno.size(), 15u);
    EXPECT_EQ(recno.find_first_not_of("0123456789"), std::string::npos) << recno;
  }
}

TEST_F(ChangesTest, AChangeWithoutADateIsRefused) {
  fw::testing::Headless ui;
  ui.on("STAVKE ZA OBRAČUN KAMATA").key(bp::List, fw::InsertKey);
  ui.on("Record Will Be Added")
      .type(uk::Duguje, "100")
      .press(uk::Ok)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uk::Datum); })
      .press(uk::Cancel);
  ui.on("STAVKE ZA OBRAČUN KAMATA").close();
  BROWSEPROMENEKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Datum promene je obavezan.");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMPRO"), 0);
}

TEST_F(ChangesTest, TotalsCoverEveryChangeAndTheRunClosesTheList) {
  fw::testing::Headless ui;
  ui.on("STAVKE ZA OBRAČUN KAMATA")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(bp::UkDug).screen, "0,00");
        EXPECT_EQ(w.at(bp::UkPot).screen, "0,00");
        EXPECT_TRUE(w.at(bp::ButtonObracun).disabled);
        EXPECT_TRUE(w.at(bp::ButtonIspis).disabled);
      })
      .close();
  BROWSEPROMENEKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();

  // More changes than a page holds, and another calculation's that do not count.
  addChange(4, day(1, 2, 2023), day(1, 2, 2023), 10000, 0);
  // Twenty credits of 100.25 make 2,005.00. The amount is not a whole number, so a page counted
  // short or a lost fraction would show in the total.
  for (int d = 1; d <= 20; ++d) addChange(4, day(d, 3, 2023), day(d, 3, 2023), 0, 100.25);
  // Belongs to calculation 5. If it were counted, the debit total would read 10.777,00.
  addChange(5, day(1, 2, 2023), day(1, 2, 2023), 777, 0);
  loadHeader(4);
  fw::testing::Headless run;
  run.on("STAVKE ZA OBRAČUN KAMATA")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(bp::Broj).screen, "00004");
        EXPECT_EQ(w.at(bp::UkDug).screen, "10.000,00");
        EXPECT_EQ(w.at(bp::UkPot).screen, "2.005,00");
        // Rows are in date order: index 0 is the debit of 01.02.23 and index 1 the first credit.
        EXPECT_EQ(column(w, bp::List, 2).at(1), "01.03.23");
        EXPECT_EQ(column(w, bp::List, 3).at(1), "");  // no debit: an empty cell
      })
      .press(bp::ButtonObracun);
  BROWSEPROMENEKAM();
  ASSERT_TRUE(run.ok()) << run.report();
  EXPECT_GT(rows("SELECT COUNT(*) FROM KAMSTA WHERE BROJ=4"), 0);
  // The computation's result is read back from the database. The principal is the sum of the
  // debits alone: the credits of 2,005 do not lower the 10,000.
  loadHeader(4);
  EXPECT_DOUBLE_EQ(dormat::KAMOBR().GLAVNICA, 10000);
  EXPECT_GT(dormat::KAMOBR().KAMATA, 0);
}

}  // namespace
