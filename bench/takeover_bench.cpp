// The take-over on a large ledger, each against a baseline measured in the same run. On SQLite, by
// plain SQLite calls: the build of one partner's documents (the eight statements of the open-item
// list) against one grouped SELECT of the same sums; the whole-card take-over against one
// INSERT ... SELECT; and the open amount under the open-item list over its documents against one
// SUM. With --db=postgresql, on the server that KNJIGE_TEST_PG names (scripts/bench-postgresql.sh
// starts a private one): the program through ODBC against the very statements it sends, recorded
// as it sends them and sent again by a plain libpq client.
//
//   bench_takeover [--db=sqlite|postgresql] [--postings=N] [--partner=N] [--documents=N] [benchmark options]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>
#include <stdexcept>
#include <string>

#include "bench/common.h"
#include "bench/postgresql.h"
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

// Shared by the fillers, the benchmarks and main; the registered benchmarks hold a pointer to the
// one instance in main, so it has to outlive the run.
struct Setup {
  // The counts are int because the filler formats them with %d and takes their remainders; main
  // rejects a partner count below 1 or above the postings before anything is filled.
  int postings = 1000000;  // the ledger
  int partner = 100000;    // of them the partner's
  int documents = 100000;  // documents of the open-item list under the total
  std::string path;
  // A second connection to the same database file, used by the SQLite baselines. It is opened
  // after both fills have committed and stays null on PostgreSQL, where sqlite3_close_v2 takes the
  // null as a no-op.
  sqlite3* plain = nullptr;
  // The row counts that both sides of a comparison must reach. The ledger filler sets the first;
  // the second comes from the first card run on SQLite, or from recordTheWork on PostgreSQL.
  std::int64_t partnerDocuments = 0, cardChanges = 0;
  // A table with the columns of OSTAVKE under a name of its own, so that its rows stay in place
  // while zzz_tmp_oban is built and dropped in each iteration.
  const char* totalTable = "zzz_tmp_oban_bench";
  // On PostgreSQL: the plain client, the program's connection that records what it sends, and
  // what it sent for each piece of work and for clearing up after it.
  PGconn* pq = nullptr;
  // Not owned: main moves the recorder into dormat::attach and keeps this raw pointer, which is
  // good until the session disconnects.
  bench::pg::Recorder* recorder = nullptr;
  // Filled once by recordTheWork before any timing, then sent again in each iteration of the libpq
  // baselines.
  bench::pg::PlainScript openItemsSent, openItemsDropped, cardSent, totalSent;
};

// The same account and partner stand as literals in both fills of the documents table. Change them
// together, or the range and the SUM find no rows.
constexpr const char* kAccount = "201";
constexpr const char* kPartner = "00101";
constexpr std::int32_t kCalculation = 1;

// One posting of the ledger.
struct Posting {
  // The text pointers lead partly into buffers that the filler overwrites for the next posting, so
  // a writer has to copy or send them before it returns.
  const char* sintetika;
  const char* analitika;
  const char* veza;
  std::int32_t datum, valuta;
  bool debit;
  double amount;
  const char* recno;
};

// The ledger: the partner's invoices (two of three paid, by one payment each) on account 201 in
// 2023, and the other postings spread over 2 000 partners of accounts 201 and 435.
void ledger(Setup& s, const std::function<void(const Posting&)>& write) {
  // Dates are day numbers, so adding 30 to one gives the date thirty days later.
  const std::int32_t jan1 = fw::dayFromDate(2023, 1, 1);
  char veza[16], partner[8], recno[16];
  // Formats one posting and hands it to `write`, reusing the same buffers each time.
  auto add = [&](const char* sint, const char* anal, int doc, std::int32_t datum, std::int32_t valuta, bool debit,
                 double amount, int n) {
    // The low five digits of the document come first and the hundred thousands after them, so
    // neighbouring documents differ early in the key: 7 gives 200007000 and 123456 gives
    // 223456001.
    std::snprintf(veza, sizeof veza, "2%05d%03d", doc % 100000, doc / 100000 % 1000);
    std::snprintf(recno, sizeof recno, "B%09d", n);
    write(Posting{sint, anal, veza, datum, valuta, debit, amount, recno});
  };
  int n = 0, doc = 0;
  // Three documents make five postings: 0 and 1 get an invoice and a payment, 2 an invoice alone.
  // The default 100000 postings therefore make 60000 documents.
  while (n < s.partner) {
    const std::int32_t datum = jan1 + doc % 365;
    const double amount = 1000 + doc % 977;
    add(kAccount, kPartner, doc, datum, datum + 30, true, amount, ++n);
    // The payment carries the invoice's link number and full amount, so the document closes at
    // zero. It comes 20 to 59 days after the invoice, before or after the due date at +30. The
    // test on n drops the payment when the invoice was the last posting allowed: with --partner=3,
    // document 1 stays unpaid.
    if (doc % 3 != 2 && n < s.partner) add(kAccount, kPartner, doc, datum + 20 + doc % 40, datum + 20 + doc % 40, false, amount, ++n);
    ++doc;
  }
  // Each pass of the loop made one document, so this is the number of groups the grouped SELECT
  // and the open-item list must give.
  s.partnerDocuments = doc;
  // n runs on from the partner's postings, so record numbers stay unique and the total comes to
  // exactly s.postings.
  for (int i = 0; n < s.postings; ++i) {
    // Codes run from 00200 to 02199 and so never meet the measured partner 00101.
    std::snprintf(partner, sizeof partner, "%05d", 200 + i % 2000);
    const std::int32_t datum = jan1 + i % 365;
    // i and i % 2000 have the same parity, so even codes fall on account 201 and odd ones on 435.
    // Two neighbouring postings share a document number, but under different partners.
    add(i % 2 ? "435" : kAccount, partner, i / 2, datum, datum + 15, i % 3 != 0, 500 + i % 311, ++n);
  }
}

// The open-item list's documents under its total: `documents` rows of the partner, with their
// link number, debit and credit.
void documents(const Setup& s, const std::function<void(int link, double duguje, double potrazuje)>& write) {
  // Two of three rows balance to zero and the third stays open in full: rows 0, 1 and 2 leave 0, 0
  // and 1002.
  for (int i = 0; i < s.documents; ++i) write(i, 1000 + i % 977, i % 3 == 2 ? 0.0 : 1000 + i % 977);
}

// Writes through a connection of its own, past the program, in one transaction; a commit for each
// of a million rows would take far longer than the benchmarks.
void fillLedgerSqlite(Setup& s) {
  sqlite3* db = bench::sqliteOpen(s.path);
  bench::sqliteExec(db, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db,
      "INSERT INTO SKPROMET (LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, DUGPOT, "
      "IZNOS, RECNO, DUGUJE, POTRAZUJE) VALUES (0,?,?,'N1','1',?,?,?,0,?,?,?,?,?,?)");
  ledger(s, [&](const Posting& p) {
    // SQLITE_TRANSIENT makes SQLite copy the text, which the link and record numbers need because
    // their buffers are reused. The literals further down live as long as the program and can be
    // bound as static.
    sqlite3_bind_text(ins, 1, p.sintetika, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, p.analitika, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, p.veza, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 4, p.datum);
    sqlite3_bind_int(ins, 5, p.valuta);
    sqlite3_bind_text(ins, 6, p.debit ? "Faktura" : "Uplata", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 7, p.debit ? "D" : "P", 1, SQLITE_STATIC);
    sqlite3_bind_double(ins, 8, p.amount);
    sqlite3_bind_text(ins, 9, p.recno, -1, SQLITE_TRANSIENT);
    // The amount goes to one side and zero to the other; the baseline's DUGUJE<>0 and POTRAZUJE<>0
    // tests rely on that to tell invoices from payments.
    sqlite3_bind_double(ins, 10, p.debit ? p.amount : 0);
    sqlite3_bind_double(ins, 11, p.debit ? 0 : p.amount);
    bench::sqliteCheck(db, sqlite3_step(ins), "insert into SKPROMET");
    // Makes the statement ready for the next row. The old bindings survive a reset, which does no
    // harm as all eleven are bound again.
    sqlite3_reset(ins);
  });
  sqlite3_finalize(ins);
  bench::sqliteExec(db, "COMMIT");
  sqlite3_close_v2(db);
}

// Needs the table that main creates from the OSTAVKE definition just before. The INSERT names no
// columns, so its eighteen values must stand in the table's column order.
void fillDocumentsSqlite(Setup& s) {
  sqlite3* plain = bench::sqliteOpen(s.path);
  bench::sqliteExec(plain, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      plain, (std::string("INSERT INTO ") + s.totalTable +
              " SELECT 1,'201','00101','O','1',printf('2%08d',?1),0,0,0,'','X',0,0,0,0,?2,?3,'BRRAC'").c_str());
  documents(s, [&](int link, double duguje, double potrazuje) {
    // ?1 passes through printf inside the statement, so link 7 is stored as 200000007, the same
    // text that the PostgreSQL fill formats with snprintf.
    sqlite3_bind_int(ins, 1, link);
    sqlite3_bind_double(ins, 2, duguje);
    sqlite3_bind_double(ins, 3, potrazuje);
    bench::sqliteCheck(plain, sqlite3_step(ins), "insert into the documents");
    sqlite3_reset(ins);
  });
  sqlite3_finalize(ins);
  bench::sqliteExec(plain, "COMMIT");
  sqlite3_close_v2(plain);
}

// The same rows on the server, by COPY through the plain client.
void fillPostgresql(Setup& s) {
  {
    // The block ends this COPY before the next begins, since a connection can carry one COPY at a
    // time. Fields are matched to the column list by position alone, so the calls below must keep
    // its order.
    bench::pg::Copy copy(s.pq, "skpromet",
                         "lastuser, sintetika, analitika, nalog, vrstaveze, veza, datum, valuta, simbol, opis, dugpot, "
                         "iznos, recno, duguje, potrazuje");
    ledger(s, [&](const Posting& p) {
      // The long long literals and casts pick the integer form of field(); the amounts go in as
      // double.
      copy.field(0LL).field(p.sintetika).field(p.analitika).field("N1").field("1").field(p.veza);
      copy.field(static_cast<long long>(p.datum)).field(static_cast<long long>(p.valuta)).field(0LL);
      copy.field(p.debit ? "Faktura" : "Uplata").field(p.debit ? "D" : "P").field(p.amount).field(p.recno);
      copy.field(p.debit ? p.amount : 0.0).field(p.debit ? 0.0 : p.amount);
      copy.endRow();
    });
    // Ends the COPY explicitly after the last row, before the object leaves its scope.
    copy.finish();
  }
  {
    bench::pg::Copy copy(s.pq, s.totalTable,
                         "lastuser, sintetika, analitika, nalog, vrstaveze, veza, datum, valuta, simbol, opis, dugpot, "
                         "iznos, iznos_r, status, kasni, duguje, potrazuje, brracuna");
    char link[16];
    documents(s, [&](int i, double duguje, double potrazuje) {
      std::snprintf(link, sizeof link, "2%08d", i);
      copy.field(1LL).field("201").field("00101").field("O").field("1").field(link).field(0LL).field(0LL).field(0LL);
      copy.field("").field("X").field(0.0).field(0.0).field(0LL).field(0LL).field(duguje).field(potrazuje).field("BRRAC");
      copy.endRow();
    });
    copy.finish();
  }
  bench::pg::exec(s.pq, "ANALYZE");  // as the server's own maintenance leaves a table that has grown
}

// Loads the current calculation into the KAMOBR record. The take-over is called with a start date
// alone, so the benchmarks set account, partner and end date here before their loops.
void header() {
  dormat::KAMOBR_DEF().clear();
  auto& h = dormat::KAMOBR();
  h.BROJ = kCalculation;
  h.SINTETIKA = kAccount;
  h.ANALITIKA = kPartner;
  // insertSelect binds the same day as the end of its range; if one moves without the other, the
  // two sides take different numbers of changes.
  h.DATUM = fw::dayFromDate(2023, 12, 31);
  h.VK = 1;
}

// The partner and the calculation the card is taken into, through the program.
void partnerAndCalculation() {
  dormat::NAZIVI_DEF().clear();
  dormat::NAZIVI().ANALITIKA = kPartner;
  dormat::NAZIVI().NAZIV1 = "Mlekara Šabac a.d.";
  dormat::NAZIVI().ADRESA = "Hajduk Veljkova 5";
  dormat::NAZIVI().SEDISTE = "Šabac";
  check(dormat::NAZIVI_FM().insert() == fw::Result::Ok, "the partner");
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = 1;
  dormat::VKAM().OPIS = "Zakonska zatezna kamata";
  check(dormat::VKAM_FM().insert() == fw::Result::Ok, "the rate type");
  // The same header is inserted here and set again by the benchmarks, so the stored calculation
  // and the one in the record agree.
  header();
  check(dormat::KAMOBR_FM().insert() == fw::Result::Ok, "the calculation");
}

// ---- The build of the open-item list ----

void openItems(benchmark::State& state, Setup* s) {
  header();
  for (auto _ : state) {
    // A fresh build object for each iteration, with the steps run in ascending order from 0. Its
    // construction is part of the measured time.
    tolvex::OpenItems build;
    for (int step = 0; step < tolvex::OpenItems::kSteps; ++step) check(build.step(step), "the build failed");
    // Counting and dropping stay outside the clock. The count has to come before the drop, and the
    // drop before the next iteration, so that each build starts without the list of the one
    // before.
    state.PauseTiming();
    const auto rows = fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM zzz_tmp_oban"));
    tolvex::OpenItems::drop();
    state.ResumeTiming();
    if (rows != s->partnerDocuments) state.SkipWithError("the list does not hold the partner's documents");
  }
  // Messages collect in gSink rather than being printed, so one look after the loop catches a
  // build that reported something and still returned success.
  if (!gSink.empty()) state.SkipWithError(("the build reported: " + gSink.lastText()).c_str());
}

// Reads the sums without storing them anywhere. The statement is prepared once, ahead of the loop,
// so its compilation is not in the measured time.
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
    // rc keeps the code that ended the loop, so the check after it can tell the normal end of the
    // rows from an error half way.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      ++rows;
      // Columns count from zero: 6 and 7 are the two SUMs. Using them makes the baseline fetch the
      // values and not merely step over rows.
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

// Run after each take-over, so that a count of KAMPRO shows the rows of that run and not a growing
// total.
void clearChanges() { fw::execute(fw::threadDatabase(), "DELETE FROM KAMPRO"); }

// On SQLite this has to run before insertSelect, which compares its rows with the number kept
// here; main registers the two in that order.
void card(benchmark::State& state, Setup* s) {
  header();
  for (auto _ : state) {
    check(tolvex::takeOverCard(kFrom), "the take-over failed");
    state.PauseTiming();
    const auto rows = fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KAMPRO"));
    clearChanges();
    state.ResumeTiming();
    // The first run sets the number and later ones must repeat it. Zero rows is an error too,
    // since an empty take-over would measure nothing.
    if (s->cardChanges == 0) s->cardChanges = rows;
    if (rows != s->cardChanges || rows == 0) state.SkipWithError("the take-over took other changes");
  }
}

// Invoices are chosen by due date and payments by posting date. Document 40 is dated 10 February
// 2023 and due 12 March, so its invoice falls in a range from 1 March; document 340 is dated 7
// December and due 6 January 2024, so its invoice does not.
void insertSelect(benchmark::State& state, Setup* s) {
  sqlite3_stmt* st = bench::sqlitePrepare(
      s->plain,
      "INSERT INTO KAMPRO SELECT 1, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO FROM SKPROMET WHERE SINTETIKA=? AND ANALITIKA=? "
      "AND ((VALUTA BETWEEN ?3 AND ?4 AND DUGUJE<>0) OR (DATUM BETWEEN ?3 AND ?4 AND POTRAZUJE<>0))");
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, kAccount, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kPartner, -1, SQLITE_STATIC);
    // The two plain question marks take numbers 1 and 2; ?3 and ?4 each occur twice in the
    // statement and are bound once.
    sqlite3_bind_int(st, 3, kFrom);
    sqlite3_bind_int(st, 4, fw::dayFromDate(2023, 12, 31));
    bench::sqliteCheck(s->plain, sqlite3_step(st), "insert select");
    sqlite3_reset(st);
    state.PauseTiming();
    // sqlite3_changes tells of the latest INSERT, UPDATE or DELETE on the connection, so it has to
    // be read before the DELETE that follows.
    const auto rows = sqlite3_changes(s->plain);
    bench::sqliteExec(s->plain, "DELETE FROM KAMPRO");
    state.ResumeTiming();
    if (rows != s->cardChanges) state.SkipWithError("the baseline took other changes");
  }
  sqlite3_finalize(st);
}

// ---- The open amount under the list ----

fw::View documentsUnderTheTotal(Setup& s);

// The view is set up once, outside the clock; each iteration asks for the whole total through it
// again.
void total(benchmark::State& state, Setup* s) {
  fw::View documents = documentsUnderTheTotal(*s);
  for (auto _ : state) benchmark::DoNotOptimize(tolvex::openAmount(documents));
}

// The table name is joined into the text because SQLite can bind values but not names.
void sum(benchmark::State& state, Setup* s) {
  sqlite3_stmt* st = bench::sqlitePrepare(
      s->plain, (std::string("SELECT SUM(DUGUJE-POTRAZUJE) FROM ") + s->totalTable + " WHERE SINTETIKA=? AND ANALITIKA=?").c_str());
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, kAccount, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kPartner, -1, SQLITE_STATIC);
    bench::sqliteCheck(s->plain, sqlite3_step(st), "sum");
    // The aggregate gives a single row, whose value has to be read before the reset ends it.
    benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// ---- On PostgreSQL: the same statements through libpq ----

// What the program sends for `work`, written down as it goes to the server.
bench::pg::Script record(Setup& s, const std::function<void()>& work) {
  // The recorder writes into this local object, so its pointer must be cleared on both ways out,
  // return and exception; otherwise later statements would go to a script that no longer exists.
  bench::pg::Script script;
  s.recorder->script = &script;
  try {
    work();
  } catch (...) {
    s.recorder->script = nullptr;
    throw;
  }
  s.recorder->script = nullptr;
  return script;
}

// The same steps as in the loop of openItems; a change to one belongs in the other, or the libpq
// side replays different work.
void buildOpenItems() {
  tolvex::OpenItems build;
  for (int step = 0; step < tolvex::OpenItems::kSteps; ++step) check(build.step(step), "the build failed");
}

fw::View documentsUnderTheTotal(Setup& s) {
  // The name is set on the file manager and not on the view, so it stays after this function
  // returns and holds for later users of OSTAVKE_FM() too.
  dormat::OSTAVKE_FM().setPhysicalName(s.totalTable);
  fw::View documents(dormat::OSTAVKE_FM());
  documents.setOrder(dormat::OSTAVKE_DEF().key("PO_VEZI"));
  // Two values for the leading parts of the key hold the view to one account and one partner, the
  // same rows that sum() picks with its WHERE.
  documents.setRange({std::string(kAccount), std::string(kPartner)});
  return documents;
}

// Each piece of work once as it is measured, after a first run that is not written down (the
// first run on a connection prepares what the later ones find ready), and what clears up after it.
void recordTheWork(Setup& s) {
  header();
  buildOpenItems();
  tolvex::OpenItems::drop();
  // The build is recorded apart from the drop, so that openItemsPlain can time the first and run
  // the second with the clock stopped. The drop is recorded while the list just built still
  // exists.
  s.openItemsSent = bench::pg::PlainScript(record(s, buildOpenItems));
  s.openItemsDropped = bench::pg::PlainScript(record(s, [] { tolvex::OpenItems::drop(); }));

  check(tolvex::takeOverCard(kFrom), "the take-over failed");
  // Empties KAMPRO between the two runs, so the recorded take-over starts from the same state as
  // each measured one.
  clearChanges();
  s.cardSent = bench::pg::PlainScript(record(s, [] { check(tolvex::takeOverCard(kFrom), "the take-over failed"); }));
  // Set here because the libpq baseline needs the number as well; card() then finds it above zero
  // and compares with it from its first iteration.
  s.cardChanges = fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KAMPRO"));
  clearChanges();

  fw::View documents = documentsUnderTheTotal(s);
  tolvex::openAmount(documents);
  s.totalSent = bench::pg::PlainScript(record(s, [&] { tolvex::openAmount(documents); }));
  // A message would mean that some of the recorded work did not go as it should, and the baseline
  // would then repeat the wrong statements.
  check(gSink.empty(), "the program reported a message");
}

// Sends the recorded build over the second connection, leaving out the program and ODBC, with the
// same pauses and the same row count test as openItems.
void openItemsPlain(benchmark::State& state, Setup* s) {
  try {
    for (auto _ : state) {
      s->openItemsSent.send(s->pq);
      state.PauseTiming();
      const auto rows = bench::pg::number(s->pq, "SELECT COUNT(*) FROM zzz_tmp_oban");
      s->openItemsDropped.send(s->pq);
      state.ResumeTiming();
      if (rows != s->partnerDocuments) state.SkipWithError("the statements did not build the partner's documents");
    }
  } catch (const std::exception& e) {
    // Marks this one benchmark as failed with the server's message, so the others can still run.
    state.SkipWithError(e.what());
  }
}

void cardPlain(benchmark::State& state, Setup* s) {
  try {
    for (auto _ : state) {
      s->cardSent.send(s->pq);
      state.PauseTiming();
      const auto rows = bench::pg::number(s->pq, "SELECT COUNT(*) FROM kampro");
      // Clears the table through the plain client, outside the clock, as the recorded take-over
      // would otherwise add to the rows of the last round.
      bench::pg::exec(s->pq, "DELETE FROM kampro");
      state.ResumeTiming();
      if (rows != s->cardChanges) state.SkipWithError("the statements took other changes");
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void totalPlain(benchmark::State& state, Setup* s) {
  try {
    for (auto _ : state) s->totalSent.send(s->pq);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  // Asked before Initialize, which removes the flags it knows from argv.
  const bool minTimeGiven = bench::optionGiven(argc, argv, "--benchmark_min_time");
  // The program's own options are taken out of argv first, since ReportUnrecognizedArguments would
  // refuse them.
  bench::takeOption(argc, argv, "--postings", s.postings);
  bench::takeOption(argc, argv, "--partner", s.partner);
  bench::takeOption(argc, argv, "--documents", s.documents);
  const std::optional<std::string> serverConnection = bench::pg::takeDatabase(argc, argv, "bench_takeover");
  if (!serverConnection) return 1;
  // No value means the option could not be used and the program ends; an empty string means
  // SQLite; a connection string means the server.
  const bool server = !serverConnection->empty();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.partner < 1 || s.postings < s.partner || s.documents < 1) {
    std::fprintf(stderr, "bench_takeover: --partner must be at least 1 and at most --postings, --documents at least 1\n");
    return 1;
  }
  int rc = 0;
  try {
    // The order of declaration matters: the directory, then the schema, then the session. They are
    // destroyed in reverse, also when an exception leaves the block.
    bench::ScratchDir dir("knjige-bench-takeover");
    s.path = dir.file("knjige.db");
    // The module's messages are kept, not printed; every connection closes before the directory
    // and the schema go.
    struct Session {
      Setup& s;
      explicit Session(Setup& setup) : s(setup) {
        // Done before the first insert, so that messages from setting up the partner are kept as
        // well.
        tolvex::errors().setSink(&gSink);
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
      }
      ~Session() {
        sqlite3_close_v2(s.plain);
        if (s.pq) PQfinish(s.pq);
        // The file managers outlive this block, so they get their own error handler back, and the
        // sink is let go, before the connection closes.
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
        tolvex::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    std::optional<bench::pg::Schema> schema;
    if (server) {
      schema.emplace(*serverConnection, "knjige_bench_takeover");
      auto recorder = std::make_unique<bench::pg::Recorder>(schema->connect());
      // The raw pointer is taken before the move, after which the local unique_ptr is empty.
      s.recorder = recorder.get();
      dormat::attach(std::move(recorder));
      s.pq = schema->plainClient();
    } else {
      dormat::attach(fw::openSqlite(s.path));
    }
    Session session(s);
    dormat::G().OP_SISTEM = "WINDOWS";
    std::fprintf(stderr, "filling SKPROMET with %d postings, %d of them the partner's, and %d documents...\n", s.postings,
                 s.partner, s.documents);
    partnerAndCalculation();
    fw::Database& db = fw::threadDatabase();
    // Creates the table and its indexes in the dialect of the attached database, before either
    // fill writes to it.
    for (const auto& sql : dormat::OSTAVKE_DEF().ddl(db.dialect(), s.totalTable)) db.exec(sql);
    if (server) {
      fillPostgresql(s);
      // Comes after the fill and its ANALYZE, so the recorded run meets the same data as the
      // measured ones.
      recordTheWork(s);
    } else {
      fillLedgerSqlite(s);
      fillDocumentsSqlite(s);
      s.plain = bench::sqliteOpen(s.path);
    }

    // Each of the program's benchmarks stands right before its baseline. The names are the keys by
    // which the summary finds the times below, so renaming one means changing it there too.
    const auto work = server ? std::vector{benchmark::RegisterBenchmark("open_items", openItems, &s),
                                           benchmark::RegisterBenchmark("open_items_libpq", openItemsPlain, &s),
                                           benchmark::RegisterBenchmark("card", card, &s),
                                           benchmark::RegisterBenchmark("card_libpq", cardPlain, &s),
                                           benchmark::RegisterBenchmark("total", total, &s),
                                           benchmark::RegisterBenchmark("total_libpq", totalPlain, &s)}
                             : std::vector{benchmark::RegisterBenchmark("open_items", openItems, &s),
                                           benchmark::RegisterBenchmark("grouped_select", groupedSelect, &s),
                                           benchmark::RegisterBenchmark("card", card, &s),
                                           benchmark::RegisterBenchmark("insert_select", insertSelect, &s),
                                           benchmark::RegisterBenchmark("total", total, &s),
                                           benchmark::RegisterBenchmark("sum", sum, &s)};
    for (auto* b : work) {
      // Wall-clock time, because on the server much of the work is done in another process, which
      // this one's CPU time would not show.
      b->Unit(benchmark::kMillisecond)->UseRealTime();
      if (server && !minTimeGiven) b->MinTime(3.0);  // a build takes seconds on the server: give each side several
    }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    // Printed after the run because on SQLite the number of changes is not known until card() has
    // run.
    std::printf("\n%s: %d postings, %d of them in %lld documents of the partner; %lld changes of the card; %d "
                "documents under the total\n",
                server ? "PostgreSQL (the program through ODBC, the baseline the same statements through libpq)" : "SQLite",
                s.postings, s.partner, static_cast<long long>(s.partnerDocuments), static_cast<long long>(s.cardChanges),
                s.documents);
    if (server) {
      summary.ratio("open-item list (eight statements) / the same through libpq", "open_items", "open_items_libpq");
      summary.ratio("whole-card take-over / the same through libpq", "card", "card_libpq");
      summary.ratio("total under the list / the same through libpq", "total", "total_libpq");
    } else {
      summary.ratio("open-item list (eight statements) / grouped select", "open_items", "grouped_select");
      summary.ratio("whole-card take-over / insert select", "card", "insert_select");
      summary.ratio("total under the list / sum", "total", "sum");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_takeover: %s\n", e.what());
    rc = 1;
  }
  // Reached on success and after a caught exception alike; by then the block above has closed the
  // connections.
  benchmark::Shutdown();
  return rc;
}
