// VIEWMANAGER: a primary table with joined tables, read in a key order within a range and a filter,
// a page at a time, forward and backward from any row (keyset paging: a page costs the same at the
// start of a thousand rows and in the middle of a million).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/filemanager.h"
#include "framework/data/filter.h"
#include "framework/data/schema.h"

namespace fw {

class View {
 public:
  struct Row {
    std::int64_t rowId = 0;
    std::vector<Value> values;  // fields of the primary, then of each joined table, in declaration order
    // Values the fields cannot hold (see storedValue); their places in `values` are empty.
    std::vector<StoredFault> faults;
  };

  explicit View(FileManager& primary);

  // A left join: every row of the primary with the first matching row of `table`.
  void addJoin(FileManager& table, std::vector<std::pair<std::string, std::string>> primaryToJoined);

  void setOrder(const KeyDef& key);
  const KeyDef* order() const { return order_; }
  // Range on the leading components of the order: rows whose first components equal these values.
  void setRange(std::vector<Value> leading);
  void clearRange() { range_.clear(); }
  const std::vector<Value>& range() const { return range_; }
  // Range from and to (inclusive) on the component after the fixed leading ones.
  void setBounds(std::optional<Value> low, std::optional<Value> high);
  // Every value read goes through storedValue(). A row with a value its field cannot hold makes
  // the read throw StoredValueError, unless the reader takes such rows (a process that leaves
  // them out or marks them): then they come with their faults.
  void deliverFaults(bool on) { deliverFaults_ = on; }
  // Of the primary's fields, those scanInto() reads, for a reader that needs a few of a wide
  // table's: the others are not read (so not checked either) and are left empty in the record.
  // Empty: every field. The other readers read every field.
  void setScanned(std::vector<int> fieldIndexes);

  // Filter in the filter language over the fields of the primary and the joined tables (PRE:FIELD).
  // Throws FilterError for an expression that cannot be read.
  void setFilter(std::string_view expression);
  const std::string& filterText() const { return filter_.text(); }
  FilterResolver resolver() const;

  std::vector<Row> first(int n);
  std::vector<Row> last(int n);                    // the final n rows, in order
  std::vector<Row> after(const Row& row, int n);   // rows following row, in order
  std::vector<Row> before(const Row& row, int n);  // the n rows preceding row, in order
  // Rows from the first whose order components are >= the given leading values (a locator).
  std::vector<Row> from(const std::vector<Value>& leading, int n);
  std::int64_t count();
  // The totals under a list, counted by the database over every row of the range and filter in one
  // statement: the number of rows and the sum of a number field of the primary; the sums of several
  // fields. An empty range counts and sums to 0.
  struct Totals {
    std::int64_t count = 0;
    double sum = 0;
  };
  Totals totals(int fieldIndex);
  std::vector<double> sums(const std::vector<int>& fieldIndexes);
  // The sums of the rows before `row` in the order, within the range and filter: where a running
  // balance stands at a row, in one statement that seeks the index wherever the row is.
  std::vector<double> sumsBefore(const Row& row, const std::vector<int>& fieldIndexes);
  // Every row of the range and filter in order, through one statement; stops when `take` says false.
  // For processes and totals that visit all rows.
  void scan(const std::function<bool(const Row&)>& take);
  // The same rows read straight into records, without a Value per column: `records` holds one
  // record of each table of the view (the primary, then the joined tables); empty reads into the
  // tables' record buffers and makes each row the primary's current row, as load() does. `take`
  // gets the row's identity and the values its fields cannot hold (those fields are left empty;
  // without deliverFaults such a row throws StoredValueError); false stops.
  void scanInto(const std::vector<void*>& records,
                const std::function<bool(std::int64_t rowId, const std::vector<StoredFault>& faults)>& take);

  // Puts a row into the record buffers of the primary and joined tables; the primary's current row
  // becomes this row, so a form can change or delete it.
  void load(const Row& row) const;
  // The row of the current buffer values of the order key (for positioning after a form saved).
  Row rowOfBuffer() const;

  // Value of field `index` of a table in a row: index counted within that table.
  Value value(const Row& row, const TableDef& table, int fieldIndex) const;
  int columnOffset(const TableDef& table) const;  // where a table's fields start in Row::values
  std::vector<const TableDef*> tables() const;    // the primary, then the joined tables

  std::string selectSql(bool scanned = false) const;  // for diagnostics and benchmarks

 private:
  struct Join {
    FileManager* fm;
    std::vector<std::pair<int, int>> on;  // primary field index -> joined field index
  };
  std::vector<Row> read(const std::string& where, const std::vector<Value>& params, bool descending, int n);
  // The statement of the view's rows; `scanned`: the primary's scanned fields only.
  // The text stays valid until the next call.
  const std::string& orderedSelect(const std::string& where, bool descending, int n, bool scanned = false) const;
  // `take` may move the row's values away: each row is read into it anew.
  void run(const std::string& where, const std::vector<Value>& params, bool descending, int n,
           const std::function<bool(Row&)>& take);
  enum class Bound { None, Low, High };
  // The range, the bounds (but the one `implied` by a row's position) and the filter.
  std::string baseWhere(std::vector<Value>& params, Bound implied = Bound::None) const;
  Bound impliedBy(const Row& row, Bound which) const;
  // COUNT(*) and the SUM of each field over the range and filter, in one statement.
  std::pair<std::int64_t, std::vector<double>> aggregate(const std::vector<int>& fieldIndexes);
  std::pair<std::int64_t, std::vector<double>> aggregate(const std::vector<int>& fieldIndexes, const std::string& where,
                                                         const std::vector<Value>& params);
  std::string keyExpr(int fieldIndex) const;
  std::string positionCondition(const Row& row, bool forward, bool inclusive, std::vector<Value>& params,
                                std::size_t components, bool withRowId) const;

  FileManager& primary_;
  std::vector<Join> joins_;
  const KeyDef* order_ = nullptr;
  std::vector<Value> range_;
  std::optional<Value> low_, high_;
  Filter filter_;
  bool deliverFaults_ = false;
  std::vector<int> scanned_;  // the primary's fields scanInto() reads, in order (empty: all)
  // The statements' texts orderedSelect() made last, by what each was made of.
  struct Made {
    std::string key, sql;
  };
  mutable std::vector<Made> made_;
};

}  // namespace fw
