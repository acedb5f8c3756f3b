// Nothing lost, nothing failing silently: each piece of work the program does is run again and
// again with its Nth I/O step made to fail (N = 1, 2, 3 ... until the work completes), once, and
// from there on as a disk that stays full. After each run the database passes its integrity
// check and holds either the old or the new state, the target file is the old one or the new
// complete one, no temporary file is left, the failure was reported with its cause and the exit
// code is not 0. The program runs on the libraries with the fault seam (bin/faults).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "../program.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string err;
};

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string bytesOf(const fs::path& p) { return program::fileBytes(p); }
std::string shell(const std::string& cmd) { return program::shell(cmd).out; }

// The program in `dir` (its work folder too), with the fault seam set as given.
Outcome knjige(const fs::path& dir, const std::string& args, const std::string& seam) {
  const fs::path err = dir / "stderr.txt";
  const std::string cmd = "cd " + quoted(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KNJIGE_HOME=" +
                          quoted(dir / "home") + " LD_LIBRARY_PATH=" + quoted(KNJIGE_FAULTS_DIR) + " " + seam + " " +
                          quoted(KNJIGE_BIN) + " " + args + " >/dev/null 2>" + quoted(err);
  const int status = std::system(cmd.c_str());
  Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), bytesOf(err)};
  fs::remove(err);
  return r;
}

// The database as text: every table's rows in row order, or why it cannot be read. Opening it
// recovers a log left behind, as the program's next start would.
std::map<std::string, std::string> tables(const fs::path& db, std::string& integrity) {
  std::map<std::string, std::string> out;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    integrity = sqlite3_errmsg(h);
    sqlite3_close(h);
    return out;
  }
  auto query = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      integrity = sqlite3_errmsg(h);
      return;
    }
    while (sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
  };
  integrity.clear();
  query("PRAGMA integrity_check", [&](sqlite3_stmt* st) { integrity += reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); });
  std::vector<std::string> names;
  query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name",
        [&](sqlite3_stmt* st) { names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); });
  for (const std::string& t : names) {
    std::string& text = out[t];
    // When a calculation was computed (its day and time) differs from run to run.
    const bool runTimes = t == "KAMIZR";
    query("SELECT * FROM \"" + t + "\" ORDER BY rowid", [&](sqlite3_stmt* st) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* v = sqlite3_column_text(st, i);
        text += (runTimes && (i == 1 || i == 2) ? "*" : v ? reinterpret_cast<const char*>(v) : "NULL") + std::string("|");
      }
      text += "\n";
    });
  }
  sqlite3_close(h);
  return out;
}

// What a target file is: its bytes, or for a PDF what a reader finds in it (its bytes differ from
// run to run).
std::string fileState(const fs::path& p) {
  if (!fs::exists(p)) return "(nema datoteke)";
  const std::string bytes = bytesOf(p);
  if (p.extension() != ".pdf" || bytes.rfind("%PDF", 0) != 0) return bytes;
  return shell("pdfinfo " + quoted(p) + " 2>&1 | grep -E '^(Title|Subject|Pages|Page size):'") +
         shell("pdftotext -raw " + quoted(p) + " - 2>&1");
}

// One piece of work: how its old state is made, the command, and the parts of the state that each
// must be all old or all new.
struct Work {
  std::string id;    // the test's name and the summary file's: letters only
  std::string name;  // as the summary says it
  std::function<void(const fs::path& dir)> prepare;  // books.db and any target file in dir
  std::string args;
  std::function<std::map<std::string, std::string>(const fs::path& dir, std::string& integrity)> state;
};
// A work as the test runner names it.
void PrintTo(const Work& w, std::ostream* os) { *os << w.id; }

// The books as parts: one per calculation with its changes, its lines and the record of its run
// (the engine and a new calculation make each whole or not at all), and the rest of the database
// as one.
std::map<std::string, std::string> booksByCalculation(const fs::path& dir, std::string& integrity) {
  std::map<std::string, std::string> t = tables(dir / "books.db", integrity);
  std::map<std::string, std::string> parts;
  for (const char* table : {"KAMSTA", "KAMOBR", "KAMIZR", "KAMPRO"}) {
    std::istringstream rows(t[table]);
    std::string row;
    while (std::getline(rows, row)) parts["obračun " + row.substr(0, row.find('|'))] += std::string(table) + ": " + row + "\n";
    t.erase(table);
  }
  for (const auto& [name, rows] : t) parts["ostale tabele"] += name + "\n" + rows;
  return parts;
}

// The exports of a series as they compare from run to run: the series, layout, count, total and
// the file's name, without the day, the time and the folder of the run.
std::string exportsWithoutClock(const std::string& rows) {
  std::istringstream in(rows);
  std::string row, out;
  while (std::getline(in, row)) {
    std::vector<std::string> f;
    std::istringstream cells(row);
    for (std::string c; std::getline(cells, c, '|');) f.push_back(c);
    if (f.size() < 7) {
      out += row + "\n";
      continue;
    }
    out += f[0] + "|" + f[1] + "|" + fs::path(f[2]).filename().string() + "|" + f[5] + "|" + f[6] + "|\n";
  }
  return out;
}

std::map<std::string, std::string> booksAndFile(const fs::path& dir, const std::string& file, std::string& integrity) {
  std::map<std::string, std::string> parts;
  for (auto [name, rows] : tables(dir / "books.db", integrity))
    parts["knjige"] += name + "\n" + (name == "IZVOZI" ? exportsWithoutClock(rows) : rows);
  parts["datoteka"] = fileState(dir / file);
  return parts;
}

// The causes a full or failing disk is reported with.
bool namesTheCause(const std::string& err) {
  for (const std::string& cause : {std::system_category().message(ENOSPC), std::system_category().message(EIO),
                                   std::string("database or disk is full"), std::string("disk I/O error")})
    if (err.find(cause) != std::string::npos) return true;
  return false;
}

class FaultSuite : public ::testing::TestWithParam<Work> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("knjige-faults-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A copy of the old state, ready for one run.
  fs::path fresh(const fs::path& from, const std::string& name) {
    const fs::path d = root_ / name;
    fs::remove_all(d);
    fs::create_directories(d / "home");
    for (const fs::path& folder : {from, from / "home"})
      for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) fs::copy_file(e.path(), d / fs::relative(e.path(), from));
    return d;
  }

  // Runs the work with every one of its I/O steps failing in turn; injected_ counts the faults.
  void inject(const Work& w) {
    const fs::path old = root_ / "old";
    fs::create_directories(old / "home");
    w.prepare(old);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::string integrity;
    const auto before = w.state(old, integrity);
    ASSERT_EQ(integrity, "ok");

    // The work done without a fault gives the new state, and the number of its steps.
    const fs::path clean = fresh(old, "clean");
    const Outcome done = knjige(clean, w.args, "KNJIGE_FAULT_LOG=" + quoted(root_ / "clean.log"));
    EXPECT_EQ(done.code, 0) << done.err;
    const auto after = w.state(clean, integrity);
    EXPECT_EQ(integrity, "ok");
    long& injected = injected_;
    for (const char* mode : {"once", "always"}) {
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(mode) + ", step " + std::to_string(n));
        if (n > 100000) {
          ADD_FAILURE() << "the work never completed";
          break;
        }
        const fs::path dir = fresh(old, "run");
        const fs::path log = root_ / "run.log";
        fs::remove(log);
        const Outcome r = knjige(dir, w.args,
                             "KNJIGE_FAULT_AT=" + std::to_string(n) + " KNJIGE_FAULT_MODE=" + mode + " KNJIGE_FAULT_LOG=" + quoted(log));
        const std::string steps = bytesOf(log);
        const bool hit = steps.find(" FAIL\n") != std::string::npos;
        const auto now = w.state(dir, integrity);
        EXPECT_EQ(integrity, "ok");
        for (const auto& e : fs::directory_iterator(dir))
          EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file was left: " << e.path();
        if (!hit) {
          // Past the last step: the work is done.
          EXPECT_EQ(r.code, 0) << r.err;
          EXPECT_EQ(now, after);
          break;
        }
        ++injected;
        const std::size_t at = steps.find(" FAIL\n");
        const std::size_t from = steps.rfind('\n', at) == std::string::npos ? 0 : steps.rfind('\n', at) + 1;
        const std::string failed = steps.substr(from, at + 6 - from);  // the step that failed
        EXPECT_NE(r.code, 0) << failed;
        EXPECT_LT(r.code, 128) << "the program died: " << failed << r.err;
        EXPECT_TRUE(namesTheCause(r.err)) << failed << r.err;
        for (const auto& [part, state] : now) {
          const bool isOld = before.count(part) && before.at(part) == state;
          const bool isNew = after.count(part) && after.at(part) == state;
          EXPECT_TRUE(isOld || isNew) << part << " is neither the old nor the new state after " << failed << r.err << "\n"
                                      << state;
        }
        for (const auto& [part, state] : after)
          if (!now.count(part)) { EXPECT_TRUE(before.count(part) == 0) << part << " is lost after " << failed; }
        if (::testing::Test::HasFailure()) return;  // one failing step tells enough
      }
    }
    record(w, injected);
  }

  // The number of faults, for the run's summary (.ci/run prints these files).
  static void record(const Work& work, long injected) {
    fs::create_directories(KNJIGE_FAULT_SUMMARY);
    std::ofstream(fs::path(KNJIGE_FAULT_SUMMARY) / (work.id + ".txt"))
        << "Ubačene greške (" << work.name << "): " << injected << "\n";
    std::printf("Ubačene greške (%s): %ld\n", work.name.c_str(), injected);
  }

  fs::path root_;
  long injected_ = 0;
};

// The demo books, made without faults, as the old state of every work.
void demoBooks(const fs::path& dir) {
  const Outcome r = knjige(dir, "demo --db books.db", "");
  ASSERT_EQ(r.code, 0) << r.err;
}

void execute(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(h);
}

// The state of the books and of one file of the work's folder.
std::function<std::map<std::string, std::string>(const fs::path&, std::string&)> booksAnd(const std::string& file) {
  return [file](const fs::path& dir, std::string& integrity) { return booksAndFile(dir, file, integrity); };
}

// The books as one part, a posting's row identity (which names the run that made it) left out.
std::map<std::string, std::string> postingsWithoutTheirRun(const fs::path& dir, std::string& integrity) {
  std::map<std::string, std::string> parts;
  for (auto [name, rows] : tables(dir / "books.db", integrity)) {
    if (name == "SKPROMET") {
      std::istringstream in(rows);
      std::string row, kept;
      while (std::getline(in, row)) {
        std::size_t at = 0;
        for (int field = 0; field < 12 && at != std::string::npos; ++field) at = row.find('|', at + 1);
        const std::size_t end = at == std::string::npos ? at : row.find('|', at + 1);
        kept += (at == std::string::npos ? row : row.substr(0, at) + "|" + (end == std::string::npos ? "" : row.substr(end))) + "\n";
      }
      rows = kept;
    }
    parts["knjige"] += name + "\n" + rows;
  }
  return parts;
}

// A run of new calculations as parts: each partner's new calculation with its changes, lines and
// run, whatever number it got (a calculation that failed leaves the next partner its number), the
// demo's own calculations, and the rest of the books.
std::map<std::string, std::string> booksByNewCalculation(const fs::path& dir, std::string& integrity) {
  std::map<std::string, std::string> t = tables(dir / "books.db", integrity);
  std::map<std::string, std::string> parts;
  auto fields = [](const std::string& row) {
    std::vector<std::string> f;
    std::istringstream in(row);
    for (std::string x; std::getline(in, x, '|');) f.push_back(x);
    return f;
  };
  std::map<std::string, std::string> partnerOf;  // a new calculation's number -> its partner
  {
    std::istringstream rows(t["KAMOBR"]);
    for (std::string row; std::getline(rows, row);)
      if (std::stoi(row.substr(0, row.find('|'))) > 5) partnerOf[row.substr(0, row.find('|'))] = fields(row).at(2);
  }
  for (const char* table : {"KAMOBR", "KAMSTA", "KAMIZR", "KAMPRO"}) {
    std::istringstream rows(t[table]);
    for (std::string row; std::getline(rows, row);) {
      const std::string number = row.substr(0, row.find('|'));
      const auto partner = partnerOf.find(number);
      if (partner == partnerOf.end()) {
        parts["obračun " + number] += std::string(table) + ": " + row + "\n";
        continue;
      }
      // Without the number, and without the identities the number or the server makes.
      std::vector<std::string> f = fields(row);
      f[0] = "*";
      if (std::string(table) == "KAMSTA" || std::string(table) == "KAMPRO") f.back() = "*";
      std::string kept;
      for (const auto& x : f) kept += x + "|";
      parts["komitent " + partner->second] += std::string(table) + ": " + kept + "\n";
    }
    t.erase(table);
  }
  for (const auto& [name, rows] : t) parts["ostale tabele"] += name + "\n" + rows;
  return parts;
}

// The postings as parts: each calculation with its rows in the ledger, and the rest of the books.
std::map<std::string, std::string> booksByPosting(const fs::path& dir, std::string& integrity) {
  std::map<std::string, std::string> t = tables(dir / "books.db", integrity);
  std::map<std::string, std::string> parts;
  for (const char* table : {"KAMOBR", "SKPROMET"}) {
    std::istringstream rows(t[table]);
    std::string row, rest;
    while (std::getline(rows, row)) {
      const std::size_t posting = row.find("|KZ");  // a calculation's posting: its number after KZ
      if (std::string(table) == "SKPROMET" && posting == std::string::npos) {
        rest += row + "\n";
        continue;
      }
      const std::string number =
          std::string(table) == "KAMOBR" ? row.substr(0, row.find('|')) : std::to_string(std::stoi(row.substr(posting + 3, 5)));
      parts["obračun " + number] += std::string(table) + ": " + row + "\n";
    }
    t[table] = rest;
  }
  for (const auto& [name, rows] : t) parts["ostale tabele"] += name + "\n" + rows;
  return parts;
}

// Every piece of work the suite fails step by step: one row each.
std::vector<Work> works() {
  return {
      {"TheEngineRunOfEveryCalculation", "obračun kamate, knjige compute --all",
       [](const fs::path& dir) {
         demoBooks(dir);
         ASSERT_EQ(knjige(dir, "compute --all --db books.db", "").code, 0);
         // A payment on each calculation, so the next run writes other lines.
         execute(dir / "books.db",
                 "INSERT INTO KAMPRO (BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO) "
                 "SELECT BROJ, DATUM - 20, DATUM - 20, 0, 1000, 'uplata' FROM KAMOBR");
       },
       "compute --all --db books.db", booksByCalculation},
      {"AnExportOverAnEarlierFile", "izvoz naloga, knjige export",
       [](const fs::path& dir) {
         demoBooks(dir);
         std::ofstream(dir / "nalozi.txt", std::ios::binary) << "PRETHODNI IZVOZ\r\n";
       },
       "export --db books.db --series 1 --format halcom --file nalozi.txt", booksAnd("nalozi.txt")},
      {"APdfPrintOverAnEarlierFile", "PDF izveštaj, knjige print",
       [](const fs::path& dir) {
         demoBooks(dir);
         std::ofstream(dir / "obracun.pdf", std::ios::binary) << "PRETHODNI IZVEŠTAJ";
       },
       "print IspisObracunaKAM --calculation 1 --db books.db --pdf obracun.pdf", booksAnd("obracun.pdf")},
      {"ARateTableExportOverAnEarlierFile", "izvoz stopa, knjige rates export",
       [](const fs::path& dir) {
         demoBooks(dir);
         std::ofstream(dir / "stope.csv", std::ios::binary) << "datum;stopa;nivo\n01.01.2020;1;G\n";
       },
       "rates export --type 1 --db books.db stope.csv", booksAnd("stope.csv")},
      {"NewCalculationsOfEveryDebtor", "novi obračuni, knjige calculate --all-partners", demoBooks,
       "calculate --db books.db --account 201 --all-partners --to 31.12.23", booksByNewCalculation},
      {"ThePostingOfTwoCalculations", "knjiženje obračuna, knjige post", demoBooks,
       "post --db books.db --calculation 4 5", booksByPosting},
      {"TheSettingsFileReadFirst", "podešavanja, knjige.INI pre obračuna",
       [](const fs::path& dir) {
         demoBooks(dir);
         // Read before anything else: a failing read stops the work with the books as they were.
         std::ofstream(dir / "home" / "knjige.INI", std::ios::binary) << "[Database]\nLockWait=5\n";
       },
       "compute 1 --db books.db", booksByCalculation},
      {"TheDemoBooks", "nove knjige, knjige demo",
       // No books before; after a failure none, never half of them (a retry finds no file in its way).
       [](const fs::path&) {}, "demo --db books.db",
       [](const fs::path& dir, std::string& integrity) {
         std::map<std::string, std::string> parts;
         if (!fs::exists(dir / "books.db")) {
           integrity = "ok";
           parts["knjige"] = "(nema knjiga)";
           return parts;
         }
         for (const auto& [name, rows] : tables(dir / "books.db", integrity)) parts["knjige"] += name + "\n" + rows;
         return parts;
       }},
      {"TheImportOfTheFirmsPostings", "uvoz knjiženja, knjige import",
       // The file goes in whole or not at all, the link of a long document number with it.
       [](const fs::path& dir) {
         demoBooks(dir);
         std::ofstream(dir / "promet.csv") << "Konto;Partner;Nalog;Dokument;Datum;Valuta;Opis;Duguje;Potražuje\n"
                                              "201;101;N-1;RN-2024-0117;15.01.2024;;Faktura;1000;0\n"
                                              "201;101;N-2;RN-2024-0117;20.02.2024;;Uplata;0;400\n";
       },
       "import postings --db books.db promet.csv", postingsWithoutTheirRun},
      {"ACopyOfTheBooks", "kopija knjiga, knjige backup", demoBooks, "backup --db books.db kopija.db", booksAnd("kopija.db")},
  };
}

TEST_P(FaultSuite, FailsEveryStepInTurn) {
  inject(GetParam());
  EXPECT_GT(injected_, 0);
}

INSTANTIATE_TEST_SUITE_P(Works, FaultSuite, ::testing::ValuesIn(works()),
                         [](const ::testing::TestParamInfo<Work>& info) { return info.param.id; });

}  // namespace
