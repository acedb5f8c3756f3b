// The interest lines and header totals the program wrote in its first run of a benchmark, kept in
// a file for the floor (bench_floor compute) to write the very same rows: calculation by
// calculation, in the order of their numbers.
#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// Copies calculations and their interest lines from SQLite books into two flat vectors and carries
// those vectors through a binary file. Each calculation holds only a count of its lines, so the
// lines must lie in the same order as the calculations, and a reader finds them by adding up the
// counts. The file is the raw memory of the structs behind two counts, so both structs must stay
// trivially copyable, and writer and reader must agree on their layout.
struct FloorCalculation {
  std::int32_t broj = 0;
  std::uint64_t lines = 0;
  double glavnica = 0, kamata = 0;
};

struct FloorLine {
  std::int32_t broj = 0, oddana = 0, dodana = 0;
  // Holds three bytes and the terminator; a longer text is cut by snprintf.
  char dugpot[4] = {};
  double d = 0, m = 0, g = 0, iznos = 0, kamata = 0;
  char recno[48] = {};
};

// The headers and lines of the books at `books` (every calculation, or only `only` when it is not 0).
inline bool takeFloorLines(const std::string& books, std::int32_t only, std::vector<FloorCalculation>& calculations,
                           std::vector<FloorLine>& lines) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(books.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle behind, which has to be closed too.
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* h = nullptr;
  sqlite3_stmt* l = nullptr;
  // The number is bound twice: with 0 the first test is true for every row, with 7 it is false and
  // BROJ=7 decides.
  bool ok = sqlite3_prepare_v2(db, "SELECT BROJ, GLAVNICA, KAMATA FROM KAMOBR WHERE ?=0 OR BROJ=? ORDER BY BROJ", -1, &h,
                               nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "SELECT BROJ, DUGPOT, ODDANA, DODANA, D_STOPA, M_STOPA, G_STOPA, IZNOS, KAMATA, RECNO "
                               "FROM KAMSTA WHERE BROJ=? ORDER BY rowid",
                               -1, &l, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int(h, 1, only);
    sqlite3_bind_int(h, 2, only);
  }
  while (ok && sqlite3_step(h) == SQLITE_ROW) {
    FloorCalculation c;
    c.broj = sqlite3_column_int(h, 0);
    c.glavnica = sqlite3_column_double(h, 1);
    c.kamata = sqlite3_column_double(h, 2);
    sqlite3_bind_int(l, 1, c.broj);
    while (sqlite3_step(l) == SQLITE_ROW) {
      FloorLine x;
      x.broj = sqlite3_column_int(l, 0);
      std::snprintf(x.dugpot, sizeof x.dugpot, "%s", reinterpret_cast<const char*>(sqlite3_column_text(l, 1)));
      x.oddana = sqlite3_column_int(l, 2);
      x.dodana = sqlite3_column_int(l, 3);
      x.d = sqlite3_column_double(l, 4);
      x.m = sqlite3_column_double(l, 5);
      x.g = sqlite3_column_double(l, 6);
      x.iznos = sqlite3_column_double(l, 7);
      x.kamata = sqlite3_column_double(l, 8);
      std::snprintf(x.recno, sizeof x.recno, "%s", reinterpret_cast<const char*>(sqlite3_column_text(l, 9)));
      lines.push_back(x);
      ++c.lines;
    }
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the next
    // calculation depends on this.
    sqlite3_reset(l);
    calculations.push_back(c);
  }
  // Finalizing a null statement does nothing, so this also serves when a prepare failed.
  sqlite3_finalize(h);
  sqlite3_finalize(l);
  sqlite3_close(db);
  return ok;
}

inline bool writeFloorLines(const std::string& path, const std::vector<FloorCalculation>& calculations,
                            const std::vector<FloorLine>& lines) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Two calculations of 3 and 5 lines give the counts 2 and 8.
  const std::uint64_t n[2] = {calculations.size(), lines.size()};
  bool ok = std::fwrite(n, sizeof n, 1, f) == 1 &&
            std::fwrite(calculations.data(), sizeof(FloorCalculation), calculations.size(), f) == calculations.size() &&
            std::fwrite(lines.data(), sizeof(FloorLine), lines.size(), f) == lines.size();
  // The close comes first in the test so that it happens even after a failed write, and its own
  // failure counts, since buffered data may only be written then.
  return std::fclose(f) == 0 && ok;
}

inline bool readFloorLines(const std::string& path, std::vector<FloorCalculation>& calculations,
                           std::vector<FloorLine>& lines) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint64_t n[2] = {};
  bool ok = std::fread(n, sizeof n, 1, f) == 1;
  if (ok) {
    // The vectors need their full size before fread fills them in place; whatever they held is
    // overwritten.
    calculations.resize(n[0]);
    lines.resize(n[1]);
    ok = std::fread(calculations.data(), sizeof(FloorCalculation), n[0], f) == n[0] &&
         std::fread(lines.data(), sizeof(FloorLine), n[1], f) == n[1];
  }
  std::fclose(f);
  return ok;
}

}  // namespace bench
