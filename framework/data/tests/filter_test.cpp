// Filter language: each expression is evaluated on in-memory records and, as SQL, run against the
// same records in SQLite; both must pick the expected records.
#include "framework/data/filter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/filemanager.h"
#include "framework/data/schema.h"
#include "framework/data/view.h"

namespace {

using fw::ColumnType;
using fw::Filter;
using fw::FilterError;
using fw::FilterField;
using fw::Value;

// SQLite as this project speaks it, reduced to what filters use.
class TestDialect : public fw::Dialect {
 public:
  std::string name() const override { return "sqlite"; }
  // The length argument is ignored because SQLite does not enforce a declared text length; the
  // type name only sets the column's affinity.
  std::string columnType(ColumnType t, int) const override {
    return t == ColumnType::Integer ? "INTEGER" : t == ColumnType::Real ? "REAL" : "TEXT";
  }
  std::string rowIdName() const override { return "rowid"; }
  // Empty because an ordinary SQLite table has an implicit rowid, so there is no column to
  // declare.
  std::string rowIdDdl() const override { return ""; }
  std::string quote(std::string_view n) const override { return "\"" + std::string(n) + "\""; }
  std::string limitPrefix(int) const override { return ""; }
  std::string limitSuffix(int n) const override { return " LIMIT " + std::to_string(n); }
  std::string scratchName(std::string_view n) const override { return std::string(n); }
  std::string createScratchPrefix(std::string_view) const override { return "CREATE TEMP TABLE "; }
  std::string tableExistsSql(bool) const override { return "SELECT 1 FROM sqlite_master WHERE name=?"; }
  std::string tableNamesSql() const override { return "SELECT name FROM sqlite_master WHERE type='table'"; }
  // The filter's case-insensitive conditions go through this, so on the fixture's connection they
  // reach `serbianUpper`, which is registered as UPPER there.
  std::string upperExpr(std::string_view e) const override { return "UPPER(" + std::string(e) + ")"; }
  std::string collateNoCase() const override { return ""; }
  std::string concatOp() const override { return "||"; }
};

// One row of the test table `t`. The member order is what the braces in `records()` rely on and
// what `fill()` binds to the table's columns after the id. A record has no id of its own: its
// position counted from 1 serves as one.
struct Rec {
  // A day number as `fw::dayFromDate` returns it, so date conditions compare plain integers.
  // Record 6 holds 0, which `KST:DATUM = 0` picks.
  std::int64_t datum;
  double iznos;
  // Record 2 ends in a blank on purpose of the comparison rule: `KST:P1 = 'čačak'` has to find
  // "čačak " as well, in memory and through RTRIM in SQL.
  std::string p1;
  std::int64_t sh;
  // Beside a number such a text is compared as a number if it holds one, else as text. For `KST:BR
  // > 10`, "12", "012" and "12,5" pass as numbers, "abc" and "a_a" pass as texts sorting after
  // "10", while " 7" and "-3" fail, which gives records 1, 2, 3, 5 and 7.
  std::string br;  // a text that mostly holds numbers
};

// The expected sets in the tests are positions in this list, counted from 1. Inserting or
// reordering a record shifts them, and a change in their number also affects `kAll` and the row
// count of 7 checked after the quoting cases.
const std::vector<Rec>& records() {
  static const std::vector<Rec> r = {
      {fw::dayFromDate(1979, 12, 31), 100.0, "Čačak", 1, "12"},
      {fw::dayFromDate(1980, 1, 1), 12.5, "čačak ", 2, "012"},
      {fw::dayFromDate(2000, 6, 15), -3.0, "Niš", 3, "abc"},
      {fw::dayFromDate(2039, 12, 31), 0.0, "Đakovica", 1, " 7"},
      {fw::dayFromDate(2040, 1, 1), 1e6, "Žabalj [12,5%_!]", 2, "12,5"},
      {0, 12.0, "Šabac", 3, "-3"},
      {fw::dayFromDate(2010, 5, 5), 5.0, "ab'a", 0, "a_a"},
  };
  return r;
}

// The ids link the two callbacks: `resolve` puts one into the `FilterField`, and the filter later
// hands it back to `fieldOf` to ask for the value.
enum FieldId { DATUM = 1, IZNOS, P1, SH, BR };

// Names are compared exactly and in capitals, so `kst:sh` resolves only if the parser passes
// prefix and name in upper case. Returning nothing marks the field as unknown, which parsing turns
// into a `FilterError`.
std::optional<FilterField> resolve(std::string_view prefix, std::string_view name) {
  if (prefix != "KST") return std::nullopt;
  static const TestDialect d;
  // The SQL expression is qualified with `t`, the table that the fixture creates, so DATUM becomes
  // `t."DATUM"`.
  auto f = [&](int id, ColumnType t) { return FilterField{id, t, "t." + d.quote(name)}; };
  if (name == "DATUM") return f(DATUM, ColumnType::Integer);
  if (name == "IZNOS") return f(IZNOS, ColumnType::Real);
  if (name == "P1") return f(P1, ColumnType::Text);
  if (name == "SH") return f(SH, ColumnType::Integer);
  if (name == "BR") return f(BR, ColumnType::Text);
  return std::nullopt;
}

// The alternative stored in the `Value` follows the member's type: integer for DATUM and SH, real
// for IZNOS, text for P1 and BR. It has to agree with the column type that `resolve` announces for
// the same id.
Value fieldOf(const Rec& r, int id) {
  switch (id) {
    case DATUM: return r.datum;
    case IZNOS: return r.iznos;
    case P1: return r.p1;
    case SH: return r.sh;
    case BR: return r.br;
  }
  // ADD_FAILURE records the failure and goes on, which a function returning a value needs; the
  // fatal FAIL contains a plain `return` and would not compile here.
  ADD_FAILURE() << "unexpected field id " << id;
  return {};
}

// Runs the in-memory side of the comparison. The ids are index plus one, the same numbering that
// `fill()` writes, so the result can be compared directly with what `select()` returns.
std::set<int> evaluate(const Filter& f, const std::vector<Rec>& recs = records()) {
  std::set<int> ids;
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (f.matches([&](int id) { return fieldOf(recs[i], id); })) ids.insert(static_cast<int>(i + 1));
  return ids;
}

// Upper case of ASCII and of the Serbian letters, the way the project's connection overrides UPPER.
void serbianUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // NULL has to be answered first: `sqlite3_value_text` gives a null pointer for it, from which no
  // string can be built.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // The text is fetched before its byte count, because fetching may convert the value; for
  // `UPPER(KST:SH)` an integer 1 becomes the text "1", and the count must be of that text.
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  std::string s(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  // Bytes of multi-byte UTF-8 letters lie outside 'a' to 'z', so this pass leaves them untouched
  // for the letter table below.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  static const std::pair<std::string, std::string> kLetters[] = {
      {"č", "Č"}, {"ć", "Ć"}, {"š", "Š"}, {"đ", "Đ"}, {"ž", "Ž"}};
  // The search resumes after the capital just written, so each replacement moves forward and the
  // loop ends. A lower-case letter and its capital both take two bytes in UTF-8.
  for (const auto& [lower, capital] : kLetters)
    for (std::size_t at = s.find(lower); at != std::string::npos; at = s.find(lower, at + capital.size()))
      s.replace(at, lower.size(), capital);
  // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns; `s` is destroyed right
  // after.
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Gives each test its own in-memory database holding `records()`, so a test that refills the table
// does not disturb another. `evaluate()` and `select()` then answer the same filter from the two
// sides as comparable sets of ids.
class FilterSql : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // Registering the same name with one argument replaces the built-in UPPER, which by default
    // changes ASCII letters only. Without this, 'čačak' would not match 'Čačak' in the SQL
    // results.
    ASSERT_EQ(sqlite3_create_function(db_, "UPPER", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, serbianUpper,
                                      nullptr, nullptr),
              SQLITE_OK);
    // The column order matters because `fill()` inserts by position. The declared types matter
    // too, since SQLite's affinity influences how a column compares with a bound value.
    exec("CREATE TABLE t (id INTEGER PRIMARY KEY, DATUM INTEGER, IZNOS REAL, P1 TEXT, SH INTEGER, BR TEXT)");
    fill(records());
  }

  // Makes the table hold exactly `recs`, with ids 1, 2, ...
  void fill(const std::vector<Rec>& recs) {
    exec("DELETE FROM t");
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO t VALUES (?,?,?,?,?,?)", -1, &st, nullptr), SQLITE_OK);
    for (std::size_t i = 0; i < recs.size(); ++i) {
      const Rec& r = recs[i];
      sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(i + 1));
      sqlite3_bind_int64(st, 2, r.datum);
      sqlite3_bind_double(st, 3, r.iznos);
      sqlite3_bind_text(st, 4, r.p1.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 5, r.sh);
      sqlite3_bind_text(st, 6, r.br.c_str(), -1, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db_);
      // The statement must be reset before it can be bound and stepped again. Old bindings survive
      // a reset, but the six of them are overwritten on the next round.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  // SQLite refuses to close a connection that still has unfinalized statements, so helpers
  // finalize theirs before this runs.
  void TearDown() override { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  }

  // Ids of the rows an SQL condition selects; the condition must be one whole expression.
  std::set<int> select(const fw::SqlCondition& c) {
    std::set<int> ids;
    // An empty condition means no restriction, so the WHERE keyword has to go as well.
    // `rowCount()` relies on this.
    const std::string sql = "SELECT id FROM t" + (c.text.empty() ? std::string() : " WHERE " + c.text);
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, &tail) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << "\n" << sql;
      return ids;
    }
    // Preparing compiles only the first statement and points `tail` at the rest. Text left over
    // would mean that something in the condition had ended the statement early.
    EXPECT_STREQ(tail, "") << "more than one statement in " << sql;
    // An unbound parameter counts as NULL in SQLite and would silently select fewer rows, so the
    // counts are compared before binding.
    EXPECT_EQ(sqlite3_bind_parameter_count(st), static_cast<int>(c.params.size())) << sql;
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      const int k = static_cast<int>(i + 1);
      const Value& v = c.params[i];
      // Each value is bound with its own type, because SQLite does not treat the number 12 and the
      // text '12' as equal in general. Binding everything as text could hide a difference between
      // the two sides.
      if (fw::isInt(v)) sqlite3_bind_int64(st, k, std::get<std::int64_t>(v));
      else if (fw::isReal(v)) sqlite3_bind_double(st, k, std::get<double>(v));
      else if (fw::isText(v)) sqlite3_bind_text(st, k, std::get<std::string>(v).c_str(), -1, SQLITE_TRANSIENT);
      else sqlite3_bind_null(st, k);
    }
    // The loop ends on the first code other than a row. Only SQLITE_DONE means the set is
    // complete; an error midway would leave a partial one, hence the check that follows.
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.insert(sqlite3_column_int(st, 0));
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_) << "\n" << sql;
    sqlite3_finalize(st);
    return ids;
  }

  int rowCount() { return static_cast<int>(select({}).size()); }

  sqlite3* db_ = nullptr;
  TestDialect dialect_;
};

struct ValidCase {
  const char* text;
  std::set<int> expected;
};

const std::set<int> kAll = {1, 2, 3, 4, 5, 6, 7};

// Expected ids are worked out by hand from `records()`. In `KST:SH = 1 OR KST:SH = 2 AND KST:IZNOS
// > 100`, AND binds tighter: records 1 and 4 come from SH = 1, and record 5 from SH = 2 with 1e6.
// With the OR in parentheses only 5 remains, because record 1 has exactly 100 and record 4 has 0.
const ValidCase kValid[] = {
    // Dates, numbers, AND / OR / NOT and parentheses.
    {"(KST:DATUM>DATE(1,1,1980) AND KST:DATUM<DATE(12,31,2039))", {3, 7}},
    {"KST:DATUM>=DATE(1,1,1980) AND KST:DATUM<=DATE(12,31,2039)", {2, 3, 4, 7}},
    {"KST:DATUM = 0", {6}},
    {"kst:datum <> 0 and not kst:sh = 1", {2, 3, 5, 7}},
    {"KST:SH = 1 OR KST:SH = 2 AND KST:IZNOS > 100", {1, 4, 5}},
    {"(KST:SH = 1 OR KST:SH = 2) AND KST:IZNOS > 100", {5}},
    {"NOT (KST:SH = 1 OR KST:SH = 2)", {3, 6, 7}},
    {"NOT NOT KST:SH = 3", {3, 6}},
    {"kst:sh = 1 Or KST:SH = 3", {1, 3, 4, 6}},
    {"KST:SH=1 AND (KST:P1='Čačak' OR KST:P1='Đakovica') OR KST:SH=3 AND NOT KST:DATUM=0", {1, 3, 4}},
    {"KST:IZNOS = 12.5", {2}},
    {"KST:IZNOS = 12", {6}},
    {"KST:IZNOS = -3", {3}},
    {"KST:IZNOS > -3.5 AND KST:IZNOS < 0", {3}},
    {"KST:IZNOS >= 100", {1, 5}},
    {"KST:IZNOS > KST:SH", {1, 2, 5, 6, 7}},
    // A real read as a text is written as evaluation writes it: a whole one without ".0".
    {"BEGINS(KST:IZNOS, '-3')", {3}},
    {"BEGINS(KST:IZNOS, '12')", {2, 6}},
    {"CONTAINS(KST:IZNOS, '00')", {1, 5}},
    {"CONTAINS(KST:IZNOS, '.')", {2}},
    {"UPPER(KST:IZNOS) = '100'", {1}},
    {"12 = 12", kAll},
    // Texts: bytes of UTF-8, trailing blanks ignored on both sides.
    {"KST:P1 = 'Niš'", {3}},
    {"KST:P1 = 'čačak'", {2}},
    {"KST:P1 = 'Čačak   '", {1}},
    {"KST:P1 <> 'Niš'", {1, 2, 4, 5, 6, 7}},
    {"KST:P1 = 'ab''a'", {7}},
    {"KST:P1 > 'Z'", {1, 2, 4, 5, 6, 7}},
    {"KST:P1 < 'Ž'", {1, 2, 3, 4, 6, 7}},
    {"KST:P1 >= 'Đ'", {4, 5, 6}},
    {"UPPER(KST:P1) = 'ČAČAK'", {1, 2}},
    {"upper(KST:P1) = UPPER('čačak')", {1, 2}},
    {"UPPER(KST:P1) = 'čačak'", {}},
    {"UPPER(KST:SH) = '1'", {1, 4}},
    // A text beside a number: numeric where the text holds a number, else as texts.
    {"KST:BR = 12", {1, 2}},
    {"12 = KST:BR", {1, 2}},
    {"KST:BR > 10", {1, 2, 3, 5, 7}},
    {"KST:BR < 0", {6}},
    {"KST:BR = 12.5", {5}},
    {"KST:BR = '12'", {1}},
    {"KST:BR > KST:SH", {1, 2, 3, 4, 5, 7}},
    {"UPPER(KST:BR) = 12", {1, 2}},
    {"KST:SH = '2'", {2, 5}},
    {"KST:SH = ' 2 '", {2, 5}},
    {"KST:SH < 'a'", kAll},
    {"'12,0' = 12 AND KST:SH = 1", {1, 4}},
    // CONTAINS and BEGINS: case-insensitive, LIKE wildcards are plain characters.
    {"CONTAINS(KST:P1,'ača')", {1, 2}},
    {"contains(KST:P1, 'A')", {1, 2, 4, 5, 6, 7}},
    {"CONTAINS(KST:P1, '')", kAll},
    {"CONTAINS(KST:P1, '%')", {5}},
    {"CONTAINS(KST:P1, '_')", {5}},
    {"CONTAINS(KST:P1, '[12')", {5}},
    {"CONTAINS(KST:P1, '!]')", {5}},
    {"CONTAINS(KST:P1, '5%_')", {5}},
    {"CONTAINS(KST:P1, 'a_a')", {}},
    {"CONTAINS(KST:P1, KST:BR)", {5}},
    {"CONTAINS('Čačak i Niš', KST:P1)", {1, 2, 3}},
    {"BEGINS(KST:P1, 'ša')", {6}},
    {"BEGINS(KST:P1, 'č')", {1, 2}},
    {"Begins(KST:P1, 'a')", {7}},
    {"NOT BEGINS(KST:P1, 'Č')", {3, 4, 5, 6, 7}},
    {"BEGINS(KST:P1, KST:P1) AND BEGINS(KST:BR, '1')", {1, 5}},
    {"BEGINS(KST:P1, UPPER('žab')) OR CONTAINS(UPPER(KST:P1), 'š')", {3, 5, 6}},
};

// Each side is checked against the fixed set and not just against the other, so a mistake that
// evaluation and SQL have in common still shows.
TEST_F(FilterSql, EvaluationAndSqlSelectTheSameRecords) {
  for (const ValidCase& c : kValid) {
    SCOPED_TRACE(c.text);
    Filter f;
    try {
      f = Filter::parse(c.text, resolve);
    } catch (const FilterError& e) {
      ADD_FAILURE() << e.what() << " at " << e.position();
      // A text that does not parse is reported and skipped, so the remaining cases still run.
      continue;
    }
    EXPECT_FALSE(f.empty());
    EXPECT_EQ(evaluate(f), c.expected);
    const fw::SqlCondition sql = f.toSql(dialect_);
    SCOPED_TRACE(sql.text);
    EXPECT_EQ(static_cast<std::size_t>(std::count(sql.text.begin(), sql.text.end(), '?')), sql.params.size());
    EXPECT_EQ(select(sql), c.expected);
  }
}

TEST_F(FilterSql, TextsBesideNumbersAgreeWithSql) {
  // Texts that do and do not hold a number as the value conversions read one.
  const std::vector<std::string> texts = {"5",   "+5",    "-5",  " 5 ", "\t5\n", "5.",  ".5", "-.5", "5,0", "05",
                                          "1.2.3", "1,2.5", "5-",  "+-5", "--5",   "-",   ".",  "",    "5 5", "5e1",
                                          "x5",  "5x",    "Š5",  "9999999999999999999999"};
  std::vector<Rec> recs;
  // SH is 5 in each record, so `KST:BR = KST:SH` must pick the same texts as `KST:BR = 5`: a
  // column and a literal on the number's side have to behave alike.
  for (const std::string& t : texts) recs.push_back({0, 0.0, "", 5, t});
  fill(recs);
  std::set<int> five;  // the texts equal to the number 5
  // The ids are found by looking the texts up: "5" is first and gives 1, "5,0" is ninth and gives
  // 9. A decimal comma, a leading plus and surrounding white space still make a number, while
  // "5e1", "5 5" and "5-" do not equal 5.
  for (const char* t : {"5", "+5", " 5 ", "\t5\n", "5.", "5,0", "05"})
    five.insert(static_cast<int>(std::find(texts.begin(), texts.end(), t) - texts.begin()) + 1);

  for (const char* text : {"KST:BR = 5", "KST:BR = KST:SH", "KST:BR <> 5", "KST:BR < 5", "KST:BR >= -0.5",
                           "KST:BR > 1000", "UPPER(KST:BR) <= 5"}) {
    SCOPED_TRACE(text);
    const Filter f = Filter::parse(text, resolve);
    const std::set<int> picked = evaluate(f, recs);
    EXPECT_EQ(select(f.toSql(dialect_)), picked);
    // Only the two equalities have a hand-made answer. For the other conditions the test asks just
    // that evaluation and SQL agree.
    if (std::string_view(text) == "KST:BR = 5" || std::string_view(text) == "KST:BR = KST:SH") {
      EXPECT_EQ(picked, five);
    }
  }
}

TEST_F(FilterSql, LiteralsAreParameters) {
  const fw::SqlCondition c =
      Filter::parse("(KST:DATUM>DATE(1,1,1980) AND KST:DATUM<DATE(12,31,2039))", resolve).toSql(dialect_);
  // The parentheses around the whole filter are gone from the SQL, and the dates arrive as day
  // numbers in the parameters, in the order of the question marks.
  EXPECT_EQ(c.text, "t.\"DATUM\" > ? AND t.\"DATUM\" < ?");
  ASSERT_EQ(c.params.size(), 2u);
  EXPECT_EQ(c.params[0], Value(std::int64_t{fw::dayFromDate(1980, 1, 1)}));
  EXPECT_EQ(c.params[1], Value(std::int64_t{fw::dayFromDate(2039, 12, 31)}));

  // Text parameters are trimmed for comparisons and upper-cased and escaped under CONTAINS.
  const fw::SqlCondition t =
      Filter::parse("KST:P1 = 'Niš  ' OR CONTAINS(KST:P1, 'ž_%') AND KST:IZNOS < 2.5", resolve).toSql(dialect_);
  // The AND inside the OR gets parentheses of its own although the filter had none. RTRIM stands
  // on the column only, since the literal was trimmed before binding.
  EXPECT_EQ(t.text, "RTRIM(t.\"P1\") = ? OR (UPPER(t.\"P1\") LIKE ? ESCAPE '!' AND t.\"IZNOS\" < ?)");
  // 'ž_%' is first upper-cased to "Ž_%", then `!` goes before each wildcard to give "Ž!_!%", and
  // the outer percent signs for "contains" make it "%Ž!_!%%".
  EXPECT_EQ(t.params, (std::vector<Value>{std::string("Niš"), std::string("%Ž!_!%%"), 2.5}));
}

TEST_F(FilterSql, SqlGoesThroughTheDialect) {
  // Another database's spelling of upper case and concatenation shows up in the condition.
  class Other : public TestDialect {
   public:
    // The made-up name does not contain "UPPER(", so the last check can detect a call written into
    // the SQL without asking the dialect.
    std::string upperExpr(std::string_view e) const override { return "UCASE8(" + std::string(e) + ")"; }
    std::string collateNoCase() const override { return ""; }
    std::string concatOp() const override { return "+"; }
  } other;
  // The second argument of CONTAINS is a column here, so its pattern has to be put together in
  // SQL; that is what brings the dialect's concatenation operator into play.
  const fw::SqlCondition c = Filter::parse("UPPER(KST:P1) = 'A' OR CONTAINS(KST:P1, KST:BR)", resolve).toSql(other);
  EXPECT_NE(c.text.find("RTRIM(UCASE8(t.\"P1\")) = ?"), std::string::npos) << c.text;
  EXPECT_NE(c.text.find("'%' + REPLACE("), std::string::npos) << c.text;
  EXPECT_EQ(c.text.find("UPPER("), std::string::npos) << c.text;
}

// In a filter a doubled quote stands for one quote, so `'x'' OR 1=1 --'` is a single text, `x' OR
// 1=1 --`. It must turn up whole in one parameter, and no piece of it in the SQL.
TEST_F(FilterSql, QuotesInTextAreBoundNotPasted) {
  for (const char* text : {"KST:P1 = 'x'' OR 1=1 --'", "KST:P1 = '''; DROP TABLE t; --'",
                           "CONTAINS(KST:P1, ''' OR ''a''=''a')"}) {
    SCOPED_TRACE(text);
    const Filter f = Filter::parse(text, resolve);
    const fw::SqlCondition c = f.toSql(dialect_);
    EXPECT_EQ(c.text.find("1=1"), std::string::npos) << c.text;
    EXPECT_EQ(c.text.find("DROP"), std::string::npos) << c.text;
    EXPECT_EQ(c.text.find("--"), std::string::npos) << c.text;
    ASSERT_EQ(c.params.size(), 1u);
    EXPECT_NE(std::get<std::string>(c.params[0]).find('\''), std::string::npos);
    EXPECT_EQ(evaluate(f), std::set<int>{});
    EXPECT_EQ(select(c), std::set<int>{});
    // Counting the rows after the query shows that the table still exists with its seven records.
    EXPECT_EQ(rowCount(), 7);
  }
}

TEST(Filter, BlankTextIsTheEmptyFilter) {
  const TestDialect d;
  for (const char* text : {"", "   ", " \t\n"}) {
    const Filter f = Filter::parse(text, resolve);
    EXPECT_TRUE(f.empty());
    // An empty filter accepts a record whatever its fields hold, even when the callback returns an
    // empty `Value`.
    EXPECT_TRUE(f.matches([](int) -> Value { return {}; }));
    EXPECT_TRUE(f.fields().empty());
    const fw::SqlCondition c = f.toSql(d);
    EXPECT_EQ(c.text, "");
    EXPECT_TRUE(c.params.empty());
  }
  EXPECT_TRUE(Filter().empty());
  EXPECT_TRUE(Filter().matches([](int) -> Value { return {}; }));
}

TEST(Filter, FieldsTextAndCopies) {
  const char* text = "KST:SH = 1 OR kst:sh = 2 AND CONTAINS(KST:P1, KST:BR) AND UPPER(KST:P1) = 'A'";
  Filter copy;
  {
    // `f` goes out of scope before the copy is examined, so the copy has to work without the
    // filter it was made from.
    const Filter f = Filter::parse(text, resolve);
    // Field ids come in order of first use and without repeats: SH and P1 each occur twice in the
    // text but are listed once.
    EXPECT_EQ(f.fields(), (std::vector<int>{SH, P1, BR}));
    EXPECT_EQ(f.text(), text);
    copy = f;
  }
  EXPECT_EQ(copy.text(), text);
  EXPECT_EQ(copy.fields(), (std::vector<int>{SH, P1, BR}));
  // Records 1 and 4 have SH = 1. The other branch adds none, since no record's P1 is 'A' in upper
  // case.
  EXPECT_EQ(evaluate(copy), (std::set<int>{1, 4}));
}

struct InvalidCase {
  // A `std::string` and not a C string, because one case contains a NUL character, at which a C
  // string would end.
  std::string text;
  std::string fragment;  // part of the message: the offending field or token
  // For an error at the end of the input this is one past the last character: "KST:SH =" has 8
  // characters and reports 9.
  std::size_t position;  // 1-based, in characters
};

// Positions point at the start of the offending token, or at the opening parenthesis when one is
// not closed. In `KST:P1 = 'čćš' ~` the tilde is character 16, although it is the 19th byte,
// because three letters take two bytes each.
const InvalidCase kInvalid[] = {
    {"KST:DATUMX = 1", "Nepoznato polje „KST:DATUMX“ u filteru.", 1},
    {"KST:SH = 1 AND kst:datumx = 1", "Nepoznato polje „KST:DATUMX“", 16},
    {"DATUM = 1", "Nepoznato polje „DATUM“", 1},
    {"VIR:P1 = 'a'", "„VIR:P1“", 1},
    {"FOO(KST:P1, 'a')", "Nepoznata funkcija „FOO“", 1},
    {"KST:SH = lower(KST:P1)", "Nepoznata funkcija „LOWER“", 10},
    {"KST:P1 = CONTAINS(KST:P1, 'a')", "„CONTAINS“", 10},
    {"KST:SH ~= 1", "„~“", 8},
    {"KST:SH != 1", "„!“", 8},
    {"KST:SH = .5", "„.“", 10},
    {"KST:SH = - 1", "„-“", 10},
    {"KST:P1 = ž", "„ž“", 10},
    {"KST: = 1", "„:“", 4},
    {"(KST:SH = 1", "Nezatvorena zagrada „(“", 1},
    {"KST:SH = 1 AND (KST:SH = 2 OR (KST:SH = 3)", "Nezatvorena zagrada", 16},
    {"KST:P1 = UPPER(KST:P1", "Nezatvorena zagrada", 15},
    {"UPPER(KST:P1 = 'a'", "„)“ umesto „=“", 14},
    {"KST:P1 = 'abc", "Nezatvoren tekst „'abc“", 10},
    {"KST:P1 = 'it''s", "„'it''s“", 10},
    {"KST:SH =", "Nedostaje operand posle „=“ na kraju filtera", 9},
    {"KST:SH == 1", "Nedostaje operand", 9},
    {"KST:SH = AND KST:SH = 1", "„AND“", 10},
    {"KST:SH = 1 AND", "„AND“", 15},
    {"NOT", "„NOT“", 4},
    {"KST:SH = 1 OR ()", "„)“", 16},
    {"AND KST:SH = 1", "„AND“", 1},
    {") KST:SH = 1", "„)“", 1},
    {"KST:SH = 1 KST:SH = 2", "Višak teksta „KST:SH“", 12},
    {"KST:SH = 1)", "Višak teksta „)“", 11},
    {"KST:SH = 1 XOR KST:SH = 2", "„XOR“", 12},
    {"CONTAINS(KST:P1, 'a') = 1", "„=“", 23},
    {"KST:SH", "operator poređenja na kraju filtera", 7},
    {"KST:SH KST:P1 = 1", "operator poređenja umesto „KST:P1“", 8},
    {"KST:DATUM = DATE(2,30,2020)", "Nemoguć datum „DATE(2,30,2020)“", 13},
    {"KST:DATUM = DATE(13,1,2020)", "„DATE(13,1,2020)“", 13},
    {"KST:DATUM = date(1,1,1700)", "„date(1,1,1700)“", 13},
    {"KST:DATUM = DATE(1,1)", "„,“ umesto „)“", 21},
    {"KST:DATUM = DATE(1.5,1,2000)", "ceo broj umesto „1.5“", 18},
    {"KST:DATUM = DATE(KST:SH,1,2000)", "„KST:SH“", 18},
    {"KST:DATUM = DATE(1,1,2000", "Nezatvorena zagrada", 17},
    {"CONTAINS(KST:P1)", "„,“ umesto „)“", 16},
    // Positions count characters, not bytes.
    {"KST:P1 = 'čćš' ~", "„~“", 16},
    {"KST:P1 = 'čćš' AND KST:X = 1", "„KST:X“", 20},
    // Nesting deep enough to threaten the stack is refused at the 1001st level, not followed.
    {std::string(5000, '(') + "KST:SH = 1" + std::string(5000, ')'), "složen", 1001},
    {[] {
       std::string s;
       // Each "NOT " is four characters long, so the 1001st one starts at 1000 * 4 + 1 = 4001, the
       // position expected below.
       for (int i = 0; i < 5000; ++i) s += "NOT ";
       return s + "KST:SH = 1";
     }(),
     "složen", 4001},
    // A number that does not fit is refused with its text, never read as 0 or as infinity.
    {"KST:IZNOS > " + std::string(309, '9'), "Broj „" + std::string(30, '9') + "…“ u filteru je izvan opsega", 13},
    {"KST:IZNOS < 0." + std::string(400, '0') + "1", "Broj „0." + std::string(28, '0') + "…“", 13},
    // A text a database would read otherwise than the filter: a NUL ends it there.
    {"KST:P1 = 'a" + std::string(1, '\0') + "b'", "kontrolni znak NUL (kod 0) na mestu 2", 10},
    {"CONTAINS(KST:P1, 'x\ty')", "kontrolni znak TAB (kod 9)", 18},
    {"KST:P1 = '\xC3('", "nije ispravan UTF-8", 10},
    // Conditions within conditions deeper than the database can read are refused.
    {[] {
       std::string c = "KST:SH = 1";
       // One level more than the 40 that the deep nesting test accepts, built the same way.
       // Neighbouring levels never share an operator, so each is a condition within another and
       // not a longer chain of the same kind.
       for (int i = 0; i < 41; ++i) c = "(" + c + (i % 2 ? " OR KST:SH = 9)" : " AND KST:SH < 5)");
       return c;
     }(),
     "previše uslova jedan u drugom", 1},
    {"KST:DATUM = DATE(1,1," + std::string(400, '2') + ")", "izvan opsega", 22},
};

TEST(Filter, InvalidExpressionsNameTheTokenAndItsPosition) {
  for (const InvalidCase& c : kInvalid) {
    // Some texts run to thousands of characters, so only the first 60 bytes go into the trace.
    SCOPED_TRACE(c.text.substr(0, 60));
    try {
      Filter::parse(c.text, resolve);
      ADD_FAILURE() << "parsed without error";
    } catch (const FilterError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
      // The position must match exactly, whereas the message only has to contain the fragment.
      EXPECT_EQ(e.position(), c.position) << e.what();
    }
  }
}

TEST(Filter, ModerateNestingIsAccepted) {
  const Filter f = Filter::parse(std::string(50, '(') + "NOT NOT KST:SH = 1" + std::string(50, ')'), resolve);
  // The two NOTs cancel out, leaving the records with SH = 1.
  EXPECT_EQ(evaluate(f), (std::set<int>{1, 4}));
}

// Nesting as deep as a person could write, and deeper, is read, evaluated and sent as SQL:
// parentheses and NOT nearly a thousand levels deep, conditions within conditions 40 deep.
TEST_F(FilterSql, DeepNestingIsReadEvaluatedAndSentAsSql) {
  std::string alternating = "KST:SH = 1";
  // The added conditions never change the answer: SH < 5 holds for each record and SH = 9 for
  // none, so the result stays that of the innermost SH = 1.
  for (int i = 0; i < 40; ++i) alternating = "(" + alternating + (i % 2 ? " OR KST:SH = 9)" : " AND KST:SH < 5)");
  std::string nots = "KST:SH = 1";
  // Two levels a round make 998, just under the limit at which the 1001st level is refused. An odd
  // number of NOTs gives the opposite of SH = 1, hence records 2, 3, 5, 6 and 7.
  for (int i = 0; i < 499; ++i) nots = "NOT (" + nots + ")";  // a NOT and a parenthesis each level
  struct Case {
    std::string name, text;
    std::set<int> expected;
  };
  for (const Case& c : {Case{"998 parentheses", std::string(998, '(') + "KST:SH = 1" + std::string(998, ')'), {1, 4}},
                        Case{"40 levels of AND and OR", alternating, {1, 4}}, Case{"499 NOTs in parentheses", nots, {2, 3, 5, 6, 7}}}) {
    SCOPED_TRACE(c.name);
    const Filter f = Filter::parse(c.text, resolve);
    EXPECT_EQ(evaluate(f), c.expected);
    EXPECT_EQ(select(f.toSql(dialect_)), c.expected);
  }
}

// A filter nested deeper than the database's parser reads is refused when it is set, in words,
// and the view keeps the filter it had; one the parser reads selects its rows.
TEST(FilterOnTheDatabase, NestingTheParserCannotReadIsRefusedWhenTheFilterIsSet) {
  struct Row {
    std::int32_t ID = 0;
    std::int16_t SH = 0;
    fw::Text<20> P1;
  };
  // Static so that the captureless lambda given to the table definition can return its address;
  // `fm.insert()` takes the record to store from here.
  static Row row;
  static const fw::TableDef def = fw::TableBuilder<Row>("TF", "TF")
                                      .field("ID", &Row::ID).field("SH", &Row::SH).field("P1", &Row::P1)
                                      .key("PO_ID", {"ID"}, fw::Unique)
                                      .build([]() -> void* { return &row; });
  auto db = fw::openSqlite(":memory:");
  fw::setThreadDatabase(db.get());
  fw::createTable(*db, def);
  fw::FileManager fm(def);
  // SH runs from 1 to 6, so the starting filter `TF:SH > 4` has exactly two rows, 5 and 6.
  for (std::int16_t i = 1; i <= 6; ++i) {
    row = Row{i, i, "Mlekara"};
    ASSERT_EQ(fm.insert(), fw::Result::Ok);
  }
  // Each condition opens before the one within it is written out: what the parser must keep grows
  // with every level.
  auto alternating = [](int levels, const std::string& leaf) {
    std::string c = leaf;
    // Two rounds on `TF:SH = 1` give `(TF:SH = 9 OR (TF:SH < 5 AND TF:SH = 1))`. The inner
    // condition stands last, unlike in the 40-level test where it stands first, and the row
    // selected is still the one with SH = 1.
    for (int i = 0; i < levels; ++i) c = std::string(i % 2 ? "(TF:SH = 9 OR " : "(TF:SH < 5 AND ") + c + ")";
    return c;
  };
  auto uppers = [](int levels) {
    std::string o = "TF:P1";
    // Upper-casing twice changes nothing more, so the depth does not affect the answer: all six
    // rows hold "Mlekara", and SH = 2 leaves one.
    for (int i = 0; i < levels; ++i) o = "UPPER(" + o + ")";
    return o + " = 'MLEKARA' AND TF:SH = 2";
  };
  struct Case {
    std::string name, filter;
    std::optional<std::size_t> rows;  // nothing: refused
  };
  const Case cases[] = {
      {"20 conditions within conditions", alternating(20, "TF:SH = 1"), 1},
      {"35 conditions within conditions", alternating(35, "TF:SH = 1"), std::nullopt},
      {"10 functions within functions", uppers(10), 1},
      {"30 functions within functions", uppers(30), std::nullopt},
  };
  fw::View v(fm);
  v.setFilter("TF:SH > 4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rows) {
      v.setFilter(c.filter);
      // The limit of 10 is above the six rows in the table, so it cannot cut the count being
      // checked.
      EXPECT_EQ(v.first(10).size(), *c.rows);
      // Puts the two-row filter back, so that a refused case after this one has a known filter to
      // fall back on.
      v.setFilter("TF:SH > 4");
      continue;
    }
    try {
      v.setFilter(c.filter);
      ADD_FAILURE() << "set";
    } catch (const fw::FilterError& e) {
      // The words in parentheses at the end are SQLite's own error text, passed on inside the
      // message.
      EXPECT_NE(std::string(e.what()).find("Filter ima previše uslova jedan u drugom (AND, OR, NOT i funkcije jedna u drugoj) "
                                           "za bazu podataka (parser stack overflow)."),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(v.first(10).size(), 2u);  // the filter it had
  }
  // The thread still refers to `db`, which is destroyed when the test returns, so the reference is
  // cleared first.
  fw::setThreadDatabase(nullptr);
}

}  // namespace
