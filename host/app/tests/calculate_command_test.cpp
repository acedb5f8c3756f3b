// knjige calculate over the demo books and a firm's imported books, case by case: each new calculation's lines are those the
// engine gives for the changes it took over when they are entered into a calculation by hand, and
// the changes are those of the whole card; knjige post then posts and reverses them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "interest/engine.h"
#include "program.h"

namespace {

using program::Outcome;
fw::DayNumber day(int d, int m, int y) { return fw::dayFromDate(y, m, d); }

using Change = std::tuple<fw::DayNumber, fw::DayNumber, double, double>;  // date, due date, debit, credit

struct Case {
  const char* name;
  const char* args;                      // after "calculate --db books.db --csv"
  std::vector<std::string> partners;     // of the calculations made, in order
  std::vector<std::string> interest;     // each one's interest as the list shows it
  std::vector<Change> changes;           // the first one's changes, when pinned
  const char* listing;                   // a line the listing (without --csv) prints
};

const std::vector<Case> kCases = {
    // The demo's calculation 5 holds this card by hand, the invoice without a due date included.
    {"one partner's whole card, a debit without a due date among it", "--account 201 --partner 00103 --from 1.1.23 --to 31.8.23",
     {"00103"}, {"18.774,99"},
     {{day(2, 2, 2023), day(4, 3, 2023), 312000, 0}, {day(10, 5, 2023), 0, 15600, 0},
      {day(30, 6, 2023), day(30, 6, 2023), 0, 150000}, {day(20, 7, 2023), 0, 0, 5600}},
     "Ukupno obračuna: 1, kamata 18.774,99"},
    {"a card from a later day takes the debit without a due date by its posting date",
     "--account 201 --partner 00103 --from 1.5.23 --to 31.8.23", {"00103"}, {""},
     {{day(10, 5, 2023), 0, 15600, 0}, {day(30, 6, 2023), day(30, 6, 2023), 0, 150000}, {day(20, 7, 2023), 0, 0, 5600}}, ""},
    // 00102 paid invoice 125 in full on 10.05.23 and its advance invoice is posted in June.
    {"all partners with a debt on the day; one without is skipped", "--account 201 --all-partners --to 31.5.23",
     {"00101", "00103", "00104"}, {"", "", ""}, {}, "Preskočeno komitenata bez duga na dan 31.05.23: 1"},
    {"a period without postings makes a calculation without interest", "--account 201 --partner 00101 --from 1.7.23 --to 31.7.23",
     {"00101"}, {"0,00"}, {}, "Ukupno obračuna: 1, kamata 0,00"},
    {"every partner of an account by the method that pays interest first",
     "--account 201 --all-partners --to 31.12.23 --method interest-first --rate-type 2", {"00101", "00102", "00103", "00104"},
     {"", "", "", ""}, {}, "Ukupno obračuna: 4"},
};

class CalculateCommandTest : public program::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    db_ = (home_ / "books.db").string();
    ASSERT_EQ(run("demo --db '" + db_ + "'").code, 0);
  }
  void TearDown() override {
    if (dormat::connected()) dormat::disconnect();
    ProgramTest::TearDown();
  }
  static std::vector<Change> changesOf(std::int32_t broj) {
    std::vector<Change> out;
    fw::View v(dormat::KAMPRO_FM());
    v.setOrder(dormat::KAMPRO_DEF().key("PO_BROJU"));
    v.setRange({std::int64_t{broj}});
    dormat::KamproRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      out.emplace_back(r.DATUM, r.VALUTA, r.DUGUJE, r.POTRAZUJE);
      return true;
    });
    std::stable_sort(out.begin(), out.end());
    return out;
  }
  // The lines as the engine writes them, without the calculation's number.
  static std::vector<std::string> linesOf(std::int32_t broj) {
    std::vector<std::string> out;
    fw::View v(dormat::KAMSTA_FM());
    v.setOrder(dormat::KAMSTA_DEF().key("PO_BROJU"));
    v.setRange({std::int64_t{broj}});
    dormat::KamstaRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      char line[200];
      std::snprintf(line, sizeof line, "%s %d %d %.17g %.17g %.17g %.17g %.17g", r.DUGPOT.str().c_str(), r.ODDANA, r.DODANA,
                    r.D_STOPA, r.M_STOPA, r.G_STOPA, r.IZNOS, r.KAMATA);
      out.push_back(line);
      return true;
    });
    return out;
  }
  // A calculation entered by hand with the header and the changes of calculation `broj`, computed.
  static std::vector<std::string> byHand(std::int32_t broj) {
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = broj;
    EXPECT_EQ(dormat::KAMOBR_FM().fetch("PO_BROJU"), fw::Result::Ok);
    const std::int32_t copy = 90000 + broj;
    dormat::KAMOBR().BROJ = copy;
    dormat::KAMOBR().OPIS = "Ručno";
    EXPECT_EQ(dormat::KAMOBR_FM().insert(), fw::Result::Ok);
    for (const auto& [datum, valuta, dug, pot] : changesOf(broj)) {
      dormat::KAMPRO_DEF().clear();
      auto& k = dormat::KAMPRO();
      k.BROJ = copy;
      k.DATUM = datum;
      k.VALUTA = valuta;
      k.DUGUJE = dug;
      k.POTRAZUJE = pot;
      k.RECNO = "ručno";
      EXPECT_EQ(dormat::KAMPRO_FM().insert(), fw::Result::Ok);
    }
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = copy;
    EXPECT_EQ(dormat::KAMOBR_FM().fetch("PO_BROJU"), fw::Result::Ok);
    EXPECT_TRUE(tolvex::computeInterest());
    return linesOf(copy);
  }
  std::string db_;
};

TEST_F(CalculateCommandTest, EachCalculationIsWhatItsTakenOverChangesGiveByHand) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const Outcome listed = run("calculate --db '" + db_ + "' " + c.args, true);
    EXPECT_EQ(listed.code, 0) << listed.out;
    if (*c.listing) {
      EXPECT_NE(listed.out.find(c.listing), std::string::npos) << listed.out;
    }
    // The same again as CSV: the numbers of the new calculations (those of the listing are gone
    // with a fresh copy of the books).
    TearDown();
    SetUp();
    const Outcome made = run("calculate --db '" + db_ + "' --csv " + c.args);
    ASSERT_EQ(made.code, 0) << made.out;
    std::vector<std::int32_t> numbers;
    std::vector<std::string> partners;
    std::istringstream lines(made.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("ukupno,", 0) == 0) continue;
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
      ASSERT_EQ(f.size(), 5u) << line;
      numbers.push_back(std::stoi(f[0]));
      partners.push_back(f[2]);
    }
    EXPECT_EQ(partners, c.partners);
    dormat::DbSettings settings;
    settings.file = db_;
    dormat::connect(settings, dormat::Books::MustExist);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      SCOPED_TRACE(numbers[i]);
      EXPECT_EQ(numbers[i], static_cast<std::int32_t>(6 + i));  // numbered after the demo's five
      dormat::KAMOBR_DEF().clear();
      dormat::KAMOBR().BROJ = numbers[i];
      ASSERT_EQ(dormat::KAMOBR_FM().fetch("PO_BROJU"), fw::Result::Ok);
      if (!c.interest[i].empty()) {
        EXPECT_EQ(fw::trim(fw::format(dormat::KAMOBR().KAMATA, "n-17.2")), c.interest[i]);
      }
      if (i == 0 && !c.changes.empty()) {
        EXPECT_EQ(changesOf(numbers[i]), c.changes);
      }
      const auto taken = linesOf(numbers[i]);
      EXPECT_EQ(taken, byHand(numbers[i]));
    }
    dormat::disconnect();
  }
}

// A firm's own books: new books, the sample chart of accounts, partners and postings of the
// manual imported, and the debtors' calculations made from the imported cards. Mlekara's card
// (00101), by hand at 14,5 % a year over 365 days: 184.500,00 for 36 days from its due date
// 14.02.24 gives 2.638,60; 84.500,00 for 11 days after the payment of 20.03. 369,25; 156.860,50 for
// 45 days with invoice 142 due 31.03. 2.804,15; 106.860,50 for 230 days after the payment of 15.05.
// 9.763,83; together 15.575,84 unrounded. Ćirić (00102) paid in full and is skipped.
TEST_F(CalculateCommandTest, TheCardsOfImportedBooksGiveWhatTheirChangesGiveByHand) {
  const std::string own = (home_ / "firma.db").string(), samples = std::string(KNJIGE_SOURCE_DIR) + "/docs/primeri/";
  ASSERT_EQ(run("new --db '" + own + "' --firm 'Pekara Žito d.o.o.' --place Užice --pib 104052135 --year 2024").code, 0);
  for (const char* what : {"accounts konta.csv", "partners komitenti.csv", "postings knjizenja.csv"}) {
    const std::string kind(what, std::strchr(what, ' ')), file(std::strchr(what, ' ') + 1);
    const Outcome imported = run("import --db '" + own + "' " + kind + " '" + samples + file + "'", true);
    ASSERT_EQ(imported.code, 0) << imported.out;
  }
  const Outcome made = run("calculate --db '" + own + "' --account 201 --all-partners --to 31.12.2024", true);
  ASSERT_EQ(made.code, 0) << made.out;
  EXPECT_NE(made.out.find("00001  201/00101 Mlekara Šabac a.d."), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("Ukupno obračuna: 1, kamata 15.575,84"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("Preskočeno komitenata bez duga na dan 31.12.24: 1"), std::string::npos) << made.out;

  dormat::DbSettings settings;
  settings.file = own;
  dormat::connect(settings, dormat::Books::MustExist);
  const std::vector<Change> card = {{day(15, 1, 2024), day(14, 2, 2024), 184500, 0},
                                    {day(1, 3, 2024), day(31, 3, 2024), 72360.5, 0},
                                    {day(20, 3, 2024), 0, 0, 100000},
                                    {day(15, 5, 2024), 0, 0, 50000}};
  EXPECT_EQ(changesOf(1), card);
  EXPECT_EQ(linesOf(1), byHand(1));
  dormat::disconnect();
}

TEST_F(CalculateCommandTest, WrongArgumentsAndAnEmptyRangeAreRefused) {
  struct Refusal {
    const char* args;
    int code;
    const char* says;
  };
  const Refusal cases[] = {
      {"--account 201 --to 31.8.23", 2, "Navedite komitente (--partner ŠIFRA...) ili --all-partners."},
      {"--account 201 --partner 00101 --all-partners --to 31.8.23", 2, "ili --all-partners"},
      {"--account 201 --partner 00101", 2, "Navedite datum obračuna: --to DATUM."},
      {"--account 201 --partner 00101 --to 31.13.23", 2, "„31.13.23“ nije datum"},
      {"--account 201 --partner 00101 --to 31.8.23 --method compound", 2, "Metod „compound“ ne postoji"},
      {"--account 201 --partner 00101 00101 --to 31.8.23", 2, "Komitent 00101 je naveden dva puta."},
      {"--account 201 --partner 00101 --from 1.9.23 --to 31.8.23", 1,
       "Datum Od (01.09.23) je posle datuma obračuna (31.08.23): sa kartice ne bi bila preuzeta nijedna stavka."},
      {"--account 201 --partner 09999 --to 31.8.23", 1, "komitent 09999 ne postoji."},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.args);
    const Outcome o = run("calculate --db '" + db_ + "' " + r.args, true);
    EXPECT_EQ(o.code, r.code) << o.out;
    EXPECT_NE(o.out.find(r.says), std::string::npos) << o.out;
  }
  // Nothing was made.
  dormat::DbSettings settings;
  settings.file = db_;
  dormat::connect(settings, dormat::Books::MustExist);
  EXPECT_EQ(fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM KAMOBR")), 5);
}

// Posting from the command line: posted, refused a second time naming the first, reversed.
TEST_F(CalculateCommandTest, PostPostsRefusesASecondPostingAndReverses) {
  struct Step {
    const char* args;
    int code;
    const char* says;
    std::int64_t rows;  // the postings' rows in the ledger afterwards
  };
  const Step steps[] = {
      {"--calculation 5", 0, "Obračun 00005: proknjiženo 18.774,99 (201/00103 duguje, 662/00103 potražuje).", 2},
      {"--calculation 5", 1, "Obračun 00005 je već proknjižen: knjižno zaduženje 00005 od 31.08.2023. na 18.774,99 dinara", 2},
      {"--calculation 3", 1, "Obračun 00003 se ne knjiži: knjiženje obračuna nije dozvoljeno", 2},
      {"--calculation 5 --cancel", 0, "Obračun 00005: knjiženje je stornirano.", 4},
      {"--calculation 4 5", 0, "Obračun 00004: proknjiženo", 8},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    const Outcome o = run("post --db '" + db_ + "' " + s.args, true);
    EXPECT_EQ(o.code, s.code) << o.out;
    EXPECT_NE(o.out.find(s.says), std::string::npos) << o.out;
    dormat::DbSettings settings;
    settings.file = db_;
    dormat::connect(settings, dormat::Books::MustExist);
    fw::Database& db = dormat::database();
    EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM SKPROMET WHERE RECNO LIKE 'KZ%'")), s.rows);
    EXPECT_NEAR(fw::toReal(fw::queryValue(db, "SELECT SUM(DUGUJE)-SUM(POTRAZUJE) FROM SKPROMET WHERE RECNO LIKE 'KZ%'")), 0,
                1e-6);
    dormat::disconnect();
  }
}

}  // namespace
