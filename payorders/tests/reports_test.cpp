// Payment orders on the transfer-order form and the listing of a series, looked at on the pages
// the preview gets.
#include "payorders/reports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/module.h"
#include "payorders/tests/module_fixture.h"

namespace {

namespace fs = std::filesystem;
using fw::report::Document;
using fw::report::Page;
using fw::report::TextItem;
using fw::ui::PreviewChoice;

// Coordinates are in millimetres and are compared with a tolerance, because they come from
// floating-point sums. The first match wins, and nullptr means that nothing starts at that point.
// The pointer refers to an item of the page and is good only as long as the page is.
const TextItem* at(const Page& p, double x, double y) {
  for (const TextItem* t : p.texts())
    if (std::abs(t->x - x) < 1e-6 && std::abs(t->y - y) < 1e-6) return t;
  return nullptr;
}
std::string textAt(const Page& p, double x, double y) {
  const TextItem* t = at(p, x, y);
  return t ? t->text : "<none>";
}
// The whole text has to match, not a part of it.
const TextItem* find(const Page& p, const std::string& s) {
  for (const TextItem* t : p.texts())
    if (t->text == s) return t;
  return nullptr;
}

// Each test gets its own database in memory, so orders never carry over from one test to the next.
// The module's settings are kept in a file and do carry over.
class PayOrderReportsTest : public pavren_test::ModuleTest {
 protected:
  void SetUp() override {
    openModule(fw::openSqlite(":memory:"), "pavren-reports");
    // The preview's settings go to the module's settings file in the current folder.
    dormat::Globals& g = dormat::G();
    g.GLOBALREQUEST = fw::REQ_NONE;
    g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
    g.ADRESA = "Žička 12";
    g.MESTO = "Čačak";
  }
  void TearDown() override {
    closeModule();
  }
  // The buffer is cleared first so that no field of an earlier record slips into this one. After
  // the insert it still holds the new series, which matters to the reports, as they start from
  // what the buffers hold.
  static void addSeries(std::int16_t broj, const char* opis, fw::DayNumber datum) {
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = broj;
    dormat::SERIJE().OPIS = opis;
    dormat::SERIJE().DATUM = datum;
    ASSERT_EQ(dormat::SERIJE_FM().insert(), fw::Result::Ok);
  }
  // The texts are built from rb, so a page shows which order it belongs to: rb 2 gives "Primalac
  // 2" and account 205-0000000000102-11. The defaults of 0 for sh and mz and "" for hitno stand
  // for boxes left blank on the form.
  static void addOrder(std::int16_t broj, std::int16_t rb, double iznos, const char* hitno = "", std::int16_t sh = 0,
                       std::int16_t mz = 0) {
    dormat::VIRMANI_DEF().clear();
    auto& v = dormat::VIRMANI();
    v.BROJ = broj;
    v.RB = rb;
    v.D1 = "Šećerana „Đurđevak“ d.o.o.";
    v.D2 = "Žička 12";
    v.D3 = "Čačak";
    v.S1 = "Račun " + std::to_string(rb);
    v.P1 = "Primalac " + std::to_string(rb);
    v.P2 = "Njegoševa " + std::to_string(rb);
    v.P3 = "Šabac";
    v.SH = sh;
    v.VALUTA = "RSD";
    v.IZNOS = iznos;
    v.RACUND = "160-0000000123456-78";
    v.MZ = mz;
    v.POZIVZ = "";
    v.RACUNP = "205-0000000000" + std::to_string(100 + rb) + "-11";
    v.MO = 97;
    v.POZIVO = "12-345-" + std::to_string(rb);
    v.DATUMV = fw::dayFromDate(2024, 3, 5);
    v.HITNO = hitno;
    ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  }
};

// The body of the form starts 9 mm from the left and 4 mm from the top of the sheet.
constexpr double kX = 9, kY = 4;

// The orders go in as 3, 1, 2 with one of series 8 between them, so pages 1, 2, 3 can come only
// from reading by key and stopping at the series.
TEST_F(PayOrderReportsTest, ASeriesPrintsOneFormPerOrderInKeyOrder) {
  addOrder(7, 3, 300);
  addOrder(7, 1, 1234567.5, "", 289, 97);
  addOrder(8, 1, 999);  // another series
  addOrder(7, 2, 0, "X");
  dormat::VIRMANI().BROJ = 7;  // the highlighted order's series
  // Standing on order 2 must not shorten the print: the first page is still order 1.
  dormat::VIRMANI().RB = 2;
  fw::testing::Headless ui;
  // The progress window is checked before the first tick, while it is still at 0%. Then tickToEnd
  // drives the report until it is done.
  ui.on("IspisVirmanav")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.title, "Progress...");
        EXPECT_EQ(w.at(3).text, "0% Completed");
      })
      .tickToEnd();
  ui.answerPreview(PreviewChoice::Cancel);
  ISPISVIRMANAV();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.targetChoices.empty());  // the preview offers the targets
  ASSERT_EQ(ui.previews.size(), 1u);
  const Document& d = ui.previews[0];
  // Fatal, because the loop and the checks after it index three pages.
  ASSERT_EQ(d.pages.size(), 3u);
  EXPECT_EQ(ui.previewSettings[0].maximized, true);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Page& p = d.pages[i];
    // The sheet is 8.1 by 3.9 inches: 8.1 * 25.4 = 205.74 and 3.9 * 25.4 = 99.06.
    EXPECT_NEAR(p.width, 205.74, 1e-9);
    EXPECT_NEAR(p.height, 99.06, 1e-9);
    EXPECT_EQ(textAt(p, kX + 8, kY + 52), "Primalac " + std::to_string(i + 1));  // VIR:P1
    EXPECT_EQ(textAt(p, kX + 88, kY + 75), "05.03.2024");                      // the value date, four digits
    EXPECT_EQ(textAt(p, kX + 132, kY + 1), "NALOG ZA PRENOS");
    EXPECT_EQ(at(p, kX + 132, kY + 1)->font, (fw::report::Font{"Arial", 12, true}));
    EXPECT_NE(find(p, "obrazac br. 3"), nullptr);
    // The debtor's lines: name, place, address.
    EXPECT_EQ(textAt(p, kX + 8, kY + 10), "Šećerana „Đurđevak“ d.o.o.");
    EXPECT_EQ(textAt(p, kX + 8, kY + 14), "Čačak");
    EXPECT_EQ(textAt(p, kX + 8, kY + 18), "Žička 12");
    EXPECT_EQ(at(p, kX + 8, kY + 10)->font.charset, fw::report::Charset::CentralEuropean);
    EXPECT_EQ(textAt(p, kX + 113, kY + 38), "");  // an empty reference number
    // This 97 is MO, which addOrder sets on every order. The 97 checked further down on the first
    // page only is MZ, passed for order 1 alone.
    EXPECT_EQ(textAt(p, kX + 91, kY + 60), "97");
  }
  const Page& first = d.pages[0];
  EXPECT_EQ(textAt(first, kX + 89, kY + 16), "289");
  EXPECT_EQ(textAt(first, kX + 141, kY + 16), "1.234.567,50");
  EXPECT_EQ(at(first, kX + 141, kY + 16)->align, fw::report::Align::Right);
  EXPECT_EQ(textAt(first, kX + 90, kY + 38), "97");
  EXPECT_EQ(textAt(first, kX + 147, kY + 72), "");  // no urgency mark: an empty box
  // Order 2 was added with amount, payment code and model all 0. Zeros print as empty text, not as
  // "0" or "0,00", while the items keep their places on the form.
  const Page& second = d.pages[1];
  EXPECT_EQ(textAt(second, kX + 89, kY + 16), "");   // blank payment code
  EXPECT_EQ(textAt(second, kX + 141, kY + 16), "");  // blank amount
  EXPECT_EQ(textAt(second, kX + 90, kY + 38), "");   // blank model
  EXPECT_EQ(textAt(second, kX + 147, kY + 72), "X");
  EXPECT_EQ(textAt(d.pages[2], kX + 141, kY + 16), "300,00");
  EXPECT_EQ(d.info.title, "IspisVirmana");
}

// Here the key in the VIRMANI buffer selects a single order, unlike in the series print, so of the
// amounts 100, 200 and 300 only 200,00 comes out. Choosing the printer in the preview puts the
// document into ui.printed.
TEST_F(PayOrderReportsTest, TheHighlightedOrderPrintsAloneOnTheWiderForm) {
  addOrder(7, 1, 100);
  addOrder(7, 2, 200);
  addOrder(7, 3, 300);
  dormat::VIRMANI().BROJ = 7;
  dormat::VIRMANI().RB = 2;
  fw::testing::Headless ui;
  ui.on("IspisVirmana1v").tickToEnd();
  ui.answerPreview(PreviewChoice::Printer);
  ISPISVIRMANA1V();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.printed.size(), 1u);
  const Document& d = ui.printed[0];
  ASSERT_EQ(d.pages.size(), 1u);
  const Page& p = d.pages[0];
  // 8.25 inches, 3.81 mm wider than the sheet of the series print.
  EXPECT_NEAR(p.width, 209.55, 1e-9);
  EXPECT_EQ(textAt(p, kX + 141, kY + 16), "200,00");
  EXPECT_DOUBLE_EQ(at(p, kX + 113, kY + 38)->w, 55);  // VIR:POZIVZ
  EXPECT_DOUBLE_EQ(at(p, kX + 90, kY + 50)->w, 45);   // VIR:RACUNP
  EXPECT_EQ(d.info.title, "Ispis1");
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_COMPLETED);
}

// The buffer names order 1 of series 7, but the table is empty. The progress window still opens
// and has to be driven to its end before the message comes. The caller can tell the outcome by
// RESP_CANCELLED, where a finished print gives RESP_COMPLETED.
TEST_F(PayOrderReportsTest, NoOrderToPrintIsSaidAndNothingGoesOut) {
  dormat::VIRMANI_DEF().clear();
  dormat::VIRMANI().BROJ = 7;
  dormat::VIRMANI().RB = 1;
  fw::testing::Headless ui;
  ui.on("IspisVirmana1v").tickToEnd();
  ISPISVIRMANA1V();
  EXPECT_TRUE(ui.failures.empty()) << ui.report();
  EXPECT_TRUE(ui.previews.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Nema podataka za ispis.");
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_CANCELLED);
}

// The listing, in thousandths of an inch: detail lines 271 apart from 1094, the header at 31.
double mm(double thousandths) { return thousandths * 0.0254; }

TEST_F(PayOrderReportsTest, TheListingRepeatsItsHeaderAndPrintsItsTotalsOnceAfterTheLastOrder) {
  addSeries(7, "Plate za mart", fw::dayFromDate(2024, 3, 31));
  addSeries(8, "Druga serija", fw::dayFromDate(2024, 4, 1));
  // The amounts are multiples of 100.25, which a double holds exactly, so the order of adding
  // can't change the sum: 100.25 * 465 = 46616.25.
  double sum = 0;
  for (int rb = 30; rb >= 1; --rb) {  // written backwards: the listing follows the key
    addOrder(7, static_cast<std::int16_t>(rb), rb * 100.25);
    sum += rb * 100.25;
  }
  // An order of another series; counted by mistake, it would give 31 recipients and a total 5
  // higher.
  addOrder(8, 1, 5);
  // addSeries left series 8 in the buffer, so the series to be listed is put back by hand.
  dormat::SERIJE_DEF().clear();
  dormat::SERIJE().BROJ = 7;
  dormat::SERIJE().OPIS = "Plate za mart";
  dormat::SERIJE().DATUM = fw::dayFromDate(2024, 3, 31);
  fw::testing::Headless ui;
  ui.on("IspisTrake").tickToEnd();
  ui.answerPreview(PreviewChoice::Cancel);
  ISPISTRAKE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.previews.size(), 1u);
  // The zoom the preview starts with when none has been saved.
  EXPECT_EQ(ui.previewSettings[0].zoom, -1);
  const Document& d = ui.previews[0];
  // Twenty-four lines from 1094 end at 1094 + 24 * 271 = 7598, above the page number at 7740; a
  // 25th would reach 7869. Thirty orders therefore split into 24 and 6.
  ASSERT_EQ(d.pages.size(), 2u);  // 24 lines to a page
  std::vector<std::string> recipients;
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    SCOPED_TRACE(i);
    const Page& p = d.pages[i];
    EXPECT_TRUE(p.landscape);
    EXPECT_NEAR(p.width, 297, 1e-9);
    // Positions are written as the origin of the band plus the offset of the item inside it, both
    // in thousandths of an inch: 240 and 31 for the header, 260 and 7740 for the page number.
    EXPECT_EQ(textAt(p, mm(240 + 781), mm(31 + 63)), "Šećerana „Đurđevak“ d.o.o.");
    EXPECT_EQ(textAt(p, mm(240 + 781), mm(31 + 667)), "SERIJA NALOGA ZA PRENOS:");
    EXPECT_EQ(textAt(p, mm(240 + 3219), mm(31 + 667)), "Plate za mart");
    EXPECT_EQ(textAt(p, mm(240 + 9667), mm(31 + 667)), "31.03.24");
    const TextItem* page = at(p, mm(260 + 9510), mm(7740 + 42));
    ASSERT_NE(page, nullptr);
    // The expected text goes through the same picture as the report's, so the padding of the
    // number need not be spelled out.
    EXPECT_EQ(page->text, fw::format(fw::Value{std::int64_t(i + 1)}, "pPage <<<#p"));
    EXPECT_DOUBLE_EQ(page->font.size, 8);
    // Recipients are recognised by their column alone, whatever the line, and gathered across both
    // pages in print order.
    for (const TextItem* t : p.texts())
      if (std::abs(t->x - mm(260 + 2458)) < 1e-6) recipients.push_back(t->text);
  }
  ASSERT_EQ(recipients.size(), 30u);
  for (int rb = 1; rb <= 30; ++rb) EXPECT_EQ(recipients[static_cast<std::size_t>(rb - 1)], "Primalac " + std::to_string(rb));
  // The totals belong after the last order, not at the foot of each page.
  EXPECT_EQ(find(d.pages[0], "Ukupno naloga:"), nullptr);
  const TextItem* caption = find(d.pages[1], "Ukupno naloga:");
  ASSERT_NE(caption, nullptr);
  // Six detail lines come before the totals on page 2, so the caption is at 1094 + 6 * 271 + 63 =
  // 2783 thousandths, or 70.6882 mm.
  EXPECT_NEAR(caption->y, mm(1094 + 6 * 271 + 63), 1e-9);
  EXPECT_EQ(textAt(d.pages[1], mm(260 + 1969), caption->y), "30");
  EXPECT_EQ(textAt(d.pages[1], mm(260 + 9010), caption->y), fw::format(fw::Value{sum}, "n16.2"));
}

// A front end whose user zooms the preview to 150 %.
class Zooming : public fw::testing::Headless {
 public:
  // The base call comes first, so previewSettings records what the report passed in, before the
  // user's change. The new values go back to the report through the reference s, and the report
  // then saves them.
  fw::ui::PreviewChoice preview(const Document& pages, fw::ui::ReportTarget target, fw::ui::PreviewSettings& s) override {
    auto c = Headless::preview(pages, target, s);
    s.zoom = 150;
    s.maximized = false;
    return c;
  }
};

// The first run saves the zoom and the second must open with it. Each run has a fresh front end,
// so the value can reach the second run only through the module settings.
TEST_F(PayOrderReportsTest, ThePreviewKeepsTheZoomTheUserLeftInTheModuleSettings) {
  addSeries(7, "Plate", fw::dayFromDate(2024, 3, 31));
  addOrder(7, 1, 10);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    dormat::SERIJE().BROJ = 7;
    Zooming ui;
    ui.on("IspisTrake").tickToEnd();
    ui.answerPreview(PreviewChoice::Cancel);
    ISPISTRAKE();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(ui.previewSettings.size(), 1u);
    // Run 0 opens at -1 and leaves 150 behind; run 1 opens at 150.
    EXPECT_EQ(ui.previewSettings[0].zoom, run == 0 ? -1 : 150);
    // Already false in run 0, before the user touches anything: the listing opens unmaximized,
    // while the series print opens maximized.
    EXPECT_FALSE(ui.previewSettings[0].maximized);
  }
  EXPECT_EQ(pavren::settings().fetch("IspisTrake.Preview", "Zoom", ""), "150");
  EXPECT_EQ(pavren::settings().fetch("IspisTrake.Preview", "Maximized", ""), "0");
  // Left in place, 150 would break the -1 expected by the listing test and by the first run of
  // this one the next time they are run.
  pavren::settings().remove("IspisTrake.Preview", "Zoom");  // the module's settings outlive the test
}

}  // namespace
