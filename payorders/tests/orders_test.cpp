// The order list of a series: its columns, total and count, an empty series, the query and what
// each action covers with a query active, and orders inserted and deleted through the form.
#include "payorders/orders.h"

#include <fstream>
#include <iterator>

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/query.h"
#include "host/dormat/control_number.h"
#include "payorders/ebank_export.h"
#include "payorders/order_form.h"
#include "payorders/tests/fixture.h"

namespace {

using namespace pavren_test;
namespace iz = pavren::izrada;
namespace uv = pavren::unos_virmana;
using fw::ui::BtnYes;
using fw::ui::PreviewChoice;
using fw::ui::QueryForm;
using Rows = std::vector<std::string>;

constexpr std::int16_t kSeries = 4;
constexpr int kQueryIznos = 5;  // the row of VIR:IZNOS in the query form

// The tests first script the window's steps on a Headless ui, then call IZRADA(), which plays
// them; the lambdas given to check() run during that call. What went into the database, the
// previews and the messages is looked at after it returns.
class OrdersTest : public PayOrdersTest {
 protected:
  void SetUp() override {
    PayOrdersTest::SetUp();
    addSeries(kSeries, "Dobavljači, mart");
    // The amounts sit around 1.000,00 on purpose: order 3 is exactly 1000.00 and order 4 is one
    // cent more, so a strict "greater than" query can be told from "greater or equal". Together
    // the four make 247.380,41.
    addOrder(kSeries, {1, "Agrohemija Čačak", 245000.00, "170-3000456-52", "Plaćanje računa RN-117"});
    addOrder(kSeries, {2, "Transport Ćuprija", 380.40, "310-208833-43", "Prevoz robe"});
    addOrder(kSeries, {3, "Žitopromet a.d.", 1000.00, "325-9500012345-43", "Zakup magacina"});
    addOrder(kSeries, {4, "Elektrodistribucija", 1000.01, "840-31547-62", "Struja"});
    // An order of series 5 that must stay out of the list: if the filter by series failed, the
    // count would be 5 and the total 99.999 too high.
    addOrder(kSeries + 1, {1, "Druga serija", 99999, "840-31547-62", "Ne pripada seriji"});
    // IZRADA() takes no argument; it opens on the series held in the SERIJE buffer. The key is set
    // first and the fetch by PO_BROJU then reads the rest of the record, such as the description
    // shown in the heading.
    dormat::SERIJE().BROJ = kSeries;
    ASSERT_EQ(dormat::SERIJE_FM().fetch("PO_BROJU"), fw::Result::Ok);
  }
  static std::string read(const fs::path& p) {
    // Binary mode keeps the bytes as written, since the test compares the file's size with whole
    // lines. A file that can't be opened reads as an empty string, which fails that size check.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(OrdersTest, TheListShowsTheSeriesOrdersWithTheirTotalAndCount) {
  fw::testing::Headless ui;
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(iz::SerBroj).screen, "00004");
    EXPECT_EQ(w.at(iz::SerOpis).screen, "Dobavljači, mart");
    ASSERT_EQ(w.at(iz::List).list.cells.size(), 4u);
    // Rows count from 0, so this is order 2. The order number has no column of its own here; the
    // name comes first.
    EXPECT_EQ(w.at(iz::List).list.cells[1],
              (Rows{"Transport Ćuprija", "310-208833-43", "Prevoz robe", "05.03.25", "380,40"}));
    // 245.000,00 + 380,40 + 1.000,00 + 1.000,01 = 247.380,41.
    EXPECT_EQ(w.at(iz::Ukupno).screen, "247.380,41");
    EXPECT_EQ(w.at(iz::Ukvirmana).screen, "4");
    EXPECT_FALSE(w.at(iz::ButtonHalcom).disabled);
    EXPECT_FALSE(w.at(iz::ButtonOffice).disabled);
  });
  ui.typeInList(iz::List, "3").check([](fw::ui::Window& w) {  // the locator goes by order number
    const auto& ls = w.at(iz::List).list;
    EXPECT_EQ(ls.cells.at(static_cast<std::size_t>(ls.selected)).at(0), "Žitopromet a.d.");
    EXPECT_EQ(w.at(iz::Ukupno).screen, "247.380,41");
  });
  // The header counts columns from 1 and column() from 0, so 5 and 4 are the same amount column.
  // The expected order is by value: sorted as text, 380,40 would come last, after 245.000,00.
  ui.header(iz::List, 5).check([](fw::ui::Window& w) {  // a click on the amount's header sorts by it
    EXPECT_EQ(column(w, iz::List, 4), (Rows{"380,40", "1.000,00", "1.000,01", "245.000,00"}));
  });
  ui.close();
  IZRADA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
}

TEST_F(OrdersTest, AnEmptySeriesHasNoExportsAndBlankTotals) {
  // There is no fetch after this, unlike in SetUp: the window is expected to open on series 9, so
  // the test relies on addSeries leaving the new record in the SERIJE buffer in place of series 4.
  addSeries(9, "Prazna");
  fw::testing::Headless ui;
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_TRUE(w.at(iz::List).list.cells.empty());
    EXPECT_EQ(fw::trim(w.at(iz::Ukupno).screen), "");
    // The count is compared as a number, so the field may show either a blank or a zero.
    EXPECT_EQ(fw::toInt(fw::parse(w.at(iz::Ukvirmana).screen, "n4").value()), 0);
    EXPECT_TRUE(w.at(iz::ButtonHalcom).disabled);
    EXPECT_TRUE(w.at(iz::ButtonOffice).disabled);
    for (const auto& p : w.at(iz::List).list.popup) {
      if (p.text == "HALCOM" || p.text == "OFFICE") {
        EXPECT_TRUE(p.disabled) << p.text;
      }
    }
  });
  // The highlighted-order print of an empty list prints no order of another series.
  ui.press(iz::ButtonJedan);
  ui.on("IspisVirmana1v").tickToEnd();
  ui.on("LISTA VIRMANA").close();
  // Series 4 has an order 1, so a print that trusted this buffer instead of the list's empty
  // selection would produce a page for Agrohemija. The test expects the "no data" message and no
  // preview.
  dormat::VIRMANI().BROJ = kSeries;  // left in the buffer by earlier work
  dormat::VIRMANI().RB = 1;
  IZRADA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.previews.empty());
  EXPECT_EQ(messageTexts(ui), (Rows{"Nema podataka za ispis."}));
}

TEST_F(OrdersTest, TheQueryNarrowsTheTotalsAndTheExportsButNotTheSeriesPrints) {
  fw::testing::Headless ui;
  ui.on("LISTA VIRMANA").press(iz::ButtonUpit);
  // The typed amount uses the local format, but the stored filter is plain: "> 1.000,00" becomes
  // VIR:IZNOS>1000.
  ui.on("UPIT").type(QueryForm::entry(kQueryIznos), "> 1.000,00").press(QueryForm::OkButton);
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(column(w, iz::List, 0), (Rows{"Agrohemija Čačak", "Elektrodistribucija"}));
    // 245.000,00 + 1.000,01; order 3, at exactly 1.000,00, is left out.
    EXPECT_EQ(w.at(iz::Ukupno).screen, "246.000,01");
    EXPECT_EQ(w.at(iz::Ukvirmana).screen, "2");
    EXPECT_EQ(dormat::G().QUERYRESULT.str(), "VIR:IZNOS>1000");
    EXPECT_EQ(w.focus, iz::List);
  });
  // The export: the orders the query leaves.
  ui.press(iz::ButtonHalcom);
  // Only a bare name is typed; the file is expected in the test's own directory, as the message
  // and the read below show.
  ui.on("IZABERI IME DATOTEKE ZA IZVOZ VIRMANA").type(1, "upit.txt").press("?OK");
  ui.on("ExportVir2Halcom").tickToEnd();
  // The series print and the listing: the whole series.
  ui.on("LISTA VIRMANA").press(iz::ButtonSerija);
  ui.on("IspisVirmanav").tickToEnd();
  ui.answerPreview(PreviewChoice::Cancel);
  ui.on("LISTA VIRMANA").press(iz::ButtonSpisak);
  ui.on("IspisTrake").tickToEnd();
  ui.answerPreview(PreviewChoice::Cancel);
  // The highlighted order, with the query active.
  ui.on("LISTA VIRMANA").pick(iz::List, 2).press(iz::ButtonJedan);
  ui.on("IspisVirmana1v").tickToEnd();
  ui.answerPreview(PreviewChoice::Cancel);
  ui.on("LISTA VIRMANA").close();
  IZRADA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Nothing but the word of what went into which file.
  EXPECT_EQ(messageTexts(ui), (std::vector<std::string>{"Izvezeno naloga: 2 (ukupno 246.000,01) u datoteku „" +
                                                         (dir_ / "upit.txt").string() + "“."}));

  const std::string file = read(dir_ / "upit.txt");
  ASSERT_EQ(file.size(), 2 * pavren::kHalcomLineBytes);
  // A line starts with the account as 18 digits: the middle part is padded with zeros to 13 places
  // and the dashes go. 170-3000456-52 becomes 170 0000003000456 52, without the spaces.
  EXPECT_EQ(file.substr(0, 18), "170000000300045652");
  EXPECT_EQ(file.substr(pavren::kHalcomLineBytes, 18), "840000000003154762");
  // A cancelled preview is still recorded, in the order it was shown: the series print, the
  // listing, then the single order.
  ASSERT_EQ(ui.previews.size(), 3u);
  EXPECT_EQ(ui.previews[0].pages.size(), 4u);  // every order of the series, one a page
  EXPECT_EQ(ui.previews[2].pages.size(), 1u);
  bool elektro = false;
  for (const auto* t : ui.previews[2].pages[0].texts()) elektro = elektro || t->text == "Elektrodistribucija";
  EXPECT_TRUE(elektro);
  EXPECT_EQ(dormat::G().QUERYRESULT.str(), "VIR:IZNOS>1000");  // kept after the window closed
}

TEST_F(OrdersTest, OrdersAreEnteredAndDeletedThroughTheForm) {
  // The form picks the payee and both accounts from stored records, so the partner, its account
  // and the payer's own account must exist before the script runs.
  addPartner("00203", "Elektrodistribucija", "Dositejeva 21", "Kraljevo");
  addAccount("00203", "840-31547-62");
  addOwnAccount("205-1234567-41");
  fw::testing::Headless ui;
  ui.on("LISTA VIRMANA").key(iz::List, fw::InsertKey);
  ui.on("Adding a VIRMANI Record")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uv::Broj).screen, "00004"); })  // the series of the list
      .type(uv::Iznos, "2500")
      .chooseItem(uv::RacRacun, "205-1234567-41")
      .type(uv::S1, "Struja za april")
      .type(uv::P1, "Elektrodistribucija")
      .chooseItem(uv::RpoRacun, "840-31547-62")
      .check([](fw::ui::Window& w) {  // a Treasury account: its payment code and model
        EXPECT_EQ(w.at(uv::Sh).screen, "253");
        EXPECT_EQ(w.at(uv::Mo).screen, "97");
      })
      .type(uv::Pozivo, *dormat::model97Reference("2025-04"))
      .press(uv::Ok);
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(iz::Ukvirmana).screen, "5");
    // 247.380,41 + 2.500,00: the totals are worked out again once the form has saved.
    EXPECT_EQ(w.at(iz::Ukupno).screen, "249.880,41");
    const auto& ls = w.at(iz::List).list;
    EXPECT_EQ(ls.cells.at(static_cast<std::size_t>(ls.selected)).at(2), "Struja za april");  // the list stands on it
  });
  // Row 2 is order 2, the list being in order of number. Five orders less one gives the count of 4
  // checked next.
  ui.pick(iz::List, 2).key(iz::List, fw::DeleteKey).answer(BtnYes);
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) { EXPECT_EQ(w.at(iz::Ukvirmana).screen, "4"); }).close();
  IZRADA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The new order took number 5, after the highest one, and keeps it: deleting order 2 leaves a
  // gap and does not renumber the rest.
  EXPECT_EQ(text("SELECT S1 FROM VIRMANI WHERE BROJ=4 AND RB=5"), "Struja za april");
  EXPECT_EQ(number("SELECT COUNT(*) FROM VIRMANI WHERE BROJ=4 AND RB=2"), 0);
}

}  // namespace
