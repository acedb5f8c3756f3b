// The open-item list and the take-over of a new calculation's changes, on every database the
// storage tests run on: the same ledger gives the same documents and the same changes.
#include <algorithm>
#include <tuple>

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/data/tests/backends.h"
#include "framework/testing/headless.h"
#include "interest/calculation_form.h"
#include "interest/takeover.h"
#include "ledger.h"

using testing_support::day;

namespace {

namespace uf = tolvex::update_kamobr;
namespace ps = tolvex::preuzmi_stavke;
namespace vs = tolvex::vidi_stavke;

using Row = std::vector<std::string>;

// Runs its tests once for each backend in the parameter list. The helpers are static and work on
// the thread's database and the global records, so values left by one call reach the next; a
// caller therefore sets the header and GLOBALREQUEST afresh before it opens a window.
class TakeoverTest : public testing_support::LedgerTest, public ::testing::WithParamInterface<testing_support::Backend> {
 protected:
  // Stands in for the base SetUp instead of extending it, since the database comes from the
  // parameter. It must be attached before the ledger is seeded into it. Where the backend does not
  // open, GTEST_SKIP returns from here and the test body is left out, but TearDown still runs.
  void SetUp() override {
    auto db = GetParam().open();
    if (!db) GTEST_SKIP() << GetParam().name << " is not available here";
    dormat::attach(std::move(db));
    routeMessages();
    seedLedger();
  }
  // Undoes SetUp in reverse order and, like it, does not call the base class.
  void TearDown() override {
    unrouteMessages();
    dormat::disconnect();
  }

  // The documents the open-item list shows for an account and partner, and their total.
  struct Listed {
    std::vector<Row> rows;
    std::string total, header;
    std::vector<std::string> messages;
  };
  // Scripts the windows first and only then calls PREUZMISTAVKEKAM, which plays the script: the
  // query window is ticked to its end, then the list is read and closed. Account and partner
  // travel in the KAMOBR record, not as arguments.
  static Listed openItems(const std::string& account, const std::string& partner) {
    newHeader();
    dormat::KAMOBR().SINTETIKA = account;
    dormat::KAMOBR().ANALITIKA = partner;
    Listed out;
    fw::testing::Headless ui;
    ui.on("Executing query...").tickToEnd();
    ui.on("PreuzmiStavkeKAM")
        .check([&](fw::ui::Window& w) {
          out.rows = cells(w, ps::List);
          out.total = w.at(ps::UkOtvoreno).screen;
          out.header = w.at(ps::Sintetika).screen + "/" + w.at(ps::Analitika).screen + " " + w.at(ps::Naziv).screen;
          // The button must be disabled exactly when the list is empty, as it is for the empty
          // partner.
          EXPECT_EQ(w.at(ps::ButtonVidiStavke).disabled, out.rows.empty());
        })
        .close();
    dormat::G().GLOBALREQUEST = fw::REQ_SELECT;
    PREUZMISTAVKEKAM();
    EXPECT_TRUE(ui.ok()) << ui.report();
    // The list is closed without a pick, so the caller must see a cancelled request even when
    // there were rows to choose from.
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, fw::RESP_CANCELLED);
    for (const auto& m : ui.messages) out.messages.push_back(m.text);
    return out;
  }

  // The dialect supplies the query and the name is bound as parameter 1, so the check is not tied
  // to one backend. A first row means that the table exists.
  static bool scratchExists(const std::string& name) {
    fw::Database& db = fw::threadDatabase();
    auto st = db.prepare(db.dialect().tableExistsSql(true));
    st->bind(1, name);
    return st->step();
  }

  // The changes of calculation `broj` in key order: date, due date, debit, credit.
  static std::vector<std::tuple<fw::DayNumber, fw::DayNumber, double, double>> changes(std::int32_t broj) {
    std::vector<std::tuple<fw::DayNumber, fw::DayNumber, double, double>> out;
    fw::View v(dormat::KAMPRO_FM());
    v.setOrder(dormat::KAMPRO_DEF().key("PO_BROJU"));
    // Only the number is fixed, so the scan sees all changes of this calculation, whatever their
    // dates, and none of another one's.
    v.setRange({std::int64_t{broj}});
    v.scan([&](const fw::View::Row& r) {
      v.load(r);
      // This is the record that load has just filled; its values are copied into the tuple before
      // the next row replaces them.
      const auto& k = dormat::KAMPRO();
      out.emplace_back(k.DATUM, k.VALUTA, k.DUGUJE, k.POTRAZUJE);
      return true;
    });
    // The order compared is that of the whole tuple: posting date, then due date, debit and
    // credit. Expected lists must be written in that order, or equal contents would still fail. A
    // due date of 0 sorts before a real one on the same posting date.
    std::stable_sort(out.begin(), out.end());
    return out;
  }
};

struct OpenItemsCase {
  const char* name;
  const char* account;
  const char* partner;
  // Compared as screen text, so the formatting counts too: 184500 must read "184.500,00" and a
  // missing due date must be an empty string.
  std::vector<Row> rows;  // kind, link, date, due date, description, invoice number, invoice amount, open
  // The sum of the open column, signs included: 34.500,00 + 72.360,50 + 25.000,00 gives 131.860,50
  // for the first case.
  const char* total;
  const char* header;
};

// Rows stand by kind, then by link, not by date: 200055001 of 2 March comes before 200099001 of 1
// March. The open amount is debit less credit, so an unpaid supplier invoice of 38.400,00 is open
// with -38.400,00, while a customer's document goes negative only when overpaid. The due date
// shown is the latest among the document's postings: 200117001 shows 15.04.23, the date of its
// last payment, although its debit was due on 25 January.
const std::vector<OpenItemsCase> kOpenItems = {
    {"a customer's documents keep BRRAC, amounts and descriptions of their debits", "201", "00101",
     {{"1", "200117001", "10.01.23", "15.04.23", "Faktura 117", "BRRAC", "184.500,00", "34.500,00"},
      {"1", "200142001", "01.03.23", "31.03.23", "Faktura 142", "BRRAC", "72.360,50", "72.360,50"},
      {"2", "100033001", "05.06.23", "", "Avans", "BRRAC", "25.000,00", "25.000,00"}},
     "131.860,50", "201/00101 Mlekara Šabac a.d."},
    {"a supplier's invoice numbers from MKALKUL and ULKALKUL; none without a calculation or a credit", "435", "00201",
     {{"1", "100012001", "09.01.23", "08.02.23", "Račun 0117", "RN-2023-0117", "245.000,00", "0,00"},
      {"1", "200034002", "14.02.23", "16.03.23", "Prevoz robe", "78/23", "38.400,00", "-38.400,00"},
      {"1", "200055001", "02.03.23", "", "", "BRRAC", "0,00", "1.000,00"},
      {"1", "200099001", "01.03.23", "31.03.23", "Bez kalk.", "BRRAC", "5.000,00", "-5.000,00"}},
     "-42.400,00", "435/00201 Agrohemija Čačak"},
    {"an overpaid document shows a negative open amount", "201", "00102",
     {{"1", "200125002", "16.01.23", "10.05.23", "Faktura 125", "BRRAC", "96.000,00", "0,00"},
      {"1", "200130002", "01.02.23", "03.03.23", "Faktura 130", "BRRAC", "10.000,00", "-2.000,00"}},
     "-2.000,00", "201/00102 Ćirić i sinovi d.o.o."},
    {"an empty partner has no documents", "201", "", {}, "0,00", "/ "},
};

TEST_P(TakeoverTest, TheOpenItemListShowsThePartnersDocuments) {
  for (const auto& c : kOpenItems) {
    SCOPED_TRACE(c.name);
    Listed got = openItems(c.account, c.partner);
    EXPECT_EQ(got.rows, c.rows);
    EXPECT_EQ(got.total, c.total);
    EXPECT_EQ(got.header, c.header);
    // The message after the assertion is evaluated only when it fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(got.messages.empty()) << got.messages.front();
  }
  // The scratch tables are gone with the list.
  EXPECT_EQ(dormat::OSTAVKE_FM().useCount(), 0);
  // These are the fixed names used when OP_SISTEM does not ask for names of an opening's own. They
  // are looked up after the last of the lists has closed.
  EXPECT_FALSE(scratchExists("zzz_tmp_oban"));
  EXPECT_FALSE(scratchExists("zzz_tmp_sban"));
}

struct TakeoverCase {
  const char* name;
  const char* account;
  const char* partner;
  // Counts from 1 in the order of the list, so 2 for supplier 00201 means 200034002, as the
  // expected description confirms.
  int pickRow;              // a document of the open-item list, 0: the whole card
  // Goes into ODDATUMA before the form opens; the cases that pick a document leave it 0.
  fw::DayNumber from;       // the card's first day
  std::vector<std::tuple<fw::DayNumber, fw::DayNumber, double, double>> changes;
  // The description expected on the form before it is saved: the document's number after "RN. ",
  // or nothing when the whole card is taken.
  const char* opis;
  const char* message;
  // This member and the next have defaults and stand last, so a case may leave them out. A new
  // member without a default has to go before them.
  const char* datum = "30.4.23";  // the calculation's date
  bool refused = false;           // the form refuses to save: nothing is written
};

// A card takes debits by due date and credits by posting date. From 1 February to 30 April, the
// debit of 184.500,00 stays out because it was due on 25 January, yet its payments of 20 February
// and 15 April come in. The advance of 5 June is too late there, and comes in when the range runs
// from 1 May to 30 June.
const std::vector<TakeoverCase> kTakeovers = {
    {"one document: all its postings, whatever their dates", "201", "00101", 1, 0,
     {{day(10, 1, 2023), day(25, 1, 2023), 184500.00, 0},
      {day(20, 2, 2023), day(20, 2, 2023), 0, 100000.00},
      {day(15, 4, 2023), day(15, 4, 2023), 0, 50000.00}},
     "RN. 200117001", "Preuzete su stavke računa za obračun kamate"},
    {"a supplier's document", "435", "00201", 2, 0, {{day(14, 2, 2023), day(16, 3, 2023), 0, 38400.00}}, "RN. 200034002",
     "Preuzete su stavke računa za obračun kamate"},
    {"the whole card: debits due and credits posted between the two dates", "201", "00101", 0, day(1, 2, 2023),
     {{day(20, 2, 2023), day(20, 2, 2023), 0, 100000.00},
      {day(1, 3, 2023), day(31, 3, 2023), 72360.50, 0},
      {day(15, 4, 2023), day(15, 4, 2023), 0, 50000.00}},
     "", "Preuzete su stavke sa kartice za obračun kamate"},
    {"a debit without a due date is taken by its posting date", "201", "00101", 0, day(1, 5, 2023),
     {{day(5, 6, 2023), 0, 25000.00, 0}}, "", "Preuzete su stavke sa kartice za obračun kamate", "30.6.23"},
    {"a card from a day after the calculation's is refused before anything is saved", "201", "00101", 0,
     day(1, 5, 2023), {}, "",
     "Datum Od (01.05.23) je posle datuma obračuna (30.04.23): sa kartice ne bi bila preuzeta nijedna stavka.",
     "30.4.23", true},
};

TEST_P(TakeoverTest, ANewCalculationTakesTheChosenPostingsOver) {
  // Counts the calculations saved so far, which is also the number the last one must have. The
  // cases share one database, so their order matters, and a refused case must not use up a number.
  int broj = 0;
  for (const auto& c : kTakeovers) {
    SCOPED_TRACE(c.name);
    if (!c.refused) ++broj;
    newHeader();
    dormat::G().ODDATUMA = c.from;
    fw::testing::Headless ui;
    ui.on("UpdateKAMOBR")
        .type(uf::Sintetika, c.account)
        .type(uf::Analitika, c.partner)
        .type(uf::Datum, c.datum)
        .type(uf::Vk, "1")
        .check([](fw::ui::Window& w) {
          // Before a source is chosen, both ways of taking over are offered and the first day is
          // hidden, since it concerns the card alone.
          EXPECT_FALSE(w.at(uf::ButtonPreuzmiRacun).hidden);
          EXPECT_FALSE(w.at(uf::ButtonPreuzmiKarticu).hidden);
          EXPECT_TRUE(w.at(uf::OdDatuma).hidden);
        });
    if (c.pickRow) {
      // The document route passes through two more windows before the form returns: the build's
      // progress, then the list, where Enter takes the picked row.
      ui.press(uf::ButtonPreuzmiRacun);
      ui.on("Executing query...").tickToEnd();
      ui.on("PreuzmiStavkeKAM").pick(ps::List, c.pickRow).key(ps::List, fw::EnterKey);
    } else {
      // The card route stays on the form: its button gives way to the first day and its prompt,
      // already filled from ODDATUMA.
      ui.press(uf::ButtonPreuzmiKarticu).check([](fw::ui::Window& w) {
        EXPECT_TRUE(w.at(uf::ButtonPreuzmiKarticu).hidden);
        EXPECT_FALSE(w.at(uf::OdDatuma).hidden);
        EXPECT_FALSE(w.at(uf::PromptOd).hidden);
      });
    }
    ui.on("UpdateKAMOBR").check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(uf::Opis).screen, c.opis); }).press(uf::Ok);
    // A refused range keeps the form open, with the focus on the first day, until it is left.
    if (c.refused)
      ui.on("UpdateKAMOBR").check([](fw::ui::Window& w) { EXPECT_EQ(w.focus, uf::OdDatuma); }).press(uf::Cancel);
    dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
    UPDATEKAMOBR();
    // Stops the test here, since the checks that follow mean nothing if the script did not run
    // through.
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, c.refused ? fw::RESP_CANCELLED : fw::RESP_COMPLETED);
    // Guards the call of back() on the next line, which is undefined for an empty vector.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, c.message);
    if (c.refused) {
      // The refused calculation would have received the next number, so no header may exist under
      // it.
      EXPECT_EQ(rows("SELECT COUNT(*) FROM KAMOBR WHERE BROJ=?", {std::int64_t{broj + 1}}), 0);
      continue;
    }
    EXPECT_EQ(dormat::KAMOBR().BROJ, broj);  // the next free number
    EXPECT_EQ(changes(broj), c.changes);
  }
}

// A document whose number is longer than the link field came in by the ledger's import under a
// link of its own; the list names it by its own number, for a supplier and for a customer alike,
// and a calculation taken from it is described by that number, never by the link.
TEST_P(TakeoverTest, ADocumentTooLongForItsLinkIsListedByItsOwnNumber) {
  // The two postings share a link and must become one row: 12.000,00 less the payment of 2.000,00
  // leaves 10.000,00 open. Its due date is 31.03.23, the later of the two, though the payment was
  // posted last.
  addPosting({"201", "00202", "1", "U00001U00", day(1, 3, 2023), day(31, 3, 2023), "Faktura", 12000.00, 0});
  addPosting({"201", "00202", "1", "U00001U00", day(20, 3, 2023), day(20, 3, 2023), "Uplata", 0, 2000.00});
  // Serves as the contrast: a link without a goods-receipt calculation behind it is shown as it
  // stands, with BRRAC for the invoice number.
  addPosting({"201", "00202", "1", "F-12", day(2, 3, 2023), day(1, 4, 2023), "Faktura F-12", 500.00, 0});
  addPosting({"435", "00202", "1", "U00002U00", day(5, 3, 2023), day(4, 4, 2023), "Ulaz", 0, 7000.00});
  addKalkulacija(false, "U00", "U", 1, "RN-2024-0117");
  addKalkulacija(false, "U00", "U", 2, "ULAZ-2024-000123");
  struct Case {
    const char* account;
    std::vector<Row> rows;
  };
  // F-12 precedes U00001U00 although it is a day younger, because the rows follow the link. The
  // row 200040001 comes from the seeded ledger, not from the postings above.
  const Case cases[] = {
      {"201",
       {{"1", "F-12", "02.03.23", "01.04.23", "Faktura F-12", "BRRAC", "500,00", "500,00"},
        {"1", "U00001U00", "01.03.23", "31.03.23", "Faktura", "RN-2024-0117", "12.000,00", "10.000,00"}}},
      {"435",
       {{"1", "200040001", "03.04.23", "20.04.23", "Električna ener", "BRRAC", "127.890,30", "-27.890,30"},
        {"1", "U00002U00", "05.03.23", "04.04.23", "Ulaz", "ULAZ-2024-000123", "7.000,00", "-7.000,00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    const Listed got = openItems(c.account, "00202");
    EXPECT_EQ(got.rows, c.rows);
    EXPECT_TRUE(got.messages.empty()) << got.messages.front();
  }
  newHeader();
  fw::testing::Headless ui;
  ui.on("UpdateKAMOBR").type(uf::Sintetika, "201").type(uf::Analitika, "00202").type(uf::Datum, "30.4.23").type(uf::Vk, "1");
  ui.press(uf::ButtonPreuzmiRacun);
  ui.on("Executing query...").tickToEnd();
  ui.on("PreuzmiStavkeKAM").pick(ps::List, 2).key(ps::List, fw::EnterKey);
  // Row 2 is U00001U00, so the link itself must not appear here. For a link such as 200034002 the
  // description keeps the link, even though the list knows the invoice number 78/23.
  ui.on("UpdateKAMOBR").check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uf::Opis).screen, "RN. RN-2024-0117"); }).press(uf::Ok);
  dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
  UPDATEKAMOBR();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Both postings under the link are taken, payment included, while F-12 of the same partner stays
  // out.
  EXPECT_EQ(changes(dormat::KAMOBR().BROJ),
            (std::vector<std::tuple<fw::DayNumber, fw::DayNumber, double, double>>{
                {day(1, 3, 2023), day(31, 3, 2023), 12000.00, 0}, {day(20, 3, 2023), day(20, 3, 2023), 0, 2000.00}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, TakeoverTest, ::testing::ValuesIn(testing_support::testBackends()),
                         testing_support::backendName);

}  // namespace

namespace {

// Runs on the base fixture's database only, as its checks read sqlite_master.
class NamedScratchTest : public testing_support::LedgerTest {
 protected:
  // The fixed day and clock are not members of the fixture, so they are reset here, lest they
  // reach the tests that follow.
  void TearDown() override {
    fw::setTodayOverride(0);
    fw::setClockOverride(-1);
    LedgerTest::TearDown();
  }
};

// With the eighth character of OP_SISTEM "X" the tables have names of this opening, whole; a name
// another opening holds is drawn again, and the other table is left alone.
TEST_F(NamedScratchTest, AnOpeningNeverTakesAnotherOnesTable) {
  dormat::G().OP_SISTEM = "WINDOWSX";
  fw::setTodayOverride(day(15, 3, 2023));
  fw::setClockOverride(4512345);
  char stem[40];
  // The stem has 15 characters: three underscores, five digits of the day and seven of the clock.
  // With the 12 of "zzz_tmp_sban" before it and a three-digit number after it, a name has 30, and
  // the number starts at position 27.
  std::snprintf(stem, sizeof stem, "_%05d_%07d_", static_cast<int>(day(15, 3, 2023)), 4512345);
  auto held = [&](const char* kind, int n) {
    char name[64];
    std::snprintf(name, sizeof name, "zzz_tmp_%s%s%03d", kind, stem, n);
    return std::string(name);
  };
  // Occupies the numbers 1 to 500 for both kinds. Day and clock are fixed, so the number alone can
  // tell a new name from these, and the opening must end up above 500.
  for (int n = 1; n <= 500; ++n)
    for (const char* kind : {"sban", "oban"}) fw::threadDatabase().exec("CREATE TABLE " + held(kind, n) + " (X INTEGER)");
  std::string stanja, ostavke;
  newHeader();
  dormat::KAMOBR().SINTETIKA = "201";
  dormat::KAMOBR().ANALITIKA = "00101";
  fw::testing::Headless ui;
  ui.on("Executing query...").tickToEnd();
  ui.on("PreuzmiStavkeKAM")
      .check([&](fw::ui::Window& w) {
        // The names are read while the list is open, because the tables must exist now and be gone
        // after the close.
        stanja = dormat::G().STANJA_DAT.str();
        ostavke = dormat::G().OSTAVKE_DAT.str();
        EXPECT_EQ(cells(w, ps::List).size(), 3u);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name=?", {stanja}), 1);
      })
      .close();
  dormat::G().GLOBALREQUEST = fw::REQ_SELECT;
  PREUZMISTAVKEKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // With rfind and position 0 a match can only be at the start, so this tests the prefix.
  EXPECT_EQ(stanja.rfind(std::string("zzz_tmp_sban") + stem, 0), 0u) << stanja;
  EXPECT_EQ(ostavke.rfind(std::string("zzz_tmp_oban") + stem, 0), 0u) << ostavke;
  EXPECT_EQ(stanja.size(), 30u);
  EXPECT_GT(std::stoi(stanja.substr(27)), 500);
  EXPECT_GT(std::stoi(ostavke.substr(27)), 500);
  for (const auto& gone : {stanja, ostavke}) EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name=?", {gone}), 0);
  // Two kinds with 500 numbers make 1000: nothing of this opening is left, and none of the
  // occupied tables was dropped with it.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'zzz_tmp_%'"), 1000);  // the others' tables
}

}  // namespace

namespace {

class OpenItemBuildTest : public testing_support::LedgerTest {};

// The progress window shows each of the build's steps: its bar, the stage and the time elapsed.
TEST_F(OpenItemBuildTest, TheProgressWindowShowsItsStagesAndTheElapsedTime) {
  newHeader();
  dormat::KAMOBR().SINTETIKA = "201";
  dormat::KAMOBR().ANALITIKA = "00101";
  std::vector<int> bars;
  std::vector<std::string> stages;
  fw::testing::Headless ui;
  ui.on("Executing query...");
  // Queues a check and a tick for each step. The lambdas run only when PREUZMISTAVKEKAM opens the
  // window, after this loop has ended, so they must not use its counter.
  for (int tick = 0; tick < tolvex::OpenItems::kSteps; ++tick)
    ui.check([&](fw::ui::Window& w) {
        bars.push_back(w.at(tolvex::query_progress::Bar).progress);
        stages.push_back(w.status.at(1));
        EXPECT_EQ(w.status.at(0).size(), 8u) << w.status.at(0);  // hours:minutes:seconds
        EXPECT_EQ(w.status.at(0).substr(0, 3), "00:");
      })
        .tick();
  ui.on("PreuzmiStavkeKAM").check([](fw::ui::Window& w) { EXPECT_EQ(cells(w, ps::List).size(), 3u); }).close();
  dormat::G().GLOBALREQUEST = fw::REQ_SELECT;
  PREUZMISTAVKEKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The bar is read before its tick, so it starts at 0. The values are eighths of 100 with the
  // fraction cut off: 3/8 is 37.5 and shows 37. Nine values are expected, so a change of kSteps
  // changes this list too.
  EXPECT_EQ(bars, (std::vector<int>{0, 12, 25, 37, 50, 62, 75, 87, 100}));
  EXPECT_EQ(stages.front(), "Open files...");
  EXPECT_EQ(stages.back(), "Obrada u toku...");
}

// A failing statement is said, and the list shows what the tables hold: a failed update leaves
// the values of the insert.
TEST_F(OpenItemBuildTest, AFailingStatementIsSaidAndTheListGoesOn) {
  struct Case {
    const char* name;
    const char* dropped;
    // Only a part of the message, searched for in its text.
    const char* said;
    std::vector<std::string> numbers;  // the invoice numbers listed
  };
  // Without ULKALKUL only 78/23 falls back to BRRAC; RN-2023-0117 comes from MKALKUL and stays.
  // Without NAZIVI all the invoice numbers are still found.
  const Case cases[] = {
      {"the partners' table is missing: no balance, the documents are there", "NAZIVI", " #A ",
       {"RN-2023-0117", "78/23", "BRRAC", "BRRAC"}},
      {"a goods-receipt table is missing: its invoice numbers stay BRRAC", "ULKALKUL", "nisu dopunjeni",
       {"RN-2023-0117", "BRRAC", "BRRAC", "BRRAC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the ledger up anew, because the case before has dropped a table that this one needs.
    SetUp();
    fw::threadDatabase().exec(std::string("DROP TABLE ") + c.dropped);
    newHeader();
    dormat::KAMOBR().SINTETIKA = "435";
    dormat::KAMOBR().ANALITIKA = "00201";
    fw::testing::Headless ui;
    ui.on("Executing query...").tickToEnd();
    ui.on("PreuzmiStavkeKAM").check([&](fw::ui::Window& w) { EXPECT_EQ(column(w, ps::List, 6), c.numbers); }).close();
    dormat::G().GLOBALREQUEST = fw::REQ_SELECT;
    PREUZMISTAVKEKAM();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // Exactly one message: the failure is said once, and the element read next is sure to exist.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(c.said), std::string::npos) << ui.messages[0].text;
    TearDown();
  }
}

}  // namespace
