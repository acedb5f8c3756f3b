// NOVI OBRAČUNI from the calculations list: the account, the date, the rate type and the method
// asked for, one calculation of the whole card per partner with a debt made in a progress window,
// and the list showing the new calculations until SVI OBRAČUNI shows them all again.
#include "framework/core/keys.h"
#include "framework/testing/headless.h"
#include "interest/calculations.h"
#include "interest/engine.h"
#include "interest/new_calculations.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace bk = tolvex::browse_kamobr;
namespace no = tolvex::novi_obracuni;

class NewCalculationsTest : public testing_support::LedgerTest {};

TEST_F(NewCalculationsTest, ADebtorsCardsBecomeCalculationsInOneRunAndTheListShowsThem) {
  // With number 1 already taken, the run has to hand out 00002. It also gives the list an older
  // row to hide until SVI OBRAČUNI is pressed.
  addHeader(1, day(30, 6, 2023));  // an earlier calculation
  fw::testing::Headless ui;
  // The ui.on steps are only a script. No window opens until BROWSEKAMOBR() below plays the steps
  // in this order, so a step added here must match the order in which the windows appear.
  ui.on("OBRAČUNI KAMATA").press(bk::ButtonNovi);
  ui.on("NOVI OBRAČUNI")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(no::Vk).screen, "01");
        EXPECT_EQ(w.at(no::Metod).choice, no::MetodProst);
      })
      .type(no::Konto, "201")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(no::KontoNaziv).screen, "Kupci u zemlji"); })
      .type(no::Datum, "31.5.2023")
      .choose(no::Metod, no::MetodUplate)
      .type(no::Prihod, "662")
      .press(no::Ok);
  // 00101 owes 106.860,50 on the day; 00102 has overpaid.
  ui.answer(fw::ui::BtnYes);
  // The calculations are made while this window ticks. The list returns to the front after the run
  // has been ticked to its end.
  ui.on("OBRAČUNI U IZRADI...").tickToEnd();
  ui.on("OBRAČUNI KAMATA")
      .check([](fw::ui::Window& w) {
        // One row: 00102 has no debt and gets no calculation, and 00001 is hidden because it does
        // not belong to this run.
        EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"00002"}));
        EXPECT_EQ(column(w, bk::List, 3), (std::vector<std::string>{"00101"}));
        EXPECT_FALSE(w.at(bk::ButtonSvi).hidden);
        EXPECT_EQ(w.status.at(0), "Novi obračuni 00002 do 00002 (1)");
      })
      .press(bk::ButtonSvi)
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"00001", "00002"}));
        EXPECT_TRUE(w.at(bk::ButtonSvi).hidden);
      })
      .close();
  BROWSEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // One message is the question before the run and the other the result after it. The question is
  // compared whole, the result by the parts that carry numbers.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "Napraviti obračune na dan 31.05.23 za komitente konta 201 sa dugom? Komitenata sa dugom: 1, bez duga: 1.");
  EXPECT_NE(ui.messages[1].text.find("Napravljeno je obračuna: 1 (00002 do 00002)"), std::string::npos) << ui.messages[1].text;
  EXPECT_NE(ui.messages[1].text.find("Komitenata bez duga: 1."), std::string::npos) << ui.messages[1].text;
  loadHeader(2);
  const auto& h = dormat::KAMOBR();
  EXPECT_EQ(h.DATUM, day(31, 5, 2023));
  EXPECT_EQ(h.KONF, tolvex::kInterestFirst);
  EXPECT_EQ(h.KNJIZI, 1);
  EXPECT_EQ(h.SINPRI.str(), "662");
  EXPECT_EQ(h.OPIS.str(), "Kartica od 10.01.23");  // the partner's first posting
  EXPECT_GT(h.KAMATA, 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMPRO WHERE BROJ=2"), 4);  // two invoices and two payments to the day
}

TEST_F(NewCalculationsTest, TheWindowRefusesWhatCannotMakeACalculation) {
  // A case is what goes into the entries, the exact refusal, and the entry that must hold the
  // focus afterwards.
  struct Case {
    const char* konto;
    const char* datum;
    const char* od;
    const char* says;
    int focus;
  };
  const Case cases[] = {
      {"", "31.5.2023", "", "Konto je obavezan.", no::Konto},
      {"299", "31.5.2023", "", "Konto 299 ne postoji.", no::Konto},
      {"201", "31.5.2023", "1.6.2023",
       "Datum Od (01.06.23) je posle datuma obračuna (31.05.23): sa kartice ne bi bila preuzeta nijedna stavka.", no::Od},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    fw::testing::Headless ui;
    ui.on("OBRAČUNI KAMATA").press(bk::ButtonNovi);
    ui.on("NOVI OBRAČUNI").type(no::Konto, c.konto).type(no::Datum, c.datum);
    // Without a date in the case the entry is left untouched, which differs from typing an empty
    // text into it.
    if (*c.od) ui.type(no::Od, c.od);
    // The focus is read before Cancel, while the refused window is still open.
    ui.press(no::Ok).check([&](fw::ui::Window& w) { EXPECT_EQ(w.focus, c.focus); }).press(no::Cancel);
    ui.on("OBRAČUNI KAMATA").close();
    BROWSEKAMOBR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, c.says);
    // No header is added in this test, so any row here would come from a refused request.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR"), 0);
  }
}

}  // namespace
