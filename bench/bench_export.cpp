// The e-bank export of a hundred thousand payment orders (four series of 25 000, each into its own
// file) without windows, against a plain loop that writes the same bytes: the orders read with plain
// SQLite calls, every line composed first, then written with fwrite.
//
//   bench_export [--orders=N] [benchmark options]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "payorders/ebank_export.h"
#include "payorders/ebank_lines.h"
#include "payorders/module.h"

namespace {

constexpr int kPerSeries = 25000;  // RB is a small integer: a series holds at most 32 767 orders
const fw::DayNumber kExportDay = fw::dayFromDate(2025, 3, 5);

struct Setup {
  int orders = 100000;
  int series = 0;
  std::string dbPath;
  std::vector<std::string> exported, plainFiles;  // one file per series
  sqlite3* plain = nullptr;
};

using bench::check;
using bench::gSink;

// The orders, series after series, with Serbian letters in the texts and amounts of every size.
void fill(const Setup& s) {
  sqlite3* db = bench::sqliteOpen(s.dbPath);
  bench::sqliteExec(db, "PRAGMA synchronous=OFF");
  bench::sqliteExec(db, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db,
      "INSERT INTO VIRMANI (BROJ, RB, D1, D2, D3, S1, S2, S3, P1, P2, P3, SH, VALUTA, IZNOS, RACUND, MZ, POZIVZ, "
      "RACUNP, MO, POZIVO, DATUMV, HITNO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  const char* const names[] = {"Đorđević Ćirić d.o.o.", "Mlekara Žabalj", "Šećerana Čačak", "Elektroprivreda Srbije"};
  const char* const places[] = {"Čačak", "Žabalj", "Niš", "Beograd"};
  const char* const purposes[] = {"Plaćanje računa", "Zakup magacina, april", "Šljaka, žito i šećer", "Avans"};
  char account[32], reference[32];
  for (int i = 0; i < s.orders; ++i) {
    const int broj = 1 + i / kPerSeries, rb = 1 + i % kPerSeries;
    std::snprintf(account, sizeof account, "%03d-%d-%02d", 160 + i % 7 * 45, 100000 + i * 37 % 900000, i % 97);
    std::snprintf(reference, sizeof reference, "97-%08d", i);
    int k = 0;
    auto text = [&](const char* t) { sqlite3_bind_text(ins, ++k, t, -1, SQLITE_TRANSIENT); };
    sqlite3_bind_int(ins, ++k, broj);
    sqlite3_bind_int(ins, ++k, rb);
    text("Firma d.o.o.");
    text("Kralja Petra 1");
    text("Beograd");
    text(purposes[i % 4]);
    text("");
    text("");
    text(names[i % 4]);
    text("Glavna 2");
    text(places[i % 4]);
    sqlite3_bind_int(ins, ++k, 221 + i % 3 * 34);
    text("RSD");
    sqlite3_bind_double(ins, ++k, (i % 1000) * 1234.57 + (i % 100) / 100.0);
    text("160-245588-51");
    sqlite3_bind_int(ins, ++k, 0);
    text("");
    text(account);
    sqlite3_bind_int(ins, ++k, 97);
    text(reference);
    sqlite3_bind_int(ins, ++k, kExportDay);
    text("");
    bench::sqliteCheck(db, sqlite3_step(ins), "insert into VIRMANI");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  bench::sqliteExec(db, "COMMIT");
  sqlite3_close_v2(db);
}

void exportSeries(benchmark::State& state, Setup* s) {
  for (auto _ : state) {
    for (int b = 1; b <= s->series; ++b) {
      const pavren::ExportReport r = pavren::exportOrders(
          {pavren::EbankFormat::Halcom, static_cast<std::int16_t>(b), s->exported[static_cast<std::size_t>(b - 1)], ""},
          pavren::Presentation::Batch);
      if (r.outcome != pavren::ExportReport::Outcome::Complete || !r.leftOut.empty()) {
        state.SkipWithError(("the export did not write every order: " + gSink.lastText()).c_str());
        return;
      }
    }
  }
}

std::string column(sqlite3_stmt* st, int c) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
  return t ? t : "";
}

// The same bytes by the shortest road: read, compose every line, then write them.
void plain(benchmark::State& state, Setup* s) {
  sqlite3_stmt* sel = bench::sqlitePrepare(
      s->plain, "SELECT BROJ, RB, S1, P1, P3, SH, IZNOS, RACUNP, MO, POZIVO FROM VIRMANI WHERE BROJ=? ORDER BY BROJ, RB, rowid");
  std::vector<std::string> lines;
  try {
    for (auto _ : state) {
      for (int b = 1; b <= s->series; ++b) {
        lines.clear();
        sqlite3_bind_int(sel, 1, b);
        int rc;
        dormat::VirmaniRecord v;
        while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
          v.BROJ = static_cast<std::int16_t>(sqlite3_column_int(sel, 0));
          v.RB = static_cast<std::int16_t>(sqlite3_column_int(sel, 1));
          v.S1 = column(sel, 2);
          v.P1 = column(sel, 3);
          v.P3 = column(sel, 4);
          v.SH = static_cast<std::int16_t>(sqlite3_column_int(sel, 5));
          v.IZNOS = sqlite3_column_double(sel, 6);
          v.RACUNP = column(sel, 7);
          v.MO = static_cast<std::int16_t>(sqlite3_column_int(sel, 8));
          v.POZIVO = column(sel, 9);
          lines.push_back(pavren::composeLine(pavren::EbankFormat::Halcom, v, kExportDay).bytes);
        }
        bench::sqliteCheck(s->plain, rc, "read VIRMANI");
        sqlite3_reset(sel);
        const std::string& name = s->plainFiles[static_cast<std::size_t>(b - 1)];
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot create " + name);
        for (const std::string& l : lines) std::fwrite(l.data(), 1, l.size(), f);
        if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + name);
      }
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  sqlite3_finalize(sel);
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}


}  // namespace

int main(int argc, char** argv) {
  Setup s;
  bool minTimeGiven = false;
  for (int i = 1; i < argc; ++i) minTimeGiven = minTimeGiven || std::strncmp(argv[i], "--benchmark_min_time", 20) == 0;
  bench::takeOption(argc, argv, "--orders", s.orders);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.orders < 1) {
    std::fprintf(stderr, "bench_export: --orders must be at least 1\n");
    return 1;
  }
  s.series = (s.orders + kPerSeries - 1) / kPerSeries;
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-export");
    s.dbPath = dir.file("nalozi.db");
    for (int b = 1; b <= s.series; ++b) {
      s.exported.push_back(dir.file("export-" + std::to_string(b) + ".txt"));
      s.plainFiles.push_back(dir.file("plain-" + std::to_string(b) + ".txt"));
    }
    fw::setTodayOverride(kExportDay);
    struct Session {
      Setup& s;
      explicit Session(Setup& setup) : s(setup) {
        pavren::errors().setSink(&gSink);
        for (std::string_view t : dormat::paymentTables())
          if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&pavren::errors());
      }
      ~Session() {
        sqlite3_close_v2(s.plain);
        for (std::string_view t : dormat::paymentTables())
          if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&dormat::ownErrors());
        pavren::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    dormat::attach(fw::openSqlite(s.dbPath));  // makes the tables
    Session session(s);
    std::fprintf(stderr, "filling VIRMANI with %d orders in %d series...\n", s.orders, s.series);
    fill(s);
    s.plain = bench::sqliteOpen(s.dbPath);

    for (auto* b : {benchmark::RegisterBenchmark("export", exportSeries, &s),
                    benchmark::RegisterBenchmark("plain", plain, &s)}) {
      b->Unit(benchmark::kMillisecond)->UseRealTime();
      if (!minTimeGiven) b->MinTime(3.0);
    }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    if (summary.seconds("export") && summary.seconds("plain")) {
      // Both sides wrote the same bytes.
      std::size_t bytes = 0;
      for (int b = 0; b < s.series; ++b) {
        const std::string a = contents(s.exported[static_cast<std::size_t>(b)]);
        check(a == contents(s.plainFiles[static_cast<std::size_t>(b)]), "the export and the baseline wrote different files");
        bytes += a.size();
      }
      check(bytes == static_cast<std::size_t>(s.orders) * pavren::kHalcomLineBytes, "the files do not hold every order");
      std::printf("\n%d orders in %d series, %zu bytes a run (HALCOM)\n", s.orders, s.series, bytes);
    }
    summary.time("export", "export");
    summary.time("baseline", "plain");
    summary.ratio("export / baseline", "export", "plain");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_export: %s\n", e.what());
    rc = 1;
  }
  fw::setTodayOverride(0);
  benchmark::Shutdown();
  return rc;
}
