// The ledger's lookup lists, opened to select, leave the pick in the record buffer.
#include <gtest/gtest.h>

#include "framework/core/keys.h"
#include "framework/testing/headless.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"

namespace {

// Checks two lookup lists through scripted headless windows: the steps are queued on the Headless
// object first, then GLOBALREQUEST is set to REQ_SELECT and the browse procedure is called. The
// outcome comes back in shared globals, GLOBALRESPONSE and the table's record buffer. Each test
// gets its own in-memory database, so the seeded rows never collide with those of another test.
class LookupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dormat::attach(fw::openSqlite(":memory:"));
    for (auto [code, name, place] : {std::tuple{"00101", "Mlekara Šabac", "Šabac"}, std::tuple{"00102", "Ćirić i sinovi", "Niš"},
                                     std::tuple{"00103", "Đokić trgovina", "Novi Sad"}}) {
      // Empties the shared buffer so that no field of the previous row carries over into this
      // insert.
      dormat::NAZIVI_DEF().clear();
      dormat::NAZIVI().ANALITIKA = code;
      dormat::NAZIVI().NAZIV1 = name;
      dormat::NAZIVI().SEDISTE = place;
      // A failed insert here makes GoogleTest skip the test body, while TearDown still runs.
      ASSERT_EQ(dormat::NAZIVI_FM().insert(), fw::Result::Ok);
    }
    for (auto [konto, naziv] : {std::pair{"201", "Kupci u zemlji"}, std::pair{"435", "Dobavljači u zemlji"}}) {
      dormat::SINTETIK_DEF().clear();
      dormat::SINTETIK().SINTETIKA = konto;
      dormat::SINTETIK().NAZIV = naziv;
      ASSERT_EQ(dormat::SINTETIK_FM().insert(), fw::Result::Ok);
    }
  }
  void TearDown() override { dormat::disconnect(); }
};

TEST_F(LookupsTest, PartnerPickedByNameAfterTypingOnTheNameTab) {
  using namespace merdal::browse_nazivi;
  fw::testing::Headless ui;
  ui.on("KOMITENTI")
      .check([](fw::ui::Window& w) {
        EXPECT_FALSE(w.at(Select).hidden);
        EXPECT_EQ(w.at(List).list.cells.at(0).at(0), "00101");
      })
      .tab(CurrentTab, TabNaziv)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(List).list.cells.at(0).at(1), "Ćirić i sinovi"); })
      .typeInList(List, "mle")
      .key(List, fw::EnterKey);
  dormat::G().GLOBALREQUEST = dormat::REQ_SELECT;
  // Seeding left 00103 in this buffer; clearing it means the values checked below have to come
  // from the pick.
  dormat::NAZIVI_DEF().clear();
  BROWSENAZIVI();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_COMPLETED);
  // "mle" in lower case finds "Mlekara Šabac", although "Ćirić i sinovi" heads the name tab.
  EXPECT_EQ(dormat::NAZIVI().ANALITIKA.str(), "00101");
  EXPECT_EQ(dormat::NAZIVI().NAZIV1.str(), "Mlekara Šabac");
}

TEST_F(LookupsTest, AccountPickedOrCancelled) {
  using namespace merdal::browse_sintetike;
  {
    fw::testing::Headless ui;
    // Of 201 and 435 only the second starts with "4".
    ui.on("SINTETIČKA KONTA").typeInList(List, "4").press(Select);
    dormat::G().GLOBALREQUEST = dormat::REQ_SELECT;
    BROWSESINTETIKESAL();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_COMPLETED);
    EXPECT_EQ(dormat::SINTETIK().SINTETIKA.str(), "435");
  }
  {
    fw::testing::Headless ui;
    ui.on("SINTETIČKA KONTA").press(Close);
    dormat::G().GLOBALREQUEST = dormat::REQ_SELECT;
    BROWSESINTETIKESAL();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_CANCELLED);
  }
}

}  // namespace
