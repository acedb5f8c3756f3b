// The payment-order work from start to end, as a new user does it: the firm's account, a creditor
// with an account, a series, two orders, the total, a query, its HALCOM file and the series print.
#include <fstream>
#include <iterator>
#include <map>

#include "framework/core/keys.h"
#include "framework/report/output.h"
#include "framework/ui/query.h"
#include "payorders/creditors.h"
#include "payorders/debtor_accounts.h"
#include "payorders/ebank_export.h"
#include "payorders/order_form.h"
#include "payorders/orders.h"
#include "payorders/series.h"
#include "payorders/tests/fixture.h"

namespace {

using namespace pavren_test;
namespace bd = pavren::browse_duz_racuni;
namespace bp = pavren::browse_poverioci;
namespace up = pavren::unos_poverioca;
namespace bs = pavren::browse_vir_serije;
namespace us = pavren::unos_serije_vir;
namespace iz = pavren::izrada;
namespace uv = pavren::unos_virmana;
using fw::ui::PreviewChoice;
using fw::ui::QueryForm;
using Rows = std::vector<std::string>;

using WalkTest = PayOrdersTest;

// Pads the expected bank line below, where each text is followed by the blanks that fill its
// field, e.g. the 16 bytes of the creditor's name and blanks(19) make 35.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The ui.on chains only queue up the user's steps and checks; nothing runs until the three browse
// procedures are called near the end, so the chains must stand in the order in which those calls
// open their windows. Each stage feeds the next: the firm's and the creditor's accounts entered
// first are the ones chosen by text in both orders.
TEST_F(WalkTest, FromACreditorToTheBanksFileAndThePrintedSeries) {
  std::map<std::string, fw::report::Document> pdfs;
  // Keeps each printed document in pdfs under its path instead of writing a file; returning true
  // reports success to the caller.
  fw::report::setPdfWriter([&](const fw::report::Document& d, const std::string& path, std::string&) {
    pdfs[path] = d;
    return true;
  });
  fw::testing::Headless ui;
  // The firm's account.
  ui.on("LISTA TEKUCIH RACUNA").key(bd::List, fw::InsertKey).editCell(bd::List, 1, "205-1234567-41")
      .key(bd::List, fw::EnterKey).close();
  // A creditor with an account.
  ui.on("BrowsePoverioci").key(bp::List, fw::InsertKey);
  ui.on("Adding a NAZIVI Record")
      .type(up::Sifra, "201")
      .type(up::Naziv, "Agrohemija Čačak")
      .type(up::Adresa, "Ljubićska 18")
      .type(up::Sediste, "Čačak")
      .type(up::Pib, "104345672")
      .press(up::Ok);
  ui.on("BrowsePoverioci").key(bp::Accounts, fw::InsertKey).editCell(bp::Accounts, 1, "170-3000456-52")
      .key(bp::Accounts, fw::EnterKey).close();
  // A series, its number left empty.
  ui.on("IZABERI SERIJU VIRMANA").key(bs::List, fw::InsertKey);
  ui.on("Record Will Be Added  (New)").type(us::Datum, "5.3.25").type(us::Opis, "Dobavljači, mart").press(us::Ok);
  // The number left empty came out as 00001, and the date typed as 5.3.25 is shown as 05.03.25.
  ui.on("IZABERI SERIJU VIRMANA")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(bs::List).list.cells, (std::vector<Rows>{{"00001", "Dobavljači, mart", "05.03.25", ""}})); })
      .press(bs::ButtonObrada);
  // Two orders: the creditor by a part of the name, then by the lookup button.
  ui.on("LISTA VIRMANA").key(iz::List, fw::InsertKey);
  ui.on("Adding a VIRMANI Record")
      .type(uv::Sh, "221")
      .type(uv::Iznos, "2.500,00")
      .chooseItem(uv::RacRacun, "205-1234567-41")
      .type(uv::S1, "Plaćanje računa RN-117")
      .type(uv::P1, "Agro");
  // No row is picked here, unlike in the second order: after "Agro" is typed, the browse has to
  // open with the matching creditor already current.
  ui.on("BrowsePoverioci").press(bp::Select);
  ui.on("Adding a VIRMANI Record")
      .chooseItem(uv::RpoRacun, "170-3000456-52")
      .type(uv::Mo, "97")
      .type(uv::Pozivo, "44-794")
      .press(uv::Ok);
  ui.on("LISTA VIRMANA").key(iz::List, fw::InsertKey);
  ui.on("Adding a VIRMANI Record")
      .type(uv::Sh, "289")
      .type(uv::Iznos, "750")
      .chooseItem(uv::RacRacun, "205-1234567-41")
      .type(uv::S1, "Avans")
      .press(uv::CallLookup);
  ui.on("BrowsePoverioci").pick(bp::List, 1).press(bp::Select);
  ui.on("Adding a VIRMANI Record").chooseItem(uv::RpoRacun, "170-3000456-52").press(uv::Ok);
  // 2.500,00 + 750,00 = 3.250,00 over two orders; the amount typed as 750 gains its decimals.
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(column(w, iz::List, 4), (Rows{"2.500,00", "750,00"}));
    EXPECT_EQ(w.at(iz::Ukupno).screen, "3.250,00");
    EXPECT_EQ(w.at(iz::Ukvirmana).screen, "2");
  });
  // The orders over 1.000,00, to the HALCOM file.
  ui.press(iz::ButtonUpit);
  ui.on("UPIT").type(QueryForm::entry(5), ">1.000,00").press(QueryForm::OkButton);
  // The query keeps 2.500,00 and drops 750,00, and both the total and the count follow the
  // filtered list. It stays on for the export, which therefore writes one order.
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(iz::Ukupno).screen, "2.500,00");
    EXPECT_EQ(w.at(iz::Ukvirmana).screen, "1");
  });
  ui.press(iz::ButtonHalcom);
  ui.on("IZABERI IME DATOTEKE ZA IZVOZ VIRMANA").type(1, "nalozi.txt").press("?OK");
  ui.on("ExportVir2Halcom").tickToEnd();
  // The series on the order form, to a PDF file.
  ui.on("LISTA VIRMANA").press(iz::ButtonSerija);
  ui.on("IspisVirmanav").tickToEnd();
  ui.answerPreview(PreviewChoice::Pdf);
  ui.answerFile((dir_ / "serija.pdf").string());
  ui.on("LISTA VIRMANA").close();
  ui.on("IZABERI SERIJU VIRMANA").close();

  // These calls play the script, in the same order as its stages; the orders, query, export and
  // print all happen inside the last one.
  BROWSEDUZRACUNI();
  BROWSEPOVERIOCI();
  BROWSEVIRSERIJE();
  // Stops here if the script did not run as queued, since the results below would then mean
  // little.
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Where the orders and the series were written, and nothing else.
  EXPECT_EQ(messageTexts(ui),
            (std::vector<std::string>{"Izvezeno naloga: 1 (ukupno 2.500,00) u datoteku „" + (dir_ / "nalozi.txt").string() + "“.",
                                      "Izveštaj je upisan u PDF datoteku " + (dir_ / "serija.pdf").string() + "."}));

  // Binary mode keeps the "\r\n" at the end of the line as written, so the comparison is byte for
  // byte.
  std::ifstream in(dir_ / "nalozi.txt", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  // One order as a fixed-width line in single-byte Windows-1250, where \xC8 is Č, \xE8 is č and
  // \xE6 is ć. The literals are split after such escapes because a following "a" would be read as
  // another hex digit. Account 170-3000456-52 has its middle part padded with zeros to 13 digits,
  // and 2.500,00 becomes 00000002500 and 00.
  const std::string expected = std::string("170000000300045652") + "Agrohemija \xC8" "a\xE8" "ak" + blanks(19) +
                               "\xC8" "a\xE8" "ak" + blanks(5) + "0" + blanks(25) + "Pla\xE6" "anje ra\xE8" "una RN-117" +
                               blanks(14) + "00000 2" "21" "  " "00000002500" "00" "97" "44-794" + blanks(17) +
                               "050325" "01" "\r\n";
  ASSERT_EQ(expected.size(), pavren::kHalcomLineBytes);  // guards the expectation itself
  EXPECT_EQ(file, expected);

  ASSERT_EQ(pdfs.size(), 1u);
  const auto& [path, pages] = *pdfs.begin();
  EXPECT_EQ(path, (dir_ / "serija.pdf").string());
  ASSERT_EQ(pages.pages.size(), 2u);  // the whole series, whatever the query
  EXPECT_EQ(pages.info.title, "IspisVirmana");
  // The script typed neither P3 nor D1, so this shows that both orders had them filled in: P3
  // equals the creditor's town, and D1 holds 30 characters, ending inside a word. RB numbers the
  // orders 1 and 2.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(RB || ':' || P3 || ':' || D1, ',') FROM VIRMANI"),
            "1:Čačak:Šećerana „Đurđevak“ d.o.o. Čač,2:Čačak:Šećerana „Đurđevak“ d.o.o. Čač");
  // The writer refers to the local pdfs, so it is removed before that map goes out of scope.
  fw::report::setPdfWriter(nullptr);
}

}  // namespace
