// Lists over a view: paging, locators, header sorting, popup mirrors, computed columns, totals,
// reset fields, list layouts and editing in place, on a table and a window of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <numeric>

#include "framework/core/keys.h"
#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"

namespace {

using namespace fw::ui;

// The row type behind the test table. Tests fill it by position, as in Item{id, name, amount,
// group}, so the order of the members matters; a value left out, such as DAY in add(), stays 0.
struct Item {
  std::int32_t ID = 0;
  fw::Text<20> NAME;
  double AMOUNT = 0;
  std::int32_t GROUP = 0;
  std::int32_t DAY = 0;
};
// One buffer per thread. The table definition below hands out its address, so the file manager and
// the list work on the same record that the tests fill before an insert and read after a fetch.
Item& itemBuf() {
  thread_local Item i;
  return i;
}
// Built on the first call and shared by all the tests. PO_ID is unique, which is what refuses the
// duplicate number in the editing test. PO_GROUP and PO_DAY put the field that is ranged or
// searched first and use ID to order the rows within it.
const fw::TableDef& itemDef() {
  static const fw::TableDef d = fw::TableBuilder<Item>("TITEM", "TIT")
                                    .field("ID", &Item::ID, "n_4")
                                    .field("NAME", &Item::NAME, "s20")
                                    .field("AMOUNT", &Item::AMOUNT, "n-12.2")
                                    .field("GROUP", &Item::GROUP)
                                    .date("DAY", &Item::DAY)
                                    .key("PO_ID", {"ID"}, fw::Unique)
                                    .key("PO_NAME", {"NAME"}, fw::Duplicates, true)
                                    .key("PO_GROUP", {"GROUP", "ID"})
                                    .key("PO_DAY", {"DAY", "ID"})
                                    .build([]() -> void* { return &itemBuf(); });
  return d;
}

// The controls of the list window, in the order it declares them.
enum ListControl { List = 1, Akcija, Insert, Change, Delete, Total, Close };

const WindowResource& listWindow() {
  static const WindowResource& w =
      defineWindow("test$browse", "L1", "LISTA")
          .local("TOTAL", fw::FieldType::Real)
          .local("MARK", fw::FieldType::Text, 1)
          .add(list("?BROWSE:1", "30R|M~ID~@n_4@80L(2)|M~NAZIV~@s20@60R(2)|M~IZNOS~@n-12.2@12L|MI~Z~@s1@")
                   .withPopup({{"AKCIJA", Akcija}}))                     // 1
          .add(button("?AKCIJA", "AKCIJA"))                         // 2
          .add(button("?INSERT", "&Insert").hidden())               // 3
          .add(button("?CHANGE", "&Change").hidden())               // 4
          .add(button("?DELETE", "&Delete").hidden())               // 5
          .add(string("?TOTAL", "TOTAL", "n-14.2"))                 // 6
          .add(button("?CLOSE", "&Close").hidden())                 // 7
          .done();
  return w;
}

// Owned by the test and passed to the window by reference, so it can be read once execute() has
// returned.
struct Log {
  std::vector<int> accepted;
};

// A form over the same table, and a list that inserts, changes and deletes through it.
const WindowResource& itemFormWindow() {
  static const WindowResource& w = defineWindow("test$browse", "F1", "STAVKA")
                                       .add(entry("?TIT:ID", "TIT:ID", "n_4"))       // 1
                                       .add(entry("?TIT:NAME", "TIT:NAME", "s20"))   // 2
                                       .add(button("?OK", "&OK"))                    // 3
                                       .add(button("?CANCEL", "&Cancel"))            // 4
                                       .done();
  return w;
}

class ItemForm : public FormManager {
 public:
  // Follows the order of add() in itemFormWindow(), from 1. The test scripts use these numbers
  // too, to type into the entries and press the buttons.
  enum { Id = 1, Name, Ok, Cancel };
  ItemForm(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm)
      : FormManager("ItemForm", itemFormWindow(), {}, e, s, fm, Ok, Cancel, TitleStyle::Record) {
    // The function-local static runs the registration once per process. A form is built for each
    // insert or change, and without the static each of them would add another resolver for the
    // same names.
    static const bool resolved = [] {
      addVariableResolver([](std::string_view name) { return resolveField(name, {&itemDef()}); });
      return true;
    }();
    (void)resolved;
  }
};

// The number of the list's update procedure, the item's form.
constexpr int kItemForm = 1;

class FormListWindow : public WindowManager {
 public:
  FormListWindow(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm)
      : WindowManager("FormListWindow", listWindow(), {}, e, s), brw_(*this, List, fm), e_(e), s_(s), fm_(fm) {
    brw_.addSortOrder(itemDef().key("PO_ID"), Locator::Step);
    for (const char* f : {"TIT:ID", "TIT:NAME", "TIT:AMOUNT", "MARK"}) brw_.addField(f);
    brw_.setUpdate(kItemForm, Insert, Change, Delete);
    brw_.setClose(Close);
  }

 protected:
  void callProcedure(int number) override {
    if (number == kItemForm) ItemForm(e_, s_, fm_).execute();
  }

 private:
  BrowseClass brw_;
  fw::ErrorClass& e_;
  fw::IniClass& s_;
  fw::FileManager& fm_;
};

class ListWindow : public WindowManager {
 public:
  ListWindow(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm, Log& log, bool inPlace, int group = 0)
      : WindowManager("ListWindow", listWindow(), {}, e, s), brw_(*this, List, fm), log_(log), group_(group) {
    listWindow();
    // Group 0 means no range. Only then are there two sort orders, 1 by ID and 2 by name, which is
    // the numbering setSort(2) relies on.
    if (group_) {
      brw_.addSortOrder(itemDef().key("PO_GROUP"), Locator::Step);
      // Supplies the value for GROUP, the leading field of PO_GROUP. The lambda reads group_
      // through this when it is called, not when it is added.
      brw_.addRange([this] { return fw::Value{std::int64_t{group_}}; });
    } else {
      brw_.addSortOrder(itemDef().key("PO_ID"), Locator::Step);
      brw_.addSortOrder(itemDef().key("PO_NAME"), Locator::Incremental);
    }
    for (const char* f : {"TIT:ID", "TIT:NAME", "TIT:AMOUNT", "MARK"}) brw_.addField(f);
    // With no rows, this disables the AKCIJA button and, with it, the popup item that mirrors it.
    brw_.disableWhenEmpty({Akcija});
    brw_.setClose(Close);
    brw_.setLayouts("test");
    if (inPlace) brw_.setEditInPlace(Insert, Change, Delete);
    // Sets up what the fourth column shows for the row in the buffer: MARK is a single blank and
    // the icon depends on the amount. An amount of 500 gives icon 1; 10 gives 0, and so does
    // exactly 100.
    brw_.onRow = [this] {
      local("MARK") = std::string(" ");
      brw_.setIcon(4, itemBuf().AMOUNT > 100 ? 1 : 0);
    };
    // Recomputes the total by scanning the whole view, not just the page on screen. Index 2 is the
    // third field added, TIT:AMOUNT, counted from 0. The display() at the end brings the new total
    // to the screen.
    brw_.onRefill = [this] {
      double total = 0;
      brw_.view().scan([&](const fw::View::Row& r) {
        total += fw::toReal(r.values[2]);
        return true;
      });
      local("TOTAL") = total;
      display();
    };
  }
  BrowseClass& browse() { return brw_; }

 protected:
  // Nothing to open here: the fixture has already created the table and its file manager.
  bool openTables() override { return true; }
  // Records the number of the accepted control, so a test can tell whether a popup item really
  // reached its button.
  void takeAccepted(int control) override { log_.accepted.push_back(control); }

 private:
  BrowseClass brw_;
  Log& log_;
  int group_;
};

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("browse-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);  // Formats.FDB and the settings file go here
    db_ = fw::openSqlite(":memory:");
    fw::setThreadDatabase(db_.get());
    for (const auto& s : itemDef().ddl(db_->dialect())) db_->exec(s);
    fm_ = std::make_unique<fw::FileManager>(itemDef());
    fm_->setErrors(&errors_);
  }
  void TearDown() override {
    fm_.reset();
    fw::setThreadDatabase(nullptr);
    db_.reset();
    std::filesystem::current_path(cwd_);
    std::filesystem::remove_all(dir_);
  }
  void add(int id, const char* name, double amount, int group = 1) {
    itemBuf() = Item{id, name, amount, group};
    ASSERT_EQ(fm_->insert(), fw::Result::Ok);
  }
  static std::vector<std::string> col(Window& w, int c) {
    std::vector<std::string> out;
    for (const auto& r : w.at(List).list.cells) out.push_back(r.at(static_cast<std::size_t>(c - 1)));
    return out;
  }
  static std::string selectedId(Window& w) { return w.at(List).list.cells.at(static_cast<std::size_t>(w.at(List).list.selected)).at(0); }

  std::filesystem::path cwd_, dir_;
  std::unique_ptr<fw::Database> db_;
  std::unique_ptr<fw::FileManager> fm_;
  fw::CaptureSink sink_;
  // Takes the address of sink_, which is declared above it and therefore constructed first and
  // destroyed later.
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

TEST_F(BrowseTest, PagesScrollAndJumpToTheEnds) {
  for (int i = 1; i <= 30; ++i) add(i, ("stavka " + std::to_string(i)).c_str(), i);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .check([](Window& w) {
        EXPECT_EQ(w.at(List).list.cells.size(), 12u);
        EXPECT_EQ(selectedId(w), "   1");
        EXPECT_TRUE(w.at(List).list.atTop);
        EXPECT_FALSE(w.at(List).list.atBottom);
      })
      .key(List, fw::PgDnKey)
      .check([](Window& w) { EXPECT_EQ(w.at(List).list.cells.front().at(0), "  13"); })
      .key(List, fw::EndKey)
      .check([](Window& w) {
        EXPECT_EQ(w.at(List).list.cells.back().at(0), "  30");
        EXPECT_EQ(selectedId(w), "  30");
        EXPECT_TRUE(w.at(List).list.atBottom);
        EXPECT_DOUBLE_EQ(w.at(List).list.thumb, 1.0);
      })
      .key(List, fw::DownKey)  // nothing below the last row
      .check([](Window& w) { EXPECT_EQ(selectedId(w), "  30"); })
      .key(List, fw::HomeKey)
      .pick(List, 12)
      .key(List, fw::DownKey)  // past the page's last row: the page moves by one
      .check([](Window& w) {
        EXPECT_EQ(w.at(List).list.cells.front().at(0), "   2");
        EXPECT_EQ(selectedId(w), "  13");
        EXPECT_EQ(itemBuf().ID, 13);  // the highlighted row is in the buffer
      })
      .check([](Window& w) { EXPECT_EQ(w.at(Total).screen, "465,00"); })  // the total over every row
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  EXPECT_EQ(w.execute(), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
}

// After an insert the list stands on the new row, after a change on the changed row, after a
// delete on the row that followed it (the last row when the deleted one was last).
TEST_F(BrowseTest, TheListKeepsItsPlaceAfterInsertChangeAndDelete) {
  for (int i = 1; i <= 30; ++i) add(i * 10, ("stavka " + std::to_string(i * 10)).c_str(), i);
  fw::testing::Headless ui;
  ui.on("LISTA").key(List, fw::InsertKey);
  ui.on("Record Will Be Added").type(ItemForm::Id, "255").type(ItemForm::Name, "nova").press(ItemForm::Ok);
  ui.on("LISTA")
      .check([](Window& w) { EXPECT_EQ(selectedId(w), " 255"); })
      .key(List, fw::HomeKey)
      .pick(List, 3)
      .key(List, fw::EnterKey);
  ui.on("Record Will Be Changed").type(ItemForm::Id, "275").press(ItemForm::Ok);  // 30 moves down the list
  ui.on("LISTA")
      .check([](Window& w) {
        EXPECT_EQ(selectedId(w), " 275");
        EXPECT_EQ(w.at(List).list.cells.size(), 12u);
      })
      .key(List, fw::HomeKey)
      .pick(List, 5)
      .key(List, fw::DeleteKey)
      .answer(BtnYes);
  ui.on("LISTA")
      .check([](Window& w) {
        EXPECT_EQ(selectedId(w), "  70");  // 60 was deleted
        EXPECT_EQ(w.at(List).list.selected, 4);  // in the same place of the page
      })
      .key(List, fw::EndKey)
      .key(List, fw::DeleteKey)
      .answer(BtnYes);
  ui.on("LISTA")
      .check([](Window& w) {
        EXPECT_EQ(selectedId(w), " 290");  // the last row was deleted: the new last one
        EXPECT_EQ(w.at(List).list.cells.back().at(0), " 290");
      })
      .key(List, fw::DeleteKey)
      .answer(BtnNo);  // not deleted: the list stays
  ui.on("LISTA").check([](Window& w) { EXPECT_EQ(selectedId(w), " 290"); }).close();
  FormListWindow w(errors_, settings_, *fm_);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(sink_.empty()) << sink_.lastText();
  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM TITEM")), 29);

  // The only row deleted: an empty list.
  fw::execute(*db_, "DELETE FROM TITEM WHERE ID<>290");
  fw::testing::Headless alone;
  alone.on("LISTA").key(List, fw::DeleteKey).answer(BtnYes);
  alone.on("LISTA").check([](Window& w) { EXPECT_TRUE(w.at(List).list.cells.empty()); }).close();
  FormListWindow w2(errors_, settings_, *fm_);
  w2.execute();
  ASSERT_TRUE(alone.ok()) << alone.report();
}

TEST_F(BrowseTest, LocatorsStepAndIncremental) {
  for (auto [id, name] : {std::pair{5, "Čačak"}, std::pair{17, "Beograd"}, std::pair{23, "Niš"}, std::pair{40, "Novi Sad"}})
    add(id, name, 1);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .typeInList(List, "20")
      .check([](Window& w) { EXPECT_EQ(selectedId(w), "  23"); })
      .typeInList(List, "4")  // a step locator takes each typing on its own: the first row from 4
      .check([](Window& w) { EXPECT_EQ(selectedId(w), "   5"); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();

  // Ordered by name (incremental, case-insensitive, Serbian order): typing accumulates.
  fw::testing::Headless ui2;
  ui2.on("LISTA")
      .check([](Window& w) { EXPECT_EQ(col(w, 2), (std::vector<std::string>{"Beograd", "Čačak", "Niš", "Novi Sad"})); })
      .typeInList(List, "n")
      .typeInList(List, "o")
      .check([](Window& w) { EXPECT_EQ(w.at(List).list.cells.at(static_cast<std::size_t>(w.at(List).list.selected)).at(1), "Novi Sad"); })
      .close();
  ListWindow w2(errors_, settings_, *fm_, log, false);
  w2.browse().setSort(2);
  w2.execute();
  ASSERT_TRUE(ui2.ok()) << ui2.report();
}

// A list ordered by a date: typed dates are read as a bookkeeper types them, a character at a
// time or all at once, for a step and an incremental locator alike.
class DateListWindow : public WindowManager {
 public:
  DateListWindow(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm, Locator locator)
      : WindowManager("DateListWindow", listWindow(), {}, e, s), brw_(*this, List, fm) {
    brw_.addSortOrder(itemDef().key("PO_DAY"), locator);
    for (const char* f : {"TIT:ID", "TIT:NAME", "TIT:AMOUNT", "MARK"}) brw_.addField(f);
    brw_.setClose(Close);
  }

 private:
  BrowseClass brw_;
};

// One case of the test below: the typing, and the row and status text expected once all of it has
// reached the list.
struct DateTyping {
  Locator locator;
  std::vector<std::string> keys;  // what reaches the list, event by event; "\b" is Backspace
  const char* row;                // the ID of the row the list stands on then
  const char* status;             // what the status bar shows
};

TEST_F(BrowseTest, ADateLocatorMovesToTheTypedDate) {
  fw::setWorkingYear(2023);
  const std::pair<int, fw::DayNumber> rows[] = {{1, fw::dayFromDate(2023, 2, 1)},  {2, fw::dayFromDate(2023, 3, 15)},
                                                {3, fw::dayFromDate(2023, 4, 20)}, {4, fw::dayFromDate(2024, 1, 1)},
                                                {5, fw::dayFromDate(2024, 3, 15)}};
  for (auto [id, day] : rows) {
    itemBuf() = Item{id, "dan", 1, 1, day};
    ASSERT_EQ(fm_->insert(), fw::Result::Ok);
  }
  auto chars = [](const std::string& s) {
    std::vector<std::string> out;
    for (char c : s) out.emplace_back(1, c);
    return out;
  };
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const DateTyping cases[] = {
      {Locator::Step, {"15.3.23"}, "   2", "15.3.23"},
      {Locator::Step, chars("15.03.2023"), "   2", "15.03.2023"},
      {Locator::Incremental, chars("20.4.23"), "   3", "20.4.23"},
      {Locator::Step, chars("15.3"), "   2", "15.3"},       // no year: the working year
      {Locator::Step, chars("1.1.24"), "   4", "1.1.24"},
      {Locator::Step, chars("16.3.23"), "   3", "16.3.23"},  // no such date: the row after it
      {Locator::Step, chars("1.1.30"), "   5", "1.1.30"},   // after every row: the last one
      {Locator::Step, chars("15"), "   1", "15"},           // not a date yet: the list waits
      {Locator::Step, join(chars("15.3.2023"), chars("1.1.24")), "   4", "1.1.24"},  // a new date starts over
      {Locator::Incremental, join(chars("15.3.23"), chars("1.1.24")), "   4", "1.1.24"},
      {Locator::Step, join(chars("15.3.23"), chars("x")), "   2", "15.3.23"},  // no part of a date
      {Locator::Incremental, join(chars("15.3.24"), {"\b", "3"}), "   2", "15.3.23"},
      {Locator::Step, chars("x"), "   1", ""},
  };
  for (const DateTyping& c : cases) {
    SCOPED_TRACE(std::accumulate(c.keys.begin(), c.keys.end(), std::string()));
    fw::testing::Headless ui;
    auto& steps = ui.on("LISTA");
    for (const auto& k : c.keys) {
      if (k == "\b") steps.key(List, fw::BackspaceKey);
      else steps.typeInList(List, k);
    }
    steps
        .check([&](Window& w) {
          EXPECT_EQ(selectedId(w), c.row);
          EXPECT_EQ(w.status.empty() ? std::string() : w.status[0], c.status);
        })
        .key(List, fw::DownKey)
        .check([](Window& w) { EXPECT_EQ(w.status.empty() ? std::string() : w.status[0], ""); })  // the locator is done
        .close();
    DateListWindow w(errors_, settings_, *fm_, c.locator);
    w.execute();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
  fw::setWorkingYear(0);
}

TEST_F(BrowseTest, HeaderClickSortsByTheColumnsField) {
  add(1, "gama", 1);
  add(2, "alfa", 1);
  add(3, "beta", 1);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .header(List, 2)
      .check([](Window& w) { EXPECT_EQ(col(w, 2), (std::vector<std::string>{"alfa", "beta", "gama"})); })
      .header(List, 4)  // a computed column has no field to sort by: nothing changes
      .check([](Window& w) { EXPECT_EQ(col(w, 2), (std::vector<std::string>{"alfa", "beta", "gama"})); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(BrowseTest, PopupItemsMirrorTheirButtonsAndIconsComeFromTheRow) {
  Log log;
  {
    fw::testing::Headless ui;  // empty list: the action button and its popup item are disabled
    ui.on("LISTA")
        .check([](Window& w) {
          EXPECT_TRUE(w.at(Akcija).disabled);
          bool found = false;
          for (const auto& p : w.at(List).list.popup)
            if (p.text == "AKCIJA") {
              found = true;
              EXPECT_TRUE(p.disabled);
            }
          EXPECT_TRUE(found);
        })
        .popup(List, "AKCIJA")
        .close();
    ListWindow w(errors_, settings_, *fm_, log, false);
    w.execute();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_TRUE(log.accepted.empty());
  }
  add(1, "mali", 10);
  add(2, "veliki", 500);
  fw::testing::Headless ui;
  ui.on("LISTA")
      .check([](Window& w) {
        EXPECT_FALSE(w.at(Akcija).disabled);
        EXPECT_EQ(w.at(List).list.icons.at(0).at(3), 0);
        EXPECT_EQ(w.at(List).list.icons.at(1).at(3), 1);
        EXPECT_EQ(w.at(List).list.cells.at(0).at(3), " ");
      })
      .popup(List, "AKCIJA")
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(log.accepted, (std::vector<int>{Akcija}));
}

TEST_F(BrowseTest, ARangeListsItsRowsAndANewRowGetsTheRangesValue) {
  add(1, "prva grupa", 1, 1);
  add(2, "druga grupa", 1, 2);
  add(3, "druga grupa još", 1, 2);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .check([](Window& w) { EXPECT_EQ(col(w, 1), (std::vector<std::string>{"   2", "   3"})); })
      .key(List, fw::InsertKey)
      .editCell(List, 1, "9")
      .editCell(List, 2, "nova")
      .key(List, fw::EnterKey)
      .check([](Window& w) { EXPECT_EQ(col(w, 1), (std::vector<std::string>{"   2", "   3", "   9"})); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, true, 2);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  itemBuf() = Item{};
  itemBuf().ID = 9;
  ASSERT_EQ(fm_->fetch("PO_ID"), fw::Result::Ok);
  EXPECT_EQ(itemBuf().GROUP, 2);
  EXPECT_EQ(itemBuf().NAME.str(), "nova");
}

TEST_F(BrowseTest, RowsAreEditedInPlace) {
  add(1, "jedan", 10);
  add(2, "dva", 20);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .pick(List, 2)
      .key(List, fw::EnterKey)                 // change the highlighted row in place
      .check([](Window& w) { EXPECT_EQ(w.at(List).list.editRow, 1); })
      .editCell(List, 3, "25,50")
      .key(List, fw::UpKey)                    // saves and moves up
      .check([](Window& w) {
        EXPECT_EQ(w.at(List).list.editRow, -1);
        EXPECT_EQ(col(w, 3), (std::vector<std::string>{"10,00", "25,50"}));
      })
      .key(List, fw::InsertKey)
      .editCell(List, 1, "1")                  // a duplicate number: refused, the row stays in editing
      .editCell(List, 2, "opet jedan")
      .key(List, fw::EnterKey)
      .check([](Window& w) { EXPECT_GE(w.at(List).list.editRow, 0); })
      .key(List, fw::EscKey)                   // given up
      .check([](Window& w) { EXPECT_EQ(w.at(List).list.cells.size(), 2u); })
      .pick(List, 1)
      .key(List, fw::DeleteKey)
      .answer(BtnYes)
      .check([](Window& w) { EXPECT_EQ(col(w, 2), (std::vector<std::string>{"dva"})); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, true);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].number, fw::msg::DuplicateKey);
  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM TITEM")), 1);
}

TEST_F(BrowseTest, ListLayoutsAreSavedChosenAndResetPerSortOrder) {
  add(1, "jedan", 10);
  Log log;
  const std::string narrow = "20R|M~ID~@n_4@40L(2)|M~NAZIV~@s20@60R(2)|M~IZNOS~@n-12.2@12L|MI~Z~@s1@";
  fw::testing::Headless ui;
  ui.on("LISTA")
      .popup(List, "Format &Setup...", "uski=" + narrow)
      .check([&](Window& w) {
        EXPECT_EQ(w.at(List).list.format.toString(), narrow);
        EXPECT_EQ(w.at(List).list.layouts, (std::vector<std::string>{"uski"}));  // offered by "List &Formats"
        EXPECT_EQ(w.at(List).list.layout, "uski");
      })
      .popup(List, "&Default Format")
      .check([](Window& w) { EXPECT_EQ(w.at(List).list.format.column(1).width, 30); })
      .popup(List, "List &Formats", "uski")
      .check([](Window& w) { EXPECT_EQ(w.at(List).list.format.column(1).width, 20); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The layout in use comes back the next time the list opens.
  fw::testing::Headless again;
  again.on("LISTA")
      .check([](Window& w) {
        EXPECT_EQ(w.at(List).list.format.column(2).width, 40);
        EXPECT_EQ(w.at(List).list.layouts, (std::vector<std::string>{"uski"}));  // still offered
        EXPECT_EQ(w.at(List).list.layout, "uski");
      })
      .close();
  ListWindow w2(errors_, settings_, *fm_, log, false);
  w2.execute();
  ASSERT_TRUE(again.ok()) << again.report();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Formats.FDB"));
}

// A list whose totals follow its page: the window is shown with the page first, then the totals
// are computed under the wait cursor and the window is shown again with them.
class TotalsWindow : public WindowManager {
 public:
  TotalsWindow(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm)
      : WindowManager("TotalsWindow", listWindow(), {}, e, s), brw_(*this, List, fm) {
    brw_.addSortOrder(itemDef().key("PO_ID"), Locator::Step);
    for (const char* f : {"TIT:ID", "TIT:NAME", "TIT:AMOUNT", "MARK"}) brw_.addField(f);
    brw_.setClose(Close);
    brw_.onTotals = [this] {
      local("TOTAL") = brw_.view().sums({itemDef().fieldOf("AMOUNT")})[0];
      display(Total);
    };
  }

 protected:
  bool openTables() override { return true; }
  void takeAccepted(int control) override {
    if (control == Akcija) reset(true);
  }

 private:
  BrowseClass brw_;
};

// What the window showed each time the front end was asked to show it, and the wait cursor.
struct ShowingLog : fw::testing::Headless {
  std::vector<std::string> shown;
  void refresh(Window& w) override {
    shown.push_back(std::to_string(w.at(List).list.cells.size()) + " rows, total " + w.at(Total).screen);
  }
  void busy(Window&, bool on) override { shown.push_back(on ? "wait cursor" : "cursor back"); }
};

TEST_F(BrowseTest, TheFirstPageIsShownBeforeItsTotalsWhichFollowUnderAWaitCursor) {
  for (int i = 1; i <= 30; ++i) add(i, ("stavka " + std::to_string(i)).c_str(), i);
  ShowingLog ui;
  ui.on("LISTA")
      .check([&](Window& w) {
        EXPECT_EQ(w.at(Total).screen, "465,00");
        EXPECT_EQ(ui.shown, (std::vector<std::string>{"12 rows, total 0,00", "wait cursor", "12 rows, total 465,00",
                                                      "cursor back"}));
        ui.shown.clear();
      })
      .tick()
      .check([&](Window&) { EXPECT_EQ(ui.shown, (std::vector<std::string>{"12 rows, total 465,00"})); })  // nothing new to total
      .press(Akcija)
      .check([&](Window& w) {
        // A refill totals again, after the new page is shown.
        EXPECT_EQ(ui.shown.size(), 5u);
        EXPECT_EQ(ui.shown.at(2), "wait cursor");
        EXPECT_EQ(w.at(Total).screen, "465,00");
      })
      .close();
  TotalsWindow w(errors_, settings_, *fm_);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

// A list of its view's fields alone, computing nothing per row or (`computes`) with an onRow of
// its own that changes nothing: the one takes its cells from the rows read, the other from the
// buffers each row is loaded into.
class FieldListWindow : public WindowManager {
 public:
  FieldListWindow(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm, bool computes)
      : WindowManager("FieldListWindow", listWindow(), {}, e, s), brw_(*this, List, fm) {
    brw_.addSortOrder(itemDef().key("PO_ID"), Locator::Step);
    for (const char* f : {"TIT:ID", "TIT:NAME", "TIT:AMOUNT", "TIT:GROUP"}) brw_.addField(f);
    brw_.setClose(Close);
    if (computes) brw_.onRow = [] {};
  }

 protected:
  bool openTables() override { return true; }

 private:
  BrowseClass brw_;
};

TEST_F(BrowseTest, CellsTakenFromTheRowsAreThoseOfTheBuffers) {
  // Stored as no form writes them: a name longer than its field, a whole number for an amount.
  db_->exec("INSERT INTO TITEM (ID, NAME, AMOUNT, \"GROUP\", DAY) VALUES (1, 'čćžšđ and more than twenty', 250, 7, 0)");
  add(2, "druga", -1234.5, 3);
  std::map<bool, std::vector<std::vector<std::string>>> shown;
  for (bool computes : {false, true}) {
    fw::testing::Headless ui;
    ui.on("LISTA")
        .key(List, fw::DownKey)
        .key(List, fw::UpKey)
        .check([&](Window& w) {
          shown[computes] = w.at(List).list.cells;
          EXPECT_EQ(itemBuf().ID, 1);  // the highlighted row is in the buffer
          EXPECT_EQ(std::string(itemBuf().NAME), "čćžšđ and more than ");  // its first 20 characters
        })
        .close();
    FieldListWindow w(errors_, settings_, *fm_, computes);
    w.execute();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
  EXPECT_EQ(shown[false], shown[true]);
  EXPECT_EQ(shown[false], (std::vector<std::vector<std::string>>{{"   1", "čćžšđ and more than ", "250,00", "7"},
                                                                  {"   2", "druga", "-1.234,50", "3"}}));
}

}  // namespace
