// The printed reports of the interest module, looked at on the pages the preview gets.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "framework/core/picture.h"
#include "framework/report/output.h"
#include "framework/testing/headless.h"
#include "host/dormat/globals.h"
#include "interest/freshness.h"
#include "interest/module.h"
#include "interest/reports.h"

using testing_support::day;
using fw::report::Document;
using fw::report::Page;
using fw::report::TextItem;
using fw::ui::PreviewChoice;
using fw::ui::ReportTarget;

namespace {

// Texts of a page whose left edge is at x (millimetres on the sheet), top to bottom.
std::vector<std::string> column(const Page& p, double x, double fromY = 0, double toY = 1000) {
  // Texts come back in the order p.texts() gives them; nothing is sorted here. The band is
  // half-open in y, so a text exactly at 280 belongs to the page footer and not to the detail
  // lines above it. x has to agree to within a millionth of a millimetre, so a column that moves
  // gives an empty list rather than a near match.
  std::vector<std::string> out;
  for (const TextItem* t : p.texts())
    if (std::abs(t->x - x) < 1e-6 && t->y >= fromY && t->y < toY) out.push_back(t->text);
  return out;
}
// The whole text has to match and the first hit wins, so a caption printed twice on a page is not
// noticed here. Null means the page lacks it, which some tests expect.
const TextItem* find(const Page& p, const std::string& s) {
  for (const TextItem* t : p.texts())
    if (t->text == s) return t;
  return nullptr;
}
// A number as the pictures show it: 1.234,56.
double amount(std::string s) {
  // Thousands dots are dropped and the decimal comma becomes a point, so 1.234,56 is read as
  // 1234.56. An empty cell would make std::stod throw, so callers pass only cells that show a
  // number.
  std::string plain;
  for (char c : s)
    if (c != '.') plain += c == ',' ? '.' : c;
  return std::stod(plain);
}

// Gives each test a set of books, the firm's and partner's texts for the headings, and a sink that
// collects error messages. A test stores a calculation with header() and addLine() or addChange(),
// scripts the user's answers on a Headless, calls the report procedure, and then reads the pages
// that reached the preview or the printer.
class InterestReportsTest : public testing_support::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    tolvex::errors().setSink(&boxes_);
    // The file managers report through the same object as the module, so their errors land in
    // boxes_ too. TearDown has to undo this, because boxes_ goes away with the test while the
    // managers stay.
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
    auto& g = dormat::G();
    g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
    g.ADRESA = "Žička 12";
    g.MESTO = "Čačak";
    g.GLOBALREQUEST = 0;
    dormat::NAZIVI_DEF().clear();
    // The partner is only put in the record buffer, not inserted; these four texts are what the
    // calculation's heading shows on its right side.
    dormat::NAZIVI().ANALITIKA = "00101";
    dormat::NAZIVI().NAZIV1 = "Mlekara Šabac";
    dormat::NAZIVI().ADRESA = "Njegoševa 3";
    dormat::NAZIVI().SEDISTE = "Šabac";
  }
  void TearDown() override {
    // A writer installed by a test may hold references to that test's locals, so it must not stay
    // in place after the test.
    fw::report::setPdfWriter(nullptr);
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
    BooksTest::TearDown();
  }
  static void addLine(std::int32_t broj, fw::DayNumber od, fw::DayNumber to, double iznos, double kamata) {
    // Clearing first keeps values of the previous line out of this one. The interest is whatever
    // the test passes, not computed from the amount and the rates, so a test can choose figures
    // whose total is easy to check. A failed insert ends only this helper, not the calling test,
    // though the test is still marked failed.
    dormat::KAMSTA_DEF().clear();
    auto& k = dormat::KAMSTA();
    k.BROJ = broj;
    k.DUGPOT = "D";
    k.ODDANA = od;
    k.DODANA = to;
    k.G_STOPA = 12;
    k.M_STOPA = 0.948879;
    k.D_STOPA = 0.031054;
    k.IZNOS = iznos;
    k.KAMATA = kamata;
    ASSERT_EQ(dormat::KAMSTA_FM().insert(), fw::Result::Ok);
  }
  // The calculation in the buffer, as the lists leave it, with lines the tests write as a run of
  // it over its changes and rates as they stand would: the calculation is current.
  static void header(std::int32_t broj) {
    // addHeader leaves the new calculation in the KAMOBR buffer, which the next lines rely on to
    // set the description and update the record. The run is recorded last, from the header as it
    // was finally stored.
    addHeader(broj, day(31, 12, 2023));
    dormat::KAMOBR().OPIS = "Račun 123/23";
    ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
    tolvex::recordRun(broj, tolvex::currentInputs(dormat::KAMOBR()));
  }
  fw::ui::MessageBoxSink boxes_;
};

// Detail lines of the calculation report: ODDANA at x 7, from y 58 down to the page footer.
constexpr double kFrom = 7, kTo = 23, kDays = 41, kKamata = 172, kDetailTop = 58, kFooter = 280;

TEST_F(InterestReportsTest, ACalculationPrintsOneLinePerPeriodWithBothEndsCounted) {
  header(7);
  addLine(7, day(1, 1, 2023), day(31, 1, 2023), 1000, 10.19);
  addLine(7, day(1, 2, 2023), day(1, 2, 2023), 1000, 0.31);
  addLine(7, day(2, 2, 2023), day(28, 2, 2023), 1500.5, 12.6);
  // Storing calculation 8 moves the buffer to it, and the report prints the calculation in the
  // buffer, hence the loadHeader(7) afterwards. The 99 of its line must show up neither among the
  // lines nor in the total.
  header(8);
  addLine(8, day(1, 1, 2023), day(31, 3, 2023), 99, 99);  // another calculation
  loadHeader(7);

  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::Pdf);
  ui.on("Report KAMSTA")
      .check([](fw::ui::Window& w) {
        // The window is examined in its starting state, at 0 %, before tickToEnd lets its timer
        // carry the report through.
        EXPECT_EQ(w.at(3).text, "0% Completed");
        EXPECT_EQ(w.at(2).text, "");
        EXPECT_EQ(w.control(4).text, "&Cancel");
        EXPECT_EQ(w.control(4).tip, "Cancel Report");
        EXPECT_EQ(w.timer, 10);
      })
      .tickToEnd();
  ui.answerFile(std::nullopt);  // the file dialog cancelled: the preview comes
  ui.answerPreview(PreviewChoice::Cancel);
  ISPISOBRACUNAKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.targetChoices.size(), 1u);
  EXPECT_EQ(ui.fileQuestions.size(), 1u);
  // The user is asked for the target once, with the printer and PDF on offer; cancelling the file
  // dialog leads to the preview, not back to this question.
  EXPECT_EQ(ui.targetChoices[0], (std::vector<ReportTarget>{ReportTarget::Printer, ReportTarget::Pdf}));
  ASSERT_EQ(ui.previews.size(), 1u);
  const Document& d = ui.previews[0];
  ASSERT_EQ(d.pages.size(), 1u);
  const Page& p = d.pages[0];
  EXPECT_EQ(column(p, kFrom, kDetailTop, kFooter), (std::vector<std::string>{"01.01.23", "01.02.23", "02.02.23"}));
  EXPECT_EQ(column(p, kTo, kDetailTop, kFooter), (std::vector<std::string>{"31.01.23", "01.02.23", "28.02.23"}));
  // Both ends count: 1 to 31 January is 31 days, 1 February alone is 1, and 2 to 28 February is
  // 27. The picture pads the number to four characters.
  EXPECT_EQ(column(p, kDays, kDetailTop, kFooter), (std::vector<std::string>{"  31", "   1", "  27"}));
  EXPECT_EQ(column(p, 141, kDetailTop, kFooter), (std::vector<std::string>{"1.000,00", "1.000,00", "1.500,50"}));
  // The fourth entry is the total, which stands in the same column as the lines: 10,19 + 0,31 +
  // 12,60 = 23,10.
  EXPECT_EQ(column(p, kKamata, kDetailTop, kFooter), (std::vector<std::string>{"10,19", "0,31", "12,60", "23,10"}));
  const TextItem* total = find(p, "UKUPAN IZNOS KAMATE:");
  ASSERT_NE(total, nullptr);
  EXPECT_DOUBLE_EQ(total->x, 136);
  // The heading: the firm on the left, the partner on the right, the title, number and date.
  EXPECT_EQ(column(p, 6, 0, 20), (std::vector<std::string>{"Šećerana „Đurđevak“ d.o.o.", "Žička 12", "Čačak"}));
  EXPECT_EQ(column(p, 147, 0, 30), (std::vector<std::string>{"00101", "Mlekara Šabac", "Njegoševa 3", "Šabac"}));
  EXPECT_NE(find(p, "OBRAČUN KAMATE BROJ"), nullptr);
  EXPECT_NE(find(p, "00007"), nullptr);
  EXPECT_NE(find(p, "31.12.23"), nullptr);
  EXPECT_NE(find(p, "Račun 123/23"), nullptr);
  EXPECT_EQ(column(p, 156, kFooter), (std::vector<std::string>{"Strana   1"}));
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_CANCELLED);  // the preview was closed
}

TEST_F(InterestReportsTest, TheTotalIsTheSumOfTheColumnAcrossPagesWithTheHeaderOnEach) {
  header(3);
  double sum = 0;
  // Each period covers ten days and the next starts the day after it ends, so the 45 lines have
  // distinct dates. The interest runs from 100 to 1739 in steps of 37,25; these are multiples of a
  // quarter, so two decimals lose nothing and the sum, 41.377,50, is exact in a double.
  for (int i = 0; i < 45; ++i) {
    const double kamata = 100 + i * 37.25;
    sum += kamata;
    addLine(3, day(1, 1, 2020) + i * 10, day(1, 1, 2020) + i * 10 + 9, 5000, kamata);
  }
  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::Printer);
  ui.on("Report KAMSTA").tickToEnd();
  ISPISOBRACUNAKAM();  // the printer chosen first: the pages go there without a preview
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.printed.size(), 1u);
  const Document& d = ui.printed[0];
  ASSERT_EQ(d.pages.size(), 2u);
  double columnSum = 0;
  std::size_t lines = 0;
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    SCOPED_TRACE(i);
    const Page& p = d.pages[i];
    EXPECT_NE(find(p, "OBRAČUN KAMATE BROJ"), nullptr);
    EXPECT_NE(find(p, "K A M A T N A  S T O P A  (%)"), nullptr);
    EXPECT_EQ(column(p, 156, kFooter), (std::vector<std::string>{fw::format(fw::Value{std::int64_t(i + 1)}, "pStrana <<#p")}));
    auto days = column(p, kDays, kDetailTop, kFooter);
    lines += days.size();
    auto kam = column(p, kKamata, kDetailTop, kFooter);
    // The loop is bounded by the day cells because the last page's interest column has one entry
    // more, the total, which must not be added to the sum of the lines.
    for (std::size_t k = 0; k < days.size(); ++k) columnSum += amount(kam[k]);
  }
  EXPECT_EQ(lines, 45u);
  const Page& last = d.pages.back();
  const TextItem* caption = find(last, "UKUPAN IZNOS KAMATE:");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(find(d.pages.front(), "UKUPAN IZNOS KAMATE:"), nullptr);  // once, after the last line
  // A band of half a millimetre either side of the caption picks the figure on its row and leaves
  // out the detail lines above.
  const std::vector<std::string> totals = column(last, kKamata, caption->y - 0.5, caption->y + 0.5);
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0], fw::format(fw::Value{sum}, "n-17.2"));
  EXPECT_DOUBLE_EQ(amount(totals[0]), columnSum);
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_COMPLETED);
}

TEST_F(InterestReportsTest, RefusingTheTargetEndsTheReportBeforeAnythingIsRead) {
  header(7);
  addLine(7, day(1, 1, 2023), day(31, 1, 2023), 1000, 10.19);
  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::None);
  ISPISOBRACUNAKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.opened.empty());  // not even the progress window
  EXPECT_TRUE(ui.previews.empty());
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_CANCELLED);
}

TEST_F(InterestReportsTest, CancelInTheProgressWindowStopsTheReport) {
  header(7);
  addLine(7, day(1, 1, 2023), day(31, 1, 2023), 1000, 10.19);
  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::Printer);
  // Control 4 is the Cancel button, as the check in the first test shows for the other report's
  // window.
  ui.on("Report KAMPRO").press(4);
  ISPISKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.previews.empty());
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_CANCELLED);
}

TEST_F(InterestReportsTest, ACalculationWithoutLinesPrintsItsHeadersAndAZeroTotal) {
  header(9);
  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::Printer);
  ui.on("Report KAMSTA").tickToEnd();
  ISPISOBRACUNAKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.previews.empty());
  ASSERT_EQ(ui.printed.size(), 1u);
  const Page& p = ui.printed[0].pages.at(0);
  EXPECT_NE(find(p, "OBRAČUN KAMATE BROJ"), nullptr);
  // With no detail lines, the total is the only text in the interest column, so a single entry is
  // expected.
  EXPECT_EQ(column(p, kKamata, kDetailTop, kFooter), (std::vector<std::string>{"0,00"}));
}

TEST_F(InterestReportsTest, TheChangesReportLeavesZeroCellsEmptyWhileItsTotalsShowNumbers) {
  header(5);
  // The later change is stored first, so the printed order shows that the report follows the key
  // and not the order of entry.
  addChange(5, day(10, 1, 2023), day(20, 1, 2023), 0, 250.5);
  addChange(5, day(5, 1, 2023), day(15, 1, 2023), 1200, 0);
  addChange(6, day(1, 1, 2023), day(1, 1, 2023), 77, 0);  // another calculation
  fw::setTodayOverride(day(3, 4, 2024));
  // The clock counts hundredths of a second, 6000 to the minute: 547 minutes are 09:07, the time
  // expected in the footer.
  fw::setClockOverride((9 * 60 + 7) * 6000);
  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::Printer);
  ui.on("Report KAMPRO").tickToEnd();
  ISPISKAMOBR();
  // Both overrides are lifted before the first assertion, since a failing ASSERT leaves the test
  // at once and would pass the fixed date and time on to later tests.
  fw::setTodayOverride(0);
  fw::setClockOverride(-1);
  ASSERT_TRUE(ui.ok()) << ui.report();
  const Page& p = ui.printed.at(0).pages.at(0);
  const double top = 46, bottom = 280;
  EXPECT_EQ(column(p, 7, top, bottom), (std::vector<std::string>{"05.01.23", "10.01.23"}));  // key order
  EXPECT_EQ(column(p, 56, top, bottom), (std::vector<std::string>{"15.01.23", "20.01.23"}));
  EXPECT_EQ(column(p, 106, top, bottom), (std::vector<std::string>{"1.200,00", "", "1.200,00"}));
  EXPECT_EQ(column(p, 153, top, bottom), (std::vector<std::string>{"", "250,50", "250,50"}));
  EXPECT_NE(find(p, "STAVKE OBRAČUNA"), nullptr);
  EXPECT_EQ(column(p, 6, bottom), (std::vector<std::string>{"Date:"}));
  EXPECT_EQ(column(p, 17, bottom), (std::vector<std::string>{"03.04.2024"}));
  EXPECT_EQ(column(p, 62, bottom), (std::vector<std::string>{"09:07"}));
  EXPECT_EQ(column(p, 156, bottom), (std::vector<std::string>{"Page   1"}));
}

TEST_F(InterestReportsTest, TheChangesTotalsShowZeroWhenEveryDebitIsZero) {
  header(5);
  addChange(5, day(10, 1, 2023), day(20, 1, 2023), 0, 250.5);
  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::Printer);
  ui.on("Report KAMPRO").tickToEnd();
  ISPISKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The first entry is the blank cell of the zero debit, the second the total. The test before has
  // only totals above zero, so it would not notice a total that goes blank at zero.
  EXPECT_EQ(column(ui.printed.at(0).pages.at(0), 106, 46, 280), (std::vector<std::string>{"", "0,00"}));
}

TEST_F(InterestReportsTest, ThePdfCarriesTheDocumentInformationOfTheReport) {
  header(7);
  addLine(7, day(1, 1, 2023), day(31, 1, 2023), 1000, 10.19);
  std::map<std::string, Document> written;
  // This writer keeps each document in memory under its path and reports success, so no file is
  // created and the test can look at what would have been written.
  fw::report::setPdfWriter([&](const Document& d, const std::string& path, std::string&) {
    written[path] = d;
    return true;
  });
  struct Case {
    void (*procedure)();
    const char* window;
    const char* name;
    const char* application;
  };
  for (const Case& c : {Case{&ISPISOBRACUNAKAM, "Report KAMSTA", "IspisObracunaKAM", "velk"},
                        Case{&ISPISKAMOBR, "Report KAMPRO", "IspisKamObr", "tolvex"}}) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    ui.answerTarget(ReportTarget::Pdf);
    ui.on(c.window).tickToEnd();
    ui.answerFile(std::string("/tmp/") + c.name);  // PDF chosen first: the file dialog at once
    c.procedure();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // The file name was answered without an extension; the report adds .pdf before it calls the
    // writer.
    auto it = written.find(std::string("/tmp/") + c.name + ".pdf");
    ASSERT_NE(it, written.end());
    // The report's name is expected in two of the fields. The application differs between the two
    // reports, so it is part of each case.
    EXPECT_EQ(it->second.info, (fw::report::DocumentInfo{"", "", c.name, c.name, c.application, fw::report::kProducer}));
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_COMPLETED);
  }
}

TEST_F(InterestReportsTest, AFailedPdfIsReportedAndACancelledFileNameWritesNothing) {
  header(7);
  addLine(7, day(1, 1, 2023), day(31, 1, 2023), 1000, 10.19);
  {
    // The inner block ends this Headless before the second one is set up, so the answers and
    // messages of the two runs stay apart.
    fw::testing::Headless ui;
    ui.answerTarget(ReportTarget::Pdf);
    ui.on("Report KAMSTA").tickToEnd();
    ui.answerFile(std::nullopt);
    ui.answerPreview(PreviewChoice::Cancel);  // a cancelled file dialog brings the preview
    ISPISOBRACUNAKAM();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(ui.previews.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_CANCELLED);
  }
  // A writer that fails with a text of its own; the message box is expected to put the path before
  // that text and a full stop after it.
  fw::report::setPdfWriter([](const Document&, const std::string&, std::string& error) {
    error = "disk je pun";
    return false;
  });
  fw::testing::Headless ui;
  ui.answerTarget(ReportTarget::Pdf);
  ui.on("Report KAMSTA").tickToEnd();
  ui.answerFile("/tmp/obracun.pdf");
  ui.answerPreview(PreviewChoice::Cancel);  // after the failure the preview is there to try again
  ISPISOBRACUNAKAM();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "PDF datoteka /tmp/obracun.pdf nije upisana: disk je pun.");
  EXPECT_EQ(ui.messages[0].caption, "Knjige");  // the window the user is back in, never a procedure name
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_CANCELLED);
}

TEST_F(InterestReportsTest, TheRateListPrintsTheBoundaryRowsOfItsTypeWithoutAskingFirst) {
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = 1;
  dormat::VKAM().OPIS = "Zakonska zatezna kamata";
  ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
  // The rows are stored out of date order, and the list is expected to print them by date. Years
  // print with two digits, so 1910 appears as 10 and 2039 as 39. The boundary rows have zero
  // rates, which this report prints as numbers, unlike the empty cells of the changes report.
  addRate(1, day(31, 12, 2039), 0, 0, 0, 0);
  addRate(1, day(1, 1, 1910), 0, 0, 0, 0);
  addRate(1, day(15, 3, 2023), 12, 0.948879, 0.031054, 12.0 / 365, "Godišnji");
  addRate(2, day(1, 6, 2023), 5, 0, 0, 0);  // another type
  dormat::KSTOPE().VK = 1;                   // the buffer: a rate of type 1, as the list leaves it
  fw::testing::Headless ui;
  // No target answer is scripted, because this report goes straight to the preview. Choosing the
  // printer there sends the pages on and counts as completed, whereas closing the preview counts
  // as cancelled.
  ui.on("Report KSTOPE").tickToEnd();
  ui.answerPreview(PreviewChoice::Printer);
  ISPISKSTOPA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.targetChoices.empty());
  ASSERT_EQ(ui.printed.size(), 1u);
  const Page& p = ui.printed[0].pages.at(0);
  EXPECT_EQ(column(p, 7, 36, 280), (std::vector<std::string>{"01.01.10", "15.03.23", "31.12.39"}));
  EXPECT_EQ(column(p, 56, 36, 280), (std::vector<std::string>{"0,0000", "12,0000", "0,0000"}));
  EXPECT_EQ(column(p, 104, 36, 280), (std::vector<std::string>{"0,000000", "0,948879", "0,000000"}));
  EXPECT_EQ(column(p, 153, 36, 280), (std::vector<std::string>{"0,000000", "0,031054", "0,000000"}));
  EXPECT_NE(find(p, "KAMATNE STOPE"), nullptr);
  EXPECT_NE(find(p, "Zakonska zatezna kamata"), nullptr);
  EXPECT_NE(find(p, "GODIŠNJA (%)"), nullptr);
  EXPECT_EQ(ui.printed[0].info.creator, "velk");
  EXPECT_EQ(ui.printed[0].info.subject, "IspisKSTOPA");
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_COMPLETED);
}

}  // namespace
