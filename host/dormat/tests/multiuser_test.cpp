// Several bookkeepers on one database at once: calculation, series and order numbers allocated in
// parallel through the numbering statements and saved through the file managers, as the forms do.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/data/tests/backends.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/tables.h"

namespace {

constexpr int kNumbers = 1000;   // numbers allocated by all connections together
constexpr std::int16_t kSeries = 3;  // the series whose orders are numbered

// What a form of each kind allocates and saves.
struct Kind {
  const char* name;   // for messages
  const char* table;  // the table the numbers go into, and its number column
  const char* column;
  const char* ainc;   // the numbering table's kind
  std::optional<int> (*next)();
  fw::FileManager& (*manager)();
  void (*fill)(int number);  // the record buffer of a new row with that number
};

const Kind kKinds[] = {
    {"calculation", "KAMOBR", "BROJ", "kam", &dormat::nextCalculationNumber, &dormat::KAMOBR_FM,
     [](int n) {
       dormat::KAMOBR_DEF().clear();
       dormat::KAMOBR().BROJ = n;
       dormat::KAMOBR().SINTETIKA = "201";
       dormat::KAMOBR().ANALITIKA = "00101";
     }},
    {"series", "SERIJE", "BROJ", "otp", &dormat::nextSeriesNumber, &dormat::SERIJE_FM,
     [](int n) {
       dormat::SERIJE_DEF().clear();
       dormat::SERIJE().BROJ = static_cast<std::int16_t>(n);
       dormat::SERIJE().OPIS = "Plate";
     }},
    {"order", "VIRMANI", "RB", "otp", [] { return dormat::nextOrderNumber(kSeries); }, &dormat::VIRMANI_FM,
     [](int n) {
       dormat::VIRMANI_DEF().clear();
       dormat::VIRMANI().BROJ = kSeries;
       dormat::VIRMANI().RB = static_cast<std::int16_t>(n);
       dormat::VIRMANI().P1 = "Dobavljač";
     }},
};

// What the connections did, added up.
struct Tally {
  std::atomic<int> saved{0}, refused{0}, reported{0}, failed{0};
  std::mutex m;
  std::vector<std::string> failures;
};

// One form on a connection of its own: it opens its numbering table, then allocates and saves
// `count` numbers; a number another connection saved first is refused by the unique key, reported,
// and allocated again.
void form(testing_support::SharedDatabase& where, const Kind& kind, int count, testing_support::StartLine& start,
          Tally& tally) {
  fw::CaptureSink sink;
  fw::ErrorClass errors(&sink);
  auto fail = [&](const std::string& what) {
    ++tally.failed;
    std::lock_guard<std::mutex> l(tally.m);
    tally.failures.push_back(what + (sink.empty() ? "" : ": " + sink.lastText()));
  };
  bool attached = false;
  try {
    dormat::attach(where.connect());
    attached = true;
    dormat::AINC_FM().setErrors(&errors);
    kind.manager().setErrors(&errors);
    dormat::G().AINC_DAT = dormat::aincName(kind.ainc, true);
    start.arrive();
    if (!dormat::createAinc()) fail("the numbering table");
    for (int i = 0; i < count && tally.failed == 0; ++i) {
      for (;;) {
        const std::optional<int> n = kind.next();
        if (!n) {
          fail("the numbering statement");
          break;
        }
        kind.fill(*n);
        const std::size_t before = sink.messages.size();
        const fw::Result r = kind.manager().insert();
        if (r == fw::Result::Ok) {
          ++tally.saved;
          break;
        }
        if (r != fw::Result::Duplicate) {
          fail("saving number " + std::to_string(*n));
          break;
        }
        ++tally.refused;
        for (std::size_t k = before; k < sink.messages.size(); ++k)
          if (sink.messages[k].number == fw::msg::DuplicateKey) ++tally.reported;
      }
    }
    dormat::dropAinc();
  } catch (const std::exception& e) {
    fail(e.what());
  }
  if (!attached) start.arrive();
  dormat::AINC_FM().setErrors(&dormat::ownErrors());
  kind.manager().setErrors(&dormat::ownErrors());
  dormat::disconnect();
}

class MultiUserNumbering : public ::testing::TestWithParam<testing_support::Backend> {};

TEST_P(MultiUserNumbering, ParallelFormsSaveEveryNumberOnceAndLoseNoRow) {
  for (const Kind& kind : kKinds) {
    for (int connections : {2, 8}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(connections) + " connections");
      auto where = GetParam().shared();
      if (!where) GTEST_SKIP() << GetParam().name << " is not configured";
      dormat::attach(where->connect());  // the tables are made once, before the forms open
      dormat::disconnect();

      Tally tally;
      testing_support::StartLine start(connections);
      std::vector<std::thread> forms;
      for (int c = 0; c < connections; ++c) {
        const int count = kNumbers / connections + (c < kNumbers % connections ? 1 : 0);
        forms.emplace_back(form, std::ref(*where), std::cref(kind), count, std::ref(start), std::ref(tally));
      }
      for (auto& t : forms) t.join();
      for (const auto& f : tally.failures) ADD_FAILURE() << f;

      auto db = where->connect();
      const std::string from = std::string(" FROM ") + kind.table;
      const auto rows = fw::toInt(fw::queryValue(*db, "SELECT COUNT(*)" + from));
      const auto distinct = fw::toInt(fw::queryValue(*db, std::string("SELECT COUNT(DISTINCT ") + kind.column + ")" + from));
      const auto highest = fw::toInt(fw::queryValue(*db, std::string("SELECT MAX(") + kind.column + ")" + from));
      EXPECT_EQ(tally.saved.load(), kNumbers);
      EXPECT_EQ(rows, kNumbers) << "a row was lost or saved twice";
      EXPECT_EQ(distinct, kNumbers) << "a number was saved twice";
      EXPECT_EQ(highest, kNumbers) << "the numbers have a gap";
      EXPECT_EQ(tally.reported.load(), tally.refused.load()) << "a refused duplicate was not reported";
      db.reset();
      std::cout << "multi-user " << GetParam().name << ": " << connections << " connections, " << kNumbers << " "
                << kind.name << " numbers: " << rows << " rows saved, " << distinct << " distinct, "
                << tally.refused.load() << " refused as duplicates (" << tally.reported.load()
                << " reported, each allocated again)" << std::endl;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, MultiUserNumbering, ::testing::ValuesIn(testing_support::sharedBackends()),
                         testing_support::backendName);

}  // namespace
