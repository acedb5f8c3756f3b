// A list's "Izvoz u tabelu…" on the demo books: the workbook, read back by a spreadsheet library of
// its own (openpyxl), holds the list's headings and widths and, cell by cell, what the list shows,
// numbers and dates as typed cells, with the total row where the list shows its totals; a name
// ending in ".csv" gives the same rows as CSV.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/filewriter.h"
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/testing/headless.h"
#include "framework/ui/listformat.h"
#include "host/app/demo.h"
#include "host/app/modules.h"
#include "host/app/tests/program.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/changes.h"
#include "interest/rate_windows.h"
#include "payorders/orders.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == by) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Debian's own Python, which has the library (python3-openpyxl), reads the workbook back.
// A cell as the spreadsheet library reads it: its kind (n number, d date, s text, e empty), its
// value (a number as Python writes it, a date as YYYY-MM-DD) and its number format.
struct Read {
  std::string kind, value, format;
};
struct Workbook {
  std::vector<double> widths;
  std::vector<std::vector<Read>> rows;  // the headings first
};

Workbook readBack(const fs::path& file) {
  const fs::path script = file.string() + ".py";
  {
    std::string error;
    const std::string py = R"(import sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print("\t".join(str(ws.column_dimensions[openpyxl.utils.get_column_letter(c)].width) for c in range(1, ws.max_column + 1)))
for row in ws.iter_rows():
    out = []
    for c in row:
        v = c.value
        if v is None: out.append("e\x1f\x1f")
        elif isinstance(v, datetime.datetime): out.append("d\x1f" + v.strftime("%Y-%m-%d") + "\x1f" + c.number_format)
        elif isinstance(v, (int, float)): out.append("n\x1f" + repr(float(v)) + "\x1f" + c.number_format)
        else: out.append("s\x1f" + str(v) + "\x1f" + c.number_format)
    print("\x1e".join(out))
)";
    EXPECT_TRUE(fw::writeWhole(script.string(), py, error)) << error;
  }
  const program::Outcome r = program::shell("/usr/bin/python3 " + script.string() + " " + file.string());
  EXPECT_EQ(r.code, 0) << r.out;
  Workbook w;
  std::istringstream lines(r.out);
  std::string line;
  if (std::getline(lines, line))
    for (const std::string& x : split(line, '\t')) w.widths.push_back(std::stod(x));
  while (std::getline(lines, line)) {
    std::vector<Read> row;
    for (const std::string& cell : split(line, '\x1e')) {
      const auto parts = split(cell, '\x1f');
      row.push_back({parts.at(0), parts.size() > 1 ? parts[1] : "", parts.size() > 2 ? parts[2] : ""});
    }
    w.rows.push_back(std::move(row));
  }
  return w;
}

// What the list shows for the cell the spreadsheet holds, by the column's picture.
std::string shownAs(const Read& r, const std::string& picture) {
  if (r.kind == "e") return "";
  if (r.kind == "s") return r.value;
  if (r.kind == "d") {
    const fw::DayNumber day = fw::dayFromDate(std::stoi(r.value.substr(0, 4)), std::stoi(r.value.substr(5, 2)),
                                              std::stoi(r.value.substr(8, 2)));
    return fw::trim(fw::format(fw::Value{std::int64_t{day}}, picture));
  }
  return fw::trim(fw::format(fw::Value{std::stod(r.value)}, picture));
}

class ListExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dormat::attach(fw::openSqlite(":memory:"));
    host::Module tolvex("tolvex");
    host::seedDemo(tolvex, host::programFolder() + "/statutory-rates-demo.csv");
    dir_ = fs::temp_directory_path() / ("knjige-tabele-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    dormat::disconnect();
    fs::remove_all(dir_);
  }

  // The list's whole range on one page, its cells as shown, then its export into `file`.
  struct Shown {
    fw::ui::ListFormat format;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> messages;
  };
  Shown exportList(const char* title, int list, void (*procedure)(), const fs::path& file) {
    Shown s;
    fw::testing::Headless ui;
    ui.on(title).check([&](fw::ui::Window& w) { w.at(list).list.pageSize = 1000; }).key(list, fw::HomeKey);
    ui.on(title)
        .check([&](fw::ui::Window& w) {
          s.format = w.at(list).list.format;
          s.cells = w.at(list).list.cells;
        })
        .popup(list, "Izvoz u tabelu…");
    ui.answerFile(file.string());
    ui.on(title).close();
    procedure();
    EXPECT_TRUE(ui.ok()) << ui.report();
    for (const auto& m : ui.messages) s.messages.push_back(m.text);
    return s;
  }

  // The workbook against the list: headings, widths, and every cell of every row.
  void compare(const Shown& s, const Workbook& book, bool totals) {
    const std::size_t columns = s.format.columns.size();
    ASSERT_EQ(book.rows.size(), 1 + s.cells.size() + (totals ? 1 : 0));
    ASSERT_EQ(book.widths.size(), columns);
    for (std::size_t c = 0; c < columns; ++c) {
      const fw::ui::ListColumn& col = s.format.columns[c];
      SCOPED_TRACE("column " + std::to_string(c + 1) + " " + col.header);
      EXPECT_NE(book.rows[0].at(c).value.find(col.header), std::string::npos);
      EXPECT_NEAR(book.widths[c], col.width / 4.0 + 1, 1.0);  // as wide as on the screen
      for (std::size_t r = 0; r < s.cells.size(); ++r) {
        const Read& cell = book.rows[r + 1].at(c);
        EXPECT_EQ(shownAs(cell, col.picture), fw::trim(s.cells[r].at(c))) << "row " << r + 1;
        const fw::Picture p = fw::parsePicture(col.picture);
        if (p.kind == fw::Picture::Kind::Number && cell.kind != "e") {
          EXPECT_EQ(cell.kind, "n") << "row " << r + 1;
        }
        if (p.kind == fw::Picture::Kind::Date && cell.kind != "e") {
          EXPECT_EQ(cell.kind, "d") << "row " << r + 1;
          EXPECT_EQ(cell.format, p.fourDigitYear ? "dd.mm.yyyy" : "dd.mm.yy");
        }
      }
    }
  }

  fs::path dir_;
};

TEST_F(ListExportTest, TheRateListWithItsTypedDatesAndRates) {
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = 1;
  ASSERT_EQ(dormat::VKAM_FM().fetch("PO_VK"), fw::Result::Ok);
  const fs::path file = dir_ / "stope.xlsx";
  const Shown s = exportList("KAMATNE STOPE", tolvex::browse_kstope::List, &BROWSEKSTOPE, file);
  ASSERT_GT(s.cells.size(), 12u);  // more than a page of the screen
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], "Lista je upisana u tabelu " + file.string() + " (redova: " + std::to_string(s.cells.size()) + ").");
  const Workbook book = readBack(file);
  compare(s, book, false);
  EXPECT_EQ(book.rows.at(1).at(1).format, "#,##0.0000");  // GODISNJA, n17.4
  EXPECT_NE(book.rows[0].at(1).value.find("K A M A T N A  S T O P A"), std::string::npos);  // its group's heading
}

TEST_F(ListExportTest, TheOrdersOfASeriesWithTheirTotal) {
  dormat::SERIJE_DEF().clear();
  dormat::SERIJE().BROJ = 1;
  ASSERT_EQ(dormat::SERIJE_FM().fetch("PO_BROJU"), fw::Result::Ok);
  std::string total;
  const fs::path file = dir_ / "nalozi.xlsx";
  fw::testing::Headless probe;  // the total the list shows under itself
  probe.on("LISTA VIRMANA").check([&](fw::ui::Window& w) { total = w.at(pavren::izrada::Ukupno).screen; }).close();
  IZRADA();
  ASSERT_TRUE(probe.ok()) << probe.report();
  const Shown s = exportList("LISTA VIRMANA", pavren::izrada::List, &IZRADA, file);
  ASSERT_FALSE(s.cells.empty());
  const Workbook book = readBack(file);
  compare(s, book, true);
  const std::vector<Read>& last = book.rows.back();
  EXPECT_EQ(last.at(0).value, "Ukupno");
  EXPECT_EQ(shownAs(last.at(4), "n-15.2"), fw::trim(total));
  EXPECT_EQ(last.at(4).format, "#,##0.00");
}

TEST_F(ListExportTest, TheChangesOfACalculationWithTheirTotalsAndAsCsv) {
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = 1;
  ASSERT_EQ(dormat::KAMOBR_FM().fetch("PO_BROJU"), fw::Result::Ok);
  const fs::path file = dir_ / "promene.xlsx";
  const Shown s = exportList("STAVKE ZA OBRAČUN KAMATA", tolvex::browse_promene::List, &BROWSEPROMENEKAM, file);
  ASSERT_FALSE(s.cells.empty());
  const Workbook book = readBack(file);
  compare(s, book, true);

  // The same rows as CSV, as the list shows them, separated by ";".
  const fs::path csv = dir_ / "promene.csv";
  exportList("STAVKE ZA OBRAČUN KAMATA", tolvex::browse_promene::List, &BROWSEPROMENEKAM, csv);
  const std::string bytes = program::fileBytes(csv);
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::string> lines = split(bytes.substr(3), '\n');
  ASSERT_EQ(lines.size(), 1 + s.cells.size() + 1 + 1);  // headings, rows, total, the last line's end
  EXPECT_EQ(lines[0], "DATUM;VALUTA;DUGUJE;POTRAZUJE\r");
  for (std::size_t r = 0; r < s.cells.size(); ++r) {
    std::string expected;
    for (std::size_t c = 0; c < s.cells[r].size(); ++c) expected += (c ? ";" : "") + fw::trim(s.cells[r][c]);
    EXPECT_EQ(lines[r + 1], expected + "\r");
  }
}

}  // namespace
