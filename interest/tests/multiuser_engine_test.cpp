// The interest engine with several users on one database: runs at the same time take turns, and a
// run whose connection the server drops leaves the books as they were.
#include <atomic>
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
#include "interest/engine.h"
#include "interest/module.h"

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
    addChange(broj, day(5, 1, 2023), day(20, 1, 2023), 100000, 0);
    for (int m = 2; m <= 12; ++m) {
      addChange(broj, day(3, m, 2023), day(3, m, 2023), 0, 4000 + 100 * m);
      addChange(broj, day(17, m, 2023), day(27, m, 2023), 2500 + 50 * m, 0);
    }
  }
  static void rates(std::uint8_t vk) {
    for (int m = 1; m <= 12; ++m) addAnnual(vk, day(1, m, 2023), 8 + m * 0.25);
  }

  // Runs the engine on each calculation at once, each on a connection of its own; false where a
  // run failed (its message is added as a test failure).
  bool runTogether(const std::vector<std::int32_t>& calculations) {
    testing_support::StartLine start(static_cast<int>(calculations.size()));
    std::atomic<int> failed{0};
    std::vector<std::thread> users;
    for (std::int32_t broj : calculations) {
      users.emplace_back([&, broj] {
        fw::CaptureSink sink;  // what the tables of this connection report
        fw::ErrorClass errors(&sink);
        bool arrived = false;
        try {
          dormat::attach(shared_->connect());
          for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&errors);
          loadHeader(broj);
          start.arrive();
          arrived = true;
          if (!tolvex::computeInterest()) {
            ++failed;
            ADD_FAILURE() << "the run of calculation " << broj << " failed: " << sink.lastText();
          }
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

  std::unique_ptr<testing_support::SharedDatabase> shared_;
  fw::CaptureSink sink_;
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

INSTANTIATE_TEST_SUITE_P(Backends, MultiUserEngine, ::testing::ValuesIn(testing_support::sharedBackends()),
                         testing_support::backendName);

}  // namespace
