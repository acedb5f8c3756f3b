// The one reader of delimited text that every import reads through: tables that spreadsheets,
// web pages and other bookkeeping programs write. A file is read a record at a time (memory stays
// the same for a thousand lines and for a million), in UTF-8 with or without its mark or in code
// page 1250, with CR LF or LF line ends and quoted fields ("" inside one), separated by ';', ','
// or TAB as the header line shows. The header may stand below a caption; its column names are
// matched in any order and case, with or without Serbian letters ("Šifra" is "SIFRA"). Every fault
// comes with its line and column; a file larger than any real table is refused, and one that is no
// text at all (/dev/zero) ends at its first byte.
//
//   fw::DelimitedReader in(path, 64 << 20);
//   if (!in.open() || !in.findHeader({{"Konto"}, {"Naziv"}})) return fail(in.error());
//   while (in.next()) use(in.field(0), in.field(1));   // in.where(1): "red 7, kolona 2 (Naziv)"
//   if (in.failed()) return fail(in.error());
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/daynum.h"

namespace fw {

// A column an import looks for in the header line.
struct DelimitedColumn {
  DelimitedColumn(std::string n, bool r = true, std::vector<std::string> a = {})
      : name(std::move(n)), required(r), aliases(std::move(a)) {}
  std::string name;                  // as the user reads it: "Potražuje"
  bool required = true;
  std::vector<std::string> aliases;  // other names it is known by
};

class DelimitedReader {
 public:
  // A file, refused when it holds more than `limit` bytes.
  DelimitedReader(std::string path, std::uint64_t limit);
  // A text in memory, for what a caller already holds; `name` names it in messages.
  static DelimitedReader fromText(std::string_view text, std::string name = "tekst");
  ~DelimitedReader();
  DelimitedReader(DelimitedReader&&) noexcept;
  DelimitedReader& operator=(DelimitedReader&&) noexcept;

  // Opens the file; false with error() set.
  bool open();

  // Finds the header among the first records: the first that names every required column when
  // split at TAB, ';' or ',' (tried in that order), which also fixes the separator. A column named
  // twice, or no such record, is a fault (error() names the columns looked for and what is missing).
  bool findHeader(const std::vector<DelimitedColumn>& columns);
  // Where column `i` of the columns looked for stands in the file (from 0); -1 when the file lacks
  // an optional one.
  int columnOf(std::size_t i) const;
  // The text of column `i` of the columns looked for in the current record; empty when the file
  // lacks the column or the record is shorter.
  std::string value(std::size_t i) const;

  // The next record that is not blank; false at the end, or on a fault (failed(), error()). Its
  // fields are split at the separator, or the record is one field while there is none.
  bool next();
  void setSeparator(char separator);  // ';', ',' or '\t'; splits the current record again
  char separator() const { return separator_; }
  // The separator that splits a record into `fields` fields (TAB, then ';', then ','), else the
  // first of them the record holds outside quotes; 0 for a record with none.
  static char separatorFor(std::string_view record, std::size_t fields);

  const std::vector<std::string>& fields() const { return fields_; }  // trimmed, quotes taken off
  std::string field(std::size_t i) const { return i < fields_.size() ? fields_[i] : std::string(); }
  bool quoted(std::size_t i) const { return i < quoted_.size() && quoted_[i]; }
  const std::string& record() const { return record_; }  // as read, in UTF-8
  int line() const { return line_; }  // the line the record starts on, from 1
  // "red 12, kolona 3 (Datum)": field `i` of the current record, the header's name when there is one.
  std::string where(std::size_t field) const;
  // The file's column of field `i` as the header spells it ("" without a header).
  std::string columnName(std::size_t field) const;

  std::uint64_t bytesRead() const { return read_; }
  std::uint64_t size() const { return size_; }  // of a regular file; 0 for a stream
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& name() const { return path_; }

 private:
  DelimitedReader() = default;
  bool fail(std::string text);
  bool readRecord();  // the next record's text (lines joined while a quote is open) into record_
  bool readLine(std::string& line);
  bool decode(std::string& text);
  void split();

  std::string path_;
  std::uint64_t limit_ = 0, read_ = 0, size_ = 0;
  int fd_ = -1;
  bool fromMemory_ = false, ended_ = false;
  std::string buffer_;
  std::size_t at_ = 0;
  int lineNumber_ = 0, line_ = 0;
  enum class Encoding { Unknown, Utf8, Cp1250 } encoding_ = Encoding::Unknown;
  bool first_ = true;
  char separator_ = 0;
  std::string record_;
  std::vector<std::string> fields_;
  std::vector<bool> quoted_;
  std::vector<std::string> header_;  // the file's column names, as written
  std::vector<int> columns_;         // column looked for -> the file's column
  std::string error_;
};

// A column name as headers are compared: upper case, Serbian letters without their marks, blanks,
// '_', '-', '.' and '/' left out ("Naziv 2" and "NAZIV_2" are "NAZIV2", "Potražuje" "POTRAZUJE").
std::string foldedName(std::string_view name);

// A date as tables write it: 15.03.2024, 15.03.2024. (day and month of one or two digits) or
// 2024-03-15; nothing for anything else or a day the calendar lacks.
std::optional<DayNumber> readTableDate(std::string_view text);

// A number as a table of this separator writes it, blanks and a leading sign allowed. With ';' the
// decimal mark is the comma and points group thousands (1.234.567,89); with ',' or TAB it is the
// point, or a comma where the number has no point (a quoted "1,4045", as a spreadsheet of a
// Serbian locale writes it); where both marks stand, the last is the decimal one and the other
// groups by three. Nothing for what is no number in that file (13.75 with ';').
std::optional<double> readTableNumber(std::string_view text, char separator);

}  // namespace fw
