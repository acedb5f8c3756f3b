#include "framework/core/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/text.h"

namespace fw {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads a run of digits at s[i] with no leading zero and at most two digits (pictures are
// narrower than 100); -1 when there is none or it does not fit.
int readCount(std::string_view s, std::size_t& i, std::size_t maxDigits = 2) {
  const std::size_t start = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  const std::size_t n = i - start;
  if (n == 0 || n > maxDigits || s[start] == '0') return -1;
  int value = 0;
  for (std::size_t k = start; k < i; ++k) value = value * 10 + (s[k] - '0');
  return value;
}

Picture invalid(Picture p) {
  p.kind = Picture::Kind::Invalid;
  return p;
}

// Positions left for the whole part once the decimal mark and the decimals have theirs.
int integerPositions(const Picture& p) { return p.width - (p.decimals > 0 ? p.decimals + 1 : 0); }

// Whole-part digits the picture holds; with grouping, k digits take k + (k - 1) / 3 positions.
int integerCapacity(const Picture& p) {
  const int positions = integerPositions(p);
  if (!p.grouping) return positions;
  int k = 0;
  while (k + 1 + k / 3 <= positions) ++k;
  return k;
}

Picture parseNumberPicture(std::string_view s, Picture p) {
  p.kind = Picture::Kind::Number;
  std::size_t i = 1;
  if (i < s.size() && s[i] == '-') {
    p.leadingMinus = true;
    ++i;
  }
  if (i + 1 < s.size() && s[i] == '0' && isDigit(s[i + 1])) {
    p.zeroPad = true;
    p.grouping = false;
    ++i;
  } else if (i < s.size() && s[i] == '_') {
    p.blankPad = true;
    p.grouping = false;
    ++i;
  }
  p.width = readCount(s, i);
  if (p.width < 0) return invalid(p);
  if (i < s.size() && s[i] == '.') {
    ++i;
    p.decimals = readCount(s, i);
    if (p.decimals < 0) return invalid(p);
  }
  if (i < s.size() && lower(s[i]) == 'b') {
    p.blankWhenZero = true;
    ++i;
  }
  if (i != s.size() || integerPositions(p) < 1) return invalid(p);
  return p;
}

Picture parseDatePicture(std::string_view s, Picture p) {
  p.kind = Picture::Kind::Date;
  std::size_t i = 1;
  const int form = readCount(s, i);
  if (form != 5 && form != 6 && form != 17) return invalid(p);
  p.fourDigitYear = form != 5;
  p.width = p.fourDigitYear ? 10 : 8;
  if (i < s.size() && lower(s[i]) == 'b') {
    p.blankWhenZero = true;
    ++i;
  }
  return i == s.size() ? p : invalid(p);
}

Picture parseTimePicture(std::string_view s, Picture p) {
  p.kind = Picture::Kind::Time;
  std::size_t i = 1;
  const int form = readCount(s, i);
  if ((form != 7 && form != 4) || i != s.size()) return invalid(p);
  p.withSeconds = form == 4;
  p.width = p.withSeconds ? 8 : 5;
  return p;
}

// ---- numbers -------------------------------------------------------------------------------

// A number as decimal digits, already rounded to the decimals it is shown with: the whole part
// (no leading zeros, "0" for none), then exactly the requested number of fraction digits, in a
// buffer of its own (a double's digits, however small or large, and a picture's decimals fit).
struct Decimal {
  bool negative = false;
  char digits[512];
  int start = 0, wholeDigits = 0, decimals = 0;
  std::string_view whole() const { return {digits + start, static_cast<std::size_t>(wholeDigits)}; }
  std::string_view fraction() const { return {digits + start + wholeDigits, static_cast<std::size_t>(decimals)}; }
  bool isZero() const {
    for (int i = start, end = start + wholeDigits + decimals; i < end; ++i)
      if (digits[i] != '0') return false;
    return true;
  }
};

// Rounds half away from zero on the decimal text. A double is taken as its shortest
// round-trip text, the digits a user typed or a sum shows, so 2.675 gives 2.68 and 0.125
// gives 0.13 although the binary values lie just below / exactly on the half.
Decimal roundDecimal(bool negative, std::string_view whole, std::string_view fraction, int decimals) {
  Decimal d;
  d.negative = negative;
  d.decimals = decimals;
  // digits[0] is kept for a carry out of the first digit.
  char* out = d.digits + 1;
  whole.copy(out, whole.size());
  const std::size_t kept = std::min(fraction.size(), static_cast<std::size_t>(decimals));
  fraction.copy(out + whole.size(), kept);
  std::fill(out + whole.size() + kept, out + whole.size() + decimals, '0');
  int n = static_cast<int>(whole.size()) + decimals;
  d.start = 1;
  if (fraction.size() > kept && fraction[kept] >= '5') {
    int k = n;
    while (k > 0 && out[k - 1] == '9') out[--k] = '0';
    if (k == 0) {
      d.digits[0] = '1';
      d.start = 0;
      ++n;
    } else {
      ++out[k - 1];
    }
  }
  int wholeDigits = n - decimals;
  while (wholeDigits > 1 && d.digits[d.start] == '0') ++d.start, --wholeDigits;
  if (wholeDigits == 0) d.digits[--d.start] = '0', wholeDigits = 1;  // no whole part: "0"
  d.wholeDigits = wholeDigits;
  if (d.isZero()) d.negative = false;
  return d;
}

}  // namespace

// A real whose text with `decimals` fraction digits reads back as the real (an amount in cents
// shown with two decimals) has that text for its shortest one, where a step between doubles is
// below a quarter of the last digit's unit: its digits are then those of the scaled whole number
// of units given here, and no text of the double is made. Nothing where this does not hold.
std::optional<std::uint64_t> exactUnits(double r, int decimals) {
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals < 0 || decimals > 15) return std::nullopt;
  const double scale = kScale[decimals], magnitude = std::fabs(r);
  if (!(magnitude * scale < 0x1p50)) return std::nullopt;
  const double units = std::nearbyint(magnitude * scale);
  if (units / scale != magnitude) return std::nullopt;  // both exact: the quotient is the text read back
  return static_cast<std::uint64_t>(units);
}

namespace {

// The digits of a number of units at the end of `buf`, a whole digit at least (5 cents: "005").
std::string_view unitDigits(std::uint64_t units, int decimals, char (&buf)[40]) {
  char* const digits = buf + 20;
  char* const end = std::to_chars(digits, buf + sizeof buf, units).ptr;
  char* first = digits;
  while (end - first < decimals + 1) *--first = '0';
  return {first, static_cast<std::size_t>(end - first)};
}

// The number a value holds, rounded to decimals; nothing for an empty value, a text that
// holds no number, or a real that is not finite.
std::optional<Decimal> decimalOf(const Value& v, int decimals) {
  if (const auto* s = std::get_if<std::string>(&v)) {
    const auto n = numberInText(*s);
    return n ? decimalOf(*n, decimals) : std::nullopt;
  }
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    const bool negative = *i < 0;
    // The magnitude of INT64_MIN does not fit int64, so it is taken as unsigned.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(*i) : static_cast<std::uint64_t>(*i);
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
    return roundDecimal(negative, std::string_view(buf, static_cast<std::size_t>(end - buf)), {}, decimals);
  }
  if (const auto* r = std::get_if<double>(&v)) {
    if (!std::isfinite(*r)) return std::nullopt;
    if (const auto units = exactUnits(*r, decimals)) {
      char buf[40];
      const std::string_view t = unitDigits(*units, decimals, buf);
      const std::size_t whole = t.size() - static_cast<std::size_t>(decimals);
      return roundDecimal(std::signbit(*r), t.substr(0, whole), t.substr(whole), decimals);
    }
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(*r), std::chars_format::fixed);
    if (ec != std::errc()) return std::nullopt;
    const std::string_view text(buf, end - buf);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    return roundDecimal(std::signbit(*r), whole, fraction, decimals);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> roundedUnits(double value, int decimals) {
  const auto d = decimalOf(Value{value}, decimals);
  if (!d || d->whole().size() + d->fraction().size() > 18) return std::nullopt;
  std::int64_t n = 0;
  for (std::string_view part : {d->whole(), d->fraction()})
    for (char c : part) n = n * 10 + (c - '0');
  return d->negative ? -n : n;
}

namespace {

// A value that holds no number is shown as its text rather than as a made-up zero. The digits
// are laid out from the right in one buffer: fraction, decimal mark, grouped whole part, padding.
std::string formatNumber(const Value& v, const Picture& p) {
  const double* r = std::get_if<double>(&v);
  if (r && !std::isfinite(*r)) return kNoNumber;
  // An amount of the picture's decimals straight from its units; any other number rounded on its text.
  std::optional<Decimal> d;
  char unitText[40];
  std::string_view whole, fraction;
  bool negative = false, zero = false;
  if (const auto units = r ? exactUnits(*r, p.decimals) : std::nullopt) {
    const std::string_view t = unitDigits(*units, p.decimals, unitText);
    whole = t.substr(0, t.size() - static_cast<std::size_t>(p.decimals));
    fraction = t.substr(whole.size());
    zero = *units == 0;
    negative = !zero && std::signbit(*r);
  } else {
    d = decimalOf(v, p.decimals);
    if (!d) return toText(v);
    whole = d->whole();
    fraction = d->fraction();
    zero = d->isZero();
    negative = d->negative;
  }
  if (p.blankWhenZero && zero) return {};
  const std::size_t width = static_cast<std::size_t>(std::max(p.width, 0));
  char buf[1200];
  char* const end = buf + sizeof buf;
  char* at = end;
  if (p.decimals > 0) {
    at -= fraction.size();
    fraction.copy(at, fraction.size());
    *--at = ',';
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (p.grouping && i > 0 && i % 3 == 0) *--at = '.';
    *--at = whole[whole.size() - 1 - i];
  }
  const std::size_t sign = negative ? 1 : 0;
  auto length = [&] { return static_cast<std::size_t>(end - at); };
  if (p.zeroPad && length() + sign < width)
    for (std::size_t pad = width - sign - length(); pad > 0 && at > buf + 1; --pad) *--at = '0';
  if (negative) *--at = '-';
  if (p.blankPad && length() < width)
    for (std::size_t pad = width - length(); pad > 0 && at > buf; --pad) *--at = ' ';
  return std::string(at, end);
}

// ---- dates and times -----------------------------------------------------------------------

std::string twoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// Day 0 (no date) is blank; a number that is no day at all is shown as the number.
std::string formatDate(const Value& v, const Picture& p) {
  if (isNull(v)) return {};
  if (isText(v) && !numberInText(std::get<std::string>(v))) return toText(v);
  const std::int64_t day = toInt(v);
  if (day == 0) return {};
  const CivilDate c = day > 0 && day <= INT32_MAX ? dateFromDay(static_cast<DayNumber>(day)) : CivilDate{};
  if (c.year == 0) return std::to_string(day);
  char buf[24] = {static_cast<char>('0' + c.day / 10 % 10), static_cast<char>('0' + c.day % 10), '.',
                  static_cast<char>('0' + c.month / 10 % 10), static_cast<char>('0' + c.month % 10), '.'};
  char* end = buf + 6;
  if (p.fourDigitYear) {
    end = std::to_chars(end, buf + sizeof buf, c.year).ptr;
  } else {
    *end++ = static_cast<char>('0' + c.year % 100 / 10);
    *end++ = static_cast<char>('0' + c.year % 10);
  }
  return std::string(buf, end);
}

std::string formatTime(const Value& v, const Picture& p) {
  if (isNull(v)) return {};
  if (isText(v) && !numberInText(std::get<std::string>(v))) return toText(v);
  const std::int64_t signedTime = toInt(v);
  std::string out = signedTime < 0 ? "-" : "";
  // The magnitude as unsigned: that of the smallest whole number does not fit its own type.
  const std::uint64_t t = signedTime < 0 ? 0 - static_cast<std::uint64_t>(signedTime) : static_cast<std::uint64_t>(signedTime);
  const std::uint64_t hours = t / 360000;
  out += hours < 10 ? "0" + std::to_string(hours) : std::to_string(hours);
  out += ":" + twoDigits(static_cast<int>(t / 6000 % 60));
  if (p.withSeconds) out += ":" + twoDigits(static_cast<int>(t / 100 % 60));
  return out;
}

// ---- patterns ------------------------------------------------------------------------------

bool isPlace(char c) { return c == '<' || c == '#'; }

// Digits fill the places from the right. A place without a digit of the number is blank for
// '<' and '0' for '#' (and for every '<' right of a '#'); zero has no digits of its own, so
// "p<<<p" leaves it blank and "p<<#p" shows "  0". Digits that find no place and the minus
// sign go in front of the leftmost shown place, or into the blank place just before it.
std::string formatPattern(const Value& v, const Picture& p) {
  const auto d = decimalOf(v, 0);
  if (!d) return toText(v);
  const std::string digits = d->whole() == "0" ? "" : std::string(d->whole());
  const std::string& pat = p.pattern;
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < pat.size(); ++i)
    if (isPlace(pat[i])) places.push_back(i);
  if (places.empty()) return pat;

  std::string out = pat;
  const std::size_t shown = std::min(digits.size(), places.size());
  for (std::size_t k = 0; k < shown; ++k) out[places[places.size() - 1 - k]] = digits[digits.size() - 1 - k];
  bool zeros = false;
  std::size_t firstShown = places.size();  // index into places
  for (std::size_t k = 0; k < places.size(); ++k) {
    const bool hasDigit = k >= places.size() - shown;
    if (hasDigit || zeros || pat[places[k]] == '#') {
      if (!hasDigit) out[places[k]] = '0';
      zeros = true;
      if (firstShown == places.size()) firstShown = k;
    } else {
      out[places[k]] = ' ';
    }
  }
  std::string front = digits.substr(0, digits.size() - shown);
  if (d->negative) front.insert(0, 1, '-');
  if (front.empty()) return out;
  if (front == "-" && firstShown > 0 && out[places[firstShown - 1]] == ' ' &&
      places[firstShown - 1] + 1 == places[firstShown]) {
    out[places[firstShown - 1]] = '-';
    return out;
  }
  const std::size_t at = firstShown < places.size() ? places[firstShown] : places.back();
  return out.insert(at, front);
}

// A pattern reads back either a plain whole number or its own shown form.
std::optional<Value> parsePattern(std::string_view text, const Picture& p) {
  if (const auto n = numberInText(text); n && isInt(*n)) return n;
  const std::string& pat = p.pattern;
  if (text.size() != pat.size()) return std::nullopt;
  std::string number;
  for (std::size_t i = 0; i < pat.size(); ++i) {
    if (isPlace(pat[i])) {
      if (!isDigit(text[i]) && text[i] != ' ' && text[i] != '-') return std::nullopt;
      number.push_back(text[i]);
    } else if (text[i] != pat[i]) {
      return std::nullopt;
    }
  }
  const std::string digits = trim(number);
  if (digits.empty()) return Value{std::int64_t{0}};
  const auto n = numberInText(digits);
  if (!n || !isInt(*n)) return std::nullopt;
  return n;
}

// ---- reading typed text --------------------------------------------------------------------

bool allDigits(std::string_view s) {
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

std::optional<Value> parseNumber(std::string_view typed, const Picture& p) {
  const std::string t = trim(typed);
  if (t.empty()) return p.decimals > 0 ? Value{0.0} : Value{std::int64_t{0}};
  std::string_view s = t;
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string_view wholeText = s;
  std::string_view fraction;
  bool dotsGroup = false;
  if (const std::size_t comma = s.find(','); comma != std::string_view::npos) {
    wholeText = s.substr(0, comma);
    fraction = s.substr(comma + 1);
    dotsGroup = true;
  } else if (const std::size_t dot = s.find('.'); dot != std::string_view::npos) {
    // A picture without decimals has no decimal point: its "1.000" is the thousand it shows.
    if (p.decimals > 0 && s.find('.', dot + 1) == std::string_view::npos) {
      wholeText = s.substr(0, dot);
      fraction = s.substr(dot + 1);
    } else {
      dotsGroup = true;
    }
  }
  if (!allDigits(fraction)) return std::nullopt;
  // Group separators stand between groups of three digits: 1.234.567.
  std::string whole;
  if (dotsGroup && wholeText.find('.') != std::string_view::npos) {
    std::size_t start = 0;
    for (bool first = true;; first = false) {
      const std::size_t dot = wholeText.find('.', start);
      const std::string_view g = wholeText.substr(start, dot == std::string_view::npos ? dot : dot - start);
      if (!allDigits(g) || g.empty() || g.size() > 3 || (!first && g.size() != 3)) return std::nullopt;
      whole.append(g);
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
  } else {
    if (!allDigits(wholeText)) return std::nullopt;
    whole = wholeText;
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;

  const std::size_t firstSignificant = whole.find_first_not_of('0');
  whole = firstSignificant == std::string::npos ? "" : whole.substr(firstSignificant);
  if (whole.size() > static_cast<std::size_t>(integerCapacity(p))) return std::nullopt;
  std::string frac(fraction);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (frac.size() > static_cast<std::size_t>(p.decimals)) return std::nullopt;  // would lose digits

  std::string number = negative ? "-" : "";
  number += whole.empty() ? "0" : whole;
  if (p.decimals == 0) {
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return Value{n};
  }
  number += "." + (frac.empty() ? std::string("0") : frac);
  double r = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), r, std::chars_format::fixed);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  if (r == 0) r = 0;  // no negative zero
  return Value{r};
}

// Splits "15.3.2023" at one kind of separator; nothing when the separators are mixed.
std::optional<std::vector<std::string_view>> split(std::string_view s, std::string_view separators) {
  char sep = 0;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && separators.find(s[i]) == std::string_view::npos) continue;
    if (i < s.size()) {
      if (sep != 0 && s[i] != sep) return std::nullopt;
      sep = s[i];
    }
    parts.push_back(s.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

int toNumber(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool smallNumber(std::string_view s) { return !s.empty() && s.size() <= 2 && allDigits(s); }

std::optional<Value> parseDate(std::string_view typed) {
  const std::string t = trim(typed);
  if (t.empty()) return Value{std::int64_t{0}};
  auto parts = split(t, "./-");
  if (!parts) return std::nullopt;
  if (parts->size() == 3 && (*parts)[2].empty()) parts->pop_back();  // "15.3."
  if (parts->size() < 2 || parts->size() > 3) return std::nullopt;
  const std::string_view dd = (*parts)[0], mm = (*parts)[1];
  if (!smallNumber(dd) || !smallNumber(mm)) return std::nullopt;
  int year = 0;
  if (parts->size() == 3) {
    const std::string_view yy = (*parts)[2];
    if (!allDigits(yy)) return std::nullopt;
    if (yy.size() == 2) {
      year = nearestYear(toNumber(yy));
    } else if (yy.size() == 4) {
      year = toNumber(yy);
    } else {
      return std::nullopt;
    }
  } else {
    year = workingYear();
  }
  const DayNumber day = dayFromDate(year, toNumber(mm), toNumber(dd));
  if (day == 0) return std::nullopt;
  return Value{std::int64_t{day}};
}

std::optional<Value> parseTime(std::string_view typed) {
  const std::string t = trim(typed);
  if (t.empty()) return Value{std::int64_t{0}};
  const auto parts = split(t, ":");
  if (!parts || parts->size() < 2 || parts->size() > 3) return std::nullopt;
  for (const auto part : *parts)
    if (!smallNumber(part)) return std::nullopt;
  const int h = toNumber((*parts)[0]), m = toNumber((*parts)[1]);
  const int sec = parts->size() == 3 ? toNumber((*parts)[2]) : 0;
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return Value{std::int64_t{h * 360000 + m * 6000 + sec * 100}};
}

[[noreturn]] void invalidPicture(const Picture& p) {
  throw std::invalid_argument("Invalid picture \"" + p.source + "\"");
}

}  // namespace

Picture parsePicture(std::string_view picture) {
  Picture p;
  p.source = std::string(picture);
  if (picture.empty()) return p;
  switch (lower(picture.front())) {
    case 'n':
      return parseNumberPicture(picture, p);
    case 'd':
      return parseDatePicture(picture, p);
    case 't':
      return parseTimePicture(picture, p);
    case 's': {
      std::size_t i = 1;
      p.kind = Picture::Kind::Text;
      p.width = readCount(picture, i, 4);  // texts run to thousands of characters (s255, s8092)
      return p.width > 0 && i == picture.size() ? p : invalid(p);
    }
    case 'p':
      if (picture.size() < 2 || lower(picture.back()) != 'p') return p;
      p.kind = Picture::Kind::Pattern;
      p.pattern = std::string(picture.substr(1, picture.size() - 2));
      p.width = static_cast<int>(charCount(p.pattern));
      return p;
    default:
      return p;
  }
}

bool isValidPicture(std::string_view picture) {
  return parsePicture(picture).kind != Picture::Kind::Invalid;
}

std::string format(const Value& v, const Picture& p) {
  if (isNull(v) && p.kind != Picture::Kind::Invalid) return {};
  switch (p.kind) {
    case Picture::Kind::Number:
      return formatNumber(v, p);
    case Picture::Kind::Date:
      return formatDate(v, p);
    case Picture::Kind::Time:
      return formatTime(v, p);
    case Picture::Kind::Text:
      return firstChars(toText(v), static_cast<std::size_t>(p.width));
    case Picture::Kind::Pattern:
      return formatPattern(v, p);
    case Picture::Kind::Invalid:
      break;
  }
  invalidPicture(p);
}

std::string format(const Value& v, std::string_view picture) { return format(v, parsePicture(picture)); }

std::optional<Value> parse(std::string_view text, const Picture& p) {
  switch (p.kind) {
    case Picture::Kind::Number:
      return parseNumber(text, p);
    case Picture::Kind::Date:
      return parseDate(text);
    case Picture::Kind::Time:
      return parseTime(text);
    case Picture::Kind::Text:
      if (charCount(text) > static_cast<std::size_t>(p.width)) return std::nullopt;
      return Value{std::string(text)};
    case Picture::Kind::Pattern:
      return parsePattern(text, p);
    case Picture::Kind::Invalid:
      break;
  }
  invalidPicture(p);
}

std::optional<Value> parse(std::string_view text, std::string_view picture) {
  return parse(text, parsePicture(picture));
}

std::string pictureInWords(const Picture& p) {
  switch (p.kind) {
    case Picture::Kind::Date:
      return p.fourDigitYear ? "datum u obliku dd.mm.gggg, npr. 15.03.2023" : "datum u obliku dd.mm.gg, npr. 15.03.23";
    case Picture::Kind::Time:
      return p.withSeconds ? "vreme u obliku čč:mm:ss, npr. 13:05:42" : "vreme u obliku čč:mm, npr. 13:05";
    case Picture::Kind::Text:
      return "tekst od najviše " + counted(p.width, "znaka", "znaka", "znakova");
    case Picture::Kind::Pattern:
      return "ceo broj, npr. 12";
    case Picture::Kind::Number: {
      // The example is 1234,56 cut to what the picture holds, shown as the picture shows it
      // (without padding, which the user need not type).
      const int capacity = integerCapacity(p);
      int whole = 0;
      for (int i = 0; i < std::min(4, capacity); ++i) whole = whole * 10 + (i + 1);
      Picture shown = p;
      shown.zeroPad = shown.blankPad = shown.blankWhenZero = false;
      if (p.decimals == 0) {
        const std::string limit = capacity < 10 ? " od najviše " + counted(capacity, "cifre", "cifre", "cifara") : "";
        return "ceo broj" + limit + ", npr. " + formatNumber(Value{std::int64_t{whole}}, shown);
      }
      shown.decimals = std::min(2, p.decimals);
      const double example = whole + (shown.decimals == 2 ? 0.56 : 0.5);
      const std::string limit = p.decimals > 2 ? " sa najviše " + counted(p.decimals, "decimalom", "decimale", "decimala") : "";
      return "broj" + limit + ", npr. " + formatNumber(Value{example}, shown);
    }
    case Picture::Kind::Invalid:
      break;
  }
  invalidPicture(p);
}

std::string pictureInWords(std::string_view picture) { return pictureInWords(parsePicture(picture)); }

}  // namespace fw
