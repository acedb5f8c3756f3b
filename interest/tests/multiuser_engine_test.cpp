// The interest engine with several users on one database: runs at the same time take turns, a
// take-over and a run of one calculation at once are each whole, and a run whose connection the
// server drops leaves the books as they were.
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "framework/core/errors.h"
#include "framework/data/tests/backends.h"
#include "interest/calculation_form.h"
#include "interest/engine.h"
#include "interest/freshness.h"
#include "interest/posting.h"
#include "interest/module.h"
#include "interposed_db.h"

using testing_support::day;

namespace {

constexpr int kRounds = 10;

class MultiUserEngine : public testing_support::BooksTest,
                        public ::testing::WithParamInterface<testing_support::Backend> {
 protected:
  void SetUp() override {
    shared_ = GetParam().shared();
    if (!shared_) GTEST_SKIP() << GetParam().name << " is not configured";
    dormat::attach(shared_->connect());
    tolvex::errors().setSink(&sink_);
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
  }
  void TearDown() override {
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
    dormat::disconnect();
    shared_.reset();
  }

  // A calculation of a year with a rate change every month, a debit and a payment or a later
  // debit every few weeks: a few dozen lines.
  static void calculation(std::int32_t broj, std::uint8_t vk) {
    addHeader(broj, day(31, 12, 2023), 0, vk);
    handChanges(broj);
  }
  static void handChanges(std::int32_t broj) {
    addChange(broj, day(5, 1, 2023), day(20, 1, 2023), 100000, 0);
    for (int m = 2; m <= 12; ++m) {
      addChange(broj, day(3, m, 2023), day(3, m, 2023), 0, 4000 + 100 * m);
      addChange(broj, day(17, m, 2023), day(27, m, 2023), 2500 + 50 * m, 0);
    }
  }
  // The card of the calculations' partner (201/00101) in the ledger: an invoice every week of
  // 2023, due a month later, and a payment of most of it three weeks after each.
  static void card() {
    for (int w = 0; w < 52; ++w) {
      const fw::DayNumber datum = day(2, 1, 2023) + 7 * w;
      posting(datum, datum + 30, 20000 + 100 * w, 0, w);
      if (w % 4 != 3) posting(datum + 21, datum + 21, 0, 15000 + 50 * w, w);
    }
  }
  static void posting(fw::DayNumber datum, fw::DayNumber valuta, double duguje, double potrazuje, int document) {
    static int recno = 0;
    dormat::SKPROMET_DEF().clear();
    auto& p = dormat::SKPROMET();
    p.SINTETIKA = "201";
    p.ANALITIKA = "00101";
    p.NALOG = "N1";
    p.VRSTAVEZE = "1";
    p.VEZA = "2" + std::to_string(10000 + document) + "001";
    p.DATUM = datum;
    p.VALUTA = valuta;
    p.DUGPOT = duguje != 0 ? "D" : "P";
    p.IZNOS = duguje != 0 ? duguje : potrazuje;
    p.DUGUJE = duguje;
    p.POTRAZUJE = potrazuje;
    p.RECNO = "K" + std::to_string(++recno);
    ASSERT_EQ(dormat::SKPROMET_FM().insert(), fw::Result::Ok);
  }
  static std::int64_t changeCount(std::int32_t broj) {
    return fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KAMPRO WHERE BROJ=?", {std::int64_t{broj}}));
  }
  static void addAccount(const char* sintetika) {
    dormat::SINTETIK_DEF().clear();
    dormat::SINTETIK().SINTETIKA = sintetika;
    ASSERT_EQ(dormat::SINTETIK_FM().insert(), fw::Result::Ok);
  }
  static void rates(std::uint8_t vk) {
    for (int m = 1; m <= 12; ++m) addAnnual(vk, day(1, m, 2023), 8 + m * 0.25);
  }

  // One user's work on a connection of its own: false when it did not do what it should (what
  // went wrong is added as a test failure); `said` is what its tables reported.
  struct User {
    std::function<void(testing_support::InterposedDatabase&)> connection;  // how it meets the database
    std::function<bool(const fw::CaptureSink& said)> work;
  };

  // The users' work at once, each on a connection of its own; false where one of them failed.
  bool runTogether(const std::vector<User>& work) {
    testing_support::StartLine start(static_cast<int>(work.size()));
    std::atomic<int> failed{0};
    std::vector<std::thread> users;
    for (const User& each : work) {
      users.emplace_back([&, user = &each] {
        fw::CaptureSink sink;  // what the tables of this connection report
        fw::ErrorClass errors(&sink);
        bool arrived = false;
        try {
          auto db = std::make_unique<testing_support::InterposedDatabase>(shared_->connect());
          if (user->connection) user->connection(*db);
          dormat::attach(std::move(db));
          for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&errors);
          start.arrive();
          arrived = true;
          if (!user->work(sink)) ++failed;
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what();
          ++failed;
        }
        if (!arrived) start.arrive();
        for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
        dormat::disconnect();
      });
    }
    for (auto& u : users) u.join();
    return failed == 0;
  }

  // A run of the engine on the calculation, as the changes list starts it.
  static User run(std::int32_t broj) {
    return {nullptr, [broj](const fw::CaptureSink& said) {
              loadHeader(broj);
              if (tolvex::computeInterest()) return true;
              ADD_FAILURE() << "the run of calculation " << broj << " failed: " << said.lastText();
              return false;
            }};
  }

  // Runs the engine on each calculation at once, each on a connection of its own.
  bool runTogether(const std::vector<std::int32_t>& calculations) {
    std::vector<User> users;
    for (std::int32_t broj : calculations) users.push_back(run(broj));
    return runTogether(users);
  }

  // What the module says, from whichever thread says it.
  struct SharedSink : fw::CaptureSink {
    void show(const fw::Message& m) override {
      std::lock_guard<std::mutex> l(mutex);
      CaptureSink::show(m);
    }
    std::mutex mutex;
  };

  std::unique_ptr<testing_support::SharedDatabase> shared_;
  SharedSink sink_;
};

TEST_P(MultiUserEngine, RunsAtTheSameTimeLeaveTheLinesOfOneCompleteRun) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> runs;  // calculations run at once, one per connection
    std::uint8_t vk;
  };
  // The second case's rate type is new: both runs add its boundary rates at once.
  const Case cases[] = {{"two runs of one calculation", {11, 11}, 1}, {"two calculations of a new rate type", {21, 22}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rates(c.vk);
    for (std::int32_t broj : c.runs) {
      dormat::KAMOBR_DEF().clear();
      dormat::KAMOBR().BROJ = broj;
      if (dormat::KAMOBR_FM().tryFetch("PO_BROJU") == fw::Result::NotFound) calculation(broj, c.vk);
    }
    // What one run alone writes, from a run on this connection.
    std::map<std::int32_t, std::vector<dormat::KamstaRecord>> alone;
    int completed = 0;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(runTogether(c.runs));
      completed += static_cast<int>(c.runs.size());
      for (std::int32_t broj : c.runs) {
        const auto got = lines(broj);
        if (!alone.count(broj)) {
          loadHeader(broj);
          ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
          alone[broj] = lines(broj);
          ASSERT_FALSE(alone[broj].empty());
        }
        EXPECT_TRUE(got == alone[broj]) << "calculation " << broj << ": " << got.size()
                                        << " lines where one run writes " << alone[broj].size();
      }
    }
    // The boundary rates exist once, whoever added them.
    EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KSTOPE WHERE VK=? AND G_STOPA=0",
                                       {static_cast<std::int64_t>(c.vk)})),
              2);
    std::cout << "multi-user " << GetParam().name << ": " << c.runs.size() << " connections, " << kRounds
              << " rounds of " << c.what << " at once: " << completed << " engine runs completed, after each round "
              << alone.begin()->second.size() << " lines, those of one run" << std::endl;
  }
}

// One user takes the whole card over into a calculation while another runs the engine on it: the
// take-over is whole or nothing, and the lines and totals afterwards are those of one complete run
// over the changes as they stood before the take-over or after it, never over a part of them.
TEST_P(MultiUserEngine, ATakeOverAndARunOfOneCalculationAtOnceAreEachWhole) {
  constexpr std::int32_t kBroj = 31;
  const fw::DayNumber from = day(1, 1, 2023);
  struct Case {
    const char* what;
    bool fails;  // the take-over's second statement fails: nothing may be taken
  };
  const Case cases[] = {{"a take-over that completes", false}, {"a take-over whose second statement fails", true}};
  rates(1);
  calculation(kBroj, 1);
  card();
  const std::int64_t hand = changeCount(kBroj);

  // What one run alone writes over the changes before the take-over and after it.
  struct Result {
    std::vector<dormat::KamstaRecord> lines;
    double kamata, glavnica;
  };
  auto computed = [&] {
    loadHeader(kBroj);
    EXPECT_TRUE(tolvex::computeInterest()) << sink_.lastText();
    loadHeader(kBroj);
    return Result{lines(kBroj), dormat::KAMOBR().KAMATA, dormat::KAMOBR().GLAVNICA};
  };
  auto handOnly = [&] {
    fw::execute(fw::threadDatabase(), "DELETE FROM KAMPRO WHERE BROJ=?", {std::int64_t{kBroj}});
    handChanges(kBroj);
  };
  const Result before = computed();
  loadHeader(kBroj);
  ASSERT_TRUE(tolvex::takeOverCard(from)) << sink_.lastText();
  const std::int64_t taken = changeCount(kBroj) - hand;
  ASSERT_GT(taken, 50);
  const Result after = computed();
  ASSERT_NE(after.lines.size(), before.lines.size());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int sawBefore = 0, sawAfter = 0, whole = 0;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(round);
      handOnly();
      computed();
      sink_.clear();
      const User takeOver{[&](testing_support::InterposedDatabase& db) {
                            if (!c.fails) return;
                            db.onPrepare = [](std::string_view sql, fw::Database&) -> std::unique_ptr<fw::Statement> {
                              if (sql.find("POTRAZUJE<>0") != std::string_view::npos)
                                throw fw::DbError(23514, "23514", "the credits refused");
                              return nullptr;
                            };
                          },
                          [&](const fw::CaptureSink&) {
                            // Later from round to round, so the run comes first in some of them.
                            std::this_thread::sleep_for(std::chrono::microseconds(500 * round));
                            loadHeader(kBroj);
                            const bool done = tolvex::takeOverCard(from);
                            EXPECT_EQ(done, !c.fails);
                            return done == !c.fails;
                          }};
      ASSERT_TRUE(runTogether({takeOver, run(kBroj)}));

      EXPECT_EQ(changeCount(kBroj), hand + (c.fails ? 0 : taken)) << "a part of the take-over was kept";
      if (c.fails) {
        ASSERT_FALSE(sink_.empty());
        EXPECT_NE(sink_.lastText().find("Nijedna stavka nije preuzeta"), std::string::npos) << sink_.lastText();
      } else {
        EXPECT_TRUE(sink_.empty()) << sink_.lastText();
      }
      loadHeader(kBroj);
      const Result got{lines(kBroj), dormat::KAMOBR().KAMATA, dormat::KAMOBR().GLAVNICA};
      const bool isBefore = got.lines == before.lines && got.kamata == before.kamata && got.glavnica == before.glavnica;
      const bool isAfter = got.lines == after.lines && got.kamata == after.kamata && got.glavnica == after.glavnica;
      EXPECT_TRUE(isBefore || (isAfter && !c.fails))
          << got.lines.size() << " lines, interest " << got.kamata << ": neither one run before the take-over ("
          << before.lines.size() << " lines) nor one after it (" << after.lines.size() << ")";
      sawBefore += isBefore;
      sawAfter += isAfter;
      whole += isBefore || isAfter;
    }
    std::cout << "multi-user " << GetParam().name << ": 2 connections, " << kRounds << " rounds of " << c.what
              << " and an engine run of the same calculation at once: " << kRounds << " take-overs "
              << (c.fails ? "refused whole, no change kept" : "whole (" + std::to_string(taken) + " changes each)")
              << ", " << whole << " runs whole (" << sawBefore << " over the changes before the take-over, " << sawAfter
              << " after it)" << std::endl;
  }
}

// A calculation that another user deleted after it was saved takes nothing over: its changes
// would otherwise wait for the next calculation of that number.
TEST_P(MultiUserEngine, ATakeOverIntoACalculationDeletedMeanwhileTakesNothing) {
  rates(1);
  card();
  addHeader(41, day(31, 12, 2023));
  loadHeader(41);
  fw::execute(fw::threadDatabase(), "DELETE FROM KAMOBR WHERE BROJ=41");
  sink_.clear();
  EXPECT_FALSE(tolvex::takeOverCard(day(1, 1, 2023)));
  EXPECT_EQ(changeCount(41), 0);
  ASSERT_FALSE(sink_.empty());
  EXPECT_EQ(sink_.lastText(), "Obračun 00041 više ne postoji: stavke nisu preuzete.");
}

// The server drops the connection of a run when the run has written three of its lines: the run
// is reported as failed, the books keep the old lines and totals, and the next action of the same
// connection object works on a new connection.
TEST_P(MultiUserEngine, AConnectionDroppedInTheMiddleOfARunLeavesTheOldState) {
  if (GetParam().name != "postgresql") GTEST_SKIP() << "needs a server that can drop a connection";
  fw::Database& db = fw::threadDatabase();
  rates(1);
  calculation(5, 1);
  loadHeader(5);
  ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
  const auto before = lines(5);
  loadHeader(5);
  const double kamata = dormat::KAMOBR().KAMATA, glavnica = dormat::KAMOBR().GLAVNICA;
  ASSERT_GT(before.size(), 3u);

  addChange(5, day(1, 6, 2023), day(1, 6, 2023), 0, 30000);  // the next run would write other lines
  db.exec("CREATE FUNCTION drop_the_connection() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
          "IF (SELECT COUNT(*) FROM KAMSTA WHERE BROJ=NEW.BROJ) >= 3 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
          "END IF; RETURN NEW; END$$");
  db.exec("CREATE TRIGGER drop_the_connection BEFORE INSERT ON KAMSTA FOR EACH ROW EXECUTE FUNCTION drop_the_connection()");
  const auto first = fw::toInt(fw::queryValue(db, "SELECT pg_backend_pid()"));
  loadHeader(5);
  sink_.clear();
  EXPECT_FALSE(tolvex::computeInterest());
  ASSERT_FALSE(sink_.empty());
  EXPECT_NE(sink_.lastText().find("Veza sa bazom podataka je prekinuta"), std::string::npos) << sink_.lastText();

  // The next action connects anew; what the run had written is gone with its transaction.
  db.exec("DROP TRIGGER drop_the_connection ON KAMSTA");
  EXPECT_NE(fw::toInt(fw::queryValue(db, "SELECT pg_backend_pid()")), first);
  EXPECT_EQ(lines(5), before);
  loadHeader(5);
  EXPECT_EQ(dormat::KAMOBR().KAMATA, kamata);
  EXPECT_EQ(dormat::KAMOBR().GLAVNICA, glavnica);
  sink_.clear();
  ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
  EXPECT_NE(lines(5), before);
}

// Two users post one calculation at the same moment: one posting is made, the other is refused
// naming it; a storno and a posting at once leave the ledger with one or the other, whole; the
// ledger balances after every round.
TEST_P(MultiUserEngine, TwoPostingsOfOneCalculationAtOnceMakeOne) {
  rates(1);
  calculation(51, 1);
  loadHeader(51);
  dormat::KAMOBR().KNJIZI = 1;
  dormat::KAMOBR().SINPRI = "662";
  ASSERT_EQ(dormat::KAMOBR_FM().update(), fw::Result::Ok);
  addAccount("662");
  loadHeader(51);
  ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
  auto posting = [](bool reverse) {
    return User{nullptr, [reverse](const fw::CaptureSink&) {
                  loadHeader(51);
                  tolvex::post(reverse);  // refused or done: both are the outcome of the race
                  return true;
                }};
  };
  auto standingRows = [] {
    return fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM SKPROMET WHERE RECNO LIKE 'KZ00051-%'"));
  };
  int refusals = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    sink_.clear();
    const std::int64_t before = standingRows();
    ASSERT_TRUE(runTogether({posting(false), posting(false)}));
    EXPECT_EQ(standingRows(), before + 2) << "one posting, two rows";
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_NE(sink_.lastText().find("je već proknjižen"), std::string::npos) << sink_.lastText();
    ++refusals;
    EXPECT_NEAR(fw::toReal(fw::queryValue(fw::threadDatabase(), "SELECT SUM(DUGUJE)-SUM(POTRAZUJE) FROM SKPROMET")), 0, 1e-6);
    // A run at the same moment as the storno: the run is refused while the posting stands, or
    // runs after the storno.
    sink_.clear();
    ASSERT_TRUE(runTogether({posting(true), {nullptr, [](const fw::CaptureSink&) {
                                               loadHeader(51);
                                               tolvex::computeInterest();
                                               return true;
                                             }}}));
    loadHeader(51);
    EXPECT_EQ(dormat::KAMOBR().PROKNJIZEN, 0);
    EXPECT_EQ(standingRows(), before + 4);
    for (const auto& m : sink_.messages) EXPECT_NE(m.text.find("je proknjižen: ponovo se računa"), std::string::npos) << m.text;
    EXPECT_NEAR(fw::toReal(fw::queryValue(fw::threadDatabase(), "SELECT SUM(DUGUJE)-SUM(POTRAZUJE) FROM SKPROMET")), 0, 1e-6);
  }
  std::cout << "multi-user " << GetParam().name << ": 2 connections, " << kRounds
            << " rounds of two postings of one calculation at once: " << kRounds << " postings made, " << refusals
            << " refused naming the first" << std::endl;
}

// One user runs the engine while another adds a change to the calculation: afterwards the
// calculation is either current, with the lines of a run over the changes as they stand, or
// marked as changed since its run; never current with lines of other changes.
TEST_P(MultiUserEngine, AChangeDuringARunLeavesTheCalculationCurrentOrMarked) {
  rates(1);
  calculation(61, 1);
  loadHeader(61);
  ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
  int current = 0, marked = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const User change{nullptr, [round](const fw::CaptureSink&) {
                        std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
                        addChange(61, day(1, 11, 2023) + round, day(1, 11, 2023) + round, 0, 10 + round);
                        return true;
                      }};
    ASSERT_TRUE(runTogether({run(61), change}));
    loadHeader(61);
    const tolvex::CalculationState state = tolvex::calculationState(dormat::KAMOBR());
    const auto got = lines(61);
    loadHeader(61);
    ASSERT_TRUE(tolvex::computeInterest()) << sink_.lastText();
    if (state.current()) {
      ++current;
      EXPECT_EQ(got, lines(61)) << "marked current with lines its changes do not give";
    } else {
      ++marked;
      EXPECT_EQ(state.changed, "promene");
    }
  }
  std::cout << "multi-user " << GetParam().name << ": 2 connections, " << kRounds
            << " rounds of a run and a new change of the same calculation at once: " << current
            << " current with the lines of its changes, " << marked << " marked as changed since the run" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Backends, MultiUserEngine, ::testing::ValuesIn(testing_support::sharedBackends()),
                         testing_support::backendName);

}  // namespace
