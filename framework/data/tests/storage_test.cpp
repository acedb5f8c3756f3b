// The file manager, relation manager, views, SQL channel and scratch tables on every configured
// database: SQLite, SQLite through its ODBC driver, and SQL Server when a connection is given.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>

#include "backends.h"
#include "framework/data/filemanager.h"
#include "framework/data/view.h"

namespace {

// One record type serves both TPARENT and TLOCKED, so ID and NAME exist in each table while the
// keys, texts and delete rules differ by definition.
struct Parent {
  std::int32_t ID = 0;
  fw::Text<20> NAME;
};
// The order of the members counts: the tests fill the record as an aggregate (parent, seq, note,
// amount, day) and childDef() declares its fields in the same order.
struct Child {
  std::int32_t PARENT = 0;
  std::int32_t SEQ = 0;
  fw::Text<30> NOTE;
  double AMOUNT = 0;
  std::int32_t DAY = 0;
};

// The single parent record of each thread. Both parentDef() and lockedDef() hand it out, so
// parent_ and locked_ share it: filling it for one manager replaces what the other had there.
Parent& parentBuf() {
  thread_local Parent p;
  return p;
}
Child& childBuf() {
  thread_local Child c;
  return c;
}

// The definition is built once and shared, while its last callback asks for the buffer at the time
// of the call and so gets the calling thread's own record. The "n03" picture is what turns ID 7
// into 007 in messages. says() belongs to the key declared just before it, here PO_ID. PO_NAME
// admits equal names and is the key the case-insensitive ordering test uses.
const fw::TableDef& parentDef() {
  static const fw::TableDef d = fw::TableBuilder<Parent>("TPARENT", "TPA")
                                    .description("mesto")
                                    .field("ID", &Parent::ID, "n03")
                                    .field("NAME", &Parent::NAME)
                                    .key("PO_ID", {"ID"}, fw::Unique)
                                    .says("Mesto sa šifrom {ID} već postoji ({NAME}).")
                                    .key("PO_NAME", {"NAME"}, fw::Duplicates, true)
                                    .relation("TCHILD", {"ID"}, {"PARENT"}, fw::DeleteRule::Cascade)
                                    .build([]() -> void* { return &parentBuf(); });
  return d;
}
// PO_SEQ is not declared unique, so several rows may carry the same PARENT and SEQ; the paging
// test over duplicates depends on that. The field order also fixes positions in a view row: SEQ is
// values[1] and NOTE is values[2].
const fw::TableDef& childDef() {
  static const fw::TableDef d = fw::TableBuilder<Child>("TCHILD", "TCH")
                                    .description("ulica")
                                    .field("PARENT", &Child::PARENT)
                                    .field("SEQ", &Child::SEQ)
                                    .field("NOTE", &Child::NOTE)
                                    .field("AMOUNT", &Child::AMOUNT)
                                    .date("DAY", &Child::DAY)
                                    .key("PO_SEQ", {"PARENT", "SEQ"})
                                    .build([]() -> void* { return &childBuf(); });
  return d;
}

// A parent restricted by its children, for the other delete rule; without texts of its own, and
// with a second unique key.
const fw::TableDef& lockedDef() {
  // ID has no picture here, so messages show 1 where TPARENT would show 001. With no description
  // and no says(), refusals fall back to the general word "Zapis".
  static const fw::TableDef d = fw::TableBuilder<Parent>("TLOCKED", "TLO")
                                    .field("ID", &Parent::ID)
                                    .field("NAME", &Parent::NAME)
                                    .key("PO_ID", {"ID"}, fw::Unique)
                                    .key("PO_NAME", {"NAME"}, fw::Unique)
                                    .relation("TCHILD", {"ID"}, {"PARENT"}, fw::DeleteRule::Restrict)
                                    .build([]() -> void* { return &parentBuf(); });
  return d;
}

// Table name to manager, for the lookup installed in SetUp, which captures nothing and so needs a
// static to reach. The map owns none of the managers; SetUp replaces its whole content for the
// test about to run.
std::map<std::string, fw::FileManager*>& managers() {
  static std::map<std::string, fw::FileManager*> m;
  return m;
}

// Gives each test freshly created, empty tables on the backend it is run for, with one manager per
// table and a sink that collects whatever the managers report.
class StorageTest : public ::testing::TestWithParam<testing_support::Backend> {
 protected:
  void SetUp() override {
    db_ = GetParam().open();
    // The skip returns from SetUp, so the null database is not used below and the test body does
    // not run. TearDown still runs, and resetting pointers that are still null does no harm.
    if (!db_) GTEST_SKIP() << GetParam().name << " is not configured";
    fw::setThreadDatabase(db_.get());
    for (const auto* def : {&parentDef(), &childDef(), &lockedDef()}) {
      // Dropping a table that does not exist throws, which is the normal case on a new database,
      // so that error is swallowed. The creation below stands outside the try: if it fails, the
      // test fails.
      try {
        db_->exec("DROP TABLE " + db_->dialect().quote(def->name));  // left by an earlier run on a server
      } catch (const fw::DbError&) {
      }
      for (const auto& s : def->ddl(db_->dialect())) db_->exec(s);
    }
    parent_ = std::make_unique<fw::FileManager>(parentDef());
    child_ = std::make_unique<fw::FileManager>(childDef());
    locked_ = std::make_unique<fw::FileManager>(lockedDef());
    // The three managers report into one sink, so a test can check both what was said and that
    // nothing else was said.
    for (auto* fm : {parent_.get(), child_.get(), locked_.get()}) fm->setErrors(&errors_);
    managers() = {{"TPARENT", parent_.get()}, {"TCHILD", child_.get()}, {"TLOCKED", locked_.get()}};
    // Relations name their child table only as text. This lookup turns "TCHILD" into this test's
    // child_, which is how a cascade or withRelated() reaches it from parent_ alone. A name not in
    // the map gives null.
    fw::setFileManagerLookup([](std::string_view t) -> fw::FileManager* {
      auto it = managers().find(std::string(t));
      return it == managers().end() ? nullptr : it->second;
    });
  }
  // The managers go first, while their database still exists; then the thread lets go of the
  // database, and only then is it closed, so the thread is not left pointing at a destroyed one.
  void TearDown() override {
    parent_.reset();
    child_.reset();
    locked_.reset();
    fw::setThreadDatabase(nullptr);
    db_.reset();
  }
  // Inserts through parent_ unless another manager is given. The record stays in parentBuf() and
  // the new row stays current, so a test may change a member and call update() directly. A failed
  // ASSERT here leaves only this helper, not the calling test.
  void addParent(std::int32_t id, const char* name, fw::FileManager* fm = nullptr) {
    parentBuf() = Parent{id, name};
    ASSERT_EQ((fm ? fm : parent_.get())->insert(), fw::Result::Ok) << sink_.lastText();
  }
  void addChild(std::int32_t parent, std::int32_t seq, const char* note = "", double amount = 0, std::int32_t day = 0) {
    childBuf() = Child{parent, seq, note, amount, day};
    ASSERT_EQ(child_->insert(), fw::Result::Ok) << sink_.lastText();
  }
  // The table name is joined into the text because a parameter cannot stand for a name; pass only
  // fixed names.
  std::int64_t count(const char* table) {
    return fw::toInt(fw::queryValue(*db_, std::string("SELECT COUNT(*) FROM ") + table));
  }
  // Takes the second column, which is SEQ only for rows of a view whose main table is TCHILD.
  static std::vector<std::int32_t> seqs(const std::vector<fw::View::Row>& rows) {
    std::vector<std::int32_t> out;
    for (const auto& r : rows) out.push_back(static_cast<std::int32_t>(fw::toInt(r.values[1])));
    return out;
  }

  std::unique_ptr<fw::Database> db_;
  std::unique_ptr<fw::FileManager> parent_, child_, locked_;
  fw::CaptureSink sink_;
  // Keeps the address of sink_, so sink_ must stay declared before it: it is then built earlier
  // and destroyed later.
  fw::ErrorClass errors_{&sink_};
};

TEST_P(StorageTest, InsertFetchChangeDelete) {
  addParent(1, "Čačak");
  addParent(2, "Šabac");
  // Only the key is set and NAME is emptied, so the name checked afterwards can come from nowhere
  // but the database.
  parentBuf() = Parent{2, ""};
  ASSERT_EQ(parent_->fetch("PO_ID"), fw::Result::Ok);
  EXPECT_EQ(parentBuf().NAME.str(), "Šabac");
  parentBuf().NAME = "Žabalj";
  ASSERT_EQ(parent_->update(), fw::Result::Ok);
  parentBuf() = Parent{2, ""};
  ASSERT_EQ(parent_->fetch("PO_ID"), fw::Result::Ok);
  EXPECT_EQ(parentBuf().NAME.str(), "Žabalj");
  ASSERT_EQ(parent_->remove(), fw::Result::Ok);
  parentBuf() = Parent{2, ""};
  EXPECT_EQ(parent_->tryFetch("PO_ID"), fw::Result::NotFound);
  EXPECT_TRUE(sink_.empty()) << sink_.lastText();
  EXPECT_EQ(parent_->fetch("PO_ID"), fw::Result::NotFound);
  EXPECT_EQ(sink_.messages.size(), 1u);  // a missing row is reported by fetch, not by tryFetch
  EXPECT_EQ(count("TPARENT"), 1);
}

// Refusals name the record as the user knows it: the key's own sentence with the record's values,
// else a general sentence from the table's description; never a table, key or field name.
TEST_P(StorageTest, ARefusedDuplicateIsReportedInTheWordsOfItsKey) {
  errors_.setProcedureName("UpdateTest");
  addParent(7, "prvi");
  parentBuf() = Parent{7, "drugi"};
  EXPECT_EQ(parent_->insert(), fw::Result::Duplicate);
  ASSERT_EQ(sink_.messages.size(), 1u);
  const auto& m = sink_.messages[0];
  EXPECT_EQ(m.number, fw::msg::DuplicateKey);
  EXPECT_EQ(m.procedure, "UpdateTest");
  // The values come from the refused record, not from the stored one: the name is "drugi",
  // although row 7 holds "prvi".
  EXPECT_EQ(m.text, "Mesto sa šifrom 007 već postoji (drugi).");
  EXPECT_EQ(parent_->lastError(), m.text);
  EXPECT_EQ(count("TPARENT"), 1);
  // A change that would duplicate is refused the same way and leaves the row.
  addParent(8, "treći");
  // Row 8 is still current after its insert, so this update tries to renumber it to 7. The later
  // fetch by 8 succeeds, which shows the row kept its old number.
  parentBuf().ID = 7;
  EXPECT_EQ(parent_->update(), fw::Result::Duplicate);
  EXPECT_EQ(sink_.lastText(), "Mesto sa šifrom 007 već postoji (treći).");
  parentBuf() = Parent{8, ""};
  EXPECT_EQ(parent_->fetch("PO_ID"), fw::Result::Ok);

  // Without a sentence: the general one, naming the key that is duplicated.
  addParent(1, "jedan", locked_.get());
  // ID 2 is free and only the name collides, so the sentence shows the NAME value. The next insert
  // turns it round: "dva" is free, ID 1 is taken, and the sentence shows 1.
  parentBuf() = Parent{2, "jedan"};
  EXPECT_EQ(locked_->insert(), fw::Result::Duplicate);
  EXPECT_EQ(sink_.lastText(), "Zapis (jedan) već postoji.");
  parentBuf() = Parent{1, "dva"};
  EXPECT_EQ(locked_->insert(), fw::Result::Duplicate);
  EXPECT_EQ(sink_.lastText(), "Zapis (1) već postoji.");
  addParent(3, "tri", locked_.get());
  parentBuf().NAME = "jedan";  // a change to the other row's name
  EXPECT_EQ(locked_->update(), fw::Result::Duplicate);
  EXPECT_EQ(sink_.lastText(), "Zapis (jedan) već postoji.");
  parentBuf() = Parent{9, ""};
  EXPECT_EQ(parent_->fetch("PO_ID"), fw::Result::NotFound);
  // A missing row is named by the table's description and the value of the key searched for, with
  // its picture applied: 9 becomes 009.
  EXPECT_EQ(sink_.lastText(), "Mesto (009) ne postoji.");
}

// Inside a transaction a refused write is rolled back alone, where the database would refuse every
// later statement (PostgreSQL, whose driver the program asks for no rollback of its own): the
// duplicated key is still found, and the work goes on and is kept.
TEST_P(StorageTest, ARefusedWriteInATransactionLeavesTheRestOfTheWork) {
  fw::Transaction tx(*db_);
  addParent(1, "jedan", locked_.get());
  addParent(7, "prvi");
  parentBuf() = Parent{7, "drugi"};
  EXPECT_EQ(parent_->tryInsert(), fw::Result::Duplicate);  // expected: not reported
  EXPECT_TRUE(sink_.empty()) << sink_.lastText();
  parentBuf() = Parent{2, "jedan"};
  EXPECT_EQ(locked_->insert(), fw::Result::Duplicate);
  EXPECT_EQ(sink_.lastText(), "Zapis (jedan) već postoji.");  // the second key, read after the refusal
  addParent(3, "tri", locked_.get());
  parentBuf().NAME = "jedan";
  EXPECT_EQ(locked_->update(), fw::Result::Duplicate);
  EXPECT_EQ(sink_.lastText(), "Zapis (jedan) već postoji.");
  addParent(8, "osmi");
  tx.commit();
  EXPECT_EQ(count("TPARENT"), 2);
  EXPECT_EQ(count("TLOCKED"), 2);
  parentBuf() = Parent{3, ""};
  ASSERT_EQ(locked_->fetch("PO_ID"), fw::Result::Ok);
  EXPECT_EQ(parentBuf().NAME.str(), "tri");
}

TEST_P(StorageTest, AWriteToAMissingTableIsReportedNotSwallowed) {
  db_->exec("DROP TABLE " + db_->dialect().quote("TCHILD"));
  childBuf() = Child{1, 1, "x", 1, 1};
  EXPECT_EQ(child_->insert(), fw::Result::Failed);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].number, fw::msg::WriteFailed);
  // rfind with start 0 can match only at the beginning, so this checks the prefix; the text after
  // it differs from one database to another.
  EXPECT_EQ(sink_.lastText().rfind("Upis nije uspeo (ulica): ", 0), 0u) << sink_.lastText();
  EXPECT_FALSE(child_->lastError().empty());  // the database's reason follows
  EXPECT_NE(sink_.lastText().find(child_->lastError()), std::string::npos) << sink_.lastText();
  EXPECT_EQ(child_->open(), fw::Result::Failed);
}

TEST_P(StorageTest, ValuesRoundTripExactly) {
  const double amount = 0.1 + 0.2;  // not a short decimal: must come back bit for bit
  // The note has 28 characters but takes 42 bytes in UTF-8, so its return in full shows that the
  // 30 of NOTE is not a limit in UTF-8 bytes. Its apostrophe and dashes would change a statement
  // if the value were pasted into the text.
  addChild(1, 1, "ČĆŠĐŽ čćšđž „navodnici“ ' --", amount, 82536);
  childBuf() = Child{1, 1, {}, 0, 0};
  ASSERT_EQ(child_->fetch("PO_SEQ"), fw::Result::Ok);
  if (GetParam().exactReals) EXPECT_EQ(childBuf().AMOUNT, amount);
  else EXPECT_NEAR(childBuf().AMOUNT, amount, 1e-14);  // the SQLite ODBC driver reads reals back as 15 digits
  EXPECT_EQ(childBuf().NOTE.str(), "ČĆŠĐŽ čćšđž „navodnici“ ' --");
  EXPECT_EQ(childBuf().DAY, 82536);
}

TEST_P(StorageTest, ViewPagesForwardAndBackwardInsideARange) {
  // Parent 2 goes in first and gets neighbours on both sides in key order, so a page that overran
  // either end of the range would show rows of parent 1 or 3.
  for (int s = 1; s <= 25; ++s) addChild(2, s);
  for (int s = 1; s <= 5; ++s) addChild(1, s);
  for (int s = 1; s <= 5; ++s) addChild(3, s);
  fw::View v(*child_);
  v.setOrder(childDef().key("PO_SEQ"));
  // One value for a key of two fields: PARENT is held at 2 and SEQ stays free, which gives 25 of
  // the 35 rows.
  v.setRange({std::int64_t{2}});
  EXPECT_EQ(v.count(), 25);
  auto page1 = v.first(10);
  EXPECT_EQ(seqs(page1), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  auto page2 = v.after(page1.back(), 10);
  EXPECT_EQ(seqs(page2), (std::vector<std::int32_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  auto page3 = v.after(page2.back(), 10);
  EXPECT_EQ(seqs(page3), (std::vector<std::int32_t>{21, 22, 23, 24, 25}));  // stops at the range's end
  EXPECT_TRUE(v.after(page3.back(), 10).empty());
  // before() returns the rows nearest to the given one, yet in ascending order: ahead of 21 come
  // 18, 19, 20, not 1, 2, 3 and not 20, 19, 18.
  EXPECT_EQ(seqs(v.before(page3.front(), 3)), (std::vector<std::int32_t>{18, 19, 20}));
  EXPECT_EQ(seqs(v.last(2)), (std::vector<std::int32_t>{24, 25}));
  EXPECT_TRUE(v.before(page1.front(), 5).empty());  // nothing of parent 1 leaks in
  // from() includes the row it is given, unlike after(), so a start at 17 returns 17 and 18.
  EXPECT_EQ(seqs(v.from({std::int64_t{2}, std::int64_t{17}}, 2)), (std::vector<std::int32_t>{17, 18}));
}

TEST_P(StorageTest, ViewPagesOverDuplicateKeysWithoutLosingRows) {
  // All seven rows have the key (4, 1). Paging by key values alone would lose the rest after the
  // first page or repeat it, so the position must also tell equal keys apart.
  for (int i = 0; i < 7; ++i) addChild(4, 1, ("dup" + std::to_string(i)).c_str());
  fw::View v(*child_);
  v.setOrder(childDef().key("PO_SEQ"));
  std::vector<std::string> notes;
  auto page = v.first(3);
  // The pages hold 3, 3 and 1 rows; the read after dup6 is empty and ends the loop.
  while (!page.empty()) {
    for (const auto& r : page) notes.push_back(fw::toText(r.values[2]));
    page = v.after(page.back(), 3);
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"dup0", "dup1", "dup2", "dup3", "dup4", "dup5", "dup6"}));
}

TEST_P(StorageTest, ViewFilterJoinAndLoad) {
  addParent(1, "Čačak");
  addParent(2, "Pirot");  // ASCII: the SQLite ODBC driver's UPPER knows no other letters
  addChild(1, 1, "a", 100, 10);
  addChild(1, 2, "b", 250, 20);
  addChild(2, 1, "c", 300, 30);
  fw::View v(*child_);
  v.setOrder(childDef().key("PO_SEQ"));
  v.addJoin(*parent_, {{"PARENT", "ID"}});
  // Fields are written with their table's prefix, which also reaches the joined table. Of the
  // three rows, "a" fails on 100, "c" passes on 300 but belongs to Pirot, and "b" stays because
  // 250 meets >=.
  v.setFilter("TCH:AMOUNT>=250 AND UPPER(TPA:NAME)<>'PIROT'");
  auto rows = v.first(10);
  ASSERT_EQ(rows.size(), 1u);
  // Fills the buffers of both joined tables and makes the row current in child_, which the update
  // below relies on.
  v.load(rows[0]);
  EXPECT_EQ(childBuf().NOTE.str(), "b");
  EXPECT_EQ(parentBuf().NAME.str(), "Čačak");
  EXPECT_EQ(child_->currentRow(), rows[0].rowId);
  childBuf().NOTE = "izmenjeno";  // the loaded row is the one a form changes
  ASSERT_EQ(child_->update(), fw::Result::Ok);
  EXPECT_EQ(fw::toText(fw::queryValue(*db_, "SELECT NOTE FROM TCHILD WHERE SEQ=2")), "izmenjeno");
  // An unknown field is refused when the filter is set, before any row is read.
  EXPECT_THROW(v.setFilter("TCH:NEPOSTOJI=1"), fw::FilterError);
}

TEST_P(StorageTest, ViewSumsCoverTheRangeAndTheFilter) {
  addChild(1, 1, "a", 100.25, 10);
  addChild(1, 2, "b", 250.50, 20);
  addChild(1, 3, "c", 300, 30);
  addChild(2, 1, "d", 999, 40);
  fw::View v(*child_);
  v.setOrder(childDef().key("PO_SEQ"));
  const int amount = childDef().fieldOf("AMOUNT"), day = childDef().fieldOf("DAY");
  v.setRange({std::int64_t{1}});
  EXPECT_EQ(v.sums({amount, day}), (std::vector<double>{650.75, 60}));
  v.setFilter("TCH:AMOUNT<300");
  EXPECT_EQ(v.sums({amount}), (std::vector<double>{350.75}));
  v.setRange({std::int64_t{7}});
  EXPECT_EQ(v.sums({amount}), (std::vector<double>{0}));  // no rows: nothing summed
  // What stands before a row, as a running balance needs it: from the range's first row on.
  v.setRange({std::int64_t{1}});
  v.setFilter("");
  const auto rows = v.first(3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(v.sumsBefore(rows[0], {amount}), (std::vector<double>{0}));
  EXPECT_EQ(v.sumsBefore(rows[2], {amount, day}), (std::vector<double>{350.75, 30}));
}

// Bounds on the component after the range keep a view between them wherever it pages from, and
// the sums before a row count from the lower bound.
TEST_P(StorageTest, BoundsKeepAViewBetweenThemWhereverItPages) {
  for (int seq = 1; seq <= 10; ++seq) addChild(1, seq, "", seq, seq);
  addChild(2, 5, "", 99, 99);
  fw::View v(*child_);
  v.setOrder(childDef().key("PO_SEQ"));
  v.setRange({std::int64_t{1}});
  v.setBounds(fw::Value{std::int64_t{3}}, fw::Value{std::int64_t{7}});
  auto seqs = [](const std::vector<fw::View::Row>& rows) {
    std::vector<std::int64_t> out;
    for (const auto& r : rows) out.push_back(fw::toInt(r.values[1]));
    return out;
  };
  const auto page = v.first(2);
  EXPECT_EQ(seqs(page), (std::vector<std::int64_t>{3, 4}));
  const auto next = v.after(page.back(), 10);
  EXPECT_EQ(seqs(next), (std::vector<std::int64_t>{5, 6, 7}));
  EXPECT_TRUE(v.after(next.back(), 10).empty());
  EXPECT_TRUE(v.before(page.front(), 10).empty());
  EXPECT_EQ(seqs(v.before(next.back(), 2)), (std::vector<std::int64_t>{5, 6}));
  EXPECT_EQ(seqs(v.last(1)), (std::vector<std::int64_t>{7}));
  const int amount = childDef().fieldOf("AMOUNT");
  EXPECT_EQ(v.sumsBefore(next.back(), {amount}), (std::vector<double>{3 + 4 + 5 + 6}));
  EXPECT_EQ(v.sums({amount}), (std::vector<double>{25}));
}

TEST_P(StorageTest, CaseInsensitiveKeyOrdersAndLocates) {
  // The names go in unsorted, with mixed case and letters outside ASCII, and are numbered 1 to 7
  // from the row count. By byte value the capitals would come before the small letters and Čačak
  // after gama.
  for (const char* n : {"beta", "Đokić", "Alfa", "gama", "ćirić", "Delta", "Čačak"})
    addParent(static_cast<std::int32_t>(count("TPARENT") + 1), n);
  fw::View v(*parent_);
  v.setOrder(parentDef().key("PO_NAME"));
  std::vector<std::string> names;
  for (const auto& r : v.first(10)) names.push_back(fw::toText(r.values[1]));
  EXPECT_EQ(names, (std::vector<std::string>{"Alfa", "beta", "Čačak", "ćirić", "Delta", "Đokić", "gama"}));
  // Paging goes on in the same order.
  auto p1 = v.first(3);
  EXPECT_EQ(fw::toText(v.after(p1.back(), 1).at(0).values[1]), "ćirić");
  // No name equals "d", so the read starts at the first name that does not sort before it. Case is
  // ignored and a prefix sorts ahead of longer words, which gives Delta.
  auto at = v.from({std::string("d")}, 1);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(fw::toText(at[0].values[1]), "Delta");
}

TEST_P(StorageTest, SqlChannelBindsParametersAndReadsRowsByPosition) {
  addChild(5, 1, "x", 10);
  addChild(5, 2, "y", 20);
  addChild(6, 1, "z", 40);
  const std::string hostile = "' OR 1=1 --";
  // The columns follow the declared field order because next() fills the record by position. The
  // bound text is only compared as a value, so both rows of parent 5 differ from it and are
  // returned.
  ASSERT_EQ(child_->send("SELECT PARENT, SEQ, NOTE, AMOUNT, DAY FROM TCHILD WHERE PARENT=? AND NOTE<>? ORDER BY SEQ",
                         {std::int64_t{5}, hostile}),
            fw::Result::Ok);
  std::vector<std::string> notes;
  while (child_->next()) notes.push_back(childBuf().NOTE.str());
  EXPECT_EQ(notes, (std::vector<std::string>{"x", "y"}));
  // A SUM without GROUP BY yields one row even when nothing matches, so next() is true here. Two
  // columns are enough; a statement need not supply each field of the record.
  ASSERT_EQ(child_->send("SELECT 0, SUM(AMOUNT) FROM TCHILD WHERE NOTE=?", {hostile}), fw::Result::Ok);
  EXPECT_TRUE(child_->next());
  EXPECT_EQ(count("TCHILD"), 3);
  EXPECT_EQ(child_->send("SELECT NEPOSTOJI FROM TCHILD"), fw::Result::Failed);
  EXPECT_EQ(sink_.messages.back().number, fw::msg::StatementFailed);
  EXPECT_FALSE(child_->lastError().empty());
}

TEST_P(StorageTest, DeleteFollowsTheRelationRules) {
  addParent(1, "ima decu");
  addChild(1, 1);
  addChild(1, 2);
  addChild(2, 1);
  parentBuf() = Parent{1, ""};
  // The fetch makes the row current; the relation manager is given no key and works from that row.
  ASSERT_EQ(parent_->fetch("PO_ID"), fw::Result::Ok);
  fw::RelationManager cascade(*parent_);
  ASSERT_EQ(cascade.remove(), fw::Result::Ok);
  EXPECT_EQ(count("TPARENT"), 0);
  // The children (1,1) and (1,2) went with their parent; (2,1) belongs to another parent and
  // remains.
  EXPECT_EQ(count("TCHILD"), 1);

  // The remaining child (2,1) now counts as a child of locked row 2, since both relations use
  // TCHILD.PARENT. That one row is enough to block the delete.
  addParent(2, "zaključan", locked_.get());
  fw::RelationManager restrict(*locked_);
  EXPECT_EQ(restrict.remove(), fw::Result::Failed);
  EXPECT_EQ(sink_.messages.back().number, fw::msg::RestrictedDelete);
  EXPECT_EQ(sink_.lastText(), "Zapis (2) ne može da se obriše: postoje povezani podaci (ulica).");
  EXPECT_EQ(count("TLOCKED"), 1);
  EXPECT_EQ(count("TCHILD"), 1);
}

TEST_P(StorageTest, ScratchTablesByPhysicalName) {
  fw::FileManager scratch(childDef());
  scratch.setErrors(&errors_);
  // On SQL Server a name starting with # makes a temporary table seen only by the connection that
  // created it; the same steps must work for it as for an ordinary name.
  for (const char* name : {"zzz_test_scratch", "#zzz_lokalna"}) {
    SCOPED_TRACE(name);
    scratch.setPhysicalName(name);
    ASSERT_EQ(scratch.createTable(), fw::Result::Ok) << sink_.lastText();
    ASSERT_EQ(scratch.open(), fw::Result::Ok) << sink_.lastText();
    childBuf() = Child{1, 1, "privremeno"};
    ASSERT_EQ(scratch.insert(), fw::Result::Ok) << sink_.lastText();
    ASSERT_EQ(scratch.send("SELECT * FROM " + scratch.sqlName()), fw::Result::Ok);
    EXPECT_TRUE(scratch.next());
    scratch.close();
    ASSERT_EQ(scratch.dropTable(), fw::Result::Ok) << sink_.lastText();
  }
  // The scratch manager shares childDef() with child_, but its insert went to the physical name,
  // so TCHILD is still empty.
  EXPECT_EQ(count("TCHILD"), 0);
}

// A form that draws the name of another form's scratch table learns that the name is taken, and
// only that: the table need not be there any more when it looks.
TEST_P(StorageTest, CreatingATableUnderATakenNameSaysTheNameIsTaken) {
  fw::FileManager scratch(childDef());
  scratch.setErrors(&errors_);
  scratch.setPhysicalName("zzz_test_taken");
  ASSERT_EQ(scratch.createTable(), fw::Result::Ok) << sink_.lastText();
  // A taken name has its own result, Duplicate, so a caller can tell it from other failures and
  // choose another name; the message still carries the OpenFailed number.
  EXPECT_EQ(scratch.createTable(), fw::Result::Duplicate);
  EXPECT_EQ(sink_.messages.back().number, fw::msg::OpenFailed);
  ASSERT_EQ(scratch.dropTable(), fw::Result::Ok) << sink_.lastText();
  EXPECT_EQ(scratch.createTable(), fw::Result::Ok) << sink_.lastText();
  ASSERT_EQ(scratch.dropTable(), fw::Result::Ok) << sink_.lastText();
}

TEST_P(StorageTest, TransactionRollsBackEverything) {
  {
    // Leaving the block without commit() undoes the work. Both inserts run on the same database
    // connection, so one transaction covers the two tables.
    fw::Transaction tx(*db_);
    addParent(1, "a");
    addChild(1, 1);
  }
  EXPECT_EQ(count("TPARENT"), 0);
  EXPECT_EQ(count("TCHILD"), 0);
  {
    fw::Transaction tx(*db_);
    // The same ID is accepted again under the unique key only because the rollback removed the
    // first row.
    addParent(1, "a");
    tx.commit();
  }
  EXPECT_EQ(count("TPARENT"), 1);
}

TEST_P(StorageTest, ATableSetOpensAllOrNoneAndClosesInReverse) {
  fw::FileManager missing(childDef());
  missing.setErrors(&errors_);
  missing.setPhysicalName("TNEMA");  // not in the database
  {
    // The missing table stands last, so the others come before it when opening fails; the zero use
    // counts then show that none of them was left open.
    fw::TableSet tables{fw::withRelated(*parent_), *locked_, missing};
    EXPECT_EQ(tables.open(), fw::Result::Failed);
    EXPECT_EQ(sink_.messages.back().number, fw::msg::OpenFailed);
    for (auto* fm : {parent_.get(), child_.get(), locked_.get(), &missing}) EXPECT_EQ(fm->useCount(), 0) << fm->def().name;
  }
  fw::TableSet tables{fw::withRelated(*parent_), *locked_};
  ASSERT_EQ(tables.open(), fw::Result::Ok);
  EXPECT_EQ(parent_->useCount(), 1);
  EXPECT_EQ(child_->useCount(), 1);  // the parent's related table
  EXPECT_EQ(locked_->useCount(), 1);
  tables.close();
  for (auto* fm : {parent_.get(), child_.get(), locked_.get()}) EXPECT_EQ(fm->useCount(), 0) << fm->def().name;
}

// An older books file gains the tables of a newer version from the steps that bring them and
// keeps its rows; a table that books of a known version lack is damage: refused, naming it, and
// nothing made or changed.
TEST_P(StorageTest, TablesComeWithTheirVersionsStepAndAMissingOneIsDamage) {
  struct Case {
    const char* name;
    int version;
    fw::Schema::Upgrade step;
    std::vector<std::string> made;   // the tables the books have afterwards, besides TPARENT
    std::string refused;             // part of the refusal; empty when prepared
  };
  const Case cases[] = {
      {"the same version without two of its tables", 1, nullptr, {}, "nedostaju tabele TCHILD, TLOCKED, koje knjige verzije 1 imaju"},
      {"a newer version whose step brings both", 2,
       [](fw::Database& d) {
         fw::createTable(d, childDef());
         fw::createTable(d, lockedDef());
       },
       {"TCHILD", "TLOCKED"}, ""},
      {"a newer version whose step brings one: the other was lost", 2,
       [](fw::Database& d) { fw::createTable(d, childDef()); }, {},
       "nedostaje tabela TLOCKED, koju knjige verzije 1 imaju: knjige su oštećene. Ništa nije napravljeno ni promenjeno"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Version 1 books whose child tables are gone; their rows are not.
    for (const char* t : {"TCHILD", "TLOCKED", "SCHEMA_VERZIJA"})
      if (fw::tableExists(*db_, t)) db_->exec("DROP TABLE " + db_->dialect().quote(t));
    db_->exec("DELETE FROM " + db_->dialect().quote("TPARENT"));
    fw::Schema v1(1);
    v1.add(&parentDef());
    v1.prepare(*db_);
    addParent(1, "stari");
    fw::Schema now(c.version);
    now.add(&parentDef());
    now.add(&childDef());
    now.add(&lockedDef());
    if (c.step) now.addUpgrade(1, c.step);
    if (c.refused.empty()) {
      now.prepare(*db_);
      EXPECT_EQ(fw::Schema::storedVersion(*db_), c.version);
    } else {
      try {
        now.prepare(*db_);
        ADD_FAILURE() << "prepared";
      } catch (const fw::SchemaError& e) {
        EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
      }
      EXPECT_EQ(fw::Schema::storedVersion(*db_), 1);
    }
    EXPECT_EQ(count("TPARENT"), 1);
    for (const char* t : {"TCHILD", "TLOCKED"}) {
      const bool made = std::find(c.made.begin(), c.made.end(), t) != c.made.end();
      EXPECT_EQ(fw::tableExists(*db_, t), made) << t;
    }
  }
  // Leave the tables as the fixture made them.
  for (const fw::TableDef* t : {&childDef(), &lockedDef()})
    if (!fw::tableExists(*db_, t->name)) fw::createTable(*db_, *t);
}

// Runs each StorageTest once per backend; those that cannot be opened are skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, ::testing::ValuesIn(testing_support::testBackends()),
                         testing_support::backendName);

// Names the declarations do not know are faults the moment they are declared, never a null later.
TEST(Declarations, UnknownNamesAreFaultsWhenDeclared) {
  EXPECT_THROW(fw::TableBuilder<Parent>("TBAD", "TBA").field("ID", &Parent::ID).key("PO_NEMA", {"NEMA"}),
               std::logic_error);
  EXPECT_THROW(fw::TableBuilder<Parent>("TBAD", "TBA").field("ID", &Parent::ID).relation("TCHILD", {"NEMA"}, {"PARENT"},
                                                                                           fw::DeleteRule::Cascade),
               std::logic_error);
  EXPECT_THROW(parentDef().key("PO_NEMA"), std::logic_error);
  EXPECT_THROW(parentDef().fieldOf("NEMA"), std::logic_error);
  // A refusal's sentence names fields the table has, and stands after a unique key or a
  // restricting relation, the only ones that refuse.
  using B = fw::TableBuilder<Parent>;
  // Each call gives a fresh builder, so one refused declaration cannot affect the next. It ends
  // after a field, with no key or relation yet for says() to attach to.
  auto base = [] { return B("TBAD", "TBA").field("ID", &Parent::ID).field("NAME", &Parent::NAME); };
  EXPECT_THROW(base().key("PO_ID", {"ID"}, fw::Unique).says("Šifra {SIFRA} postoji."), std::logic_error);
  // The brace is never closed, so this is refused although ID is a known field.
  EXPECT_THROW(base().key("PO_ID", {"ID"}, fw::Unique).says("Šifra {ID postoji."), std::logic_error);
  EXPECT_THROW(base().key("PO_NAME", {"NAME"}).says("Naziv {NAME} postoji."), std::logic_error);
  EXPECT_THROW(base().relation("TCHILD", {"ID"}, {"PARENT"}, fw::DeleteRule::Cascade).says("Koristi se."),
               std::logic_error);
  EXPECT_THROW(base().says("Bez ključa."), std::logic_error);
  EXPECT_NO_THROW(base().key("PO_ID", {"ID"}, fw::Unique).says("Šifra {ID} ({NAME}) postoji."));
  // findKey() answers an unknown name with null, where key() throws; use it when absence is an
  // expected answer.
  EXPECT_EQ(parentDef().findKey("PO_NEMA"), nullptr);
  // A key may be named with or without the table's prefix. Comparing addresses shows that both
  // calls return the same stored definition, not copies.
  EXPECT_EQ(&parentDef().key("TPA:PO_ID"), parentDef().findKey("PO_ID"));

  // A relation whose child the schema does not hold, or whose child field is misspelt.
  static const fw::TableDef orphan = fw::TableBuilder<Parent>("TORPHAN", "TOR")
                                         .field("ID", &Parent::ID)
                                         .relation("TNEMA", {"ID"}, {"PARENT"}, fw::DeleteRule::Cascade)
                                         .relation("TCHILD", {"ID"}, {"RODITELJ"}, fw::DeleteRule::Cascade)
                                         .build([]() -> void* { return &parentBuf(); });
  // The builder accepted both relations because it knows only its own table; names on the child's
  // side can be checked only once the schema holds the other tables.
  fw::Schema s(1);
  s.add(&orphan);
  s.add(&childDef());
  auto faults = s.faults();
  // Must stop the test on a mismatch, since the next lines index the list. The faults come in the
  // order the relations were declared.
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("TNEMA"), std::string::npos);
  EXPECT_NE(faults[1].find("RODITELJ"), std::string::npos);
  fw::Schema sound(1);
  sound.add(&parentDef());
  sound.add(&childDef());
  EXPECT_TRUE(sound.faults().empty());
}

}  // namespace
