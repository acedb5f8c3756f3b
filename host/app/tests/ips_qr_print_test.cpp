// The IPS QR code read back from the printed orders of the demo books, as a phone would read it:
// each series printed to PDF, each page rendered to PNG and decoded with zbarimg, and every tag
// compared with the order in the books.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/data/database.h"
#include "framework/data/view.h"
#include "framework/core/text.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace {

namespace fs = std::filesystem;

// The result of one shell command. Only what reaches the pipe lands in out, so callers add 2>&1
// where they want the error text for a failure message.
struct Outcome {
  int code;
  std::string out;
};

Outcome shell(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // Closed only after the output was read to its end: closing earlier would cut off a command
  // still writing. pclose waits for the command and returns its wait status, from which the exit
  // code is taken.
  int status = pclose(p);
  return {WEXITSTATUS(status), out};
}

// The tags of a code's text, by name.
std::map<std::string, std::string> tags(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t from = 0;
  // With <= a text ending in a bar gives one more field, an empty name, so a stray bar at the end
  // shows up as a difference from the expected tags.
  while (from <= text.size()) {
    std::size_t bar = text.find('|', from);
    if (bar == std::string::npos) bar = text.size();
    const std::string field = text.substr(from, bar - from);
    const std::size_t colon = field.find(':');
    // Split at the first colon only, so a value may hold colons itself. A repeated name keeps its
    // last value here; the test's separate check of the order sees the repetition.
    out[field.substr(0, colon)] = colon == std::string::npos ? "" : field.substr(colon + 1);
    from = bar + 1;
  }
  return out;
}

std::string withoutDashes(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '-') out += c;
  return out;
}

// What the order says each tag must hold.
std::map<std::string, std::string> expected(const dormat::VirmaniRecord& v) {
  auto lines = [](const std::string& a, const std::string& b) { return b.empty() ? a : a + "\r\n" + b; };
  auto plainQuotes = [](std::string s) {
    // These quotes take several bytes each in UTF-8, so the whole sequence is replaced, not one
    // char.
    for (const char* q : {"„", "“", "”"})
      for (std::size_t at; (at = s.find(q)) != std::string::npos;) s.replace(at, std::string(q).size(), "\"");
    return s;
  };
  std::map<std::string, std::string> t{{"K", "PR"}, {"V", "01"}, {"C", "1"}};
  const std::string account = fw::trim(v.RACUNP.str());
  const std::size_t a = account.find('-'), b = account.rfind('-');
  const std::string middle = account.substr(a + 1, b - a - 1);
  // The code wants 18 digits without dashes: 160-12345-91 has a middle of 5 digits, gets 8 zeros
  // before it and becomes 160000000001234591. The account must have two dashes and a middle of at
  // most 13 digits.
  t["R"] = account.substr(0, a) + std::string(13 - middle.size(), '0') + middle + account.substr(b + 1);
  t["N"] = lines(fw::trim(v.P1.str()), fw::trim(v.P3.str()));
  char amount[40];
  std::snprintf(amount, sizeof amount, "RSD%.2f", v.IZNOS);
  t["I"] = amount;
  // 1234.5 is first printed as RSD1234.50 and becomes RSD1234,50.
  t["I"].replace(t["I"].find('.'), 1, ",");
  // The first line decides: with D1 blank no P tag is expected, even if D3 is filled.
  if (!fw::trim(v.D1.str()).empty()) t["P"] = plainQuotes(lines(fw::trim(v.D1.str()), fw::trim(v.D3.str())));
  char sf[8];
  std::snprintf(sf, sizeof sf, "%03d", static_cast<int>(v.SH));
  t["SF"] = sf;
  std::string purpose;
  for (const auto* s : {&v.S1, &v.S2, &v.S3})
    if (!fw::trim(s->str()).empty()) purpose += (purpose.empty() ? "" : " ") + fw::trim(s->str());
  if (!fw::trim(v.QRSVRHA.str()).empty()) purpose = fw::trim(v.QRSVRHA.str());  // the order's purpose for the code
  if (!purpose.empty()) t["S"] = purpose;
  if (!fw::trim(v.POZIVO.str()).empty()) {
    char model[8];
    std::snprintf(model, sizeof model, "%02d", static_cast<int>(v.MO));
    // Model 97 drops the dashes, the others keep them: 12-345 gives 9712345 under model 97 and
    // 0012-345 under model 0.
    t["RO"] = model + (v.MO == 97 ? withoutDashes(fw::trim(v.POZIVO.str())) : fw::trim(v.POZIVO.str()));
  }
  return t;
}

TEST(IpsQrPrint, EveryCodeOfTheDemoSeriesReadsBackAsItsOrder) {
  const fs::path home = fs::temp_directory_path() / ("knjige-ipsqr-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const std::string db = (home / "books.db").string();
  auto knjige = [&](const std::string& args) {
    return shell("env -u DISPLAY -u WAYLAND_DISPLAY KNJIGE_HOME='" + home.string() + "' '" KNJIGE_BIN "' " + args + " 2>&1");
  };
  ASSERT_EQ(knjige("demo --db " + db).code, 0);
  {
    // Appended after the demo run, so settings already in the file stay, and before the prints,
    // which need the code switched on.
    std::ofstream ini(home / "knjige.INI", std::ios::app);
    ini << "[PAVREN]\nIPS QR=1\n";
  }

  // The orders of the books, series by series.
  std::map<int, std::vector<dormat::VirmaniRecord>> series;
  dormat::attach(fw::openSqlite(db));
  {
    fw::View view(dormat::VIRMANI_FM());
    // The i-th order of a series is later compared with page i + 1 of its PDF, so this key must
    // give the order in which the program prints.
    view.setOrder(dormat::VIRMANI_DEF().key("PO_BROJU"));
    view.scan([&](const fw::View::Row& row) {
      view.load(row);
      // Each load refills the shared record, so it is copied into the list before the next row.
      series[dormat::VIRMANI().BROJ].push_back(dormat::VIRMANI());
      return true;
    });
  }
  dormat::disconnect();
  ASSERT_FALSE(series.empty());

  int decoded = 0;
  for (const auto& [number, orders] : series) {
    SCOPED_TRACE("serija " + std::to_string(number));
    const std::string pdf = (home / ("serija" + std::to_string(number) + ".pdf")).string();
    const Outcome printed = knjige("print IspisVirmanav --db " + db + " --series " + std::to_string(number) + " --pdf " + pdf);
    ASSERT_EQ(printed.code, 0) << printed.out;
    const std::string text = shell("pdftotext -raw '" + pdf + "' - 2>&1").out;
    for (std::size_t i = 0; i < orders.size(); ++i) {
      const dormat::VirmaniRecord& v = orders[i];
      SCOPED_TRACE("nalog " + std::to_string(v.RB));
      const std::string png = (home / "page").string();
      const std::string page = std::to_string(i + 1);
      // With -singlefile the image is page.png without a number, overwritten for each order. A
      // failed rendering ends the test, or the previous order's image would be decoded again.
      ASSERT_EQ(shell("pdftoppm -png -r 300 -singlefile -f " + page + " -l " + page + " '" + pdf + "' '" + png + "' 2>&1").code, 0);
      Outcome read = shell("zbarimg --raw -q '" + png + ".png' 2>/dev/null");
      // An order that cannot carry a code is named, with the reason, at the end of the print.
      const std::string left = "serija " + std::string(5 - std::to_string(number).size(), '0') + std::to_string(number) +
                               ", nalog " + std::to_string(v.RB) + " (";
      // zbarimg exits with an error when it finds no code. Then the note must be there, and with a
      // code it must not. The bracket ending the searched text keeps order 1 from matching the
      // note of order 12.
      if (read.code != 0) {
        EXPECT_NE(text.find(left), std::string::npos) << "no code and no note\n" << text;
        continue;
      }
      EXPECT_EQ(text.find(left), std::string::npos) << "a code and a note";
      ASSERT_FALSE(read.out.empty());
      // zbarimg ends the text with a line break, which would otherwise count as part of the last
      // tag's value.
      if (read.out.back() == '\n') read.out.pop_back();
      const auto want = expected(v);
      EXPECT_EQ(tags(read.out), want) << read.out;
      // The tags in the standard's order.
      std::vector<std::string> order, wantOrder;
      // The maps compared above are sorted by name, so the order is read from the text itself.
      for (std::size_t from = 0; from < read.out.size();) {
        order.push_back(read.out.substr(from, read.out.find(':', from) - from));
        const std::size_t bar = read.out.find('|', from);
        from = bar == std::string::npos ? read.out.size() : bar + 1;
      }
      for (const char* name : {"K", "V", "C", "R", "N", "I", "P", "SF", "S", "RO"})
        if (want.count(name)) wantOrder.push_back(name);
      EXPECT_EQ(order, wantOrder) << read.out;
      ++decoded;
    }
  }
  // Every order of the demo carries its code: those whose purpose is longer than the code takes
  // with a shorter one of their own.
  std::size_t orders = 0;
  for (const auto& [number, list] : series) orders += list.size();
  // An order left out with a proper note passes the loop but is not counted, so it fails here.
  EXPECT_EQ(static_cast<std::size_t>(decoded), orders);
  // Reached only if no ASSERT ended the test; after one, the PDFs and the last image stay for
  // inspection.
  fs::remove_all(home);
}

}  // namespace
