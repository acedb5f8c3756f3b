// The floors of the commands measured as processes: a plain program against SQLite's C interface
// with prepared statements, on the books with the program's durability (WAL, synchronous=FULL,
// one transaction, the log checkpointed at the close), doing the same storage work as the command.
//
//   bench_floor compute BOOKS LINES        the calculations of LINES (bench_commands writes it from
//                                          the program's first run): for each, its header read, its
//                                          old lines deleted, its changes read in date order, the
//                                          same lines inserted, the header's totals written back;
//                                          the lines printed
//   bench_floor start BOOKS                the books opened and one calculation's header read
//   bench_floor rates BOOKS TYPE TABLE     a rate table in the program's own form read into a rate
//                                          type: every line parsed, its rates derived as the rate
//                                          form derives them, added where the type has none
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/floor_lines.h"

namespace {

[[noreturn]] void die(sqlite3* db, const char* what) {
  std::fprintf(stderr, "bench_floor: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  std::exit(1);
}

void exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) die(db, sql);
  return st;
}

void done(sqlite3* db, sqlite3_stmt* st, const char* what) {
  if (sqlite3_step(st) != SQLITE_DONE) die(db, what);
  sqlite3_reset(st);
}

// The books opened as the program opens them.
sqlite3* open(const char* path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) die(db, path);
  sqlite3_busy_timeout(db, 5000);
  exec(db, "PRAGMA foreign_keys=OFF");
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "PRAGMA synchronous=FULL");
  return db;
}

void close(sqlite3* db) {
  exec(db, "PRAGMA wal_checkpoint(PASSIVE)");
  if (sqlite3_close(db) != SQLITE_OK) die(db, "close");
}

int compute(const char* books, const char* linesFile) {
  std::vector<bench::FloorCalculation> calculations;
  std::vector<bench::FloorLine> lines;
  if (!bench::readFloorLines(linesFile, calculations, lines)) {
    std::fprintf(stderr, "bench_floor: %s cannot be read\n", linesFile);
    return 1;
  }
  sqlite3* db = open(books);
  sqlite3_stmt* header = prepare(db, "SELECT BROJ, SINTETIKA, ANALITIKA, DATUM, VALUTA, OPIS, VK, KONF, GLAVNICA, KAMATA "
                                     "FROM KAMOBR WHERE BROJ=?");
  sqlite3_stmt* del = prepare(db, "DELETE FROM KAMSTA WHERE BROJ=?");
  sqlite3_stmt* changes = prepare(db, "SELECT BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO FROM KAMPRO WHERE BROJ=? "
                                      "ORDER BY DATUM, rowid");
  sqlite3_stmt* ins = prepare(db, "INSERT INTO KAMSTA (BROJ, DUGPOT, ODDANA, DODANA, D_STOPA, M_STOPA, G_STOPA, IZNOS, "
                                  "KAMATA, RECNO) VALUES (?,?,?,?,?,?,?,?,?,?)");
  sqlite3_stmt* totals = prepare(db, "UPDATE KAMOBR SET GLAVNICA=?, KAMATA=? WHERE BROJ=?");
  exec(db, "BEGIN IMMEDIATE");
  struct Change {
    int datum, valuta;
    double dug, pot;
    std::string recno;
  };
  std::vector<Change> read;
  std::size_t at = 0;
  for (const bench::FloorCalculation& c : calculations) {
    sqlite3_bind_int(header, 1, c.broj);
    if (sqlite3_step(header) != SQLITE_ROW) die(db, "the header");
    sqlite3_reset(header);
    sqlite3_bind_int(del, 1, c.broj);
    done(db, del, "delete");
    read.clear();
    sqlite3_bind_int(changes, 1, c.broj);
    int rc;
    while ((rc = sqlite3_step(changes)) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(changes, 5));
      read.push_back({sqlite3_column_int(changes, 1), sqlite3_column_int(changes, 2), sqlite3_column_double(changes, 3),
                      sqlite3_column_double(changes, 4), t ? t : ""});
    }
    if (rc != SQLITE_DONE) die(db, "the changes");
    sqlite3_reset(changes);
    for (std::size_t k = 0; k < c.lines; ++k) {
      const bench::FloorLine& l = lines[at + k];
      sqlite3_bind_int(ins, 1, l.broj);
      sqlite3_bind_text(ins, 2, l.dugpot, -1, SQLITE_STATIC);
      sqlite3_bind_int(ins, 3, l.oddana);
      sqlite3_bind_int(ins, 4, l.dodana);
      sqlite3_bind_double(ins, 5, l.d);
      sqlite3_bind_double(ins, 6, l.m);
      sqlite3_bind_double(ins, 7, l.g);
      sqlite3_bind_double(ins, 8, l.iznos);
      sqlite3_bind_double(ins, 9, l.kamata);
      sqlite3_bind_text(ins, 10, l.recno, -1, SQLITE_STATIC);
      done(db, ins, "insert");
    }
    sqlite3_bind_double(totals, 1, c.glavnica);
    sqlite3_bind_double(totals, 2, c.kamata);
    sqlite3_bind_int(totals, 3, c.broj);
    done(db, totals, "the totals");
    at += c.lines;
  }
  exec(db, "COMMIT");
  // The lines as the listing gives them, once the work is committed.
  at = 0;
  for (const bench::FloorCalculation& c : calculations) {
    std::printf("Obračun %05d\n", c.broj);
    for (std::size_t k = 0; k < c.lines; ++k) {
      const bench::FloorLine& l = lines[at + k];
      std::printf("  %-3s  %8d  %8d  %5d  %13.4f  %20.2f  %18.2f\n", l.dugpot, l.oddana, l.dodana, l.dodana - l.oddana + 1,
                  l.g, l.iznos, l.kamata);
    }
    std::printf("  Glavnica: %.2f   Ukupna kamata: %.2f\n\n", c.glavnica, c.kamata);
    at += c.lines;
  }
  for (sqlite3_stmt* st : {header, del, changes, ins, totals}) sqlite3_finalize(st);
  close(db);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int start(const char* books) {
  sqlite3* db = open(books);
  sqlite3_stmt* header = prepare(db, "SELECT BROJ, OPIS, GLAVNICA, KAMATA FROM KAMOBR WHERE BROJ=1");
  if (sqlite3_step(header) != SQLITE_ROW) die(db, "the header");
  std::printf("%05d %s %.2f %.2f\n", sqlite3_column_int(header, 0), sqlite3_column_text(header, 1),
              sqlite3_column_double(header, 2), sqlite3_column_double(header, 3));
  sqlite3_finalize(header);
  close(db);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// A date as a day number (day 1 is 1 January 1801).
int dayOf(int d, int m, int y) {
  auto days = [](long year, long month, long day) {  // days from 1 March of year 0
    if (month <= 2) --year, month += 12;
    return 365 * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5 + day - 1;
  };
  return static_cast<int>(days(y, m, d) - days(1801, 1, 1) + 1);
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A table in the program's own form ("datum;stopa;nivo", 15.03.2023;19,25;G) into rate type
// `type`: each rate derived as the rate form derives it, added unless the type has a rate of that
// day, all in one transaction.
int rates(const char* books, int type, const char* csv) {
  std::FILE* f = std::fopen(csv, "rb");
  if (!f) return 1;
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  struct Rate {
    int datum;
    const char* level;
    double g, m, d, p;
  };
  std::vector<Rate> parsed;
  constexpr double kE = 2.71828182846;
  static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;  // the heading
    int d = 0, m = 0, y = 0;
    char number[64] = {}, level = 0;
    if (std::sscanf(line.c_str(), "%d.%d.%d;%63[^;];%c", &d, &m, &y, number, &level) != 5) return 1;
    for (char* c = number; *c; ++c)
      if (*c == ',') *c = '.';
    const double r = std::strtod(number, nullptr);
    const double dm = m == 2 && leap(y) ? 29 : kMonth[m - 1], dy = leap(y) ? 366 : 365;
    Rate k{dayOf(d, m, y), level == 'G' ? "Godišnji" : level == 'M' ? "Mesečni" : "Dnevni", 0, 0, 0, 0};
    if (level == 'G') {
      k.g = r;
      k.m = (std::pow(kE, (std::log(1 + r / 100) * dm) / dy) - 1) * 100;
      k.d = (std::pow(1 + r / 100, 1.0 / dy) - 1) * 100;
      k.p = r / dy;
    } else if (level == 'M') {
      k.m = r;
      k.g = (std::pow(kE, (std::log(1 + r / 100) * dy) / dm) - 1) * 100;
      k.d = (std::pow(1 + r / 100, 1.0 / dm) - 1) * 100;
      k.p = r / dm;
    } else {
      k.d = r;
      k.g = (std::pow(1 + r / 100, dy) - 1) * 100;
      k.m = (std::pow(1 + r / 100, dm) - 1) * 100;
    }
    parsed.push_back(k);
  }
  sqlite3* db = open(books);
  sqlite3_stmt* type_ = prepare(db, "SELECT VK FROM VKAM WHERE VK=?");
  sqlite3_stmt* there = prepare(db, "SELECT VK, MGD, DATUM, G_STOPA, M_STOPA, D_STOPA, P_STOPA FROM KSTOPE WHERE VK=? AND DATUM=?");
  sqlite3_stmt* ins =
      prepare(db, "INSERT INTO KSTOPE (VK, MGD, DATUM, G_STOPA, M_STOPA, D_STOPA, P_STOPA) VALUES (?,?,?,?,?,?,?)");
  sqlite3_bind_int(type_, 1, type);
  if (sqlite3_step(type_) != SQLITE_ROW) die(db, "the rate type");
  exec(db, "BEGIN IMMEDIATE");
  long added = 0;
  for (const Rate& k : parsed) {
    sqlite3_bind_int(there, 1, type);
    sqlite3_bind_int(there, 2, k.datum);
    const int rc = sqlite3_step(there);
    sqlite3_reset(there);
    if (rc == SQLITE_ROW) continue;  // kept as it is
    if (rc != SQLITE_DONE) die(db, "a rate");
    sqlite3_bind_int(ins, 1, type);
    sqlite3_bind_text(ins, 2, k.level, -1, SQLITE_STATIC);
    sqlite3_bind_int(ins, 3, k.datum);
    sqlite3_bind_double(ins, 4, k.g);
    sqlite3_bind_double(ins, 5, k.m);
    sqlite3_bind_double(ins, 6, k.d);
    sqlite3_bind_double(ins, 7, k.p);
    done(db, ins, "insert");
    ++added;
  }
  exec(db, "COMMIT");
  for (sqlite3_stmt* st : {type_, there, ins}) sqlite3_finalize(st);
  close(db);
  std::printf("%ld added\n", added);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string job = argc > 1 ? argv[1] : "";
  if (job == "compute" && argc == 4) return compute(argv[2], argv[3]);
  if (job == "start" && argc == 3) return start(argv[2]);
  if (job == "rates" && argc == 5) return rates(argv[2], std::atoi(argv[3]), argv[4]);
  std::fprintf(stderr, "bench_floor compute BOOKS LINES | start BOOKS | rates BOOKS TYPE TABLE\n");
  return 2;
}
