/*
 * Checks how a module frame connects a module's error object, settings and tables to a host, and
 * how it passes init and kill on to a sibling module. The lifecycle tests build a local
 * ModuleFrame with two recording functions as the sibling, then read gLog to see what reached
 * them. The remaining tests cover error routing for both modules' table lists, the answer of
 * procedures not yet available, and the state the loaded modules start in.
 */
#include "fixture.h"
#include "framework/core/errors.h"
#include "framework/core/keys.h"
#include "host/dormat/globals.h"
#include "host/dormat/module_frame.h"
#include "host/merdal/merdal.h"
#include "interest/module.h"
#include "payorders/module.h"

namespace {

// The pointers start at address 1, which is neither null nor a real object and is never
// dereferenced. A null found here later therefore proves that siblingInit ran and was handed null.
struct SiblingLog {
  int inits = 0, kills = 0;
  fw::ErrorClass* errors = reinterpret_cast<fw::ErrorClass*>(1);
  fw::IniClass* settings = reinterpret_cast<fw::IniClass*>(1);
};
// The sibling functions take no context argument, so they record into this shared object. SetUp
// replaces it before each test, which lets the tests expect exact counts such as one init.
SiblingLog gLog;
void siblingInit(fw::ErrorClass* e, fw::IniClass* s) {
  ++gLog.inits;
  gLog.errors = e;
  gLog.settings = s;
}
void siblingKill() { ++gLog.kills; }

class FrameTest : public testing_support::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    gLog = SiblingLog{};
  }
};

TEST_F(FrameTest, InitWithTwoNullsKeepsTheOwnObjectsAndPassesNulls) {
  dormat::ModuleFrame f(".\\test.INI", dormat::interestTables(), &siblingInit, &siblingKill);
  // Taken before init, so the comparison below shows that a null host leaves the frame's own error
  // object in place.
  fw::ErrorClass* own = &f.errors();
  f.init(nullptr, nullptr);
  EXPECT_EQ(&f.errors(), own);
  EXPECT_EQ(f.settings().path(), "./test.INI");
  EXPECT_EQ(gLog.inits, 1);
  EXPECT_EQ(gLog.errors, nullptr);
  EXPECT_EQ(gLog.settings, nullptr);
  EXPECT_EQ(dormat::KAMOBR_FM().errors(), own);  // table errors still routed, through the own object
}

TEST_F(FrameTest, SecondInitAndKillDoNothing) {
  dormat::ModuleFrame f("x.INI", dormat::interestTables(), &siblingInit, &siblingKill);
  fw::ErrorClass first, second;
  f.init(&first, nullptr);
  // A different host on purpose: had the second init taken effect, errors() would return second
  // instead of first.
  f.init(&second, nullptr);
  EXPECT_EQ(&f.errors(), &first);
  EXPECT_EQ(gLog.inits, 1);
  f.kill();
  f.kill();
  EXPECT_EQ(gLog.kills, 1);
}

TEST_F(FrameTest, KillBeforeInitReleasesTheSiblingAndInitStillWorks) {
  dormat::ModuleFrame f("x.INI", dormat::interestTables(), &siblingInit, &siblingKill);
  // The sibling's kill runs even without an earlier init, and it must not use up the one init the
  // frame accepts afterwards.
  f.kill();
  EXPECT_EQ(gLog.kills, 1);
  EXPECT_FALSE(f.initialised());
  fw::ErrorClass host;
  f.init(&host, nullptr);
  EXPECT_TRUE(f.initialised());
  EXPECT_EQ(&f.errors(), &host);
}

TEST_F(FrameTest, EveryTableOfBothModulesReportsThroughTheHostsErrorObject) {
  struct ModuleCase {
    const std::vector<std::string_view>& tables;
    std::size_t count;
  };
  // The sizes are pinned, so adding or removing a table in either list means changing 91 or 100
  // here too.
  for (const ModuleCase& m : {ModuleCase{dormat::interestTables(), 91}, ModuleCase{dormat::paymentTables(), 100}}) {
    ASSERT_EQ(m.tables.size(), m.count);
    dormat::ModuleFrame f("x.INI", m.tables);
    fw::CaptureSink sink;
    fw::ErrorClass host(&sink);
    f.init(&host, nullptr);
    for (std::string_view t : m.tables) {
      ASSERT_NE(dormat::fileManager(t), nullptr) << t;
      EXPECT_EQ(dormat::fileManager(t)->errors(), &host) << t;
    }
  }
  // A refused duplicate on one of them reaches the host's sink, in the words of the table's key.
  dormat::ModuleFrame f("x.INI", dormat::interestTables());
  fw::CaptureSink sink;
  fw::ErrorClass host(&sink);
  host.setProcedureName("UpdateVKAM");
  f.init(&host, nullptr);
  dormat::VKAM().VK = 3;
  ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
  // The buffer still holds VK 3, so the second insert repeats the key. Only this refusal is
  // reported, hence one message, with the key shown as 03.
  EXPECT_EQ(dormat::VKAM_FM().insert(), fw::Result::Duplicate);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].procedure, "UpdateVKAM");
  EXPECT_EQ(sink.lastText(), "Vrsta kamatne stope 03 već postoji.");
}

// Only the payment list is examined; the interest list is not read for comparison.
TEST_F(FrameTest, PaymentOrderTablesDifferFromTheInterestSetAsListed) {
  const auto& p = dormat::paymentTables();
  for (const char* gone : {"ANALITIK", "BKPROMET", "GKPROMET", "IZVODI", "KSTOPE", "NALOZI", "OSTAVKE", "STANJA"})
    EXPECT_EQ(std::find(p.begin(), p.end(), gone), p.end()) << gone;
  for (const char* added : {"EXPORT", "OBRACUNI", "RPOVER", "SERIJE", "VIRMANI", "POVERIOC"})
    EXPECT_NE(std::find(p.begin(), p.end(), added), p.end()) << added;
}

// The answer of a procedure the menus name before it is written: message 30 with its name.
TEST_F(FrameTest, ProceduresNotYetAvailableCancelAndChangeNoData) {
  fw::CaptureSink sink;
  tolvex::errors().setSink(&sink);
  addHeader(1, testing_support::day(1, 1, 2023));
  auto count = [] { return fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KAMOBR")); };
  for (const char* name : {"IspisOpomeneKAM", "UtuzenjeKAM"}) {
    sink.clear();
    // Response and pending key are both given values that differ from the expected 2 and 0, so the
    // checks pass only if notAvailable sets them itself.
    dormat::G().GLOBALRESPONSE = 0;
    fw::setPendingKey(fw::CtrlH);
    tolvex::notAvailable(name);
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, 2);
    EXPECT_EQ(fw::pendingKey(), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].number, fw::msg::NotAvailable);
    EXPECT_EQ(sink.messages[0].procedure, name);
    EXPECT_NE(sink.lastText().find(name), std::string::npos);
  }
  EXPECT_EQ(count(), 1);
  tolvex::errors().setSink(nullptr);
}

TEST_F(FrameTest, TheLoadedModulesStartWithTheirOwnObjects) {
  EXPECT_EQ(tolvex::settings().path(), "./tolvex.INI");
  EXPECT_EQ(pavren::settings().path(), "./pavren.INI");
  EXPECT_TRUE(tolvex::chosen().IZB_VRSTAVEZE.empty());
  EXPECT_TRUE(tolvex::chosen().IZB_VEZA.empty());
}

}  // namespace
