// A calculation from start to end, as a bookkeeper goes through it from the calculations list:
// a new calculation with an empty number, its partner picked from the list, one document taken
// over, its changes, the computation, the totals back in the list, the lines, the printout to a
// PDF file, and its deletion.
#include <map>

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/report/output.h"
#include "framework/testing/headless.h"
#include "host/merdal/merdal.h"
#include "interest/calculation_form.h"
#include "interest/calculation_view.h"
#include "interest/calculations.h"
#include "interest/changes.h"
#include "interest/takeover.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace bk = tolvex::browse_kamobr;
namespace uf = tolvex::update_kamobr;
namespace ps = tolvex::preuzmi_stavke;
namespace bp = tolvex::browse_promene;
namespace vo = tolvex::vidi_obracun;
namespace mn = merdal::browse_nazivi;

// One test walks through all the windows on a single database, so each step relies on what the
// steps before it saved.
class WalkTest : public testing_support::LedgerTest {
 protected:
  void TearDown() override {
    // The writer set by the test refers to a map local to the test body, which is gone by now;
    // left in place, a later report would write through a dangling reference.
    fw::report::setPdfWriter(nullptr);
    LedgerTest::TearDown();
  }
  // Reads the column straight from the table, so a list can be compared with what is stored and
  // not with a record in memory. Number 1 is the walk's only calculation.
  static double stored(const char* column) {
    return fw::toReal(fw::queryValue(fw::threadDatabase(), std::string("SELECT ") + column + " FROM KAMOBR WHERE BROJ=1"));
  }
};

TEST_F(WalkTest, FromANewCalculationToItsPrintoutAndDeletion) {
  std::map<std::string, fw::report::Document> pdfs;
  // Keeps the document under its path instead of writing a file, and returns true to report
  // success.
  fw::report::setPdfWriter([&](const fw::report::Document& d, const std::string& path, std::string&) {
    pdfs[path] = d;
    return true;
  });
  // The whole script is queued before BROWSEKAMOBR starts. A title that comes up again is the same
  // window getting control back once the one opened from it has closed.
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA").key(bk::List, fw::InsertKey);
  // Only the account is typed; the partner comes from the list, and the name checked afterwards
  // shows that the pick reached the form.
  ui.on("UpdateKAMOBR").type(uf::Sintetika, "201").press(uf::ButtonAnalitika);
  ui.on("KOMITENTI").pick(mn::List, 1).key(mn::List, fw::EnterKey);
  ui.on("UpdateKAMOBR")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uf::Naziv).screen, "Mlekara Šabac a.d."); })
      .type(uf::Datum, "30.6.23")
      .press(uf::ButtonPreuzmiRacun);
  ui.on("Executing query...").tickToEnd();
  ui.on("PreuzmiStavkeKAM").pick(ps::List, 1).key(ps::List, fw::EnterKey);
  ui.on("UpdateKAMOBR").press(uf::Ok);
  ui.on("OBRAČUNI KAMATA")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"00001"}));
        EXPECT_EQ(column(w, bk::List, 7), (std::vector<std::string>{"RN. 200117001"}));
        EXPECT_EQ(column(w, bk::List, 8), (std::vector<std::string>{"0,00"}));  // not computed yet
      })
      .key(bk::List, fw::F5Key);
  ui.on("STAVKE ZA OBRAČUN KAMATA")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, bp::List, 1).size(), 3u);
        EXPECT_EQ(w.at(bp::UkDug).screen, "184.500,00");
        // The two payments taken over with the document: 100.000,00 and 50.000,00.
        EXPECT_EQ(w.at(bp::UkPot).screen, "150.000,00");
      })
      .press(bp::ButtonObracun);
  // Declared out here because the list sets it and two later checks, in the lines window and in
  // the printout, compare with it.
  std::string kamata;
  ui.on("OBRAČUNI KAMATA")
      .check([&](fw::ui::Window& w) {
        // The totals the engine wrote show at once.
        EXPECT_EQ(column(w, bk::List, 8), (std::vector<std::string>{"184.500,00"}));
        kamata = column(w, bk::List, 9).at(0);
        EXPECT_EQ(kamata, fw::format(stored("KAMATA"), "n-17.2"));
        // Without this, an interest of zero both stored and shown would pass the comparison above.
        EXPECT_NE(kamata, "0,00");
      })
      .press(bk::ButtonVidiObracun);
  ui.on("OBRAČUN KAMATE")
      .check([&](fw::ui::Window& w) {
        EXPECT_EQ(w.at(vo::UkKam).screen, kamata);
        EXPECT_FALSE(w.at(vo::List).list.cells.empty());
        // The lines begin on the day the invoice fell due, not on 10 January, when it was posted.
        EXPECT_EQ(column(w, vo::List, 1).at(0), "25.01.23");
      })
      .press(vo::ButtonIspis)
      .answerTarget(fw::ui::ReportTarget::Pdf);
  ui.on("Report KAMSTA").tickToEnd();
  // Given without an extension; the path saved and the message both end in ".pdf".
  ui.answerFile(std::string("/tmp/obracun-00001"));
  ui.on("OBRAČUN KAMATE").close();
  ui.on("OBRAČUNI KAMATA").key(bk::List, fw::CtrlD).press(bk::ButtonObrisi).answer(fw::ui::BtnYes).check([](fw::ui::Window& w) {
    EXPECT_TRUE(w.at(bk::List).list.cells.empty());
  }).close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();

  std::vector<std::string> said;
  for (const auto& m : ui.messages) said.push_back(m.text);
  // The question before the deletion counts as a message too, so it closes the list.
  EXPECT_EQ(said, (std::vector<std::string>{"Preuzete su stavke računa za obračun kamate",
                                            "Izveštaj je upisan u PDF datoteku /tmp/obracun-00001.pdf.",
                                            "Obrisati obračun 00001 sa svim stavkama?"}));
  // Must stop the test on failure, since the pdfs[...] below would quietly insert an empty
  // document.
  ASSERT_EQ(pdfs.count("/tmp/obracun-00001.pdf"), 1u);
  // The separator keeps neighbouring texts apart, so a match cannot arise from two of them run
  // together.
  std::string printed;
  for (const auto& page : pdfs["/tmp/obracun-00001.pdf"].pages)
    for (const auto* t : page.texts()) printed += t->text + "|";
  EXPECT_NE(printed.find("Mlekara Šabac a.d."), std::string::npos) << printed;
  EXPECT_NE(printed.find(kamata), std::string::npos) << printed;
  // Deleting the calculation must take its changes and computed lines along with the header.
  for (const char* t : {"KAMOBR", "KAMPRO", "KAMSTA"}) EXPECT_EQ(rows(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
}

}  // namespace
