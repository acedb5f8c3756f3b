// The e-bank export of a series of 30 000 payment orders without windows, against its floor: a
// plain writer of the same bytes, the orders read with plain SQLite calls and each line's
// fixed-width fields written straight into a buffer (the text through a table from UTF-8 to code
// page 1250), the file written with the program's durability: into a temporary file beside it,
// synced, renamed over the target, the folder synced. The floor does the export's storage work
// (the statements of the search for orders that pay twice, the record of the export in the
// transaction that puts the file in place) and checks nothing.
//
//   bench_export [--orders=N] [--pairs=N] [--keep=1] [benchmark options]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "framework/core/text.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "payorders/ebank_export.h"
#include "payorders/ebank_lines.h"
#include "payorders/module.h"

namespace {

constexpr int kPerSeries = 32767;  // RB is a small integer: a series holds at most 32 767 orders
// One fixed day serves as every order's DATUMV, as the program's today and as the floor's date
// field, so the bytes compared do not depend on the day of the run.
const fw::DayNumber kExportDay = fw::dayFromDate(2025, 3, 5);

// Shared by fill, both benchmarks and main. Series b has its file names at index b - 1; `plain`
// stays null until fill has finished and is closed by Session's destructor.
struct Setup {
  int orders = 30000;
  int series = 0;
  std::string dbPath;
  std::vector<std::string> exported, plainFiles;  // one file per series
  sqlite3* plain = nullptr;
};

using bench::check;
using bench::gSink;

// The orders, series after series, with Serbian letters in the texts and amounts of every size.
void fill(const Setup& s) {
  sqlite3* db = bench::sqliteOpen(s.dbPath);
  bench::sqliteExec(db, "PRAGMA synchronous=OFF");
  bench::sqliteExec(db, "BEGIN");
  sqlite3_stmt* ins = bench::sqlitePrepare(
      db,
      "INSERT INTO VIRMANI (BROJ, RB, D1, D2, D3, S1, S2, S3, P1, P2, P3, SH, VALUTA, IZNOS, RACUND, MZ, POZIVZ, "
      "RACUNP, MO, POZIVO, DATUMV, HITNO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  const char* const names[] = {"Đorđević Ćirić d.o.o.", "Mlekara Žabalj", "Šećerana Čačak", "Elektroprivreda Srbije"};
  const char* const places[] = {"Čačak", "Žabalj", "Niš", "Beograd"};
  const char* const purposes[] = {"Plaćanje računa", "Zakup magacina, april", "Šljaka, žito i šećer", "Avans"};
  char account[32], reference[32];
  for (int i = 0; i < s.orders; ++i) {
    // Orders run on from one series to the next: i = 32766 is the last of series 1 (RB 32767), i =
    // 32767 is RB 1 of series 2.
    const int broj = 1 + i / kPerSeries, rb = 1 + i % kPerSeries;
    // Accounts with their right control numbers, as a series the bank takes.
    const int bank = 160 + i % 7 * 45, number = 100000 + i * 37 % 900000;
    char digits[24];
    // The control number is worked out over 16 digits: the three of the bank, then the account
    // number padded to 13.
    std::snprintf(digits, sizeof digits, "%03d%013d", bank, number);
    int rest = 0;
    // Remainder by 97 taken digit by digit, since the 16-digit number does not fit an int.
    for (const char* d = digits; *d; ++d) rest = (rest * 10 + (*d - '0')) % 97;
    // For i = 0 the digits 1600000000100000 leave 65; 6500 % 97 is 1, so the control number is 97
    // and the account 160-100000-97. The account is stored without the padding zeros, which leaves
    // the normalising to both exports.
    std::snprintf(account, sizeof account, "%03d-%d-%02d", bank, number, 98 - rest * 100 % 97);
    std::snprintf(reference, sizeof reference, "97-%08d", i);
    int k = 0;
    // `k` moves on by one with every bind, so the binds below must follow the INSERT's column list
    // exactly. SQLITE_TRANSIENT has SQLite copy the text, as `account` and `reference` are
    // overwritten for the next order.
    auto text = [&](const char* t) { sqlite3_bind_text(ins, ++k, t, -1, SQLITE_TRANSIENT); };
    sqlite3_bind_int(ins, ++k, broj);
    sqlite3_bind_int(ins, ++k, rb);
    text("Firma d.o.o.");
    text("Kralja Petra 1");
    text("Beograd");
    text(purposes[i % 4]);
    text("");
    text("");
    text(names[i % 4]);
    text("Glavna 2");
    text(places[i % 4]);
    sqlite3_bind_int(ins, ++k, 221 + i % 3 * 34);
    text("RSD");
    // Runs from 0 (i = 0, 1000, ...) to 1 233 336.42 (i = 999), with varying cents.
    sqlite3_bind_double(ins, ++k, (i % 1000) * 1234.57 + (i % 100) / 100.0);
    text("160-245588-51");
    sqlite3_bind_int(ins, ++k, 0);
    text("");
    text(account);
    sqlite3_bind_int(ins, ++k, 97);
    text(reference);
    sqlite3_bind_int(ins, ++k, kExportDay);
    text("");
    bench::sqliteCheck(db, sqlite3_step(ins), "insert into VIRMANI");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  bench::sqliteExec(db, "COMMIT");
  sqlite3_close_v2(db);
}

void exportSeries(benchmark::State& state, Setup* s) {
  for (auto _ : state) {
    for (int b = 1; b <= s->series; ++b) {
      const pavren::ExportReport r = pavren::exportOrders(
          {pavren::EbankFormat::Halcom, static_cast<std::int16_t>(b), s->exported[static_cast<std::size_t>(b - 1)], ""},
          pavren::Presentation::Batch);
      // A run that left orders out would have done less work than the floor, so it counts as
      // failed even when its outcome is Complete.
      if (r.outcome != pavren::ExportReport::Outcome::Complete || !r.leftOut.empty()) {
        state.SkipWithError(("the export did not write every order: " + gSink.lastText()).c_str());
        return;
      }
    }
  }
}

// ---- The floor: a plain writer of the same bytes ----

// Code page 1250 by code point, for the writer: a table made once, 0 for a character it lacks.
const std::vector<unsigned char>& cp1250() {
  static const std::vector<unsigned char> t = [] {
    // 0x2200 entries reach past the highest character of the code page, the trade mark sign at
    // U+2122.
    std::vector<unsigned char> m(0x2200, 0);
    for (int b = 0; b < 0x80; ++b) m[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    // The upper half comes from the framework's own conversion: bytes 0x80 to 0xFF are converted
    // in one go and the UTF-8 result is walked below, so both sides share one mapping.
    const std::string high = fw::fromCp1250([] {
      std::string bytes;
      for (int b = 0x80; b < 0x100; ++b) bytes += static_cast<char>(b);
      return bytes;
    }());
    // `i` steps by whole characters and `b` by one, which holds because every byte converts to one
    // character.
    for (std::size_t i = 0, b = 0x80; i < high.size(); ++b) {  // each byte's character, in order
      const auto c0 = static_cast<unsigned char>(high[i]);
      const int len = c0 < 0x80 ? 1 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : 4;
      char32_t c = len == 1 ? c0 : len == 2 ? c0 & 0x1F : len == 3 ? c0 & 0x0F : c0 & 0x07;
      // Six bits come from each following byte: Č is C4 8C, so 4 << 6 | 0x0C gives U+010C, whose
      // entry becomes 0xC8.
      for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(high[i + static_cast<std::size_t>(k)]) & 0x3F);
      if (c < m.size() && c != 0xFFFD) m[c] = static_cast<unsigned char>(b);
      i += static_cast<std::size_t>(len);
    }
    return m;
  }();
  return t;
}

// Up to `width` characters of a UTF-8 text from `from`, as code page 1250, blank-padded; leading
// blanks skipped first where the layout says so.
char* put(char* out, const unsigned char* s, int n, int width, bool trim, int cut = 1 << 20) {
  const auto& table = cp1250();
  // `i` counts bytes read, `w` characters written and `chars` characters taken from the text,
  // skipped blanks included.
  int i = 0, w = 0, chars = 0;
  // Skipped blanks use up `cut`: with width and cut both 10, two blanks and twelve letters give
  // eight letters and two blanks. Without a cut the field would be filled with ten letters.
  if (trim) {
    // the first `cut` characters, then their leading blanks removed
    while (i < n && s[i] == ' ' && chars < cut) ++i, ++chars;
  }
  while (i < n && w < width && chars < cut) {
    char32_t c = s[i];
    int len = 1;
    if (c >= 0x80) {
      len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      c = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
      for (int k = 1; k < len; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    }
    out[w++] = static_cast<char>(table[c]);
    i += len;
    ++chars;
  }
  for (; w < width; ++w) out[w] = ' ';
  return out + width;
}

// Writes from the right. The last place gets a digit even for zero, and places left of the number
// get `fill`; digits beyond `width` are dropped. `v` must not be negative.
char* digits(char* out, long long v, int width, char fill) {
  for (int k = width - 1; k >= 0; --k) {
    out[k] = v || k == width - 1 ? static_cast<char>('0' + v % 10) : fill;
    v /= 10;
  }
  return out + width;
}

// Writes no terminator and returns the length, a minus sign included.
int decimal(char* out, int v) {
  char r[16];
  int k = 0;
  const bool negative = v < 0;
  // Negated as unsigned, so that the smallest int, which has no positive counterpart, works too.
  unsigned u = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    r[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  int n = 0;
  if (negative) out[n++] = '-';
  while (k) out[n++] = r[--k];
  return n;
}

// `n` must not exceed `width`.
char* copyPadded(char* out, const char* from, int n, int width) {
  std::memcpy(out, from, static_cast<std::size_t>(n));
  for (int k = n; k < width; ++k) out[k] = ' ';
  return out + width;
}

// The HALCOM line of an order, the account normalised as the layout says.
std::size_t halcomLine(char* line, sqlite3_stmt* st, const char* date, double& total) {
  auto text = [&](int c) { return reinterpret_cast<const unsigned char*>(sqlite3_column_text(st, c)); };
  auto bytes = [&](int c) { return sqlite3_column_bytes(st, c); };
  char* o = line;
  const unsigned char* acc = text(7);
  const int accLen = bytes(7);
  int dash = 0;
  for (int p = 5; p <= 22 && p <= accLen; ++p)
    if (acc[p - 1] == '-') {
      dash = p;
      break;
    }
  if (dash) {
    std::memcpy(o, acc, 3);
    o += 3;
    for (int k = 0; k < 18 - dash; ++k) *o++ = '0';
    std::memcpy(o, acc + 4, static_cast<std::size_t>(dash - 5));
    o += dash - 5;
    const int tail = std::min(2, accLen - dash);
    std::memcpy(o, acc + dash, static_cast<std::size_t>(tail));
    o += tail;
    while (o < line + 18) *o++ = ' ';
  } else {
    o = put(o, acc, accLen, 18, true, 18);
  }
  o = put(o, text(3), bytes(3), 35, true);
  o = put(o, text(4), bytes(4), 10, true, 10);
  *o++ = '0';
  std::memset(o, ' ', 25);
  o += 25;
  o = put(o, text(2), bytes(2), 36, true);
  std::memcpy(o, "00000 2", 7);
  o += 7;
  // Characters 2 and 3 of the payment code's digits, then two blanks.
  char t[16];
  int n = decimal(t, sqlite3_column_int(st, 5));
  o = copyPadded(o, t + std::min(n, 1), std::min(2, std::max(0, n - 1)), 2);
  *o++ = ' ';
  *o++ = ' ';
  const double amount = sqlite3_column_double(st, 6);
  long long whole = static_cast<long long>(amount);
  long long cents = std::llround((amount - static_cast<double>(whole)) * 100.0);
  if (cents >= 100) ++whole, cents -= 100;
  total += static_cast<double>(whole * 100 + cents) / 100.0;  // the export's total, added as it adds it
  o = digits(o, whole, 11, '0');
  o = digits(o, cents, 2, '0');
  n = decimal(t, sqlite3_column_int(st, 8));  // the model's first two digits
  o = copyPadded(o, t, std::min(n, 2), 2);
  o = put(o, text(9), bytes(9), 23, true, 23);
  std::memcpy(o, date, 6);
  o += 6;
  std::memcpy(o, "01\r\n", 4);
  o += 4;
  return static_cast<std::size_t>(o - line);
}

// The same work by the shortest road: the search for orders that probably pay twice (the very
// statements the export sends), each order read and its line written into one buffer, the file
// written durably and the export recorded in the transaction that puts it in place.
void plain(benchmark::State& state, Setup* s) {
  sqlite3_stmt* sel = bench::sqlitePrepare(
      s->plain, "SELECT BROJ, RB, S1, P1, P3, SH, IZNOS, RACUNP, MO, POZIVO FROM VIRMANI WHERE BROJ=? ORDER BY BROJ, RB, rowid");
  sqlite3_stmt* repeated = bench::sqlitePrepare(
      s->plain, "SELECT A.RACUNP FROM VIRMANI AS A WHERE A.BROJ=? AND A.RACUNP<>'' AND EXISTS (SELECT 1 FROM VIRMANI AS B "
                "WHERE B.RACUNP=A.RACUNP AND B.rowid<>A.rowid) GROUP BY A.RACUNP");
  sqlite3_stmt* others = bench::sqlitePrepare(
      s->plain, "SELECT A.RB,B.BROJ,B.RB,B.DATUMV FROM VIRMANI AS A JOIN VIRMANI AS B ON B.RACUNP=A.RACUNP AND B.MO=A.MO AND "
                "B.POZIVO=A.POZIVO AND B.IZNOS>A.IZNOS-0.005 AND B.IZNOS<A.IZNOS+0.005 AND B.DATUMV>=A.DATUMV-60 AND "
                "B.DATUMV<=A.DATUMV+60 AND NOT (B.BROJ=A.BROJ AND B.RB=A.RB) WHERE A.BROJ=? AND A.RACUNP=? ORDER BY A.RB,B.BROJ,B.RB");
  sqlite3_stmt* record = bench::sqlitePrepare(
      s->plain, "INSERT INTO IZVOZI (BROJ, OBLIK, DATOTEKA, DATUM, VREME, NALOGA, IZNOS) VALUES (?, 'HALCOM', ?, ?, ?, ?, ?)");
  const fw::CivilDate d = fw::dateFromDay(kExportDay);
  char date[16];
  std::snprintf(date, sizeof date, "%02d%02d%02d", d.day, d.month, d.year - 2000);
  std::string out;
  char line[512];
  std::vector<std::string> accounts;
  try {
    for (auto _ : state) {
      for (int b = 1; b <= s->series; ++b) {
        accounts.clear();
        sqlite3_bind_int(repeated, 1, b);
        while (sqlite3_step(repeated) == SQLITE_ROW)
          accounts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(repeated, 0)));
        sqlite3_reset(repeated);
        for (const std::string& a : accounts) {
          sqlite3_bind_int(others, 1, b);
          sqlite3_bind_text(others, 2, a.c_str(), -1, SQLITE_STATIC);
          while (sqlite3_step(others) == SQLITE_ROW) {
          }
          sqlite3_reset(others);
        }
        out.clear();
        long orders = 0;
        double total = 0;
        sqlite3_bind_int(sel, 1, b);
        int rc;
        while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
          out.append(line, halcomLine(line, sel, date, total));
          ++orders;
        }
        bench::sqliteCheck(s->plain, rc, "read VIRMANI");
        sqlite3_reset(sel);
        bench::sqliteExec(s->plain, "BEGIN IMMEDIATE");
        const std::string& file = s->plainFiles[static_cast<std::size_t>(b - 1)];
        sqlite3_bind_int(record, 1, b);
        sqlite3_bind_text(record, 2, file.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(record, 3, kExportDay);
        sqlite3_bind_int(record, 4, 0);
        sqlite3_bind_int64(record, 5, orders);
        sqlite3_bind_double(record, 6, total);
        bench::sqliteCheck(s->plain, sqlite3_step(record), "the export's record");
        sqlite3_reset(record);
        bench::writeDurably(file, out);
        bench::sqliteExec(s->plain, "COMMIT");
      }
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  for (sqlite3_stmt* st : {sel, repeated, others, record}) sqlite3_finalize(st);
}

// Binary, so the line ends are compared as written. A file that cannot be opened reads as empty;
// if both sides were empty, main's size check would still fail.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}


}  // namespace

// Both sides wrote the same bytes and recorded the same export (its orders and their total); the
// bytes of a run.
std::size_t sameWork(Setup& s) {
  std::size_t bytes = 0;
  for (int b = 0; b < s.series; ++b) {
    const std::string a = contents(s.exported[static_cast<std::size_t>(b)]);
    check(a == contents(s.plainFiles[static_cast<std::size_t>(b)]), "the export and the baseline wrote different files");
    bytes += a.size();
  }
  check(bytes == static_cast<std::size_t>(s.orders) * pavren::kHalcomLineBytes, "the files do not hold every order");
  // And recorded the same export: its orders and their total.
  sqlite3_stmt* rec = bench::sqlitePrepare(
      s.plain, "SELECT NALOGA, IZNOS FROM IZVOZI WHERE DATOTEKA=? ORDER BY rowid DESC LIMIT 1");
  std::string recorded[2];
  for (int side = 0; side < 2; ++side) {
    const std::string& file = (side == 0 ? s.exported : s.plainFiles).front();
    sqlite3_bind_text(rec, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(rec) == SQLITE_ROW, "no record of the export to " + file);
    recorded[side] = std::to_string(sqlite3_column_int(rec, 0)) + " " + std::to_string(sqlite3_column_double(rec, 1));
    sqlite3_reset(rec);
  }
  sqlite3_finalize(rec);
  check(recorded[0] == recorded[1], "the export and the baseline recorded different exports");
  return bytes;
}

int main(int argc, char** argv) {
  Setup s;
  const bool minTimeGiven = bench::optionGiven(argc, argv, "--benchmark_min_time");
  bench::takeOption(argc, argv, "--orders", s.orders);
  int keep = 0, pairs = 5;
  bench::takeOption(argc, argv, "--keep", keep);
  bench::takeOption(argc, argv, "--pairs", pairs);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (s.orders < 1) {
    std::fprintf(stderr, "bench_export: --orders must be at least 1\n");
    return 1;
  }
  s.series = (s.orders + kPerSeries - 1) / kPerSeries;
  int rc = 0;
  try {
    bench::ScratchDir dir("knjige-bench-export");
    if (keep) dir.keep();
    s.dbPath = dir.file("nalozi.db");
    for (int b = 1; b <= s.series; ++b) {
      s.exported.push_back(dir.file("export-" + std::to_string(b) + ".txt"));
      s.plainFiles.push_back(dir.file("plain-" + std::to_string(b) + ".txt"));
    }
    fw::setTodayOverride(kExportDay);
    struct Session {
      Setup& s;
      explicit Session(Setup& setup) : s(setup) {
        pavren::errors().setSink(&gSink);
        for (std::string_view t : dormat::paymentTables())
          if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&pavren::errors());
      }
      ~Session() {
        sqlite3_close_v2(s.plain);
        for (std::string_view t : dormat::paymentTables())
          if (fw::FileManager* fm = dormat::fileManager(t)) fm->setErrors(&dormat::ownErrors());
        pavren::errors().setSink(nullptr);
        dormat::disconnect();
      }
    };
    dormat::attach(fw::openSqlite(s.dbPath));  // makes the tables
    Session session(s);
    std::fprintf(stderr, "filling VIRMANI with %d orders in %d series...\n", s.orders, s.series);
    fill(s);
    s.plain = bench::sqliteOpen(s.dbPath);
    bench::sqliteExec(s.plain, "PRAGMA synchronous=FULL");

    // The export and its floor by turns, the median of each side's turns into the ratio.
    for (int turn = 0; turn < pairs; ++turn)
      for (auto* b : {benchmark::RegisterBenchmark("export", exportSeries, &s),
                      benchmark::RegisterBenchmark("plain", plain, &s)}) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (!minTimeGiven) b->MinTime(0.6);
      }
    bench::Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    if (summary.seconds("export") && summary.seconds("plain")) {
      const std::size_t bytes = sameWork(s);
      std::printf("\n%d orders in %d series, %zu bytes a run (HALCOM)\n", s.orders, s.series, bytes);
    }
    summary.time("export", "export");
    summary.time("floor", "plain");
    summary.goal("knjige export, a series of " + std::to_string(s.orders) + " orders", "export", "plain", 1.5);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_export: %s\n", e.what());
    rc = 1;
  }
  fw::setTodayOverride(0);
  benchmark::Shutdown();
  return rc;
}
