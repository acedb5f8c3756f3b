// Reading and writing rate tables, and the import of one into a rate type in a single transaction.
#include "interest/rate_table.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "framework/core/delimited.h"
#include "framework/core/errors.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/filemanager.h"
#include "framework/data/view.h"
#include "host/dormat/tables.h"
#include "interest/module.h"
#include "interest/rates.h"

namespace tolvex {

namespace {

// A rate in percent as a table of this separator writes it; a closing '%' is allowed.
std::optional<double> readRate(std::string_view s, char separator) {
  std::string t = fw::trim(s);
  if (!t.empty() && t.back() == '%') t = fw::trim(std::string_view(t).substr(0, t.size() - 1));
  return fw::readTableNumber(t, separator);
}

// The level as the tables name it: G, M, D, the level's name, or the name of the rate it is
// ("godišnja", as web pages and spreadsheets write it).
const char* readLevel(std::string_view s) {
  const std::string u = fw::foldedName(s);
  if (u == "G" || u == "GODISNJI" || u == "GODISNJA") return kGodisnji;
  if (u == "M" || u == "MESECNI" || u == "MESECNA") return kMesecni;
  if (u == "D" || u == "DNEVNI" || u == "DNEVNA") return kDnevni;
  return nullptr;
}

std::string dateText(fw::DayNumber d) { return rateDateText(d); }

// std::to_chars without a precision gives the shortest digits that read back as the same double,
// so 13.75 is written as "13,75" and survives an export and import unchanged. The fallback serves
// values whose fixed form does not fit the buffer.
std::string rateText(double rate) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::fixed);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::to_string(rate);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

const char* letter(std::string_view level) {
  return level == kGodisnji ? "G" : level == kMesecni ? "M" : level == kDnevni ? "D" : nullptr;
}

// Every level other than the yearly and monthly ones ends at D_STOPA, so a level taken from a
// stored row must first be accepted by letter. The reference lets importRates write through it as
// well.
double& atLevel(dormat::KstopeRecord& k, std::string_view level) {
  return level == kGodisnji ? k.G_STOPA : level == kMesecni ? k.M_STOPA : k.D_STOPA;
}

}  // namespace

std::string rateDateText(fw::DayNumber d) { return fw::format(static_cast<std::int64_t>(d), "D6"); }

// The semicolon goes with the decimal comma of rateText, the pairing readRateTable expects. An
// unknown level leaves the third field empty.
std::string rateTableLine(fw::DayNumber date, std::string_view level, double rate) {
  const char* l = letter(level);
  return dateText(date) + ";" + rateText(rate) + ";" + (l ? l : "");
}

RateTable readRateTable(fw::DelimitedReader& in) {
  RateTable out;
  auto fail = [&](int line, std::string why) {
    out.rates.clear();
    out.errorLine = line;
    out.error = std::move(why);
    return out;
  };
  std::map<fw::DayNumber, int> seen;
  while (in.next()) {
    if (in.record().find_first_not_of(" \t") != std::string::npos && fw::trim(in.record())[0] == '#') continue;
    const int n = in.line();
    if (!in.separator()) {
      // Captions and the line of column names stand above the first rate; the separator is the
      // one that splits the first rate into its three fields.
      const char sep = fw::DelimitedReader::separatorFor(in.record(), 3);
      in.setSeparator(sep ? sep : ',');
      if (in.field(0).empty() || in.field(0)[0] < '0' || in.field(0)[0] > '9') {
        in.setSeparator(0);
        continue;
      }
    }
    const char sep = in.separator();
    const std::vector<std::string>& f = in.fields();
    if (f.size() != 3) {
      return fail(n, sep == ',' && f.size() == 4
                         ? "polja su odvojena zarezom, pa stopa ide sa decimalnom tačkom (13.75); za decimalni zarez polja odvojite tačkom-zarezom"
                         : "red treba da ima tri polja: datum, stopu i nivo stope, odvojena tačkom-zarezom ili zarezom");
    }
    TableRate r;
    r.line = n;
    const auto day = fw::readTableDate(f[0]);
    if (!day) return fail(n, "„" + f[0] + "“ nije datum (piše se 15.03.2023 ili 2023-03-15)");
    if (*day < kFirstRateDay || *day > kLastRateDay)
      return fail(n, "datum " + dateText(*day) + " nije između " + dateText(kFirstRateDay) + " i " + dateText(kLastRateDay) +
                         ", a samo takve stope se vode");
    r.date = *day;
    std::size_t rateField = 1;
    const char* level = readLevel(f[2]);
    if (!level) {
      level = readLevel(f[1]);
      rateField = 2;
    }
    if (!level) {
      const std::string& shown = readRate(f[1], sep) ? f[2] : f[1];
      return fail(n, "„" + shown + "“ nije nivo stope (G, M, D ili Godišnji, Mesečni, Dnevni)");
    }
    r.level = level;
    const auto rate = readRate(f[rateField], sep);
    if (!rate) {
      const std::string& t = f[rateField];
      if (sep == ';' && readRate(t, ','))
        return fail(n, "„" + t + "“: polja su odvojena tačkom-zarezom, pa stopa ide sa decimalnim zarezom (13,75)");
      return fail(n, "„" + t + "“ nije stopa u procentima");
    }
    if (!(*rate > -100)) return fail(n, refusedRateMessage());
    r.rate = *rate;
    if (auto [it, added] = seen.emplace(r.date, n); !added)
      return fail(n, "datum " + dateText(r.date) + " je već u redu " + std::to_string(it->second));
    out.rates.push_back(std::move(r));
  }
  if (in.failed()) {
    fail(0, in.error());
    out.readFault = true;
    return out;
  }
  if (out.rates.empty()) return fail(0, "datoteka nema nijednu stopu");
  return out;
}

RateTable readRateTable(std::string_view text) {
  fw::DelimitedReader in = fw::DelimitedReader::fromText(text);
  if (!in.open()) {
    RateTable out;
    out.error = in.error();
    return out;
  }
  return readRateTable(in);
}

namespace {

// Opens the rate tables and finds the rate type; false when it is not there (said, with `after`)
// or the tables cannot be read (reported by their file managers).
bool typeExists(fw::TableSet& tables, int type, const char* after) {
  if (tables.open() != fw::Result::Ok) return false;
  dormat::VKAM_DEF().clear();
  // The cast fits because both callers have already limited the type to 1 to 255; 256 would turn
  // into 0. The VKAM buffer is overwritten here and put back by KeepBuffers.
  dormat::VKAM().VK = static_cast<std::uint8_t>(type);
  const fw::Result found = dormat::VKAM_FM().tryFetch("PO_VK");
  if (found == fw::Result::NotFound)
    errors().report("Vrsta kamatne stope " + std::to_string(type) + " ne postoji." + after);
  return found == fw::Result::Ok;
}

// The table that the look for rates of 0 % read, kept for the import of the same file that
// follows it (the command and the rate form ask about such rates first), so the file is not read
// twice. It is taken only while the file is the very one that was read: the same file, size and
// times of its last write and change, and changed some seconds before it was read, so that a
// write in the same tick of the file system's clock cannot pass unseen.
struct KeptTable {
  std::string path;
  struct stat file {};
  RateTable table;
};
thread_local std::optional<KeptTable> tKept;

std::optional<struct stat> settledFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_ctim.tv_sec + 2 > std::time(nullptr)) return std::nullopt;  // changed just now
  return st;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The rate table of `file`: the one kept for it while the file is unchanged, else read now (an
// error of the file itself said in `unread`).
std::optional<RateTable> rateTableOf(const std::string& file, std::string& unread) {
  std::optional<KeptTable> kept = std::move(tKept);
  tKept.reset();
  if (kept && kept->path == file)
    if (const std::optional<struct stat> now = settledFile(file); now && sameFile(*now, kept->file))
      return std::move(kept->table);
  fw::DelimitedReader in(file, kLargestRateFile);
  if (!in.open()) {
    unread = in.error();
    return std::nullopt;
  }
  return readRateTable(in);
}

// The note of a rate the books hold for the date at another level or rate, left as it is: its
// date, and its level and rate as the books hold them.
std::string keptNote(dormat::KstopeRecord& k, fw::DayNumber date) {
  const std::string level = k.MGD.str();
  const bool known = letter(level) != nullptr;
  return "stopa od " + dateText(date) + " već postoji (" + (level.empty() ? "bez nivoa" : level) +
         (known ? " " + rateText(atLevel(k, level)) + " %" : std::string()) + ") i ostaje kakva je";
}

// The dates of the type's rates in the books, read once, so that only a rate the books hold for
// its date is looked up; nothing when a stored date cannot be read: then each rate is looked up.
std::optional<std::set<std::int32_t>> storedDates(int type) {
  fw::View v(dormat::KSTOPE_FM());
  v.setOrder(dormat::KSTOPE_DEF().key("PO_DATUMU"));
  v.setRange({static_cast<std::int64_t>(type)});
  v.setScanned({dormat::KSTOPE_DEF().fieldOf("DATUM")});
  v.deliverFaults(true);
  std::set<std::int32_t> dates;
  bool readable = true;
  dormat::KstopeRecord k;
  v.scanInto({&k}, [&](std::int64_t, const std::vector<fw::StoredFault>& faults) {
    readable = faults.empty();
    if (readable) dates.insert(k.DATUM);
    return readable;
  });
  if (!readable) return std::nullopt;
  return dates;
}

// The import, with the buffers of the rate tables as they were before it.
int importRates(int type, const std::string& file, bool replace, long* counts, TolvexRateNote note, void* context) {
  const std::string what = "Stope iz datoteke " + file;
  if (type < 1 || type > 255) {
    errors().report(what + " nisu uvezene: vrsta kamatne stope je broj od 1 do 255.");
    return 1;
  }
  std::string unread;
  const std::optional<RateTable> read = rateTableOf(file, unread);
  if (!read) {
    errors().report(unread + " Ništa nije uvezeno.");
    return 1;
  }
  const RateTable& table = *read;
  if (table.readFault) {
    errors().report(table.error + " Ništa nije uvezeno.");
    return 1;
  }
  if (!table.error.empty()) {
    errors().report(what + (table.errorLine ? ", red " + std::to_string(table.errorLine) : std::string()) + ": " +
                    table.error + ". Ništa nije uvezeno.");
    return 1;
  }

  fw::TableSet tables{dormat::KSTOPE_FM(), dormat::VKAM_FM()};
  if (!typeExists(tables, type, " Ništa nije uvezeno.")) return 1;

  long added = 0, replaced = 0, kept = 0, same = 0;
  struct Note {
    int line;
    std::string text;
  };
  std::vector<Note> notes;
  try {
    fw::Transaction tx(fw::threadDatabase());
    const std::optional<std::set<std::int32_t>> stored = storedDates(type);
    for (const TableRate& r : table.rates) {
      auto& k = dormat::KSTOPE();
      dormat::KSTOPE_DEF().clear();
      k.VK = static_cast<std::uint8_t>(type);
      k.DATUM = static_cast<std::int32_t>(r.date);
      const bool held = !stored || stored->count(k.DATUM) > 0;
      const fw::Result existing = held ? dormat::KSTOPE_FM().tryFetch("PO_DATUMU") : fw::Result::NotFound;
      if (existing != fw::Result::Ok && existing != fw::Result::NotFound) return 1;  // reported; rolled back
      if (existing == fw::Result::Ok && k.MGD.str() == r.level && atLevel(k, r.level) == r.rate) {
        ++same;  // the books hold it as the table has it
        continue;
      }
      if (existing == fw::Result::Ok && !replace) {
        notes.push_back({r.line, keptNote(k, r.date)});
        ++kept;
        continue;
      }
      // As the rate form does it: the level and the rate entered, then the conversion.
      k.MGD = r.level;
      atLevel(k, r.level) = r.rate;
      if (!preracunajStope()) return 1;  // reported
      const fw::Result written = existing == fw::Result::Ok ? dormat::KSTOPE_FM().update() : dormat::KSTOPE_FM().insert();
      if (written != fw::Result::Ok) {
        errors().report(what + ", red " + std::to_string(r.line) + ": stopa nije upisana. Ništa nije uvezeno.");
        return 1;
      }
      ++(existing == fw::Result::Ok ? replaced : added);
    }
    tx.commit();
  } catch (const fw::DbError& e) {
    errors().report(what + " nisu uvezene: " + e.what() + ". Ništa nije uvezeno.");
    return 1;
  }
  if (counts) {
    counts[0] = added;
    counts[1] = replaced;
    counts[2] = kept;
    counts[3] = same;
  }
  if (note)
    for (const Note& n : notes) note(context, n.line, n.text.c_str());
  return 0;
}

int exportRates(int type, TolvexRateLine line, void* context) {
  if (type < 1 || type > 255) {
    errors().report("Vrsta kamatne stope je broj od 1 do 255.");
    return 1;
  }
  fw::TableSet tables{dormat::KSTOPE_FM(), dormat::VKAM_FM()};
  if (!typeExists(tables, type, "")) return 1;
  std::vector<std::string> out{kRateTableHeader};
  try {
    fw::View v(dormat::KSTOPE_FM());
    v.setOrder(dormat::KSTOPE_DEF().key("PO_DATUMU"));
    v.setRange({static_cast<std::int64_t>(type)});
    v.setFilter(listedRatesFilter());
    v.scan([&](const fw::View::Row& row) {
      v.load(row);
      auto& k = dormat::KSTOPE();
      const std::string level = k.MGD.str();
      if (!letter(level)) {
        errors().report("Stopa od " + dateText(k.DATUM) + " ima nivo „" + level +
                            "“ koji tabela stopa ne poznaje, pa nije izvezena.",
                        fw::MsgLevel::Warning);
        return true;
      }
      out.push_back(rateTableLine(k.DATUM, level, atLevel(k, level)));
      return true;
    });
  } catch (const fw::DbError& e) {
    errors().report(std::string("Kamatne stope ne mogu da se pročitaju: ") + e.what());
    return 1;
  }
  for (const std::string& l : out) line(context, l.c_str());
  return 0;
}

// Keeps the rate buffers as the caller left them (a list's highlighted type and rate).
struct KeepBuffers {
  // The copies are taken on construction and written back by the destructor, so the buffers are
  // restored on every way out, early returns included.
  dormat::VkamRecord vkam = dormat::VKAM();
  dormat::KstopeRecord kstope = dormat::KSTOPE();
  ~KeepBuffers() {
    dormat::VKAM() = vkam;
    dormat::KSTOPE() = kstope;
  }
};

}  // namespace

}  // namespace tolvex

extern "C" int TOLVEX_IMPORTRATES(int type, const char* file, int replace, long* counts, TolvexRateNote note,
                                  void* context) {
  // Must be declared before the call, since the import overwrites both buffers. If counts is
  // given, it must have room for three values: added, replaced, kept.
  tolvex::KeepBuffers keep;
  return tolvex::importRates(type, file ? file : "", replace != 0, counts, note, context);
}

extern "C" int TOLVEX_ZERORATES(const char* file, TolvexRateNote note, void* context) {
  const std::string path = file ? file : "";
  tolvex::tKept.reset();
  const std::optional<struct stat> before = tolvex::settledFile(path);
  fw::DelimitedReader in(path, tolvex::kLargestRateFile);
  if (!in.open()) return -1;
  tolvex::RateTable table = tolvex::readRateTable(in);
  if (!table.error.empty()) return -1;
  int zero = 0;
  for (const tolvex::TableRate& r : table.rates) {
    if (r.rate != 0) continue;
    ++zero;
    if (note) note(context, r.line, ("stopa od " + tolvex::rateDateText(r.date) + " je 0 %").c_str());
  }
  if (before) tolvex::tKept = tolvex::KeptTable{path, *before, std::move(table)};
  return zero;
}

// Unlike note in the import, line is called without a null check, so the caller must supply it.
extern "C" int TOLVEX_EXPORTRATES(int type, TolvexRateLine line, void* context) {
  tolvex::KeepBuffers keep;
  return tolvex::exportRates(type, line, context);
}
