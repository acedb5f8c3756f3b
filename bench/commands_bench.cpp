// The batch commands as a user runs them, each a whole process of the program, against its floor:
// the sqlite3 shell doing the same storage work in one transaction (it deletes the calculation's
// lines, reads its changes in date order and inserts the same lines the program wrote), and, for
// the start of a command, the shell opening the demo books for one query.
//
//   knjige compute 1, a calculation of 100 000 changes     floor: the shell, that work
//   knjige compute 1, a calculation of 1 000 changes       floor: the shell, that work
//   knjige compute --all, 10 000 calculations of 10 changes floor: the shell, all of it in one transaction
//   knjige compute 1 on the demo books                     floor: sqlite3 demo.db 'select 1'
//
//   bench_commands [--calculations=N] [benchmark options]
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common.h"
#include "bench/interest_books.h"
#include "framework/core/daynum.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace {

struct Job {
  std::vector<std::string> program;  // the program's command line
  std::vector<std::string> floor;    // the floor's command line
  std::string floorInput;            // the floor's script, on its standard input (empty: none)
};

std::vector<std::string> gEnvironment;  // the program's work folder

// One benchmark: a whole process per iteration, its wall time.
void runs(benchmark::State& state, const std::vector<std::string>* argv, const std::string* input) {
  for (auto _ : state) {
    const std::optional<double> t = bench::runProgram(*argv, *input, gEnvironment);
    if (!t) {
      state.SkipWithError(("failed: " + argv->front() + " " + (argv->size() > 1 ? (*argv)[1] : "")).c_str());
      break;
    }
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

// The floor's script: in one transaction, for each calculation, the delete, the read of the changes
// in date order and the inserts of exactly the lines the program wrote (read back from `written`).
std::string floorScript(const std::string& written, const std::string& script) {
  sqlite3* db = bench::sqliteOpen(written);
  std::ofstream out(script);
  out << "PRAGMA synchronous=FULL;\nBEGIN IMMEDIATE;\n";
  sqlite3_stmt* calcs = bench::sqlitePrepare(db, "SELECT BROJ FROM KAMOBR ORDER BY BROJ");
  sqlite3_stmt* lines = bench::sqlitePrepare(
      db,
      "SELECT 'INSERT INTO KAMSTA VALUES(' || quote(BROJ) || ',' || quote(DUGPOT) || ',' || quote(ODDANA) || ',' || "
      "quote(DODANA) || ',' || quote(D_STOPA) || ',' || quote(M_STOPA) || ',' || quote(G_STOPA) || ',' || quote(IZNOS) || "
      "',' || quote(KAMATA) || ',' || quote(RECNO) || ');' FROM KAMSTA WHERE BROJ=? ORDER BY rowid");
  std::size_t count = 0;
  while (sqlite3_step(calcs) == SQLITE_ROW) {
    const int broj = sqlite3_column_int(calcs, 0);
    out << "DELETE FROM KAMSTA WHERE BROJ=" << broj << ";\n"
        << "SELECT BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO FROM KAMPRO WHERE BROJ=" << broj
        << " ORDER BY DATUM, rowid;\n";
    sqlite3_bind_int(lines, 1, broj);
    while (sqlite3_step(lines) == SQLITE_ROW) {
      out << reinterpret_cast<const char*>(sqlite3_column_text(lines, 0)) << "\n";
      ++count;
    }
    sqlite3_reset(lines);
  }
  sqlite3_finalize(lines);
  sqlite3_finalize(calcs);
  sqlite3_close_v2(db);
  out << "COMMIT;\n";
  bench::check(count > 0, "the program wrote no lines");
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  int calculations = 10000;
  const bool minTimeGiven = bench::optionGiven(argc, argv, "--benchmark_min_time");
  bench::takeOption(argc, argv, "--calculations", calculations);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (calculations < 1 || calculations > 99999) {
    std::fprintf(stderr, "bench_commands: --calculations is 1 to 99999\n");
    return 1;
  }
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-commands");
    std::filesystem::create_directories(dir.file("home"));
    gEnvironment = {"KNJIGE_HOME=" + dir.file("home")};
    const std::string knjige = KNJIGE_BIN, shell = KNJIGE_SQLITE_SHELL;
    struct Named {
      const char* name;
      int calculations, changes;
    };
    const Named sets[] = {{"compute_100k", 1, 100000}, {"compute_1k", 1, 1000}, {"compute_all", calculations, 10}};
    std::vector<Job> jobs;
    std::vector<std::string> names;
    for (const Named& n : sets) {
      std::fprintf(stderr, "making %d calculation(s) of %d changes...\n", n.calculations, n.changes);
      const std::string program = dir.file(std::string(n.name) + ".db"), floor = dir.file(std::string(n.name) + "-floor.db");
      books(program, n.calculations, n.changes);
      Job j;
      j.program = {knjige, "compute", "--db", program, n.calculations == 1 ? "1" : "--all"};
      // The first run writes the lines that the floor then writes too, on a copy of its own.
      bench::check(bench::runProgram(j.program, {}, gEnvironment).has_value(), "the first run of compute failed");
      std::filesystem::copy_file(program, floor);
      j.floor = {shell, floor};
      j.floorInput = floorScript(program, dir.file(std::string(n.name) + "-floor.sql"));
      jobs.push_back(j);
      names.push_back(n.name);
    }
    const std::string demo = dir.file("demo.db");
    bench::check(bench::runProgram({knjige, "demo", "--db", demo}, {}, gEnvironment).has_value(), "the demo books");
    jobs.push_back({{knjige, "compute", "--db", demo, "1"}, {shell, demo, "select 1"}, {}});
    names.push_back("start");

    const std::string none;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      for (auto* b : {benchmark::RegisterBenchmark(names[i].c_str(), runs, &jobs[i].program, &none),
                      benchmark::RegisterBenchmark((names[i] + "_floor").c_str(), runs, &jobs[i].floor, &jobs[i].floorInput)}) {
        b->UseManualTime()->Unit(benchmark::kMillisecond);
        if (!minTimeGiven) b->MinTime(i == 2 ? 8.0 : 2.0);  // several runs of each side
      }
    }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\nEach job is the program as a process, against the sqlite3 shell doing the same storage work.\n");
    summary.goal("knjige compute 1, 100 000 changes", "compute_100k", "compute_100k_floor", 1.3);
    summary.goal("knjige compute 1, 1 000 changes", "compute_1k", "compute_1k_floor", 1.5);
    summary.goal("knjige compute --all, " + std::to_string(calculations) + " calculations of 10 changes", "compute_all",
                 "compute_all_floor", 1.3);
    summary.goal("start of a batch command (compute 1 on the demo books)", "start", "start_floor", 3.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_commands: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
