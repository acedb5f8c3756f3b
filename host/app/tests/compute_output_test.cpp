// What `knjige compute` prints and writes stays what it was, byte for byte: the lines and totals of
// the demo books' calculations and of a thousand generated ones, against the output kept in
// tests/data (made by the program before its runs were batched). KNJIGE_WRITE_EXPECTED=1 writes
// that output anew from the program under test instead of comparing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "program.h"

namespace {

using program::Outcome;

const std::string kExpected = std::string(KNJIGE_SOURCE_DIR) + "/host/app/tests/data/";

fw::SqliteOptions existing() {
  fw::SqliteOptions o;
  o.create = false;
  return o;
}

bool writing() {
  const char* w = std::getenv("KNJIGE_WRITE_EXPECTED");
  return w && std::string(w) == "1";
}

// 64-bit FNV-1a: a fingerprint that stays the same on every machine.
std::uint64_t fnv(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(std::uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Each calculation's header totals as the books hold them, to the last bit.
std::map<std::int64_t, std::string> totals(const std::string& db) {
  std::map<std::int64_t, std::string> out;
  auto h = fw::openSqlite(db, existing());
  auto st = h->prepare("SELECT BROJ, GLAVNICA, KAMATA FROM KAMOBR ORDER BY BROJ");
  while (st->step()) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.17g %.17g", fw::toReal(st->column(1)), fw::toReal(st->column(2)));
    out[fw::toInt(st->column(0))] = buf;
  }
  st.reset();
  h->close();
  return out;
}

// Per calculation: its number, how many CSV lines it printed, and the fingerprints of its CSV
// lines, of its block of the printed listing, and of its totals in the books.
std::string digest(const std::string& csv, const std::string& text, const std::map<std::int64_t, std::string>& sums) {
  std::map<std::int64_t, std::pair<int, std::string>> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    auto& [n, bytes] = lines[std::stoll(line.substr(0, line.find(',')))];
    ++n;
    bytes += line + "\n";
  }
  std::map<std::int64_t, std::string> blocks;
  std::istringstream listing(text);
  std::int64_t current = -1;
  for (std::string line; std::getline(listing, line);) {
    if (line.rfind("Obračun ", 0) == 0) current = std::stoll(line.substr(9, 5));
    blocks[current] += line + "\n";
  }
  std::string out;
  for (const auto& [broj, total] : sums) {
    const auto l = lines.find(broj);
    const int count = l == lines.end() ? 0 : l->second.first;
    const std::string bytes = l == lines.end() ? "" : l->second.second;
    out += std::to_string(broj) + " " + std::to_string(count) + " " + hex(fnv(bytes)) + " " + hex(fnv(blocks[broj])) + " " +
           hex(fnv(total)) + "\n";
  }
  return out;
}

// A thousand calculations over the demo books' rate types: both methods, debts paid in parts,
// overpaid, paid after the calculation date, later debits with and without a due date, changes
// of nothing, two on a day, periods over rate changes and leap years.
void generate(const std::string& db) {
  auto h = fw::openSqlite(db, existing());
  fw::Transaction tx(*h);
  fw::execute(*h, "DELETE FROM KAMSTA");
  fw::execute(*h, "DELETE FROM KAMPRO");
  fw::execute(*h, "DELETE FROM KAMOBR");
  auto header = h->prepare(
      "INSERT INTO KAMOBR (BROJ, SINTETIKA, ANALITIKA, DATUM, VALUTA, OPIS, KONF, VK, SINPRI, ANAPRI) "
      "VALUES (?, '201', ?, ?, ?, ?, ?, ?, '662', ?)");
  auto change = h->prepare("INSERT INTO KAMPRO (BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO) VALUES (?, ?, ?, ?, ?, ?)");
  std::uint32_t seed = 20230315;
  auto next = [&](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  const std::int32_t from = fw::dayFromDate(2019, 1, 1);
  long recno = 0;
  for (std::int64_t broj = 1; broj <= 1000; ++broj) {
    const std::string partner = "0010" + std::to_string(1 + broj % 4);
    const std::int32_t datum = fw::dayFromDate(2021, 1, 1) + static_cast<std::int32_t>(next(1000));
    const std::int64_t konf = broj % 3 == 0 ? 1 : 0;
    const std::int64_t vk = broj % 7 == 0 ? 2 : 1;
    int k = 1;
    for (const fw::Value& v : {fw::Value{broj}, fw::Value{partner}, fw::Value{std::int64_t{datum}},
                               fw::Value{std::int64_t{datum}}, fw::Value{"Obračun " + std::to_string(broj)}, fw::Value{konf},
                               fw::Value{vk}, fw::Value{partner}})
      header->bind(k++, v);
    header->step();
    header->reset();
    const int changes = 1 + static_cast<int>(broj % 12);
    std::int32_t day = from + static_cast<std::int32_t>(next(700));
    for (int c = 0; c < changes; ++c) {
      double debit = 0, credit = 0;
      std::int32_t valuta = day;
      const std::uint32_t kind = c == 0 ? 0 : next(10);
      if (kind == 0) {
        debit = 1000 + next(5000000) / 100.0;
        valuta = day + static_cast<std::int32_t>(next(60));
      } else if (kind <= 5) {
        credit = 100 + next(1500000) / 100.0;
      } else if (kind == 6) {
        debit = 50 + next(200000) / 100.0;  // a later debit, due later
        valuta = day + static_cast<std::int32_t>(next(45));
      } else if (kind == 7) {
        debit = 75.5;  // a later debit without a due date
        valuta = 0;
      } else if (kind == 8) {
        valuta = day;  // a change of nothing
      } else {
        credit = 2000000;  // more than is owed
      }
      if (c == changes - 1 && broj % 5 == 0) day = datum + 10;  // a payment after the calculation date
      char number[24];
      std::snprintf(number, sizeof number, "%015ld", ++recno);
      k = 1;
      for (const fw::Value& v : {fw::Value{broj}, fw::Value{std::int64_t{day}}, fw::Value{std::int64_t{valuta}},
                                 fw::Value{debit}, fw::Value{credit}, fw::Value{std::string(number)}})
        change->bind(k++, v);
      change->step();
      change->reset();
      if (next(4) != 0) day += static_cast<std::int32_t>(1 + next(90));  // else two changes on one day
    }
  }
  header.reset();
  change.reset();
  tx.commit();
  h->close();
}

class ComputeOutputTest : public program::ProgramTest {
 protected:
  // Compares with the kept output, or keeps this output when asked to.
  void expect(const std::string& name, const std::string& actual) {
    const std::string file = kExpected + name;
    if (writing()) {
      std::ofstream(file, std::ios::binary) << actual;
      return;
    }
    const std::string expected = program::fileBytes(file);
    ASSERT_FALSE(expected.empty()) << file;
    EXPECT_EQ(actual, expected) << name;
  }
  std::string books() {
    const std::string db = (home_ / "b.db").string();
    EXPECT_EQ(run("demo --db " + db).code, 0);
    return db;
  }
};

TEST_F(ComputeOutputTest, TheDemoBooksPrintWhatTheyPrinted) {
  const std::string db = books();
  const Outcome csv = run("compute --all --csv --db " + db);
  ASSERT_EQ(csv.code, 0);
  expect("compute-demo.csv", csv.out);
  const Outcome text = run("compute --all --db " + db);
  ASSERT_EQ(text.code, 0);
  expect("compute-demo.txt", text.out);
  // Named one by one, in the order given, they print the same lines.
  const Outcome some = run("compute 4 2 5 --csv --db " + db);
  ASSERT_EQ(some.code, 0);
  expect("compute-demo-4-2-5.csv", some.out);
}

TEST_F(ComputeOutputTest, AThousandGeneratedCalculationsGiveTheirLinesAndTotals) {
  const std::string db = books();
  generate(db);
  const Outcome csv = run("compute --all --csv --db " + db);
  ASSERT_EQ(csv.code, 0);
  const Outcome text = run("compute --all --db " + db);
  ASSERT_EQ(text.code, 0);
  expect("compute-generated.digest", digest(csv.out, text.out, totals(db)));
}

// `calculations` of three changes each, about a kilobyte of listing apiece, the one numbered `posted`
// posted (so refused by a run).
void fillForParts(const std::string& db, int calculations, std::int64_t posted) {
  auto h = fw::openSqlite(db, existing());
  fw::Transaction tx(*h);
  fw::execute(*h, "DELETE FROM KAMSTA");
  fw::execute(*h, "DELETE FROM KAMPRO");
  fw::execute(*h, "DELETE FROM KAMOBR");
  auto header = h->prepare("INSERT INTO KAMOBR (BROJ, SINTETIKA, ANALITIKA, DATUM, VALUTA, OPIS, KONF, VK, PROKNJIZEN) "
                           "VALUES (?, '201', '00101', ?, ?, 'Obračun', ?, 1, ?)");
  auto change = h->prepare("INSERT INTO KAMPRO (BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO) VALUES (?, ?, ?, ?, ?, ?)");
  const std::int32_t end = fw::dayFromDate(2023, 12, 31);
  for (std::int64_t broj = 1; broj <= calculations; ++broj) {
    int k = 1;
    for (const fw::Value& v : {fw::Value{broj}, fw::Value{std::int64_t{end}}, fw::Value{std::int64_t{end}},
                               fw::Value{broj % 3}, fw::Value{std::int64_t{broj == posted}}})
      header->bind(k++, v);
    header->step();
    header->reset();
    const struct {
      int month, day;
      double debit, credit;
    } changes[] = {{1, 10, 100000.0 + static_cast<double>(broj), 0}, {4, 15, 0, 30000}, {8, 20, 0, 20000}};
    for (const auto& c : changes) {
      const std::int64_t day = fw::dayFromDate(2023, c.month, c.day);
      k = 1;
      for (const fw::Value& v : {fw::Value{broj}, fw::Value{day}, fw::Value{day}, fw::Value{c.debit}, fw::Value{c.credit},
                                 fw::Value{std::to_string(broj) + "-" + std::to_string(c.month)}})
        change->bind(k++, v);
      change->step();
      change->reset();
    }
  }
  header.reset();
  change.reset();
  tx.commit();
  h->close();
}

// A month-end run long enough to be committed in parts: every calculation is listed once, in
// order, with the lines and totals the books hold, and one that is refused in a later part leaves
// the others, before and after it, computed and kept.
TEST_F(ComputeOutputTest, ARunInSeveralPartsListsAndKeepsEveryCalculationOnce) {
  const std::string db = books();
  constexpr int kCalculations = 4000;  // about four megabytes of listing
  fillForParts(db, kCalculations, 3500);
  const Outcome text = run("compute --all --db " + db);
  EXPECT_EQ(text.code, 1);
  ASSERT_GT(text.out.size(), 3u << 20);
  std::vector<std::int64_t> listed;
  std::map<std::int64_t, std::string> totalsListed;
  std::istringstream in(text.out);
  std::int64_t current = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Obračun ", 0) == 0) listed.push_back(current = std::stoll(line.substr(9, 5)));
    if (line.rfind("  Glavnica: ", 0) == 0) totalsListed[current] = line.substr(line.find("kamata: ") + 8);
  }
  std::vector<std::int64_t> expected;
  for (std::int64_t broj = 1; broj <= kCalculations; ++broj)
    if (broj != 3500) expected.push_back(broj);
  EXPECT_EQ(listed, expected);
  EXPECT_NE(run("compute 3500 --db " + db, true).out.find("Obračun 03500 je proknjižen"), std::string::npos);
  // What was listed is what the books keep: the totals, the lines and the record of each run.
  auto h = fw::openSqlite(db, existing());
  auto st = h->prepare("SELECT o.BROJ, o.KAMATA, (SELECT COUNT(*) FROM KAMSTA s WHERE s.BROJ = o.BROJ), "
                       "(SELECT COUNT(*) FROM KAMIZR r WHERE r.BROJ = o.BROJ) FROM KAMOBR o ORDER BY o.BROJ");
  int checked = 0;
  while (st->step()) {
    const std::int64_t broj = fw::toInt(st->column(0));
    const bool refused = broj == 3500;
    EXPECT_EQ(fw::toInt(st->column(2)) > 0, !refused) << broj;
    EXPECT_EQ(fw::toInt(st->column(3)), refused ? 0 : 1) << broj;
    if (!refused) {
      EXPECT_EQ(totalsListed[broj], fw::format(st->column(1), "n-17.2")) << broj;
    }
    ++checked;
  }
  EXPECT_EQ(checked, kCalculations);
  st.reset();
  h->close();
  const Outcome csv = run("compute --all --csv --db " + db);
  std::istringstream lines(csv.out);
  std::map<std::int64_t, int> perCalculation;
  for (std::string line; std::getline(lines, line);) ++perCalculation[std::stoll(line.substr(0, line.find(',')))];
  EXPECT_EQ(perCalculation.size(), expected.size());
}

// Each calculation as the books hold it: whether it has the record of a run, its totals and its
// lines, to the last bit (the record's time left out: a second run writes its own).
std::map<std::int64_t, std::string> states(const std::string& db) {
  std::map<std::int64_t, std::string> out;
  auto h = fw::openSqlite(db, existing());
  auto headers = h->prepare(
      "SELECT o.BROJ, o.GLAVNICA, o.KAMATA, (SELECT COUNT(*) FROM KAMIZR r WHERE r.BROJ = o.BROJ) FROM KAMOBR o");
  while (headers->step()) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.17g %.17g %lld:", fw::toReal(headers->column(1)), fw::toReal(headers->column(2)),
                  static_cast<long long>(fw::toInt(headers->column(3))));
    out[fw::toInt(headers->column(0))] = buf;
  }
  auto lines = h->prepare("SELECT BROJ, ODDANA, DODANA, G_STOPA, IZNOS, KAMATA FROM KAMSTA ORDER BY BROJ, ODDANA, rowid");
  while (lines->step()) {
    char buf[120];
    std::snprintf(buf, sizeof buf, " %lld-%lld %.17g %.17g %.17g", static_cast<long long>(fw::toInt(lines->column(1))),
                  static_cast<long long>(fw::toInt(lines->column(2))), fw::toReal(lines->column(3)),
                  fw::toReal(lines->column(4)), fw::toReal(lines->column(5)));
    out[fw::toInt(lines->column(0))] += buf;
  }
  headers.reset();
  lines.reset();
  h->close();
  return out;
}

// Killed while it computes a later part, a run leaves each calculation old or new, whole: those of
// the parts committed before are new (every one it listed among them), the others as they were,
// and a second run computes the rest.
TEST_F(ComputeOutputTest, ARunKilledInALaterPartLeavesEachCalculationOldOrNewAndWhole) {
  const std::string db = books();
  constexpr int kCalculations = 4000;
  fillForParts(db, kCalculations, 0);
  const std::map<std::int64_t, std::string> before = states(db);
  // The listing is read as it comes; once most of the first part has come (a part's listing is a
  // megabyte), the program is killed while it computes the next: it cannot get further than
  // writing that one's listing, which waits for the pipe.
  const std::string home = "KNJIGE_HOME=" + home_.string(), bin = KNJIGE_BIN;
  std::vector<const char*> argv = {bin.c_str(), "compute", "--all", "--db", db.c_str(), nullptr};
  std::vector<const char*> env = {home.c_str()};  // the test's own, without a display, as run() gives it
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    bool mine = false;
    for (std::string_view name : {"KNJIGE_HOME=", "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}) mine = mine || v.rfind(name, 0) == 0;
    if (!mine) env.push_back(*e);
  }
  env.push_back(nullptr);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execve(bin.c_str(), const_cast<char* const*>(argv.data()), const_cast<char* const*>(env.data()));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string listed;
  char buf[1 << 16];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) {
    listed.append(buf, static_cast<std::size_t>(n));
    if (listed.size() >= (1u << 20)) break;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(pipeFds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed: " << WEXITSTATUS(status) << " " << listed.size();
  const std::map<std::int64_t, std::string> killed = states(db);
  ASSERT_EQ(run("compute --all --db " + db).code, 0);
  const std::map<std::int64_t, std::string> computed = states(db);
  ASSERT_EQ(killed.size(), static_cast<std::size_t>(kCalculations));
  ASSERT_EQ(computed.size(), killed.size());
  std::vector<std::int64_t> fresh, expectedFresh;
  for (const auto& [broj, state] : killed) {
    ASSERT_NE(before.at(broj), computed.at(broj)) << broj;
    if (state == computed.at(broj)) fresh.push_back(broj);
    else EXPECT_EQ(state, before.at(broj)) << "calculation " << broj << " is neither as it was nor computed whole";
  }
  // The new ones are the first, up to a part's end, and what was listed is among them.
  for (std::int64_t broj = 1; broj <= static_cast<std::int64_t>(fresh.size()); ++broj) expectedFresh.push_back(broj);
  EXPECT_EQ(fresh, expectedFresh);
  std::istringstream in(listed);
  std::int64_t lastListed = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Obračun ", 0) == 0) lastListed = std::stoll(line.substr(9, 5));
  EXPECT_GT(lastListed, 500);
  EXPECT_GE(static_cast<std::int64_t>(fresh.size()), lastListed);
  EXPECT_LT(fresh.size(), static_cast<std::size_t>(kCalculations)) << "the kill came after the last part";
}

}  // namespace
