// The calculations list: its buttons while it is empty or not, the marks of its icon columns, the
// posting button of a calculation that allows it, the order by tab, the two actions not yet
// written, and the deletion of a whole calculation, all of it or nothing.
#include "framework/core/keys.h"
#include "framework/testing/headless.h"
#include "interest/calculations.h"
#include "interest/engine.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace bk = tolvex::browse_kamobr;

class CalculationsTest : public testing_support::LedgerTest {
 protected:
  // Calculation `broj` of a partner with one debit, computed.
  static void addComputed(std::int32_t broj, const char* analitika, std::uint8_t konf = 0, std::uint8_t knjizi = 0,
                          std::uint8_t proknjizen = 0) {
    addHeader(broj, day(30, 6, 2023), konf);
    auto& h = dormat::KAMOBR();
    h.ANALITIKA = analitika;
    h.KNJIZI = knjizi;
    h.PROKNJIZEN = proknjizen;
    h.OPIS = "Obračun " + std::to_string(broj);
    ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
    addChange(broj, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
    loadHeader(broj);
    ASSERT_TRUE(tolvex::computeInterest());
  }
  static std::int64_t count(const char* table, std::int32_t broj) {
    return rows(std::string("SELECT COUNT(*) FROM ") + table + " WHERE BROJ=?", {std::int64_t{broj}});
  }
  static const fw::ui::PopupItem* popupItem(const fw::ui::Window& w, const std::string& text) {
    for (const auto& p : w.at(bk::List).list.popup)
      if (p.text == text) return &p;
    return nullptr;
  }
};

TEST_F(CalculationsTest, AnEmptyListOffersNoActionAndCtrlDShowsADisabledDelete) {
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA")
      .check([](fw::ui::Window& w) {
        for (int b : {bk::ButtonIspis, bk::ButtonZaduzenje, bk::ButtonVidiObracun, bk::ButtonStavke, bk::ButtonKnjizenje})
          EXPECT_TRUE(w.at(b).disabled) << b;
        EXPECT_TRUE(w.at(bk::ButtonObrisi).hidden);
      })
      .key(bk::List, fw::CtrlD)
      .check([](fw::ui::Window& w) {
        EXPECT_FALSE(w.at(bk::ButtonObrisi).hidden);
        EXPECT_TRUE(w.at(bk::ButtonObrisi).disabled);
        const auto* item = popupItem(w, "O&BRIŠI OBRAČUN");
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->hidden);
        EXPECT_TRUE(item->disabled);
      })
      .close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_COMPLETED);
}

TEST_F(CalculationsTest, RowsShowThePartnerTheTotalsAndTheMarksOfTheMethodAndOfPosting) {
  addComputed(1, "00102", 1, 0, 0);
  addComputed(2, "00101", 0, 1, 1);
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"00001", "00002"}));
        EXPECT_EQ(column(w, bk::List, 4), (std::vector<std::string>{"Ćirić i sinovi d.o.o.", "Mlekara Šabac a.d."}));
        EXPECT_EQ(column(w, bk::List, 8), (std::vector<std::string>{"1.000,00", "1.000,00"}));
        EXPECT_EQ(w.at(bk::List).list.iconFiles, (std::vector<std::string>{"~MARK.ICO"}));
        const auto& icons = w.at(bk::List).list.icons;
        EXPECT_EQ(icons.at(0).at(10), 1);  // Konf.: the conformal calculation
        EXPECT_EQ(icons.at(0).at(11), 0);
        EXPECT_EQ(icons.at(1).at(10), 0);
        EXPECT_EQ(icons.at(1).at(11), 1);  // Proknj.: the posted one
        EXPECT_TRUE(w.at(bk::ButtonKnjizenje).disabled);  // 00001 does not allow posting
        EXPECT_TRUE(popupItem(w, "&KNJIŽENJE")->disabled);
      })
      .pick(bk::List, 2)
      .check([](fw::ui::Window& w) {
        EXPECT_FALSE(w.at(bk::ButtonKnjizenje).disabled);
        EXPECT_FALSE(popupItem(w, "&KNJIŽENJE")->disabled);
      })
      // The second tab orders by partner, and typing there looks for a partner code.
      .tab(bk::CurrentTab, bk::TabAnalitika)
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"00002", "00001"})); })
      .typeInList(bk::List, "00102")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(bk::List).list.cells.at(w.at(bk::List).list.selected).at(0), "00001"); })
      .tab(bk::CurrentTab, bk::TabBroj)
      .typeInList(bk::List, "2")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(bk::List).list.cells.at(w.at(bk::List).list.selected).at(0), "00002"); })
      .close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(CalculationsTest, TheActionsNotYetWrittenSaySoAndChangeNothing) {
  addComputed(1, "00101", 0, 1);
  const double kamata = dormat::KAMOBR().KAMATA;
  for (int button : {bk::ButtonZaduzenje, bk::ButtonKnjizenje}) {
    SCOPED_TRACE(button);
    fw::testing::Headless ui;
    ui.on("OBRAČUNI KAMATA").press(button).check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, bk::List); }).close();
    BROWSEKAMOBR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(button == bk::ButtonKnjizenje ? "KnjizenjeKAM" : "IspisZaduzenjeKAM"),
              std::string::npos)
        << ui.messages[0].text;
  }
  KNJIZENJEKAM();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_CANCELLED);
  loadHeader(1);
  EXPECT_EQ(dormat::KAMOBR().KAMATA, kamata);
  EXPECT_EQ(count("KAMSTA", 1), 1);
}

TEST_F(CalculationsTest, DeletingAWholeCalculationAsksOnceAndHidesTheButtonAgain) {
  addComputed(1, "00101");
  addComputed(2, "00102");
  ASSERT_EQ(count("KAMSTA", 2), 1);
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA")
      .key(bk::List, fw::CtrlD)
      .pick(bk::List, 2)
      .press(bk::ButtonObrisi)
      .answer(fw::ui::BtnNo)
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, bk::List, 1).size(), 2u);  // No deletes nothing
        EXPECT_FALSE(w.at(bk::ButtonObrisi).hidden);
      })
      .press(bk::ButtonObrisi)
      .answer(fw::ui::BtnYes)
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"00001"}));
        EXPECT_TRUE(w.at(bk::ButtonObrisi).hidden);
      })
      .key(bk::List, fw::CtrlD)
      .check([](fw::ui::Window& w) { EXPECT_FALSE(w.at(bk::ButtonObrisi).hidden); })
      .close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Obrisati obračun 00002 sa svim stavkama?");
  for (const char* t : {"KAMSTA", "KAMPRO", "KAMOBR"}) {
    EXPECT_EQ(count(t, 2), 0) << t;
    EXPECT_EQ(count(t, 1), 1) << t;
  }
}

TEST_F(CalculationsTest, ADeletionThatFailsLeavesTheWholeCalculation) {
  addComputed(7, "00101");
  fw::threadDatabase().exec("CREATE TRIGGER keep BEFORE DELETE ON KAMOBR BEGIN SELECT RAISE(ABORT,'obračun je zaključan'); END");
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA").key(bk::List, fw::CtrlD).press(bk::ButtonObrisi).answer(fw::ui::BtnYes).close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].text.find("00007"), std::string::npos) << ui.messages[1].text;
  EXPECT_NE(ui.messages[1].text.find("obračun je zaključan"), std::string::npos) << ui.messages[1].text;
  for (const char* t : {"KAMSTA", "KAMPRO", "KAMOBR"}) EXPECT_EQ(count(t, 7), 1) << t;
}

TEST_F(CalculationsTest, TheFormDeletesACalculationWithItsChangesAndLines) {
  addComputed(3, "00101");
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA").key(bk::List, fw::DeleteKey).answer(fw::ui::BtnYes).check([](fw::ui::Window& w) {
    EXPECT_TRUE(w.at(bk::List).list.cells.empty());
    EXPECT_TRUE(w.at(bk::ButtonIspis).disabled);
  }).close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  for (const char* t : {"KAMSTA", "KAMPRO", "KAMOBR"}) EXPECT_EQ(count(t, 3), 0) << t;
}

}  // namespace
