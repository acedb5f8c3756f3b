// Serbian number words for amounts: the hundreds, tens and units of each group of three digits,
// the group's noun in the form its last two digits ask for, and the currency's nouns after them.
#include "host/dormat/amount_words.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace dormat {

namespace {

enum class Gender { Masculine, Feminine };

// The forms of a noun after a number: one (1, 21, 101 ...), a few (2-4, 22-24 ...), many (the rest
// and 11-14).
struct Noun {
  const char* one;
  const char* few;
  const char* many;
  Gender gender;
};

const char* form(const Noun& n, std::int64_t count) {
  const int lastTwo = static_cast<int>(count % 100), last = static_cast<int>(count % 10);
  if (lastTwo >= 11 && lastTwo <= 14) return n.many;
  if (last == 1) return n.one;
  if (last >= 2 && last <= 4) return n.few;
  return n.many;
}

void add(std::string& out, const std::string& word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

// 1 to 999 in words; the units agree with the noun that follows.
std::string group(int n, Gender g) {
  static const char* hundreds[] = {"", "sto", "dvesta", "trista", "četiristo", "petsto", "šeststo", "sedamsto", "osamsto", "devetsto"};
  static const char* tens[] = {"", "", "dvadeset", "trideset", "četrdeset", "pedeset", "šezdeset", "sedamdeset", "osamdeset", "devedeset"};
  static const char* teens[] = {"deset", "jedanaest", "dvanaest", "trinaest", "četrnaest", "petnaest", "šesnaest", "sedamnaest", "osamnaest", "devetnaest"};
  static const char* units[] = {"", "jedan", "dva", "tri", "četiri", "pet", "šest", "sedam", "osam", "devet"};
  std::string out;
  add(out, hundreds[n / 100]);
  const int rest = n % 100;
  if (rest >= 10 && rest < 20) {
    add(out, teens[rest - 10]);
    return out;
  }
  add(out, tens[rest / 10]);
  const int u = rest % 10;
  if (g == Gender::Feminine && u == 1) add(out, "jedna");
  else if (g == Gender::Feminine && u == 2) add(out, "dve");
  else add(out, units[u]);
  return out;
}

// A whole number before its noun: the groups of thousands, millions, milliards and billions with
// their own nouns, then the last group with the noun of what is counted.
std::string counted(std::int64_t n, const Noun& what) {
  if (n == 0) return std::string("nula ") + what.many;
  struct Scale {
    std::int64_t size;
    Noun noun;
    const char* alone;  // the scale's word for a group of exactly one ("hiljadu", "milion")
  };
  static const Scale scales[] = {
      {1000000000000, {"bilion", "biliona", "biliona", Gender::Masculine}, "bilion"},
      {1000000000, {"milijarda", "milijarde", "milijardi", Gender::Feminine}, "milijardu"},
      {1000000, {"milion", "miliona", "miliona", Gender::Masculine}, "milion"},
      {1000, {"hiljada", "hiljade", "hiljada", Gender::Feminine}, "hiljadu"},
  };
  std::string out;
  for (const Scale& s : scales) {
    const std::int64_t g = (n / s.size) % 1000;
    if (s.size == 1000000000000) {
      // Whatever stands above the billions is said as billions.
      const std::int64_t billions = n / s.size;
      if (billions == 0) continue;
      add(out, billions == 1 ? std::string(s.alone) : counted(billions, s.noun));
      continue;
    }
    if (g == 0) continue;
    if (g == 1) add(out, s.alone);
    else add(out, group(static_cast<int>(g), s.noun.gender) + " " + form(s.noun, g));
  }
  const int last = static_cast<int>(n % 1000);
  if (last != 0) add(out, group(last, what.gender));
  add(out, form(what, n));
  return out;
}

}  // namespace

std::string amountInWords(double amount) {
  static const Noun dinar{"dinar", "dinara", "dinara", Gender::Masculine};
  static const Noun para{"para", "pare", "para", Gender::Feminine};
  if (!std::isfinite(amount)) return {};
  const std::int64_t cents = std::llround(std::fabs(amount) * 100);
  std::string out = amount < 0 && cents != 0 ? "minus " : "";
  out += counted(cents / 100, dinar);
  if (cents % 100 != 0) out += " i " + counted(cents % 100, para);
  return out;
}

}  // namespace dormat
