// The engine when the database refuses a write: every write of a run is made to fail in turn,
// and each failed run leaves the old lines and totals, in the table and in the buffer, and says
// why.
#include <gtest/gtest.h>

#include "../fixture.h"
#include "framework/core/errors.h"
#include "framework/core/seams/control.h"
#include "interest/engine.h"
#include "interest/module.h"

namespace {

using testing_support::day;

class EngineFaultsTest : public testing_support::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    tolvex::errors().setSink(&sink_);
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
  }
  void TearDown() override {
    fw::seam::disarm();
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
    BooksTest::TearDown();
  }
  fw::CaptureSink sink_;
};

struct Totals {
  double kamata, glavnica;
  bool operator==(const Totals&) const = default;
};

Totals stored(std::int32_t broj) {
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = broj;
  EXPECT_EQ(dormat::KAMOBR_FM().fetch("PO_BROJU"), fw::Result::Ok);
  return {dormat::KAMOBR().KAMATA, dormat::KAMOBR().GLAVNICA};
}

TEST_F(EngineFaultsTest, EveryFailedWriteLeavesTheOldLinesAndTotals) {
  // Both methods: the conformal one writes its lines in another way.
  for (std::uint8_t konf : {0, 1}) {
    SCOPED_TRACE(konf ? "conformal" : "simple");
    TearDown();
    SetUp();
    addAnnual(1, day(1, 1, 2023), 10);
    addAnnual(1, day(15, 3, 2023), 12);
    addHeader(4, day(30, 6, 2023), konf);
    addChange(4, day(1, 2, 2023), day(15, 2, 2023), 5000, 0);
    loadHeader(4);
    ASSERT_TRUE(tolvex::computeInterest());
    const auto before = lines(4);
    const Totals old = stored(4);
    addChange(4, day(1, 4, 2023), day(1, 4, 2023), 0, 2000);  // the next run writes other lines

    long failures = 0;
    for (long n = 1;; ++n) {
      SCOPED_TRACE("write " + std::to_string(n));
      ASSERT_LT(n, 1000) << "the run never completed";
      sink_.clear();
      loadHeader(4);
      fw::seam::arm(n);
      const bool done = tolvex::computeInterest();
      const bool hit = fw::seam::injected() > 0;
      fw::seam::disarm();
      if (!hit) {
        // Past the last write: the run completes with the new lines.
        ASSERT_TRUE(done) << sink_.lastText();
        EXPECT_NE(lines(4).size(), before.size());
        break;
      }
      ++failures;
      EXPECT_FALSE(done);
      ASSERT_FALSE(sink_.empty());
      EXPECT_NE(sink_.lastText().find("database or disk is full"), std::string::npos) << sink_.lastText();
      EXPECT_EQ(dormat::KAMOBR().KAMATA, old.kamata);  // the buffer as before the run
      const auto after = lines(4);
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]);
      EXPECT_EQ(stored(4), old);
    }
    EXPECT_GE(failures, 3);  // the boundary rows, the old lines' delete, the new lines, the header
  }
}

}  // namespace
