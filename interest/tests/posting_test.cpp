// The posting of a calculation's interest and its storno, step by step: posted once, a second
// posting refused naming the first, the calculation held (no run, no delete, no change) while it
// is posted, reversed, and posted again; the ledger balances after every step.
#include <functional>

#include "framework/core/picture.h"
#include "framework/testing/headless.h"
#include "interest/calculation_form.h"
#include "interest/calculations.h"
#include "interest/changes.h"
#include "interest/debit_note.h"
#include "interest/engine.h"
#include "interest/freshness.h"
#include "interest/posting.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace uf = tolvex::update_kamobr;

// Each test starts with calculation 1 computed and ready to post: interest goes to income account
// 662, and messages are collected in said_ instead of being shown.
class PostingTest : public testing_support::LedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    fw::CaptureSink* sink = &said_;
    tolvex::errors().setSink(sink);
    // The days from the calculation's date to the note's due date: 30.06.23 plus 8 gives the
    // 08.07.23 that the expected rows carry.
    dormat::G().ROK_ZADUZENJA = 8;
    // 184.500 due 25.01.23, 100.000 paid 20.02.23, to 30.06.23 at 12 %.
    addHeader(1, day(30, 6, 2023));
    // The posting fields must be saved with update() here, because later loadHeader(1) calls read
    // the record again and would drop values that exist only in the buffer.
    auto& h = dormat::KAMOBR();
    h.KNJIZI = 1;
    h.SINPRI = "662";
    h.ANAPRI = "00101";
    ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
    addChange(1, day(10, 1, 2023), day(25, 1, 2023), 184500, 0);
    addChange(1, day(20, 2, 2023), day(20, 2, 2023), 0, 100000);
    // computeInterest() takes no number and works on the current header, so the header is loaded
    // first.
    loadHeader(1);
    ASSERT_TRUE(tolvex::computeInterest());
  }

  // The whole ledger's debits less its credits, and the partner's balance on account 201.
  static double ledgerDifference() { return sum("SELECT SUM(DUGUJE)-SUM(POTRAZUJE) FROM SKPROMET"); }
  // Debits less credits here, credits less debits for the income account below. One posting
  // therefore raises both figures by the same interest, and a storno lowers both.
  static double partnerBalance() {
    return sum("SELECT SUM(DUGUJE-POTRAZUJE) FROM SKPROMET WHERE SINTETIKA='201' AND ANALITIKA='00101'");
  }
  static double incomeBalance() { return sum("SELECT SUM(POTRAZUJE-DUGUJE) FROM SKPROMET WHERE SINTETIKA='662'"); }
  static double sum(const std::string& sql) { return fw::toReal(fw::queryValue(fw::threadDatabase(), sql)); }
  // Gives the ledger rows whose RECNO starts with KZ, each as one line of eleven fields parted by
  // spaces. Sorting by RECNO puts the D and P rows of a posting before its SD and SP rows, and
  // posting 1 before posting 2, so the result can be compared with a fixed list.
  static std::vector<std::string> postingRows() {
    std::vector<std::string> out;
    auto st = fw::threadDatabase().prepare(
        "SELECT RECNO, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, DUGPOT, DUGUJE, POTRAZUJE FROM "
        "SKPROMET WHERE RECNO LIKE 'KZ%' ORDER BY RECNO");
    while (st->step()) {
      std::string row;
      for (int c = 0; c < 11; ++c) {
        fw::Value v = st->column(c);
        // Columns 6 and 7 are dates, 9 and 10 amounts with two decimals, trimmed of their padding.
        // Changing the SELECT's column order means changing these indexes too.
        row += (c ? " " : "") + (c == 6 || c == 7 ? fw::format(v, "D5") : c >= 9 ? fw::trim(fw::format(v, "n-17.2")) : fw::toText(v));
      }
      out.push_back(row);
    }
    return out;
  }

  fw::CaptureSink said_;
};

TEST_F(PostingTest, PostedOnceRefusedAgainHeldReversedAndPostedAgainTheLedgerBalancing) {
  // The ledger and the partner have balances of their own before the first posting, so the steps
  // below compare differences from these two figures.
  const double difference = ledgerDifference(), balance = partnerBalance();
  loadHeader(1);
  // interestInPara counts in hundredths of a dinar. Dividing by 100 gives the amount as the ledger
  // holds it, and the formatted text goes into the expected rows and the refusal.
  const double interest = static_cast<double>(tolvex::interestInPara(1)) / 100;
  const std::string amount = fw::trim(fw::format(interest, "n-17.2"));
  ASSERT_GT(interest, 0);
  const std::string first = "Obračun 00001 je već proknjižen: knjižno zaduženje 00001 od 30.06.2023. na " + amount +
                            " dinara, nalog K00001. Drugo knjiženje nije dozvoljeno dok se to ne stornira.";
  // One step of the sequence: the action, whether it should succeed, and the state that must hold
  // afterwards whether it succeeded or was refused.
  struct Step {
    const char* name;
    std::function<bool()> act;
    bool done;
    std::string says;    // what the refusal says (the start of it), empty when it was done
    bool posted;         // the mark afterwards
    double partner;      // the partner's balance afterwards, less before the first posting
    std::vector<std::string> rows;  // the module's rows in the ledger afterwards
  };
  // Fields stand in the order of postingRows(): record, account, partner, order, kind of link,
  // link, date, due date, side, debit, credit. The storno rows keep the side of the row they
  // reverse and carry the amount negated, under order S00001 instead of K00001.
  const std::string d1 = "KZ00001-1-D 201 00101 K00001 K K00001KAM 30.06.23 08.07.23 D " + amount + " 0,00";
  const std::string p1 = "KZ00001-1-P 662 00101 K00001 K K00001KAM 30.06.23 08.07.23 P 0,00 " + amount;
  const std::string sd1 = "KZ00001-1-SD 201 00101 S00001 K K00001KAM 30.06.23 08.07.23 D -" + amount + " 0,00";
  const std::string sp1 = "KZ00001-1-SP 662 00101 S00001 K K00001KAM 30.06.23 08.07.23 P 0,00 -" + amount;
  // After a storno the order and the link are the same as the first time. Only the counter in the
  // record number moves from 1 to 2, which keeps the rows apart.
  const std::string d2 = "KZ00001-2-D 201 00101 K00001 K K00001KAM 30.06.23 08.07.23 D " + amount + " 0,00";
  const std::string p2 = "KZ00001-2-P 662 00101 K00001 K K00001KAM 30.06.23 08.07.23 P 0,00 " + amount;
  // Posting acts on the current header, so each call loads it afresh and sees the mark the
  // previous step left in the table.
  auto post = [] { loadHeader(1); return tolvex::post(false); };
  auto storno = [] { loadHeader(1); return tolvex::post(true); };
  // The order matters, as every step starts from the ledger the one before left behind. Refused
  // steps repeat the previous rows, and successful postings and stornos add to them, since a
  // storno deletes nothing. TOLVEX_POSTCALCULATION returns 0 when it succeeds, hence the
  // comparison that turns it into a bool.
  const Step steps[] = {
      {"posted", post, true, "", true, interest, {d1, p1}},
      {"a second posting is refused naming the first", post, false, first, true, interest, {d1, p1}},
      {"and the batch's as well", [] { return TOLVEX_POSTCALCULATION(1, 0) == 0; }, false, first, true, interest, {d1, p1}},
      {"no run while it is posted", [] { loadHeader(1); return tolvex::computeInterest(); }, false,
       "Obračun 00001 je proknjižen: ponovo se računa tek kad se knjiženje stornira.", true, interest, {d1, p1}},
      {"no delete while it is posted", [] { return tolvex::deleteCalculation(1); }, false,
       "Obračun 00001 je proknjižen: briše se tek kad se njegovo knjiženje stornira.", true, interest, {d1, p1}},
      {"reversed", storno, true, "", false, 0, {d1, p1, sd1, sp1}},
      {"a second storno is refused", storno, false, "Obračun 00001 nije proknjižen: nema šta da se stornira.", false, 0,
       {d1, p1, sd1, sp1}},
      {"computed again once reversed", [] { loadHeader(1); return tolvex::computeInterest(); }, true, "", false, 0,
       {d1, p1, sd1, sp1}},
      {"posted again, as the posting after the storno", [] { return TOLVEX_POSTCALCULATION(1, 0) == 0; }, true, "", true,
       interest, {d1, p1, sd1, sp1, d2, p2}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Cleared before each action, so an old refusal cannot pass for the answer to this step.
    said_.clear();
    EXPECT_EQ(s.act(), s.done);
    if (s.says.empty()) {
      EXPECT_TRUE(said_.empty()) << said_.lastText();
    } else {
      // A missing message ends the whole test here, before lastText() is read.
      ASSERT_FALSE(said_.empty());
      EXPECT_EQ(said_.lastText(), s.says);
    }
    // Read again so that the mark checked is the stored one, not what the action left in the
    // buffer.
    loadHeader(1);
    EXPECT_EQ(dormat::KAMOBR().PROKNJIZEN != 0, s.posted);
    EXPECT_EQ(postingRows(), s.rows);
    EXPECT_NEAR(ledgerDifference(), difference, 1e-6);  // every posting balances
    // After the storno the partner is back at the starting balance: the amount plus its negative
    // gives 0.
    EXPECT_NEAR(partnerBalance() - balance, s.partner, 1e-6);
    // No starting balance is subtracted here, so the test also relies on account 662 being empty
    // before the first posting.
    EXPECT_NEAR(incomeBalance(), s.partner, 1e-6);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR WHERE BROJ=1"), 1);
  }
}

// What the posting takes from the note: its number as the link, its due date; the take-over reads
// the posting like any other, by its due date.
TEST_F(PostingTest, ThePostingIsTakenOverLikeAnyOtherPosting) {
  loadHeader(1);
  ASSERT_TRUE(tolvex::post(false));
  const double interest = static_cast<double>(tolvex::interestInPara(1)) / 100;
  const tolvex::DebitNote note = tolvex::debitNote(dormat::KAMOBR());
  EXPECT_EQ(note.due, day(8, 7, 2023));
  // Dated after the posting's due date, so that the 08.07.23 row falls within the second
  // calculation.
  addHeader(2, day(31, 7, 2023));
  loadHeader(2);
  // The start of 01.07.23 lies between the posting's date, 30.06.23, and its due date, 08.07.23. A
  // take-over that went by the posting date would leave the row out.
  ASSERT_TRUE(tolvex::takeOverCard(day(1, 7, 2023)));
  // Dates are stored as day numbers, so they go into the SQL as plain integers.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMPRO WHERE BROJ=2 AND VALUTA=" + std::to_string(day(8, 7, 2023)) +
                 " AND DATUM=" + std::to_string(day(30, 6, 2023))),
            1);
  EXPECT_NEAR(sum("SELECT DUGUJE FROM KAMPRO WHERE BROJ=2 AND VALUTA=" + std::to_string(day(8, 7, 2023))), interest, 1e-9);
}

// The header and the changes of a posted calculation are not changed, nor is it deleted by its form.
TEST_F(PostingTest, APostedCalculationsHeaderAndChangesStayAsPosted) {
  loadHeader(1);
  ASSERT_TRUE(tolvex::post(false));
  const std::string refusal = "Obračun 00001 je proknjižen: menja se tek kad se njegovo knjiženje stornira.";
  {
    // Each block loads the header again, because the form before it worked on the same shared
    // record.
    loadHeader(1);
    fw::testing::Headless ui;
    // The steps after OK need the form to be still open: a refused change does not close it, and
    // Cancel does.
    ui.on("UpdateKAMOBR").type(uf::Datum, "31.7.23").press(uf::Ok).check([](fw::ui::Window&) {}).press(uf::Cancel);
    dormat::G().GLOBALREQUEST = fw::REQ_CHANGE;
    UPDATEKAMOBR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, refusal);
  }
  {
    loadHeader(1);
    fw::testing::Headless ui;
    // No window step is scripted for the delete. The refusal arrives as the first message.
    dormat::G().GLOBALREQUEST = fw::REQ_DELETE;
    UPDATEKAMOBR();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, "Obračun 00001 je proknjižen: briše se tek kad se njegovo knjiženje stornira.");
  }
  {
    loadHeader(1);
    fw::testing::Headless ui;
    ui.on("Record Will Be Added").type(tolvex::update_kampro::Datum, "1.3.23").type(tolvex::update_kampro::Potrazuje, "5")
        .press(tolvex::update_kampro::Ok).press(tolvex::update_kampro::Cancel);
    // The buffer is cleared and given number 1 before the insert, which ties the new change to the
    // posted calculation.
    dormat::KAMPRO_DEF().clear();
    dormat::KAMPRO().BROJ = 1;
    dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
    UPDATEKAMPRO();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, "Obračun 00001 je proknjižen: promene se menjaju tek kad se njegovo knjiženje stornira.");
  }
  // Loading again shows what is stored: the old date, the two changes from SetUp, and a result
  // that still counts as current because no refused edit touched it.
  loadHeader(1);
  EXPECT_EQ(dormat::KAMOBR().DATUM, day(30, 6, 2023));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMPRO WHERE BROJ=1"), 2);
  EXPECT_TRUE(tolvex::calculationState(dormat::KAMOBR()).current());
}

}  // namespace
