/*
 * Converts a Value to a real, a whole number or text, and reads numbers out of text. The numeric
 * views branch on the alternative the Value holds and pass a text through numberInText, whose
 * result is itself a whole number or a real, so their recursion is one level deep. A text without
 * a number is not an error: it counts as 0, like an empty Value.
 */
#include "framework/core/value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace fw {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Whole-number conversion of a real: toward zero, clamped to the int64 range, NaN as 0.
std::int64_t realToInt(double d) {
  // NaN fails both comparisons below, and casting it to an integer is undefined.
  if (std::isnan(d)) return 0;
  // As a double this literal rounds up to 2^63, the first value whose cast would overflow, hence
  // >= and not >.
  if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

}  // namespace

std::optional<Value> numberInText(std::string_view text) {
  std::string_view s = trimmed(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    // The sign comes off because from_chars rejects a leading '+'; a minus is put back below.
    s.remove_prefix(1);
  }
  std::size_t intDigits = 0;
  while (intDigits < s.size() && isDigit(s[intDigits])) ++intDigits;
  if (intDigits == s.size()) {
    // Blank text, or a sign alone.
    if (intDigits == 0) return std::nullopt;
    // A whole number; one too large for int64 is still a number, read as a real.
    std::string digits = negative ? "-" : "";
    digits.append(s);
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec == std::errc() && p == digits.data() + digits.size()) return Value{n};
    double d = 0;
    auto [q, err] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    if (err != std::errc()) return std::nullopt;  // beyond the range of a double
    return Value{d};
  }
  if (s[intDigits] != '.' && s[intDigits] != ',') return std::nullopt;
  std::size_t fracDigits = 0;
  while (intDigits + 1 + fracDigits < s.size() && isDigit(s[intDigits + 1 + fracDigits])) ++fracDigits;
  // "12.5" passes as 2 + 1 + 1 = 4 characters; "1.2.3" leaves a rest and "." has no digit, so both
  // fail.
  if (intDigits + 1 + fracDigits != s.size() || intDigits + fracDigits == 0) return std::nullopt;
  std::string digits = negative ? "-" : "";
  // A missing side is filled with 0: ",5" is read as "0.5" and "5," as "5.0".
  digits.append(intDigits == 0 ? std::string_view("0") : s.substr(0, intDigits));
  digits.push_back('.');
  digits.append(fracDigits == 0 ? std::string_view("0") : s.substr(intDigits + 1));
  double d = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d, std::chars_format::fixed);
  if (ec != std::errc()) return std::nullopt;  // beyond the range of a double
  if (d == 0) d = 0;  // no negative zero
  return Value{d};
}

double toReal(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (auto n = numberInText(*s)) return toReal(*n);
  }
  return 0.0;
}

std::int64_t toInt(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return realToInt(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    // A fraction in the text is cut, not rounded: "12,9" gives 12 and "-12,9" gives -12.
    if (auto n = numberInText(*s)) return toInt(*n);
  }
  return 0;
}

std::string toText(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    if (*d == 0) return "0";  // also for -0.0
    // Fixed notation without a precision is the shortest text that reads back as the same double.
    char buf[400];
    // The longest results, for doubles nearest zero, stay under 350 characters.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *d, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(*d);
    return std::string(buf, p);
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace fw
