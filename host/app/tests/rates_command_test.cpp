// knjige rates: rate tables imported into the demo books and exported from them, run as a bookkeeper
// runs the command, with the rows the books hold afterwards compared with the rate form's conversion.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "interest/rates.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process on copies of one demo database, then opens the same
// database from the test to see which rows it left. A test usually copies the books, writes a
// table into the shared home folder, runs the command there and checks exit code, output and rows.
// Expected rows come from the conversion the rate form uses, so the test keeps no formula of its
// own. The helpers that read or convert rates share the one KSTOPE record and the one dormat
// connection, which is why they copy the record out and why each reader attaches and disconnects
// by itself.
struct Outcome {
  int code;
  std::string out;
};

// A rate as the table states it, at a single level. The rates at the other levels are not written
// down here but derived by converted().
struct Rate {
  fw::DayNumber date;
  const char* level;
  double rate;  // at that level
};

// Takes day, month, year, the order in which most tables here write a date, and turns it round for
// dayFromDate, which wants the year first.
fw::DayNumber day(int d, int m, int y) { return fw::dayFromDate(y, m, d); }

class RatesCommandTest : public ::testing::Test {
 protected:
  // The demo books once; each test works on a copy.
  static void SetUpTestSuite() {
    home_ = fs::temp_directory_path() / ("knjige-rates-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind, so the demo books are
    // made in an empty folder.
    fs::remove_all(home_);
    fs::create_directories(home_);
    ASSERT_EQ(run("demo --db '" + (home_ / "demo.db").string() + "'").code, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(home_); }
  // The arguments go to the shell as they are, so a caller has to quote any path that may hold a
  // space. Standard error is merged into the output, which lets a test look for results and
  // complaints in one string.
  static Outcome run(const std::string& args) {
    // Changing into the home folder is what lets the tests name their tables without a path.
    // Taking the display variables away makes the command run as it would without a screen.
    const std::string cmd = "cd '" + home_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY KNJIGE_HOME='" +
                            home_.string() + "' '" KNJIGE_BIN "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // Reached after the pipe has been read to its end, so the program cannot be stuck on a full
    // pipe while pclose waits for it. The status is in the form of wait, and WEXITSTATUS takes the
    // exit code out of it.
    const int status = pclose(p);
    return {WEXITSTATUS(status), out};
  }
  // A fresh copy of the demo books.
  static std::string books(const std::string& name) {
    const fs::path db = home_ / (name + ".db");
    // The loops ask for the same name again and again, and copy_file without options throws when
    // the target exists.
    fs::remove(db);
    fs::copy_file(home_ / "demo.db", db);
    return db.string();
  }
  static std::string file(const std::string& name, const std::string& content) {
    // Binary mode and a std::string keep the content byte for byte, including line ends, the code
    // page 1250 letter and the 0 bytes some cases contain. A file of the same name is overwritten.
    std::ofstream(home_ / name, std::ios::binary) << content;
    return name;  // relative: the caller's folder
  }
  // The rate of a type for a date, as the books hold it; false when there is none.
  static bool stored(const std::string& db, int type, fw::DayNumber date, dormat::KstopeRecord& out) {
    dormat::attach(fw::openSqlite(db));
    // The record is shared and keeps its last values, so it is cleared before the type and date
    // that make up the key are set.
    dormat::KSTOPE_DEF().clear();
    dormat::KSTOPE().VK = static_cast<std::uint8_t>(type);
    dormat::KSTOPE().DATUM = static_cast<std::int32_t>(date);
    const bool found = dormat::KSTOPE_FM().tryFetch("PO_DATUMU") == fw::Result::Ok;
    // Copied before the connection closes, and also when nothing was found, so out is meaningful
    // only if the result is true.
    out = dormat::KSTOPE();
    dormat::disconnect();
    return found;
  }
  // Counts the rates of all types together, so a row that landed in the wrong type shows up as
  // well.
  static long long rows(const std::string& db) {
    dormat::attach(fw::openSqlite(db));
    const auto n = fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM KSTOPE"));
    dormat::disconnect();
    return n;
  }
  // The rate as the rate form derives it from its level and date.
  static dormat::KstopeRecord converted(int type, const Rate& r) {
    dormat::KSTOPE_DEF().clear();
    auto& k = dormat::KSTOPE();
    k.VK = static_cast<std::uint8_t>(type);
    k.DATUM = static_cast<std::int32_t>(r.date);
    // The level picks the field that receives the rate: 1.25 with kMesecni goes into M_STOPA, and
    // a level that is neither yearly nor monthly goes into D_STOPA.
    k.MGD = r.level;
    (std::string(r.level) == tolvex::kGodisnji ? k.G_STOPA : std::string(r.level) == tolvex::kMesecni ? k.M_STOPA : k.D_STOPA) =
        r.rate;
    // Works on the shared record, deriving the remaining rates from the level and the one rate set
    // above.
    EXPECT_TRUE(tolvex::preracunajStope());
    return k;
  }
  static void expectRates(const std::string& db, int type, const std::vector<Rate>& rates) {
    for (const Rate& r : rates) {
      SCOPED_TRACE(fw::dateFromDay(r.date).day);
      dormat::KstopeRecord k;
      // A fatal failure leaves this helper but not the test that called it, so the caller's later
      // checks still run.
      ASSERT_TRUE(stored(db, type, r.date, k));
      // Overwrites the shared record, which does no harm because k is already a copy.
      const dormat::KstopeRecord want = converted(type, r);
      EXPECT_EQ(k.MGD.str(), r.level);
      // Compared exactly, not within a tolerance: the import has to convert and store as the form
      // does, and a difference in rounding alone fails here.
      EXPECT_EQ(k.G_STOPA, want.G_STOPA);
      EXPECT_EQ(k.M_STOPA, want.M_STOPA);
      EXPECT_EQ(k.D_STOPA, want.D_STOPA);
      EXPECT_EQ(k.P_STOPA, want.P_STOPA);
    }
  }
  static fs::path home_;
};
fs::path RatesCommandTest::home_;

// The tests compare whole row counts with this number, so a change to the demo's rates has to be
// followed here.
constexpr long long kDemoRates = 51;  // 46 statutory rates, the contract rate, and the boundary rows of both types that the demo calculations add

TEST_F(RatesCommandTest, EachFormatAndLevelIsImportedAndConvertedAsTheRateFormDoes) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<Rate> rates;
    const char* said = "";  // besides the summary
  };
  // The separator decides the decimal sign: a comma after semicolons, a point after unquoted
  // commas, and either of them between tabs. Column names may be missing. The dates must be ones
  // that type 2 does not hold yet, or the summary would not count every rate as new.
  const Case cases[] = {
      {"semicolons, decimal comma, day.month.year, G", "datum;stopa;nivo\n15.03.2024;13,75;G\n",
       {{day(15, 3, 2024), tolvex::kGodisnji, 13.75}}},
      {"commas, decimal point, year-month-day, M", "2024-03-15,1.25,M\r\n2024-02-01,0.5,m\r\n",
       {{day(15, 3, 2024), tolvex::kMesecni, 1.25}, {day(1, 2, 2024), tolvex::kMesecni, 0.5}}},
      {"level names, a percent sign, one-digit day and month", "datum;stopa;nivo\n5.4.2024;0,03 %;Dnevni\n6.4.2024.;12;Godišnji\n",
       {{day(5, 4, 2024), tolvex::kDnevni, 0.03}, {day(6, 4, 2024), tolvex::kGodisnji, 12}}},
      {"quoted fields as spreadsheets write them", "\"datum\";\"stopa\";\"nivo\"\n\"20.03.2024\";\"13,5\";\"G\"\n",
       {{day(20, 3, 2024), tolvex::kGodisnji, 13.5}}},
      {"code page 1250 as older programs write it", "1.8.2024;1;Mese\xE8ni\n",
       {{day(1, 8, 2024), tolvex::kMesecni, 1}}},
      {"the demo's statutory file: date, level name, rate, with comments",
       "# komentar\ndate,level,rate\n01.09.2024,Godišnji,14.50\n# još jedan\n01.10.2024,Mesečni,1.1030\n",
       {{day(1, 9, 2024), tolvex::kGodisnji, 14.5}, {day(1, 10, 2024), tolvex::kMesecni, 1.103}}},
      {"commas with quoted decimal commas and dates with a closing point, as a spreadsheet of a Serbian locale writes",
       "01.11.2011.,\"1,4045\",\"M\"\r\n01.12.2011.,\"0,5\",\"M\"\r\n",
       {{day(1, 11, 2011), tolvex::kMesecni, 1.4045}, {day(1, 12, 2011), tolvex::kMesecni, 0.5}}},
      {"a table from a web page: a caption, tabs, the rate's level as a word",
       "Zakonska zatezna kamata\nDatum\tStopa\tNivo\n15.03.2024\t13,75\tgodišnja\n01.04.2024\t1.25\tmesečna\n"
       "02.04.2024\t0,04\tdnevna\n",
       {{day(15, 3, 2024), tolvex::kGodisnji, 13.75}, {day(1, 4, 2024), tolvex::kMesecni, 1.25},
        {day(2, 4, 2024), tolvex::kDnevni, 0.04}}},
      {"a caption above the column names, UTF-8 with its mark", "\xEF\xBB\xBFStope za 2024.\ndatum;stopa;nivo\n1.5.2024;12,5;G\n",
       {{day(1, 5, 2024), tolvex::kGodisnji, 12.5}}},
      {"a rate of 0 % goes in with a warning", "15.03.2024;0;G\n", {{day(15, 3, 2024), tolvex::kGodisnji, 0}},
       "Upozorenje: red 1: stopa od 15.03.2024 je 0 %."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string db = books("formats");
    const Outcome r = run("rates import --type 2 --db '" + db + "' " + file("stope.csv", c.content));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("u vrstu kamatne stope 2 (Ugovorna kamata 12 % godišnje): novih " + std::to_string(c.rates.size()) +
                         ", zamenjenih 0."),
              std::string::npos)
        << r.out;
    // Cases without a remark have an empty string here, which find meets at position 0, so the
    // check then passes by itself.
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    expectRates(db, 2, c.rates);
    // Shows that headings, captions and comments added no rows of their own.
    EXPECT_EQ(rows(db), kDemoRates + static_cast<long long>(c.rates.size()));
  }
}

TEST_F(RatesCommandTest, ARateAlreadyInTheBooksStaysUnlessReplaceIsGiven) {
  // 13.01.2023 holds 13,25 % a year in the demo books.
  const std::string table = file("dupli.csv", "datum;stopa;nivo\n13.01.2023;14;G\n20.01.2023;1,2;M\n");
  struct Case {
    const char* options;
    // 3 means that the import was done but a differing rate was kept; 0 means that nothing was
    // left out.
    int code;
    std::vector<const char*> said;
    double annual;  // the rate of 13.01.2023 afterwards
    std::string table;
  };
  // All files are written while this list is built, before the loop starts, so the last case can
  // simply name the file that the case before it made.
  const Case cases[] = {
      {"", 3,
       {"novih 1, zamenjenih 0.", "Već postoje i nisu zamenjene (--replace ih zamenjuje): 1",
        "red 2: stopa od 13.01.2023 već postoji (Godišnji 13,25 %) i ostaje kakva je"},
       13.25, table},
      {"--replace ", 0, {"novih 1, zamenjenih 1."}, 14, table},
      // The books' own rate again is no conflict, with or without --replace.
      {"", 0, {"novih 1, zamenjenih 0, istih kao u knjigama 1."}, 13.25,
       file("isti.csv", "datum;stopa;nivo\n13.01.2023;13,25;G\n20.01.2023;1,2;M\n")},
      {"--replace ", 0, {"novih 1, zamenjenih 0, istih kao u knjigama 1."}, 13.25, "isti.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + c.table);
    const std::string db = books("dupli");
    const Outcome r = run(std::string("rates import ") + c.options + "--type 1 --db '" + db + "' " + c.table);
    EXPECT_EQ(r.code, c.code) << r.out;
    for (const char* s : c.said) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    // The rate of 20.01.2023 goes in every time, even when the other line of the table is refused
    // as a conflict.
    expectRates(db, 1, {{day(13, 1, 2023), tolvex::kGodisnji, c.annual}, {day(20, 1, 2023), tolvex::kMesecni, 1.2}});
    // One more row in all four cases: replacing 13,25 by 14 changes the row that is there.
    EXPECT_EQ(rows(db), kDemoRates + 1);
  }
}

TEST_F(RatesCommandTest, AMalformedLineIsNamedAndNothingIsImported) {
  struct Case {
    std::string content;
    const char* said;
  };
  // Two of these look alike but fail differently: „13.75“ after semicolons is a wrong decimal
  // sign, while „13,75“ after commas falls apart into two fields. A repeated date is found even
  // when it is written in the other format. The last text needs its length given, 19 characters
  // and three 0 bytes, because a plain literal would end at the first 0.
  const Case cases[] = {
      {"datum;stopa;nivo\n15.03.2024;13,75;G\n32.01.2024;1;M\n16.03.2024;13;G\n", "red 3: „32.01.2024“ nije datum"},
      {"15.03.2024;13,75;G\n15.04.24;13;G\n", "red 2: „15.04.24“ nije datum (piše se 15.03.2023 ili 2023-03-15)"},
      {"15.03.2024;13.75;G\n", "red 1: „13.75“: polja su odvojena tačkom-zarezom, pa stopa ide sa decimalnim zarezom"},
      {"15.03.2024,13,75,G\n", "red 1: polja su odvojena zarezom, pa stopa ide sa decimalnom tačkom"},
      {"15.03.2024;13,75;X\n", "red 1: „X“ nije nivo stope"},
      {"15.03.2024;trinaest;G\n", "red 1: „trinaest“ nije stopa u procentima"},
      {"15.03.2024;13,75\n", "red 1: red treba da ima tri polja"},
      {"15.03.2024;-100;G\n", "red 1: Kamatna stopa mora biti veća od -100 %"},
      {"15.03.2024;13;G\n2024-03-15;12;G\n", "red 2: datum 15.03.2024 je već u redu 1"},
      // The bounds named are the first and the last date taken.
      {"31.12.2039;13;G\n", "red 1: datum 31.12.2039 nije između 02.01.1980 i 30.12.2039"},
      {"01.01.1980;13;G\n", "red 1: datum 01.01.1980 nije između 02.01.1980 i 30.12.2039"},
      {"datum;stopa;nivo\n\n", "datoteka nema nijednu stopu"},
      {"15.03.2024;13,75;G\n16.03.2024;\"13;G\n", "red 2: navodnici otvoreni u tom redu nisu zatvoreni"},
      {std::string("15.03.2024;13,75;G\n\0\0\0", 22), "nije tekst: u njoj je znak 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string db = books("lose");
    // With --replace even the existing rates could be written over, so the refusal has to come
    // before any change.
    const Outcome r = run("rates import --replace --type 1 --db '" + db + "' " + file("lose.csv", c.content));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ništa nije uvezeno."), std::string::npos) << r.out;
    EXPECT_EQ(rows(db), kDemoRates);
    dormat::KstopeRecord k;
    // Several tables have a good line for this date ahead of the bad one, and it must not have
    // gone in. The demo books hold no such rate in type 1, so finding one means a partial import.
    EXPECT_FALSE(stored(db, 1, day(15, 3, 2024), k));
  }
}

TEST_F(RatesCommandTest, AnExportedTableMovesARateTypeBetweenBooks) {
  const std::string from = books("izvor"), to = books("cilj");
  // Without a file name the table goes to standard output.
  const Outcome listed = run("rates export --type 1 --db '" + from + "'");
  ASSERT_EQ(listed.code, 0) << listed.out;
  // Searching backwards from position 0 can match only at the start, so this checks how the output
  // begins.
  EXPECT_EQ(listed.out.rfind("datum;stopa;nivo\n01.11.2011;1,4045;M\n01.12.2011;0,5;M\n", 0), 0u) << listed.out;
  EXPECT_NE(listed.out.find("\n25.12.2012;19,25;G\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("1910"), std::string::npos);  // the engine's boundary rows stay behind

  const Outcome written = run("rates export --type 1 --db '" + from + "' zakonske.csv");
  ASSERT_EQ(written.code, 0) << written.out;
  // The command was given a bare name but reports the full path, so the user sees which folder was
  // meant.
  EXPECT_NE(written.out.find("Izvezeno stopa: 46 iz vrste kamatne stope 1 (Zakonska zatezna kamata) u datoteku " +
                             (home_ / "zakonske.csv").string()),
            std::string::npos)
      << written.out;
  std::ifstream in(home_ / "zakonske.csv");
  // As run() merges both output streams, equality also shows that the listing printed earlier had
  // no message mixed into it.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), listed.out);

  // Into the contract type of other books, and out again: the same table with that type's own rate.
  const Outcome imported = run("rates import --type 2 --db '" + to + "' zakonske.csv");
  ASSERT_EQ(imported.code, 0) << imported.out;
  EXPECT_NE(imported.out.find("novih 46, zamenjenih 0."), std::string::npos) << imported.out;
  const Outcome again = run("rates export --type 2 --db '" + to + "'");
  std::string expected = listed.out;
  // The export is in date order, so the contract type's own rate of 01.01.2020 belongs just before
  // the line of 13.03.2020. Should that date ever leave the demo rates, insert would throw because
  // find returns npos.
  expected.insert(expected.find("13.03.2020"), "01.01.2020;12;G\n");
  EXPECT_EQ(again.out, expected);
  // A sample that has both a monthly rate, 1,4045 in 2011, and yearly ones. Equal derived fields
  // show that the exported text carries enough digits to rebuild the stored record.
  for (fw::DayNumber d : {day(1, 11, 2011), day(25, 12, 2012), day(14, 7, 2023)}) {
    dormat::KstopeRecord a, b;
    ASSERT_TRUE(stored(from, 1, d, a));
    ASSERT_TRUE(stored(to, 2, d, b));
    EXPECT_EQ(a.MGD.str(), b.MGD.str());
    EXPECT_EQ(a.G_STOPA, b.G_STOPA);
    EXPECT_EQ(a.M_STOPA, b.M_STOPA);
    EXPECT_EQ(a.D_STOPA, b.D_STOPA);
    EXPECT_EQ(a.P_STOPA, b.P_STOPA);
  }
}

TEST_F(RatesCommandTest, TheDemosStatutoryFileIsReadAsItShips) {
  const std::string db = books("zakonske");
  // The file is looked for beside the program, where it is shipped.
  const fs::path shipped = fs::path(KNJIGE_BIN).parent_path() / "statutory-rates-demo.csv";
  // Type 1 already holds these statutory rates, so they go into type 2, where all 46 can arrive as
  // new.
  const Outcome r = run("rates import --type 2 --db '" + db + "' '" + shipped.string() + "'");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("novih 46, zamenjenih 0."), std::string::npos) << r.out;
  expectRates(db, 2, {{day(1, 11, 2011), tolvex::kMesecni, 1.4045}, {day(14, 7, 2023), tolvex::kGodisnji, 14.5}});
}

TEST_F(RatesCommandTest, BadRequestsAreRefused) {
  // One copy serves all cases, since none of them may change it; the row count after the loop
  // checks them together.
  const std::string db = books("zahtevi");
  const std::string good = file("dobra.csv", "15.03.2024;13,75;G\n");
  struct Case {
    std::string args;
    int code;
    const char* said;
  };
  // Code 2 is for a command line that makes no sense by itself, code 1 for a proper request that
  // fails on the books or a file. /dev/zero never ends, so the command has to refuse it without
  // reading to the end. The large table is 5 << 20 bytes, 5 MB against a limit of 4.
  const Case cases[] = {
      {"rates", 2, "Navedite import DATOTEKA ili export [DATOTEKA]."},
      {"rates import --type 1", 2, "Uvoz traži tačno jednu datoteku"},
      {"rates import " + good, 2, "Navedite vrstu kamatne stope: --type N."},
      {"rates import --type 256 " + good, 2, "„256“ nije vrsta kamatne stope (ceo broj od 1 do 255)."},
      {"rates export --replace --type 1", 2, "Opcija --replace važi samo za uvoz."},
      {"rates export --type 1 a.csv b.csv", 2, "Izvoz piše u najviše jednu datoteku"},
      {"rates import --type 9 " + good, 1, "Vrsta kamatne stope 9 ne postoji. Ništa nije uvezeno."},
      {"rates export --type 9", 1, "Vrsta kamatne stope 9 ne postoji."},
      {"rates import --type 1 nema.csv", 1, "ne može da se otvori"},
      {"rates import --type 1 /dev/zero", 1, "„/dev/zero“ nije tekst: u njoj je znak 0"},
      {"rates import --type 1 " + file("velika.csv", std::string(5 << 20, '#')), 1, "je prevelika (5 MB); ovaj uvoz čita datoteke do 4 MB."},
      {"rates export --type 1 /nema/takve/fascikle/x.csv", 1, "ne može da se napravi: datoteka ili fascikla ne postoji"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args + " --db '" + db + "'");
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  }
  EXPECT_EQ(rows(db), kDemoRates);
}

}  // namespace
