// Fuzz run of the filter language: expressions built from its grammar (deeply nested, with
// literals too large, texts with quotes, dates that do not exist) and mutations of them. Each is
// parsed; a refusal must be a FilterError with a position inside the text; an accepted filter
// must evaluate on records, and its SQL must run on SQLite and pick the same records.
//
//   fuzz_filter [INPUTS] [SEED]
#include <set>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/tests/fuzz/driver.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"
#include "framework/data/filter.h"

namespace {

using fw::ColumnType;
using fw::Value;

enum Id { DATUM = 1, IZNOS, P1, SH, BR };

// KST:NEMA and XYZ:SH from kFields end in nullopt here, one by its name and the other by its
// prefix, so unknown fields get refused regularly.
std::optional<fw::FilterField> resolve(std::string_view prefix, std::string_view name) {
  if (prefix != "KST") return std::nullopt;
  auto f = [&](int id, ColumnType t) { return fw::FilterField{id, t, "t." + fw::sqliteDialect().quote(name)}; };
  if (name == "DATUM") return f(DATUM, ColumnType::Integer);
  if (name == "IZNOS") return f(IZNOS, ColumnType::Real);
  if (name == "P1") return f(P1, ColumnType::Text);
  if (name == "SH") return f(SH, ColumnType::Integer);
  if (name == "BR") return f(BR, ColumnType::Text);
  return std::nullopt;
}

struct Rec {
  std::int64_t datum;
  double iznos;
  std::string p1;
  std::int64_t sh;
  std::string br;
};

// Order matters: the place in this list counted from 1 is compared with the rowid in table t. The
// second record is all zeros and empty texts, and BR mixes texts that read as numbers with some
// that do not.
const std::vector<Rec> kRecords = {
    {fw::dayFromDate(1980, 1, 1), 12.5, "Čačak", 1, "12"},
    {0, 0, "", 0, ""},
    {fw::dayFromDate(2039, 12, 31), -3, "čačak ", 289, "012"},
    {fw::dayFromDate(2023, 3, 15), 1e15, "Žabalj [12,5%_!]", 97, "12,5"},
    {fw::dayFromDate(2000, 2, 29), 0.07, "it's", 2, " -7 "},
    {fw::dayFromDate(1801, 1, 1), 184500, "ŠĐČĆŽ šđčćž", 32767, "abc"},
};

Value field(const Rec& r, int id) {
  switch (id) {
    case DATUM: return r.datum;
    case IZNOS: return r.iznos;
    case P1: return r.p1;
    case SH: return r.sh;
    // BR is handled here as well; resolve() gives out no id beyond the five.
    default: return r.br;
  }
}

// ---- expressions from the grammar ----

const char* const kFields[] = {"KST:DATUM", "KST:IZNOS", "KST:P1", "KST:SH", "KST:BR", "kst:p1", "KST:NEMA", "XYZ:SH"};
// The first six are the language's comparisons. The others are near misses, such as "==" and "!",
// that lead into the refusals.
const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">=", "==", "=<", "!"};
// operand() pastes these between quotes unchanged, so a quote inside must already be doubled, as
// in "a''b"; a single one would end the literal early.
const char* const kTexts[] = {"", "Čačak", "čačak   ", "12", "12,5", " 7", "a''b", "%", "_", "[12", "ŠĐ", "abc", "-3"};

std::string number(fuzz::Rng& r) {
  switch (r.below(6)) {
    case 0: return std::to_string(static_cast<std::int64_t>(r.below(2000)) - 1000);
    case 1: return std::to_string(r.below(100000)) + "." + std::to_string(r.below(1000));
    // The digit runs from 1 to 9, so there is no leading zero and the length alone sets the size:
    // above 309 digits the number exceeds what a double can hold.
    case 2: return std::string(1 + r.below(420), static_cast<char>('1' + r.below(9)));  // too large, often
    case 3: return "0." + std::string(r.below(420), '0') + "1";                          // too small, often
    case 4: return std::to_string(r.next());
    default: return "-" + std::to_string(r.below(99999));
  }
}

std::string operand(fuzz::Rng& r, int depth) {
  // Beyond depth 6 just the first four cases remain, which leaves out UPPER, the one case that
  // calls operand() again, so the recursion ends.
  switch (r.below(depth > 6 ? 4 : 6)) {
    case 0: return r.pick(kFields);
    case 1: return number(r);
    case 2: return "'" + std::string(r.pick(kTexts)) + "'";
    case 3:
      // Months run from 0 to 13 and days from 0 to 32, so each range reaches past the calendar at
      // both ends. The year is now and then any number(), even a fraction or a negative one.
      return "DATE(" + std::to_string(r.below(14)) + "," + std::to_string(r.below(33)) + "," +
             (r.chance(90) ? std::to_string(1790 + r.below(300)) : number(r)) + ")";
    case 4: return "UPPER(" + operand(r, depth + 1) + ")";
    default: return r.pick(kFields);
  }
}

std::string condition(fuzz::Rng& r, int depth) {
  // Beyond depth 8 only the cases 0 to 2 are left, a comparison or a function call, and these do
  // not call condition() again. That bounds the size of the text.
  const std::size_t k = r.below(depth > 8 ? 3 : 9);
  switch (k) {
    case 0:
    case 1: return operand(r, depth) + " " + r.pick(kOps) + " " + operand(r, depth);
    case 2: return std::string(r.chance(50) ? "CONTAINS(" : "BEGINS(") + operand(r, depth) + ", " + operand(r, depth) + ")";
    case 3: return "NOT " + condition(r, depth + 1);
    case 4: return "(" + condition(r, depth + 1) + ")";
    case 5:
    case 6: return condition(r, depth + 1) + " AND " + condition(r, depth + 1);
    default: return "(" + condition(r, depth + 1) + " OR " + condition(r, depth + 1) + ")";
  }
}

// Nesting far beyond what the language takes: parentheses, NOT, and conditions within conditions.
std::string deep(fuzz::Rng& r) {
  // Depth 9 yields a single flat condition, so the nesting comes from the wrapping below.
  std::string c = condition(r, 9);
  // The usual range reaches a little above the 1000 levels the language takes, so both sides of
  // the limit are tried. The last case divides by 10, since conditions within conditions are
  // refused much earlier.
  const std::size_t levels = r.below(r.chance(10) ? 5000 : 1100);
  switch (r.below(3)) {
    case 0: return std::string(levels, '(') + c + std::string(levels, ')');
    case 1: {
      std::string s;
      for (std::size_t i = 0; i < levels; ++i) s += "NOT ";
      return s + c;
    }
    default:
      for (std::size_t i = 0; i < levels / 10; ++i) c = "(" + c + (i % 2 ? " OR KST:SH = 9)" : " AND KST:SH < 5)");
      return c;
  }
}

class Sql {
 public:
  Sql() : db_(fw::openSqlite(":memory:")) {
    db_->exec("CREATE TABLE t (DATUM INTEGER, IZNOS REAL, P1 TEXT, SH INTEGER, BR TEXT)");
    // Inserting in list order into a new table gives rowids 1, 2 and so on, the same numbers
    // main() builds from the index.
    for (const Rec& r : kRecords)
      fw::execute(*db_, "INSERT INTO t VALUES (?,?,?,?,?)", {r.datum, r.iznos, r.p1, r.sh, r.br});
  }
  std::set<std::size_t> select(const fw::SqlCondition& c) {
    auto st = db_->prepare("SELECT rowid FROM t" + (c.text.empty() ? std::string() : " WHERE " + c.text));
    for (std::size_t i = 0; i < c.params.size(); ++i) st->bind(static_cast<int>(i + 1), c.params[i]);
    std::set<std::size_t> ids;
    while (st->step()) ids.insert(static_cast<std::size_t>(fw::toInt(st->column(0))));
    return ids;
  }

 private:
  std::unique_ptr<fw::Database> db_;
};

}  // namespace

int main(int argc, char** argv) {
  fuzz::Driver d("jezik filtera", argc, argv);
  // One database serves the whole run. That works because the conditions are only ever used in a
  // SELECT, so no input changes the rows for the next.
  Sql sql;
  const std::string alphabet = "()'\",:=<>!&|-.0123456789 AaNnDdOoRrTtKS_čšđ\t\n";
  std::vector<std::string> seeds;
  return d.run([&](fuzz::Rng& rng) {
    std::string text;
    // Half of the inputs come straight from the grammar, 2 in 100 are deeply nested, and the rest
    // are mutations of an earlier accepted text, or of a new condition while there is none.
    const std::size_t kind = rng.below(100);
    if (kind < 50) text = condition(rng, 0);
    else if (kind < 52) text = deep(rng);
    else text = fuzz::mutate(rng, seeds.empty() ? condition(rng, 0) : seeds[rng.below(seeds.size())], alphabet);
    d.input(text);
    fw::Filter f;
    try {
      f = fw::Filter::parse(text, resolve);
    } catch (const fw::FilterError& e) {
      const std::size_t chars = fw::charCount(text);
      // One place past the last character is allowed, because something missing at the end is
      // reported there. Positions count characters, hence charCount() and not size().
      if (e.position() < 1 || e.position() > chars + 1) fuzz::fail("the refusal's position is outside the text");
      if (std::string(e.what()).empty()) fuzz::fail("a refusal without a message");
      return;
    }
    // Only accepted texts become seeds, so mutations start close to valid input; 200 is the most
    // that are kept.
    if (seeds.size() < 200 && rng.chance(5)) seeds.push_back(text);
    std::set<std::size_t> picked;
    for (std::size_t i = 0; i < kRecords.size(); ++i)
      if (f.matches([&](int id) { return field(kRecords[i], id); })) picked.insert(i + 1);
    // Blank text parses to an empty filter, which has no condition to compare, so it ends here
    // after having been evaluated.
    if (f.empty()) return;
    const fw::SqlCondition c = f.toSql(fw::sqliteDialect());
    std::size_t marks = 0;
    // Adds 1 for each placeholder. More or fewer marks than values would mean that a literal or a
    // parameter got lost on the way to SQL.
    for (char ch : c.text) marks += ch == '?';
    if (marks != c.params.size()) fuzz::fail("the SQL has " + std::to_string(marks) + " parameters for " + std::to_string(c.params.size()) + " values");
    try {
      if (sql.select(c) != picked) fuzz::fail("the SQL picks other records than the evaluation:\n" + c.text);
    } catch (const fw::DbError& e) {
      fuzz::fail(std::string("the SQL does not run: ") + e.what() + "\n" + c.text.substr(0, 300));
    }
  });
}
