// List format strings: how a list control lays out its columns, column headers and groups.
//
// One column:  width align [(indent)] [|modifiers] [~header~ [halign [(hindent)]]] @picture@
//   width    digits, in dialog units
//   align    L left, R right, C centre, D decimal
//   modifiers letters kept in order: M resizable, I icon column (shows the row's icon number),
//            others (_ F Y Z * T ..., a letter may carry "(n)") are kept so that they print back
//   header   UTF-8 text between '~'; without its own alignment it is aligned like the column
//   picture  the display picture of the column's value (n02, D5, s40, n-17.2B ...)
// A group:     '[' columns ']' [|modifiers] [~header~ [halign [(hindent)]]]
//   e.g. "[64R(2)|M~DNEVNA~@n15.6@64R(2)|M~MESECNA~@n15.6@]|M~K A M A T N A  S T O P A~".
// Columns are numbered from 1 in order of appearance; groups are not columns and do not nest.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fw::ui {

enum class Align { Left, Right, Center, Decimal };

// The letter of an alignment in a format string: 'L', 'R', 'C' or 'D'.
char alignLetter(Align a);

struct ListColumn {
  int width = 0;               // dialog units
  Align align = Align::Left;
  int indent = 0;              // 0 when not given
  bool indentGiven = false;    // "(n)" was written (prints back)
  std::string modifiers;       // the text after '|', e.g. "M", "MI"; empty when none
  bool resizable = false;      // modifier M
  bool icon = false;           // modifier I
  bool hasHeader = false;      // "~...~" was written (it may be empty: "~~")
  std::string header;          // UTF-8
  Align headerAlign = Align::Left;  // the column's alignment unless headerAlignGiven
  int headerIndent = 0;             // the column's indent unless headerAlignGiven
  bool headerAlignGiven = false;
  bool headerIndentGiven = false;
  std::string picture;         // between the two '@', e.g. "n-17.2B"
  int group = -1;              // index into ListFormat::groups, -1 when in no group
};

struct ListGroup {
  bool hasHeader = false;
  std::string header;          // UTF-8
  Align headerAlign = Align::Center;  // centred over its columns unless headerAlignGiven
  int headerIndent = 0;
  bool headerAlignGiven = false;
  bool headerIndentGiven = false;
  std::string modifiers;       // the text after '|' behind ']'
  bool resizable = false;      // modifier M
  int firstColumn = 0;         // column numbers from 1, both inclusive
  int lastColumn = 0;
};

struct ListFormat {
  std::vector<ListColumn> columns;
  std::vector<ListGroup> groups;

  // The format string again; a parsed string prints back as it was written.
  std::string toString() const;
  // Column by its number from 1 (no range check beyond the vector's own).
  const ListColumn& column(int number) const { return columns.at(static_cast<std::size_t>(number - 1)); }
};

// A format string that cannot be read. what() is a Serbian message with the place of the fault.
class ListFormatError : public std::runtime_error {
 public:
  ListFormatError(const std::string& message, std::size_t position, int column)
      : std::runtime_error(message), position_(position), column_(column) {}
  // 1-based character (not byte) position of the fault in the format string.
  std::size_t position() const { return position_; }
  // Number of the column being read (from 1), 0 when the fault is outside a column.
  int column() const { return column_; }
 private:
  std::size_t position_;
  int column_;
};

// Reads a format string; throws ListFormatError for bad input, including a column picture that
// fw::isValidPicture refuses.
ListFormat parseListFormat(std::string_view text);

}  // namespace fw::ui
