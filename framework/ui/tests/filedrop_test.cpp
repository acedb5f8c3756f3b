// The drop list filled from a table: the items of a range in key order, what a choice sets, and a
// bound value that is no longer in the table.
#include "framework/ui/filedrop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/database.h"
#include "framework/data/filemanager.h"
#include "framework/testing/headless.h"
#include "framework/ui/binding.h"

namespace {

using namespace fw::ui;
using fw::testing::Headless;

// Row of the table the list is filled from; the text lengths match the s20 and s30 pictures in
// racunDef.
struct Racun {
  std::int32_t FIRMA = 0;
  fw::Text<20> RACUN;
  fw::Text<30> BANKA;
};
// Row being edited. Its RACUND is the variable bound to the drop list and receives a copy of an
// account number.
struct Nalog {
  std::int32_t BROJ = 0;
  fw::Text<20> RACUND;
};

// The one record buffer of the table for this thread. racunDef hands out its address, so rows
// inserted or loaded through the file manager pass through here, and tests can read the current
// row directly.
Racun& racun() {
  thread_local Racun r;
  return r;
}
Nalog& nalog() {
  thread_local Nalog n;
  return n;
}

// Both keys begin with FIRMA, so a range on the firm works in either order. PO_RACUNU is unique;
// PO_BANCI permits several accounts of a firm at one bank.
const fw::TableDef& racunDef() {
  static const fw::TableDef d = fw::TableBuilder<Racun>("TRACUN", "TRC")
                                    .field("FIRMA", &Racun::FIRMA)
                                    .field("RACUN", &Racun::RACUN, "s20")
                                    .field("BANKA", &Racun::BANKA, "s30")
                                    .key("PO_RACUNU", {"FIRMA", "RACUN"}, fw::Unique)
                                    .key("PO_BANCI", {"FIRMA", "BANKA"})
                                    .build([]() -> void* { return &racun(); });
  return d;
}
// Needed only to resolve the TDN names used by the window; the fixture does not create this table
// in the database.
const fw::TableDef& nalogDef() {
  static const fw::TableDef d = fw::TableBuilder<Nalog>("TDNALOG", "TDN")
                                    .field("BROJ", &Nalog::BROJ)
                                    .field("RACUND", &Nalog::RACUND, "s20")
                                    .build([]() -> void* { return &nalog(); });
  return d;
}

// The list is bound to a field of the order, while its columns show fields of the account table.
// The separate string control repeats the bank, to show whether the chosen row was loaded.
const WindowResource& orderWindow() {
  static const WindowResource& w = defineWindow("test$filedrop", "NALOG", "NALOG")
                                       .add(dropList("?TDN:RACUND", "TDN:RACUND", "60L~RAČUN~@s20@80L~BANKA~@s30@"))
                                       .add(string("?TRC:BANKA", "TRC:BANKA", "s30"))
                                       .add(button("?FIRMA2", "Firma &2"))
                                       .add(button("?OK", "&OK"))
                                       .done();
  return w;
}

// Read by the form's range function, so changing it affects the list at the next refill, not at
// once.
std::int32_t gFirma = 1;  // the firm whose accounts are offered

// Order form with a drop list of accounts for one firm. The flow under test is: fill the list from
// the range, match the bound value to an item, and on a choice copy the account into the order and
// load its row.
class OrderForm : public WindowManager {
 public:
  enum { Drop = 1, Banka, Firma2, Ok };
  OrderForm(fw::FileManager& fm, fw::ErrorClass& errors, fw::IniClass& settings, bool byBank = false)
      : WindowManager("UpdateTDNALOG", orderWindow(), {}, errors, settings), drop_(*this, Drop, fm, "TRC:RACUN") {
    // The order decides how the items are sorted; the range below supplies the value of its first
    // field, FIRMA.
    drop_.setOrder(racunDef().key(byBank ? "PO_BANCI" : "PO_RACUNU"));
    // A function instead of a value, so that a reset after gFirma changes picks up the new firm.
    drop_.addRange([] { return fw::Value{std::int64_t{gFirma}}; });
    // The order of these two calls is the order of the parts in an item's text: "160-3  Banka
    // Intesa".
    drop_.addField("TRC:RACUN");
    drop_.addField("TRC:BANKA");
  }
  FileDrop& drop() { return drop_; }
  int choices = 0;  // the procedure saw the choice

 protected:
  // Each case does the follow-up that its control needs.
  void takeAccepted(int control) override {
    switch (control) {
      case Drop:
        ++choices;
        // Choosing loads the account row into its buffer, but the bank string on screen is
        // refreshed by this call.
        display();
        break;
      case Firma2:
        gFirma = 2;
        // Must come after the assignment above, since it makes the list read gFirma again.
        reset();
        break;
      case Ok:
        // The window stays open if writing the controls back fails.
        if (update()) close(fw::RESP_COMPLETED);
        break;
      default:
        break;
    }
  }

 private:
  FileDrop drop_;
};

// Gives each test a new in-memory database with four accounts, three of firm 1 and one of firm 2.
class FileDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs for every test, but the resolver is registered for the whole process; the static
    // initialiser keeps it to one registration.
    static const bool resolver = [] {
      addVariableResolver([](std::string_view name) { return resolveField(name, {&racunDef(), &nalogDef()}); });
      return true;
    }();
    (void)resolver;
    orderWindow();
    gFirma = 1;
    db_ = fw::openSqlite(":memory:");
    // Set before the file manager is used below, which is given a table definition but no
    // database.
    fw::setThreadDatabase(db_.get());
    // The definition yields a sequence of statements, which are run one at a time.
    for (const auto& s : racunDef().ddl(db_->dialect())) db_->exec(s);
    fm_ = std::make_unique<fw::FileManager>(racunDef());
    fm_->setErrors(&errors_);
    // Inserted neither in account nor in bank order, so a list in insertion order would fail the
    // tests. The firm 2 row checks that the range excludes it.
    add(1, "205-1", "Komercijalna banka");
    add(2, "999-9", "Poštanska štedionica");
    add(1, "160-3", "Banka Intesa");
    add(1, "105-2", "Vojvođanska banka");
    // The inserts leave the last account in the buffer, and the thread-local order survives from
    // the previous test. Both are cleared so that no field starts with a leftover value.
    racun() = Racun{};
    nalog() = Nalog{};
  }
  // The order matters: the file manager goes first, then the thread's pointer is cleared before
  // the database it points to is destroyed. Resetting fm_ here also ends it while errors_ still
  // exists, as members declared later are destroyed earlier.
  void TearDown() override {
    fm_.reset();
    fw::setThreadDatabase(nullptr);
    db_.reset();
  }
  void add(std::int32_t firma, const char* racunText, const char* banka) {
    racun() = Racun{firma, racunText, banka};
    ASSERT_EQ(fm_->insert(), fw::Result::Ok) << sink_.lastText();
  }

  std::unique_ptr<fw::Database> db_;
  std::unique_ptr<fw::FileManager> fm_;
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

// By account the rows run 105-2, 160-3, 205-1; by bank the same rows run 160-3, 205-1, 105-2.
// 999-9 belongs to firm 2 and is in neither list.
TEST_F(FileDropTest, ItemsAreTheRangesRowsInKeyOrder) {
  struct Case {
    const char* name;
    bool byBank;
    const char* filter;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {"by account", false, "", {"105-2  Vojvođanska banka", "160-3  Banka Intesa", "205-1  Komercijalna banka"}},
      {"by bank", true, "", {"160-3  Banka Intesa", "205-1  Komercijalna banka", "105-2  Vojvođanska banka"}},
      {"filtered", false, "TRC:BANKA<>'Banka Intesa'", {"105-2  Vojvođanska banka", "205-1  Komercijalna banka"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderForm form(*fm_, errors_, settings_, c.byBank);
    // Tests the first character, so a case without a filter never calls setFilter.
    if (*c.filter) form.drop().setFilter(c.filter);
    Headless ui;
    ui.on("NALOG").check([&](Window& w) { EXPECT_EQ(w.at(OrderForm::Drop).items, c.items); }).close();
    form.run();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
}

// Chooses once by text and once by number. The first choice is item 2 in account order, the second
// is item 3, account 205-1, and each must reach takeAccepted, giving two choices.
TEST_F(FileDropTest, ChoosingAnItemSetsTheFieldAndLoadsTheRow) {
  OrderForm form(*fm_, errors_, settings_);
  Headless ui;
  ui.on("NALOG")
      .check([](Window& w) { EXPECT_EQ(w.at(OrderForm::Drop).choice, 0); })
      .chooseItem(OrderForm::Drop, "160-3  Banka Intesa")
      .check([](Window& w) {
        EXPECT_EQ(nalog().RACUND.str(), "160-3");
        EXPECT_EQ(racun().BANKA.str(), "Banka Intesa");
        EXPECT_EQ(racun().FIRMA, 1);
        EXPECT_EQ(w.at(OrderForm::Banka).screen, "Banka Intesa");  // the procedure's display
        EXPECT_EQ(w.at(OrderForm::Drop).choice, 2);
        EXPECT_EQ(w.at(OrderForm::Drop).screen, "160-3  Banka Intesa");
      })
      .chooseItem(OrderForm::Drop, 3)
      .press(OrderForm::Ok);  // the form writes its controls back: the account, not the item's text
  // The checks inside the script run during this call, between the steps around them.
  form.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(form.choices, 2);
  // The list displays account and bank together, but only the account may end up in the field.
  EXPECT_EQ(nalog().RACUND.str(), "205-1");
  EXPECT_EQ(racun().BANKA.str(), "Komercijalna banka");
  EXPECT_EQ(form.response, fw::RESP_COMPLETED);
  EXPECT_TRUE(sink_.empty()) << sink_.lastText();
}

// Positions count from 1 and 0 means that no item matches. 105-2 is the first item in account
// order; 840-0 matches none and is shown as the bare value.
TEST_F(FileDropTest, TheBoundValueSelectsItsItemAndAValueNotInTheListStillShows) {
  nalog().RACUND = "105-2";
  {
    OrderForm form(*fm_, errors_, settings_);
    Headless ui;
    ui.on("NALOG")
        .check([](Window& w) {
          EXPECT_EQ(w.at(OrderForm::Drop).choice, 1);
          EXPECT_EQ(w.at(OrderForm::Drop).screen, "105-2  Vojvođanska banka");
        })
        .close();
    form.run();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
  nalog().RACUND = "840-0";  // an account copied into the order, since removed from the table
  OrderForm form(*fm_, errors_, settings_);
  Headless ui;
  ui.on("NALOG")
      .check([](Window& w) {
        EXPECT_EQ(w.at(OrderForm::Drop).choice, 0);
        EXPECT_EQ(w.at(OrderForm::Drop).screen, "840-0");
        EXPECT_EQ(w.at(OrderForm::Drop).items.size(), 3u);
      })
      .press(OrderForm::Ok);
  form.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Pressing OK runs update, which must not blank or replace a value merely because the list lacks
  // it.
  EXPECT_EQ(nalog().RACUND.str(), "840-0") << "writing the controls back keeps the value";
  EXPECT_EQ(form.drop().current(), 0);
}

// 999-9 is an account of firm 2, so at first it shows unmatched beside the three items of firm 1.
// After the switch the list holds that single account and the unchanged bound value selects it.
TEST_F(FileDropTest, AChangedRangeRefillsTheItems) {
  nalog().RACUND = "999-9";
  OrderForm form(*fm_, errors_, settings_);
  Headless ui;
  ui.on("NALOG")
      .check([](Window& w) {
        EXPECT_EQ(w.at(OrderForm::Drop).items.size(), 3u);
        EXPECT_EQ(w.at(OrderForm::Drop).screen, "999-9");
      })
      .press(OrderForm::Firma2)
      .check([](Window& w) {
        EXPECT_EQ(w.at(OrderForm::Drop).items, (std::vector<std::string>{"999-9  Poštanska štedionica"}));
        EXPECT_EQ(w.at(OrderForm::Drop).choice, 1);
      })
      .close();
  form.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

// TDN:RACUND is a known name, but not a field of the file manager's table, so the constructor
// throws. TRC:NEMA has the right prefix yet names no field, so addField throws.
TEST_F(FileDropTest, AFieldOfAnotherTableIsRefused) {
  WindowManager owner("UpdateTDNALOG", orderWindow(), {}, errors_, settings_);
  EXPECT_THROW(FileDrop(owner, 1, *fm_, "TDN:RACUND"), std::invalid_argument);
  FileDrop drop(owner, 1, *fm_, "TRC:RACUN");
  EXPECT_THROW(drop.addField("TRC:NEMA"), std::invalid_argument);
}

}  // namespace
