// The series list and form: numbering as the highest number plus one, a typed number that is
// taken, a number given anew when another user took it first, the titles, the sort tabs and
// locators, the way into the orders, and a delete that names the orders that go with the series.
#include "payorders/series.h"

#include "framework/core/keys.h"
#include "payorders/exports.h"
#include "payorders/orders.h"
#include "payorders/tests/fixture.h"

namespace {

using namespace pavren_test;
namespace bs = pavren::browse_vir_serije;
namespace us = pavren::unos_serije_vir;
namespace iz = pavren::izrada;
using fw::ui::BtnNo;
using fw::ui::BtnYes;
using Rows = std::vector<std::string>;

using SeriesTest = PayOrdersTest;

// Reads the numbers straight from the table, past the form and the list, in ascending order, so
// that the expected lists can be written sorted. An empty table gives an empty vector.
std::vector<std::int64_t> seriesNumbers() {
  std::vector<std::int64_t> out;
  auto st = fw::threadDatabase().prepare("SELECT BROJ FROM SERIJE ORDER BY BROJ");
  while (st->step()) out.push_back(fw::toInt(st->column(0)));
  return out;
}

TEST_F(SeriesTest, ANewSeriesTakesTheHighestNumberPlusOneOrTheNumberTyped) {
  // One row is one run of the form on a table holding just the existing numbers. A message means
  // that the number was refused and nothing saved, so after then equals existing; the checks below
  // derive the response and the row count from message alone.
  struct Case {
    const char* name;
    std::vector<std::int16_t> existing;
    const char* typed;  // null: the number is left empty
    std::vector<std::int64_t> after;
    const char* message;  // null: none
    int focus = 0;        // where the focus goes back to after a refused number
  };
  // With 1, 2 and 7 present an empty number gives 8, not the free 3, while a typed 5 may fill the
  // gap. 32767 is the largest value of a 16-bit signed number: 40000 typed is beyond it, and a
  // series 32767 leaves no number to give. That last row names no focus, so none is checked.
  const Case cases[] = {
      {"the first series", {}, nullptr, {1}, nullptr},
      {"after the highest, lower numbers free", {1, 2, 7}, nullptr, {1, 2, 7, 8}, nullptr},
      {"a free number typed", {1, 2, 7}, "5", {1, 2, 5, 7}, nullptr},
      {"a taken number typed", {1, 2, 7}, "7", {1, 2, 7}, "Serija sa tim rednim brojem već postoji!", us::Cancel},
      {"a number beyond what a series can have", {1}, "40000", {1}, "Broj serije može biti najviše 32767.", us::Broj},
      {"after the highest a series can have", {32767}, nullptr, {32767},
       "Serija broj 32767 već postoji, a veći broj serija ne može da ima. Serija nije sačuvana."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the series of the previous one must go first, or the
    // highest number would be wrong.
    fw::execute(fw::threadDatabase(), "DELETE FROM SERIJE");
    for (std::int16_t n : c.existing) addSeries(n, "postojeća");
    fw::testing::Headless ui;
    ui.on("Record Will Be Added  (New)");
    if (c.typed) ui.type(us::Broj, c.typed);
    ui.type(us::Datum, "5.3.25").type(us::Opis, "Plaćanja, mart").press(us::Ok);
    if (c.message) {
      if (c.focus) ui.check([&](fw::ui::Window& w) { EXPECT_EQ(w.focus, c.focus); });
      // A refused OK leaves the form open, and the script has to cancel it for UNOSSERIJEVIR() to
      // return. That is why the refused cases answer RESP_CANCELLED.
      ui.press(us::Cancel);
    }
    // An insert starts from the buffer, so it is cleared to keep values of the previous case from
    // showing up in the new record.
    dormat::SERIJE_DEF().clear();
    request(fw::REQ_INSERT);
    UNOSSERIJEVIR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(seriesNumbers(), c.after);
    EXPECT_EQ(messageTexts(ui), c.message ? Rows{c.message} : Rows{});
    EXPECT_EQ(response(), c.message ? fw::RESP_CANCELLED : fw::RESP_COMPLETED);
    // The description is one that the existing series don't have, so it finds the row this run
    // saved, whatever number it got.
    EXPECT_EQ(number("SELECT COUNT(*) FROM SERIJE WHERE OPIS='Plaćanja, mart'"), c.message ? 0 : 1);
    if (!c.message) {
      // The typed 5.3.25 must be stored as the same day number as kToday, which is 5 March 2025.
      EXPECT_EQ(number("SELECT DATUM FROM SERIJE WHERE OPIS='Plaćanja, mart'"), kToday);
    }
  }
}

// The form gave the series number 3, the write failed, and meanwhile another user saved a series 3:
// the next OK gives it number 4 instead of refusing it.
TEST_F(SeriesTest, ANumberTheFormGaveThatAnotherUserTookIsGivenAnew) {
  addSeries(1, "prva");
  addSeries(2, "druga");
  fw::testing::Headless ui;
  // The script finds a window by its procedure name here and by its title in the test above; both
  // reach the same form.
  ui.on("UnosSerijeVir")
      .type(us::Opis, "Moja")
      .check([](fw::ui::Window&) { fw::execute(fw::threadDatabase(), "PRAGMA query_only=1"); })
      .press(us::Ok)
      .check([](fw::ui::Window& w) {
        // The number given, 2 + 1, stays in the form after the failed write. The second OK must
        // tell it from a typed one: a typed number that is taken gets a message, a given one is
        // replaced.
        EXPECT_EQ(w.at(us::Broj).screen, "00003");
        // Writes must be back on before the insert that plays the other user, as both go through
        // the same connection.
        fw::execute(fw::threadDatabase(), "PRAGMA query_only=0");
        fw::execute(fw::threadDatabase(), "INSERT INTO SERIJE (BROJ, DATUM, OPIS) VALUES (3, 0, 'tuđa')");
      })
      .press(us::Ok);
  dormat::SERIJE_DEF().clear();
  request(fw::REQ_INSERT);
  UNOSSERIJEVIR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
  // Both rows must be there: the other user's series 3 untouched, and this one saved after the new
  // highest number, 3 + 1.
  EXPECT_EQ(text("SELECT OPIS FROM SERIJE WHERE BROJ=4"), "Moja");
  EXPECT_EQ(text("SELECT OPIS FROM SERIJE WHERE BROJ=3"), "tuđa");
  ASSERT_EQ(ui.messages.size(), 1u);  // the failed write, and nothing about the number
  // Only the start of the matter is compared, since the message may carry more than this phrase.
  EXPECT_NE(ui.messages[0].text.find("Upis nije uspeo (serija virmana)"), std::string::npos) << ui.messages[0].text;
}

TEST_F(SeriesTest, TheTitleNamesTheRequestAndTheSeries) {
  addSeries(3, "Porezi");
  struct Case {
    std::uint8_t request;
    const char* title;
  };
  for (const Case& c : {Case{fw::REQ_INSERT, "Record Will Be Added  (New)"}, Case{fw::REQ_CHANGE, "Record Will Be Changed  (3)"},
                        Case{fw::REQ_VIEW, "View Record"}}) {
    fw::testing::Headless ui;
    ui.on("UnosSerijeVir").check([&](fw::ui::Window& w) {
      EXPECT_EQ(w.title, c.title);
      // The number is skipped by the Tab order in each of the three requests, while the
      // description is closed to typing only when viewing.
      EXPECT_TRUE(w.control(us::Broj).has(fw::ui::Skip));
      EXPECT_EQ(w.at(us::Opis).readOnly, c.request == fw::REQ_VIEW);
    });
    ui.press(us::Cancel);
    dormat::SERIJE().BROJ = 3;
    // Change and view work on the record in the buffer, so series 3 is fetched before each round.
    // The insert round clears it again, so that the form starts blank.
    ASSERT_EQ(dormat::SERIJE_FM().fetch("PO_BROJU"), fw::Result::Ok);
    if (c.request == fw::REQ_INSERT) dormat::SERIJE_DEF().clear();
    request(c.request);
    UNOSSERIJEVIR();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
}

TEST_F(SeriesTest, TheListSortsByTabLocatesByTypingAndOpensTheOrdersOfTheHighlightedSeries) {
  // Added out of order on purpose. The list must sort by number, giving 2, 7, 10.
  addSeries(2, "režija, april");
  addSeries(10, "Dobavljači, februar");
  addSeries(7, "porezi i doprinosi");
  addOrder(7, {1, "Poreska uprava", 56000});
  fw::testing::Headless ui;
  ui.on("IZABERI SERIJU VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(column(w, bs::List, 0), (Rows{"00002", "00007", "00010"}));
    EXPECT_FALSE(w.at(bs::ButtonObrada).disabled);
  });
  // With the number tab on top, typing looks for a number; after the change of tab below, the same
  // typing looks in the descriptions.
  ui.typeInList(bs::List, "7").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(bs::List).list.cells.at(static_cast<std::size_t>(w.at(bs::List).list.selected)).at(0), "00007");
  });
  ui.tab(bs::CurrentTab, bs::TabOpis).check([](fw::ui::Window& w) {
    // Column 1 is the description. The rows now stand as series 10, 7, 2.
    EXPECT_EQ(column(w, bs::List, 1), (Rows{"Dobavljači, februar", "porezi i doprinosi", "režija, april"}));
  });
  ui.typeInList(bs::List, "R").check([](fw::ui::Window& w) {  // any case
    EXPECT_EQ(w.at(bs::List).list.cells.at(static_cast<std::size_t>(w.at(bs::List).list.selected)).at(1), "režija, april");
  });
  // Row 2 under the description tab is series 7, the only one with an order. The orders window has
  // to open on it, which the heading and the single row confirm.
  ui.pick(bs::List, 2).popup(bs::List, "OBRADA VIRMANA");
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(iz::SerBroj).screen, "00007");
    EXPECT_EQ(column(w, iz::List, 0), (Rows{"Poreska uprava"}));
  });
  ui.close();
  // Closing the orders comes back to the series list with the focus on its rows, ready for the
  // next key.
  ui.on("IZABERI SERIJU VIRMANA").check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, bs::List); }).close();
  BROWSEVIRSERIJE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
}

TEST_F(SeriesTest, AnEmptyListHasNoWayIntoOrders) {
  fw::testing::Headless ui;
  ui.on("IZABERI SERIJU VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_TRUE(w.at(bs::ButtonObrada).disabled);
    for (const auto& p : w.at(bs::List).list.popup) {
      if (p.text == "OBRADA VIRMANA") {
        EXPECT_TRUE(p.disabled);
      }
    }
  });
  ui.press(bs::ButtonObrada).close();  // a disabled button does nothing
  BROWSEVIRSERIJE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Only the series list was opened, so the press did not reach the orders window.
  EXPECT_EQ(ui.opened, (Rows{"IZABERI SERIJU VIRMANA"}));
}

TEST_F(SeriesTest, DeletingASeriesNamesTheOrdersThatGoWithIt) {
  addSeries(1, "Dobavljači");
  addSeries(2, "Porezi");
  // Five orders in series 1 and one in series 2: the message has to count 5, not 6, and the delete
  // must leave the order of series 2 alone.
  for (std::int16_t rb : {1, 2, 3, 4, 5}) addOrder(1, {rb, "Dobavljač", 100.0 * rb});
  addOrder(2, {1, "Poreska uprava", 56000});
  struct Case {
    unsigned answer;
    std::vector<std::int64_t> series;
    std::int64_t orders;
  };
  // No comes first because it changes nothing, which leaves the same data for Yes. After No there
  // are still 6 orders; after Yes, 1.
  for (const Case& c : {Case{BtnNo, {1, 2}, 6}, Case{BtnYes, {2}, 1}}) {
    fw::testing::Headless ui;
    ui.on("IZABERI SERIJU VIRMANA").pick(bs::List, 1).key(bs::List, fw::DeleteKey).answer(c.answer).close();
    BROWSEVIRSERIJE();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(messageTexts(ui), (Rows{"Serija 00001 „Dobavljači“ ima 5 naloga. Brisanjem se brišu i oni.\n\nDa li "
                                      "zaista želite da obrišete seriju 00001?"}));
    // The default button is No, so that a stray Enter does not delete a series with its orders.
    EXPECT_EQ(ui.messages.at(0).defaultButton, BtnNo);
    EXPECT_EQ(seriesNumbers(), c.series);
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI"), c.orders);
  }
}

// A series that went to the bank names its exports too, which its delete takes along.
TEST_F(SeriesTest, DeletingAnExportedSeriesNamesItsExports) {
  addSeries(2, "Porezi");
  addOrder(2, {1, "Poreska uprava", 56000});
  // The export is recorded directly, without writing a file; the delete only needs the record to
  // exist.
  ASSERT_TRUE(pavren::recordExport(2, "HALCOM", "/tmp/porezi.txt", 1, 56000));
  fw::testing::Headless ui;
  ui.on("IZABERI SERIJU VIRMANA").pick(bs::List, 1).key(bs::List, fw::DeleteKey).answer(BtnYes).close();
  BROWSEVIRSERIJE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // What goes along is named in one line for the orders and one for the exports, followed by a
  // single question. The wording follows the count: "1 nalog" with "briše i on" here, "5 naloga"
  // with "brišu i oni" in the test above.
  EXPECT_EQ(messageTexts(ui), (Rows{"Serija 00002 „Porezi“ ima 1 nalog. Brisanjem se briše i on.\nSerija 00002 „Porezi“ ima 1 "
                                    "izvoz. Brisanjem se briše i on.\n\nDa li zaista želite da obrišete seriju 00002?"}));
  EXPECT_EQ(number("SELECT COUNT(*) FROM IZVOZI"), 0);
}

TEST_F(SeriesTest, AScratchTableThatCannotBeMadeIsReportedWithTheProcedureAndTheFormDoesNotOpen) {
  fw::CaptureSink sink;
  // The errors go to a local sink so that the procedure name can be checked as well as the text.
  // The sink lives only in this test, so the fixture's own must be set again before the test ends.
  pavren::errors().setSink(&sink);
  // Making the scratch table is a write too, so it fails while query_only is on.
  fw::execute(fw::threadDatabase(), "PRAGMA query_only=1");
  fw::testing::Headless ui;
  request(fw::REQ_INSERT);
  UNOSSERIJEVIR();
  // Both settings are put back before the first ASSERT, which would leave the function at once and
  // keep the connection read-only and the sink pointing at a dead local.
  fw::execute(fw::threadDatabase(), "PRAGMA query_only=0");
  pavren::errors().setSink(&boxes_);
  EXPECT_TRUE(ui.ok()) << ui.report();
  // The failure comes before the window: nothing was opened, and the caller gets RESP_CANCELLED as
  // if the user had given up.
  EXPECT_TRUE(ui.opened.empty());
  EXPECT_EQ(response(), fw::RESP_CANCELLED);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].procedure, "UnosSerijeVir");
  // rfind from position 0 tests the beginning of the text only. The table's name goes on after the
  // prefix, and that part is not fixed here.
  EXPECT_EQ(sink.messages[0].text.rfind("Pomoćna tabela za brojeve (zzz_ainc_otp_", 0), 0u) << sink.messages[0].text;
  EXPECT_NE(sink.messages[0].text.find("ne može da se napravi"), std::string::npos);
}

// The orders of a series carry its number: a series with orders keeps its number, one without
// may take another.
TEST_F(SeriesTest, ASeriesWithOrdersKeepsItsNumber) {
  addSeries(1, "S nalozima");
  addSeries(2, "Prazna");
  addOrder(1, {1, "Dobavljač", 10});
  addOrder(1, {2, "Dobavljač", 20});
  struct Case {
    std::int16_t series;
    const char* typed;
    std::vector<std::int64_t> after;
    const char* message;
  };
  // Both cases type the free number 9, so the only difference is the orders: series 1 has two and
  // is refused, series 2 has none and becomes 9. The refused case changes nothing, so the second
  // starts from the same data.
  const Case cases[] = {
      {1, "9", {1, 2}, "Serija 00001 ima 2 naloga; njen broj ne može da se promeni dok ih ima."},
      {2, "9", {1, 9}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    fw::testing::Headless ui;
    ui.on("UnosSerijeVir").type(us::Broj, c.typed).press(us::Ok);
    // The refusal keeps the form open with the focus on the number, the field to put right.
    if (c.message) ui.on("UnosSerijeVir").check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, us::Broj); }).press(us::Cancel);
    dormat::SERIJE().BROJ = c.series;
    ASSERT_EQ(dormat::SERIJE_FM().fetch("PO_BROJU"), fw::Result::Ok);
    request(fw::REQ_CHANGE);
    UNOSSERIJEVIR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(seriesNumbers(), c.after);
    EXPECT_EQ(messageTexts(ui), c.message ? Rows{c.message} : Rows{});
    // Checked after each case: the two orders must still be under series 1, so neither the refusal
    // nor the other series' change moved them.
    EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI WHERE BROJ=1"), 2);
  }
}

// The list says when each series went to the bank last, and in which layout.
TEST_F(SeriesTest, TheListShowsWhenEachSeriesWasExported) {
  addSeries(1, "Dobavljači");
  addSeries(2, "Režije");
  addSeries(3, "Porezi");
  // An export is dated with the current day, so the clock is set back three days for the older one
  // and forward again for the rest.
  fw::setTodayOverride(kToday - 3);
  ASSERT_TRUE(pavren::recordExport(1, "OFFICE", "/tmp/a.txt", 2, 100));
  fw::setTodayOverride(kToday);
  ASSERT_TRUE(pavren::recordExport(1, "HALCOM", "/tmp/b.txt", 2, 100));  // the last one counts
  ASSERT_TRUE(pavren::recordExport(3, "OFFICE", "/tmp/c.txt", 1, 50));
  fw::testing::Headless ui;
  ui.on("IZABERI SERIJU VIRMANA")
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, bs::List, 3), (Rows{"05.03.25 HALCOM", "", "05.03.25 OFFICE"})); })
      .close();
  BROWSEVIRSERIJE();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

// KOPIRAJ SERIJU: a new series with the orders of the highlighted one and the value date given.
TEST_F(SeriesTest, ACopyOfASeriesHasItsOrdersWithTheValueDateGiven) {
  addSeries(3, "Kirija i režije, mart", fw::dayFromDate(2025, 3, 1));
  addSeries(5, "Porezi", fw::dayFromDate(2025, 3, 10));
  addOrder(3, {1, "Zakupodavac", 45000});
  addOrder(3, {2, "Elektrodistribucija", 9800.5});
  // The second pays an invoice of the ledger: the copy pays none.
  fw::execute(fw::threadDatabase(), "UPDATE VIRMANI SET SINTETIKA='435', ANALITIKA='00203', VRSTAVEZE='1', "
                                    "VEZA='200047001', QRSVRHA='Struja mart' WHERE BROJ=3 AND RB=2");
  struct Case {
    const char* name;
    const char* date;  // null: cancelled
    const char* opis;  // null: the proposed one
    std::vector<std::int64_t> series;
    const char* message;
  };
  // The copying case stands last: the first two leave series 3 and 5 as they were, and the checks
  // after the loop read the series 6 that it makes. The number follows the highest, 5 + 1, not the
  // series copied.
  const std::vector<Case> cases = {
      {"cancelled", nullptr, nullptr, {3, 5}, nullptr},
      {"no date", "", nullptr, {3, 5}, "Upišite datum valute naloga nove serije."},
      {"the next month", "1.4.25", "Kirija i režije, april", {3, 5, 6}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    ui.on("IZABERI SERIJU VIRMANA").pick(bs::List, 1).press(bs::ButtonKopiraj);
    ui.on("KOPIRANJE SERIJE VIRMANA").check([](fw::ui::Window& w) {
      EXPECT_EQ(w.at(pavren::kopiraj_seriju_vir::Datum).screen, "05.03.2025");  // today
      EXPECT_EQ(w.at(pavren::kopiraj_seriju_vir::Opis).screen, "Kirija i režije, mart");
    });
    if (!c.date) {
      ui.press(pavren::kopiraj_seriju_vir::Cancel);
    } else {
      ui.type(pavren::kopiraj_seriju_vir::Datum, c.date);
      if (c.opis) ui.type(pavren::kopiraj_seriju_vir::Opis, c.opis);
      ui.press(pavren::kopiraj_seriju_vir::Ok);
      // Without a date the window stays open after OK, so the script has to cancel it.
      if (c.message) ui.on("KOPIRANJE SERIJE VIRMANA").press(pavren::kopiraj_seriju_vir::Cancel);
    }
    ui.on("IZABERI SERIJU VIRMANA")
        .check([&](fw::ui::Window& w) {
          const auto& l = w.at(bs::List).list;
          // Three expected series mean that a copy was made, and the list must then stand on it.
          // Otherwise the highlight stays on series 3, where it was.
          EXPECT_EQ(l.cells.at(static_cast<std::size_t>(l.selected)).at(0), c.series.size() == 3 ? "00006" : "00003");
        })
        .close();
    BROWSEVIRSERIJE();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(seriesNumbers(), c.series);
    EXPECT_EQ(messageTexts(ui), c.message ? Rows{c.message} : Rows{});
  }
  EXPECT_EQ(text("SELECT OPIS FROM SERIJE WHERE BROJ=6"), "Kirija i režije, april");
  // The new series takes the value date as its own date too, not the 1 March of the series copied.
  EXPECT_EQ(number("SELECT DATUM FROM SERIJE WHERE BROJ=6"), fw::dayFromDate(2025, 4, 1));
  // One string holds both copied orders. The inner SELECT puts them in order of RB. In SQLite a
  // NULL in one part makes the whole joined text NULL, and GROUP_CONCAT skips it, so the empty
  // ends also show that VEZA is blank, not NULL.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(RB || ':' || P1 || ':' || IZNOS || ':' || RACUNP || ':' || S1 || ':' || QRSVRHA || "
                 "':' || VEZA, ',') FROM (SELECT * FROM VIRMANI WHERE BROJ=6 ORDER BY RB)"),
            "1:Zakupodavac:45000.0:160-245588-27:Račun::,2:Elektrodistribucija:9800.5:160-245588-27:Račun:Struja mart:");
  // Both copies carry 1 April as value date, while the next check finds the two originals still on
  // their own date.
  EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI WHERE BROJ=6 AND DATUMV=?", {std::int64_t{fw::dayFromDate(2025, 4, 1)}}), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI WHERE BROJ=3 AND DATUMV=?", {std::int64_t{kToday}}), 2);  // as they were
}

}  // namespace
