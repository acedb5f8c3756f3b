// The month-end batch and the e-bank export on a PostgreSQL server: the program through its ODBC
// driver (`knjige compute --all` as the command runs it, and the export of a series without
// windows) against the very statements it sent, written down in a run before the timing and sent
// again through libpq by a plain client of the same server, in the same transactions. The ratio is
// what the program's way to the server costs on top of the server's own work.
//
//   scripts/bench-postgresql.sh server [--calculations=N] [--orders=N] [--pairs=N]
#include <libpq-fe.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/common.h"
#include "bench/interest_books.h"
#include "bench/postgresql.h"
#include "framework/core/daynum.h"
#include "framework/core/settings.h"
#include "host/app/commands.h"
#include "host/app/modules.h"
#include "host/app/options.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "payorders/ebank_export.h"
#include "payorders/module.h"

namespace {

using bench::check;
using bench::gSink;

// fill writes this day into datumv of every order and main makes it today's date, so the rows and
// the program's idea of today agree whatever day the benchmark runs.
const fw::DayNumber kExportDay = fw::dayFromDate(2025, 3, 5);

// State shared by the fill, the recording runs and the timed runs. recorder and pq are plain
// pointers: the Recorder itself is handed to dormat::attach, and Session's destructor finishes pq.
struct Setup {
  int calculations = 2000, orders = 5000, pairs = 5;
  bench::pg::Recorder* recorder = nullptr;
  PGconn* pq = nullptr;
  std::optional<host::Module> tolvex;
  std::optional<host::Arguments> all;
  fw::ErrorClass errors{&gSink};
  std::string exportFile;
  bench::pg::PlainScript computeSent, exportSent;
};

// What a command prints, thrown away.
struct Discard : std::streambuf {
  // Returning the character here, and the full length in xsputn, reports success. The base class's
  // overflow returns end of file, which would put the stream in a bad state and make later output
  // skip its formatting.
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Dereferences tolvex and all unchecked, so Session must have been built and the arguments parsed
// before the first call.
bool computeAll(Setup& s) {
  Discard none;
  std::ostream out(&none);
  return host::computeCommand(*s.tolvex, s.errors, *s.all, out) == 0;
}

bool exportSeries(Setup& s) {
  const pavren::ExportReport r =
      pavren::exportOrders({pavren::EbankFormat::Halcom, 1, s.exportFile, ""}, pavren::Presentation::Batch);
  // An order left out counts as a failure too, since the timing would otherwise cover fewer orders
  // than the summary names.
  return r.outcome == pavren::ExportReport::Outcome::Complete && r.leftOut.empty();
}

// The calculations through the program's own inserts, the orders by COPY through the plain client.
void fill(Setup& s) {
  {
    // One transaction holds all the calculations. It is committed before the plain client, a
    // separate connection, runs ANALYZE, which would not see uncommitted rows.
    fw::Transaction tx(fw::threadDatabase());
    bench::addRateType(1, 400);
    long recno = 0;
    for (int b = 1; b <= s.calculations; ++b) {
      // Spreads the start days: b = 1 starts 37 days after the base, b = 243 starts 8991 days
      // after it, and b = 244 wraps round to 28. As 37 and 9000 share no factor, a start day
      // repeats only after 9000 calculations.
      const std::int32_t start = fw::dayFromDate(1990, 1, 5) + (b * 37) % 9000;
      bench::addCalculation(b, 1, 10, start, start + 700, start + 730, recno);
    }
    tx.commit();
  }
  // COPY matches values by position, so the field calls below must give these 22 columns in this
  // order. Copy escapes nothing: a tab, backslash or line end in a text would corrupt the row. An
  // empty field arrives as an empty text, not as null.
  bench::pg::Copy copy(s.pq, "virmani",
                       "broj, rb, d1, d2, d3, s1, s2, s3, p1, p2, p3, sh, valuta, iznos, racund, mz, pozivz, racunp, mo, "
                       "pozivo, datumv, hitno");
  const char* const names[] = {"Đorđević Ćirić d.o.o.", "Mlekara Žabalj", "Šećerana Čačak", "Elektroprivreda Srbije"};
  const char* const places[] = {"Čačak", "Žabalj", "Niš", "Beograd"};
  const char* const purposes[] = {"Plaćanje računa", "Zakup magacina, april", "Šljaka, žito i šećer", "Avans"};
  char account[32], reference[32], digits[24];
  for (int i = 0; i < s.orders; ++i) {
    const int bank = 160 + i % 7 * 45, number = 100000 + i * 37 % 900000;
    // Bank and number as 16 digits, the number padded to 13, are reduced modulo 97 digit by digit.
    // The last two digits of the account then make the whole 18-digit number leave 1. For i = 0,
    // 1600000000100000 leaves 65, 6500 % 97 is 1, and 98 - 1 gives 160-100000-97.
    std::snprintf(digits, sizeof digits, "%03d%013d", bank, number);
    int rest = 0;
    for (const char* d = digits; *d; ++d) rest = (rest * 10 + (*d - '0')) % 97;
    std::snprintf(account, sizeof account, "%03d-%d-%02d", bank, number, 98 - rest * 100 % 97);
    std::snprintf(reference, sizeof reference, "97-%08d", i);
    // The LL suffixes and casts choose the integer overload of field; a plain int would be
    // ambiguous between long long and double.
    copy.field(1LL).field(static_cast<long long>(i + 1)).field("Firma d.o.o.").field("Kralja Petra 1").field("Beograd");
    copy.field(purposes[i % 4]).field("").field("").field(names[i % 4]).field("Glavna 2").field(places[i % 4]);
    copy.field(static_cast<long long>(221 + i % 3 * 34)).field("RSD").field((i % 1000) * 1234.57 + (i % 100) / 100.0);
    copy.field("160-245588-51").field(0LL).field("").field(account).field(97LL).field(reference);
    copy.field(static_cast<long long>(kExportDay)).field("");
    copy.endRow();
  }
  copy.finish();
  // Gives the planner statistics on the new rows before the first run. It has to follow finish,
  // because the connection takes no other command while a COPY is open.
  bench::pg::exec(s.pq, "ANALYZE");
}

// The recorder writes into a local script through a pointer, so the pointer is cleared before the
// script is returned. Statements look at that pointer when stepped, so one prepared earlier is
// recorded as well.
bench::pg::Script record(Setup& s, bool (*work)(Setup&), const char* what) {
  bench::pg::Script script;
  s.recorder->script = &script;
  const bool ok = work(s);
  s.recorder->script = nullptr;
  check(ok && gSink.empty(), std::string(what) + " failed");
  return script;
}

void program(benchmark::State& state, Setup* s, bool (*work)(Setup&)) {
  for (auto _ : state)
    if (!work(*s)) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(("the program failed: " + gSink.lastText()).c_str());
      break;
    }
}

void plain(benchmark::State& state, Setup* s, const bench::pg::PlainScript* sent) {
  try {
    for (auto _ : state) sent->send(s->pq);
  } catch (const std::exception& e) {
    // A script that fails between BEGIN and COMMIT leaves a transaction in which the server
    // refuses further statements, and later benchmarks use the same connection. Outside a
    // transaction ROLLBACK only draws a warning.
    bench::pg::exec(s->pq, "ROLLBACK");
    state.SkipWithError(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  bench::takeOption(argc, argv, "--calculations", s.calculations);
  bench::takeOption(argc, argv, "--orders", s.orders);
  bench::takeOption(argc, argv, "--pairs", s.pairs);
  // Has to come before ReportUnrecognizedArguments, which would reject --db. An empty result means
  // sqlite, which has no server to measure.
  const std::optional<std::string> server = bench::pg::takeDatabase(argc, argv, "bench_server");
  if (!server) return 1;
  if (server->empty()) {
    std::fprintf(stderr, "bench_server works on a server: --db=postgresql (scripts/bench-postgresql.sh server)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.calculations < 1 || s.orders < 1 || s.orders > 32767) {
    std::fprintf(stderr, "bench_server: --calculations at least 1, --orders 1 to 32767\n");
    return 1;
  }
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-server");
    s.exportFile = dir.file("nalozi.txt");
    fw::setTodayOverride(kExportDay);
    // Declared before session so that it is destroyed after it: the schema is dropped once the
    // session has closed its connections.
    bench::pg::Schema schema(*server, "knjige_bench_server");
    struct Session {
      Setup& s;
      fw::IniClass settings;
      explicit Session(Setup& setup) : s(setup) {
        pavren::errors().setSink(&gSink);
        for (std::string_view t : dormat::paymentTables())
          if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&pavren::errors());
        s.tolvex.emplace("tolvex");
        s.tolvex->init(&s.errors, &settings);
      }
      // The module is killed while the database is still attached and settings, a member, still
      // exists; disconnect comes last.
      ~Session() {
        if (s.pq) PQfinish(s.pq);
        if (s.tolvex) s.tolvex->kill();
        for (std::string_view t : dormat::paymentTables())
          if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&dormat::ownErrors());
        pavren::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    auto recorder = std::make_unique<bench::pg::Recorder>(schema.connect());
    // Taken before the move below, which leaves the unique_ptr empty.
    s.recorder = recorder.get();
    dormat::attach(std::move(recorder));
    s.pq = schema.plainClient();
    Session session(s);
    std::string error;
    s.all = host::Arguments::parse(*host::findCommand("compute"), {"--all"}, error);
    check(s.all.has_value(), "compute --all: " + error);
    std::fprintf(stderr, "filling the books with %d calculations of 10 changes and %d orders...\n", s.calculations, s.orders);
    fill(s);
    // The first runs write the lines and the file; the next ones are what is measured, and what
    // they send is written down for the plain client.
    check(computeAll(s) && exportSeries(s), "the first runs failed: " + gSink.lastText());
    s.computeSent = bench::pg::PlainScript(record(s, computeAll, "compute --all"));
    s.exportSent = bench::pg::PlainScript(record(s, exportSeries, "the export"));

    // Registering all four once per turn interleaves them, so a drift in the machine's speed falls
    // on both sides of a ratio. Five turns make 20 runs.
    for (int turn = 0; turn < s.pairs; ++turn) {
      for (auto* b : {benchmark::RegisterBenchmark("compute_all", program, &s, computeAll),
                      benchmark::RegisterBenchmark("compute_all_libpq", plain, &s, &s.computeSent),
                      benchmark::RegisterBenchmark("export", program, &s, exportSeries),
                      benchmark::RegisterBenchmark("export_libpq", plain, &s, &s.exportSent)}) {
        // Wall time, because the work done in the server's process does not show in this process's
        // CPU time.
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (!bench::optionGiven(argc, argv, "--benchmark_min_time")) b->MinTime(0.5);
      }
    }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\nPostgreSQL: the program through ODBC against the same statements through libpq (the median of %d turns)\n",
                s.pairs);
    summary.goal("knjige compute --all, " + std::to_string(s.calculations) + " calculations of 10 changes", "compute_all",
                 "compute_all_libpq", 1.5);
    summary.ratio("knjige export, a series of " + std::to_string(s.orders) + " orders, against libpq", "export",
                  "export_libpq");
    summary.time("export through libpq", "export_libpq");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_server: %s\n", e.what());
    rc = 1;
  }
  // Reached after success and failure alike, when the locals of the try block are already
  // destroyed.
  fw::setTodayOverride(0);
  benchmark::Shutdown();
  return rc;
}
