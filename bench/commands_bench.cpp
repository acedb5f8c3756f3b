// The batch commands as a user runs them, each a whole process of the program, against its floor:
// a plain program against SQLite's C interface (bench_floor) doing the same storage work with
// prepared statements and the program's durability, checked to write the same rows. The sqlite3
// shell doing that work from a script stays beside it as a second figure.
//
//   knjige compute 1, one calculation of 1 000 / 100 000 / 1 000 000 changes
//   knjige compute --all, 10 000 and 50 000 calculations of 10 changes (and their peak memory)
//   knjige compute 1 on the demo books (the start)     floor: the same work on the demo books;
//                                                       beside it a program that only opens the
//                                                       books and reads one row
//   knjige rates import, a table of 21 900 rates        floor: the table parsed, its rates derived
//                                                       and added in one transaction
//
// Each job and its floors run by turns, --pairs times (5 unless given); the median of each side
// goes into the ratio.
//
//   bench_commands [--calculations=N,M,...] [--million=0] [--pairs=N] [--keep=1] [benchmark options]
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common.h"
#include "bench/floor_lines.h"
#include "bench/interest_books.h"
#include "framework/core/daynum.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace {

// One side of a job: a command line, its standard input, and the books it starts from each time
// (copied over its own before every run, outside the time), the largest peak memory of its runs.
struct Side {
  std::vector<std::string> argv;
  std::string input;
  std::string pristine, working;
  // Only the runs whose peak is printed are stopped by a trace as they exit to read it: the
  // trace's stops would lengthen the short runs of the other jobs.
  bool tracePeak = false;
  long peakKb = 0;
};

struct Job {
  std::string name, label;
  double goal = 1.3;
  Side program, floor, shell;  // shell: no argv when the job has none
  Side reader;                 // the start: a program that only opens the books and reads a row
  bool large = false;          // a run takes seconds: one run a turn
};

std::vector<std::string> gEnvironment;  // the program's work folder

void runs(benchmark::State& state, Side* side) {
  for (auto _ : state) {
    if (!side->pristine.empty()) {
      state.PauseTiming();
      std::filesystem::copy_file(side->pristine, side->working, std::filesystem::copy_options::overwrite_existing);
      state.ResumeTiming();
    }
    long peak = 0;
    const std::optional<double> t = bench::runProgram(side->argv, side->input, gEnvironment, side->tracePeak ? &peak : nullptr);
    if (!t) {
      state.SkipWithError(("failed: " + side->argv.front() + " " + (side->argv.size() > 1 ? side->argv[1] : "")).c_str());
      break;
    }
    side->peakKb = std::max(side->peakKb, peak);
    state.SetIterationTime(*t);
  }
}

// The books of a job: the rate type and the calculations, made in-process as the program would.
void books(const std::string& path, int calculations, int changes) {
  dormat::attach(fw::openSqlite(path));
  {
    fw::Transaction tx(fw::threadDatabase());
    bench::addRateType(1, 400);
    long recno = 0;
    const std::int32_t from = fw::dayFromDate(1910, 1, 5), to = fw::dayFromDate(2039, 12, 1);
    for (int b = 1; b <= calculations; ++b) {
      // One long calculation over the years, or many short ones of about two years each.
      const std::int32_t start = calculations == 1 ? from : fw::dayFromDate(1990, 1, 5) + (b * 37) % 9000;
      const std::int32_t end = calculations == 1 ? to : start + 700;
      bench::addCalculation(b, 1, changes, start, end, calculations == 1 ? fw::dayFromDate(2039, 12, 31) : end + 30, recno);
    }
    tx.commit();
  }
  std::string error;
  bench::check(dormat::close(error), "the books did not close: " + error);
}

// Empty books with a second rate type for the import of rates.
void rateBooks(const std::string& path) {
  dormat::attach(fw::openSqlite(path));
  {
    fw::Transaction tx(fw::threadDatabase());
    bench::addRateType(1, 10);
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = 2;
    dormat::VKAM().OPIS = "Ugovorena kamata";
    bench::check(dormat::VKAM_FM().insert() == fw::Result::Ok, "VKAM");
    tx.commit();
  }
  std::string error;
  bench::check(dormat::close(error), "the books did not close: " + error);
}

// A rate table in the program's own form: a rate a day from 2 January 1980, by turns annual,
// monthly and daily.
std::string rateTable(const std::string& path, int rates) {
  std::string text = "datum;stopa;nivo\n";
  const fw::DayNumber first = fw::dayFromDate(1980, 1, 2);
  char line[64];
  for (int k = 0; k < rates; ++k) {
    const fw::CivilDate d = fw::dateFromDay(first + k);
    const char level = "GMD"[k % 3];
    const double rate = level == 'G' ? 8 + k % 17 * 0.25 : level == 'M' ? 0.5 + k % 11 * 0.05 : 0.02 + k % 7 * 0.001;
    std::snprintf(line, sizeof line, "%02d.%02d.%04d;%.4f;%c\n", d.day, d.month, d.year, rate, level);
    for (char* c = line; *c; ++c)
      if (*c == '.' && c > line + 9) *c = ',';
    text += line;
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A digest of what a query reads (every column of every row as text): equal digests, equal rows.
std::string digest(const std::string& path, const char* sql) {
  sqlite3* db = bench::sqliteOpen(path);
  sqlite3_stmt* st = bench::sqlitePrepare(db, sql);
  std::uint64_t h = 1469598103934665603ull, rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
      const auto* t = sqlite3_column_text(st, c);
      for (const unsigned char* p = t; p && *p; ++p) h = (h ^ *p) * 1099511628211ull;
      h = (h ^ 0x1F) * 1099511628211ull;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return std::to_string(rows) + " rows, " + std::to_string(h);
}

const char* kLinesSql = "SELECT BROJ, DUGPOT, ODDANA, DODANA, D_STOPA, M_STOPA, G_STOPA, IZNOS, KAMATA, RECNO FROM KAMSTA "
                        "ORDER BY BROJ, ODDANA, rowid";
const char* kHeadersSql = "SELECT BROJ, GLAVNICA, KAMATA FROM KAMOBR ORDER BY BROJ";
// The records of the runs but their day and time, which differ from run to run.
const char* kRunsSql = "SELECT BROJ, ZAGLAVLJE, PROMENE, STOPE FROM KAMIZR ORDER BY BROJ";

// The shell's script: in one transaction, for each calculation, the delete, the read of its changes
// in date order, the inserts of exactly the lines the program wrote and its record of the run.
std::string shellScript(const std::string& written, const std::string& script) {
  sqlite3* db = bench::sqliteOpen(written);
  std::ofstream out(script);
  out << "PRAGMA synchronous=FULL;\nBEGIN IMMEDIATE;\n";
  sqlite3_stmt* calcs = bench::sqlitePrepare(db, "SELECT BROJ FROM KAMOBR ORDER BY BROJ");
  sqlite3_stmt* lines = bench::sqlitePrepare(
      db,
      "SELECT 'INSERT INTO KAMSTA VALUES(' || quote(BROJ) || ',' || quote(DUGPOT) || ',' || quote(ODDANA) || ',' || "
      "quote(DODANA) || ',' || quote(D_STOPA) || ',' || quote(M_STOPA) || ',' || quote(G_STOPA) || ',' || quote(IZNOS) || "
      "',' || quote(KAMATA) || ',' || quote(RECNO) || ');' FROM KAMSTA WHERE BROJ=? ORDER BY rowid");
  sqlite3_stmt* run = bench::sqlitePrepare(
      db,
      "SELECT 'UPDATE KAMIZR SET DATUM=' || DATUM || ', VREME=' || VREME || ', ZAGLAVLJE=' || quote(ZAGLAVLJE) || "
      "', PROMENE=' || quote(PROMENE) || ', STOPE=' || quote(STOPE) || ' WHERE BROJ=' || BROJ || ';' FROM KAMIZR WHERE BROJ=?");
  while (sqlite3_step(calcs) == SQLITE_ROW) {
    const int broj = sqlite3_column_int(calcs, 0);
    out << "DELETE FROM KAMSTA WHERE BROJ=" << broj << ";\n"
        << "SELECT BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO FROM KAMPRO WHERE BROJ=" << broj
        << " ORDER BY DATUM, rowid;\n";
    sqlite3_bind_int(lines, 1, broj);
    while (sqlite3_step(lines) == SQLITE_ROW) out << reinterpret_cast<const char*>(sqlite3_column_text(lines, 0)) << "\n";
    sqlite3_reset(lines);
    sqlite3_bind_int(run, 1, broj);
    while (sqlite3_step(run) == SQLITE_ROW) out << reinterpret_cast<const char*>(sqlite3_column_text(run, 0)) << "\n";
    sqlite3_reset(run);
  }
  sqlite3_finalize(run);
  sqlite3_finalize(lines);
  sqlite3_finalize(calcs);
  sqlite3_close_v2(db);
  out << "COMMIT;\n";
  return script;
}

std::vector<int> numbersIn(const std::string& list) {
  std::vector<int> out;
  for (std::size_t from = 0; from < list.size();) {
    std::size_t at = list.find(',', from);
    if (at == std::string::npos) at = list.size();
    out.push_back(std::atoi(list.substr(from, at - from).c_str()));
    from = at + 1;
  }
  return out;
}

std::string thousands(long n) {
  std::string s = std::to_string(n);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), " ");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string calculationList = "10000,50000";
  int million = 1, pairs = 5, keep = 0;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--calculations=", 15) == 0) {
      calculationList = argv[i] + 15;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  bench::takeOption(argc, argv, "--million", million);
  bench::takeOption(argc, argv, "--pairs", pairs);
  bench::takeOption(argc, argv, "--keep", keep);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<int> calculations = numbersIn(calculationList);
  for (int n : calculations)
    if (n < 1 || n > 99999) {
      std::fprintf(stderr, "bench_commands: --calculations are 1 to 99999\n");
      return 1;
    }
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-commands");
    if (keep) dir.keep();
    std::filesystem::create_directories(dir.file("home"));
    gEnvironment = {"KNJIGE_HOME=" + dir.file("home")};
    const std::string knjige = KNJIGE_BIN, shell = KNJIGE_SQLITE_SHELL, floor = KNJIGE_FLOOR;
    std::vector<Job> jobs;

    // compute: the program's first run writes the lines that the floor then writes too.
    struct Set {
      std::string name, label;
      int calculations, changes;
    };
    std::vector<Set> sets = {{"compute_1k", "knjige compute 1, 1 000 changes", 1, 1000},
                             {"compute_100k", "knjige compute 1, 100 000 changes", 1, 100000}};
    if (million) sets.push_back({"compute_1m", "knjige compute 1, 1 000 000 changes", 1, 1000000});
    for (int n : calculations)
      sets.push_back({"compute_all_" + std::to_string(n), "knjige compute --all, " + thousands(n) + " calculations of 10 changes",
                      n, 10});
    for (const Set& set : sets) {
      std::fprintf(stderr, "making %d calculation(s) of %d changes...\n", set.calculations, set.changes);
      const std::string program = dir.file(set.name + ".db"), floorBooks = dir.file(set.name + "-floor.db"),
                        shellBooks = dir.file(set.name + "-shell.db"), lines = dir.file(set.name + ".lines");
      books(program, set.calculations, set.changes);
      Job j;
      j.name = set.name;
      j.label = set.label;
      j.large = set.changes >= 1000000 || set.calculations >= 50000;
      j.program.tracePeak = j.floor.tracePeak = set.calculations > 1;
      j.program.argv = {knjige, "compute", "--db", program, set.calculations == 1 ? "1" : "--all"};
      bench::check(bench::runProgram(j.program.argv, {}, gEnvironment).has_value(), "the first run of compute failed");
      std::vector<bench::FloorCalculation> heads;
      std::vector<bench::FloorLine> written;
      bench::check(bench::takeFloorLines(program, 0, heads, written) && bench::writeFloorLines(lines, heads, written),
                   "the program's lines could not be kept for the floor");
      bench::check(!written.empty(), "the program wrote no lines");
      std::filesystem::copy_file(program, floorBooks);
      j.floor.argv = {floor, "compute", floorBooks, lines};
      // The floor's first run: the same rows as the program's.
      bench::check(bench::runProgram(j.floor.argv, {}, gEnvironment).has_value(), "the floor failed");
      bench::check(digest(floorBooks, kLinesSql) == digest(program, kLinesSql) &&
                       digest(floorBooks, kHeadersSql) == digest(program, kHeadersSql) &&
                       digest(floorBooks, kRunsSql) == digest(program, kRunsSql),
                   "the floor wrote other rows than the program for " + set.name);
      if (set.changes < 1000000) {
        std::filesystem::copy_file(program, shellBooks);
        j.shell.argv = {shell, shellBooks};
        j.shell.input = shellScript(program, dir.file(set.name + "-shell.sql"));
      }
      jobs.push_back(std::move(j));
    }

    // The start: compute 1 on the demo books, against the floor doing the same (its commit and
    // checkpoint synced as the program's), and a program that only opens the books and reads a row.
    const std::string demo = dir.file("demo.db"), demoFloor = dir.file("demo-floor.db"), demoLines = dir.file("demo.lines");
    bench::check(bench::runProgram({knjige, "demo", "--db", demo}, {}, gEnvironment).has_value(), "the demo books");
    {
      Job j;
      j.name = "start";
      j.label = "start of a batch command (compute 1 on the demo books)";
      j.goal = 2.0;
      j.program.argv = {knjige, "compute", "--db", demo, "1"};
      bench::check(bench::runProgram(j.program.argv, {}, gEnvironment).has_value(), "compute 1 on the demo books");
      std::vector<bench::FloorCalculation> heads;
      std::vector<bench::FloorLine> written;
      bench::check(bench::takeFloorLines(demo, 1, heads, written) && bench::writeFloorLines(demoLines, heads, written),
                   "the demo's lines could not be kept for the floor");
      std::filesystem::copy_file(demo, demoFloor);
      j.floor.argv = {floor, "compute", demoFloor, demoLines};
      bench::check(bench::runProgram(j.floor.argv, {}, gEnvironment).has_value(), "the floor failed on the demo books");
      bench::check(digest(demoFloor, kLinesSql) == digest(demo, kLinesSql), "the floor wrote other lines than the program");
      j.reader.argv = {floor, "start", demo};
      j.shell.argv = {shell, demo, "select 1"};
      jobs.push_back(std::move(j));
    }

    // The import of rates: both sides start each run from the same books without the table.
    {
      constexpr int kRates = 21900;
      const std::string pristine = dir.file("rates-pristine.db"), table = rateTable(dir.file("stope.csv"), kRates);
      rateBooks(pristine);
      Job j;
      j.name = "rates";
      j.label = "knjige rates import, " + thousands(kRates) + " rates";
      j.program.argv = {knjige, "rates", "--db", dir.file("rates.db"), "import", "--type", "2", table};
      j.program.pristine = pristine;
      j.program.working = dir.file("rates.db");
      j.floor.argv = {floor, "rates", dir.file("rates-floor.db"), "2", table};
      j.floor.pristine = pristine;
      j.floor.working = dir.file("rates-floor.db");
      for (Side* s : {&j.program, &j.floor}) {
        std::filesystem::copy_file(pristine, s->working, std::filesystem::copy_options::overwrite_existing);
        bench::check(bench::runProgram(s->argv, {}, gEnvironment).has_value(), "the import of rates failed");
      }
      const char* rates = "SELECT VK, MGD, DATUM, G_STOPA, M_STOPA, D_STOPA, P_STOPA FROM KSTOPE ORDER BY VK, DATUM";
      bench::check(digest(j.program.working, rates) == digest(j.floor.working, rates),
                   "the floor imported other rates than the program");
      jobs.push_back(std::move(j));
    }

    // By turns: the program, its floor, the shell; `pairs` times.
    for (int turn = 0; turn < pairs; ++turn)
      for (Job& j : jobs)
        for (auto [suffix, side] : {std::pair<const char*, Side*>{"", &j.program}, {"_floor", &j.floor}, {"_shell", &j.shell},
                                    {"_reader", &j.reader}}) {
          if (side->argv.empty()) continue;
          auto* b = benchmark::RegisterBenchmark((j.name + suffix).c_str(), runs, side);
          b->UseManualTime()->Unit(benchmark::kMillisecond);
          if (j.large) b->Iterations(1);
          else if (!bench::optionGiven(argc, argv, "--benchmark_min_time")) b->MinTime(0.3);
        }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\nEach job is the program as a process against its floor, a plain program doing the same storage work "
                "with SQLite's C interface (the median of %d turns each), and against the sqlite3 shell doing it from a script.\n",
                pairs);
    for (const Job& j : jobs) summary.goal(j.label, j.name, j.name + "_floor", j.goal, j.name + "_shell", "the sqlite3 shell");
    summary.ratio("the start against a program that only opens the books and reads one row", "start", "start_reader");
    for (const Job& j : jobs)
      if (j.name.rfind("compute_all_", 0) == 0 && j.program.peakKb > 0)
        std::printf("peak memory of %s: %.1f MB (the floor: %.1f MB)\n", j.label.c_str(), j.program.peakKb / 1024.0,
                    j.floor.peakKb / 1024.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_commands: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
