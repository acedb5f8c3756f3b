// The calculations list: its buttons while it is empty or not, the marks of its icon columns, the
// posting button of a calculation that allows it, the order by tab, what the debit note and the
// posting say a calculation lacks, and the deletion of a whole calculation, all of it or nothing.
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/testing/headless.h"
#include "interest/calculations.h"
#include "interest/engine.h"
#include "interest/posting.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace bk = tolvex::browse_kamobr;

// Every computed calculation here has one row in each of KAMOBR, KAMPRO and KAMSTA, which lets the
// deletion tests tell by a count of 1 or 0 whether it was kept or removed.
class CalculationsTest : public testing_support::LedgerTest {
 protected:
  // Calculation `broj` of a partner with one debit, computed.
  static void addComputed(std::int32_t broj, const char* analitika, std::uint8_t konf = 0, std::uint8_t knjizi = 0,
                          std::uint8_t proknjizen = 0) {
    // The new header stays in the global buffer, so the fields below are set on it there and
    // stored with an update.
    addHeader(broj, day(30, 6, 2023), konf);
    auto& h = dormat::KAMOBR();
    h.ANALITIKA = analitika;
    h.KNJIZI = knjizi;
    h.OPIS = "Obračun " + std::to_string(broj);
    ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
    addChange(broj, day(1, 3, 2023), day(1, 3, 2023), 1000, 0);
    // The header is read back from the table before the run, which takes the calculation to
    // compute from the buffer.
    loadHeader(broj);
    ASSERT_TRUE(tolvex::computeInterest());
    // Posted after it was computed: a posted calculation is not computed again.
    if (proknjizen) {
      dormat::KAMOBR().PROKNJIZEN = proknjizen;
      ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
    }
  }
  // The table name is joined into the statement because SQL cannot bind a name as a parameter; the
  // number is bound.
  static std::int64_t count(const char* table, std::int32_t broj) {
    return rows(std::string("SELECT COUNT(*) FROM ") + table + " WHERE BROJ=?", {std::int64_t{broj}});
  }
  // Finds an item by its exact text, with the & of its shortcut key. The pointer leads into the
  // window's own list, so it is good just while that list stands unchanged; nullptr means that no
  // item has the text.
  static const fw::ui::PopupItem* popupItem(const fw::ui::Window& w, const std::string& text) {
    for (const auto& p : w.at(bk::List).list.popup)
      if (p.text == text) return &p;
    return nullptr;
  }
};

// The delete button starts hidden and Ctrl+D brings it up. Hidden and disabled are separate
// states: on an empty list the button and its popup item become visible but stay disabled.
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
        // The pointer is used in the next lines, so a missing item has to end this check here.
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
  // Each mark is set on one row alone, and the order by number is the reverse of the order by
  // partner: 00001 belongs to 00102 and 00002 to 00101. Swapped columns or a tab that does not
  // sort would show.
  addComputed(1, "00102", 1, 0, 0);
  addComputed(2, "00101", 0, 1, 1);
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA")
      .check([](fw::ui::Window& w) {
        // column() counts columns from 1, while cells and icons count from 0: column 1 here and
        // cells.at(row).at(0) further down are the same calculation number.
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
        // Calculation 00002 is already posted and its button is still enabled: what enables it is
        // KNJIZI, not PROKNJIZEN.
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

// A calculation without interest and without an income account: the debit note and the posting
// say what is missing, and change nothing.
TEST_F(CalculationsTest, TheDebitNoteAndThePostingSayWhatIsMissingAndChangeNothing) {
  // A header without changes gives a run that succeeds with no interest, and no income account is
  // set on it. KNJIZI is set so that the posting button can be pressed at all.
  addHeader(1, day(30, 6, 2023));
  dormat::KAMOBR().KNJIZI = 1;
  ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
  loadHeader(1);
  ASSERT_TRUE(tolvex::computeInterest());
  struct Case {
    int button;
    const char* says;
  };
  // The posting names both reasons in one message, the missing account first; the debit note lacks
  // just the interest.
  const Case cases[] = {
      {bk::ButtonZaduzenje, "Obračun 00001 nema kamate: knjižno zaduženje se ne štampa."},
      {bk::ButtonKnjizenje, "Obračun 00001 se ne knjiži: nema konta prihoda (Kontiranje u zaglavlju); obračun nema kamate."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    fw::testing::Headless ui;
    ui.on("OBRAČUNI KAMATA").press(c.button).check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, bk::List); }).close();
    BROWSEKAMOBR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // A single message means the refusal came without a question before it.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.says);
  }
  // The posting is called once more without the list, to see the response its caller gets. It
  // works on the header buffer, which is loaded anew after the window.
  loadHeader(1);
  KNJIZENJEKAM();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_CANCELLED);
  EXPECT_EQ(dormat::KAMOBR().PROKNJIZEN, 0);
  // The record numbers of interest postings begin with KZ, so none may be in the ledger.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM SKPROMET WHERE RECNO LIKE 'KZ%'"), 0);
}

// F10 asks before it posts; the posted mark shows and STORNO KNJIŽENJA, enabled only then, asks
// before it reverses.
TEST_F(CalculationsTest, APostingFromTheListAsksFirstAndItsStornoReversesIt) {
  // addComputed leaves the computed header in the buffer; the income account is added to it there,
  // and without that the posting would be refused as in the test above.
  addComputed(1, "00101", 0, 1);
  dormat::KAMOBR().SINPRI = "662";
  ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
  // The amount is taken before the window opens and works on the same buffer. It is trimmed
  // because it stands in the middle of the sentences compared below.
  const std::string amount = fw::trim(fw::format(dormat::KAMOBR().KAMATA, "n-17.2"));
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA")
      .check([](fw::ui::Window& w) {
        EXPECT_FALSE(w.at(bk::ButtonKnjizenje).disabled);
        EXPECT_TRUE(w.at(bk::ButtonStorno).disabled);
      })
      .press(bk::ButtonKnjizenje)
      .answer(fw::ui::BtnYes)
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(bk::List).list.icons.at(0).at(11), 1);  // Proknj.
        EXPECT_FALSE(w.at(bk::ButtonStorno).disabled);
      })
      .press(bk::ButtonStorno)
      .answer(fw::ui::BtnYes)
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(bk::List).list.icons.at(0).at(11), 0);
        EXPECT_TRUE(w.at(bk::ButtonStorno).disabled);
      })
      .close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Two messages for the posting and two for its reversal, a question and then the result each
  // time. The question of the reversal, messages[2], is counted but its text is not compared.
  ASSERT_EQ(ui.messages.size(), 4u);
  // The due date in the question is eight days after the calculation date: 30.06.2023 gives
  // 08.07.2023.
  EXPECT_EQ(ui.messages[0].text, "Proknjižiti kamatu obračuna 00001 od " + amount +
                                     " dinara: 201/00101 duguje, 662 potražuje (knjižno zaduženje 00001, valuta 08.07.2023.)?");
  EXPECT_EQ(ui.messages[1].text, "Obračun 00001 je proknjižen: 201/00101 duguje, 662 potražuje " + amount + " dinara.");
  EXPECT_EQ(ui.messages[3].text, "Knjiženje obračuna 00001 je stornirano.");
  // The reversal adds rows and removes none: a debit and a credit from the posting, and two more
  // from its storno, make four.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM SKPROMET WHERE RECNO LIKE 'KZ00001-1-%'"), 4);
}

// Calculation 2 is deleted and 1 stays beside it. The answer No comes first and must leave both
// the rows and the visible delete button; after Yes the button hides until the next Ctrl+D.
TEST_F(CalculationsTest, DeletingAWholeCalculationAsksOnceAndHidesTheButtonAgain) {
  addComputed(1, "00101");
  addComputed(2, "00102");
  // The line must be there beforehand, or the count of 0 at the end would prove nothing.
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
  // Both messages are the question, asked once for each press: a deletion that succeeds adds no
  // message of its own.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Obrisati obračun 00002 sa svim stavkama?");
  // The lines, the changes and the header of calculation 2 are gone, and calculation 1 still has
  // one row in each table.
  for (const char* t : {"KAMSTA", "KAMPRO", "KAMOBR"}) {
    EXPECT_EQ(count(t, 2), 0) << t;
    EXPECT_EQ(count(t, 1), 1) << t;
  }
}

TEST_F(CalculationsTest, ADeletionThatFailsLeavesTheWholeCalculation) {
  addComputed(7, "00101");
  // The trigger makes the database refuse to delete the header row alone. Lines and changes could
  // still be deleted by themselves, so finding all three rows afterwards shows that the deletion
  // is one unit.
  fw::threadDatabase().exec("CREATE TRIGGER keep BEFORE DELETE ON KAMOBR BEGIN SELECT RAISE(ABORT,'obračun je zaključan'); END");
  fw::testing::Headless ui;
  ui.on("OBRAČUNI KAMATA").key(bk::List, fw::CtrlD).press(bk::ButtonObrisi).answer(fw::ui::BtnYes).close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The question, then the failure. The second message has to carry the calculation number and the
  // database's own text, so that the user learns which calculation stayed and why.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].text.find("00007"), std::string::npos) << ui.messages[1].text;
  EXPECT_NE(ui.messages[1].text.find("obračun je zaključan"), std::string::npos) << ui.messages[1].text;
  for (const char* t : {"KAMSTA", "KAMPRO", "KAMOBR"}) EXPECT_EQ(count(t, 7), 1) << t;
}

// The Delete key is the other way to delete, with its own question and without the button Ctrl+D
// reveals. It must take the changes and lines along with the header too, and the emptied list
// disables its buttons.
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
