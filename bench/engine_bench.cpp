// The interest engine on a long calculation, against plain calls of the database's own client
// that do its storage work: one transaction that deletes the old lines, reads the changes in date
// order and writes as many lines as the engine writes. On SQLite by default; with
// --db=postgresql on the server that KNJIGE_TEST_PG names (scripts/bench-postgresql.sh starts a
// private one), the program through ODBC against the same statements sent through libpq.
//
//   bench_engine [--db=sqlite|postgresql] [--changes=N] [--rates=N] [benchmark options]
#include <libpq-fe.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common.h"
#include "bench/interest_books.h"
#include "bench/postgresql.h"
#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "framework/data/database.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "interest/engine.h"
#include "interest/module.h"

namespace {

// Sets up one calculation, runs the engine on it once, then times two benchmarks that rewrite its
// lines: "engine" calls computeInterest(), and "plain" issues SQL itself over a second connection.
// main() fills the tables, loads the header and stores the line count of the first run in Setup.
// That count ties the two sides together: engine() must still find that many lines after its runs,
// and the baseline writes exactly that many. Both replace the same rows of KAMSTA, so they run one
// after the other, and the summary divides their times.
constexpr std::int32_t kBroj = 1;
constexpr std::uint8_t kVk = 1;

struct Setup {
  // main() refuses fewer than 2, which gives at least the opening debit and one credit; the
  // baselines also take a remainder by the number of changes read, so it must not be zero.
  int changes = 100000;
  int rates = 400;
  std::string path;
  std::int64_t lines = 0;  // interest lines one run writes
  // Stays null on PostgreSQL, as `pq` does on SQLite; Session closes whichever was opened.
  sqlite3* plain = nullptr;
  PGconn* pq = nullptr;  // the plain client of the server (--db=postgresql)
};

using bench::check;
using bench::gSink;

// The rate type and the calculation, calculated at the end of 2039 (bench/interest_books.h).
void fill(const Setup& s) {
  fw::Transaction tx(fw::threadDatabase());
  bench::addRateType(kVk, s.rates);
  // addCalculation() increments before it formats, so the first change is numbered 000000001.
  long recno = 0;
  // The changes start four days after the first rate of 1 January 1910, so a rate is in force for
  // each of them. The default 100000 changes spread over 47447 days, about two a day, which is why
  // the baselines need a second sort key after the date.
  bench::addCalculation(kBroj, kVk, s.changes, fw::dayFromDate(1910, 1, 5), fw::dayFromDate(2039, 12, 1),
                        fw::dayFromDate(2039, 12, 31), recno);
  tx.commit();
}

// Reads the header by key into the shared KAMOBR record; it runs before computeInterest(), which
// is called without arguments.
void loadHeader() {
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = kBroj;
  check(dormat::KAMOBR_FM().fetch("PO_BROJU") == fw::Result::Ok, "KAMOBR");
}

std::int64_t lineCount() {
  return fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KAMSTA WHERE BROJ=?",
                                  {static_cast<std::int64_t>(kBroj)}));
}

// The checks after the loop are outside the measured time. An error set here also keeps the run
// out of Summary, so no ratio is printed from it. gSink is not emptied between calls, so one
// message fails the later calls too.
void engine(benchmark::State& state, Setup* s) {
  for (auto _ : state) {
    if (!tolvex::computeInterest()) {
      state.SkipWithError(("the calculation failed: " + gSink.lastText()).c_str());
      break;
    }
  }
  if (!gSink.empty()) state.SkipWithError(("the engine reported: " + gSink.lastText()).c_str());
  // Each run replaces the lines of the one before, so the count after the last run must equal that
  // of the first calculation.
  if (lineCount() != s->lines) state.SkipWithError("the runs wrote different numbers of lines");
}

// The storage work of one run in plain SQLite calls, statements prepared once: the old lines go,
// the changes are read in date order, and the same number of new lines is written.
void plain(benchmark::State& state, Setup* s) {
  sqlite3* db = s->plain;
  sqlite3_stmt* del = bench::sqlitePrepare(db, "DELETE FROM KAMSTA WHERE BROJ=?");
  sqlite3_stmt* sel = bench::sqlitePrepare(
      db, "SELECT BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO, rowid FROM KAMPRO WHERE BROJ=? ORDER BY DATUM, rowid");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db,
      "INSERT INTO KAMSTA (BROJ, DUGPOT, ODDANA, DODANA, D_STOPA, M_STOPA, G_STOPA, IZNOS, KAMATA, RECNO) "
      "VALUES (?,?,?,?,?,?,?,?,?,?)");
  struct Change {
    std::int32_t broj, datum, valuta;
    double dug, pot;
    std::string recno;
  };
  std::vector<Change> changes;
  char recno[24];
  try {
    for (auto _ : state) {
      // Takes the write lock at the start, so the wait for another connection happens here and not
      // at the first change.
      bench::sqliteExec(db, "BEGIN IMMEDIATE");
      sqlite3_bind_int(del, 1, kBroj);
      bench::sqliteCheck(db, sqlite3_step(del), "delete from KAMSTA");
      // SQLite refuses new bindings on a statement that was stepped and not reset, so each
      // statement is reset before its next use.
      sqlite3_reset(del);

      changes.clear();
      sqlite3_bind_int(sel, 1, kBroj);
      int rc;
      while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
        // The text pointer is null for a NULL column and lasts only until the next step, so the
        // text is copied into the Change.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(sel, 5));
        changes.push_back(Change{sqlite3_column_int(sel, 0), sqlite3_column_int(sel, 1), sqlite3_column_int(sel, 2),
                                 sqlite3_column_double(sel, 3), sqlite3_column_double(sel, 4),
                                 std::string(t ? t : "")});
      }
      // The loop ends on anything but a row; this tells the normal end from a read that failed
      // halfway.
      bench::sqliteCheck(db, rc, "read KAMPRO");
      sqlite3_reset(sel);

      double saldo = 0;
      for (std::int64_t j = 0; j < s->lines; ++j) {
        const Change& c = changes[static_cast<std::size_t>(j) % changes.size()];
        // Runs on across lines: 50000000 after the first debit, 49998990 after the credit of 1010,
        // 50000005 after the debit of 1015.
        saldo += c.dug - c.pot;
        std::snprintf(recno, sizeof recno, "%05d%04d", kBroj, static_cast<int>(j % 10000));
        sqlite3_bind_int(ins, 1, kBroj);
        sqlite3_bind_text(ins, 2, j % 2 ? "P" : "D", 1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 3, c.valuta);
        sqlite3_bind_int(ins, 4, c.valuta + 1);
        sqlite3_bind_double(ins, 5, 0.03);
        sqlite3_bind_double(ins, 6, 0.9);
        sqlite3_bind_double(ins, 7, 10.5);
        sqlite3_bind_double(ins, 8, saldo);
        sqlite3_bind_double(ins, 9, saldo * 0.0003);
        // The buffer is rewritten for the next line, so SQLite makes its own copy; the one-letter
        // literals above last for the whole program and need none.
        sqlite3_bind_text(ins, 10, recno, -1, SQLITE_TRANSIENT);
        bench::sqliteCheck(db, sqlite3_step(ins), "insert into KAMSTA");
        sqlite3_reset(ins);
      }
      bench::sqliteExec(db, "COMMIT");
    }
  } catch (const std::exception& e) {
    // Called directly because sqliteExec() would throw from the handler; the result is ignored,
    // since there may be no open transaction.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    state.SkipWithError(e.what());
  }
  sqlite3_finalize(del);
  sqlite3_finalize(sel);
  sqlite3_finalize(ins);
}

// The same storage work through libpq, statements prepared once on the server: the baseline on
// PostgreSQL.
void plainPq(benchmark::State& state, Setup* s) {
  PGconn* c = s->pq;
  // Takes over the result and clears it before throwing, so no path leaks it. The error text
  // belongs to the connection, not to the result.
  auto ok = [&](PGresult* r, const char* what) {
    const ExecStatusType st = PQresultStatus(r);
    const bool good = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    std::string text = good ? "" : std::string(what) + ": " + PQerrorMessage(c);
    PQclear(r);
    if (!good) throw std::runtime_error(text);
  };
  struct Change {
    std::int32_t broj, datum, valuta;
    double dug, pot;
    std::string recno;
  };
  std::vector<Change> changes;
  try {
    ok(PQprepare(c, "del", "DELETE FROM kamsta WHERE broj=$1", 0, nullptr), "prepare delete");
    ok(PQprepare(c, "sel",
                 "SELECT broj, datum, valuta, duguje, potrazuje, recno, rid FROM kampro WHERE broj=$1 ORDER BY datum, rid",
                 0, nullptr),
       "prepare select");
    ok(PQprepare(c, "ins",
                 "INSERT INTO kamsta (broj, dugpot, oddana, dodana, d_stopa, m_stopa, g_stopa, iznos, kamata, recno) "
                 "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)",
                 0, nullptr),
       "prepare insert");
    const std::string broj = std::to_string(kBroj);
    const char* one[] = {broj.c_str()};
    char f[10][32];
    const char* values[10];
    // The pointers are set once; each line only rewrites the buffers behind them, and all
    // parameters travel as text.
    for (int k = 0; k < 10; ++k) values[k] = f[k];
    for (auto _ : state) {
      ok(PQexec(c, "BEGIN"), "begin");
      ok(PQexecPrepared(c, "del", 1, one, nullptr, nullptr, 0), "delete from KAMSTA");
      changes.clear();
      PGresult* r = PQexecPrepared(c, "sel", 1, one, nullptr, nullptr, 0);
      // ok() clears its argument, so it gets the result only when there are no rows to read;
      // otherwise the result lives until the PQclear below.
      if (PQresultStatus(r) != PGRES_TUPLES_OK) ok(r, "read KAMPRO");
      for (int i = 0, n = PQntuples(r); i < n; ++i)
        changes.push_back(Change{std::atoi(PQgetvalue(r, i, 0)), std::atoi(PQgetvalue(r, i, 1)),
                                 std::atoi(PQgetvalue(r, i, 2)), std::strtod(PQgetvalue(r, i, 3), nullptr),
                                 std::strtod(PQgetvalue(r, i, 4), nullptr), PQgetvalue(r, i, 5)});
      PQclear(r);
      double saldo = 0;
      for (std::int64_t j = 0; j < s->lines; ++j) {
        const Change& ch = changes[static_cast<std::size_t>(j) % changes.size()];
        saldo += ch.dug - ch.pot;
        std::snprintf(f[0], sizeof f[0], "%d", kBroj);
        std::snprintf(f[1], sizeof f[1], "%s", j % 2 ? "P" : "D");
        std::snprintf(f[2], sizeof f[2], "%d", ch.valuta);
        std::snprintf(f[3], sizeof f[3], "%d", ch.valuta + 1);
        std::snprintf(f[4], sizeof f[4], "%.17g", 0.03);
        std::snprintf(f[5], sizeof f[5], "%.17g", 0.9);
        std::snprintf(f[6], sizeof f[6], "%.17g", 10.5);
        // Seventeen significant digits bring a double back unchanged from its text.
        std::snprintf(f[7], sizeof f[7], "%.17g", saldo);
        std::snprintf(f[8], sizeof f[8], "%.17g", saldo * 0.0003);
        std::snprintf(f[9], sizeof f[9], "%05d%04d", kBroj, static_cast<int>(j % 10000));
        ok(PQexecPrepared(c, "ins", 10, values, nullptr, nullptr, 0), "insert into KAMSTA");
      }
      ok(PQexec(c, "COMMIT"), "commit");
    }
  } catch (const std::exception& e) {
    // After an error inside a transaction the server refuses other commands until it is rolled
    // back, the DEALLOCATE below included.
    PQclear(PQexec(c, "ROLLBACK"));
    state.SkipWithError(e.what());
  }
  // The library may call this function several times on the same connection, and preparing "del"
  // again under a name still in use would fail.
  PQclear(PQexec(c, "DEALLOCATE ALL"));
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  // Looked up before Initialize(), which removes the options it recognises from argv.
  const bool minTimeGiven = bench::optionGiven(argc, argv, "--benchmark_min_time");
  // The program's own options must be gone before ReportUnrecognizedArguments(), which would
  // reject them. A value that is not a number becomes 0 and is stopped by the range check below.
  bench::takeOption(argc, argv, "--changes", s.changes);
  bench::takeOption(argc, argv, "--rates", s.rates);
  const std::optional<std::string> server = bench::pg::takeDatabase(argc, argv, "bench_engine");
  if (!server) return 1;
  // An empty string means SQLite; a missing value, already explained on the error output, has
  // ended the program above.
  const bool sqlite = server->empty();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.changes < 2 || s.rates < 1) {
    std::fprintf(stderr, "bench_engine: --changes must be at least 2 and --rates at least 1\n");
    return 1;
  }
  int rc = 0;
  try {
    // Declared first so that it is destroyed last, after the session and the schema.
    bench::ScratchDir dir("knjige-bench-engine");
    s.path = dir.file("kamata.db");
    // The module's messages are kept, not printed; every connection closes before the directory goes.
    struct Session {
      Setup& s;
      explicit Session(Setup& setup) : s(setup) {
        tolvex::errors().setSink(&gSink);
        // The file managers must report to the same place as the module, or the gSink checks would
        // miss their errors.
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
      }
      ~Session() {
        sqlite3_close_v2(s.plain);
        if (s.pq) PQfinish(s.pq);
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
        tolvex::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    std::optional<bench::pg::Schema> schema;  // goes after the session has closed the connection
    if (!sqlite) {
      schema.emplace(*server, "knjige_bench");
      dormat::attach(schema->connect());
      s.pq = schema->plainClient();
    } else {
      dormat::attach(fw::openSqlite(s.path));
    }
    // Holds a reference to `s`, so the SQLite client opened further down is closed by it as well,
    // also when something throws in between.
    Session session(s);
    std::fprintf(stderr, "filling KAMPRO with %d changes over %d rates...\n", s.changes, s.rates);
    fill(s);
    loadHeader();
    // The first run adds the boundary rates and the lines; every measured run then starts from
    // the same rows and replaces the same lines.
    check(tolvex::computeInterest(), "the first calculation failed");
    check(gSink.empty(), "the first calculation reported a message");
    s.lines = lineCount();
    check(s.lines > 0, "the calculation wrote no lines");
    // Opens without the create flag, so the file must exist by now. The first calculation is
    // committed work this client can see.
    if (sqlite) s.plain = bench::sqliteOpen(s.path);

    // Both baselines register as "plain", so the summary lines serve either database. The library
    // keeps the pointer to `s`, which outlives the runs.
    for (auto* b : {benchmark::RegisterBenchmark("engine", engine, &s),
                    sqlite ? benchmark::RegisterBenchmark("plain", plain, &s)
                                       : benchmark::RegisterBenchmark("plain", plainPq, &s)}) {
      // Wall time decides how long to repeat, since waiting for the disk or the server uses no
      // processor time of this process.
      b->Unit(benchmark::kMillisecond)->UseRealTime();
      // A minimum set on the benchmark wins over the command line, so it is set only when the
      // option is absent.
      if (!minTimeGiven) b->MinTime(3.0);  // a run takes a few tenths of a second: give each side several
    }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\n%s: %d changes, %d rates, %lld interest lines a run\n",
                sqlite ? "SQLite" : "PostgreSQL (the program through ODBC, the baseline through libpq)",
                s.changes, s.rates, static_cast<long long>(s.lines));
    summary.time("engine", "engine");
    summary.time("baseline", "plain");
    // Prints nothing if a filter or an error left one side without a time; 240 ms against 200 ms
    // would print 1.20.
    summary.ratio("engine / baseline", "engine", "plain");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_engine: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
