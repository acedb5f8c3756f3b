// The ledger brought in from the firm's program as a bookkeeper brings it in: `knjige import` with
// files as spreadsheets and bookkeeping programs write them, every fault named by its line and
// column with nothing imported, a file imported twice adding nothing, a month refreshed, and
// books moved by `knjige export` and `knjige import` exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "framework/data/view.h"
#include "framework/testing/headless.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/ledger.h"
#include "host/dormat/tables.h"
#include "interest/takeover.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using program::fileBytes;
using program::Outcome;

// The commands under test run as separate processes and report through exit code and text, while
// the books they leave are read back in this process through the dormat tables. That reading goes
// through one process-wide connection, so a test attaches to a database, reads, and disconnects
// before it runs the next command on it.
class LedgerImportTest : public ::testing::Test {
 protected:
  // New books with the firm's partners and chart of accounts, once; each case works on a copy.
  static void SetUpTestSuite() {
    // The process number in the name keeps two test runs at the same time out of each other's
    // directory. A directory left by an earlier process with the same number is removed first,
    // since `new` and the copies expect to start from nothing.
    home_ = fs::temp_directory_path() / ("knjige-uvoz-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    ASSERT_EQ(run("new --db base.db --firm 'Pekara Žito' --year 2024").code, 0);
    // Three partners, and the count of three is checked again after each refused partner file.
    // Their codes are written short here and held as five digits, so 101 is 00101 in the books.
    // Between them they cover a row with one account, a row with none, and a row with two accounts
    // in one field separated by a space.
    write("komitenti.csv",
          "Šifra;Naziv;Adresa;Mesto;PIB;Račun\n101;Mlekara Šabac a.d.;Hajduk Veljkova 5;Šabac;100123459;160-245588-27\n"
          "102;Ćirić i sinovi d.o.o.;;Niš;;\n201;Agrohemija Čačak;;Čačak;;170-3000456-52 265-1100077-07\n");
    // Only 201 and 435 exist. The fault cases count on 202 being absent from the chart, so adding
    // it here would turn that refusal into an import.
    write("konta.csv", "Konto;Naziv\n201;Kupci u zemlji\n435;Dobavljači u zemlji\n");
    const Outcome p = run("import partners --db base.db komitenti.csv");
    ASSERT_EQ(p.code, 0) << p.out;
    ASSERT_EQ(run("import accounts --db base.db konta.csv").code, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(home_); }

  // The arguments go to the shell as they are, so a caller quotes a value with spaces itself, as
  // in --firm 'Pekara Žito'. The change of directory lets the tests name files without a path. The
  // display variables are removed so that a command has to work with no screen, and the error
  // stream is joined to the output, so one string holds whatever was said.
  static Outcome run(const std::string& args) {
    return program::shell("cd '" + home_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KNJIGE_HOME='" +
                          home_.string() + "' '" KNJIGE_BIN "' " + args + " 2>&1");
  }
  // Binary mode keeps the bytes as the case gives them, which matters for the CR LF and UTF-8 mark
  // cases. The stream is a temporary that closes at the end of the statement, so the file is
  // complete before a command opens it.
  static void write(const std::string& name, const std::string& content) {
    std::ofstream(home_ / name, std::ios::binary) << content;
  }
  // Puts a fresh copy of the base books under the name, whatever an earlier case left there. The
  // old file has to go first because copy_file fails when its target exists. The name comes back
  // so that it can be put straight into a command line.
  static std::string books(const std::string& name) {
    fs::remove(home_ / name);
    fs::copy_file(home_ / "base.db", home_ / name);
    return name;
  }
  // The postings as the books hold them: account, partner, voucher, document, date, due date,
  // description, debit, credit; in account, partner and date order.
  static std::vector<std::string> postings(const std::string& db) {
    // Opening the books replaces the process-wide connection, so a caller must not be attached to
    // other books when it asks for postings.
    dormat::attach(fw::openSqlite((home_ / db).string()));
    std::vector<std::string> out;
    fw::View v(dormat::SKPROMET_FM());
    v.setOrder(dormat::SKPROMET_DEF().key("PO_KONTU_GR"));
    std::vector<dormat::SkprometRecord> all;
    // Each row arrives in the one shared SKPROMET record, so the callback keeps a copy of it
    // before the scan moves on. The text is made only after the scan has ended.
    v.scanInto({}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      all.push_back(dormat::SKPROMET());
      return true;
    });
    // A due date of 0 means none and is written as a dash, so a missing one can't pass for a
    // shifted field. The document is shown through documentOf and not as the raw VEZA, because a
    // long number is held there as a link. This loop has to finish before the disconnect below.
    for (const auto& p : all)
      out.push_back(p.SINTETIKA.str() + " " + p.ANALITIKA.str() + " " + p.NALOG.str() + " " + dormat::documentOf(p.VEZA.str()) +
                    " " + fw::format(std::int64_t{p.DATUM}, "D6") + " " +
                    (p.VALUTA ? fw::format(std::int64_t{p.VALUTA}, "D6") : "-") + " " + p.OPIS.str() + " " +
                    dormat::ledgerAmount(p.DUGUJE) + " " + dormat::ledgerAmount(p.POTRAZUJE));
    dormat::disconnect();
    return out;
  }
  static fs::path home_;
};
fs::path LedgerImportTest::home_;

// What every form of the file must give. Partner 101 has become 00101, the amount 1.234,50 has
// lost its thousands point, and the second posting, which has no due date, carries a dash in its
// place.
const std::vector<std::string> kTwoPostings{
    "201 00101 N-1 F-117 15.03.2024 14.04.2024 Faktura 117 1234,50 0,00",
    "201 00101 N-9 F-117 02.04.2024 - Uplata 0,00 1000,00",
};

TEST_F(LedgerImportTest, EveryWayTheFirmsProgramWritesItsPostingsReadsAlike) {
  struct Case {
    const char* what;
    std::string file;
  };
  // The same two postings in four spellings. The separator between fields decides how an amount is
  // read: 1.234,50 with semicolons and 1234.50 with commas are the same sum. In the third form one
  // amount column and a side, D or P, stand for the two columns Duguje and Potražuje, and a
  // caption stands above the headings.
  const Case cases[] = {
      {"as the export writes it: semicolons, decimal commas, day.month.year",
       "Konto;Partner;Nalog;Dokument;Datum;Valuta;Opis;Duguje;Potražuje\n"
       "201;101;N-1;F-117;15.03.2024;14.04.2024;Faktura 117;1.234,50;0\n201;00101;N-9;F-117;02.04.2024;;Uplata;;1000,00\n"},
      {"commas with decimal points, year-month-day, CR LF, the mark of UTF-8, names without Serbian letters",
       "\xEF\xBB\xBF" "konto,partner,nalog,dokument,datum,valuta,opis,duguje,potrazuje\r\n"
       "201,101,N-1,F-117,2024-03-15,2024-04-14,Faktura 117,1234.50,0\r\n201,101,N-9,F-117,2024-04-02,,Uplata,,1000\r\n"},
      {"tabs from a spreadsheet, a caption, another order, dates with a closing point, amount and side, code page 1250",
       "Promet kupaca za mart\n"
       "DATUM\tDOKUMENT\tKONTO\tPARTNER\tNALOG\tIZNOS\tSTRANA\tVALUTA\tOPIS\n"
       "15.03.2024.\tF-117\t201\t101\tN-1\t1234,50\tD\t14.04.2024.\tFaktura 117\n"
       "02.04.2024.\tF-117\t201\t101\tN-9\t1000,00\tP\t\tUplata\n"},
      {"quoted fields and a heading with Serbian letters in any case",
       "\"KONTO\";\"PARTNER\";\"NALOG\";\"DOKUMENT\";\"DATUM\";\"VALUTA\";\"OPIS\";\"DUGUJE\";\"POTRAŽUJE\"\n"
       "\"201\";\"101\";\"N-1\";\"F-117\";\"15.03.2024\";\"14.04.2024\";\"Faktura 117\";\"1234,50\";\"0,00\"\n"
       "\"201\";\"101\";\"N-9\";\"F-117\";\"02.04.2024\";\"\";\"Uplata\";\"0,00\";\"1000,00\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each form is essential: in books that already held the two postings the
    // import would skip them as known and say 0, not 2.
    const std::string db = books("oblici.db");
    write("promet.csv", c.file);
    const Outcome r = run("import postings --db " + db + " promet.csv");
    ASSERT_EQ(r.code, 0) << r.out;
    // The command was given a bare file name, yet the message must name the file by its full path.
    EXPECT_NE(r.out.find("Knjiženja iz " + (home_ / "promet.csv").string() + ": uvezeno 2."), std::string::npos) << r.out;
    EXPECT_EQ(postings(db), kTwoPostings);
  }
}

TEST_F(LedgerImportTest, AFaultNamesItsLineAndColumnAndNothingIsImported) {
  const std::string head = "Konto;Partner;Nalog;Dokument;Datum;Valuta;Opis;Duguje;Potražuje\n";
  const std::string good = "201;101;N-1;F-117;15.03.2024;;Faktura;100;0\n";
  struct Case {
    std::string file;
    const char* said;
  };
  // Columns are counted from 1 in the order of the headings, so Konto is 1, Datum 5, Duguje 8 and
  // Potražuje 9. The amount 12.5 is refused because the fields are separated by semicolons, where
  // the decimal sign is a comma. An unclosed quote has no column to name, so only the line where
  // it was opened is given. A missing column is reported on the heading line, before any row is
  // judged.
  const Case cases[] = {
      {head + good + "201;101;N-2;F-118;32.03.2024;;Faktura;100;0\n",
       "red 3, kolona 5 (Datum): „32.03.2024“ nije datum (piše se 15.03.2024, 15.03.2024. ili 2024-03-15)."},
      {head + good + "201;999;N-2;F-118;16.03.2024;;Faktura;100;0\n", "red 3, kolona 2 (Partner): komitent 00999 nije u knjigama."},
      {head + good + "202;101;N-2;F-118;16.03.2024;;Faktura;100;0\n", "red 3, kolona 1 (Konto): konto 202 nije u kontnom planu."},
      {head + good + "201;101;N-2;F-118;16.03.2024;;Faktura;12.5;0\n",
       "red 3, kolona 8 (Duguje): „12.5“ nije iznos (polja su odvojena tačkom-zarezom, pa je decimalni znak zarez: 1234,56)."},
      {head + good + "201;101;N-2;F-118;16.03.2024;;Faktura;100;100\n",
       "red 3, kolona 9 (Potražuje): knjiženje ima i duguje i potražuje: jedno od njih mora biti 0."},
      {head + good + "201;101;N-2;F-118;16.03.2024;;Faktura;0;0\n", "red 3, kolona 8 (Duguje): knjiženje nema iznos"},
      {head + good + "201;101;N-2;;16.03.2024;;Faktura;1;0\n", "red 3, kolona 4 (Dokument): dokument je obavezan."},
      {head + good + "201;101;N-2;F-118;16.03.2024;;\"Faktura;1;0\n", "red 3: navodnici otvoreni u tom redu nisu zatvoreni"},
      {"Konto;Partner;Nalog;Dokument;Valuta;Opis;Duguje;Potražuje\n" + good,
       "red 1: u redu sa nazivima kolona nema kolona Datum"},
      {"Konto;Partner;Nalog;Dokument;Datum;Opis;Duguje\n" + good, "ima samo jednu od kolona Duguje i Potražuje"},
      {head, "nema nijedan red posle reda sa nazivima kolona"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string db = books("lose.db");
    write("lose.csv", c.file);
    const Outcome r = run("import postings --db " + db + " lose.csv");
    // Exit code 1 stands for a file that was read and refused. A command whose options are wrong
    // ends with 2, as the later cases check.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ništa nije uvezeno."), std::string::npos) << r.out;
    EXPECT_TRUE(postings(db).empty());
  }
  // The partners' and the accounts' files the same way: a code given twice, an account that fails
  // its control number, a name longer than its field.
  const Case partners[] = {
      {"Šifra;Naziv\n101;Mlekara\n00101;Druga\n", "red 3, kolona 1 (Šifra): šifra 00101 je već u redu 2."},
      {"Šifra;Naziv;Račun\n103;Đokić;160-245588-28\n", "red 2, kolona 3 (Račun): račun „160-245588-28“:"},
      {"Šifra;Naziv\n103;Javno komunalno preduzeće Vodovod\n",
       "red 2, kolona 2 (Naziv): naziv ima 33 znaka, a polje prima 30: ostatak naziva upišite u kolonu Naziv2."},
      {"Šifra;Naziv\n123456;Mlekara\n", "red 2, kolona 1 (Šifra): „123456“ nije šifra komitenta (broj od najviše pet cifara)."},
  };
  // Codes are compared after padding, so 101 and 00101 are one partner given twice. The long name
  // has 33 characters but 34 bytes in UTF-8, because ć takes two, so the expected message also
  // pins that characters are counted. The account ending in 28 differs from the accepted one in
  // the base books only in its control digits.
  for (const Case& c : partners) {
    SCOPED_TRACE(c.said);
    const std::string db = books("lose.db");
    write("lose.csv", c.file);
    const Outcome r = run("import partners --db " + db + " lose.csv");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    dormat::attach(fw::openSqlite((home_ / db).string()));
    // The three partners are those of the base books, so neither the faulty row nor a good row
    // before it was added. This is an EXPECT and not an ASSERT so that the disconnect below is
    // reached even when the count is wrong.
    EXPECT_EQ(fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM NAZIVI")), 3);
    dormat::disconnect();
  }
}

TEST_F(LedgerImportTest, AFileImportedAgainAddsNothingAndAMonthIsRefreshedWhole) {
  const std::string db = books("mesec.db");
  write("jan-feb.csv",
        "Konto;Partner;Nalog;Dokument;Datum;Valuta;Opis;Duguje;Potražuje\n"
        "201;101;N-1;F-1;15.01.2024;;Januar;100;0\n201;101;N-2;F-2;10.02.2024;;Februar;200;0\n"
        "201;102;N-3;F-3;20.02.2024;;Februar;300;0\n");
  ASSERT_EQ(run("import postings --db " + db + " jan-feb.csv").code, 0);
  // Importing the same file again is a success with nothing to do: the code is 0, the count is 0,
  // and the three rows are listed by their lines in the file, which start at 2 because of the
  // headings.
  const Outcome again = run("import postings --db " + db + " jan-feb.csv");
  EXPECT_EQ(again.code, 0) << again.out;
  EXPECT_NE(again.out.find("uvezeno 0."), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("Već su u knjigama i nisu ponovo upisana: 3 (redovi 2, 3, 4)."), std::string::npos) << again.out;
  EXPECT_EQ(postings(db).size(), 3u);

  // February again as the firm's program has it at the month's end: one posting changed, one new.
  write("feb.csv",
        "Konto;Partner;Nalog;Dokument;Datum;Valuta;Opis;Duguje;Potražuje\n"
        "201;101;N-2;F-2;10.02.2024;;Februar;250;0\n201;102;N-3;F-3;20.02.2024;;Februar;300;0\n"
        "201;102;N-4;F-4;28.02.2024;;Kraj meseca;50;0\n");
  // The period is emptied of the postings on the file's accounts before the file goes in. N-2 and
  // N-3 are removed and three rows are added, so 3 - 2 + 3 = 4 remain. N-3 is unchanged but counts
  // on both sides, since the month is replaced whole and not compared row by row. N-1 lies in
  // January and stays.
  const Outcome refreshed = run("import postings --db " + db + " --replace-period 01.02.2024 29.02.2024 feb.csv");
  ASSERT_EQ(refreshed.code, 0) << refreshed.out;
  EXPECT_NE(refreshed.out.find("uvezeno 3."), std::string::npos) << refreshed.out;
  EXPECT_NE(refreshed.out.find("Zamenjena su knjiženja njenih konta od 01.02.2024 do 29.02.2024: 2."), std::string::npos)
      << refreshed.out;
  EXPECT_EQ(postings(db), (std::vector<std::string>{"201 00101 N-1 F-1 15.01.2024 - Januar 100,00 0,00",
                                                    "201 00101 N-2 F-2 10.02.2024 - Februar 250,00 0,00",
                                                    "201 00102 N-3 F-3 20.02.2024 - Februar 300,00 0,00",
                                                    "201 00102 N-4 F-4 28.02.2024 - Kraj meseca 50,00 0,00"}));
  // A period that ends before it starts is a mistake in the command and not in the file, so the
  // code is 2.
  const Outcome badPeriod = run("import postings --db " + db + " --replace-period 29.02.2024 01.02.2024 feb.csv");
  EXPECT_EQ(badPeriod.code, 2) << badPeriod.out;
  EXPECT_NE(badPeriod.out.find("Period iza --replace-period počinje posle svog kraja."), std::string::npos);
}

TEST_F(LedgerImportTest, ADocumentLongerThanItsLinkIsListedByItsOwnNumber) {
  const std::string db = books("dugi.db");
  write("dugi.csv",
        "Konto;Partner;Nalog;Dokument;Datum;Valuta;Opis;Duguje;Potražuje\n"
        "201;101;N-1;RN-2024-0117;15.03.2024;14.04.2024;Faktura;1000;0\n"
        "201;101;N-2;RN-2024-0117;20.03.2024;;Uplata;0;400\n"
        "435;201;N-3;ULAZ-2024-000123;16.03.2024;15.04.2024;Ulazni račun;0;700\n"
        "201;102;N-4;RN-2024-0117;17.03.2024;;Faktura;50;0\n");
  // Four postings with two document numbers, both too long for the link field. RN-2024-0117 is
  // posted to two different partners, which shows below that a shared link doesn't mix their
  // balances.
  const Outcome r = run("import postings --db " + db + " dugi.csv");
  ASSERT_EQ(r.code, 0) << r.out;

  // The open-item window is run in this process, not through the command, so the module is loaded
  // here and the connection opened below stays attached until the end of the test.
  host::Module tolvex("tolvex");
  dormat::attach(fw::openSqlite((home_ / db).string()));
  // Two documents, one link each: the same number is the same document wherever it is posted.
  EXPECT_EQ(fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(DISTINCT VEZA) FROM SKPROMET")), 2);
  struct Case {
    const char* account;
    const char* partner;
    std::vector<std::string> numbers;  // the open-item list's invoice numbers
    std::string open;
  };
  // The open sum is debit less credit for one account and partner. For 00101 it is 1000 - 400 =
  // 600, for the supplier 0 - 700 = -700, and for 00102 the 50 of its own posting, although it
  // shares the document number with 00101.
  const Case cases[] = {{"201", "00101", {"RN-2024-0117"}, "600,00"},
                        {"435", "00201", {"ULAZ-2024-000123"}, "-700,00"},
                        {"201", "00102", {"RN-2024-0117"}, "50,00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // The window takes the account and partner from the shared KAMOBR record, so they are set
    // before the call, and the clear keeps nothing from the previous case.
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().SINTETIKA = c.account;
    dormat::KAMOBR().ANALITIKA = c.partner;
    std::vector<std::string> numbers, links;
    std::string open;
    fw::testing::Headless ui;
    ui.on("Executing query...").tickToEnd();
    // The row cells are counted from 0 here: cell 1 is the link and cell 5 the invoice number.
    // Both are copied out inside the check, while the window is still open.
    ui.on("PreuzmiStavkeKAM")
        .check([&](fw::ui::Window& w) {
          for (const auto& row : w.at(tolvex::preuzmi_stavke::List).list.cells) {
            links.push_back(row.at(1));
            numbers.push_back(row.at(5));
          }
          open = w.at(tolvex::preuzmi_stavke::UkOtvoreno).screen;
        })
        .close();
    dormat::G().GLOBALREQUEST = fw::REQ_SELECT;
    ASSERT_TRUE(tolvex.call("PREUZMISTAVKEKAM"));
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(open, c.open);
    // The stored value must be a link made by the program. Without this the list could pass by
    // showing a number that had simply fitted into the field.
    for (const std::string& l : links) EXPECT_TRUE(dormat::isOwnLink(l)) << l;
  }
  dormat::disconnect();
}

TEST_F(LedgerImportTest, BooksMovedByExportAndImportAreTheSameToTheLastCent) {
  ASSERT_EQ(run("demo --db izvor.db").code, 0);
  ASSERT_EQ(run("new --db cilj.db --firm Cilj").code, 0);
  // The order matters: a posting is refused when its partner or account isn't in the books, so
  // both go into the empty target before the postings do.
  for (const char* t : {"partners", "accounts", "postings"}) {
    SCOPED_TRACE(t);
    const Outcome out = run(std::string("export ") + t + " --db izvor.db " + t + ".csv");
    ASSERT_EQ(out.code, 0) << out.out;
    const Outcome in = run(std::string("import ") + t + " --db cilj.db " + t + ".csv");
    ASSERT_EQ(in.code, 0) << in.out;
    // With no file name the export writes to the output, which can then be compared byte for byte
    // with the file exported from the source books. As the error stream is joined in, any stray
    // message would also break the equality.
    const Outcome back = run(std::string("export ") + t + " --db cilj.db");
    ASSERT_EQ(back.code, 0);
    EXPECT_EQ(back.out, fileBytes(home_ / (std::string(t) + ".csv")));
  }
  EXPECT_EQ(postings("cilj.db"), postings("izvor.db"));
  // A period of the postings, as the interest postings go back to the firm's program.
  const Outcome april = run("export postings --db izvor.db --from 01.04.2023 --to 30.04.2023");
  ASSERT_EQ(april.code, 0);
  // The semicolons on both sides make this match a whole date field. One date inside April must be
  // there and one from January must not.
  EXPECT_NE(april.out.find(";15.04.2023;"), std::string::npos) << april.out;
  EXPECT_EQ(april.out.find(";10.01.2023;"), std::string::npos) << april.out;
  struct Case {
    std::string args;
    const char* said;
  };
  // Each command is wrong in its options or its kind, not in its data. The file a.csv is never
  // written, so the answer has to come from judging the command itself.
  const Case refused[] = {
      {"export postings --db izvor.db --series 1", "Opcija --series važi za izvoz naloga serije"},
      {"export partners --db izvor.db --from 01.01.2023", "Opcija --from važi samo za izvoz knjiženja."},
      {"export postings --db izvor.db --from 31.13.2023", "„31.13.2023“ iza --from nije datum"},
      {"import accounts --db izvor.db --replace-period 01.01.2023 31.01.2023 a.csv", "važi samo za uvoz knjiženja"},
      {"import ledger --db izvor.db a.csv", "Navedite šta se uvozi i iz koje datoteke"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  }
}

}  // namespace
