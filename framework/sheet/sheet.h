// Tables for spreadsheets: columns with their headings and widths, rows of typed cells (texts,
// numbers with their decimals, dates), a total row, written as an .xlsx workbook (libxlsxwriter)
// or as CSV, whole or not at all through the file writer.
//
//   fw::sheet::Table t{"Kamatne stope", {{"DATUM", 13}, {"GODIŠNJA", 19, true}}};
//   t.rows.push_back({fw::sheet::Cell::ofDate(2023, 3, 15, false, "15.03.23"),
//                     fw::sheet::Cell::ofNumber(10.5, 4, true, "10,5000")});
//   std::string error;
//   if (!fw::sheet::write(t, "stope.xlsx", error)) ...
//
// Numbers and dates are cells of their own type, with the Serbian formats a spreadsheet in a
// Serbian locale shows as 1.234,56 and 15.03.23; a CSV file has them as the list shows them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw::sheet {

struct Cell {
  enum class Kind { Empty, Text, Number, Date };
  Kind kind = Kind::Empty;
  std::string text;      // a text; for numbers and dates the text the list shows (CSV writes it)
  double number = 0;     // a number
  int decimals = 0;      // a number's decimals
  bool grouping = true;  // thousands grouping
  int zeroPad = 0;       // digits a whole number is padded to with leading zeros (00042), 0: none
  int year = 0, month = 0, day = 0;  // a date
  bool fourDigitYear = false;

  static Cell empty() { return {}; }
  static Cell ofText(std::string t);
  static Cell ofNumber(double n, int decimals, bool grouping, std::string shown);
  static Cell ofDate(int year, int month, int day, bool fourDigitYear, std::string shown);
};

struct Column {
  std::string heading;
  double width = 10;  // characters
  bool right = false;
};

struct Table {
  std::string title;  // the worksheet's name
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
  std::optional<std::vector<Cell>> totals;  // the total row under the rows, where the list has one
};

// The spreadsheet formats of a cell: "#,##0.00", "0.0000", "00000", "dd.mm.yy", "dd.mm.yyyy".
std::string numberFormat(const Cell& c);

// The table as CSV: the headings, the rows and the total row, fields separated by ";" (the
// separator of a Serbian spreadsheet, whose decimal sign is the comma), quoted where they hold a
// separator, a quote or a line end; UTF-8 with a byte-order mark, so a spreadsheet reads the
// letters right.
std::string csv(const Table& t);

// Writes the table to `path`: CSV when the name ends in ".csv", an .xlsx workbook otherwise.
// False with `error` set (Serbian); a failed write leaves the file that was there.
bool write(const Table& t, const std::string& path, std::string& error);

}  // namespace fw::sheet
