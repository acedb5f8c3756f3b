#include "framework/sheet/sheet.h"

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

std::string numberFormat(const Cell& c) {
  if (c.kind == Cell::Kind::Date) return c.fourDigitYear ? "dd.mm.yyyy" : "dd.mm.yy";
  if (c.kind != Cell::Kind::Number) return "@";
  if (c.zeroPad > 0) return std::string(static_cast<std::size_t>(c.zeroPad), '0');
  std::string f = c.grouping ? "#,##0" : "0";
  if (c.decimals > 0) f += "." + std::string(static_cast<std::size_t>(c.decimals), '0');
  return f;
}

namespace {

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
    const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string ch = title.substr(i, len);
    if (ch.size() == 1 && std::strchr("[]:*?/\\'", ch[0])) ch = " ";
    out += ch;
    i += len;
    ++chars;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? "Tabela" : out;
}

// The workbook in a folder of its own that only this user can read, then read back.
bool xlsxBytes(const Table& t, std::string& bytes, std::string& error) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/knjige-tabela-XXXXXX";
  if (!::mkdtemp(templ.data())) {
    error = std::string("privremena fascikla za tabelu nije napravljena: ") + std::strerror(errno);
    return false;
  }
  const std::filesystem::path dir = templ;
  const std::string file = (dir / "tabela.xlsx").string();
  struct Cleanup {
    std::filesystem::path d;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  } cleanup{dir};

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;  // rows go to the file as they are written
  options.tmpdir = const_cast<char*>(templ.c_str());
  lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
  if (!wb) {
    error = "tabela nije napravljena";
    return false;
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName(t.title).c_str());
  lxw_format* heading = workbook_add_format(wb);
  format_set_bold(heading);
  format_set_bottom(heading, LXW_BORDER_THIN);
  format_set_text_wrap(heading);
  std::map<std::pair<std::string, bool>, lxw_format*> formats;
  auto formatOf = [&](const Cell& c, bool bold) {
    auto& f = formats[{numberFormat(c), bold}];
    if (!f) {
      f = workbook_add_format(wb);
      if (c.kind == Cell::Kind::Number || c.kind == Cell::Kind::Date) format_set_num_format(f, numberFormat(c).c_str());
      if (bold) {
        format_set_bold(f);
        format_set_top(f, LXW_BORDER_THIN);
      }
    }
    return f;
  };
  if (!ws || !heading) {
    workbook_close(wb);
    error = "tabela nije napravljena";
    return false;
  }
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), t.columns[c].width, nullptr);
  worksheet_freeze_panes(ws, 1, 0);
  lxw_error fault = LXW_NO_ERROR;
  auto put = [&](lxw_row_t row, const std::vector<Cell>& cells, bool bold) {
    for (std::size_t c = 0; c < cells.size() && fault == LXW_NO_ERROR; ++c) {
      const Cell& cell = cells[c];
      const auto col = static_cast<lxw_col_t>(c);
      switch (cell.kind) {
        case Cell::Kind::Empty:
          if (bold) fault = worksheet_write_blank(ws, row, col, formatOf(cell, true));
          break;
        case Cell::Kind::Text: fault = worksheet_write_string(ws, row, col, cell.text.c_str(), bold ? formatOf(cell, true) : nullptr); break;
        case Cell::Kind::Number: fault = worksheet_write_number(ws, row, col, cell.number, formatOf(cell, bold)); break;
        case Cell::Kind::Date: {
          lxw_datetime d{cell.year, cell.month, cell.day, 0, 0, 0};
          fault = worksheet_write_datetime(ws, row, col, &d, formatOf(cell, bold));
          break;
        }
      }
    }
  };
  for (std::size_t c = 0; c < t.columns.size() && fault == LXW_NO_ERROR; ++c)
    fault = worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), t.columns[c].heading.c_str(), heading);
  lxw_row_t row = 1;
  for (const auto& r : t.rows) put(row++, r, false);
  if (t.totals) put(row, *t.totals, true);
  const lxw_error closed = workbook_close(wb);
  if (fault == LXW_NO_ERROR) fault = closed;
  if (fault != LXW_NO_ERROR) {
    error = std::string("tabela nije napravljena: ") + lxw_strerror(fault);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "napravljena tabela nije pročitana";
    return false;
  }
  return true;
}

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
  std::string out = "\xEF\xBB\xBF";
  auto line = [&](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + csvField(fields[i]);
    out += "\r\n";
  };
  std::vector<std::string> fields;
  for (const auto& c : t.columns) fields.push_back(c.heading);
  line(fields);
  auto cells = [&](const std::vector<Cell>& r) {
    fields.clear();
    for (const auto& c : r) fields.push_back(c.text);
    line(fields);
  };
  for (const auto& r : t.rows) cells(r);
  if (t.totals) cells(*t.totals);
  return out;
}

bool write(const Table& t, const std::string& path, std::string& error) {
  std::string bytes;
  if (endsWith(path, ".csv")) bytes = csv(t);
  else if (!xlsxBytes(t, bytes, error)) return false;
  return writeWhole(path, bytes, error);
}

}  // namespace fw::sheet
