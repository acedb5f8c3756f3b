// Tables of typed cells written as spreadsheets: an .xlsx workbook through libxlsxwriter, or CSV
// with a semicolon and a byte-order mark, as a Serbian spreadsheet program opens it at once.
#include "framework/sheet/sheet.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <xlsxwriter.h>

#include "framework/core/filewriter.h"

namespace fw::sheet {

Cell Cell::ofText(std::string t) {
  Cell c;
  c.kind = Kind::Text;
  c.text = std::move(t);
  return c;
}

// The number and the shown text travel side by side: the workbook gets the number with a format
// built from decimals and grouping, while CSV gets only the shown text. Nothing compares the two,
// so the caller keeps them in step.
Cell Cell::ofNumber(double n, int decimals, bool grouping, std::string shown) {
  Cell c;
  c.kind = Kind::Number;
  c.number = n;
  c.decimals = decimals;
  c.grouping = grouping;
  c.text = std::move(shown);
  return c;
}

Cell Cell::ofDate(int year, int month, int day, bool fourDigitYear, std::string shown) {
  Cell c;
  c.kind = Kind::Date;
  c.year = year;
  c.month = month;
  c.day = day;
  c.fourDigitYear = fourDigitYear;
  c.text = std::move(shown);
  return c;
}

// The spreadsheet format code of a cell. Zero padding wins over grouping and decimals: zeroPad 5
// gives "00000". Otherwise grouping with 2 decimals gives "#,##0.00", and no grouping with 0
// decimals gives "0". Text and empty cells get "@", the code for text.
std::string numberFormat(const Cell& c) {
  if (c.kind == Cell::Kind::Date) return c.fourDigitYear ? "dd.mm.yyyy" : "dd.mm.yy";
  if (c.kind != Cell::Kind::Number) return "@";
  if (c.zeroPad > 0) return std::string(static_cast<std::size_t>(c.zeroPad), '0');
  std::string f = c.grouping ? "#,##0" : "0";
  if (c.decimals > 0) f += "." + std::string(static_cast<std::size_t>(c.decimals), '0');
  return f;
}

namespace {

// libxlsxwriter is loaded when the first workbook is written, not with the program: every batch
// command would load it otherwise, with the zip, zlib and crypto libraries it needs.
struct Xlsx {
  // Each pointer takes its type from the library's own header, so calls through it are checked by
  // the compiler although the function is looked up by name at run time.
  decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
  decltype(&::workbook_add_format) workbook_add_format = nullptr;
  decltype(&::workbook_close) workbook_close = nullptr;
  decltype(&::format_set_bold) format_set_bold = nullptr;
  decltype(&::format_set_bottom) format_set_bottom = nullptr;
  decltype(&::format_set_top) format_set_top = nullptr;
  decltype(&::format_set_text_wrap) format_set_text_wrap = nullptr;
  decltype(&::format_set_num_format) format_set_num_format = nullptr;
  decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
  decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
  decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
  decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
  decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
  decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
  decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

// The library's functions, or null with the loader's reason.
const Xlsx* xlsxLibrary(std::string& error) {
  // Kept between calls because loading is tried once per process: after a failure every later call
  // returns null and has to report the same reason again.
  static std::string reason;
  static const Xlsx* const loaded = []() -> const Xlsx* {
    // The handle is never closed, since the function pointers stay in use until the program ends.
    void* lib = ::dlopen(KNJIGE_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = ::dlerror();
      reason = why ? why : KNJIGE_XLSXWRITER_SONAME;
      return nullptr;
    }
    static Xlsx x;
    bool all = true;
    // Looks up one function and casts it to the type of the member it fills. A missing name does
    // not stop the others; the last one missing becomes the reason.
    auto get = [&](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(::dlsym(lib, name));
      if (!f) {
        all = false;
        reason = name;
      }
    };
    get(x.workbook_new_opt, "workbook_new_opt");
    get(x.workbook_add_worksheet, "workbook_add_worksheet");
    get(x.workbook_add_format, "workbook_add_format");
    get(x.workbook_close, "workbook_close");
    get(x.format_set_bold, "format_set_bold");
    get(x.format_set_bottom, "format_set_bottom");
    get(x.format_set_top, "format_set_top");
    get(x.format_set_text_wrap, "format_set_text_wrap");
    get(x.format_set_num_format, "format_set_num_format");
    get(x.worksheet_set_column, "worksheet_set_column");
    get(x.worksheet_freeze_panes, "worksheet_freeze_panes");
    get(x.worksheet_write_blank, "worksheet_write_blank");
    get(x.worksheet_write_string, "worksheet_write_string");
    get(x.worksheet_write_number, "worksheet_write_number");
    get(x.worksheet_write_datetime, "worksheet_write_datetime");
    get(x.lxw_strerror, "lxw_strerror");
    // All or nothing: a library that lacks one function counts as unavailable, so callers need not
    // test single pointers.
    return all ? &x : nullptr;
  }();
  if (!loaded) error = "biblioteka za tabele .xlsx (libxlsxwriter) nije dostupna (" + reason + "); tabela se može izvesti kao CSV";
  return loaded;
}

// Quotes a field only when it holds a semicolon, a quote or a line break, and doubles the quotes
// inside: a;b becomes "a;b" in quotes, while plain text passes unchanged.
std::string csvField(const std::string& s) {
  if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A worksheet's name: at most 31 characters, none of []:*?/\ (which a spreadsheet refuses).
std::string sheetName(const std::string& title) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < title.size() && chars < 31;) {
    const auto lead = static_cast<unsigned char>(title[i]);
    // The first byte of a UTF-8 character tells its length, so the limit of 31 counts characters
    // and never cuts one in half: "š" starts with 0xC5, takes 2 bytes and counts once.
    const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string ch = title.substr(i, len);
    // A refused character, or an apostrophe, becomes a space and still counts towards the 31:
    // "Kupci 1/2" gives "Kupci 1 2".
    if (ch.size() == 1 && std::strchr("[]:*?/\\'", ch[0])) ch = " ";
    out += ch;
    i += len;
    ++chars;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A title that was empty, or held nothing but spaces and refused characters, still needs a name.
  return out.empty() ? "Tabela" : out;
}

// The table written as a workbook into a file, its temporary files in the folder given.
bool writeWorkbook(const Xlsx& x, const Table& t, const std::string& file, const std::string& folder, std::string& error) {
  lxw_workbook_options options{};
  // In this mode a row that has been passed cannot be written again, so everything below goes from
  // top to bottom: headings, rows, totals.
  options.constant_memory = LXW_TRUE;  // rows go to the file as they are written
  options.tmpdir = const_cast<char*>(folder.c_str());
  lxw_workbook* wb = x.workbook_new_opt(file.c_str(), &options);
  if (!wb) {
    error = "tabela nije napravljena";
    return false;
  }
  lxw_worksheet* ws = x.workbook_add_worksheet(wb, sheetName(t.title).c_str());
  lxw_format* heading = x.workbook_add_format(wb);
  x.format_set_bold(heading);
  x.format_set_bottom(heading, LXW_BORDER_THIN);
  x.format_set_text_wrap(heading);
  // One format per format code and boldness, shared by all cells that need it, however many rows
  // there are. The workbook owns the formats and frees them when it is closed.
  std::map<std::pair<std::string, bool>, lxw_format*> formats;
  auto formatOf = [&](const Cell& c, bool bold) {
    auto& f = formats[{numberFormat(c), bold}];
    // A new map entry holds a null pointer, which marks a format not made yet.
    if (!f) {
      f = x.workbook_add_format(wb);
      if (c.kind == Cell::Kind::Number || c.kind == Cell::Kind::Date) x.format_set_num_format(f, numberFormat(c).c_str());
      if (bold) {
        x.format_set_bold(f);
        x.format_set_top(f, LXW_BORDER_THIN);
      }
    }
    return f;
  };
  if (!ws || !heading) {
    x.workbook_close(wb);
    error = "tabela nije napravljena";
    return false;
  }
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    x.worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), t.columns[c].width, nullptr);
  // Keeps the heading row in view while the rows scroll.
  x.worksheet_freeze_panes(ws, 1, 0);
  // The first error is held here and stops all further writing, yet control still reaches
  // workbook_close, which has to run to free the workbook.
  lxw_error fault = LXW_NO_ERROR;
  auto put = [&](lxw_row_t row, const std::vector<Cell>& cells, bool bold) {
    for (std::size_t c = 0; c < cells.size() && fault == LXW_NO_ERROR; ++c) {
      const Cell& cell = cells[c];
      const auto col = static_cast<lxw_col_t>(c);
      switch (cell.kind) {
        case Cell::Kind::Empty:
          // An empty cell is skipped in an ordinary row, but in the totals row it is written blank
          // with a format, so that the line above the totals has no gaps.
          if (bold) fault = x.worksheet_write_blank(ws, row, col, formatOf(cell, true));
          break;
        case Cell::Kind::Text: fault = x.worksheet_write_string(ws, row, col, cell.text.c_str(), bold ? formatOf(cell, true) : nullptr); break;
        case Cell::Kind::Number: fault = x.worksheet_write_number(ws, row, col, cell.number, formatOf(cell, bold)); break;
        case Cell::Kind::Date: {
          lxw_datetime d{cell.year, cell.month, cell.day, 0, 0, 0};
          fault = x.worksheet_write_datetime(ws, row, col, &d, formatOf(cell, bold));
          break;
        }
      }
    }
  };
  for (std::size_t c = 0; c < t.columns.size() && fault == LXW_NO_ERROR; ++c)
    fault = x.worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), t.columns[c].heading.c_str(), heading);
  // Row 0 holds the headings. With 3 rows of data these take 1 to 3, and the totals go to row 4.
  lxw_row_t row = 1;
  for (const auto& r : t.rows) put(row++, r, false);
  if (t.totals) put(row, *t.totals, true);
  // Closing is what assembles the file, so it can fail even when every cell was accepted. Its
  // error is reported only if no earlier one exists, because the earlier one is nearer to the
  // cause.
  const lxw_error closed = x.workbook_close(wb);
  if (fault == LXW_NO_ERROR) fault = closed;
  if (fault != LXW_NO_ERROR) {
    error = std::string("tabela nije napravljena: ") + x.lxw_strerror(fault);
    return false;
  }
  return true;
}

// The workbook in a folder of its own that only this user can read, then read back.
bool xlsxBytes(const Table& t, std::string& bytes, std::string& error) {
  const Xlsx* const lib = xlsxLibrary(error);
  if (!lib) return false;
  const Xlsx& x = *lib;
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/knjige-tabela-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so templ holds the real folder name from here on.
  if (!::mkdtemp(templ.data())) {
    error = std::string("privremena fascikla za tabelu nije napravljena: ") + std::strerror(errno);
    return false;
  }
  const std::filesystem::path dir = templ;
  const std::string file = (dir / "tabela.xlsx").string();
  // Declared only once the folder exists, so every return below removes it with its contents. The
  // error_code overload keeps the destructor from throwing.
  struct Cleanup {
    std::filesystem::path d;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  } cleanup{dir};

  if (!writeWorkbook(x, t, file, templ, error)) return false;
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail bit set without the end-of-file bit, which leads
  // here.
  if (!in.good() && !in.eof()) {
    error = "napravljena tabela nije pročitana";
    return false;
  }
  return true;
}

// Only the letters of s are lowered, so tail must be given in lower case: "IZVOZ.CSV" ends with
// ".csv".
bool endsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = s[s.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

std::string csv(const Table& t) {
  // The UTF-8 byte-order mark, by which a spreadsheet program recognises the encoding of letters
  // such as "š".
  std::string out = "\xEF\xBB\xBF";
  auto line = [&](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + csvField(fields[i]);
    out += "\r\n";
  };
  std::vector<std::string> fields;
  for (const auto& c : t.columns) fields.push_back(c.heading);
  line(fields);
  // Reuses the fields vector of the heading line, hence the clear. An empty cell still yields its
  // field, so columns stay aligned.
  auto cells = [&](const std::vector<Cell>& r) {
    fields.clear();
    for (const auto& c : r) fields.push_back(c.text);
    line(fields);
  };
  for (const auto& r : t.rows) cells(r);
  if (t.totals) cells(*t.totals);
  return out;
}

// The whole table is built in memory before the target path is handed on, so a workbook that fails
// to build leaves an existing file there untouched. Any name not ending in .csv gets a workbook.
bool write(const Table& t, const std::string& path, std::string& error) {
  std::string bytes;
  if (endsWith(path, ".csv")) bytes = csv(t);
  else if (!xlsxBytes(t, bytes, error)) return false;
  return writeWhole(path, bytes, error);
}

}  // namespace fw::sheet
