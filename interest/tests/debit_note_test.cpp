// The debit note on the pages its preview gets: a note of many lines runs over pages with its
// number on each and its total, words and code once at the end; what payments covered prints in
// words; a firm without an account gets the note without a code, and says why.
#include <numeric>

#include "framework/core/picture.h"
#include "framework/testing/headless.h"
#include "host/dormat/globals.h"
#include "interest/debit_note.h"
#include "interest/engine.h"
#include "interest/freshness.h"
#include "ledger.h"

using testing_support::day;

namespace {

using fw::report::Page;

// The lines are written straight into KAMSTA instead of being computed, so a test can choose their
// number, kind and amounts freely.
class DebitNoteTest : public testing_support::LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    auto& g = dormat::G();
    g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
    g.ADRESA = "Žička 12";
    g.MESTO = "Čačak";
    g.PIB = "100000024";
    g.MB = "07024681";
    // Eight days to pay: a calculation of 31.12.2023 falls due on 08.01.2024, the date the first
    // test looks for.
    g.ROK_ZADUZENJA = 8;
  }
  // Kept out of SetUp, because the firm without an account is a case of its own.
  static void firmAccount() {
    dormat::RACUNI_DEF().clear();
    dormat::RACUNI().RACUN = "160-245588-27";
    ASSERT_EQ(dormat::RACUNI_FM().insert(), fw::Result::Ok);
  }
  static void line(std::int32_t broj, const char* dugpot, fw::DayNumber from, fw::DayNumber to, double base, double interest) {
    dormat::KAMSTA_DEF().clear();
    auto& k = dormat::KAMSTA();
    k.BROJ = broj;
    k.DUGPOT = dugpot;
    k.ODDANA = from;
    k.DODANA = to;
    k.G_STOPA = 12;
    k.IZNOS = base;
    k.KAMATA = interest;
    ASSERT_EQ(dormat::KAMSTA_FM().insert(), fw::Result::Ok);
  }
  // Calculation `broj` of 00101 with the lines the test writes, as current as a run leaves it.
  static void calculation(std::int32_t broj, std::uint8_t konf = tolvex::kSimple) {
    addHeader(broj, day(31, 12, 2023), konf);
    // Records the run as if the engine had just made it from the current inputs. It reads the
    // header from the buffer, so it has to follow addHeader.
    tolvex::recordRun(broj, tolvex::currentInputs(dormat::KAMOBR()));
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().ANALITIKA = "00101";
    ASSERT_EQ(dormat::NAZIVI_FM().fetch("PO_KONTU"), fw::Result::Ok);
  }
  // Asks for a PDF, cancels the file dialog and takes the pages from the preview that follows.
  // Without a preview it returns no pages, so callers assert the page count before they index.
  static std::vector<Page> printed() {
    loadHeader(dormat::KAMOBR().BROJ);
    fw::testing::Headless ui;
    ui.answerTarget(fw::ui::ReportTarget::Pdf);
    ui.on("Report KNJIŽNO ZADUŽENJE").tickToEnd();
    ui.answerFile(std::nullopt);  // the file dialog cancelled: the preview comes
    ui.answerPreview(fw::ui::PreviewChoice::Cancel);
    ISPISZADUZENJEKAM();
    EXPECT_TRUE(ui.ok()) << ui.report();
    return ui.previews.empty() ? std::vector<Page>{} : ui.previews[0].pages;
  }
  static std::vector<std::string> texts(const Page& p) {
    std::vector<std::string> out;
    for (const auto* t : p.texts()) out.push_back(t->text);
    return out;
  }
  // Compares whole text items, not parts of them: a figure has to be trimmed first, and a sentence
  // broken over several lines is not found this way.
  static bool has(const Page& p, const std::string& s) {
    const auto t = texts(p);
    return std::find(t.begin(), t.end(), s) != t.end();
  }
  // Counts the matrix codes on a page; each comparison adds 0 or 1.
  static int matrices(const Page& p) {
    int n = 0;
    for (const auto& item : p.items) n += std::holds_alternative<fw::report::MatrixItem>(item);
    return n;
  }
};

TEST_F(DebitNoteTest, ANoteOfManyLinesRunsOverPagesWithItsTotalWordsAndCodeAtTheEnd) {
  firmAccount();
  calculation(7);
  double total = 0;
  // Seventy lines of five days each, from 01.01. to 16.12.2023, so that they stay before the
  // calculation date. Their interest adds up to 70 x 1.5 + 0.01 x 2415 = 129.15.
  for (int i = 0; i < 70; ++i) {
    line(7, i == 0 ? "D" : "P", day(1, 1, 2023) + 5 * i, day(1, 1, 2023) + 5 * i + 4, 1000 + i, 1.5 + i * 0.01);
    total += 1.5 + i * 0.01;
  }
  const auto pages = printed();
  ASSERT_GE(pages.size(), 2u);
  const std::string figures = fw::trim(fw::format(total, "n-17.2"));
  int totals = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(has(pages[i], "Knjižno zaduženje br. 00007"));
    EXPECT_TRUE(has(pages[i], "PIB: 100000024   MB: 07024681"));
    EXPECT_TRUE(has(pages[i], "Tekući račun: 160-245588-27"));
    // The title in capitals stands on the first page alone, while the number in mixed case checked
    // above repeats on every page.
    EXPECT_EQ(has(pages[i], "KNJIŽNO ZADUŽENJE br. 00007"), i == 0);  // the title and the partner once
    totals += has(pages[i], "UKUPNO ZA UPLATU:");
    // One code on the last page and none before it.
    EXPECT_EQ(matrices(pages[i]), i + 1 == pages.size() ? 1 : 0);
  }
  EXPECT_EQ(totals, 1);
  EXPECT_TRUE(has(pages.back(), figures));
  EXPECT_TRUE(has(pages.back(), "Rok plaćanja: 08.01.2024."));
  EXPECT_TRUE(has(pages.back(), "IPS QR kod ove uplate: očitajte ga aplikacijom mobilnog bankarstva."));
}

TEST_F(DebitNoteTest, WhatPaymentsCoveredPrintsInWordsAndAFirmWithoutAnAccountGetsNoCode) {
  calculation(8, tolvex::kInterestFirst);
  // A payment of 50000 on 30.03. covers the interest of 986.30 first and then 49013.70 of the
  // principal, so 50986.30 goes on bearing interest. The two payment lines carry no interest
  // themselves: the total is 986.30 + 519.64 = 1505.94.
  line(8, "D", day(1, 3, 2023), day(30, 3, 2023), 100000, 986.30);
  line(8, "K", day(30, 3, 2023), day(30, 3, 2023), 986.30, 0);
  line(8, "G", day(30, 3, 2023), day(30, 3, 2023), 49013.70, 0);
  line(8, "P", day(31, 3, 2023), day(30, 4, 2023), 50986.30, 519.64);
  const auto pages = printed();
  ASSERT_EQ(pages.size(), 1u);
  const Page& p = pages[0];
  EXPECT_TRUE(has(p, "uplata na kamatu"));
  EXPECT_TRUE(has(p, "uplata na glavnicu"));
  EXPECT_TRUE(has(p, "1.505,94"));
  std::string all;  // the sentences, whatever lines they were broken into
  for (const auto& t : texts(p)) all += t + " ";
  EXPECT_NE(all.find("Kamata je obračunata po kamatnim stopama vrste 01 (Zakonska zatezna kamata), prost metod, uplate "
                     "prvo na kamatu."),
            std::string::npos)
      << all;
  // The reason is printed on the note itself, where the code would be missing.
  EXPECT_TRUE(has(p, "IPS QR kod nije odštampan: firma nema upisan tekući račun."));
  EXPECT_EQ(matrices(p), 0);
  EXPECT_FALSE(has(p, "Tekući račun: "));
}

}  // namespace
