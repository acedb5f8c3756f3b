// Reading and writing rate tables, and the import of one into a rate type in a single transaction.
#include "interest/rate_table.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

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

constexpr std::size_t kLargestFile = 4 << 20;

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// 15.03.2023 (day and month of one or two digits, a closing point allowed) or 2023-03-15.
std::optional<fw::DayNumber> readDate(std::string_view s) {
  int y = 0, m = 0, d = 0;
  auto parts = [&](char sep) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(sep, from)) != std::string_view::npos; from = at + 1) out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
  };
  if (s.find('-') != std::string_view::npos) {
    auto p = parts('-');
    if (p.size() != 3 || p[0].size() != 4 || p[1].size() > 2 || p[2].size() > 2 || !digits(p[0]) || !digits(p[1]) || !digits(p[2]))
      return std::nullopt;
    y = number(p[0]);
    m = number(p[1]);
    d = number(p[2]);
  } else {
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    auto p = parts('.');
    if (p.size() != 3 || p[0].size() > 2 || p[1].size() > 2 || p[2].size() != 4 || !digits(p[0]) || !digits(p[1]) || !digits(p[2]))
      return std::nullopt;
    d = number(p[0]);
    m = number(p[1]);
    y = number(p[2]);
  }
  if (!fw::isValidDate(y, m, d)) return std::nullopt;
  return fw::dayFromDate(y, m, d);
}

// A rate in percent with the decimal mark of its file; a closing '%' is allowed.
std::optional<double> readRate(std::string_view s, char decimal) {
  std::string t = fw::trim(s);
  if (!t.empty() && t.back() == '%') t = fw::trim(std::string_view(t).substr(0, t.size() - 1));
  if (t.empty()) return std::nullopt;
  std::size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  const std::size_t mark = t.find(decimal);
  const std::string whole = t.substr(i, mark == std::string::npos ? std::string::npos : mark - i);
  const std::string part = mark == std::string::npos ? "" : t.substr(mark + 1);
  if (!digits(whole) || (mark != std::string::npos && !digits(part))) return std::nullopt;
  std::string plain = (t[0] == '-' ? "-" : "") + whole + (part.empty() ? "" : "." + part);
  double v = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

const char* readLevel(std::string_view s) {
  const std::string u = fw::upper(fw::trim(s));
  if (u == "G" || u == "GODIŠNJI" || u == "GODISNJI") return kGodisnji;
  if (u == "M" || u == "MESEČNI" || u == "MESECNI") return kMesecni;
  if (u == "D" || u == "DNEVNI") return kDnevni;
  return nullptr;
}

std::string unquoted(std::string_view s) {
  std::string t = fw::trim(s);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = fw::trim(std::string_view(t).substr(1, t.size() - 2));
  return t;
}

std::string dateText(fw::DayNumber d) { return fw::format(static_cast<std::int64_t>(d), "D6"); }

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

double& atLevel(dormat::KstopeRecord& k, std::string_view level) {
  return level == kGodisnji ? k.G_STOPA : level == kMesecni ? k.M_STOPA : k.D_STOPA;
}

}  // namespace

std::string rateTableLine(fw::DayNumber date, std::string_view level, double rate) {
  const char* l = letter(level);
  return dateText(date) + ";" + rateText(rate) + ";" + (l ? l : "");
}

RateTable readRateTable(std::string_view input) {
  RateTable out;
  std::string text(input);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!validUtf8(text)) text = fw::fromCp1250(text);
  auto fail = [&](int line, std::string why) {
    out.rates.clear();
    out.errorLine = line;
    out.error = std::move(why);
    return out;
  };
  std::map<fw::DayNumber, int> seen;
  bool first = true;
  std::istringstream lines(text);
  std::string raw;
  for (int n = 1; std::getline(lines, raw); ++n) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string line = fw::trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string lead = unquoted(std::string_view(line).substr(0, line.find_first_of(";,")));
    const bool header = first && !(!lead.empty() && lead[0] >= '0' && lead[0] <= '9');
    first = false;
    if (header) continue;
    const char sep = line.find(';') != std::string::npos ? ';' : ',';
    const char decimal = sep == ';' ? ',' : '.';
    std::vector<std::string> f;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + 1) f.push_back(unquoted(std::string_view(line).substr(from, at - from)));
    f.push_back(unquoted(std::string_view(line).substr(from)));
    if (f.size() != 3) {
      return fail(n, sep == ',' && f.size() == 4
                         ? "polja su odvojena zarezom, pa stopa ide sa decimalnom tačkom (13.75); za decimalni zarez polja odvojite tačkom-zarezom"
                         : "red treba da ima tri polja: datum, stopu i nivo stope, odvojena tačkom-zarezom ili zarezom");
    }
    TableRate r;
    r.line = n;
    const auto day = readDate(f[0]);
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
      const std::string& shown = readRate(f[1], decimal) ? f[2] : f[1];
      return fail(n, "„" + shown + "“ nije nivo stope (G, M, D ili Godišnji, Mesečni, Dnevni)");
    }
    r.level = level;
    const auto rate = readRate(f[rateField], decimal);
    if (!rate) {
      const std::string& t = f[rateField];
      if (readRate(t, decimal == ',' ? '.' : ','))
        return fail(n, "„" + t + "“: " +
                           (decimal == ','
                                ? std::string("polja su odvojena tačkom-zarezom, pa stopa ide sa decimalnim zarezom (13,75)")
                                : std::string("polja su odvojena zarezom, pa stopa ide sa decimalnom tačkom (13.75)")));
      return fail(n, "„" + t + "“ nije stopa u procentima");
    }
    if (!(*rate > -100)) return fail(n, refusedRateMessage());
    r.rate = *rate;
    if (auto [it, added] = seen.emplace(r.date, n); !added)
      return fail(n, "datum " + dateText(r.date) + " je već u redu " + std::to_string(it->second));
    out.rates.push_back(std::move(r));
  }
  if (out.rates.empty()) return fail(0, "datoteka nema nijednu stopu");
  return out;
}

namespace {

// Opens the rate tables and finds the rate type; false when it is not there (said, with `after`)
// or the tables cannot be read (reported by their file managers).
bool typeExists(fw::TableSet& tables, int type, const char* after) {
  if (tables.open() != fw::Result::Ok) return false;
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = static_cast<std::uint8_t>(type);
  const fw::Result found = dormat::VKAM_FM().tryFetch("PO_VK");
  if (found == fw::Result::NotFound)
    errors().report("Vrsta kamatne stope " + std::to_string(type) + " ne postoji." + after);
  return found == fw::Result::Ok;
}

// The import, with the buffers of the rate tables as they were before it.
int importRates(int type, const std::string& file, bool replace, long* counts, TolvexRateNote note, void* context) {
  const std::string what = "Stope iz datoteke " + file;
  if (type < 1 || type > 255) {
    errors().report(what + " nisu uvezene: vrsta kamatne stope je broj od 1 do 255.");
    return 1;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors().report("Datoteka " + file + " ne može da se otvori: " + fw::systemReason(errno) + ". Ništa nije uvezeno.");
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    errors().report("Datoteka " + file + " ne može da se pročita. Ništa nije uvezeno.");
    return 1;
  }
  const std::string text = bytes.str();
  if (text.size() > kLargestFile) {
    errors().report("Datoteka " + file + " je prevelika za tabelu kamatnih stopa. Ništa nije uvezeno.");
    return 1;
  }
  const RateTable table = readRateTable(text);
  if (!table.error.empty()) {
    errors().report(what + (table.errorLine ? ", red " + std::to_string(table.errorLine) : std::string()) + ": " +
                    table.error + ". Ništa nije uvezeno.");
    return 1;
  }

  fw::TableSet tables{dormat::KSTOPE_FM(), dormat::VKAM_FM()};
  if (!typeExists(tables, type, " Ništa nije uvezeno.")) return 1;

  long added = 0, replaced = 0, kept = 0;
  struct Note {
    int line;
    std::string text;
  };
  std::vector<Note> notes;
  try {
    fw::Transaction tx(fw::threadDatabase());
    for (const TableRate& r : table.rates) {
      auto& k = dormat::KSTOPE();
      dormat::KSTOPE_DEF().clear();
      k.VK = static_cast<std::uint8_t>(type);
      k.DATUM = static_cast<std::int32_t>(r.date);
      const fw::Result existing = dormat::KSTOPE_FM().tryFetch("PO_DATUMU");
      if (existing != fw::Result::Ok && existing != fw::Result::NotFound) return 1;  // reported; rolled back
      if (existing == fw::Result::Ok && !replace) {
        const std::string level = k.MGD.str();
        const bool known = letter(level) != nullptr;
        notes.push_back({r.line, "stopa od " + dateText(r.date) + " već postoji (" + (level.empty() ? "bez nivoa" : level) +
                                     (known ? " " + rateText(atLevel(k, level)) + " %" : std::string()) +
                                     ") i ostaje kakva je"});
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
    v.setFilter("(KST:DATUM>DATE(1,1,1980) AND KST:DATUM<DATE(12,31,2039))");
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
  tolvex::KeepBuffers keep;
  return tolvex::importRates(type, file ? file : "", replace != 0, counts, note, context);
}

extern "C" int TOLVEX_EXPORTRATES(int type, TolvexRateLine line, void* context) {
  tolvex::KeepBuffers keep;
  return tolvex::exportRates(type, line, context);
}
