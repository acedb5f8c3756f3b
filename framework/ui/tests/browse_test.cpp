// Lists over a view: paging, locators, header sorting, popup mirrors, computed columns, totals,
// reset fields, list layouts and editing in place, on a table and a window of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include "framework/core/keys.h"
#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "framework/ui/browse.h"

namespace {

using namespace fw::ui;

struct Item {
  std::int32_t ID = 0;
  fw::Text<20> NAME;
  double AMOUNT = 0;
  std::int32_t GROUP = 0;
};
Item& itemBuf() {
  thread_local Item i;
  return i;
}
const fw::TableDef& itemDef() {
  static const fw::TableDef d = fw::TableBuilder<Item>("TITEM", "TIT")
                                    .field("ID", &Item::ID, "n_4")
                                    .field("NAME", &Item::NAME, "s20")
                                    .field("AMOUNT", &Item::AMOUNT, "n-12.2")
                                    .field("GROUP", &Item::GROUP)
                                    .key("PO_ID", {"ID"}, fw::Unique)
                                    .key("PO_NAME", {"NAME"}, fw::Duplicates, true)
                                    .key("PO_GROUP", {"GROUP", "ID"})
                                    .build([]() -> void* { return &itemBuf(); });
  return d;
}

const WindowResource& listWindow() {
  static const WindowResource& w =
      defineWindow("test$browse", "L1", "LISTA")
          .local("TOTAL", fw::FieldType::Real)
          .local("MARK", fw::FieldType::Text, 1)
          .add(list("?BROWSE:1", "30R|M~ID~@n_4@80L(2)|M~NAZIV~@s20@60R(2)|M~IZNOS~@n-12.2@12L|MI~Z~@s1@")
                   .withPopup({{"AKCIJA", 2}}))                     // 1
          .add(button("?AKCIJA", "AKCIJA"))                         // 2
          .add(button("?INSERT", "&Insert").hidden())               // 3
          .add(button("?CHANGE", "&Change").hidden())               // 4
          .add(button("?DELETE", "&Delete").hidden())               // 5
          .add(string("?TOTAL", "TOTAL", "n-14.2"))                 // 6
          .add(button("?CLOSE", "&Close").hidden())                 // 7
          .done();
  return w;
}

struct Log {
  std::vector<int> accepted;
};

class ListWindow : public WindowManager {
 public:
  enum { List = 1, Akcija, Insert, Change, Delete, Total, Close };
  ListWindow(fw::ErrorClass& e, fw::IniClass& s, fw::FileManager& fm, Log& log, bool inPlace, int group = 0)
      : WindowManager("ListWindow", listWindow(), {}, e, s), brw_(*this, List, fm), log_(log), group_(group) {
    listWindow();
    if (group_) {
      brw_.addSortOrder(itemDef().key("PO_GROUP"), Locator::Step);
      brw_.addRange([this] { return fw::Value{std::int64_t{group_}}; });
    } else {
      brw_.addSortOrder(itemDef().key("PO_ID"), Locator::Step);
      brw_.addSortOrder(itemDef().key("PO_NAME"), Locator::Incremental);
    }
    for (const char* f : {"TIT:ID", "TIT:NAME", "TIT:AMOUNT", "MARK"}) brw_.addField(f);
    brw_.disableWhenEmpty({Akcija});
    brw_.setClose(Close);
    brw_.setLayouts("test");
    if (inPlace) brw_.setEditInPlace(Insert, Change, Delete);
    brw_.onRow = [this] {
      local("MARK") = std::string(" ");
      brw_.setIcon(4, itemBuf().AMOUNT > 100 ? 1 : 0);
    };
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
  bool openTables() override { return true; }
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
    for (const auto& r : w.at(1).list.cells) out.push_back(r.at(static_cast<std::size_t>(c - 1)));
    return out;
  }
  static std::string selectedId(Window& w) { return w.at(1).list.cells.at(static_cast<std::size_t>(w.at(1).list.selected)).at(0); }

  std::filesystem::path cwd_, dir_;
  std::unique_ptr<fw::Database> db_;
  std::unique_ptr<fw::FileManager> fm_;
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

TEST_F(BrowseTest, PagesScrollAndJumpToTheEnds) {
  for (int i = 1; i <= 30; ++i) add(i, ("stavka " + std::to_string(i)).c_str(), i);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .check([](Window& w) {
        EXPECT_EQ(w.at(1).list.cells.size(), 12u);
        EXPECT_EQ(selectedId(w), "   1");
        EXPECT_TRUE(w.at(1).list.atTop);
        EXPECT_FALSE(w.at(1).list.atBottom);
      })
      .key(1, fw::PgDnKey)
      .check([](Window& w) { EXPECT_EQ(w.at(1).list.cells.front().at(0), "  13"); })
      .key(1, fw::EndKey)
      .check([](Window& w) {
        EXPECT_EQ(w.at(1).list.cells.back().at(0), "  30");
        EXPECT_EQ(selectedId(w), "  30");
        EXPECT_TRUE(w.at(1).list.atBottom);
        EXPECT_DOUBLE_EQ(w.at(1).list.thumb, 1.0);
      })
      .key(1, fw::DownKey)  // nothing below the last row
      .check([](Window& w) { EXPECT_EQ(selectedId(w), "  30"); })
      .key(1, fw::HomeKey)
      .pick(1, 12)
      .key(1, fw::DownKey)  // past the page's last row: the page moves by one
      .check([](Window& w) {
        EXPECT_EQ(w.at(1).list.cells.front().at(0), "   2");
        EXPECT_EQ(selectedId(w), "  13");
        EXPECT_EQ(itemBuf().ID, 13);  // the highlighted row is in the buffer
      })
      .check([](Window& w) { EXPECT_EQ(w.at(6).screen, "465,00"); })  // the total over every row
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  EXPECT_EQ(w.execute(), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(BrowseTest, LocatorsStepAndIncremental) {
  for (auto [id, name] : {std::pair{5, "Čačak"}, std::pair{17, "Beograd"}, std::pair{23, "Niš"}, std::pair{40, "Novi Sad"}})
    add(id, name, 1);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .typeInList(1, "20")
      .check([](Window& w) { EXPECT_EQ(selectedId(w), "  23"); })
      .typeInList(1, "4")  // a step locator takes each typing on its own: the first row from 4
      .check([](Window& w) { EXPECT_EQ(selectedId(w), "   5"); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();

  // Ordered by name (incremental, case-insensitive, Serbian order): typing accumulates.
  fw::testing::Headless ui2;
  ui2.on("LISTA")
      .check([](Window& w) { EXPECT_EQ(col(w, 2), (std::vector<std::string>{"Beograd", "Čačak", "Niš", "Novi Sad"})); })
      .typeInList(1, "n")
      .typeInList(1, "o")
      .check([](Window& w) { EXPECT_EQ(w.at(1).list.cells.at(static_cast<std::size_t>(w.at(1).list.selected)).at(1), "Novi Sad"); })
      .close();
  ListWindow w2(errors_, settings_, *fm_, log, false);
  w2.browse().setSort(2);
  w2.execute();
  ASSERT_TRUE(ui2.ok()) << ui2.report();
}

TEST_F(BrowseTest, HeaderClickSortsByTheColumnsField) {
  add(1, "gama", 1);
  add(2, "alfa", 1);
  add(3, "beta", 1);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .header(1, 2)
      .check([](Window& w) { EXPECT_EQ(col(w, 2), (std::vector<std::string>{"alfa", "beta", "gama"})); })
      .header(1, 4)  // a computed column has no field to sort by: nothing changes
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
          EXPECT_TRUE(w.at(2).disabled);
          bool found = false;
          for (const auto& p : w.at(1).list.popup)
            if (p.text == "AKCIJA") {
              found = true;
              EXPECT_TRUE(p.disabled);
            }
          EXPECT_TRUE(found);
        })
        .popup(1, "AKCIJA")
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
        EXPECT_FALSE(w.at(2).disabled);
        EXPECT_EQ(w.at(1).list.icons.at(0).at(3), 0);
        EXPECT_EQ(w.at(1).list.icons.at(1).at(3), 1);
        EXPECT_EQ(w.at(1).list.cells.at(0).at(3), " ");
      })
      .popup(1, "AKCIJA")
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(log.accepted, (std::vector<int>{2}));
}

TEST_F(BrowseTest, ARangeListsItsRowsAndANewRowGetsTheRangesValue) {
  add(1, "prva grupa", 1, 1);
  add(2, "druga grupa", 1, 2);
  add(3, "druga grupa još", 1, 2);
  Log log;
  fw::testing::Headless ui;
  ui.on("LISTA")
      .check([](Window& w) { EXPECT_EQ(col(w, 1), (std::vector<std::string>{"   2", "   3"})); })
      .key(1, fw::InsertKey)
      .editCell(1, 1, "9")
      .editCell(1, 2, "nova")
      .key(1, fw::EnterKey)
      .check([](Window& w) { EXPECT_EQ(col(w, 1), (std::vector<std::string>{"   2", "   3", "   9"})); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, true, 2);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  itemBuf() = Item{9};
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
      .pick(1, 2)
      .key(1, fw::EnterKey)                 // change the highlighted row in place
      .check([](Window& w) { EXPECT_EQ(w.at(1).list.editRow, 1); })
      .editCell(1, 3, "25,50")
      .key(1, fw::UpKey)                    // saves and moves up
      .check([](Window& w) {
        EXPECT_EQ(w.at(1).list.editRow, -1);
        EXPECT_EQ(col(w, 3), (std::vector<std::string>{"10,00", "25,50"}));
      })
      .key(1, fw::InsertKey)
      .editCell(1, 1, "1")                  // a duplicate number: refused, the row stays in editing
      .editCell(1, 2, "opet jedan")
      .key(1, fw::EnterKey)
      .check([](Window& w) { EXPECT_GE(w.at(1).list.editRow, 0); })
      .key(1, fw::EscKey)                   // given up
      .check([](Window& w) { EXPECT_EQ(w.at(1).list.cells.size(), 2u); })
      .pick(1, 1)
      .key(1, fw::DeleteKey)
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
      .popup(1, "Format &Setup...", "uski=" + narrow)
      .check([&](Window& w) {
        EXPECT_EQ(w.at(1).list.format.toString(), narrow);
        EXPECT_EQ(w.at(1).list.layouts, (std::vector<std::string>{"uski"}));  // offered by "List &Formats"
        EXPECT_EQ(w.at(1).list.layout, "uski");
      })
      .popup(1, "&Default Format")
      .check([](Window& w) { EXPECT_EQ(w.at(1).list.format.column(1).width, 30); })
      .popup(1, "List &Formats", "uski")
      .check([](Window& w) { EXPECT_EQ(w.at(1).list.format.column(1).width, 20); })
      .close();
  ListWindow w(errors_, settings_, *fm_, log, false);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The layout in use comes back the next time the list opens.
  fw::testing::Headless again;
  again.on("LISTA")
      .check([](Window& w) {
        EXPECT_EQ(w.at(1).list.format.column(2).width, 40);
        EXPECT_EQ(w.at(1).list.layouts, (std::vector<std::string>{"uski"}));  // still offered
        EXPECT_EQ(w.at(1).list.layout, "uski");
      })
      .close();
  ListWindow w2(errors_, settings_, *fm_, log, false);
  w2.execute();
  ASSERT_TRUE(again.ok()) << again.report();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Formats.FDB"));
}

}  // namespace
