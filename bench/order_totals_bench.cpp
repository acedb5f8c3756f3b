// The total and the count under the order list of a series of 30 000 orders (order numbers stop
// at 32 767), as the list computes them at each refill, against a plain SUM and COUNT over the
// same rows with hand-written SQLite calls; also with a query on the amount, and by reading every
// row of the list's view and adding up.
//
//   bench_order_totals [--orders=N] [benchmark options]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace {

constexpr int kSeries = 7;
constexpr int kOthers = 5000;  // orders of other series around it
const char* const kQuery = "VIR:IZNOS>1000";

struct Setup {
  int orders = 30000;
  std::string dbPath;
  sqlite3* plain = nullptr;
};

using bench::check;

void fill(const Setup& s) {
  sqlite3* db = bench::sqliteOpen(s.dbPath);
  bench::sqliteExec(db, "PRAGMA synchronous=OFF");
  bench::sqliteExec(db, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db, "INSERT INTO VIRMANI (BROJ, RB, P1, S1, RACUNP, IZNOS, VALUTA, DATUMV) VALUES (?,?,?,?,?,?,'RSD',?)");
  auto add = [&](int broj, int rb, int i) {
    sqlite3_bind_int(ins, 1, broj);
    sqlite3_bind_int(ins, 2, rb);
    sqlite3_bind_text(ins, 3, i % 2 ? "Agrohemija Čačak" : "Žitopromet a.d.", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 4, "Plaćanje računa", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 5, "170-3000456-52", -1, SQLITE_STATIC);
    sqlite3_bind_double(ins, 6, (i % 2000) * 1.37 + (i % 100) / 100.0);
    sqlite3_bind_int(ins, 7, fw::dayFromDate(2025, 3, 5));
    bench::sqliteCheck(db, sqlite3_step(ins), "insert into VIRMANI");
    sqlite3_reset(ins);
  };
  for (int i = 0; i < kOthers / 2; ++i) add(kSeries - 1, 1 + i, i);
  for (int i = 0; i < s.orders; ++i) add(kSeries, 1 + i, i);
  for (int i = 0; i < kOthers / 2; ++i) add(kSeries + 1, 1 + i, i);
  sqlite3_finalize(ins);
  bench::sqliteExec(db, "COMMIT");
  sqlite3_close_v2(db);
}

// The list's view: the orders of the series in VIR:PO_RB order, with or without the query.
fw::View listView(bool query) {
  fw::View v(dormat::VIRMANI_FM());
  v.setOrder(dormat::VIRMANI_DEF().key("PO_RB"));
  v.setRange({fw::Value{std::int64_t{kSeries}}});
  if (query) v.setFilter(kQuery);
  return v;
}

fw::View::Totals gLast;

void totals(benchmark::State& state, bool query) {
  fw::View v = listView(query);
  const int iznos = dormat::VIRMANI_DEF().fieldOf("IZNOS");
  for (auto _ : state) gLast = v.totals(iznos);
}

// Every row of the view read into the buffers, its amount added: what a list that totals by
// reading its rows does.
void scan(benchmark::State& state) {
  fw::View v = listView(false);
  const int iznos = dormat::VIRMANI_DEF().fieldOf("IZNOS");
  for (auto _ : state) {
    fw::View::Totals t;
    v.scan([&](const fw::View::Row& r) {
      t.sum += fw::toReal(r.values[static_cast<std::size_t>(iznos)]);
      ++t.count;
      return true;
    });
    gLast = t;
  }
}

fw::View::Totals gPlain;

void plain(benchmark::State& state, Setup* s, bool query) {
  sqlite3_stmt* st = bench::sqlitePrepare(
      s->plain, query ? "SELECT SUM(IZNOS), COUNT(*) FROM VIRMANI WHERE BROJ=? AND IZNOS>1000"
                      : "SELECT SUM(IZNOS), COUNT(*) FROM VIRMANI WHERE BROJ=?");
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, kSeries);
    bench::sqliteCheck(s->plain, sqlite3_step(st), "SUM and COUNT");
    gPlain = {sqlite3_column_int64(st, 1), sqlite3_column_double(st, 0)};
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

bool same(const fw::View::Totals& a, const fw::View::Totals& b) {
  return a.count == b.count && std::fabs(a.sum - b.sum) < 1e-6 * std::max(1.0, std::fabs(b.sum));
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  bench::takeOption(argc, argv, "--orders", s.orders);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.orders < 1 || s.orders > 32767) {
    std::fprintf(stderr, "bench_order_totals: --orders must be from 1 to 32767 (the numbers of one series)\n");
    return 1;
  }
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-totals");
    s.dbPath = dir.file("nalozi.db");
    dormat::attach(fw::openSqlite(s.dbPath));  // makes the tables
    dormat::VIRMANI_FM().setErrors(nullptr);
    std::fprintf(stderr, "filling VIRMANI with a series of %d orders among %d others...\n", s.orders, kOthers);
    fill(s);
    s.plain = bench::sqliteOpen(s.dbPath);

    // The list's totals and the baseline agree before anything is timed.
    for (bool query : {false, true}) {
      fw::View v = listView(query);
      gLast = v.totals(dormat::VIRMANI_DEF().fieldOf("IZNOS"));
      sqlite3_stmt* st = bench::sqlitePrepare(
          s.plain, query ? "SELECT SUM(IZNOS), COUNT(*) FROM VIRMANI WHERE BROJ=? AND IZNOS>1000"
                         : "SELECT SUM(IZNOS), COUNT(*) FROM VIRMANI WHERE BROJ=?");
      sqlite3_bind_int(st, 1, kSeries);
      bench::sqliteCheck(s.plain, sqlite3_step(st), "SUM and COUNT");
      const fw::View::Totals expected{sqlite3_column_int64(st, 1), sqlite3_column_double(st, 0)};
      sqlite3_finalize(st);
      check(same(gLast, expected), "the list's totals differ from SUM and COUNT");
      std::fprintf(stderr, "%s: %lld orders, %.2f\n", query ? "with the query" : "the series",
                   static_cast<long long>(expected.count), expected.sum);
    }

    benchmark::RegisterBenchmark("totals", [](benchmark::State& st) { totals(st, false); });
    benchmark::RegisterBenchmark("plain", [&s](benchmark::State& st) { plain(st, &s, false); });
    benchmark::RegisterBenchmark("totals_query", [](benchmark::State& st) { totals(st, true); });
    benchmark::RegisterBenchmark("plain_query", [&s](benchmark::State& st) { plain(st, &s, true); });
    benchmark::RegisterBenchmark("scan", scan);
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\na series of %d orders among %d others\n", s.orders, kOthers);
    summary.time("list totals", "totals");
    summary.time("baseline SUM/COUNT", "plain");
    summary.ratio("list totals / baseline", "totals", "plain");
    summary.ratio("list totals with the query / baseline with it", "totals_query", "plain_query");
    summary.ratio("every row read and added / baseline", "scan", "plain");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_order_totals: %s\n", e.what());
    rc = 1;
  }
  sqlite3_close_v2(s.plain);
  dormat::disconnect();
  benchmark::Shutdown();
  return rc;
}
