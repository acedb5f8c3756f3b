/*
 * Turns the rows of a view into a table of typed spreadsheet cells. listTable builds the headings,
 * walks the view in batches and loads each row into the record buffers, from which the column
 * bindings then read their values. cellOf chooses the kind of cell from the column's picture and
 * the value's type, and the sums gathered on the way become the last row. bindingsOf prepares such
 * bindings from field names.
 */
#include "framework/ui/listexport.h"

#include <cmath>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"

namespace fw::ui {

sheet::Cell cellOf(const Value& v, const std::string& picture) {
  const std::string shown = trimRight(picture.empty() ? toText(v) : format(v, picture));
  const Picture p = parsePicture(picture);
  // The picture alone does not decide: a text value under a date or number picture falls through
  // to the text cell at the end.
  if (p.kind == Picture::Kind::Date && (isInt(v) || isReal(v))) {
    const auto day = static_cast<DayNumber>(toInt(v));
    // Day numbers from zero down stand for no date and give an empty cell.
    if (day <= 0) return sheet::Cell::empty();
    const CivilDate d = dateFromDay(day);
    return sheet::Cell::ofDate(d.year, d.month, d.day, p.fourDigitYear, shown);
  }
  if (p.kind == Picture::Kind::Number && (isInt(v) || isReal(v))) {
    const double x = toReal(v);
    // Infinity and NaN cannot be number cells, so a text takes their place.
    if (!std::isfinite(x)) return sheet::Cell::ofText(kNoNumber);
    if (x == 0 && p.blankWhenZero) return sheet::Cell::empty();
    sheet::Cell c = sheet::Cell::ofNumber(x, p.decimals, p.grouping, trim(shown));
    if (p.zeroPad) c.zeroPad = p.width;
    return c;
  }
  if (trim(shown).empty()) return sheet::Cell::empty();
  return sheet::Cell::ofText(shown);
}

std::vector<Binding> bindingsOf(const std::vector<std::string>& fields, const View& view) {
  std::vector<Binding> out;
  for (const auto& f : fields) {
    std::optional<Binding> b = resolveField(f, view.tables());
    if (!b) b = resolveVariable(f);
    // A name found neither in the view's tables nor among the variables still gets an empty
    // binding, so positions keep matching the columns.
    out.push_back(b ? *b : Binding{});
  }
  return out;
}

sheet::Table listTable(View& view, const ListExport& e) {
  sheet::Table t;
  t.title = e.title;
  const std::size_t columns = e.format.columns.size();
  for (const ListColumn& c : e.format.columns) {
    std::string heading = c.header;
    if (c.group >= 0 && c.group < static_cast<int>(e.format.groups.size()) && !e.format.groups[static_cast<std::size_t>(c.group)].header.empty()) {
      // A column under a group heading carries both: "K A M A T N A  S T O P A (%): GODISNJA".
      heading = e.format.groups[static_cast<std::size_t>(c.group)].header + ": " + heading;
    }
    // A dialog unit is a quarter of a character's width.
    t.columns.push_back({heading, std::max(4.0, c.width / 4.0 + 1), c.align == Align::Right || c.align == Align::Decimal});
  }
  std::vector<double> sums(columns, 0.0);
  std::vector<bool> summed(columns, false);
  for (int c : e.totals)
    if (c >= 1 && c <= static_cast<int>(columns)) summed[static_cast<std::size_t>(c - 1)] = true;
  constexpr int kBatch = 500;
  // Each batch continues after the last row of the one before, so the whole view is never held as
  // row keys at once.
  for (std::vector<View::Row> batch = view.first(kBatch); !batch.empty(); batch = view.after(batch.back(), kBatch)) {
    for (const View::Row& row : batch) {
      // The order matters: load() fills the buffers, onRow computes from them, and only then do
      // the bindings read.
      view.load(row);
      if (e.onRow) e.onRow();
      std::vector<sheet::Cell> cells;
      for (std::size_t c = 0; c < columns; ++c) {
        const Value v = c < e.columns.size() && e.columns[c].get ? e.columns[c].get() : Value{};
        cells.push_back(cellOf(v, e.format.columns[c].picture));
        // Adds the value itself, not the text its picture rounds it to.
        if (summed[c] && (isInt(v) || isReal(v))) sums[c] += toReal(v);
      }
      t.rows.push_back(std::move(cells));
    }
    // A short batch is the last one, which saves a further read. With exactly 1000 rows a third,
    // empty batch ends the loop.
    if (static_cast<int>(batch.size()) < kBatch) break;
  }
  if (!e.totals.empty()) {
    std::vector<sheet::Cell> total(columns);
    bool labelled = false;
    for (std::size_t c = 0; c < columns; ++c) {
      if (summed[c]) {
        const std::string picture = e.format.columns[c].picture;
        Picture p = parsePicture(picture);
        total[c] = sheet::Cell::ofNumber(sums[c], p.decimals, p.grouping, trim(format(Value{sums[c]}, picture)));
      } else if (!labelled) {
        // The label goes into the first column without a sum; when all columns are summed there is
        // none.
        total[c] = sheet::Cell::ofText("Ukupno");
        labelled = true;
      }
    }
    t.totals = std::move(total);
  }
  return t;
}

}  // namespace fw::ui
