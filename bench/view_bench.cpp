// The first and the next page of a partner's postings through a view, against the same rows read
// with plain SQLite calls, on a table of ten thousand and one of a million postings.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace {

// The plain statements have the same 20 written into their LIMIT, so a new page size has to be set
// in both places.
constexpr int kPage = 20;
// Fifty leaves room for two full pages: 20 rows, then 20 more, with 10 left over.
constexpr int kRowsPerKey = 50;  // postings of one partner on one account
// The index is used as well: fill takes 0 for customers, and both readers page through
// kAccounts[0].
const char* const kAccounts[] = {"201", "435"};  // customers, suppliers

// The number of postings follows from the partners: 100 partners on 2 accounts with 50 postings
// each make 10000, and 10000 partners make 1000000.
struct Book {
  std::string label;  // "10k", "1M"
  int partners = 0;
  std::string path;
  std::string partner;  // the partner in the middle of the table whose postings are paged
  // The baseline's own connection, opened after the fill and kept open for the whole run, so
  // opening the file is not measured.
  sqlite3* plain = nullptr;
};

// Codes go up in steps of three with leading zeros, so that text order is number order: 0 gives
// 00001, 50 gives 00151 and 9999 gives 29998, still five digits.
std::string partnerCode(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%05d", 1 + i * 3);
  return b;
}

// The postings, in date order with the partners interleaved as a ledger fills up; the same rows on
// every run.
void fill(const Book& book) {
  const int keys = book.partners * 2;
  std::vector<std::int32_t> order(static_cast<std::size_t>(keys) * kRowsPerKey);
  // Deals out the keys in turn, so each occurs exactly 50 times; the shuffle then changes their
  // order but not their number.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i % static_cast<std::size_t>(keys));
  // The fixed seed makes the sequence repeat from run to run with the same standard library.
  std::mt19937 rng(20240611);
  std::shuffle(order.begin(), order.end(), rng);
  std::uniform_int_distribution<int> cents(10000, 50000000), simbol(1, 9), due(0, 3);
  std::vector<std::string> codes;
  for (int p = 0; p < book.partners; ++p) codes.push_back(partnerCode(p));

  sqlite3* db = bench::sqliteOpen(book.path);
  bench::sqliteExec(db, "PRAGMA journal_mode=DELETE");
  // Set before BEGIN, as SQLite does not let the synchronous setting change inside a transaction.
  // This and the cache size belong to the connection and end with it, so the readers are not
  // affected.
  bench::sqliteExec(db, "PRAGMA synchronous=OFF");
  // A negative size is in KiB, here 256 MiB, which keeps the index pages in memory while partners
  // arrive in random order.
  bench::sqliteExec(db, "PRAGMA cache_size=-262144");
  bench::sqliteExec(db, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db,
      "INSERT INTO SKPROMET (LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, "
      "DUGPOT, IZNOS, RECNO, DUGUJE, POTRAZUJE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  const std::int32_t start = fw::dayFromDate(2021, 1, 1);
  const std::int64_t span = fw::dayFromDate(2024, 12, 31) - start;
  const int dueDays[] = {0, 15, 30, 60};
  char nalog[16], veza[16], opis[32], recno[16];
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Even keys are customers and odd ones suppliers, with the partner in key / 2: key 7 is
    // partner 3, code 00010, on account 435.
    const int key = order[i];
    const bool customer = key % 2 == 0;
    const std::string& partner = codes[static_cast<std::size_t>(key / 2)];
    const bool invoice = i % 3 != 0;  // two invoices for every payment
    // An invoice is a debit for a customer and a credit for a supplier, and a payment the reverse;
    // comparing the two flags covers all four cases.
    const bool debit = customer == invoice;
    // Spreads the rows evenly over 1460 days, never going back: row 500000 of a million falls on
    // 2023-01-01 and the last on 2024-12-30. Date and rowid thus rise together. The product is
    // worked out in 64 bits, to leave room for larger tables.
    const auto datum = static_cast<std::int32_t>(start + static_cast<std::int64_t>(i) * span / static_cast<std::int64_t>(order.size()));
    const double iznos = cents(rng) / 100.0;
    std::snprintf(nalog, sizeof nalog, "%06d", static_cast<int>(i / 40 % 1000000));
    std::snprintf(veza, sizeof veza, "%02d-%06d", fw::yearOf(datum) % 100, static_cast<int>(i % 1000000));
    std::snprintf(opis, sizeof opis, invoice ? "Faktura %d" : "Uplata %d", static_cast<int>(i % 100000));
    std::snprintf(recno, sizeof recno, "%010d", static_cast<int>(i + 1));
    sqlite3_bind_int(ins, 1, static_cast<int>(i % 4));
    sqlite3_bind_text(ins, 2, kAccounts[customer ? 0 : 1], -1, SQLITE_STATIC);
    // Bound without a copy, as the string in `codes` stays unchanged until the statement is
    // finalized; the formatted buffers below are overwritten for each row and need
    // SQLITE_TRANSIENT.
    sqlite3_bind_text(ins, 3, partner.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 4, nalog, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 5, invoice ? "F" : "U", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 6, veza, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 7, datum);
    // Invoices fall due after 0, 15, 30 or 60 days and payments on their own day. The random
    // number is drawn for invoices alone, so a change here shifts the values of all later rows.
    sqlite3_bind_int(ins, 8, datum + (invoice ? dueDays[due(rng)] : 0));
    sqlite3_bind_int(ins, 9, simbol(rng));
    sqlite3_bind_text(ins, 10, opis, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 11, debit ? "D" : "P", -1, SQLITE_STATIC);
    sqlite3_bind_double(ins, 12, iznos);
    sqlite3_bind_text(ins, 13, recno, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 14, debit ? iznos : 0.0);
    sqlite3_bind_double(ins, 15, debit ? 0.0 : iznos);
    bench::sqliteCheck(db, sqlite3_step(ins), "insert into SKPROMET");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  bench::sqliteExec(db, "COMMIT");
  sqlite3_close_v2(db);
}

// A posting as a plain reader keeps it.
struct Posting {
  int lastUser = 0;
  std::string sintetika, analitika, nalog, vrstaVeze, veza;
  std::int32_t datum = 0, valuta = 0;
  int simbol = 0;
  std::string opis, dugPot;
  double iznos = 0;
  std::string recno;
  double duguje = 0, potrazuje = 0;
  // Together with the date it marks the place where the next page starts, and checkSamePages
  // compares rows by it.
  std::int64_t rowId = 0;
};

// NULL becomes an empty string. The text is asked for before its length, so that the byte count
// belongs to the UTF-8 form.
std::string text(sqlite3_stmt* st, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

#define SKP_COLUMNS                                                                                           \
  "SELECT LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, DUGPOT, IZNOS, " \
  "RECNO, DUGUJE, POTRAZUJE, rowid FROM SKPROMET "
// Several postings can share a date; the rowid settles their order, so that a page break between
// them neither repeats nor skips a row.
#define SKP_ORDER " ORDER BY SINTETIKA, ANALITIKA, DATUM, rowid LIMIT 20"
const char* const kFirstSql = SKP_COLUMNS "WHERE SINTETIKA=? AND ANALITIKA=?" SKP_ORDER;
// Goes on from the last row by its values and not by an offset: after date D and rowid 7 come the
// rows of D from rowid 8 on, then the later dates.
const char* const kAfterSql =
    SKP_COLUMNS "WHERE SINTETIKA=? AND ANALITIKA=? AND (DATUM>? OR (DATUM=? AND rowid>?))" SKP_ORDER;

// One query as a hand-written reader sends it: prepare, bind, read every column, finalize.
std::vector<Posting> plainPage(const Book& book, const Posting* after) {
  sqlite3_stmt* st = bench::sqlitePrepare(book.plain, after ? kAfterSql : kFirstSql);
  sqlite3_bind_text(st, 1, kAccounts[0], -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, book.partner.c_str(), -1, SQLITE_STATIC);
  if (after) {
    // The date is bound twice, once for later days and once for the rest of the same day.
    sqlite3_bind_int(st, 3, after->datum);
    sqlite3_bind_int(st, 4, after->datum);
    sqlite3_bind_int64(st, 5, after->rowId);
  }
  std::vector<Posting> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Posting p;
    p.lastUser = sqlite3_column_int(st, 0);
    p.sintetika = text(st, 1);
    p.analitika = text(st, 2);
    p.nalog = text(st, 3);
    p.vrstaVeze = text(st, 4);
    p.veza = text(st, 5);
    p.datum = sqlite3_column_int(st, 6);
    p.valuta = sqlite3_column_int(st, 7);
    p.simbol = sqlite3_column_int(st, 8);
    p.opis = text(st, 9);
    p.dugPot = text(st, 10);
    p.iznos = sqlite3_column_double(st, 11);
    p.recno = text(st, 12);
    p.duguje = sqlite3_column_double(st, 13);
    p.potrazuje = sqlite3_column_double(st, 14);
    p.rowId = sqlite3_column_int64(st, 15);
    rows.push_back(std::move(p));
  }
  // Finalized before the check, so the statement is released even if the check throws; rc still
  // holds the code that ended the loop.
  sqlite3_finalize(st);
  bench::sqliteCheck(book.plain, rc, "page of SKPROMET");
  return rows;
}

// The books whose database is attached to this thread now.
const Book* gAttached = nullptr;

// Does nothing when the book is already attached, so its benchmarks share one connection. It is
// called before the timed loops, which leaves opening the database out of the figures.
void use(const Book& book) {
  if (gAttached == &book) return;
  dormat::attach(fw::openSqlite(book.path));
  gAttached = &book;
}

// Call use() first, so that the view works on the right book. The key has to give the same order
// as SKP_ORDER, which checkSamePages tests by comparing rowids.
std::unique_ptr<fw::View> partnerView(const Book& book) {
  auto v = std::make_unique<fw::View>(dormat::SKPROMET_FM());
  v->setOrder(dormat::SKPROMET_DEF().key("PO_KONTU_GR"));
  v->setRange({std::string(kAccounts[0]), book.partner});
  return v;
}

// One view serves all iterations, so what is measured is fetching the page and not setting up the
// view.
void viewFirst(benchmark::State& state, const Book* book) {
  use(*book);
  auto v = partnerView(*book);
  for (auto _ : state) {
    auto rows = v->first(kPage);
    benchmark::DoNotOptimize(rows.data());
  }
}

void viewAfter(benchmark::State& state, const Book* book) {
  use(*book);
  auto v = partnerView(*book);
  // The first page is read once, outside the clock, to get the row to continue from; each
  // iteration then fetches the same second page again.
  const auto first = v->first(kPage);
  for (auto _ : state) {
    auto rows = v->after(first.back(), kPage);
    benchmark::DoNotOptimize(rows.data());
  }
}

void plainFirst(benchmark::State& state, const Book* book) {
  for (auto _ : state) {
    auto rows = plainPage(*book, nullptr);
    benchmark::DoNotOptimize(rows.data());
  }
}

void plainAfter(benchmark::State& state, const Book* book) {
  // The last row read here gives date and rowid for all iterations. checkSamePages has already
  // made sure that the page is not empty, so back() is valid.
  const auto first = plainPage(*book, nullptr);
  for (auto _ : state) {
    auto rows = plainPage(*book, &first.back());
    benchmark::DoNotOptimize(rows.data());
  }
}

// Both readers must see the same two pages, or the times compare different work.
void checkSamePages(const Book& book) {
  use(book);
  auto v = partnerView(book);
  const auto vf = v->first(kPage);
  const auto pf = plainPage(book, nullptr);
  // Demands a full first page from both readers; two equally short pages would pass a plain
  // comparison but measure less work than intended.
  if (vf.size() != static_cast<std::size_t>(kPage) || pf.size() != vf.size())
    throw std::runtime_error(book.label + ": the first page has " + std::to_string(vf.size()) + " rows through the view, " +
                             std::to_string(pf.size()) + " through plain SQLite");
  const auto va = v->after(vf.back(), kPage);
  const auto pa = plainPage(book, &pf.back());
  if (va.size() != pa.size() || va.empty())
    throw std::runtime_error(book.label + ": the next pages differ in length");
  // The first page is known to have 20 rows, but the second may be shorter, so its index is tested
  // first. Comparing rowids is enough, as both readers work on the same table.
  for (std::size_t i = 0; i < kPage; ++i) {
    if (vf[i].rowId != pf[i].rowId || (i < va.size() && va[i].rowId != pa[i].rowId))
      throw std::runtime_error(book.label + ": the view and plain SQLite give different rows at " + std::to_string(i));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-view");
    // The measured partner is half way along the codes, 00151 and 15001, so its postings do not
    // lie at either end of the index.
    std::vector<Book> books = {{"10k", 100, dir.file("skpromet-10k.db"), partnerCode(50)},
                               {"1M", 10000, dir.file("skpromet-1m.db"), partnerCode(5000)}};
    // Every connection closes before the directory goes.
    struct Close {
      std::vector<Book>& books;
      ~Close() {
        dormat::disconnect();
        gAttached = nullptr;
        for (auto& b : books) sqlite3_close_v2(b.plain);
      }
    } close{books};
    for (auto& b : books) {
      // Attaching makes the tables that the plain INSERT needs. The program's connection is closed
      // again before the fill, and gAttached stays null, so the first use() attaches the book
      // afresh.
      dormat::attach(fw::openSqlite(b.path));  // the books' tables, indexes and version
      dormat::disconnect();
      std::fprintf(stderr, "filling SKPROMET with %d postings (%s)...\n", b.partners * 2 * kRowsPerKey, b.label.c_str());
      fill(b);
      b.plain = bench::sqliteOpen(b.path);
    }
    // Runs after all books are filled and before anything is registered, so a difference ends the
    // program without printing times.
    for (auto& b : books) checkSamePages(b);

    for (const auto& b : books) {
      using Fn = void (*)(benchmark::State&, const Book*);
      // Each view benchmark is followed by its baseline. The name joined with the book's label is
      // the key that the summary looks up below, and the pointer to the book stays valid as the
      // vector does not change.
      const std::pair<const char*, Fn> runs[] = {
          {"view_first/", viewFirst}, {"plain_first/", plainFirst}, {"view_after/", viewAfter}, {"plain_after/", plainAfter}};
      for (const auto& [name, fn] : runs)
        benchmark::RegisterBenchmark((name + b.label).c_str(), fn, &b)->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\n");
    for (const auto& b : books) {
      summary.time("view first page " + b.label, "view_first/" + b.label);
      summary.time("baseline first page " + b.label, "plain_first/" + b.label);
      summary.ratio("view first page " + b.label + " / baseline", "view_first/" + b.label, "plain_first/" + b.label);
      summary.time("view next page " + b.label, "view_after/" + b.label);
      summary.time("baseline next page " + b.label, "plain_after/" + b.label);
      summary.ratio("view next page " + b.label + " / baseline", "view_after/" + b.label, "plain_after/" + b.label);
    }
    // Compares the two table sizes, a hundred times apart, for the same page: a ratio near 1 means
    // the cost does not grow with the table. The baseline's own ratio shows how much of any growth
    // comes from SQLite itself.
    summary.ratio("view first page 1M / 10k", "view_first/1M", "view_first/10k");
    summary.ratio("view next page 1M / 10k", "view_after/1M", "view_after/10k");
    summary.ratio("baseline first page 1M / 10k", "plain_first/1M", "plain_first/10k");

  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_view: %s\n", e.what());
    rc = 1;
  }
  benchmark::Shutdown();
  return rc;
}
