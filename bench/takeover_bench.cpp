// The take-over on a large ledger, each against a plain SQLite baseline measured in the same run:
// the build of one partner's documents (the eight statements of the open-item list) against one
// grouped SELECT of the same sums; the whole-card take-over against one INSERT ... SELECT; and the
// open amount under the open-item list over its documents against one SUM.
//
//   bench_takeover [--postings=N] [--partner=N] [--documents=N] [benchmark options]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/calculation_form.h"
#include "interest/module.h"
#include "interest/takeover.h"

namespace {

using bench::check;
using bench::gSink;

struct Setup {
  int postings = 1000000;  // the ledger
  int partner = 100000;    // of them the partner's
  int documents = 100000;  // documents of the open-item list under the total
  std::string path;
  sqlite3* plain = nullptr;
  std::int64_t partnerDocuments = 0, cardChanges = 0;
  const char* totalTable = "zzz_tmp_oban_bench";
};

constexpr const char* kAccount = "201";
constexpr const char* kPartner = "00101";
constexpr std::int32_t kCalculation = 1;

// The ledger: the partner's invoices (two of three paid, by one payment each) on account 201 in
// 2023, and the other postings spread over 2 000 partners of accounts 201 and 435.
void fillLedger(Setup& s) {
  sqlite3* db = bench::sqliteOpen(s.path);
  bench::sqliteExec(db, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db,
      "INSERT INTO SKPROMET (LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, DUGPOT, "
      "IZNOS, RECNO, DUGUJE, POTRAZUJE) VALUES (0,?,?,'N1','1',?,?,?,0,?,?,?,?,?,?)");
  const std::int32_t jan1 = fw::dayFromDate(2023, 1, 1);
  char veza[16], partner[8], recno[16];
  auto add = [&](const char* sint, const char* anal, int doc, std::int32_t datum, std::int32_t valuta, bool debit,
                 double amount, int n) {
    std::snprintf(veza, sizeof veza, "2%05d%03d", doc % 100000, doc / 100000 % 1000);
    std::snprintf(recno, sizeof recno, "B%09d", n);
    sqlite3_bind_text(ins, 1, sint, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, anal, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, veza, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 4, datum);
    sqlite3_bind_int(ins, 5, valuta);
    sqlite3_bind_text(ins, 6, debit ? "Faktura" : "Uplata", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 7, debit ? "D" : "P", 1, SQLITE_STATIC);
    sqlite3_bind_double(ins, 8, amount);
    sqlite3_bind_text(ins, 9, recno, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 10, debit ? amount : 0);
    sqlite3_bind_double(ins, 11, debit ? 0 : amount);
    bench::sqliteCheck(db, sqlite3_step(ins), "insert into SKPROMET");
    sqlite3_reset(ins);
  };
  int n = 0, doc = 0;
  while (n < s.partner) {
    const std::int32_t datum = jan1 + doc % 365;
    const double amount = 1000 + doc % 977;
    add(kAccount, kPartner, doc, datum, datum + 30, true, amount, ++n);
    if (doc % 3 != 2 && n < s.partner) add(kAccount, kPartner, doc, datum + 20 + doc % 40, datum + 20 + doc % 40, false, amount, ++n);
    ++doc;
  }
  s.partnerDocuments = doc;
  for (int i = 0; n < s.postings; ++i) {
    std::snprintf(partner, sizeof partner, "%05d", 200 + i % 2000);
    const std::int32_t datum = jan1 + i % 365;
    add(i % 2 ? "435" : kAccount, partner, i / 2, datum, datum + 15, i % 3 != 0, 500 + i % 311, ++n);
  }
  sqlite3_finalize(ins);
  bench::sqliteExec(db, "INSERT INTO NAZIVI (LASTUSER, ANALITIKA, NAZIV1, NAZIV2, ADRESA, SEDISTE, ZIRORACUN) "
                        "VALUES (0, '00101', 'Mlekara Šabac a.d.', '', 'Hajduk Veljkova 5', 'Šabac', '')");
  bench::sqliteExec(db, "COMMIT");
  sqlite3_close_v2(db);
}

// The open-item list's documents under its total: a scratch table of `documents` rows of the partner.
void fillDocuments(Setup& s) {
  fw::Database& db = fw::threadDatabase();
  for (const auto& sql : dormat::OSTAVKE_DEF().ddl(db.dialect(), s.totalTable)) db.exec(sql);
  sqlite3* plain = bench::sqliteOpen(s.path);
  bench::sqliteExec(plain, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      plain, (std::string("INSERT INTO ") + s.totalTable +
              " SELECT 1,'201','00101','O','1',printf('2%08d',?1),0,0,0,'','X',0,0,0,0,?2,?3,'BRRAC'").c_str());
  for (int i = 0; i < s.documents; ++i) {
    sqlite3_bind_int(ins, 1, i);
    sqlite3_bind_double(ins, 2, 1000 + i % 977);
    sqlite3_bind_double(ins, 3, i % 3 == 2 ? 0.0 : 1000 + i % 977);
    bench::sqliteCheck(plain, sqlite3_step(ins), "insert into the documents");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  bench::sqliteExec(plain, "COMMIT");
  sqlite3_close_v2(plain);
}

void header() {
  dormat::KAMOBR_DEF().clear();
  auto& h = dormat::KAMOBR();
  h.BROJ = kCalculation;
  h.SINTETIKA = kAccount;
  h.ANALITIKA = kPartner;
  h.DATUM = fw::dayFromDate(2023, 12, 31);
  h.VK = 1;
}

// ---- The build of the open-item list ----

void openItems(benchmark::State& state, Setup* s) {
  header();
  for (auto _ : state) {
    tolvex::OpenItems build;
    for (int step = 0; step < tolvex::OpenItems::kSteps; ++step) check(build.step(step), "the build failed");
    state.PauseTiming();
    const auto rows = fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM zzz_tmp_oban"));
    tolvex::OpenItems::drop();
    state.ResumeTiming();
    if (rows != s->partnerDocuments) state.SkipWithError("the list does not hold the partner's documents");
  }
  if (!gSink.empty()) state.SkipWithError(("the build reported: " + gSink.lastText()).c_str());
}

void groupedSelect(benchmark::State& state, Setup* s) {
  sqlite3_stmt* st = bench::sqlitePrepare(
      s->plain,
      "SELECT SINTETIKA, ANALITIKA, VRSTAVEZE, VEZA, MIN(DATUM), MAX(VALUTA), SUM(DUGUJE), SUM(POTRAZUJE) FROM SKPROMET "
      "WHERE SINTETIKA=? AND ANALITIKA=? GROUP BY SINTETIKA, ANALITIKA, VRSTAVEZE, VEZA");
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, kAccount, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kPartner, -1, SQLITE_STATIC);
    std::int64_t rows = 0;
    double open = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      ++rows;
      open += sqlite3_column_double(st, 6) - sqlite3_column_double(st, 7);
    }
    bench::sqliteCheck(s->plain, rc, "grouped select");
    sqlite3_reset(st);
    benchmark::DoNotOptimize(open);
    if (rows != s->partnerDocuments) state.SkipWithError("the select does not read the partner's documents");
  }
  sqlite3_finalize(st);
}

// ---- The whole-card take-over ----

const std::int32_t kFrom = fw::dayFromDate(2023, 3, 1);

void clearChanges() { fw::execute(fw::threadDatabase(), "DELETE FROM KAMPRO"); }

void card(benchmark::State& state, Setup* s) {
  header();
  for (auto _ : state) {
    check(tolvex::takeOverCard(kFrom), "the take-over failed");
    state.PauseTiming();
    const auto rows = fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KAMPRO"));
    clearChanges();
    state.ResumeTiming();
    if (s->cardChanges == 0) s->cardChanges = rows;
    if (rows != s->cardChanges || rows == 0) state.SkipWithError("the take-over took other changes");
  }
}

void insertSelect(benchmark::State& state, Setup* s) {
  sqlite3_stmt* st = bench::sqlitePrepare(
      s->plain,
      "INSERT INTO KAMPRO SELECT 1, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO FROM SKPROMET WHERE SINTETIKA=? AND ANALITIKA=? "
      "AND ((VALUTA BETWEEN ?3 AND ?4 AND DUGUJE<>0) OR (DATUM BETWEEN ?3 AND ?4 AND POTRAZUJE<>0))");
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, kAccount, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kPartner, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, kFrom);
    sqlite3_bind_int(st, 4, fw::dayFromDate(2023, 12, 31));
    bench::sqliteCheck(s->plain, sqlite3_step(st), "insert select");
    sqlite3_reset(st);
    state.PauseTiming();
    const auto rows = sqlite3_changes(s->plain);
    bench::sqliteExec(s->plain, "DELETE FROM KAMPRO");
    state.ResumeTiming();
    if (rows != s->cardChanges) state.SkipWithError("the baseline took other changes");
  }
  sqlite3_finalize(st);
}

// ---- The open amount under the list ----

void total(benchmark::State& state, Setup* s) {
  dormat::OSTAVKE_FM().setPhysicalName(s->totalTable);
  fw::View documents(dormat::OSTAVKE_FM());
  documents.setOrder(dormat::OSTAVKE_DEF().key("PO_VEZI"));
  documents.setRange({std::string(kAccount), std::string(kPartner)});
  for (auto _ : state) benchmark::DoNotOptimize(tolvex::openAmount(documents));
}

void sum(benchmark::State& state, Setup* s) {
  sqlite3_stmt* st = bench::sqlitePrepare(
      s->plain, (std::string("SELECT SUM(DUGUJE-POTRAZUJE) FROM ") + s->totalTable + " WHERE SINTETIKA=? AND ANALITIKA=?").c_str());
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, kAccount, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kPartner, -1, SQLITE_STATIC);
    bench::sqliteCheck(s->plain, sqlite3_step(st), "sum");
    benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  bench::takeOption(argc, argv, "--postings", s.postings);
  bench::takeOption(argc, argv, "--partner", s.partner);
  bench::takeOption(argc, argv, "--documents", s.documents);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.partner < 1 || s.postings < s.partner || s.documents < 1) {
    std::fprintf(stderr, "bench_takeover: --partner must be at least 1 and at most --postings, --documents at least 1\n");
    return 1;
  }
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-takeover");
    s.path = dir.file("knjige.db");
    struct Session {
      Setup& s;
      explicit Session(Setup& setup) : s(setup) {
        tolvex::errors().setSink(&gSink);
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
      }
      ~Session() {
        sqlite3_close_v2(s.plain);
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
        tolvex::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    dormat::attach(fw::openSqlite(s.path));
    Session session(s);
    dormat::G().OP_SISTEM = "WINDOWS";
    std::fprintf(stderr, "filling SKPROMET with %d postings, %d of them the partner's, and %d documents...\n", s.postings,
                 s.partner, s.documents);
    fillLedger(s);
    fillDocuments(s);
    s.plain = bench::sqliteOpen(s.path);

    for (auto* b : {benchmark::RegisterBenchmark("open_items", openItems, &s),
                    benchmark::RegisterBenchmark("grouped_select", groupedSelect, &s),
                    benchmark::RegisterBenchmark("card", card, &s),
                    benchmark::RegisterBenchmark("insert_select", insertSelect, &s),
                    benchmark::RegisterBenchmark("total", total, &s), benchmark::RegisterBenchmark("sum", sum, &s)})
      b->Unit(benchmark::kMillisecond)->UseRealTime();
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\n%d postings, %d of them in %lld documents of the partner; %lld changes of the card; %d documents "
                "under the total\n",
                s.postings, s.partner, static_cast<long long>(s.partnerDocuments), static_cast<long long>(s.cardChanges),
                s.documents);
    summary.ratio("open-item list (eight statements) / grouped select", "open_items", "grouped_select");
    summary.ratio("whole-card take-over / insert select", "card", "insert_select");
    summary.ratio("total under the list / sum", "total", "sum");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_takeover: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
