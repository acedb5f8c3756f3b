// The changes list of a calculation of a million changes (BrowsePromeneKAM) as a user pages through
// it: how long after a key the first page is shown, against its floor, the page's own SELECT ...
// LIMIT with plain SQLite calls (prepared once, the rows read into a struct); and how long the
// totals under the list take, which follow the page.
//
//   bench_changes_list [--changes=N] [--pages=N]
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/common.h"
#include "bench/interest_books.h"
#include "framework/core/keys.h"
#include "framework/data/view.h"
#include "framework/testing/headless.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "interest/changes.h"
#include "interest/module.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The scripted user, and the clock: from the moment a key is handed to the list to the first time
// the window is shown after it (the page), and to the end of the wait cursor (the totals).
struct TimedUser : fw::testing::Headless {
  Clock::time_point given{};
  int key = 0;
  bool pageDue = false, totalsDue = false;
  std::vector<double> firstPage, totals;
  std::size_t rowsShown = 0;

  fw::ui::Event wait(fw::ui::Window& w) override {
    fw::ui::Event e = Headless::wait(w);
    key = e.type == fw::ui::EventType::Key ? e.key : 0;
    pageDue = totalsDue = key == fw::HomeKey;
    given = Clock::now();
    return e;
  }
  void refresh(fw::ui::Window& w) override {
    if (!pageDue) return;
    firstPage.push_back(seconds(Clock::now() - given));
    rowsShown = w.at(1).list.cells.size();
    pageDue = false;
  }
  void busy(fw::ui::Window&, bool on) override {
    if (on || !totalsDue) return;
    totals.push_back(seconds(Clock::now() - given));
    totalsDue = false;
  }
};

// The page with plain SQLite calls: the calculation's first rows in date order. Between two pages,
// outside the time, the same reads as the list's between its pages (the last page and the totals),
// so each page meets the database's cache as the list's does.
std::vector<double> floorPages(const std::string& path, int pages, std::size_t rows) {
  sqlite3* db = bench::sqliteOpen(path);
  sqlite3_stmt* last = bench::sqlitePrepare(
      db, "SELECT DATUM, VALUTA, DUGUJE, POTRAZUJE, BROJ, RECNO, rowid FROM KAMPRO WHERE BROJ=? ORDER BY BROJ DESC, DATUM DESC, rowid DESC LIMIT ?");
  sqlite3_stmt* sums = bench::sqlitePrepare(db, "SELECT SUM(DUGUJE), SUM(POTRAZUJE) FROM KAMPRO WHERE BROJ=?");
  auto between = [&] {
    for (sqlite3_stmt* q : {last, sums, sums}) {
      sqlite3_bind_int(q, 1, 1);
      if (q == last) sqlite3_bind_int64(q, 2, static_cast<sqlite3_int64>(rows));
      while (sqlite3_step(q) == SQLITE_ROW) {
      }
      sqlite3_reset(q);
    }
  };
  sqlite3_stmt* st = bench::sqlitePrepare(
      db, "SELECT DATUM, VALUTA, DUGUJE, POTRAZUJE, BROJ, RECNO, rowid FROM KAMPRO WHERE BROJ=? ORDER BY BROJ, DATUM, rowid LIMIT ?");
  struct Row {
    std::int32_t datum, valuta, broj;
    double duguje, potrazuje;
    std::string recno;
    std::int64_t id;
  };
  std::vector<Row> page;
  std::vector<double> out;
  for (int k = 0; k < pages; ++k) {
    between();
    const auto start = Clock::now();
    page.clear();
    sqlite3_bind_int(st, 1, 1);
    sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(rows));
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
      page.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 4),
                      sqlite3_column_double(st, 2), sqlite3_column_double(st, 3), t ? t : "", sqlite3_column_int64(st, 6)});
    }
    sqlite3_reset(st);
    out.push_back(seconds(Clock::now() - start));
  }
  bench::check(page.size() == rows, "the floor read another page than the list");
  for (sqlite3_stmt* q : {st, last, sums}) sqlite3_finalize(q);
  sqlite3_close_v2(db);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 1000000, pages = 200;
  bench::takeOption(argc, argv, "--changes", changes);
  bench::takeOption(argc, argv, "--pages", pages);
  if (changes < 100 || pages < 1) {
    std::fprintf(stderr, "bench_changes_list: --changes is at least 100, --pages at least 1\n");
    return 1;
  }
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-changes");
    const std::string books = dir.file("kamata.db");
    if (::chdir(dir.file("").c_str()) != 0) throw std::runtime_error("cannot enter the benchmark's folder");  // list layouts
    struct Session {
      Session() {
        tolvex::errors().setSink(&bench::gSink);
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
      }
      ~Session() {
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
        tolvex::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    dormat::attach(fw::openSqlite(books));
    Session session;
    std::fprintf(stderr, "filling KAMPRO with %d changes...\n", changes);
    {
      fw::Transaction tx(fw::threadDatabase());
      bench::addRateType(1, 10);
      long recno = 0;
      bench::addCalculation(1, 1, changes, fw::dayFromDate(1990, 1, 5), fw::dayFromDate(2039, 12, 1),
                            fw::dayFromDate(2039, 12, 31), recno);
      tx.commit();
    }
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = 1;
    bench::check(dormat::KAMOBR_FM().fetch("PO_BROJU") == fw::Result::Ok, "KAMOBR");

    // The user pages to the end and back to the first page, again and again.
    TimedUser user;
    auto& steps = user.on("STAVKE ZA OBRAČUN KAMATA");
    for (int k = 0; k < pages; ++k) steps.key(1, fw::EndKey).key(1, fw::HomeKey);
    steps.close();
    BROWSEPROMENEKAM();
    bench::check(user.ok(), "the list did not follow its script: " + user.report());
    bench::check(static_cast<int>(user.firstPage.size()) == pages && user.rowsShown > 0, "the list showed no first page");

    const std::vector<double> plain = floorPages(books, pages, user.rowsShown);
    // The same page through the program's view, as the list reads it (one row more, for its end):
    // page after page, and after the same reads as the floor's between two pages.
    std::vector<double> viewed, viewedBetween;
    {
      fw::View v(dormat::KAMPRO_FM());
      v.setOrder(dormat::KAMPRO_DEF().key("PO_BROJU"));
      v.setRange({std::int64_t{1}});
      const std::vector<int> amounts{dormat::KAMPRO_DEF().fieldOf("DUGUJE"), dormat::KAMPRO_DEF().fieldOf("POTRAZUJE")};
      for (int k = 0; k < 2 * pages; ++k) {
        const bool between = k % 2 == 1;
        if (between) {
          (void)v.last(static_cast<int>(user.rowsShown));
          for (int s = 0; s < 2; ++s) (void)v.sums(amounts);
        }
        const auto start = Clock::now();
        const auto rows = v.first(static_cast<int>(user.rowsShown) + 1);
        (between ? viewedBetween : viewed).push_back(seconds(Clock::now() - start));
        bench::check(rows.size() == user.rowsShown + 1, "the view read another page");
      }
    }
    const double list = median(user.firstPage), floor = median(plain), sums = median(user.totals);
    const double r = list / floor;
    std::printf("changes list of %d changes, a page of %zu rows, the median of %d pages each\n", changes, user.rowsShown,
                pages);
    std::printf("first page: %s\n", bench::Summary::shown(list).c_str());
    std::printf("totals shown: %s after the key\n", bench::Summary::shown(sums).c_str());
    std::printf("the page's query through the program's view, page after page with a warm cache: %s (%.2f of the floor)\n",
                bench::Summary::shown(median(viewed)).c_str(), median(viewed) / floor);
    std::printf("the same after the floor's reads between two pages: %s (%.2f of the floor)\n",
                bench::Summary::shown(median(viewedBetween)).c_str(), median(viewedBetween) / floor);
    std::printf("changes list first page: %.2f (goal <= 1.50, %s), floor %s\n", r, r <= 1.5 ? "holds" : "does not hold",
                bench::Summary::shown(floor).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_changes_list: %s\n", e.what());
    rc = 1;
  }
  return rc;
}
