// The firm's ledger brought in and looked at, against floors measured in the same run:
//
//   knjige import postings, a million postings        floor: the sqlite3 shell's .import of the same
//                                                     rows into the same table, one transaction;
//                                                     and plain C: the file read, split and inserted
//                                                     with one prepared statement, one transaction
//   the partner card's first page over a million      floor: one indexed SELECT ... LIMIT of the same
//   postings of one partner (the rows, the balance    rows (prepare, bind, read every column)
//   before them, their documents)
//   the card's totals over those postings            floor: one SUM over the same rows
//
// and the peak memory of the import's process.
//
//   bench_ledger [--postings=N] [benchmark options]
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/ledger.h"
#include "host/dormat/tables.h"

namespace {

// Builds a set of books and a postings file in a scratch folder, then times the import and the
// card reads beside plain SQLite doing comparable work. The import side starts each iteration from
// a new copy of gBase at gTarget and reports its own time, so the copying is not counted. The card
// side reads one prepared database through two connections, one for the program's views and one
// for the plain statements. The globals here are filled by main before a benchmark runs, and the
// benchmark functions read them from there.
std::vector<std::string> gEnvironment;  // the program's work folder
std::string gBase, gTarget, gFile;      // books without postings, the books an import goes into, the file

// The postings file as a firm's program writes it, and the same rows as the table holds them for
// the shell's .import: 1 000 customers and suppliers, a fifth of the documents longer than the link.
void writeFiles(int postings, const std::string& file, const std::string& rows) {
  // The fixed seed makes repeated runs of one build work on the same postings.
  std::mt19937 rnd(1);
  std::ofstream f(file), r(rows);
  f << "Konto;Partner;Nalog;Dokument;Datum;Valuta;Opis;Duguje;Potražuje\n";
  for (int i = 0; i < postings; ++i) {
    // Days stop at 28 so that every month has them. Partners run from 1 to 1000, the same range
    // main imports into the base books.
    const int partner = 1 + static_cast<int>(rnd() % 1000), day = 1 + static_cast<int>(rnd() % 28),
              month = 1 + static_cast<int>(rnd() % 12);
    const char* account = i % 3 ? "201" : "435";
    char doc[24], amount[32], date[16];
    // Posting 5 gets RN-2024-0000001, 15 characters, while postings 3 and 4 get F1. The long form
    // is what exceeds the nine characters kept in the link column.
    if (i % 5 == 0) std::snprintf(doc, sizeof doc, "RN-2024-%07d", i / 3);
    else std::snprintf(doc, sizeof doc, "F%d", i / 3);
    std::snprintf(amount, sizeof amount, "%u,%02u", static_cast<unsigned>(rnd() % 999999), static_cast<unsigned>(rnd() % 100));
    std::snprintf(date, sizeof date, "%02d.%02d.2024", day, month);
    const bool debit = i % 2;
    // Odd postings are debits and even ones credits, with 0 on the other side. The empty field
    // between the date and the text is Valuta.
    f << account << ';' << partner << ";N" << i % 999 << ';' << doc << ';' << date << ";;" << (debit ? "Faktura" : "Uplata")
      << ';' << (debit ? amount : "0") << ';' << (debit ? "0" : amount) << '\n';
    // The second file is separated by commas, so a decimal comma would split the amount into two
    // columns.
    std::string point = amount;
    point[point.find(',')] = '.';
    char code[8];
    std::snprintf(code, sizeof code, "%05d", partner);
    // The shell fills an existing table by position and takes the first line as data, so the
    // values follow the column order of SKPROMET and no heading is written. The partner is padded
    // (7 becomes 00007) and the document cut to nine characters, so RN-2024-0000001 becomes
    // RN-2024-0.
    r << "0," << account << ',' << code << ",N" << i % 999 << ",1," << std::string(doc).substr(0, 9) << ','
      << fw::dayFromDate(2024, month, day) << ",0,0," << (debit ? "Faktura" : "Uplata") << ',' << (debit ? 'D' : 'P') << ','
      << point << ",R" << i << ',' << (debit ? point : "0") << ',' << (debit ? "0" : point) << '\n';
  }
}

// One process of the program or the shell per iteration, on a fresh copy of the books.
void runs(benchmark::State& state, const std::vector<std::string>* argv, const std::string* input) {
  for (auto _ : state) {
    // copy_file without options fails when the target exists, so the books of the previous
    // iteration go first.
    std::filesystem::remove(gTarget);
    std::filesystem::copy_file(gBase, gTarget);
    const std::optional<double> t = bench::runProgram(*argv, *input, gEnvironment);
    if (!t) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(("failed: " + argv->front()).c_str());
      break;
    }
    state.SetIterationTime(*t);
  }
}

// A field of a line split at ';'.
std::string_view fieldAt(std::string_view line, int n) {
  std::size_t from = 0;
  // Each round moves past one more separator, so n may not exceed the number of separators in the
  // line. In "201;7;N1", field 1 starts at 4 and ends before the separator at 5, giving "7". The
  // result points into the caller's line.
  for (int i = 0; i < n; ++i) from = line.find(';', from) + 1;
  const std::size_t to = line.find(';', from);
  return line.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

// Turns "1234,05" into 1234.05; a text without a comma, such as "0", is read as it stands.
double amount(std::string_view s) {
  std::string t(s);
  if (auto c = t.find(','); c != std::string::npos) t[c] = '.';
  return std::strtod(t.c_str(), nullptr);
}

// Plain C: the same file read and split, every posting inserted with one prepared statement, in
// one transaction synced as the program syncs.
void cFloor(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove(gTarget);
    std::filesystem::copy_file(gBase, gTarget);
    // The clock starts after the copy and covers opening, reading, inserting, committing and
    // closing.
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = bench::sqliteOpen(gTarget);
    bench::sqliteExec(db, "PRAGMA journal_mode=WAL");
    bench::sqliteExec(db, "PRAGMA synchronous=FULL");
    bench::sqliteExec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* ins = bench::sqlitePrepare(
        db,
        "INSERT INTO SKPROMET (LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, DUGPOT, "
        "IZNOS, RECNO, DUGUJE, POTRAZUJE) VALUES (0, ?, ?, ?, '1', ?, ?, 0, 0, ?, ?, ?, ?, ?, ?)");
    std::ifstream in(gFile);
    std::string line;
    // The heading line is read and dropped.
    std::getline(in, line);
    long n = 0;
    while (std::getline(in, line)) {
      // The fields below are views into this line and last only until the next getline.
      const std::string_view l = line;
      char partner[8], recno[32];
      std::snprintf(partner, sizeof partner, "%05d", std::atoi(std::string(fieldAt(l, 1)).c_str()));
      std::snprintf(recno, sizeof recno, "R%ld", ++n);
      // The date has fixed places: in 05.03.2024 the day is at 0, the month at 3 and the year at
      // 6.
      const std::string_view date = fieldAt(l, 4), doc = fieldAt(l, 3);
      const int d = std::atoi(std::string(date.substr(0, 2)).c_str()), m = std::atoi(std::string(date.substr(3, 2)).c_str()),
                y = std::atoi(std::string(date.substr(6, 4)).c_str());
      const double dug = amount(fieldAt(l, 7)), pot = amount(fieldAt(l, 8));
      const std::string_view account = fieldAt(l, 0), voucher = fieldAt(l, 2), text = fieldAt(l, 6);
      // A view has no terminator, so its length is passed along. SQLITE_TRANSIENT makes SQLite
      // take its own copy.
      sqlite3_bind_text(ins, 1, account.data(), static_cast<int>(account.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, partner, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, voucher.data(), static_cast<int>(voucher.size()), SQLITE_TRANSIENT);
      // Only the first nine characters go into VEZA, the same cut writeFiles makes for the shell.
      sqlite3_bind_text(ins, 4, doc.data(), static_cast<int>(std::min<std::size_t>(doc.size(), 9)), SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 5, static_cast<int>(fw::dayFromDate(y, m, d)));
      sqlite3_bind_text(ins, 6, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      // A credit posting has 0 in its debit field, so a debit other than 0 marks the side and
      // supplies IZNOS.
      sqlite3_bind_text(ins, 7, dug != 0 ? "D" : "P", 1, SQLITE_STATIC);
      sqlite3_bind_double(ins, 8, dug != 0 ? dug : pot);
      sqlite3_bind_text(ins, 9, recno, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(ins, 10, dug);
      sqlite3_bind_double(ins, 11, pot);
      bench::sqliteCheck(db, sqlite3_step(ins), "insert");
      // The statement must be reset before the next round can bind to it.
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    bench::sqliteExec(db, "COMMIT");
    // Closing the last connection to a WAL database normally checkpoints the log, so that work
    // falls inside the measured time too.
    sqlite3_close_v2(db);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The peak memory of one import's process, in kilobytes; 0 when it did not run.
long importPeakKb(const std::vector<std::string>& argv) {
  // Prepares the target as the timed runs do, but this run stands outside the benchmark loop and
  // its time is dropped.
  std::filesystem::remove(gTarget);
  std::filesystem::copy_file(gBase, gTarget);
  long peak = 0;
  return bench::runProgram(argv, {}, gEnvironment, &peak) ? peak : 0;
}

// ---- The card ----

const char* const kCardAccount = "201";
// The account and partner must match the literals in the INSERT of cardBooks, otherwise the card
// finds no rows.
const char* const kCardPartner = "00101";
// Both ends belong to the period, which is 366 days long because 2024 is a leap year.
const fw::DayNumber kFrom = fw::dayFromDate(2024, 1, 1), kTo = fw::dayFromDate(2024, 12, 31);

// What the card reads for its first page: the rows of the account, partner and period in date
// order, what stands before the first of them, the balance carried in, each row's document.
void cardFirstPage(benchmark::State& state) {
  const auto& t = dormat::SKPROMET_DEF();
  for (auto _ : state) {
    // The view is made anew in each iteration, so its setup is part of the measured time, as
    // preparing the statement is part of the floor's.
    fw::View v(dormat::SKPROMET_FM());
    v.setOrder(t.key("PO_KONTU_GR"));
    v.setRange({std::string(kCardAccount), std::string(kCardPartner)});
    v.setBounds(fw::Value{std::int64_t{kFrom}}, fw::Value{std::int64_t{kTo}});
    // The page size has to equal the LIMIT in plainFirstPage for the two times to be comparable.
    const auto page = v.first(20);
    // front() needs a page with at least one row. The smallest number of postings main accepts,
    // 100, all fall within the period, so there is one.
    const auto before = v.sumsBefore(page.front(), {t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")});
    // Takes the days strictly before kFrom, so no posting is counted both here and in the period.
    // The card's books have none that early, and SUM over no rows gives NULL.
    const fw::Value opening = fw::queryValue(
        dormat::database(), "SELECT SUM(DUGUJE-POTRAZUJE) FROM SKPROMET WHERE SINTETIKA=? AND ANALITIKA=? AND DATUM<?",
        {std::string(kCardAccount), std::string(kCardPartner), std::int64_t{kFrom}});
    std::size_t documents = 0;
    // Each row is loaded into the table's record first, and its link is then read from that record
    // to find the document.
    for (const auto& row : page) {
      v.load(row);
      documents += dormat::documentOf(dormat::SKPROMET().VEZA.str()).size();
    }
    // Keeps the compiler from dropping results that nothing else uses.
    benchmark::DoNotOptimize(before);
    benchmark::DoNotOptimize(opening);
    benchmark::DoNotOptimize(documents);
  }
}

// plainFirstPage fills this by position, so the order of the members is part of its contract:
// texts first, then whole numbers, then amounts.
struct PlainRow {
  std::string sintetika, analitika, nalog, vrsta, veza, opis, dugpot, recno;
  std::int64_t lastuser = 0, datum = 0, valuta = 0, simbol = 0;
  double iznos = 0, duguje = 0, potrazuje = 0;
};

// Prepares the statement again in every iteration and copies all fifteen columns into owned
// values, so the cost of building the rows is counted and not just the search.
void plainFirstPage(benchmark::State& state, sqlite3* db) {
  for (auto _ : state) {
    sqlite3_stmt* st = bench::sqlitePrepare(
        db,
        "SELECT LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, DUGPOT, IZNOS, RECNO, "
        "DUGUJE, POTRAZUJE FROM SKPROMET WHERE SINTETIKA=? AND ANALITIKA=? AND DATUM>=? AND DATUM<=? "
        "ORDER BY SINTETIKA, ANALITIKA, DATUM, rowid LIMIT 20");
    sqlite3_bind_text(st, 1, kCardAccount, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kCardPartner, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, static_cast<int>(kFrom));
    sqlite3_bind_int(st, 4, static_cast<int>(kTo));
    std::vector<PlainRow> rows;
    auto text = [st](int c) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
    while (sqlite3_step(st) == SQLITE_ROW) {
      // The column numbers jump because the values follow the members of PlainRow and not the
      // SELECT: OPIS is column 9 but the sixth text.
      rows.push_back({text(1), text(2), text(3), text(4), text(5), text(9), text(10), text(12), sqlite3_column_int64(st, 0),
                      sqlite3_column_int64(st, 6), sqlite3_column_int64(st, 7), sqlite3_column_int64(st, 8),
                      sqlite3_column_double(st, 11), sqlite3_column_double(st, 13), sqlite3_column_double(st, 14)});
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(rows);
  }
}

// Sets the same order, range and bounds as the first page, but the sums run over every posting in
// the period, so the time grows with the number of postings.
void cardTotals(benchmark::State& state) {
  const auto& t = dormat::SKPROMET_DEF();
  for (auto _ : state) {
    fw::View v(dormat::SKPROMET_FM());
    v.setOrder(t.key("PO_KONTU_GR"));
    v.setRange({std::string(kCardAccount), std::string(kCardPartner)});
    v.setBounds(fw::Value{std::int64_t{kFrom}}, fw::Value{std::int64_t{kTo}});
    benchmark::DoNotOptimize(v.sums({t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")}));
  }
}

// An aggregate without GROUP BY gives exactly one row, so a single step does the whole sum.
void plainTotals(benchmark::State& state, sqlite3* db) {
  for (auto _ : state) {
    sqlite3_stmt* st = bench::sqlitePrepare(
        db, "SELECT SUM(DUGUJE), SUM(POTRAZUJE) FROM SKPROMET WHERE SINTETIKA=? AND ANALITIKA=? AND DATUM>=? AND DATUM<=?");
    sqlite3_bind_text(st, 1, kCardAccount, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kCardPartner, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, static_cast<int>(kFrom));
    sqlite3_bind_int(st, 4, static_cast<int>(kTo));
    sqlite3_step(st);
    benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
    sqlite3_finalize(st);
  }
}

// The card's books: a million postings of one partner on one account over the period.
void cardBooks(const std::string& path, int postings) {
  // The path must already hold the tables, since this only adds rows; main passes a copy of the
  // base books.
  sqlite3* db = bench::sqliteOpen(path);
  // One transaction for all rows spares a commit for each insert.
  bench::sqliteExec(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db,
      "INSERT INTO SKPROMET (LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, DUGPOT, "
      "IZNOS, RECNO, DUGUJE, POTRAZUJE) VALUES (0, '201', '00101', 'N1', '1', ?, ?, 0, 0, 'Faktura', 'D', 100, ?, 100, 0)");
  for (int i = 0; i < postings; ++i) {
    char veza[16], recno[16];
    // Four postings in a row share a document: 0 to 3 get F0, 4 to 7 get F1.
    std::snprintf(veza, sizeof veza, "F%d", i / 4);
    std::snprintf(recno, sizeof recno, "C%d", i);
    sqlite3_bind_text(ins, 1, veza, -1, SQLITE_TRANSIENT);
    // The days go round the year: posting 365 falls on 31 December and posting 366 on 1 January
    // again. With a million postings each day holds about 2,732 rows, so the first page lies
    // within the first day.
    sqlite3_bind_int(ins, 2, static_cast<int>(kFrom + i % 366));
    sqlite3_bind_text(ins, 3, recno, -1, SQLITE_TRANSIENT);
    bench::sqliteCheck(db, sqlite3_step(ins), "insert");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  bench::sqliteExec(db, "COMMIT");
  sqlite3_close_v2(db);
}

}  // namespace

// Prepares everything first, then runs the benchmarks and prints the comparisons. Arguments that
// are refused and exceptions from the work both end with 1.
int main(int argc, char** argv) {
  int postings = 1000000;
  // Asked before benchmark::Initialize, which removes the options it recognizes from argv.
  const bool minTimeGiven = bench::optionGiven(argc, argv, "--benchmark_min_time");
  // Has to come before the check for unrecognized arguments, because the benchmark library does
  // not know --postings.
  bench::takeOption(argc, argv, "--postings", postings);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (postings < 100) {
    std::fprintf(stderr, "bench_ledger: --postings is at least 100\n");
    return 1;
  }
  int rc = 0;
  try {
    // Declared inside the try, so its destructor also runs when something below throws.
    bench::ScratchDir dir("knjige-bench-ledger");
    std::filesystem::create_directories(dir.file("home"));
    gEnvironment = {"KNJIGE_HOME=" + dir.file("home")};
    const std::string knjige = KNJIGE_BIN, shell = KNJIGE_SQLITE_SHELL;
    gBase = dir.file("base.db");
    gTarget = dir.file("knjige.db");
    gFile = dir.file("promet.csv");
    const std::string rows = dir.file("redovi.csv"), partners = dir.file("komitenti.csv"), accounts = dir.file("konta.csv");
    {
      std::ofstream p(partners), a(accounts);
      p << "Šifra;Naziv\n";
      // Covers the partners and the two accounts that writeFiles draws from.
      for (int i = 1; i <= 1000; ++i) p << i << ";Komitent " << i << "\n";
      a << "Konto;Naziv\n201;Kupci u zemlji\n435;Dobavljači u zemlji\n";
    }
    std::fprintf(stderr, "making the books and %d postings...\n", postings);
    // The order matters: the books are created first, then the partners and accounts go into them,
    // and later steps copy the result.
    bench::check(bench::runProgram({knjige, "new", "--db", gBase, "--firm", "Merenje", "--year", "2024"}, {}, gEnvironment)
                     .has_value(),
                 "knjige new");
    bench::check(bench::runProgram({knjige, "import", "partners", "--db", gBase, partners}, {}, gEnvironment).has_value(),
                 "the partners");
    bench::check(bench::runProgram({knjige, "import", "accounts", "--db", gBase, accounts}, {}, gEnvironment).has_value(),
                 "the accounts");
    writeFiles(postings, gFile, rows);
    // The benchmarks receive pointers to these vectors and strings, so they must live until
    // RunSpecifiedBenchmarks returns.
    const std::vector<std::string> import{knjige, "import", "postings", "--db", gTarget, gFile};
    const std::vector<std::string> floorShell{shell, gTarget};
    const std::string floorScript = dir.file("import.sql");
    {
      std::ofstream s(floorScript);
      // .mode csv has to precede .import so that the rows are split at commas. The transaction and
      // the two settings match those of cFloor.
      s << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\n.mode csv\nBEGIN IMMEDIATE;\n.import " << rows
        << " SKPROMET\nCOMMIT;\n";
    }
    const long peak = importPeakKb(import);

    // The card's books, a million postings of one partner, read in this process.
    const std::string card = dir.file("kartica.db");
    // The imports write to gTarget, so the base books still have no postings here.
    std::filesystem::copy_file(gBase, card);
    cardBooks(card, postings);
    // The program's views read the card's books through this connection, while the floors use the
    // second one opened below on the same file.
    dormat::attach(fw::openSqlite(card));
    sqlite3* plain = bench::sqliteOpen(card);

    // The import gets empty input, while the shell gets the name of its script.
    const std::string none;
    for (auto* b : {benchmark::RegisterBenchmark("import", runs, &import, &none),
                    benchmark::RegisterBenchmark("import_shell_floor", runs, &floorShell, &floorScript),
                    benchmark::RegisterBenchmark("import_c_floor", cFloor)}) {
      // These three report their time through SetIterationTime, which counts only with manual
      // timing.
      b->UseManualTime()->Unit(benchmark::kMillisecond);
      // A minimum time set on a benchmark overrides the command line, so it is set only when the
      // option was not given.
      if (!minTimeGiven) b->MinTime(3.0);
    }
    benchmark::RegisterBenchmark("card_first_page", cardFirstPage)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("card_first_page_floor", plainFirstPage, plain)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("card_totals", cardTotals)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("card_totals_floor", plainTotals, plain)->Unit(benchmark::kMillisecond);
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    // The floor benchmarks hold this pointer, so it is closed only after they have run.
    sqlite3_close_v2(plain);
    dormat::disconnect();

    std::printf("\nThe import is the program as a process; its floors insert the same rows in one transaction.\n");
    // The names must be those registered above, since they pick the two results to compare.
    summary.goal("knjige import postings, " + std::to_string(postings) + " postings, against sqlite3's .import", "import",
                 "import_shell_floor", 2.0);
    summary.ratio("knjige import postings against plain C with prepared statements", "import", "import_c_floor");
    // The peak is in kilobytes, so 51200 prints as 50.0 MB. It is 0 when that run failed.
    std::printf("peak memory of the import: %.1f MB\n", static_cast<double>(peak) / 1024);
    summary.goal("the partner card's first page over " + std::to_string(postings) + " postings", "card_first_page",
                 "card_first_page_floor", 1.5);
    summary.ratio("the card's totals against one SUM", "card_totals", "card_totals_floor");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_ledger: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
