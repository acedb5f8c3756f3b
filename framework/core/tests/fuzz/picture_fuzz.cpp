// Fuzz run of the display pictures: pictures built from their grammar and mutated, values of every
// kind (the extremes of whole numbers, NaN, infinity, texts that hold numbers), and texts a user
// might type. An invalid picture must be refused as one; a valid one must format every value
// without "nan" or "inf", read every text without failing, and read back what it shows.
//
//   fuzz_picture [INPUTS] [SEED]
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/tests/fuzz/driver.h"
#include "framework/core/text.h"

namespace {

using fw::Picture;
using fw::Value;

std::string picture(fuzz::Rng& r) {
  const std::string digits = std::to_string(r.below(r.chance(10) ? 200 : 25));
  switch (r.below(6)) {
    case 0:
    case 1: {
      std::string p(1, r.chance(50) ? 'n' : 'N');
      if (r.chance(40)) p += '-';
      if (r.chance(30)) p += r.chance(50) ? '0' : '_';
      p += digits;
      if (r.chance(50)) p += "." + std::to_string(r.below(r.chance(10) ? 120 : 8));
      if (r.chance(25)) p += r.chance(50) ? 'B' : 'b';
      return p;
    }
    case 2: return std::string(r.chance(50) ? "D" : "d") + std::to_string(r.pick({5, 6, 17, 4, 0, 18})) + (r.chance(20) ? "B" : "");
    case 3: return std::string(r.chance(50) ? "T" : "t") + std::to_string(r.pick({7, 4, 5}));
    case 4: return "s" + std::to_string(r.below(r.chance(10) ? 20000 : 300));
    default: return "p" + std::string(r.pick({"Strana <<#", "Page <<<#", "##", "<#<", "", "Strana #"})) + (r.chance(90) ? "p" : "");
  }
}

Value value(fuzz::Rng& r) {
  static const double kReals[] = {0.0, -0.0, 0.005, 0.995, 2.675, 1e15, 1e300, -1e300, 5e-324,
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), 1234567.89, -12.5};
  static const std::int64_t kWhole[] = {0, 1, -1, 99999, 100000, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max(), 2994623, 2994624, -7};
  static const char* const kTexts[] = {"", "12", "1.234.567,89", "abc", " 7 ", "-0", "12,5", "Čačak", "1e5", "٣"};
  switch (r.below(5)) {
    case 0: return r.pick(kReals);
    case 1: return r.pick(kWhole);
    case 2: return static_cast<std::int64_t>(r.next() >> r.below(64));
    case 3: return static_cast<double>(static_cast<std::int64_t>(r.next() >> r.below(64))) / std::pow(10.0, r.below(8));
    default: return std::string(r.pick(kTexts));
  }
}

std::string typed(fuzz::Rng& r) {
  static const char* const kTyped[] = {"15.3.23", "15/3/2023", "15-3-23", "31.2.2023", "1234567,89", "1.234.567,89", "1234567.89",
                                       "12:30", "25:61", "  ", "-", "+5", "1.2.3.4", ",5", "99999999999999999999999", "0,1234567",
                                       "Strana   7", "00:00:00", "29.2.2000", "1.1.1800"};
  return fuzz::mutate(r, r.pick(kTyped), "0123456789.,:/- +-_čđ\t");
}

bool showsNoNumber(const std::string& t) {
  return t.find("nan") != std::string::npos || t.find("inf") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::Driver d("slike prikaza", argc, argv);
  return d.run([&](fuzz::Rng& rng) {
    std::string pic = rng.chance(80) ? picture(rng) : fuzz::mutate(rng, picture(rng), "nNdDtTsSpP-_0123456789.bB<#");
    d.input(pic);
    const Picture p = fw::parsePicture(pic);
    const Value v = value(rng);
    const std::string text = typed(rng);
    d.input(pic + " | " + fw::toText(v) + " | " + text);
    if (p.kind == Picture::Kind::Invalid) {
      bool refused = false;
      try {
        fw::format(v, p);
      } catch (const std::invalid_argument&) {
        refused = true;
      }
      if (!refused) fuzz::fail("an invalid picture formats a value");
      if (fw::isValidPicture(pic)) fuzz::fail("isValidPicture disagrees with parsePicture");
      return;
    }
    const std::string shown = fw::format(v, p);
    if (p.kind == Picture::Kind::Number && showsNoNumber(shown) && !fw::isText(v))
      fuzz::fail("a number is shown as \"" + shown + "\"");
    (void)fw::parse(text, p);
    if (p.kind == Picture::Kind::Number && !fw::isText(v) && !fw::isNull(v)) {
      // What the picture shows reads back as the same shown value, unless it is wider than the
      // picture (shown in full), no number at all, or a number with decimals beyond what an
      // 8-byte real holds exactly (amounts stay far below 10^15).
      if (shown == fw::kNoNumber || shown.size() > static_cast<std::size_t>(p.width)) return;
      if (p.decimals > 0 && std::fabs(fw::toReal(v)) >= 1e15) return;
      const auto back = fw::parse(shown, p);
      if (!back) fuzz::fail("\"" + shown + "\" does not read back");
      if (fw::format(*back, p) != shown) fuzz::fail("\"" + shown + "\" reads back as \"" + fw::format(*back, p) + "\"");
    }
    if (p.kind == Picture::Kind::Date && p.fourDigitYear && fw::isInt(v)) {
      const std::int64_t day = std::get<std::int64_t>(v);
      if (day >= 1 && day <= 2994623) {
        const auto back = fw::parse(shown, p);
        if (!back || fw::toInt(*back) != day) fuzz::fail("the date \"" + shown + "\" does not read back");
      }
    }
    if (p.kind == Picture::Kind::Text) {
      const auto back = fw::parse(shown, p);
      if (!back || std::get<std::string>(*back) != shown) fuzz::fail("a text does not read back");
    }
  });
}
