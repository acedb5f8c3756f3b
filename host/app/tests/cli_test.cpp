// The host program's commands, run as a bookkeeper or a scheduled job would run them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "framework/data/database.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;

using program::crlfLines;
using program::fileBytes;
using program::Outcome;
using CliTest = program::ProgramTest;

// Runs the built program once per command on books in the test's own folder and judges it by its
// exit code, its text and the files it leaves. Most tests make demo books first; rows the demo
// lacks are written through the data layer between two runs, with the connection closed before the
// program starts again. The exit codes checked are 0 for done, 1 for a failure on the books or the
// output, 2 for wrong arguments, 3 for orders or invoices left out and 4 for a series already
// exported. Passing true to `run` brings standard error into `out`. State carries over between the
// runs of one test, so their order matters.
TEST_F(CliTest, DemoCreatesANewDatabaseAndRefusesAnExistingOne) {
  std::string db = (home_ / "demo.db").string();
  Outcome first = run("demo --db " + db);
  EXPECT_EQ(first.code, 0);
  EXPECT_NE(first.out.find("Šećerana „Đurđevak“ d.o.o."), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("KSTOPE            51"), std::string::npos) << first.out;
  Outcome second = run("demo --db " + db, true);
  EXPECT_NE(second.code, 0);
  EXPECT_NE(second.out.find("već postoji"), std::string::npos) << second.out;
}

TEST_F(CliTest, ComputeRecomputesAndPrintsLinesAsCsv) {
  std::string db = (home_ / "b.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  Outcome csv = run("compute --db " + db + " 1 --csv");
  ASSERT_EQ(csv.code, 0);
  std::istringstream lines(csv.out);
  std::string line;
  int n = 0;
  double sum = 0;
  // Every printed line must be a data line: a heading among them would fail the check of the first
  // field. Seven lines are expected, so lines kept from an earlier computation and printed again
  // would show in the count.
  while (std::getline(lines, line)) {
    ++n;
    // BROJ,DUGPOT,ODDANA,DODANA,D_STOPA,M_STOPA,G_STOPA,IZNOS,KAMATA,RECNO
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string x;
    while (std::getline(ss, x, ',')) f.push_back(x);
    // An ASSERT, since the fields are indexed below. getline yields no field after a trailing
    // comma, so a line with an empty last column would split into 9 and fail here.
    ASSERT_EQ(f.size(), 10u) << line;
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[9].substr(0, 5), "00001");
    // Field 8 is KAMATA. The comma separates columns, so the amount has to come with a decimal
    // point for stod to read all of it.
    sum += std::stod(f[8]);
  }
  EXPECT_EQ(n, 7);
  // The tolerance is half of 0,01, so a total that is off by one hundredth fails while the noise
  // of adding doubles passes.
  EXPECT_NEAR(sum, 4547.46, 0.005);
  Outcome again = run("compute --db " + db + " 1 --csv");
  EXPECT_EQ(again.out, csv.out);  // a second run gives the same lines
  Outcome all = run("compute --db " + db + " --all");
  EXPECT_EQ(all.code, 0);
  // The total over all the calculations is printed for people, with a point for thousands and a
  // comma for decimals, unlike the CSV amounts above.
  EXPECT_NE(all.out.find("Ukupna kamata: 15.598,72"), std::string::npos) << all.out;
}

// Each calculation's heading names its method: the method of payments applied to interest
// first is a simple one, never the conformal.
TEST_F(CliTest, ComputeNamesTheMethodOfEachCalculation) {
  std::string db = (home_ / "m.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  {
    auto books = fw::openSqlite(db);
    // Gives the three calculations listed below one method each: number 1 gets KONF 0 (simple),
    // number 2 gets 1 (conformal) and number 3 gets 2 (simple, payments to interest first).
    fw::execute(*books, "UPDATE KAMOBR SET KONF = CASE BROJ WHEN 2 THEN 1 WHEN 3 THEN 2 ELSE 0 END");
    // The test's own connection is closed before the program opens the same file.
    books->close();
  }
  const Outcome listed = run("compute --db " + db + " 1 2 3");
  ASSERT_EQ(listed.code, 0) << listed.out;
  std::vector<std::string> headings;
  std::istringstream in(listed.out);
  // Only lines that begin with the calculation's heading are kept, cut down to what follows the
  // date. The marker "  na dan " is 9 bytes and the date 10 more, as in 31.08.2023, which makes
  // the 19; the two blanks before the method's name remain, so the expected texts start with them.
  // A change in the date's width breaks this cut.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Obračun ", 0) == 0) headings.push_back(line.substr(line.find("  na dan ") + 19));
  EXPECT_EQ(headings, (std::vector<std::string>{"  prost metod", "  konformni metod", "  prost metod, uplate prvo na kamatu"}));
}

TEST_F(CliTest, ComputeErrorsGoToStandardErrorWithAFailureCode) {
  std::string db = (home_ / "c.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  struct Case {
    std::string args;
    std::string message;
  };
  // One case for each way to fail: a number the books do not hold, neither a number nor --all (the
  // message names the option), text in place of a number, and an unknown command.
  for (const Case& c : {Case{"compute --db " + db + " 77", "ne postoji"}, Case{"compute --db " + db, "--all"},
                        Case{"compute --db " + db + " x1", "nije broj"}, Case{"nepoznato", "Nepoznata komanda"}}) {
    Outcome r = run(c.args, true);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
  }
}

TEST_F(CliTest, StartingWithoutADatabaseOrADisplaySaysHowToMakeEitherBooksAndMakesNone) {
  // Nothing can be asked without a display, so nothing is made: the user is told how.
  Outcome first = run("", true);
  // Having no books is not an error of the start: it explains what to do and ends with 0, so the
  // check that matters is that no file appeared.
  EXPECT_EQ(first.code, 0);
  EXPECT_NE(first.out.find("Knjige još ne postoje"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("„knjige new --firm \"NAZIV FIRME\""), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("„knjige demo“"), std::string::npos) << first.out;
  // This is the name the program gives the books when no --db is passed; `demo` and the second
  // start below rely on the same default.
  EXPECT_FALSE(fs::exists(home_ / "knjige.db"));
  // Once made, the start shows them.
  ASSERT_EQ(run("demo").code, 0);
  Outcome second = run("", true);
  EXPECT_EQ(second.code, 0);
  EXPECT_NE(second.out.find("Šećerana „Đurđevak“ d.o.o., Žička 12, Čačak"), std::string::npos) << second.out;
  // With books present but no display, the start still succeeds: it prints the firm from the books
  // and then says that it cannot show a window.
  EXPECT_NE(second.out.find("Nema grafičkog prikaza"), std::string::npos) << second.out;
}

TEST_F(CliTest, ExportWritesTheSeriesWhereTheCallerIsAndPrintsTheCount) {
  std::string db = (home_ / "e.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  // A folder apart from the books', so that the relative name nalozi.txt tells which of the two
  // the program resolves it against.
  const fs::path work = home_ / "posao";
  fs::create_directories(work);
  struct Case {
    std::string args;
    std::size_t lines, lineBytes;
    std::string printed;
  };
  // The order of the cases matters. The first exports series 1, so the second needs --again to
  // export it once more; series 2 goes out for the first time in the third and needs none. The
  // second also shows that the format's name may be in capitals and that the file is replaced, not
  // added to: the query takes 2 of the 3 orders and the file then has 2 lines. The quotes keep the
  // shell from reading > as a redirection.
  const std::vector<Case> cases = {
      {"--series 1 --format halcom --file nalozi.txt", 3, 184, "Izvezeno naloga: 3 (serija 00001)"},
      {"--series 1 --format OFFICE --file nalozi.txt --query 'VIR:IZNOS>1000' --again", 2, 182,
       "Izvezeno naloga: 2 (serija 00001)"},
      {"--format office --series 2 --file nalozi.txt", 2, 182, "Izvezeno naloga: 2 (serija 00002)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run("export --db " + db + " " + c.args, true, work);
    EXPECT_EQ(r.code, 0) << r.out;
    // Compared whole, with standard error included, so a stray warning fails the test too. The
    // path is printed in full although a relative one was given.
    EXPECT_EQ(r.out, c.printed + " u datoteku " + (work / "nalozi.txt").string() + ".\n");
    const std::vector<std::string> lines = crlfLines(fileBytes(work / "nalozi.txt"));
    ASSERT_EQ(lines.size(), c.lines);
    for (const auto& l : lines) EXPECT_EQ(l.size(), c.lineBytes);
  }
  EXPECT_FALSE(fs::exists(home_ / "nalozi.txt"));  // not in the books' folder
}

TEST_F(CliTest, ExportListsTheOrdersLeftOut) {
  std::string db = (home_ / "l.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  // A refund typed as a negative amount in series 2.
  dormat::attach(fw::openSqlite(db));
  // Clearing the record first keeps values of an earlier row out of the fields that are not set
  // here.
  dormat::VIRMANI_DEF().clear();
  dormat::VIRMANI().BROJ = 2;
  dormat::VIRMANI().RB = 3;
  dormat::VIRMANI().P1 = "Povraćaj Đurić";
  dormat::VIRMANI().RACUNP = "160-123456-78";
  dormat::VIRMANI().IZNOS = -150;
  ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  dormat::disconnect();

  const fs::path file = home_ / "serija2.txt";
  Outcome r = run("export --db " + db + " --series 2 --format halcom --file " + file.string());
  // Code 3 is a partial success: the two good orders are in the file, yet a scheduled job can tell
  // that one is missing from it.
  EXPECT_EQ(r.code, 3);
  // The list is read without standard error, so it is part of the normal output. The account
  // 160-123456-78 has wrong check digits as well (54 would fit), but an order left out is named
  // once, here for its amount, and does not appear again among the orders to check.
  EXPECT_EQ(r.out, "Izvezeno naloga: 2 (serija 00002) u datoteku " + file.string() +
                       ".\nIzostavljeni nalozi: 1\n  nalog 3, Povraćaj Đurić, račun 160-123456-78: Iznos ne sme biti "
                       "negativan.\n");
  EXPECT_EQ(crlfLines(fileBytes(file)).size(), 2u);
}

// The command says what it left out (exit 3) and which orders it wrote want a look, as the window
// does; a series exported before goes out again only with --again (exit 4 without).
TEST_F(CliTest, ExportSaysWhatItLeftOutAndWhatToCheckAndRefusesASecondExport) {
  std::string db = (home_ / "k.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  struct Added {
    std::int16_t rb;
    const char* p1;
    const char* racunp;
    double iznos;
    const char* line;  // what the command prints for it
  };
  // Series 2 holds order 1 (Elektrodistribucija Kraljevo, 127.890,30) and order 2 (Žitopromet a.d.).
  const std::vector<Added> added = {
      {3, "Bez računa", "", 100, "  nalog 3, Bez računa, račun : Nalog nema račun primaoca.\n"},
      {4, "Bez crtice banke", "1601245588-27", 100,
       "  nalog 4, Bez crtice banke, račun 1601245588-27: Račun primaoca nema crticu posle trocifrene oznake banke "
       "(upisuje se kao 160-245588-27), pa bi u datoteku otišao drugi račun.\n"},
      {5, "Pogrešna kontrola", "160-245588-28", 100,
       "  nalog 5, Pogrešna kontrola, račun 160-245588-28: Kontrolni broj računa „160-245588-28“ nije ispravan: po "
       "banci i broju računa treba da bude 27.\n"},
  };
  dormat::attach(fw::openSqlite(db));
  for (const Added& a : added) {
    dormat::VIRMANI_DEF().clear();
    dormat::VIRMANI().BROJ = 2;
    dormat::VIRMANI().RB = a.rb;
    dormat::VIRMANI().P1 = a.p1;
    dormat::VIRMANI().RACUNP = a.racunp;
    dormat::VIRMANI().IZNOS = a.iznos;
    dormat::VIRMANI().SH = 221;
    ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  }
  // Order 1 typed again into series 3: the same account, amount and reference in the same month.
  dormat::VIRMANI_DEF().clear();
  // BROJ and RB are the key the fetch by PO_RB looks up, so both are set before it. The fetch
  // fills the record with order 1, and changing just the key before the insert stores the same
  // payment again as order 9 of series 3.
  dormat::VIRMANI().BROJ = 2;
  dormat::VIRMANI().RB = 1;
  ASSERT_EQ(dormat::VIRMANI_FM().fetch("PO_RB"), fw::Result::Ok);
  const std::string account = dormat::VIRMANI().RACUNP.str();
  dormat::VIRMANI().BROJ = 3;
  dormat::VIRMANI().RB = 9;
  ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  dormat::disconnect();

  const fs::path file = home_ / "serija2.txt";
  const std::string e = "export --db " + db + " --series 2 --format halcom --file " + file.string();
  const Outcome first = run(e);
  EXPECT_EQ(first.code, 3);
  // Series 2 now holds five orders; 3 and 4 are left out, which leaves 1, 2 and 5 in the file. The
  // orders to check are not sorted by number: the faulty account of order 5 comes before the
  // likely repeated payment of order 1.
  EXPECT_EQ(first.out, "Izvezeno naloga: 3 (serija 00002) u datoteku " + file.string() + ".\nIzostavljeni nalozi: 2\n" +
                           added[0].line + added[1].line + "Upisani nalozi koje treba proveriti: 2\n" + added[2].line +
                           "  nalog 1, Elektrodistribucija Kraljevo, račun " + account +
                           ": verovatno ponavlja plaćanje: kao serija 00003, nalog 9 (datum valute 17.04.23).\n");
  EXPECT_EQ(crlfLines(fileBytes(file)).size(), 3u);

  // Again: refused, the file as the first export left it.
  std::ofstream(file, std::ios::binary) << "PREDATO BANCI\r\n";
  const Outcome second = run(e, true);
  EXPECT_EQ(second.code, 4);
  EXPECT_NE(second.out.find("Serija 00002 je već izvezena: "), std::string::npos) << second.out;
  // The total covers only what was written: 127.890,30 of order 1, 100,00 of order 5 and the 0,07
  // of order 2. With the two orders left out it would be 128.190,37.
  EXPECT_NE(second.out.find("HALCOM, 3 naloga, ukupno 127.990,37, u datoteku „" + file.string() + "“."), std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("navedite --again."), std::string::npos) << second.out;
  // The marker text written over the file is still there, so the refusal comes before the output
  // file is opened for writing.
  EXPECT_EQ(fileBytes(file), "PREDATO BANCI\r\n");
  const Outcome third = run(e + " --again");
  // Allowing the repeat does not change the verdict on the orders: the same two are left out, so
  // the code is 3 and not 0.
  EXPECT_EQ(third.code, 3) << third.out;
  EXPECT_EQ(crlfLines(fileBytes(file)).size(), 3u);
}

// knjige orders from-ledger on the demo books: an order of each open invoice of the suppliers, and
// the second run takes none of them again.
TEST_F(CliTest, OrdersFromTheLedgerPayTheSuppliersOpenInvoicesOnce) {
  std::string db = (home_ / "o.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  const std::string o = "orders from-ledger --db " + db + " ";
  // Order 2 of series 1, typed by hand, pays invoice 78/23 of Transport Ćuprija: the same amount to
  // its account, so that invoice waits for the bookkeeper.
  const Outcome first = run(o + "--series 1 --account 435");
  EXPECT_EQ(first.code, 3) << first.out;
  // Numbering goes on after the three orders already in series 1, and 31.000,00 + 36.000,00 +
  // 12.300,00 gives the 79.300,00. A supplier with several accounts still gets an order, with a
  // note saying which account was taken. The invoice of 38.400,00 is held back on a likeness
  // alone, the same account and amount, hence "možda".
  EXPECT_EQ(first.out,
            "Napravljeno naloga: 3 (serija 00001), ukupno 79.300,00.\n"
            "  nalog 4: Agrohemija Čačak (00201), račun 170-3000456-52, 31.000,00; veza 200052001\n"
            "    dobavljač ima 2 računa; uzet je 170-3000456-52\n"
            "  nalog 5: Transport Ćuprija (00202), račun 310-208833-43, 36.000,00; veza 100041002, račun dobavljača MP-41/23\n"
            "  nalog 6: Transport Ćuprija (00202), račun 310-208833-43, 12.300,00; veza 200043002\n"
            "Nisu uzeti: 1\n"
            "  Transport Ćuprija (00202), veza 200034002, račun dobavljača 78/23, 38.400,00: možda je u nalogu 2 serije "
            "00001 (isti račun primaoca i iznos)\n");
  const Outcome again = run(o + "--series 2 --account 435 --partner 202,203 --due-to 31.05.2023");
  // Making no order at all still ends with 3, since invoices were found and not taken.
  EXPECT_EQ(again.code, 3) << again.out;
  // Orders are searched for in all series, not only the one being filled: both invoices are held
  // back because of orders in series 1. The wording separates a guess (order 2, typed by hand)
  // from a certainty (order 6, made from this very invoice). The invoice of 36.000,00, paid by
  // order 5, is not listed, as the --due-to limit keeps it out of the search.
  EXPECT_EQ(again.out,
            "Napravljeno naloga: 0 (serija 00002), ukupno 0,00.\nNisu uzeti: 2\n"
            "  Transport Ćuprija (00202), veza 200034002, račun dobavljača 78/23, 38.400,00: možda je u nalogu 2 serije "
            "00001 (isti račun primaoca i iznos)\n"
            "  Transport Ćuprija (00202), veza 200043002, 12.300,00: već je u nalogu 6 serije 00001\n");
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  // Arguments that cannot be understood give 2; a well-formed number of a series that the books do
  // not hold gives 1.
  const std::vector<Case> cases = {
      {"--series 1", 2, "Navedite --series BROJ i --account KONTO."},
      {"--series 1 --account 435 --due-to 31.13.2023", 2, "„31.13.2023“ nije datum (dd.mm.gggg, npr. 31.05.2023)."},
      {"--series 77 --account 435", 1, "Serija 00077 ne postoji."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(o + c.args, true);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // A series exported before takes no more orders.
  ASSERT_EQ(run("export --db " + db + " --series 3 --format halcom --file " + (home_ / "s3.txt").string()).code, 0);
  // The same code 4 and the same opening sentence as a second export of a series, so a caller can
  // treat both alike.
  const Outcome exported = run(o + "--series 3 --account 435", true);
  EXPECT_EQ(exported.code, 4) << exported.out;
  EXPECT_NE(exported.out.find("Serija 00003 je već izvezena: "), std::string::npos) << exported.out;
  // What could not be printed is said, with a failure code.
  if (!program::deviceHere("/dev/full")) return;  // a container without the device
  // The order of the redirections matters: standard error is first joined to the captured output,
  // and only then is standard output sent to the device, where writes fail for lack of space.
  // Reversed, the message would be lost there too. This check stands last because the return above
  // ends the whole test on a machine without the device.
  const Outcome full = program::shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KNJIGE_HOME='" + home_.string() +
                                      "' '" KNJIGE_BIN "' " + o + "--series 4 --account 435 2>&1 >/dev/full");
  EXPECT_EQ(full.code, 1) << full.out;
  EXPECT_NE(full.out.find("Standardni izlaz ne može da se upiše"), std::string::npos) << full.out;
}

// knjige orders from-ledger on a firm's own books, from the sample files of the manual: the invoice
// of Agrohemija is paid, that of Transport Ćuprija (78/24 in the firm's program, short enough to be
// the ledger's link itself) is open and becomes an order to the supplier's one account.
TEST_F(CliTest, OrdersFromTheLedgerOfImportedBooksPayTheOpenInvoiceByItsOwnNumber) {
  const std::string db = (home_ / "firma.db").string(), samples = std::string(KNJIGE_SOURCE_DIR) + "/docs/primeri/";
  ASSERT_EQ(run("new --db " + db + " --firm 'Pekara Žito d.o.o.' --place Užice --year 2024").code, 0);
  // Each entry is a kind of import and its sample file, split at the first blank.
  for (const std::string what : {"accounts konta.csv", "partners komitenti.csv", "postings knjizenja.csv"}) {
    const Outcome imported = run("import --db " + db + " " + what.substr(0, what.find(' ')) + " " + samples +
                                     what.substr(what.find(' ') + 1),
                                 true);
    ASSERT_EQ(imported.code, 0) << imported.out;
  }
  {
    dormat::DbSettings settings;
    settings.file = db;
    dormat::connect(settings, dormat::Books::MustExist);
    // New books need a series before orders can be put in it: the command refuses a series that
    // does not exist. The block closes the connection before the program is run again.
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = 1;
    dormat::SERIJE().OPIS = "Dobavljači";
    ASSERT_EQ(dormat::SERIJE_FM().insert(), fw::Result::Ok);
    dormat::disconnect();
  }
  const Outcome made = run("orders from-ledger --db " + db + " --series 1 --account 435");
  // Code 0, unlike on the demo books: no invoice had to be held back, so there is no list of those
  // not taken.
  EXPECT_EQ(made.code, 0) << made.out;
  // The link is the supplier's invoice number itself, so it is printed once, without the separate
  // "račun dobavljača" that longer numbers get.
  EXPECT_EQ(made.out,
            "Napravljeno naloga: 1 (serija 00001), ukupno 38.400,00.\n"
            "  nalog 1: Transport Ćuprija (00202), račun 310-208833-43, 38.400,00; veza 78/24\n");
  dormat::DbSettings settings;
  settings.file = db;
  dormat::connect(settings, dormat::Books::MustExist);
  dormat::VIRMANI_DEF().clear();
  dormat::VIRMANI().BROJ = 1;
  dormat::VIRMANI().RB = 1;
  ASSERT_EQ(dormat::VIRMANI_FM().fetch("PO_RB"), fw::Result::Ok);
  // The stored order is read back because the printed line does not show the purpose text, which
  // must carry the number the supplier knows.
  EXPECT_EQ(dormat::VIRMANI().S1.str(), "Plaćanje računa 78/24");
  EXPECT_EQ(dormat::VIRMANI().SH, 221);
  EXPECT_EQ(dormat::VIRMANI().IZNOS, 38400);
  dormat::disconnect();
}

TEST_F(CliTest, ExportErrorsGoToStandardErrorWithAFailureCode) {
  std::string db = (home_ / "x.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  const std::string e = "export --db " + db + " ";
  struct Case {
    std::string args;
    std::string message;
  };
  // The system's part of a message is taken from the same error category at run time, not typed
  // in, so the test does not depend on the wording of the C library. A file in a missing folder
  // fails when it is created, /dev/full only when data is written to it.
  const std::vector<Case> cases = {
      {e + "--series 77 --format halcom --file a.txt", "Serija 00077 ne postoji."},
      {e + "--series x1 --format halcom --file a.txt", "nije broj serije"},
      {e + "--series 1 --format pdf --file a.txt", "Nepoznat oblik datoteke „pdf“"},
      {e + "--series 1 --format halcom", "Navedite --series"},
      {e + "--series 1 --format halcom --file", "Iza --file treba navesti DATOTEKA."},
      {e + "--series 1 --format halcom --file a.txt --zip", "Nepoznata opcija „--zip“ komande export."},
      {e + "--series 1 --format halcom --file /nema/fascikle/a.txt", "ne može da se napravi: datoteka ili fascikla ne postoji (" + std::system_category().message(ENOENT) + ")"},
      {e + "--series 1 --format halcom --file /dev/full", "nije uspeo: na disku nema mesta (" + std::system_category().message(ENOSPC) + ")"},
      {e + "--series 1 --format halcom --file a.txt --query 'VIR:NEMA>1'", "Upit nije ispravan"},
  };
  for (const Case& c : cases) {
    if (c.args.find("/dev/full") != std::string::npos && !program::deviceHere("/dev/full")) continue;
    SCOPED_TRACE(c.args);
    Outcome r = run(c.args, true, home_);
    EXPECT_NE(r.code, 0) << r.out;
    // Code 3 would mean that a file was written with some orders left out; here nothing may count
    // as exported.
    EXPECT_NE(r.code, 3);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Izvezeno"), std::string::npos) << r.out;
  }
  // The cases that name a.txt fail for different reasons, yet none may leave even an empty file
  // behind.
  EXPECT_FALSE(fs::exists(home_ / "a.txt"));
}

TEST_F(CliTest, HelpAndBadArgumentsAreAnsweredBeforeAnyBooksAreOpened) {
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  // Asking for help gives 0 even next to a --db whose file is missing, and wrong arguments give 2.
  // A name of blanks counts as no name, and 104052136 differs from the valid 104052135 only in its
  // control digit. The commands `demo` and `new` would make books, so the extra word and the bad
  // firm data have to be caught before they start.
  const std::vector<Case> cases = {
      {"--help", 0, "knjige compute"},
      {"help", 0, "knjige export"},
      {"compute --help", 0, "--csv"},
      {"print --help", 0, "--calculation N"},
      {"--db nema.db --help", 0, "Upotreba:"},
      {"--bogus", 2, "Nepoznata opcija „--bogus“."},
      {"frob", 2, "Nepoznata komanda „frob“."},
      {"demo extra", 2, "Komanda demo ne uzima „extra“."},
      {"new", 2, "Navedite naziv firme: --firm \"NAZIV\"."},
      {"new --firm ' '", 2, "Navedite naziv firme"},
      {"new --firm X --pib 104052136", 2, "PIB firme: Kontrolna cifra PIB-a „104052136“ nije ispravna"},
      {"new --firm X --mb 1234", 2, "Matični broj firme:"},
      {"new --firm X --year 1800", 2, "„1800“ nije radna godina (ceo broj od 1900 do 2100)."},
      {"export --series 1 --series 2 --format halcom --file a.txt", 2, "Opcija --series je navedena dva puta."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(c.args, true, home_);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // The default books and the file named with --db are both looked for: any command that opened or
  // made books before checking its arguments would leave one of them.
  EXPECT_FALSE(fs::exists(home_ / "knjige.db"));
  EXPECT_FALSE(fs::exists(home_ / "nema.db"));
}

TEST_F(CliTest, CalculationNumbersArePlainWholeNumbersGivenOnce) {
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  // No books exist here, so the answers come from the arguments alone. 100000 has one digit more
  // than a number may have; 10000 in the next test is accepted and looked up.
  const std::vector<Case> cases = {
      {"compute 1 1", 2, "Obračun 1 je naveden dva puta."},
      {"compute 12.5", 2, "nije broj obračuna"},
      {"compute 100000", 2, "nije broj obračuna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(c.args, true, home_);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST_F(CliTest, NumbersOfFiveDigitsAreTakenAsTheyAreWritten) {
  std::string db = (home_ / "n.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  Outcome calc = run("compute --db " + db + " 10000", true);
  // Code 1 rather than 2 shows that the number was accepted and then searched for in the books.
  EXPECT_EQ(calc.code, 1);
  EXPECT_NE(calc.out.find("Obračun 10000 ne postoji."), std::string::npos) << calc.out;
  // 40000 is above 32767: kept in a signed 16-bit field it would turn into -25536, so the message
  // must repeat the number exactly as typed.
  Outcome series = run("export --db " + db + " --series 40000 --format halcom --file a.txt", true, home_);
  EXPECT_EQ(series.code, 1);
  EXPECT_NE(series.out.find("Serija 40000 ne postoji."), std::string::npos) << series.out;
}

}  // namespace
