/*
 * Builds one SELECT over a primary table left-joined to others, and reads it in pages, in full,
 * into records or as counts and sums. The range, the bounds and the filter meet in one WHERE text
 * whose parameters are collected in the order of its question marks; paging adds a condition on
 * the key position to both. The column order laid down in selectSql is what the readers count on
 * to find fields and row identities. Values pass a checked conversion on the way, and a bad one
 * either stops the read or travels with its row. Finished statement texts are kept until the order
 * or the joins change.
 */
#include "framework/data/view.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/text.h"

namespace fw {

// The first key is the default order. A table may have no keys, so the methods test order_ before
// they use it; rows are then placed by row identity alone.
View::View(FileManager& primary) : primary_(primary) {
  if (!primary.def().keys.empty()) order_ = &primary.def().keys.front();
}

// Each pair names a field of the primary table and the field of the joined table that must equal
// it. The names are resolved to indexes here, so the SQL and the row layout work from positions.
void View::addJoin(FileManager& table, std::vector<std::pair<std::string, std::string>> primaryToJoined) {
  Join j{&table, {}};
  for (const auto& [p, c] : primaryToJoined)
    j.on.emplace_back(primary_.def().fieldOf(p), table.def().fieldOf(c));
  joins_.push_back(std::move(j));
  // A kept text is found by the joined tables' names, not by the fields they are joined on, so
  // after a change of joins it could be taken for the wrong statement.
  made_.clear();
}

// Only the address of the key is kept: the key must outlive its use as this view's order. The
// range and bounds are matched to the key's fields by position, so they take on a new meaning when
// the order changes.
void View::setOrder(const KeyDef& key) {
  order_ = &key;
  // The ORDER BY fields are not part of the lookup key of a kept text; without this a view would
  // go on reading in its former order.
  made_.clear();
}
// Value i must equal field i of the order's key, and values beyond the key's length are ignored.
// With a key (a, b) and the range {5}, rows have a = 5 and are free in b, which is then the field
// the bounds apply to.
void View::setRange(std::vector<Value> leading) { range_ = std::move(leading); }
// Both limits are inclusive and either may be absent. They apply to the first key field the range
// leaves free, so they have no effect when the range covers the whole key.
void View::setBounds(std::optional<Value> low, std::optional<Value> high) {
  low_ = std::move(low);
  high_ = std::move(high);
}

namespace {
// T0 is the primary table and T1, T2 and so on the joined ones in the order they were added.
std::string alias(std::size_t i) { return "T" + std::to_string(i); }
}  // namespace

FilterResolver View::resolver() const {
  // Snapshot what the resolver needs, so it stays valid while the view lives.
  std::vector<const TableDef*> tables{&primary_.def()};
  for (const auto& j : joins_) tables.push_back(&j.fm->def());
  const Dialect* d = &threadDatabase().dialect();
  // Turns a prefix and a field name into a position in a row's values and a column of the SELECT.
  // With 6 fields in the primary table, the second field of the first joined one is at 6 + 1 = 7.
  // A join added later is unknown to a resolver already handed out.
  return [tables, d](std::string_view prefix, std::string_view name) -> std::optional<FilterField> {
    int offset = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      if (tables[t]->prefix == prefix) {
        int i = tables[t]->fieldIndex(name);
        // The first table with the prefix decides: a name it lacks is not looked for in later
        // tables.
        if (i < 0) return std::nullopt;
        const FieldDef& f = tables[t]->fields[static_cast<std::size_t>(i)];
        return FilterField{offset + i, columnTypeOf(f.type), alias(t) + "." + d->quote(f.name)};
      }
      offset += static_cast<int>(tables[t]->fields.size());
    }
    return std::nullopt;
  };
}

void View::setFilter(std::string_view expression) {
  // Parsing into a local first means an expression that fails to parse leaves the view's filter as
  // it was.
  Filter parsed = Filter::parse(expression, resolver());
  // After the swap parsed holds the former filter, which the second swap below puts back if the
  // database refuses the new one.
  std::swap(filter_, parsed);
  if (filter_.empty()) return;
  // A filter nested deeper than the database's parser reads is refused now, in the user's words,
  // rather than by the first read as the database's own failure. The statement is kept for it.
  try {
    std::vector<Value> p;
    (void)threadDatabase().cached(orderedSelect(baseWhere(p), false, 0));
  } catch (const DbError& e) {
    if (!e.isTooComplex()) return;  // any other failure is the read's to report
    std::swap(filter_, parsed);
    throw FilterError("Filter ima previše uslova jedan u drugom (AND, OR, NOT i funkcije jedna u drugoj) za bazu "
                      "podataka (" + std::string(e.what()) + ").",
                      1);
  }
}

// The ORDER BY and the position conditions both take their key columns from here. If one compared
// with the collation and the other without it, pages could skip or repeat rows whose texts differ
// only in case.
std::string View::keyExpr(int fieldIndex) const {
  const Dialect& d = threadDatabase().dialect();
  std::string col = alias(0) + "." + d.quote(primary_.def().fields[static_cast<std::size_t>(fieldIndex)].name);
  bool text = primary_.def().fields[static_cast<std::size_t>(fieldIndex)].type == FieldType::Text;
  return order_ && order_->caseInsensitive && text ? col + d.collateNoCase() : col;
}

// The rows after a row within the bounds are above the low bound, the rows before it below the
// high one. Said only of numbers (days, amounts): a text's order is its collation's.
View::Bound View::impliedBy(const Row& row, Bound which) const {
  // The bounds concern the first key field after the range, so without an order or a free field
  // there is no bound to imply.
  if (!order_ || range_.size() >= order_->fields.size()) return Bound::None;
  const auto& bound = which == Bound::Low ? low_ : high_;
  if (!bound) return Bound::None;
  const Value& v = row.values.at(static_cast<std::size_t>(order_->fields[range_.size()]));
  // An empty value is neither an integer nor a real, so it implies nothing and the bound stays in
  // the statement.
  if (!(isInt(v) || isReal(v)) || !(isInt(*bound) || isReal(*bound))) return Bound::None;
  const double at = toReal(v), limit = toReal(*bound);
  // With a low bound of 10, a row at 15 makes it superfluous for the rows that follow; a row at 5
  // does not, and the condition stays.
  return (which == Bound::Low ? at >= limit : at <= limit) ? which : Bound::None;
}

// Adds one parameter for each question mark, in text order, and returns an empty text when nothing
// restricts the view. With a key (a, b), the range {5} and bounds 10 and 20, it gives a=? AND b>=?
// AND b<=? with 5, 10, 20. Conditions a caller appends to the text must append their parameters
// afterwards.
std::string View::baseWhere(std::vector<Value>& params, Bound implied) const {
  std::vector<std::string> parts;
  if (order_) {
    std::size_t n = std::min(range_.size(), order_->fields.size());
    for (std::size_t i = 0; i < n; ++i) {
      parts.push_back(alias(0) + "." + threadDatabase().dialect().quote(primary_.def().fields[static_cast<std::size_t>(order_->fields[i])].name) + "=?");
      params.push_back(range_[i]);
    }
    if ((low_ || high_) && n < order_->fields.size()) {
      std::string col = alias(0) + "." + threadDatabase().dialect().quote(primary_.def().fields[static_cast<std::size_t>(order_->fields[n])].name);
      // A bound a row's position implies is left out: the database then seeks by the position
      // (SQLite takes one upper and one lower limit of a column for its index, not the tighter).
      if (low_ && implied != Bound::Low) { parts.push_back(col + ">=?"); params.push_back(*low_); }
      if (high_ && implied != Bound::High) { parts.push_back(col + "<=?"); params.push_back(*high_); }
    }
  }
  if (!filter_.empty()) {
    SqlCondition c = filter_.toSql(threadDatabase().dialect());
    if (!c.text.empty()) {
      // The parentheses keep an OR inside the filter from splitting the range and bounds joined to
      // it by AND.
      parts.push_back("(" + c.text + ")");
      params.insert(params.end(), c.params.begin(), c.params.end());
    }
  }
  std::string w;
  for (const auto& p : parts) w += (w.empty() ? "" : " AND ") + p;
  return w;
}

// For a key (a, b) and a row (5, 7), forward, not inclusive and without row identity, the text is
// a>=? AND ((a>?) OR (a=? AND b>?)) with 5, 5, 5, 7. Backward turns the comparisons round. Only
// the first components key fields are read from the row, so the others may be empty.
std::string View::positionCondition(const Row& row, bool forward, bool inclusive, std::vector<Value>& params,
                                    std::size_t components, bool withRowId) const {
  // (c1,...,ck[,rowid]) after the row, written without row values so every database takes it; the
  // leading "c1 >= v1" lets the index seek.
  const Dialect& d = threadDatabase().dialect();
  std::vector<std::string> exprs;
  std::vector<Value> vals;
  std::size_t k = order_ ? std::min(components, order_->fields.size()) : 0;
  // Components the range fixes are equal on every row: the seek starts at the first free one.
  std::size_t fixed = order_ ? std::min(range_.size(), k) : 0;
  for (std::size_t i = fixed; i < k; ++i) {
    int fi = order_->fields[i];
    exprs.push_back(keyExpr(fi));
    vals.push_back(row.values[static_cast<std::size_t>(fi)]);
  }
  if (withRowId) {
    exprs.push_back(alias(0) + "." + d.rowIdName());
    vals.push_back(row.rowId);
  }
  // Happens when the range already fixes every component asked for and the row identity is left
  // out; joinAnd then drops the empty text.
  if (exprs.empty()) return "";
  const char* strict = forward ? ">" : "<";
  const char* loose = forward ? ">=" : "<=";
  std::string cond = exprs[0] + loose + "? AND (";
  params.push_back(vals[0]);
  for (std::size_t i = 0; i < exprs.size(); ++i) {
    cond += i ? " OR (" : "(";
    for (std::size_t j = 0; j < i; ++j) {
      cond += exprs[j] + "=? AND ";
      params.push_back(vals[j]);
    }
    bool lastTerm = i + 1 == exprs.size();
    // Only the last term may admit equality. From (5, 7) inclusive, a loose first term would let
    // in (5, 3), which sorts before the position.
    cond += exprs[i] + (lastTerm && inclusive ? loose : strict) + "?)";
    params.push_back(vals[i]);
  }
  return cond + ")";
}

// An n of 0 means no limit. The returned reference points into made_, where a later call may evict
// the text, so it should be used at once.
const std::string& View::orderedSelect(const std::string& where, bool descending, int n, bool scanned) const {
  const Dialect& d = threadDatabase().dialect();
  // A list reads the same few shapes page after page: each text is made once, by what it is made of.
  std::string key = where;
  // The literals are split because D and A are hexadecimal digits: written together, they would be
  // read as part of the \x escape.
  key += descending ? "\x1f" "D" : "\x1f" "A";
  key += std::to_string(n);
  key += "\x1f";
  // Quoting, collation, row identity and limit syntax come from the dialect, so a text made for
  // one must not be found under another.
  key += std::to_string(reinterpret_cast<std::uintptr_t>(&d));
  key += primary_.sqlName();
  for (const Join& j : joins_) key += j.fm->sqlName();
  // A narrow read has other columns than a full one with the same WHERE, so the chosen fields must
  // tell the two texts apart.
  if (scanned)
    for (int f : scanned_) key += "\x1f" + std::to_string(f);
  for (const Made& m : made_)
    if (m.key == key) return m.sql;
  std::string sql = selectSql(scanned);
  // Cuts off the 7 characters of "SELECT " so that a dialect can put its limit directly after the
  // keyword; others put it at the end.
  std::string sel = "SELECT " + (n > 0 ? d.limitPrefix(n) : std::string()) + sql.substr(7);
  if (!where.empty()) sel += " WHERE " + where;
  sel += " ORDER BY ";
  const char* dir = descending ? " DESC" : "";
  if (order_)
    for (int fi : order_->fields) sel += keyExpr(fi) + dir + ", ";
  // The row identity as last sort field makes the order total. Rows with equal keys keep a fixed
  // sequence, which after, before and sumsBefore need to continue within such a group.
  sel += alias(0) + "." + d.rowIdName() + dir + (n > 0 ? d.limitSuffix(n) : std::string());
  // At most eight texts are kept; the one made first goes first.
  if (made_.size() >= 8) made_.erase(made_.begin());
  made_.push_back({std::move(key), std::move(sel)});
  return made_.back().sql;
}

// Hands each row to take until it returns false. The Row is reused, so take may move its contents
// out but must not keep a reference to it.
void View::run(const std::string& where, const std::vector<Value>& params, bool descending, int n,
               const std::function<bool(Row&)>& take) {
  Database& db = threadDatabase();
  CachedStatement st = db.cached(orderedSelect(where, descending, n));
  for (std::size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
  // Each column's table and field, for the checked conversion.
  std::vector<std::pair<const TableDef*, const FieldDef*>> columns;
  // The table of each column: 0 the primary, t the t-th joined one.
  std::vector<std::size_t> tableOf;
  {
    std::size_t t = 0;
    for (const TableDef* def : tables()) {
      for (const FieldDef& f : def->fields) columns.emplace_back(def, &f);
      tableOf.insert(tableOf.end(), def->fields.size(), t);
      ++t;
    }
  }
  const std::size_t width = columns.size();
  const bool typed = st->readsTyped();
  Row r;
  std::vector<bool> absent(joins_.size() + 1, false);
  std::string why;
  while (st->step()) {
    // take may have moved the values away, and the faults of the former row must not carry over.
    r.values.clear();
    r.faults.clear();
    r.values.reserve(width);
    // The identities follow all field columns. With two tables of 6 fields each, the primary's is
    // column 12 and the joined one's is column 13.
    const int idColumn = static_cast<int>(width);
    r.rowId = typed && st->kind(idColumn) == ColumnKind::Integer ? st->integer(idColumn) : toInt(st->column(idColumn));
    for (std::size_t j = 1; j <= joins_.size(); ++j) absent[j] = isNull(st->column(static_cast<int>(width + j)));
    for (std::size_t i = 0; i < width; ++i) {
      const auto [table, field] = columns[i];
      // A LEFT JOIN without a match yields NULL in every column of that table. Checked as stored
      // values, those NULLs would be reported as faults in number fields.
      if (absent[tableOf[i]]) {
        r.values.emplace_back();  // no row joined: nothing was stored
        continue;
      }
      std::optional<Value> v = storedColumn(*field, *st, static_cast<int>(i), why);
      if (!v) {
        // A joined table's row has an identity of its own, which this read does not know.
        r.faults.push_back({table->name, table == &primary_.def() ? r.rowId : 0, table->prefix + ":" + field->name, why});
        v = Value{};
      }
      r.values.push_back(std::move(*v));
    }
    // Thrown only after the whole row is converted: a reader that takes faults gets all of the
    // row's, one that does not gets the first.
    if (!r.faults.empty() && !deliverFaults_) throw StoredValueError(r.faults.front());
    if (!take(r)) break;
  }
}

std::vector<View::Row> View::read(const std::string& where, const std::vector<Value>& params, bool descending, int n) {
  std::vector<Row> rows;
  // Only a hint for the vector: an n of 0 reads without limit and a very large n should not
  // reserve memory for rows that may not exist.
  rows.reserve(static_cast<std::size_t>(std::clamp(n, 0, 256)));
  run(where, params, descending, n, [&](Row& r) {
    rows.push_back(std::move(r));  // the next row makes its values anew
    return true;
  });
  // A descending read fetches the rows nearest the end or the position; turning them round gives
  // callers ascending rows in either case.
  if (descending) std::reverse(rows.begin(), rows.end());
  return rows;
}

void View::scan(const std::function<bool(const Row&)>& take) {
  std::vector<Value> p;
  // The parameters are passed by reference and read only inside run, so they are filled by then
  // whatever order the arguments are evaluated in.
  run(baseWhere(p), p, false, 0, [&](Row& r) { return take(r); });
}

void View::setScanned(std::vector<int> fieldIndexes) {
  // Sorted and without duplicates, {3, 0, 3} becomes {0, 3}: each field is selected once and
  // scanInto can work out the row's width from the count. An empty list means all fields.
  std::sort(fieldIndexes.begin(), fieldIndexes.end());
  fieldIndexes.erase(std::unique(fieldIndexes.begin(), fieldIndexes.end()), fieldIndexes.end());
  for (int i : fieldIndexes)
    if (i < 0 || i >= static_cast<int>(primary_.def().fields.size()))
      throw std::logic_error("a view of " + primary_.def().name + " scans a field it does not have");
  // Assigned only after the check, so a refused list leaves the former choice. The kept texts need
  // no clearing, since their lookup key includes these fields.
  scanned_ = std::move(fieldIndexes);
}

// Takes one record per table, the primary's first and then the joined ones in order, each of the
// type its table describes. The same records are overwritten row after row, so take must copy what
// it wants to keep. An empty list means the tables' own buffers.
void View::scanInto(const std::vector<void*>& records,
                    const std::function<bool(std::int64_t rowId, const std::vector<StoredFault>& faults)>& take) {
  std::vector<Value> p;
  const std::string where = baseWhere(p);
  Database& db = threadDatabase();
  const bool narrow = !scanned_.empty();
  CachedStatement st = db.cached(orderedSelect(where, false, 0, narrow));
  for (std::size_t i = 0; i < p.size(); ++i) st->bind(static_cast<int>(i + 1), p[i]);
  const std::vector<const TableDef*> ts = tables();
  std::vector<void*> into = records;
  if (into.empty())
    for (const TableDef* t : ts) into.push_back(t->buffer());
  if (into.size() != ts.size()) throw std::logic_error("a view of " + primary_.def().name + " reads into one record per table");
  int width = 0;
  for (const TableDef* t : ts) width += static_cast<int>(t->fields.size());
  if (narrow) {
    // Of a primary with 6 fields, 2 scanned, and a joined table with 6, the width is 12 - (6 - 2)
    // = 8, and the primary's row identity is column 8. Joined tables are read in full.
    width -= static_cast<int>(ts[0]->fields.size() - scanned_.size());
    // Once before the loop is enough, because the reads below touch only the scanned fields.
    ts[0]->clearRecord(into[0]);  // the fields not scanned stay empty
  }
  const bool buffers = records.empty();
  std::vector<StoredFault> faults;
  std::string why;
  while (st->step()) {
    faults.clear();
    const std::int64_t rowId =
        st->readsTyped() && st->kind(width) == ColumnKind::Integer ? st->integer(width) : toInt(st->column(width));
    int column = 0;
    for (std::size_t t = 0; t < ts.size(); ++t) {
      const TableDef& table = *ts[t];
      if (t > 0 && isNull(st->column(width + static_cast<int>(t)))) {
        // No row joined: its record is empty, nothing was stored.
        table.clearRecord(into[t]);
        // The columns of the unmatched table are still in the result; without this step the next
        // table would be read from the wrong ones.
        column += static_cast<int>(table.fields.size());
        continue;
      }
      if (t == 0 && !scanned_.empty()) {
        for (int i : scanned_)
          if (!table.read(i, into[t], *st, column++, why)) faults.push_back({table.name, rowId, table.qualified(i), why});
        continue;
      }
      for (int i = 0, n = static_cast<int>(table.fields.size()); i < n; ++i, ++column)
        if (!table.read(i, into[t], *st, column, why))
          // A joined table's row has an identity of its own, which this read does not know.
          faults.push_back({table.name, t == 0 ? rowId : 0, table.qualified(i), why});
    }
    // Stands before setCurrentRow, so a row refused here does not become the current one.
    if (!faults.empty() && !deliverFaults_) throw StoredValueError(faults.front());
    if (buffers) primary_.setCurrentRow(rowId);
    if (!take(rowId, faults)) break;
  }
}

// The layout is the primary's fields, the joined tables' fields, then one row identity per table.
// run, scanInto and columnOffset count on that order, orderedSelect on the leading "SELECT ", and
// count and aggregate on the first " FROM ", so a change here must be carried into them.
std::string View::selectSql(bool scanned) const {
  const Dialect& d = threadDatabase().dialect();
  std::string cols;
  auto addCols = [&](const TableDef& t, std::size_t a) {
    for (const auto& f : t.fields) cols += (cols.empty() ? "" : ", ") + alias(a) + "." + d.quote(f.name);
  };
  if (scanned && !scanned_.empty()) {
    for (int i : scanned_)
      cols += (cols.empty() ? "" : ", ") + alias(0) + "." + d.quote(primary_.def().fields[static_cast<std::size_t>(i)].name);
  } else {
    addCols(primary_.def(), 0);
  }
  for (std::size_t j = 0; j < joins_.size(); ++j) addCols(joins_[j].fm->def(), j + 1);
  std::string from = primary_.sqlName() + " " + alias(0);
  for (std::size_t j = 0; j < joins_.size(); ++j) {
    // LEFT keeps a primary row that has no match. One with several matches appears once for each.
    from += " LEFT JOIN " + joins_[j].fm->sqlName() + " " + alias(j + 1) + " ON ";
    for (std::size_t k = 0; k < joins_[j].on.size(); ++k) {
      if (k) from += " AND ";
      from += alias(j + 1) + "." + d.quote(joins_[j].fm->def().fields[static_cast<std::size_t>(joins_[j].on[k].second)].name) +
              "=" + alias(0) + "." + d.quote(primary_.def().fields[static_cast<std::size_t>(joins_[j].on[k].first)].name);
    }
  }
  // The primary's row identity, then each joined table's, which is NULL where no row joined.
  std::string ids = alias(0) + "." + d.rowIdName();
  for (std::size_t j = 0; j < joins_.size(); ++j) ids += ", " + alias(j + 1) + "." + d.rowIdName();
  return "SELECT " + cols + ", " + ids + " FROM " + from;
}

std::vector<View::Row> View::first(int n) {
  std::vector<Value> p;
  return read(baseWhere(p), p, false, n);
}

// Reads the first n in descending order, which read turns round, so the very last row comes at the
// end of the result.
std::vector<View::Row> View::last(int n) {
  std::vector<Value> p;
  return read(baseWhere(p), p, true, n);
}

namespace {
// Joins texts only: the parameters of a must already stand before those of b.
std::string joinAnd(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " AND " + b;
}
}  // namespace

// The row itself is excluded, and its key values and rowId must be filled in. If rows 11, 12 and
// 13 share a key, the rows after 12 begin with 13. baseWhere has to run before positionCondition,
// since both add to the same parameters and the text is joined in that order.
std::vector<View::Row> View::after(const Row& row, int n) {
  std::vector<Value> p;
  std::string w = baseWhere(p, impliedBy(row, Bound::Low));
  std::string pos = positionCondition(row, true, false, p, order_ ? order_->fields.size() : 0, true);
  return read(joinAnd(w, pos), p, false, n);
}

// Reading in descending order makes the limit keep the n rows closest to the position; ascending,
// it would keep the first n of the range.
std::vector<View::Row> View::before(const Row& row, int n) {
  std::vector<Value> p;
  std::string w = baseWhere(p, impliedBy(row, Bound::High));
  std::string pos = positionCondition(row, false, false, p, order_ ? order_->fields.size() : 0, true);
  return read(joinAnd(w, pos), p, true, n);
}

// Starts at the first row whose leading key fields are equal to or above the given values. The
// probe row carries just those fields and has no row identity, so every row with an equal key is
// included. Values for fields the range fixes are passed over, and an empty list reads like first.
std::vector<View::Row> View::from(const std::vector<Value>& leading, int n) {
  Row probe;
  probe.values.resize(primary_.def().fields.size());
  std::size_t k = order_ ? std::min(leading.size(), order_->fields.size()) : 0;
  for (std::size_t i = 0; i < k; ++i) probe.values[static_cast<std::size_t>(order_->fields[i])] = leading[i];
  std::vector<Value> p;
  std::string w = baseWhere(p);
  std::string pos = k ? positionCondition(probe, true, true, p, k, false) : "";
  return read(joinAnd(w, pos), p, false, n);
}

std::int64_t View::count() {
  std::vector<Value> p;
  std::string w = baseWhere(p);
  std::string sql = selectSql();
  // The joins stay in the counted statement because the filter may name joined fields. A primary
  // row with two matches therefore counts twice, as it is also read twice.
  auto fromPos = sql.find(" FROM ");
  std::string cnt = "SELECT COUNT(*)" + sql.substr(fromPos) + (w.empty() ? "" : " WHERE " + w);
  return toInt(queryValue(threadDatabase(), cnt, p));  // the statement kept for the next count
}

// The indexes are fields of the primary table, and one outside it throws from at(). The caller's
// where and params must belong together and use this view's aliases.
std::pair<std::int64_t, std::vector<double>> View::aggregate(const std::vector<int>& fieldIndexes, const std::string& where,
                                                             const std::vector<Value>& params) {
  const Dialect& d = threadDatabase().dialect();
  std::string cols = "COUNT(*)";
  for (int fi : fieldIndexes)
    cols += ", SUM(" + alias(0) + "." + d.quote(primary_.def().fields.at(static_cast<std::size_t>(fi)).name) + ")";
  std::string sql = selectSql();
  CachedStatement st = threadDatabase().cached("SELECT " + cols + sql.substr(sql.find(" FROM ")) + (where.empty() ? "" : " WHERE " + where));
  for (std::size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
  std::pair<std::int64_t, std::vector<double>> out{0, std::vector<double>(fieldIndexes.size(), 0.0)};
  if (st->step()) {
    out.first = toInt(st->column(0));
    for (std::size_t i = 0; i < fieldIndexes.size(); ++i) {
      const Value v = st->column(static_cast<int>(i + 1));
      // SUM over no rows, or over nothing but NULLs, is NULL; it is reported as 0.
      out.second[i] = isNull(v) ? 0 : toReal(v);
    }
  }
  return out;
}

std::pair<std::int64_t, std::vector<double>> View::aggregate(const std::vector<int>& fieldIndexes) {
  std::vector<Value> p;
  const std::string w = baseWhere(p);
  return aggregate(fieldIndexes, w, p);
}

View::Totals View::totals(int fieldIndex) {
  auto [count, sums] = aggregate({fieldIndex});
  return {count, sums[0]};
}

std::vector<double> View::sums(const std::vector<int>& fieldIndexes) { return aggregate(fieldIndexes).second; }

// For a key (a, b) and a row (5, 7) with identity 12, the parts are a<5, then a=5 AND b<7, then
// a=5 AND b=7 AND identity<12. Each is summed by its own statement.
std::vector<double> View::sumsBefore(const Row& row, const std::vector<int>& fieldIndexes) {
  // The rows before a row, as disjoint parts that each seek the index: those whose first free
  // component is less, those equal in it whose next one is less, ..., those equal in all of them
  // with a lower row identity. One OR of them all makes a database scan from the start of the
  // range to the row's value in full.
  const Dialect& d = threadDatabase().dialect();
  std::vector<std::string> exprs;
  std::vector<Value> vals;
  const std::size_t k = order_ ? order_->fields.size() : 0, fixed = order_ ? std::min(range_.size(), k) : 0;
  for (std::size_t i = fixed; i < k; ++i) {
    exprs.push_back(keyExpr(order_->fields[i]));
    vals.push_back(row.values[static_cast<std::size_t>(order_->fields[i])]);
  }
  exprs.push_back(alias(0) + "." + d.rowIdName());
  vals.push_back(row.rowId);
  std::vector<double> out(fieldIndexes.size(), 0.0);
  for (std::size_t i = 0; i < exprs.size(); ++i) {
    std::vector<Value> p;
    // Every part repeats the range, filter and remaining bounds with a fresh parameter list, so
    // the sums cover only rows this view shows.
    std::string w = baseWhere(p, impliedBy(row, Bound::High));
    for (std::size_t j = 0; j < i; ++j) {
      w += (w.empty() ? "" : " AND ") + exprs[j] + "=?";
      p.push_back(vals[j]);
    }
    w += (w.empty() ? "" : " AND ") + exprs[i] + "<?";
    p.push_back(vals[i]);
    const auto part = aggregate(fieldIndexes, w, p).second;
    // No row belongs to two parts, so adding them counts nothing twice.
    for (std::size_t f = 0; f < out.size(); ++f) out[f] += part[f];
  }
  return out;
}

std::vector<const TableDef*> View::tables() const {
  std::vector<const TableDef*> out{&primary_.def()};
  for (const auto& j : joins_) out.push_back(&j.fm->def());
  return out;
}

// Gives the place of a table's first value in a row, or -1 if the view does not hold it. Tables
// are compared by the address of their definition, so a copy is not recognised, and a definition
// joined twice gives the place of its first join.
int View::columnOffset(const TableDef& table) const {
  if (&table == &primary_.def()) return 0;
  int off = static_cast<int>(primary_.def().fields.size());
  for (const auto& j : joins_) {
    if (&j.fm->def() == &table) return off;
    off += static_cast<int>(j.fm->def().fields.size());
  }
  return -1;
}

Value View::value(const Row& row, const TableDef& table, int fieldIndex) const {
  int off = columnOffset(table);
  if (off < 0) return {};
  // fieldIndex must be valid for the table, since only the table is checked: an offset of 6 and
  // field 3 read value 9.
  return row.values[static_cast<std::size_t>(off + fieldIndex)];
}

// Copies a row into the buffers of all the view's tables and makes it the primary's current row.
// The row must have been read with the joins the view has now, because the values are taken by
// position.
void View::load(const Row& row) const {
  const TableDef& p = primary_.def();
  void* buf = p.buffer();
  for (std::size_t i = 0; i < p.fields.size(); ++i) p.set(static_cast<int>(i), buf, row.values[i]);
  primary_.setCurrentRow(row.rowId);
  std::size_t off = p.fields.size();
  for (const auto& j : joins_) {
    const TableDef& t = j.fm->def();
    void* jb = t.buffer();
    for (std::size_t i = 0; i < t.fields.size(); ++i) t.set(static_cast<int>(i), jb, row.values[off + i]);
    off += t.fields.size();
  }
}

// The reverse of load: the buffers' values in the layout of a read row, with the primary's current
// row as identity, so that the result can serve as a position for after, before or sumsBefore.
View::Row View::rowOfBuffer() const {
  Row r;
  const TableDef& p = primary_.def();
  for (std::size_t i = 0; i < p.fields.size(); ++i) r.values.push_back(p.get(static_cast<int>(i)));
  for (const auto& j : joins_)
    for (std::size_t i = 0; i < j.fm->def().fields.size(); ++i) r.values.push_back(j.fm->def().get(static_cast<int>(i)));
  r.rowId = primary_.currentRow();
  return r;
}

}  // namespace fw
