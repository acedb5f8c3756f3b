// A field value as it crosses between records, statements, filters and pictures.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace fw {

// Empty, whole number (BYTE, SHORT, LONG and day numbers), 8-byte real, or UTF-8 text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }
inline bool isInt(const Value& v) { return std::holds_alternative<std::int64_t>(v); }
inline bool isReal(const Value& v) { return std::holds_alternative<double>(v); }
inline bool isText(const Value& v) { return std::holds_alternative<std::string>(v); }

// Numeric view of a value: texts are read as numbers where they hold one, else 0.
double toReal(const Value& v);
std::int64_t toInt(const Value& v);
// Text view of a value: numbers in plain decimal form ("12.5", "7").
std::string toText(const Value& v);

// The number a text holds, blanks around allowed: "-7" gives a whole number, "12.5" or "12,5" a
// real ('.' or ',' as the decimal mark, no grouping, no exponent). Nothing when it holds no number.
std::optional<Value> numberInText(std::string_view text);

}  // namespace fw
