// Display pictures: how a value is shown on a window or a report, and how typed text is read back.
//
// Number pictures  n / N [-] [0|_] width [.decimals] [B|b]      "n-17.2", "n05", "N_5", "n16.2B"
//   '-' leading minus (numbers are signed in any case), '0' zero padding, '_' blank padding and
//   no grouping; grouping by '.' every three digits and a ',' decimal mark otherwise (1.234.567,89);
//   a trailing B or b leaves the field blank when the value is zero.
// Date pictures    D5 / d5 dd.mm.yy, D6 / d6 dd.mm.yyyy, D17 short date (dd.mm.yyyy); a trailing
//   B or b blanks the empty date (0), which every date picture shows blank anyway.
// Time pictures    T7 hh:mm, t4 hh:mm:ss (time values are hundredths of a second since midnight).
// Text pictures    sNN, text of at most NN characters.
// Pattern pictures p<text with <<#> : '<' is a digit place that is blank when not needed,
//   '#' a digit place always shown; "pStrana <<#p" gives "Strana   7" for page 7.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/value.h"

namespace fw {

struct Picture {
  enum class Kind { Number, Date, Time, Text, Pattern, Invalid };
  Kind kind = Kind::Invalid;
  int width = 0;         // number: positions; text: characters; date: 8 or 10
  int decimals = 0;      // number only
  bool grouping = true;  // number: thousands grouping
  bool zeroPad = false;  // number: leading zeros
  bool blankPad = false; // number: '_' given
  bool leadingMinus = false;
  bool blankWhenZero = false;
  bool fourDigitYear = false;  // date
  bool withSeconds = false;    // time
  std::string pattern;         // pattern text between 'p' and the closing 'p'
  std::string source;          // the picture as written
};

// Parses a picture; Kind::Invalid when it cannot be read.
Picture parsePicture(std::string_view picture);
bool isValidPicture(std::string_view picture);

// What a number picture shows for a value that is no number (NaN, infinity) and what reports
// print for a stored value its field cannot hold: never "nan", "inf" or a made-up 0.
inline constexpr const char* kNoNumber = "####";

// Formats a value by a picture. Numbers wider than the picture are shown in full rather than cut.
std::string format(const Value& v, const Picture& p);
std::string format(const Value& v, std::string_view picture);

// Reads what a user typed into an entry with this picture. Accepts the Serbian forms a
// bookkeeper types: 15.3.23, 15/3/2023, 15-3-23 (a two-digit year in the century nearest to the
// working year, daynum.h; 15.3. in the working year), 1234567,89, 1.234.567,89 and 1234567.89;
// empty text gives 0 for numbers and dates.
// Returns nothing when the text does not fit the picture.
std::optional<Value> parse(std::string_view text, const Picture& p);
std::optional<Value> parse(std::string_view text, std::string_view picture);

// What an entry with this picture takes, in the user's words, to follow "polje prima ...":
// "datum u obliku dd.mm.gg, npr. 15.03.23", "broj, npr. 1.234,56", "ceo broj od najviše 2 cifre,
// npr. 12", "tekst od najviše 40 znakova".
std::string pictureInWords(const Picture& p);
std::string pictureInWords(std::string_view picture);

// A finite real as a whole number of its `decimals`-th parts, rounded exactly as a number picture
// with that many decimals shows it (half away from zero on its shortest decimal text, so 2.675 is
// 268 hundredths, as it prints "2,68"). Nothing for NaN, infinity or 10^18 units and more.
std::optional<std::int64_t> roundedUnits(double value, int decimals);

// The magnitude of a real as a whole number of its `decimals`-th parts, where the real is the
// double nearest to that number of parts (an amount in whole cents, for 2) and fewer than 2^50 of
// them: its shortest decimal text is then those parts' digits. Nothing otherwise.
std::optional<std::uint64_t> exactUnits(double r, int decimals);

}  // namespace fw
