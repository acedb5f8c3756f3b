// The database drivers on every configured backend: types, parameters, errors, transactions and
// the statements the program shares between SQLite and SQL Server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <limits>
#include <regex>
#include <set>

#include "backends.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"

namespace {

using fw::ColumnType;
using fw::Value;

// One column for createTable. The capacity matters for text columns; numeric ones leave it at 0,
// and it is handed to the dialect either way.
struct Column {
  std::string name;
  ColumnType type;
  int capacity = 0;
};

// Each test gets its own connection from the backend under test and works on tables named DRV_ and
// the like. Tables made through createTable are noted in created_ and dropped afterwards, so the
// tests can share one server database without leaving anything behind.
class DriverTest : public ::testing::TestWithParam<testing_support::Backend> {
 protected:
  // A backend that gives no connection skips the test here, before its body runs, so the bodies
  // use db_ without checking it.
  void SetUp() override {
    db_ = GetParam().open();
    if (!db_) GTEST_SKIP() << GetParam().name << " is not available";
  }
  // Google Test calls this after a skipped SetUp too, hence the null check. Statements local to
  // the test body are already destroyed by now, so none of them holds a table that is about to be
  // dropped.
  void TearDown() override {
    if (!db_) return;
    for (const auto& t : created_) dropIfExists(t);
  }

  const fw::Dialect& d() { return db_->dialect(); }

  // Asks the catalogue first, with the name bound as a plain value, and drops the table only when
  // a row came back. A missing table is therefore no error, and no dialect needs its own form of a
  // conditional DROP.
  void dropIfExists(const std::string& table) {
    auto st = db_->prepare(d().tableExistsSql(false));
    st->bind(1, table);
    const bool exists = st->step();
    // This destroys the statement, unlike st->reset(), which makes it ready to run again. An open
    // read of the catalogue could otherwise block the DROP; SQLite, for one, refuses to drop a
    // table while a query is pending.
    st.reset();
    if (exists) db_->exec("DROP TABLE " + d().quote(table));
  }

  // A table as the program declares one: the dialect's column types and its hidden row id.
  void createTable(const std::string& table, const std::vector<Column>& cols, bool nullable = true) {
    // A run that was cut short may have left the table behind, possibly with other columns.
    dropIfExists(table);
    std::string sql = "CREATE TABLE " + d().quote(table) + " (";
    for (std::size_t i = 0; i < cols.size(); ++i) {
      if (i) sql += ", ";
      // For {"S", Text, 60} on SQL Server this gives [S] NVARCHAR(60) NULL. Nullability is written
      // out in both cases, so the result does not hang on a server's default.
      sql += d().quote(cols[i].name) + " " + d().columnType(cols[i].type, cols[i].capacity) +
             (nullable ? " NULL" : " NOT NULL");
    }
    // A dialect with an empty rowIdDdl gets no extra column. Where there is one it comes last,
    // after the declared columns.
    if (!d().rowIdDdl().empty()) sql += ", " + d().rowIdDdl();
    db_->exec(sql + ")");
    // Noted after the CREATE succeeded; a statement that throws leaves nothing to drop.
    created_.push_back(table);
  }

  // The table most tests share: one nullable column of each type, with no key, so duplicates are
  // accepted unless a test adds an index.
  void createItems() {
    createTable("DRV_ITEM", {{"I", ColumnType::Integer}, {"R", ColumnType::Real}, {"S", ColumnType::Text, 60}});
  }
  // The names are unquoted here but quoted in createTable. On PostgreSQL the two still meet,
  // because its quote() writes lower case, just as the server folds unquoted names.
  void addItem(const Value& i, const Value& r, const Value& s) {
    EXPECT_EQ(fw::execute(*db_, "INSERT INTO DRV_ITEM (I, R, S) VALUES (?, ?, ?)", {i, r, s}), 1);
  }

  // Runs on the test's own connection, so inside a transaction it also counts rows that are not
  // committed yet.
  std::int64_t count(const std::string& table) {
    return fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM " + d().quote(table)));
  }

  std::unique_ptr<fw::Database> db_;
  std::vector<std::string> created_;
};

TEST_P(DriverTest, ValuesComeBackExactlyWithTheirTypes) {
  createItems();
  // The sum is 0.30000000000000004 as a double and needs 17 significant digits. A driver passing
  // it through a 15-digit text would return 0.3.
  const double sum = 0.1 + 0.2;
  struct Row {
    Value i, r, s;
  };
  // Each row aims at a conversion that could go wrong: an empty text turning into NULL, letters of
  // more than one byte, quotes and control characters, a text filling all 60 characters, reals
  // near the ends of the range. The integers stop at the 32-bit limits, since they go into an
  // Integer column.
  const std::vector<Row> rows = {
      {std::int64_t{0}, 0.0, std::string()},
      {std::int64_t{738000}, sum, std::string("čćšđž ČĆŠĐŽ")},
      {std::int64_t{std::numeric_limits<std::int32_t>::max()}, 1.0 / 3.0, std::string("O'Brien\"; DROP TABLE DRV_ITEM; --")},
      {std::int64_t{std::numeric_limits<std::int32_t>::min()}, -1e300, std::string("a\tb\nc")},
      {std::int64_t{-1}, 2.0, std::string(60, 'x')},  // a whole real stays a real
      {std::int64_t{7}, 1.2345678901234567e-300, std::string("ђ?")},
  };
  for (std::size_t k = 0; k < rows.size(); ++k) addItem(rows[k].i, rows[k].r, rows[k].s);
  EXPECT_EQ(count("DRV_ITEM"), static_cast<std::int64_t>(rows.size()));

  // Ordering by the row id returns the rows in the order they were inserted, which is what lets
  // the k-th result be compared with rows[k].
  auto st = db_->prepare("SELECT I, R, S FROM DRV_ITEM ORDER BY " + d().rowIdName());
  ASSERT_EQ(st->columnCount(), 3);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(st->step());
    const Value i = st->column(0), r = st->column(1), s = st->column(2);
    // The type is asserted before std::get, which throws when the value holds another type and
    // would hide which row failed.
    ASSERT_TRUE(fw::isInt(i));
    EXPECT_EQ(std::get<std::int64_t>(i), std::get<std::int64_t>(rows[k].i));
    ASSERT_TRUE(fw::isReal(r));
    const double want = std::get<double>(rows[k].r), got = std::get<double>(r);
    // Exact backends are compared bit by bit, so even -0.0 for 0.0 would fail. The others get a
    // relative tolerance: for 1/3 about 3.3e-15, and for 0.0 nothing at all, so zero must still
    // come back as zero.
    if (GetParam().exactReals)
      EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << std::setprecision(17) << want << " read as " << got;
    else
      EXPECT_LE(std::fabs(got - want), 1e-14 * std::fabs(want)) << std::setprecision(17) << want << " read as " << got;
    ASSERT_TRUE(fw::isText(s));
    EXPECT_EQ(std::get<std::string>(s), std::get<std::string>(rows[k].s));
  }
  EXPECT_FALSE(st->step());
  EXPECT_FALSE(st->step());  // stays finished
}

TEST_P(DriverTest, WholeNumbersKeepAllSixtyFourBits) {
  // Besides the two limits, 2^40 does not fit 32 bits, and -(2^53) - 1 has no exact double: a
  // driver that went through floating point would return -9007199254740992 instead of
  // -9007199254740993.
  for (std::int64_t n : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                         std::int64_t{1} << 40, -(std::int64_t{1} << 53) - 1}) {
    const Value v = fw::queryValue(*db_, "SELECT CAST(? AS BIGINT)", {n});
    ASSERT_TRUE(fw::isInt(v)) << n;
    EXPECT_EQ(std::get<std::int64_t>(v), n);
  }
}

TEST_P(DriverTest, LongTextsAndNulls) {
  createTable("DRV_LONG", {{"S", ColumnType::Text, 3000}, {"N", ColumnType::Integer}, {"R", ColumnType::Real}});
  std::string longText;
  // Gives 1000 times "a" and 2000 times "ž": 3000 characters, which just fill the column, but 5000
  // bytes in UTF-8. A driver that measures in bytes or cuts a character between two reads would
  // spoil the text.
  for (int k = 0; k < 3000; ++k) longText += k % 3 ? "ž" : "a";  // longer than one read in bytes
  EXPECT_EQ(fw::execute(*db_, "INSERT INTO DRV_LONG (S, N, R) VALUES (?, ?, ?)", {longText, Value{}, Value{}}), 1);
  // The second row has its NULLs exactly where the first had values. A length or null flag left
  // over from the previous row would show up in the checks below.
  EXPECT_EQ(fw::execute(*db_, "INSERT INTO DRV_LONG (S, N, R) VALUES (?, ?, ?)", {Value{}, std::int64_t{1}, 1.5}), 1);

  auto st = db_->prepare("SELECT S, N, R FROM DRV_LONG ORDER BY " + d().rowIdName());
  ASSERT_TRUE(st->step());
  EXPECT_EQ(fw::toText(st->column(0)), longText);
  EXPECT_TRUE(fw::isNull(st->column(1)));
  EXPECT_TRUE(fw::isNull(st->column(2)));
  ASSERT_TRUE(st->step());
  EXPECT_TRUE(fw::isNull(st->column(0)));
  EXPECT_EQ(st->column(1), Value{std::int64_t{1}});
  EXPECT_EQ(st->column(2), Value{1.5});
  EXPECT_FALSE(st->step());

  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM DRV_LONG WHERE N IS NULL")), 1);
  EXPECT_TRUE(fw::isNull(fw::queryValue(*db_, "SELECT N FROM DRV_LONG WHERE N = 99")));  // no row
}

TEST_P(DriverTest, ParametersAreNeverReadAsStatementText) {
  createItems();
  // Pasted into the INSERT, this text would end the literal and the value list and start a second
  // statement.
  const std::string hostile = "x'); DROP TABLE DRV_ITEM; --";
  addItem(std::int64_t{1}, 0.0, hostile);
  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM DRV_ITEM WHERE S = ?", {hostile})), 1);
  // A driver that stopped at the quote would have stored or compared just "x", and this count
  // would not be 0.
  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM DRV_ITEM WHERE S = ?", {std::string("x")})), 0);
  EXPECT_EQ(count("DRV_ITEM"), 1);
}

TEST_P(DriverTest, UniqueIndexRefusalIsMarked) {
  createItems();
  // The index goes on after the table is made because createTable declares no keys.
  db_->exec("CREATE UNIQUE INDEX " + d().quote("DRV_ITEM_I") + " ON " + d().quote("DRV_ITEM") + " (" + d().quote("I") + ")");
  addItem(std::int64_t{5}, 1.0, std::string("prvi"));
  try {
    fw::execute(*db_, "INSERT INTO DRV_ITEM (I, R, S) VALUES (?, ?, ?)", {std::int64_t{5}, 2.0, std::string("drugi")});
    FAIL() << "a second row with the same key was stored";
  } catch (const fw::DbError& e) {
    // Callers can tell a duplicate key from other failures by this flag, without reading the
    // message, whose wording differs between databases.
    EXPECT_TRUE(e.isUniqueViolation()) << e.what();
    EXPECT_STRNE(e.what(), "");
  }
  EXPECT_EQ(count("DRV_ITEM"), 1);
  // the connection goes on after the refusal
  addItem(std::int64_t{6}, 1.0, std::string("treći"));
  EXPECT_EQ(count("DRV_ITEM"), 2);
}

TEST_P(DriverTest, OtherConstraintFailuresAreNotUniqueViolations) {
  // The last argument makes the column NOT NULL. The NULL below then breaks a constraint that is
  // not a unique one, and the flag must stay off although both are constraint errors.
  createTable("DRV_STRICT", {{"I", ColumnType::Integer}}, false);
  try {
    fw::execute(*db_, "INSERT INTO DRV_STRICT (I) VALUES (?)", {Value{}});
    FAIL() << "NULL was stored in a NOT NULL column";
  } catch (const fw::DbError& e) {
    EXPECT_FALSE(e.isUniqueViolation()) << e.what();
  }
}

TEST_P(DriverTest, BadStatementsThrowWithTheReason) {
  createItems();
  // A syntax error, an unknown table, an unknown column, and more values than columns. The last
  // two fail against a table that exists, so the database has to look at its columns.
  for (const char* sql : {"SELEC 1", "SELECT * FROM DRV_NO_SUCH_TABLE", "SELECT NO_SUCH_COLUMN FROM DRV_ITEM",
                          "INSERT INTO DRV_ITEM (I) VALUES (1, 2)"}) {
    SCOPED_TRACE(sql);
    try {
      // Preparing and stepping share one try block, because a driver may report a bad statement at
      // either point. Both ways must end in a DbError.
      auto st = db_->prepare(sql);
      st->step();
      FAIL() << "no error";
    } catch (const fw::DbError& e) {
      // More than five characters means the message carries some text and not just a bare code.
      EXPECT_GT(std::strlen(e.what()), 5u);
      EXPECT_FALSE(e.isUniqueViolation());
      EXPECT_FALSE(e.isConnectionLost()) << e.what();  // a bad statement leaves the connection as it is
    }
    EXPECT_THROW(db_->exec(sql), fw::DbError);
  }
  addItem(std::int64_t{1}, 1.0, std::string("posle greške"));
  EXPECT_EQ(count("DRV_ITEM"), 1);
}

TEST_P(DriverTest, ChangesCountTheRowsTouched) {
  createItems();
  // One prepared INSERT serves all five rows. The order is reset, bind, step; the reset before the
  // first run has nothing to undo and keeps the loop uniform.
  auto ins = db_->prepare("INSERT INTO DRV_ITEM (I, R, S) VALUES (?, ?, ?)");
  for (int k = 1; k <= 5; ++k) {
    ins->reset();
    ins->bind(1, std::int64_t{k});
    ins->bind(2, k * 1.5);
    ins->bind(3, std::string("red ") + std::to_string(k));
    // An INSERT yields no rows, so step() returns false although it succeeded; the outcome is read
    // from changes().
    EXPECT_FALSE(ins->step());
    EXPECT_EQ(ins->changes(), 1);
  }
  EXPECT_FALSE(ins->step());  // a finished statement does not run again before a reset
  // Without that rule the extra step() above would have stored the fifth row twice, and nothing in
  // the table forbids duplicates.
  EXPECT_EQ(count("DRV_ITEM"), 5);
  // Rows 3, 4 and 5 match, then none, then row 1, and the DELETE without a condition takes the
  // remaining 4. An UPDATE that finds nothing reports 0 and is no error.
  EXPECT_EQ(fw::execute(*db_, "UPDATE DRV_ITEM SET S = ? WHERE I > ?", {std::string("više"), std::int64_t{2}}), 3);
  EXPECT_EQ(fw::execute(*db_, "UPDATE DRV_ITEM SET S = ? WHERE I > ?", {std::string("ništa"), std::int64_t{9}}), 0);
  EXPECT_EQ(fw::execute(*db_, "DELETE FROM DRV_ITEM WHERE I <= ?", {std::int64_t{1}}), 1);
  EXPECT_EQ(fw::execute(*db_, "DELETE FROM DRV_ITEM"), 4);

  // The DELETE just before touched 4 rows. SQLite's own change counter keeps its value across a
  // SELECT, so passing it on unchecked would give 4 for this query.
  auto sel = db_->prepare("SELECT I FROM DRV_ITEM");
  EXPECT_FALSE(sel->step());
  EXPECT_EQ(sel->changes(), 0);  // a query changes nothing
}

TEST_P(DriverTest, StatementRunsAgainAfterResetOrNewBindings) {
  createItems();
  // Odd numbers get "n" and even ones "p", two of each. The value bound between them, "x", matches
  // nothing, so a stale binding or an old result shows as a wrong count.
  for (int k = 1; k <= 4; ++k) addItem(std::int64_t{k}, 0.0, std::string(k % 2 ? "n" : "p"));
  auto st = db_->prepare("SELECT COUNT(*) FROM DRV_ITEM WHERE S = ?");
  st->bind(1, std::string("n"));
  ASSERT_TRUE(st->step());
  EXPECT_EQ(fw::toInt(st->column(0)), 2);
  // The count has been read but the statement was not stepped to its end; reset must work from
  // there as well.
  st->reset();
  st->bind(1, std::string("x"));
  ASSERT_TRUE(st->step());
  EXPECT_EQ(fw::toInt(st->column(0)), 0);
  st->bind(1, std::string("p"));  // without reset: runs anew with the new value
  ASSERT_TRUE(st->step());
  EXPECT_EQ(fw::toInt(st->column(0)), 2);
  EXPECT_FALSE(st->step());
}

// Reading one result while other statements run on the same connection, as the relation manager
// does when it walks children.
TEST_P(DriverTest, OtherStatementsRunWhileAResultIsOpen) {
  createItems();
  for (int k = 1; k <= 50; ++k) addItem(std::int64_t{k}, 0.0, std::string("r") + std::to_string(k));
  auto outer = db_->prepare("SELECT I, S FROM DRV_ITEM ORDER BY I");
  auto update = db_->prepare("UPDATE DRV_ITEM SET R = ? WHERE I = ?");
  int seen = 0;
  while (outer->step()) {
    const std::int64_t i = fw::toInt(outer->column(0));
    EXPECT_EQ(fw::toText(outer->column(1)), "r" + std::to_string(i));
    // The second statement is also kept prepared and run 50 times while the first still has rows
    // to give.
    update->reset();
    update->bind(1, static_cast<double>(i) / 2);
    update->bind(2, i);
    update->step();
    EXPECT_EQ(update->changes(), 1);
    EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT I FROM DRV_ITEM WHERE I = ?", {i})), i);
    ++seen;
  }
  EXPECT_EQ(seen, 50);
  // The sum of i/2 for i from 1 to 50 is 50 * 51 / 4 = 637.5. Halves are exact in binary, so plain
  // equality is enough.
  EXPECT_EQ(fw::toReal(fw::queryValue(*db_, "SELECT SUM(R) FROM DRV_ITEM")), 50 * 51 / 4.0);
}

TEST_P(DriverTest, RollbackLeavesNothing) {
  createItems();
  {
    // The guard leaves its block without commit(), and its destructor undoes both rows.
    fw::Transaction tx(*db_);
    addItem(std::int64_t{1}, 1.0, std::string("a"));
    addItem(std::int64_t{2}, 2.0, std::string("b"));
    EXPECT_EQ(count("DRV_ITEM"), 2);  // seen inside
  }
  EXPECT_EQ(count("DRV_ITEM"), 0);
  // The same through the plain calls on the connection. This begin() also shows that the guard
  // above really ended its transaction.
  db_->begin();
  addItem(std::int64_t{3}, 3.0, std::string("c"));
  db_->rollback();
  EXPECT_EQ(count("DRV_ITEM"), 0);
  db_->begin();
  addItem(std::int64_t{4}, 4.0, std::string("d"));
  db_->commit();
  // Row 4 alone remains: the commit must not bring back rows 1 to 3, which were rolled back
  // earlier.
  EXPECT_EQ(count("DRV_ITEM"), 1);
}

TEST_P(DriverTest, NestedTransactionsCommitOnlyAtTheOutermost) {
  createItems();
  // The two flags say which guard calls commit(). rowsAfter is what remains once the outer one is
  // gone, and the last flag marks the case where its commit() must be refused.
  struct Case {
    const char* what;
    bool innerCommits, outerCommits;
    std::int64_t rowsAfter;
    bool outerCommitThrows;
  };
  // The third case carries the main rule: an inner transaction that ends without commit spoils the
  // whole, so row 1 of the outer one is lost too, and the outer commit() throws instead of
  // claiming success.
  const Case cases[] = {
      {"both commit", true, true, 2, false},
      {"outer ends without commit", true, false, 0, false},
      {"inner ends without commit", false, true, 0, true},
      {"neither commits", false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs outside any transaction, so it takes effect at once and each case starts from an empty
    // table.
    fw::execute(*db_, "DELETE FROM DRV_ITEM");
    {
      fw::Transaction outer(*db_);
      addItem(std::int64_t{1}, 1.0, std::string("spolja"));
      {
        fw::Transaction inner(*db_);
        addItem(std::int64_t{2}, 2.0, std::string("unutra"));
        if (c.innerCommits) inner.commit();
      }
      EXPECT_EQ(count("DRV_ITEM"), 2);  // nothing is undone before the outermost ends
      if (c.outerCommits) {
        if (c.outerCommitThrows) {
          try {
            outer.commit();
            ADD_FAILURE() << "commit went through";
          } catch (const fw::DbError& e) {
            // The text is compared in full, so changing the wording in the library means changing
            // it here.
            EXPECT_STREQ(e.what(), "Transakcija je poništena");
          }
        } else {
          outer.commit();
        }
      }
    }
    EXPECT_EQ(count("DRV_ITEM"), c.rowsAfter);
    // the connection is out of the transaction: a new one starts and commits for real
    {
      fw::Transaction next(*db_);
      addItem(std::int64_t{3}, 3.0, std::string("posle"));
      next.commit();
    }
    // After "both commit" this is 2 + 1 = 3. Were the connection still inside the old transaction,
    // the new one would merely be nested in it.
    EXPECT_EQ(count("DRV_ITEM"), c.rowsAfter + 1);
  }
}

// The statements a connection keeps: one given back in the middle of its rows starts afresh for
// the next user of its text, without the old bindings; two users of one text at once get two.
TEST_P(DriverTest, AKeptStatementStartsAfreshForItsNextUser) {
  createItems();
  for (std::int64_t i = 1; i <= 3; ++i) addItem(i, 1.0, std::string("x"));
  const std::string sql = "SELECT I FROM DRV_ITEM WHERE I >= ? ORDER BY I";
  // Holds an address for comparison and is not dereferenced, since the statement may be gone by
  // the time it is compared.
  const fw::Statement* first = nullptr;
  {
    fw::CachedStatement a = db_->cached(sql);
    first = &*a;
    // With 2 bound the query has rows 2 and 3, and just the first is read. The statement is thus
    // given back with a row pending and a value bound, the worst state to hand to the next user.
    a->bind(1, std::int64_t{2});
    ASSERT_TRUE(a->step());
    EXPECT_EQ(fw::toInt(a->column(0)), 2);
    fw::CachedStatement b = db_->cached(sql);  // while the first is in use
    EXPECT_NE(&*b, &*a);
    b->bind(1, std::int64_t{1});
    ASSERT_TRUE(b->step());
    EXPECT_EQ(fw::toInt(b->column(0)), 1);
  }
  // Both earlier users are gone. They were destroyed in reverse order, b first and then a, and on
  // SQLite the statement handed out again is the one a had.
  fw::CachedStatement again = db_->cached(sql);
  if (GetParam().name == "sqlite") { EXPECT_EQ(&*again, first); }  // the embedded database keeps its statements
  // Only row 3 fits the new value. An old cursor or a leftover binding of 2 would give another
  // first row or one row too many.
  again->bind(1, std::int64_t{3});
  ASSERT_TRUE(again->step());
  EXPECT_EQ(fw::toInt(again->column(0)), 3);
  EXPECT_FALSE(again->step());
  // Writing goes on while a kept statement waits in the cache.
  addItem(std::int64_t{4}, 1.0, std::string("y"));
  EXPECT_EQ(count("DRV_ITEM"), 4);
}

// A batch of units: a unit that fails is undone alone and the others are kept; where the batch
// holds its units they wait for its commit, and a batch that ends without one keeps none of them.
TEST_P(DriverTest, AFailingUnitOfABatchIsUndoneAloneAndTheOthersAreKept) {
  createItems();
  struct Case {
    const char* what;
    int failing;        // the unit that ends without commit (0: none)
    int innerFailing;   // the unit in which an inner transaction ends without commit (0: none)
    bool batchCommits;
  };
  const Case cases[] = {
      {"every unit kept", 0, 0, true},
      {"the second unit fails", 2, 0, true},
      {"an inner transaction of the third fails", 0, 3, true},
      {"the batch ends without commit", 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fw::execute(*db_, "DELETE FROM DRV_ITEM");
    // Backends differ here: either the batch keeps its units in one transaction, or each unit
    // commits by itself. The test asks the batch and works out the expected rows for both.
    bool holds = false;
    // The units whose commit went through, built up alongside the table and compared with it at
    // the end.
    std::set<std::int64_t> kept;
    {
      fw::Batch batch(*db_);
      holds = batch.holdsUnits();
      for (std::int64_t unit = 1; unit <= 4; ++unit) {
        fw::Transaction tx(*db_);
        addItem(unit, 1.0, std::string("jedinica"));
        // For unit 3 the inner transaction adds row 30 and ends without commit, which dooms the
        // unit around it.
        if (unit == c.innerFailing) {
          fw::Transaction inner(*db_);
          addItem(unit * 10, 1.0, std::string("unutra"));
        }
        // Leaving the loop body destroys tx without a commit, and that alone undoes the unit. The
        // loop then goes on to the next one inside the same batch.
        if (unit == c.failing) continue;
        if (unit == c.innerFailing) {
          // The unit refuses to commit, so rows 3 and 30 both go while units 1, 2 and 4 stay.
          EXPECT_THROW(tx.commit(), fw::DbError);
          continue;
        }
        tx.commit();
        kept.insert(unit);
      }
      // A unit undone on its own must not count as damage to the batch.
      EXPECT_TRUE(batch.intact());
      if (c.batchCommits) batch.commit();
    }
    // In the last case, a batch that holds its units loses them all. Where units commit by
    // themselves, 1, 3 and 4 are already stored and stay, with 2 undone.
    if (holds && !c.batchCommits) kept.clear();
    std::set<std::int64_t> rows;
    auto st = db_->prepare("SELECT I FROM DRV_ITEM");
    while (st->step()) rows.insert(fw::toInt(st->column(0)));
    // Destroyed before the next case, so no open query is in the way of its DELETE.
    st.reset();
    EXPECT_EQ(rows, kept);
  }
}

// The database may end a transaction by itself after a failure (a full disk): the batch says it is
// no longer intact, a unit after that refuses to run on its own, and the commit says nothing was kept.
TEST_P(DriverTest, ABatchWhoseTransactionTheDatabaseEndedKeepsNothing) {
  createItems();
  fw::Batch batch(*db_);
  // Without a transaction around the units there is nothing for the database to end.
  if (!batch.holdsUnits()) GTEST_SKIP() << "every unit commits on its own here";
  {
    fw::Transaction tx(*db_);
    addItem(std::int64_t{1}, 1.0, std::string("prva"));
    tx.commit();
  }
  db_->rollback();  // as the database does after an I/O error
  // The batch can notice the loss only if the driver reports that the transaction is over;
  // otherwise the checks below would have no ground.
  if (db_->inTransaction()) GTEST_SKIP() << "the driver cannot tell";
  EXPECT_FALSE(batch.intact());
  // Started on its own, the unit would commit for good while its batch is already lost. The
  // constructor therefore has to refuse, before the unit writes anything.
  EXPECT_THROW({ fw::Transaction unit(*db_); }, fw::DbError);
  EXPECT_THROW(batch.commit(), fw::DbError);
  // Unit 1 had been committed within the batch, yet it goes with the batch's transaction.
  EXPECT_EQ(count("DRV_ITEM"), 0);
}

// A statement that failed inside a transaction and was let go: where that ends the transaction
// (PostgreSQL, whose driver rolls nothing back for the program) the commit says so and keeps
// nothing, rather than being turned into a rollback by the server without a word; a savepoint
// rolled back to after the failure leaves the rest to commit. Elsewhere the rest is kept.
TEST_P(DriverTest, ACommitAfterAFailedStatementIsNoSilentRollback) {
  createItems();
  const bool ends = d().refusalEndsTransaction();
  for (const bool savepoint : {false, true}) {
    SCOPED_TRACE(savepoint ? "with a savepoint" : "without");
    fw::execute(*db_, "DELETE FROM DRV_ITEM");
    db_->begin();
    addItem(std::int64_t{1}, 1.0, std::string("prva"));
    try {
      fw::Savepoint refusable(*db_, savepoint);
      db_->exec("INSERT INTO DRV_MISSING VALUES (1)");
      ADD_FAILURE() << "a missing table took a row";
    } catch (const fw::DbError&) {
    }
    if (ends && !savepoint) {
      EXPECT_THROW(db_->commit(), fw::DbError);
      EXPECT_FALSE(db_->inTransaction());
      EXPECT_EQ(count("DRV_ITEM"), 0);
    } else {
      db_->commit();
      EXPECT_EQ(count("DRV_ITEM"), 1);
    }
  }
}

// Positional "INSERT INTO t SELECT ..." fills the declared columns; the row id stays hidden.
TEST_P(DriverTest, PositionalInsertSkipsTheRowId) {
  createTable("DRV_SRC", {{"A", ColumnType::Text, 10}, {"B", ColumnType::Integer}, {"C", ColumnType::Real}});
  createTable("DRV_DST", {{"A", ColumnType::Text, 10}, {"B", ColumnType::Integer}, {"C", ColumnType::Real}});
  // Three values for three declared columns: a row id that counted as an ordinary column would
  // make the database refuse this for a missing value.
  fw::execute(*db_, "INSERT INTO DRV_SRC VALUES (?, ?, ?)", {std::string("x"), std::int64_t{1}, 0.5});
  fw::execute(*db_, "INSERT INTO DRV_SRC VALUES (?, ?, ?)", {std::string("y"), std::int64_t{2}, 1.5});
  EXPECT_EQ(fw::execute(*db_, "INSERT INTO DRV_DST SELECT A, B, C FROM DRV_SRC"), 2);
  // MAX(B) is 2, so the new row is ('z', 3, 0). The integer 0 goes into a real column and the
  // database converts it.
  EXPECT_EQ(fw::execute(*db_, "INSERT INTO DRV_DST SELECT 'z', MAX(B) + 1, 0 FROM DRV_SRC"), 1);

  // B runs 1, 2, 3, which fixes the order of the letters as x, y, z. The row id has to be asked
  // for by name.
  auto st = db_->prepare("SELECT A, B, " + d().rowIdName() + " FROM DRV_DST ORDER BY B");
  std::set<std::int64_t> ids;
  std::string as;
  while (st->step()) {
    as += fw::toText(st->column(0));
    ids.insert(fw::toInt(st->column(2)));
  }
  EXPECT_EQ(as, "xyz");
  // Three different ids, the smallest above zero, although one statement inserted two of the rows.
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_GT(*ids.begin(), 0);
}

TEST_P(DriverTest, LastInsertIdIsTheNewRowsId) {
  createItems();
  addItem(std::int64_t{10}, 0.0, std::string("a"));
  addItem(std::int64_t{20}, 0.0, std::string("b"));
  const std::int64_t id = db_->lastInsertId();
  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT I FROM DRV_ITEM WHERE " + d().rowIdName() + " = ?", {id})), 20);
}

TEST_P(DriverTest, ExistenceQueriesFindTablesAndScratchTables) {
  createItems();
  auto exists = [&](bool scratch, const std::string& name) {
    auto st = db_->prepare(d().tableExistsSql(scratch));
    st->bind(1, name);
    return st->step();
  };
  EXPECT_TRUE(exists(false, "DRV_ITEM"));
  EXPECT_FALSE(exists(false, "DRV_NONE"));
  EXPECT_FALSE(exists(true, "DRV_TMP"));
  db_->exec(d().createScratchPrefix("#DRV_TMP") + d().scratchName("#DRV_TMP") + " (" + d().quote("I") + " " +
            d().columnType(ColumnType::Integer, 0) + ")");
  EXPECT_TRUE(exists(true, "DRV_TMP"));
  EXPECT_FALSE(exists(false, "DRV_TMP"));  // not a table of the shared database
  // Every table in one statement, upper-cased whatever case the server keeps, scratch tables aside.
  const std::vector<std::string> names = fw::tableNames(*db_);
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "DRV_ITEM"));
  EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "DRV_TMP"));
  EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "DRV_NONE"));
  fw::execute(*db_, "INSERT INTO " + d().scratchName("#DRV_TMP") + " VALUES (?)", {std::int64_t{4}});
  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT I FROM " + d().scratchName("#DRV_TMP"))), 4);
  db_->exec("DROP TABLE " + d().scratchName("#DRV_TMP"));
  EXPECT_FALSE(exists(true, "DRV_TMP"));
}

TEST_P(DriverTest, LimitAndConcatenationFollowTheDialect) {
  createItems();
  for (int k = 1; k <= 5; ++k) addItem(std::int64_t{k}, 0.0, std::string("s") + std::to_string(k));
  // The limit is asked for at two places, since SQL Server writes it after SELECT and SQLite at
  // the end. The parameter stands in the select list, joined to the column with the dialect's
  // operator.
  auto st = db_->prepare("SELECT " + d().limitPrefix(2) + "S " + d().concatOp() + " ? FROM DRV_ITEM ORDER BY I DESC" +
                         d().limitSuffix(2));
  st->bind(1, std::string("ž"));
  std::vector<std::string> got;
  while (st->step()) got.push_back(fw::toText(st->column(0)));
  EXPECT_EQ(got, (std::vector<std::string>{"s5ž", "s4ž"}));
  // characters, not bytes
  EXPECT_EQ(fw::queryValue(*db_, "SELECT " + d().substringExpr("S", 2, 3) + " FROM DRV_ITEM WHERE I=?", {std::int64_t{1}}),
            Value{std::string("1")});
  // Positions count from 1. Three characters from the second are "čćš"; counted in bytes, the same
  // range would end in the middle of "ć". In the check before this one, "s1" from position 2 has
  // fewer than 3 characters left and simply gives "1".
  EXPECT_EQ(fw::queryValue(*db_, "SELECT " + d().substringExpr("?", 2, 3), {std::string("ačćšx")}),
            Value{std::string("čćš")});
}

TEST_P(DriverTest, DescriptionNamesTheDatabase) {
  EXPECT_FALSE(db_->description().empty());
}

// Functions the program's statements use as SQL Server spells them; the SQLite connections supply
// them (NEWID, ISNULL, an UPPER that knows č ć š đ ž).
TEST_P(DriverTest, NewIdGivesDistinctIdentifiers) {
  createItems();
  // The contents do not matter; the table is there to supply 100 rows.
  for (int k = 0; k < 100; ++k) addItem(std::int64_t{k}, 0.0, std::string());
  // NEWID() has to be worked out anew for every row. If it were treated as a constant of the
  // statement, all 100 rows would carry the same identifier and the set below would hold one.
  auto st = db_->prepare("SELECT NEWID() FROM DRV_ITEM");
  // Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12; regex_match demands that the
  // whole text fits, so braces around it would fail.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  std::set<std::string> seen;
  while (st->step()) {
    const std::string id = fw::toText(st->column(0));
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST_P(DriverTest, NumberingStatementRunsUnchanged) {
  createTable("KAMOBR", {{"VRSTA", ColumnType::Text, 1}, {"BROJ", ColumnType::Integer}, {"A", ColumnType::Integer},
                         {"B", ColumnType::Integer}});
  // An aggregate without GROUP BY gives one row even for an empty table. There MAX is NULL, NULL +
  // 1 is NULL, and ISNULL turns it into 1; with BROJ 1 stored it gives 2.
  const std::string next = "SELECT '1',ISNULL(MAX(K.BROJ)+1,1),0,0 FROM KAMOBR AS K";
  auto st = db_->prepare(next);
  ASSERT_TRUE(st->step());
  EXPECT_EQ(st->column(1), Value{std::int64_t{1}});
  // The read of KAMOBR is closed before the table is written to.
  st.reset();
  EXPECT_EQ(fw::execute(*db_, "INSERT INTO KAMOBR " + next), 1);
  EXPECT_EQ(fw::execute(*db_, "INSERT INTO KAMOBR " + next), 1);
  EXPECT_EQ(fw::queryValue(*db_, "SELECT MAX(BROJ) FROM KAMOBR"), Value{std::int64_t{2}});

  EXPECT_EQ(fw::queryValue(*db_, "SELECT ISNULL(?, 'zamena')", {Value{}}), Value{std::string("zamena")});
  // Lower case and a space before the bracket are still the same function, and a first value that
  // is not NULL is returned as it is.
  EXPECT_EQ(fw::queryValue(*db_, "SELECT isnull (?, 'zamena')", {std::string("ima")}), Value{std::string("ima")});
  // the name inside a literal stays as written
  EXPECT_EQ(fw::queryValue(*db_, "SELECT 'ISNULL(x)' " + d().concatOp() + " ISNULL(NULL, 'b')"),
            Value{std::string("ISNULL(x)b")});
  // The postfix form has no bracket after it, so it must not be taken for the function. Both
  // stored rows have VRSTA '1', hence 0.
  if (d().name() == "sqlite") {  // SQLite's own postfix ISNULL keeps working
    EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM KAMOBR WHERE VRSTA ISNULL")), 0);
  }
}

TEST_P(DriverTest, UpperKnowsSerbianLetters) {
  // Letters already in upper case, spaces and digits pass through unchanged.
  EXPECT_EQ(fw::queryValue(*db_, "SELECT UPPER(?)", {std::string("čćšđž abc ČĆ 12")}),
            Value{std::string("ČĆŠĐŽ ABC ČĆ 12")});
  EXPECT_TRUE(fw::isNull(fw::queryValue(*db_, "SELECT UPPER(NULL)")));
  createItems();
  addItem(std::int64_t{1}, 0.0, std::string("Đurđević"));
  // Stored value and parameter differ in case in several letters, and both become "ĐURĐEVIĆ". This
  // is how a search that ignores case is written.
  EXPECT_EQ(fw::toInt(fw::queryValue(*db_, "SELECT COUNT(*) FROM DRV_ITEM WHERE UPPER(S) = UPPER(?)",
                                     {std::string("đURĐEVIĆ")})),
            1);
}

// Runs every test above once for each backend in the list; the name function makes the backend
// visible in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, DriverTest, ::testing::ValuesIn(testing_support::testBackends()),
                         testing_support::backendName);

// The file database: created when missing, kept between connections, in write-ahead mode.
TEST(SqliteFile, CreatedKeptAndConfigured) {
  const auto file = testing_support::temporaryDatabaseFile();
  {
    // The block closes this connection before the second one opens, so what is read later comes
    // from the file.
    auto db = fw::openSqlite(file.string());
    EXPECT_EQ(db->description(), "SQLite: " + file.string());
    EXPECT_EQ(fw::toText(fw::queryValue(*db, "PRAGMA journal_mode")), "wal");
    // These are settings of the connection and not of the file: foreign keys are not enforced, and
    // a locked database is waited for up to 5000 milliseconds before an error.
    EXPECT_EQ(fw::queryValue(*db, "PRAGMA foreign_keys"), Value{std::int64_t{0}});
    EXPECT_EQ(fw::queryValue(*db, "PRAGMA busy_timeout"), Value{std::int64_t{5000}});
    db->exec("CREATE TABLE T (S TEXT)");
    fw::execute(*db, "INSERT INTO T VALUES (?)", {std::string("čuva se")});
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  {
    auto db = fw::openSqlite(file.string());
    EXPECT_EQ(fw::queryValue(*db, "SELECT S FROM T"), Value{std::string("čuva se")});
  }
  // The overload with an error code does not throw, so clean-up cannot fail the test. The -wal and
  // -shm files belong to write-ahead mode, and SQLite normally deletes them when the last
  // connection closes.
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ignored);
}

TEST(SqliteFile, MissingDirectoryIsReported) {
  try {
    // SQLite creates a missing file but not a missing directory. The message must name the path,
    // since that is what a user can correct.
    fw::openSqlite("/nonexistent-dir/knjige/baza.db");
    FAIL() << "opened";
  } catch (const fw::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/knjige/baza.db"), std::string::npos) << e.what();
  }
}

TEST(SqliteStatement, ResetClearsTheBindings) {
  auto db = fw::openSqlite(":memory:");
  auto st = db->prepare("SELECT ?");
  st->bind(1, std::string("prvo"));
  ASSERT_TRUE(st->step());
  EXPECT_EQ(st->column(0), Value{std::string("prvo")});
  // In SQLite a plain reset keeps the bound values, so the driver has to clear them as well. A
  // parameter without a value then reads as NULL.
  st->reset();
  ASSERT_TRUE(st->step());
  EXPECT_TRUE(fw::isNull(st->column(0)));
}

TEST(SqliteStatement, OutlivesItsConnection) {
  auto db = fw::openSqlite(":memory:");
  auto st = db->prepare("SELECT 42");
  // Destroys the connection object while the statement is still there. Whatever the statement
  // needs from the connection must live until the statement itself goes.
  db.reset();
  ASSERT_TRUE(st->step());
  EXPECT_EQ(st->column(0), Value{std::int64_t{42}});
}

// The password reaches the driver but never a message or the description.
TEST(OdbcConnection, PasswordIsNeverShown) {
  // Holds a semicolon and a closing brace, the characters that end a value in an ODBC connection
  // string. Put in unescaped, the password would be split and its rest read as further settings.
  const std::string secret = "Tajna;Lozinka}42";
  try {
    // No such driver exists, so the attempt fails without a server. The message still has to name
    // the driver, and state() must carry the error's code.
    fw::openOdbc("Driver=KnjigeNoSuchDriver;Server=srv1;Database=knjige;UID=pera", secret, "sqlserver");
    FAIL() << "connected";
  } catch (const fw::DbError& e) {
    EXPECT_EQ(std::string(e.what()).find("Tajna"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("KnjigeNoSuchDriver"), std::string::npos) << e.what();
    EXPECT_FALSE(e.state().empty());
  }
  const auto file = testing_support::temporaryDatabaseFile();
  // The second half needs an ODBC driver registered as SQLite3. It checks a connection that
  // succeeds: the description shows file and driver but no part of the password.
  auto db = fw::openOdbc("Driver=SQLite3;Database=" + file.string(), secret, "sqlite");
  EXPECT_EQ(db->description().find("Tajna"), std::string::npos);
  EXPECT_NE(db->description().find(file.string()), std::string::npos) << db->description();
  EXPECT_NE(db->description().find("SQLite3"), std::string::npos) << db->description();
  // The connection is closed before its file is removed.
  db.reset();
  std::filesystem::remove(file);
}

TEST(OdbcConnection, UnknownDialectIsRefused) {
  // The connection string is of the kind used above, so the unknown dialect name is what gets
  // refused.
  EXPECT_THROW(fw::openOdbc("Driver=SQLite3;Database=:memory:", "", "oracle"), fw::DbError);
}

TEST(Dialects, StatementPieces) {
  const fw::Dialect& s = fw::sqliteDialect();
  const fw::Dialect& m = fw::sqlServerDialect();
  EXPECT_EQ(s.name(), "sqlite");
  EXPECT_EQ(m.name(), "sqlserver");
  // Only the character that would close the name is doubled: the double quote in SQLite, the right
  // bracket in SQL Server.
  EXPECT_EQ(s.quote("A\"B"), "\"A\"\"B\"");
  EXPECT_EQ(m.quote("A]B"), "[A]]B]");
  EXPECT_EQ(m.columnType(ColumnType::Text, 40), "NVARCHAR(40)");
  // SQLite drops the # and makes the table temporary by the word TEMP. Without a # the prefix is
  // that of an ordinary table.
  EXPECT_EQ(s.scratchName("#TMP"), "\"TMP\"");
  EXPECT_EQ(s.createScratchPrefix("#TMP"), "CREATE TEMP TABLE ");
  EXPECT_EQ(s.createScratchPrefix("TMP"), "CREATE TABLE ");
  EXPECT_EQ(m.scratchName("#TMP"), "[#TMP]");
  EXPECT_EQ(m.createScratchPrefix("#TMP"), "CREATE TABLE ");

  // PostgreSQL reads unquoted names in lower case, so quoted ones are written so too.
  const fw::Dialect& p = fw::postgresqlDialect();
  // The address is compared: looking a dialect up by name gives the same shared object. An unknown
  // name gives a null pointer here, and the caller decides what to do about it.
  EXPECT_EQ(fw::dialectNamed("postgresql"), &p);
  EXPECT_EQ(fw::dialectNamed("oracle"), nullptr);
  EXPECT_EQ(p.quote("KAMSTA"), "\"kamsta\"");
  EXPECT_EQ(p.quote("A\"b"), "\"a\"\"b\"");
  EXPECT_EQ(p.scratchName("#zzz_TMP"), "\"zzz_tmp\"");
  EXPECT_EQ(p.createScratchPrefix("#TMP"), "CREATE TEMP TABLE ");
  EXPECT_EQ(p.columnType(ColumnType::Text, 40), "VARCHAR(40)");
  // The flag adds the collation to an index column; without it the quoted name stands alone.
  EXPECT_EQ(p.indexColumn("NAZIV1", true), "\"naziv1\" COLLATE \"srpski\"");
  EXPECT_EQ(p.indexColumn("BROJ", false), "\"broj\"");

  // Each database's spelling of the same pieces; SQL Server keeps its own.
  struct Piece {
    // Used just to name the dialect when a piece differs.
    const fw::Dialect* d;
    std::string got, want;
  };
  // statementText replaces function names as whole words outside literals, bracketed names and
  // comments, so NEWIDS and MY_ISNULL stay. An empty piece means the database has no such
  // statement: SQLite gets no row lock, and SQL Server no release of a savepoint, which is why two
  // semicolons follow each other in its line.
  const Piece pieces[] = {
      {&m, m.isNullExpr("MAX(BROJ)+1", "1"), "ISNULL(MAX(BROJ)+1,1)"},
      {&s, s.isNullExpr("MAX(BROJ)+1", "1"), "IFNULL(MAX(BROJ)+1,1)"},
      {&p, p.isNullExpr("MAX(BROJ)+1", "1"), "COALESCE(MAX(BROJ)+1,1)"},
      {&m, m.substringExpr("O.VEZA", 7, 3), "SUBSTRING(O.VEZA,7,3)"},
      {&p, p.substringExpr("O.VEZA", 7, 3), "SUBSTRING(O.VEZA,7,3)"},
      {&m, m.lockRowsSql("KAMOBR", "BROJ=?"), "SELECT 1 FROM [KAMOBR] WITH (UPDLOCK, ROWLOCK) WHERE BROJ=?"},
      {&p, p.lockRowsSql("KAMOBR", "BROJ=?"), "SELECT 1 FROM \"kamobr\" WHERE BROJ=? FOR UPDATE"},
      {&s, s.lockRowsSql("KAMOBR", "BROJ=?"), ""},
      {&m, m.statementText("SELECT ISNULL(a,1), NEWID() FROM T"), "SELECT ISNULL(a,1), NEWID() FROM T"},
      {&s, s.statementText("SELECT isnull (a,1), 'ISNULL(' FROM T"), "SELECT IFNULL (a,1), 'ISNULL(' FROM T"},
      {&p, p.statementText("SELECT ISNULL(a,1), NEWID( ), [NEWID()] -- ISNULL(x)\nFROM T"),
       "SELECT COALESCE(a,1), " + p.newIdExpr() + ", [NEWID()] -- ISNULL(x)\nFROM T"},
      {&p, p.statementText("SELECT NEWIDS(1), MY_ISNULL(2)"), "SELECT NEWIDS(1), MY_ISNULL(2)"},
      {&s, s.savepointSql("knjige_2") + "; " + s.releaseSql("knjige_2") + "; " + s.rollbackToSql("knjige_2"),
       "SAVEPOINT knjige_2; RELEASE SAVEPOINT knjige_2; ROLLBACK TO SAVEPOINT knjige_2"},
      {&m, m.savepointSql("knjige_2") + "; " + m.releaseSql("knjige_2") + "; " + m.rollbackToSql("knjige_2"),
       "SAVE TRANSACTION knjige_2; ; ROLLBACK TRANSACTION knjige_2"},
  };
  for (const Piece& piece : pieces) EXPECT_EQ(piece.got, piece.want) << piece.d->name();
}

// PostgreSQL's level of rollback as the connection string sets it wins over the program's: with
// the driver's rollback of a failed statement alone (-2) the rest of the transaction is kept; with
// none (-0) or of the whole transaction (-1) the commit after the failure is refused and keeps
// nothing, rather than keeping nothing, or only what came after the failure, without a word.
TEST(PostgresqlRollback, TheUsersLevelWinsAndACommitAfterAFailureIsNeverSilent) {
  const char* server = std::getenv("KNJIGE_TEST_PG");
  if (!server || !*server) GTEST_SKIP() << "postgresql is not configured";
  const struct {
    const char* protocol;
    bool kept;
  } cases[] = {{"", false}, {";Protocol=7.4-0", false}, {";Protocol=7.4-1", false}, {";Protocol=7.4-2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    testing_support::PostgresqlSchema schema(std::string(server) + c.protocol);
    auto db = schema.connect();
    db->exec("CREATE TABLE T (I INTEGER)");
    db->begin();
    db->exec("INSERT INTO T VALUES (1)");
    EXPECT_THROW(db->exec("INSERT INTO MISSING VALUES (1)"), fw::DbError);
    if (c.kept) {
      db->exec("INSERT INTO T VALUES (2)");
      db->commit();
    } else {
      EXPECT_THROW(db->commit(), fw::DbError);
    }
    EXPECT_EQ(fw::toInt(fw::queryValue(*db, "SELECT COUNT(*) FROM T")), c.kept ? 2 : 0);
  }
}

}  // namespace

// A connection that the server drops: the statement that finds it says so, work of an open
// transaction is gone, and the next statement outside a transaction runs on a new connection,
// prepared statements included.
TEST(ServerConnection, ALostConnectionIsReportedAndReplacedOnTheNextStatement) {
  // Declared before the connections, so it is destroyed after them.
  std::unique_ptr<testing_support::SharedDatabase> shared;
  for (auto& b : testing_support::sharedBackends())
    if (b.name == "postgresql") shared = b.shared();
  if (!shared) GTEST_SKIP() << "postgresql is not configured";
  auto db = shared->connect();
  // A second connection is needed to end the first one's server process from outside.
  auto killer = shared->connect();
  db->exec("CREATE TABLE T (I INTEGER)");
  // Prepared once and used through both losses, so every later add() also checks that it is
  // prepared again.
  auto insert = db->prepare("INSERT INTO T (I) VALUES (?)");
  auto add = [&](std::int64_t i) {
    insert->reset();
    insert->bind(1, i);
    insert->step();
  };
  // Each PostgreSQL connection has its own server process, so a changed number proves a new
  // connection.
  auto pidOf = [](fw::Database& d) { return fw::toInt(fw::queryValue(d, "SELECT pg_backend_pid()")); };
  // Takes the action as a function so that the same two checks, the flag and the message, apply
  // wherever the loss is met.
  auto expectLost = [&](const std::function<void()>& action, const char* what) {
    SCOPED_TRACE(what);
    try {
      action();
      ADD_FAILURE() << "no failure";
    } catch (const fw::DbError& e) {
      EXPECT_TRUE(e.isConnectionLost()) << e.what();
      EXPECT_NE(std::string(e.what()).find("Veza sa bazom podataka je prekinuta"), std::string::npos) << e.what();
    }
  };
  add(1);

  // Inside a transaction: the transaction is lost, and stays so until it is ended.
  const auto first = pidOf(*db);
  {
    fw::Transaction tx(*db);
    add(2);
    fw::queryValue(*killer, "SELECT pg_terminate_backend(?)", {first});
    expectLost([&] { add(3); }, "the statement after the kill");
    // Reconnecting here would run the statement outside the transaction its caller believes in. It
    // is therefore refused until tx goes out of scope.
    expectLost([&] { fw::queryValue(*db, "SELECT 1"); }, "any statement of the lost transaction");
  }
  EXPECT_EQ(fw::toInt(fw::queryValue(*db, "SELECT COUNT(*) FROM T")), 1);  // row 2 went with the transaction
  const auto second = pidOf(*db);
  EXPECT_NE(second, first);
  add(4);  // prepared before the loss, prepared again on the new connection

  // Outside a transaction: the statement that meets the loss fails, the next one reconnects.
  fw::queryValue(*killer, "SELECT pg_terminate_backend(?)", {second});
  expectLost([&] { add(5); }, "the statement after the kill");
  add(6);
  // Rows 1, 4 and 6. Row 2 was undone with its transaction, and 3 and 5 met the lost connection;
  // neither is sent again by the driver.
  EXPECT_EQ(fw::toInt(fw::queryValue(*db, "SELECT COUNT(*) FROM T")), 3);
  EXPECT_NE(pidOf(*db), second);
}
