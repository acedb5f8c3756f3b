// Several bookkeepers save new records at once, each in a program of their own: the calculation
// header form, the series form and the order form number the record themselves when it is saved,
// and a number another user saved first meanwhile is refused by the unique key and numbered anew
// by the form. Each user is a process of its own running the form headless, on a connection of its
// own to a shared database (a SQLite file, the test server's PostgreSQL).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/tests/backends.h"
#include "framework/testing/headless.h"
#include "framework/ui/frontend.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/calculation_form.h"
#include "interest/module.h"
#include "interest/tests/interposed_db.h"
#include "payorders/module.h"
#include "payorders/order_form.h"
#include "payorders/series.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSaves = 400;          // records saved by all users together
constexpr std::int16_t kSeries = 3;  // the series whose orders are numbered
const fw::DayNumber kToday = fw::dayFromDate(2023, 12, 29);

// A statement that counts the duplicates the database refuses.
class CountingStatement final : public fw::Statement {
 public:
  CountingStatement(std::unique_ptr<fw::Statement> st, long& refused) : st_(std::move(st)), refused_(refused) {}
  void bind(int index, const fw::Value& v) override { st_->bind(index, v); }
  bool step() override {
    try {
      return st_->step();
    } catch (const fw::DbError& e) {
      if (e.isUniqueViolation()) ++refused_;
      throw;
    }
  }
  int columnCount() override { return st_->columnCount(); }
  fw::Value column(int index) override { return st_->column(index); }
  void reset() override { st_->reset(); }
  std::int64_t changes() override { return st_->changes(); }

 private:
  std::unique_ptr<fw::Statement> st_;
  long& refused_;
};

// What one user's program did: whether it ended as it should, and what it handed back.
struct UserReport {
  bool finished = false;
  std::string text;
};

// Runs `users` programs at once, each a process forked from this one (which holds no connection
// of the books then): each connects (`connect`), waits until every one has, does its `work` and
// hands back what that returns, or what went wrong.
std::vector<UserReport> asPrograms(int users, const std::function<void(int user)>& connect,
                                   const std::function<std::string(int user)>& work) {
  static int run = 0;
  const fs::path dir = fs::temp_directory_path() / ("knjige-users-" + std::to_string(::getpid()) + "-" + std::to_string(++run));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int ready[2], go[2];
  if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe");
  std::cout.flush();
  std::fflush(nullptr);
  std::vector<pid_t> programs;
  for (int u = 0; u < users; ++u) {
    const pid_t pid = ::fork();
    if (pid < 0) break;  // those started still run; the missing ones are reported below
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      std::string text;
      try {
        connect(u);
      } catch (const std::exception& e) {
        text = std::string("could not connect: ") + e.what();
      }
      const char one = 1;
      if (::write(ready[1], &one, 1) != 1) text = "could not say it is ready";
      for (char c;;) {  // the start: the write end closes when every user is ready
        const ssize_t r = ::read(go[0], &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
      }
      if (text.empty()) {
        try {
          text = work(u);
        } catch (const std::exception& e) {
          text = std::string("failed: ") + e.what();
        }
      }
      {
        std::ofstream out(dir / std::to_string(u));
        out << text;
      }
      ::_exit(0);  // the test's process, its objects and its database are the parent's
    }
    programs.push_back(pid);
  }
  ::close(ready[1]);
  for (int n = 0; n < static_cast<int>(programs.size());) {
    char c;
    const ssize_t r = ::read(ready[0], &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // a program ended before it was ready
    ++n;
  }
  ::close(go[1]);
  ::close(go[0]);
  ::close(ready[0]);
  std::vector<UserReport> reports;
  for (std::size_t u = 0; u < programs.size(); ++u) {
    int status = 0;
    while (::waitpid(programs[u], &status, 0) < 0 && errno == EINTR) {
    }
    UserReport r;
    std::ifstream in(dir / std::to_string(u));
    r.text.assign(std::istreambuf_iterator<char>(in), {});
    r.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && in.is_open();
    if (!r.finished)
      r.text = "the program ended " + (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status)) : "early") +
               (r.text.empty() ? "" : ": " + r.text);
    reports.push_back(r);
  }
  reports.resize(static_cast<std::size_t>(users), UserReport{false, "the program could not be started"});
  fs::remove_all(dir);
  return reports;
}

// ---- The forms as a user fills them ----

namespace uf = tolvex::update_kamobr;
namespace us = pavren::unos_serije_vir;
namespace uv = pavren::unos_virmana;

// Saves one new record through its form; "" when the form saved it and said nothing, else what
// went wrong.
std::string outcome(const fw::testing::Headless& ui) {
  if (!ui.ok()) return ui.report();
  if (!ui.messages.empty()) return "the form said: " + ui.messages.front().text;
  if (dormat::G().GLOBALRESPONSE != fw::RESP_COMPLETED) return "the form did not save the record";
  return "";
}

std::string saveCalculation(const std::string& opis) {
  fw::testing::Headless ui;
  ui.on("UpdateKAMOBR")
      .type(uf::Sintetika, "201")
      .type(uf::Analitika, "00101")
      .type(uf::Datum, "31.12.23")
      .type(uf::Opis, opis)
      .type(uf::Vk, "1")
      .press(uf::Ok);
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR_FM().setCurrentRow(0);
  dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
  UPDATEKAMOBR();
  return outcome(ui);
}

std::string saveSeries(const std::string& opis) {
  fw::testing::Headless ui;
  ui.on("UnosSerijeVir").type(us::Opis, opis).press(us::Ok);
  dormat::SERIJE_DEF().clear();
  dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
  UNOSSERIJEVIR();
  return outcome(ui);
}

std::string saveOrder(const std::string& svrha) {
  // Each order its own reference: the same account, amount and reference would be asked about as
  // a payment made twice.
  std::string reference;
  for (char c : svrha)
    if (c != ' ') reference += c;
  fw::testing::Headless ui;
  ui.on("UnosVirmana")
      .type(uv::Iznos, "1.500,00")
      .chooseItem(uv::RacRacun, "160-245588-27")
      .type(uv::P1, "Agrohemija Čačak")
      .chooseItem(uv::RpoRacun, "265-1100077-07")
      .type(uv::Sh, "221")
      .type(uv::S1, svrha)
      .type(uv::Pozivo, reference)
      .press(uv::Ok);
  dormat::VIRMANI_DEF().clear();
  dormat::VIRMANI().BROJ = kSeries;
  dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
  UNOSVIRMANA();
  return outcome(ui);
}

// A kind of form: what it saves, and where the numbers and the users' texts land.
struct Form {
  const char* name;    // for messages
  const char* table;   // the saved records: their number column and the column of the user's text
  const char* number;
  const char* text;
  const char* range;   // the rows of the numbering ("" for the whole table)
  bool inSeries;       // the records belong to the series kSeries, which the books hold
  std::string (*save)(const std::string& text);
};

const Form kForms[] = {
    {"calculation numbers through the header form", "KAMOBR", "BROJ", "OPIS", "", false, &saveCalculation},
    {"series numbers through the series form", "SERIJE", "BROJ", "OPIS", "", false, &saveSeries},
    {"order numbers of one series through the order form", "VIRMANI", "RB", "S1", " WHERE BROJ=3", true, &saveOrder},
};

// The books every user works on: the account, partners and rate type the calculation form
// checks, the creditor with its accounts, the firm's accounts, and the series of the orders.
void seedBooks(bool withSeries) {
  auto insert = [](fw::FileManager& fm) { ASSERT_EQ(fm.insert(), fw::Result::Ok) << fm.lastError(); };
  dormat::SINTETIK_DEF().clear();
  dormat::SINTETIK().SINTETIKA = "201";
  dormat::SINTETIK().NAZIV = "Kupci u zemlji";
  insert(dormat::SINTETIK_FM());
  for (auto [code, name] : {std::pair{"00101", "Mlekara Šabac a.d."}, std::pair{"00201", "Agrohemija Čačak"}}) {
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().ANALITIKA = code;
    dormat::NAZIVI().NAZIV1 = name;
    dormat::NAZIVI().ADRESA = "Ljubićska 18";
    dormat::NAZIVI().SEDISTE = "Čačak";
    insert(dormat::NAZIVI_FM());
  }
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = 1;
  dormat::VKAM().OPIS = "Zakonska zatezna kamata";
  insert(dormat::VKAM_FM());
  for (const char* account : {"170-3000456-52", "265-1100077-07"}) {
    dormat::RPOVER_DEF().clear();
    dormat::RPOVER().ANALITIKA = "00201";
    dormat::RPOVER().RACUN = account;
    insert(dormat::RPOVER_FM());
  }
  for (const char* account : {"160-245588-27", "205-1234567-41"}) {
    dormat::RACUNI_DEF().clear();
    dormat::RACUNI().RACUN = account;
    insert(dormat::RACUNI_FM());
  }
  if (!withSeries) return;
  dormat::SERIJE_DEF().clear();
  dormat::SERIJE().BROJ = kSeries;
  dormat::SERIJE().OPIS = "Dobavljači, decembar";
  dormat::SERIJE().DATUM = kToday;
  insert(dormat::SERIJE_FM());
}

// One user's program: the books through a connection that counts the rows the database refused
// as duplicates of a unique key, the modules' messages shown as message boxes of the scripted
// front end, the firm's data.
long gRefused = 0;
fw::ui::MessageBoxSink gBoxes;

void openProgram(testing_support::SharedDatabase& where) {
  auto db = std::make_unique<testing_support::InterposedDatabase>(where.connect());
  db->onPrepare = [](std::string_view sql, fw::Database& real) -> std::unique_ptr<fw::Statement> {
    return std::make_unique<CountingStatement>(real.prepare(sql), gRefused);
  };
  dormat::attach(std::move(db));
  tolvex::errors().setSink(&gBoxes);
  pavren::errors().setSink(&gBoxes);
  for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
  for (std::string_view t : dormat::paymentTables())
    if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&pavren::errors());
  fw::setTodayOverride(kToday);
  dormat::Globals& g = dormat::G();
  g.OP_SISTEM = "LINUX";
  g.NAZIVFIRME = "Mlekara „Šabac“ a.d.";
  g.ADRESA = "Pocerska 2";
  g.MESTO = "Šabac";
  g.RAD_GOD = 2023;
}

class MultiUserForms : public ::testing::TestWithParam<testing_support::Backend> {
 protected:
  void SetUp() override {
    // The forms keep their window positions in the settings files of the work folder.
    dir_ = fs::temp_directory_path() / ("knjige-multiuser-forms-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  fs::path dir_, previous_;
};

TEST_P(MultiUserForms, UsersSavingAtOnceGetEveryNumberOnceAndLoseNoRecord) {
  for (const Form& form : kForms) {
    for (int users : {2, 8}) {
      SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(users) + " users");
      auto where = GetParam().shared();
      if (!where) GTEST_SKIP() << GetParam().name << " is not configured";
      dormat::attach(where->connect());  // the tables are made once, before the users start
      seedBooks(form.inSeries);
      dormat::disconnect();
      ASSERT_FALSE(::testing::Test::HasFatalFailure());

      auto share = [&](int u) { return kSaves / users + (u < kSaves % users ? 1 : 0); };
      const auto reports = asPrograms(
          users, [&](int) { openProgram(*where); },
          [&](int u) -> std::string {
            for (int i = 0; i < share(u); ++i) {
              const std::string why = form.save("korisnik " + std::to_string(u) + ", zapis " + std::to_string(i));
              if (!why.empty()) return "record " + std::to_string(i) + ": " + why;
            }
            return "saved " + std::to_string(share(u)) + " refused " + std::to_string(gRefused);
          });
      int saved = 0;
      long refused = 0;
      for (std::size_t u = 0; u < reports.size(); ++u) {
        int s = 0;
        long r = 0;
        if (!reports[u].finished || std::sscanf(reports[u].text.c_str(), "saved %d refused %ld", &s, &r) != 2) {
          ADD_FAILURE() << "user " << u << ": " << reports[u].text;
          continue;
        }
        saved += s;
        refused += r;
      }

      auto db = where->connect();
      const std::string from = std::string(" FROM ") + form.table + form.range;
      auto count = [&](const std::string& what) { return fw::toInt(fw::queryValue(*db, "SELECT " + what + from)); };
      const auto rows = count("COUNT(*)");
      EXPECT_EQ(saved, kSaves);
      EXPECT_EQ(rows, kSaves) << "a record was lost or saved twice";
      EXPECT_EQ(count(std::string("COUNT(DISTINCT ") + form.number + ")"), kSaves) << "a number was saved twice";
      EXPECT_EQ(count(std::string("MAX(") + form.number + ")"), kSaves) << "the numbers have a gap";
      EXPECT_EQ(count(std::string("COUNT(DISTINCT ") + form.text + ")"), kSaves) << "a user's record is missing";
      db.reset();
      std::cout << "multi-user " << GetParam().name << ": " << users << " users, each a program of its own, " << kSaves
                << " " << form.name << ": " << rows << " rows saved, " << saved << " forms completed, " << refused
                << " numbers refused as duplicates by the database, each numbered anew by its form" << std::endl;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, MultiUserForms, ::testing::ValuesIn(testing_support::sharedBackends()),
                         testing_support::backendName);

}  // namespace
