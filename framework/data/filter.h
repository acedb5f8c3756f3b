// The filter language of lists, processes and queries.
//
//   (KST:DATUM>DATE(1,1,1980) AND KST:DATUM<DATE(12,31,2039))
//   UPPER(VIR:P1)='JUGOPETROL' OR CONTAINS(VIR:S1,'zakup') OR BEGINS(VIR:POZIVO,'97')
//
// Field references PRE:FIELD; number literals (12, 12.5); text literals in single quotes ('' is a
// quote); DATE(month,day,year) gives a day number; comparisons = <> < > <= >=; AND, OR, NOT and
// parentheses; UPPER(x); CONTAINS(a,b) and BEGINS(a,b), both case-insensitive. Keywords and function
// names are case-insensitive. An expression is parsed once into a tree, then evaluated on records or
// turned into a SQL condition whose every literal is a bound parameter.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"
#include "framework/data/dialect.h"

namespace fw {

// A field a filter may name: an id the caller understands, its column type and its SQL expression.
struct FilterField {
  int id = 0;
  ColumnType type = ColumnType::Text;
  std::string sql;  // e.g. "KSTOPE.DATUM", already quoted as the dialect needs
};

// Maps "KST" + "DATUM" to a field; nothing when the field is unknown.
using FilterResolver = std::function<std::optional<FilterField>(std::string_view prefix, std::string_view name)>;
// Current value of a resolved field, by its id.
using FilterValues = std::function<Value(int id)>;

// A filter that cannot be read; the message is Serbian and names the offending token or field.
class FilterError : public std::runtime_error {
 public:
  FilterError(const std::string& message, std::size_t position)
      : std::runtime_error(message), position_(position) {}
  std::size_t position() const { return position_; }  // 1-based character position in the text
 private:
  std::size_t position_;
};

struct SqlCondition {
  std::string text;           // "" for an empty filter
  std::vector<Value> params;  // in the order of the '?' marks of text
};

class Filter {
 public:
  Filter();  // the empty filter: every record passes
  ~Filter();
  Filter(Filter&&) noexcept;
  Filter& operator=(Filter&&) noexcept;
  Filter(const Filter&);
  Filter& operator=(const Filter&);

  // Parses text (blank text gives the empty filter); throws FilterError.
  static Filter parse(std::string_view text, const FilterResolver& resolve);

  bool empty() const;
  const std::string& text() const;
  // Ids of the fields the expression names, each once.
  std::vector<int> fields() const;
  bool matches(const FilterValues& values) const;
  SqlCondition toSql(const Dialect& dialect) const;

  struct Node;
 private:
  std::shared_ptr<const Node> root_;
  std::string text_;
};

}  // namespace fw
