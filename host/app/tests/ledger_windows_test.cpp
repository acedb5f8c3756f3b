// The ledger's windows as a bookkeeper works in them: the partner's card with its running balance
// and totals, a posting typed in and refused as the import refuses it, its print, and the chart of
// accounts.
#include <gtest/gtest.h>

#include <map>

#include "framework/core/daynum.h"
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "framework/report/output.h"
#include "framework/testing/headless.h"
#include "host/app/tests/firm_books.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"

namespace {

namespace ka = merdal::browse_kartica;
namespace us = merdal::update_skpromet;
namespace kp = merdal::browse_sintetik;
namespace uk = merdal::update_sintetik;

// Takes the date in the order it is written in the expected texts, day first, and turns it round
// for dayFromDate, which wants the year first.
fw::DayNumber day(int d, int m, int y) { return fw::dayFromDate(y, m, d); }

// Each test starts from the same small set of postings on account 201, and the expected balances
// are worked out from them. The windows take their starting account and partner from the shared
// SKPROMET record, so a test that changes that record, even by adding a posting, has to set both
// again before it opens the card.
class LedgerWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the windows and the tables report comes up as the desktop shows it.
    MERDAL_INIT(&errors_, nullptr);
    // Refusals raised by the tables are sent to the same message boxes as those of the windows, so
    // the tests find both in ui.messages.
    for (fw::FileManager* fm : {&dormat::SINTETIK_FM(), &dormat::NAZIVI_FM(), &dormat::SKPROMET_FM()}) fm->setErrors(&errors_);
    host::testing::openFirmBooks();  // the working period is 2023
    for (auto [konto, naziv] : {std::pair{"201", "Kupci u zemlji"}, std::pair{"435", "Dobavljači u zemlji"}}) {
      dormat::SINTETIK_DEF().clear();
      dormat::SINTETIK().SINTETIKA = konto;
      dormat::SINTETIK().NAZIV = naziv;
      ASSERT_EQ(dormat::SINTETIK_FM().insert(), fw::Result::Ok);
    }
    for (auto [code, name] : {std::pair{"00101", "Mlekara Šabac a.d."}, std::pair{"00102", "Ćirić i sinovi d.o.o."}}) {
      dormat::NAZIVI_DEF().clear();
      dormat::NAZIVI().ANALITIKA = code;
      dormat::NAZIVI().NAZIV1 = name;
      ASSERT_EQ(dormat::NAZIVI_FM().insert(), fw::Result::Ok);
    }
    // One posting before the period (carried forward), four in it, one of a document too long for its link.
    posting("00101", "N-0", "F-99", day(20, 12, 2022), 500, 0);
    // With the 500 carried forward, the balances of 00101 run 500 + 1000 = 1500, + 2000 = 3500, -
    // 700 = 2800, - 2000 = 800. A change to any of these postings moves nearly every figure the
    // card tests expect.
    posting("00101", "N-1", "F-117", day(10, 1, 2023), 1000, 0);
    posting("00101", "N-2", "U00001U00", day(15, 1, 2023), 2000, 0);
    posting("00101", "N-3", "F-117", day(20, 2, 2023), 0, 700);
    posting("00101", "N-4", "U00001U00", day(1, 3, 2023), 0, 2000);
    posting("00102", "N-5", "F-5", day(5, 1, 2023), 300, 0);
    // The record that the link U00001U00 points to: VRSTAKNJIZ U, BROJ 1 written as 00001, and
    // MAGACIN U00. Through it the card can show RN-2023-0117 in place of the link.
    dormat::ULKALKUL_DEF().clear();
    dormat::ULKALKUL().MAGACIN = "U00";
    dormat::ULKALKUL().VRSTAKNJIZ = "U";
    dormat::ULKALKUL().BROJ = 1;
    dormat::ULKALKUL().BROJ_RN_DOB = "RN-2023-0117";
    ASSERT_EQ(dormat::ULKALKUL_FM().insert(), fw::Result::Ok);
    // This has to come after the postings, because adding one clears and refills the same record.
    dormat::SKPROMET_DEF().clear();
    dormat::SKPROMET().SINTETIKA = "201";
    dormat::SKPROMET().ANALITIKA = "00101";  // as the calculation's header names the card
  }
  void TearDown() override {
    // The tables outlive the test but errors_ doesn't, so they are given back their own error
    // handler here. The pointer in merdal's state is cleared for the same reason.
    for (fw::FileManager* fm : {&dormat::SINTETIK_FM(), &dormat::NAZIVI_FM(), &dormat::SKPROMET_FM()})
      fm->setErrors(&dormat::ownErrors());
    merdal::state().errors = nullptr;
    dormat::disconnect();
  }
  // Exactly one of the two amounts should be other than 0. A debit makes the posting a Faktura on
  // side D, otherwise it is an Uplata on side P, and IZNOS takes whichever amount was given.
  static void posting(const char* partner, const char* nalog, const char* veza, fw::DayNumber d, double dug, double pot) {
    // Counts on across all tests of the process, so each posting gets a RECNO of its own, T1, T2
    // and so on.
    static int n = 0;
    dormat::SKPROMET_DEF().clear();
    auto& p = dormat::SKPROMET();
    p.SINTETIKA = "201";
    p.ANALITIKA = partner;
    p.NALOG = nalog;
    p.VRSTAVEZE = "1";
    p.VEZA = veza;
    p.DATUM = static_cast<std::int32_t>(d);
    p.OPIS = dug ? "Faktura" : "Uplata";
    p.DUGPOT = dug ? "D" : "P";
    p.IZNOS = dug ? dug : pot;
    p.DUGUJE = dug;
    p.POTRAZUJE = pot;
    p.RECNO = "T" + std::to_string(++n);
    ASSERT_EQ(dormat::SKPROMET_FM().insert(), fw::Result::Ok);
  }
  fw::ui::MessageBoxSink boxes_;
  fw::ErrorClass errors_{&boxes_};
  // Columns are numbered from 1 here and the cells from 0, hence the minus one. The cells are the
  // rows on the page the list shows now, not the whole table.
  static std::vector<std::string> column(const fw::ui::Window& w, int list, std::size_t col) {
    std::vector<std::string> out;
    for (const auto& row : w.at(list).list.cells) out.push_back(row.at(col - 1));
    return out;
  }
};

TEST_F(LedgerWindowsTest, TheCardShowsEachPostingsBalanceAndTheTotalsOfThePeriod) {
  fw::testing::Headless ui;
  ui.on("KARTICA KOMITENTA")
      .check([](fw::ui::Window& w) {
        // Names are checked as well as codes, since the card has to look both up from the account
        // and partner it was opened with.
        EXPECT_EQ(w.at(ka::KontoNaziv).screen, "Kupci u zemlji");
        EXPECT_EQ(w.at(ka::PartnerNaziv).screen, "Mlekara Šabac a.d.");
        EXPECT_EQ(w.at(ka::Od).screen, "01.01.2023");
        EXPECT_EQ(column(w, ka::List, 1), (std::vector<std::string>{"10.01.2023", "15.01.2023", "20.02.2023", "01.03.2023"}));
        // The document by the number the firm knows, never by its made-up link.
        EXPECT_EQ(column(w, ka::List, 3), (std::vector<std::string>{"F-117", "RN-2023-0117", "F-117", "RN-2023-0117"}));
        // Each figure includes the 500 from before the period, so the first row shows 1.500,00
        // although its own posting is 1000.
        EXPECT_EQ(column(w, ka::List, 8), (std::vector<std::string>{"1.500,00", "3.500,00", "2.800,00", "800,00"}));
        EXPECT_EQ(w.at(ka::Donos).screen, "500,00");
        EXPECT_EQ(w.at(ka::UkDuguje).screen, "3.000,00");
        EXPECT_EQ(w.at(ka::UkPotrazuje).screen, "2.700,00");
        // Carried forward plus debits less credits: 500 + 3000 - 2700 = 800, the same as the
        // balance on the last row.
        EXPECT_EQ(w.at(ka::Saldo).screen, "800,00");
      })
      // Another partner, found by the beginning of its name; then a shorter period.
      .type(ka::Partner, "ćir")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(ka::PartnerNaziv).screen, "Ćirić i sinovi d.o.o.");
        EXPECT_EQ(column(w, ka::List, 8), (std::vector<std::string>{"300,00"}));
      })
      .type(ka::Partner, "101")
      .type(ka::Od, "01.02.2023")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, ka::List, 1), (std::vector<std::string>{"20.02.2023", "01.03.2023"}));
        // With the period starting in February, the January postings move into the amount carried
        // forward: 500 + 1000 + 2000 = 3500. The balances on the remaining rows stay as they were.
        EXPECT_EQ(w.at(ka::Donos).screen, "3.500,00");
        EXPECT_EQ(column(w, ka::List, 8), (std::vector<std::string>{"2.800,00", "800,00"}));
      })
      .type(ka::Partner, "Nema takvog")
      .close();
  // The steps come first because this call returns only when the card has been closed.
  BROWSEKARTICA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Nijedan komitent se ne zove „Nema takvog...“.");
}

TEST_F(LedgerWindowsTest, ABalanceFurtherDownTheCardCountsEveryPostingAboveIt) {
  // One posting of 10 for each day of April, which makes the card longer than a page. The loop
  // leaves its last posting in the shared record, so the account and partner are set again after
  // it.
  for (int i = 1; i <= 30; ++i) posting("00102", "N", "F-5", day(i, 4, 2023), 10, 0);
  dormat::SKPROMET().SINTETIKA = "201";
  dormat::SKPROMET().ANALITIKA = "00102";
  fw::testing::Headless ui;
  ui.on("KARTICA KOMITENTA")
      .key(ka::List, fw::PgDnKey)
      .check([](fw::ui::Window& w) {
        const auto dates = column(w, ka::List, 1), saldo = column(w, ka::List, 8);
        ASSERT_FALSE(dates.empty());
        // 300 on 05.01, then 10 a day from 01.04: the balance on day d of April is 300 + 10 d.
        const int d = std::stoi(dates.front().substr(0, 2));
        EXPECT_EQ(saldo.front(), fw::format(300.0 + 10 * d, "n-17.2"));
      })
      .key(ka::List, fw::EndKey)
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, ka::List, 8).back(), "600,00"); })
      .close();
  BROWSEKARTICA();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(LedgerWindowsTest, APostingTypedInKeepsTheRulesOfAnImportedOne) {
  struct Refusal {
    int control;
    const char* typed;
    const char* said;
  };
  // Each case types one wrong value over a form that is otherwise good. So 50 on the credit side
  // meets the 150 already typed as debit, and the empty document replaces F-200.
  const Refusal refusals[] = {
      {us::Partner, "999", "Komitent 00999 nije u knjigama."},
      {us::Konto, "202", "Konto 202 nije u kontnom planu."},
      {us::Potrazuje, "50", "Knjiženje ima i duguje i potražuje: jedno od njih mora biti 0."},
      {us::Dokument, "", "Dokument je obavezan."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.said);
    fw::testing::Headless ui;
    ui.on("KARTICA KOMITENTA").key(ka::List, fw::InsertKey);
    // Ok must leave the form open with the cursor on the field at fault, and only then does Cancel
    // close it. The control is typed last so that it overrides the good value from the steps
    // above.
    ui.on("Record Will Be Added")
        .type(us::Nalog, "N-9")
        .type(us::Dokument, "F-200")
        .type(us::Datum, "15.05.2023")
        .type(us::Duguje, "150")
        .type(r.control, r.typed)
        .press(us::Ok)
        .check([&r](fw::ui::Window& w) { EXPECT_EQ(w.focus, r.control); })
        .press(us::Cancel);
    ui.on("KARTICA KOMITENTA").close();
    BROWSEKARTICA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_FALSE(ui.messages.empty());
    // Only the first message is compared, as it is the one that gives the reason.
    EXPECT_EQ(ui.messages[0].text, r.said);
  }
  // A good one, with a document number longer than the link field: the card lists it by its number.
  fw::testing::Headless ui;
  ui.on("KARTICA KOMITENTA").key(ka::List, fw::InsertKey);
  ui.on("Record Will Be Added")
      .check([](fw::ui::Window& w) {
        // A new posting starts with the account and partner of the card it was opened from, so the
        // steps below don't type them.
        EXPECT_EQ(w.at(us::Konto).screen, "201");
        EXPECT_EQ(w.at(us::Partner).screen, "00101");
      })
      .type(us::Nalog, "N-9")
      .type(us::Dokument, "RN-2023-0200-A")
      .type(us::Datum, "15.05.2023")
      .type(us::Duguje, "150")
      .press(us::Ok);
  ui.on("KARTICA KOMITENTA")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, ka::List, 3).back(), "RN-2023-0200-A");
        // The new debit of 150 gives 3000 + 150 = 3150 and a balance of 800 + 150 = 950. As the
        // books are the same ones the refused forms were opened on, these totals also show that
        // none of those was saved.
        EXPECT_EQ(w.at(ka::UkDuguje).screen, "3.150,00");
        EXPECT_EQ(w.at(ka::Saldo).screen, "950,00");
      })
      .close();
  BROWSEKARTICA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  // The full number is kept once in ULKALKUL, where the link stored in the posting leads to it.
  EXPECT_EQ(fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM ULKALKUL WHERE BROJ_RN_DOB=?",
                                     {std::string("RN-2023-0200-A")})),
            1);
}

TEST_F(LedgerWindowsTest, TheCardPrintsWithItsBalances) {
  std::map<std::string, fw::report::Document> pdfs;
  // Keeps each printed document in memory by its path in place of writing a PDF, and returns true
  // to report success.
  fw::report::setPdfWriter([&](const fw::report::Document& d, const std::string& path, std::string&) {
    pdfs[path] = d;
    return true;
  });
  fw::testing::Headless ui;
  ui.on("KARTICA KOMITENTA").press(ka::ButtonIspis);
  ui.on("Kartica komitenta").tickToEnd();
  ui.answerPreview(fw::ui::PreviewChoice::Pdf);
  ui.answerFile(std::string("/tmp/kartica-00101"));
  ui.on("KARTICA KOMITENTA").close();
  BROWSEKARTICA();
  // The writer refers to the local map, so it is taken out as soon as the card closes and before
  // the ASSERT below, which could leave the test early.
  fw::report::setPdfWriter(nullptr);
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The file was named without an extension in the answer, and the print adds .pdf to it.
  ASSERT_EQ(pdfs.count("/tmp/kartica-00101.pdf"), 1u);
  // The pieces of text are joined with a bar between them, so a figure can't be formed by accident
  // from the ends of two neighbours.
  std::string printed;
  for (const auto& page : pdfs["/tmp/kartica-00101.pdf"].pages)
    for (const auto* t : page.texts()) printed += t->text + "|";
  for (const char* s : {"KARTICA KOMITENTA", "Mlekara Šabac a.d.", "RN-2023-0117", "3.500,00", "800,00", "2.700,00"})
    EXPECT_NE(printed.find(s), std::string::npos) << s << "\n" << printed;
}

TEST_F(LedgerWindowsTest, TheChartOfAccountsTakesAnAccountAsTheFormsPadIt) {
  fw::testing::Headless ui;
  ui.on("KONTNI PLAN").key(kp::List, fw::InsertKey);
  // The code 20 is padded to three digits and becomes 020, which is why it comes before 201 in the
  // list checked next.
  ui.on("Record Will Be Added").type(uk::Konto, "20").type(uk::Naziv, "Kupci").press(uk::Ok);
  ui.on("KONTNI PLAN")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, kp::List, 1), (std::vector<std::string>{"020", "201", "435"}));
      })
      .key(kp::List, fw::InsertKey);
  // A code with a letter is refused and the form stays open, so a second step for the same window
  // is needed to cancel it.
  ui.on("Record Will Be Added").type(uk::Konto, "2a").type(uk::Naziv, "Nije broj").press(uk::Ok);
  ui.on("Record Will Be Added").press(uk::Cancel);
  ui.on("KONTNI PLAN").close();
  BROWSESINTETIK();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("2a"), std::string::npos) << ui.messages.back().text;
}

// An account the card's postings use is neither deleted nor given another code; one that nothing
// uses is deleted.
TEST_F(LedgerWindowsTest, AnAccountThatPostingsUseStaysInTheChart) {
  fw::testing::Headless ui;
  ui.on("KONTNI PLAN").key(kp::List, fw::DeleteKey);  // 201, the first row
  ui.on("KONTNI PLAN").key(kp::List, fw::EnterKey);
  ui.on("Record Will Be Changed").type(uk::Konto, "209").press(uk::Ok);
  ui.on("Record Will Be Changed").press(uk::Cancel);
  // The row below 201 is 435, which no posting uses, so here the deletion asks and is answered
  // with yes. For 201 above there is no answer to give, because it is refused outright.
  ui.on("KONTNI PLAN").key(kp::List, fw::DownKey).key(kp::List, fw::DeleteKey).answer(fw::ui::BtnYes);
  ui.on("KONTNI PLAN")
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, kp::List, 1), (std::vector<std::string>{"201"})); })
      .close();
  BROWSESINTETIK();
  ASSERT_TRUE(ui.ok()) << ui.report();
  std::vector<std::string> said;
  for (const auto& m : ui.messages) said.push_back(m.text);
  // The first two messages are the refusals, in the order of the steps. There can be more, as the
  // question before deleting 435 is a message too.
  ASSERT_GE(said.size(), 2u);
  EXPECT_NE(said[0].find("ne može se obrisati"), std::string::npos) << said[0];
  // Five postings of partner 00101 and one of 00102 use account 201. The final count of 6 shows
  // that neither the refused deletion nor the refused new code touched them.
  EXPECT_NE(said[0].find("6 knjiženja"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("ne može da dobije drugu šifru"), std::string::npos) << said[1];
  EXPECT_EQ(fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM SKPROMET WHERE SINTETIKA='201'")), 6);
}

}  // namespace
