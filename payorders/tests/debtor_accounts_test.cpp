// The firm's own accounts: the list edited in place, its modes, and the account form.
#include "payorders/debtor_accounts.h"

#include "framework/core/keys.h"
#include "payorders/tests/fixture.h"

namespace {

using namespace pavren_test;
namespace bd = pavren::browse_duz_racuni;
namespace ud = pavren::unos_duz_racuna;
using fw::ui::BtnNo;
using fw::ui::BtnYes;
using Rows = std::vector<std::string>;

using DebtorAccountsTest = PayOrdersTest;

// Reads the RACUNI table itself, past the windows, so a test sees what was stored and not what a
// list still shows. The order by RACUN keeps the expected rows independent of the order of entry.
std::vector<std::string> accounts() {
  std::vector<std::string> out;
  auto st = fw::threadDatabase().prepare("SELECT RACUN FROM RACUNI ORDER BY RACUN");
  while (st->step()) out.push_back(fw::toText(st->column(0)));
  return out;
}

// The steps are queued on ui first and played once BROWSEDUZRACUNI opens the list, so each check
// sees the list as it stands at that step.
TEST_F(DebtorAccountsTest, AccountsAreAddedChangedAndDeletedInTheList) {
  fw::testing::Headless ui;
  ui.on("LISTA TEKUCIH RACUNA").check([](fw::ui::Window& w) {
    EXPECT_TRUE(w.at(bd::List).list.cells.empty());
    EXPECT_TRUE(w.at(bd::Select).hidden);
  });
  ui.key(bd::List, fw::InsertKey).editCell(bd::List, 1, "205-1234567-41").key(bd::List, fw::EnterKey);
  ui.key(bd::List, fw::InsertKey).editCell(bd::List, 1, "160-245588-27").key(bd::List, fw::EnterKey);
  // A wrong control number: corrected in the row before it is written.
  ui.key(bd::List, fw::InsertKey).editCell(bd::List, 1, "340-11002233-04").key(bd::List, fw::EnterKey).answer(BtnNo);
  // No to the question about control number 04 leaves the row open for editing, so only its text
  // is typed again before Enter writes it.
  ui.editCell(bd::List, 1, "340-11002233-03").key(bd::List, fw::EnterKey);
  ui.check([](fw::ui::Window& w) {
    EXPECT_EQ(column(w, bd::List, 0), (Rows{"160-245588-27", "205-1234567-41", "340-11002233-03"}));  // by account
  });
  // Rows are picked by their sorted place. Row 1 is 160-245588-27 and stays first as
  // 160-245589-24, so row 2 is still 205-1234567-41, the one deleted.
  ui.pick(bd::List, 1).key(bd::List, fw::EnterKey).editCell(bd::List, 1, "160-245589-24").key(bd::List, fw::EnterKey);
  ui.pick(bd::List, 2).key(bd::List, fw::DeleteKey).answer(BtnYes);
  ui.close();
  BROWSEDUZRACUNI();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(accounts(), (Rows{"160-245589-24", "340-11002233-03"}));
  // One message is the question about the control number, the other the one before the deletion.
  ASSERT_EQ(ui.messages.size(), 2u) << ui.report();
  EXPECT_NE(ui.messages[0].text.find("Kontrolni broj računa „340-11002233-04“ nije ispravan: po banci i broju računa treba "
                                     "da bude 03."),
            std::string::npos)
      << ui.messages[0].text;
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
}

TEST_F(DebtorAccountsTest, TheModesOfTheList) {
  addOwnAccount("160-245588-27");
  struct Case {
    const char* name;
    std::uint8_t request;
    bool updates;
    std::uint8_t closed;
  };
  // Closing the list counts as completed except in select mode, where leaving without a choice is
  // a cancel.
  const Case cases[] = {{"browse", fw::REQ_NONE, true, fw::RESP_COMPLETED},
                        {"select", fw::REQ_SELECT, true, fw::RESP_CANCELLED},
                        {"view", fw::REQ_VIEW, false, fw::RESP_COMPLETED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    ui.on("BrowseDuzRacuni").check([&](fw::ui::Window& w) {
      const Rows items = popupTexts(w, bd::List);
      EXPECT_EQ(std::find(items.begin(), items.end(), "&Insert") != items.end(), c.updates);
      EXPECT_EQ(w.at(bd::Select).hidden, c.request != fw::REQ_SELECT);
    });
    ui.key(bd::List, fw::InsertKey).check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(bd::List).list.editRow >= 0, c.updates); });
    // Esc drops the new row unsaved, which the last check of the loop relies on: the table must
    // still hold one account. In view mode Insert opened no row, so there is nothing to leave.
    if (c.updates) ui.key(bd::List, fw::EscKey);
    ui.close();
    request(c.request);
    BROWSEDUZRACUNI();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), c.closed);
    EXPECT_EQ(accounts(), (Rows{"160-245588-27"}));
  }
}

TEST_F(DebtorAccountsTest, TheAccountForm) {
  struct Case {
    std::uint8_t request;
    const char* title;
  };
  // Both forms are cancelled, so neither may store a row; the single account expected at the end
  // of the test proves it.
  for (const Case& c : {Case{fw::REQ_INSERT, "Adding a RACUNI Record"}, Case{fw::REQ_VIEW, "View Record"}}) {
    fw::testing::Headless ui;
    ui.on("UnosDuzRacuna").check([&](fw::ui::Window& w) { EXPECT_EQ(w.title, c.title); }).press(ud::Cancel);
    request(c.request);
    UNOSDUZRACUNA();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
  fw::testing::Headless ui;
  // Yes keeps the account in spite of the question, where No in the list went back to editing.
  ui.on("Adding a RACUNI Record").type(ud::Racun, "908-10001-87").press(ud::Ok).answer(BtnYes);
  request(fw::REQ_INSERT);
  UNOSDUZRACUNA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
  EXPECT_EQ(accounts(), (Rows{"908-10001-87"}));  // kept although its control number is wrong
  ASSERT_EQ(ui.messages.size(), 1u);
}

}  // namespace
