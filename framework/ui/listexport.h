// A list's rows for a spreadsheet: every row of its view (range, filter, query) in the view's
// order, with the list's columns, headings and widths, numbers and dates as typed cells, and a
// total row under the columns the list totals. The list's popup item "Izvoz u tabelu…" and the
// print command's --xlsx write it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/data/view.h"
#include "framework/sheet/sheet.h"
#include "framework/ui/binding.h"
#include "framework/ui/listformat.h"

namespace fw::ui {

struct ListExport {
  std::string title;             // the worksheet's name
  ListFormat format;             // the columns as the list shows them
  std::vector<Binding> columns;  // the value of each column once a row is loaded (none: empty cells)
  std::vector<int> totals;       // columns (from 1) summed into a total row, empty: none
  std::function<void()> onRow;   // after each row is loaded (computed columns)
};

// A value as the cell its column's picture makes of it: a date, a number with the picture's
// decimals, or the text the list shows; empty where the list shows nothing.
sheet::Cell cellOf(const Value& v, const std::string& picture);

// Every row of the view; the view is read from its first row, and its record buffers hold the
// last row read afterwards.
sheet::Table listTable(View& view, const ListExport& e);

// Column bindings for row fields named as list resources name them (KST:DATUM, a global).
std::vector<Binding> bindingsOf(const std::vector<std::string>& fields, const View& view);

}  // namespace fw::ui
