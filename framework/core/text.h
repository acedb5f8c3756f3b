// Texts: UTF-8 in memory, at most n characters (not bytes) in a text(n) field, and only
// characters that Windows code page 1250 can hold.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// Number of characters (code points) of a UTF-8 string.
std::size_t charCount(std::string_view utf8);
// The first n characters of a UTF-8 string.
std::string firstChars(std::string_view utf8, std::size_t n);
// Characters from..from+len-1 counted from 1, as the statements' SUBSTRING counts.
std::string substrChars(std::string_view utf8, std::size_t from, std::size_t len);
// Cut or blank-pad to exactly n characters.
std::string padRight(std::string_view utf8, std::size_t n);
std::string padLeft(std::string_view utf8, std::size_t n);
std::string trimLeft(std::string_view s);
std::string trimRight(std::string_view s);
std::string trim(std::string_view s);
// Upper case of the letters of code page 1250 (č -> Č, š -> Š ...), the rest unchanged.
std::string upper(std::string_view utf8);

// Serbian Latin alphabetical order, upper and lower case alike: Ćirić before Đokić before Mlekara.
// Negative, zero or positive as a sorts before, with or after b.
int compareSerbian(std::string_view a, std::string_view b);

// The first character that code page 1250 cannot hold (as UTF-8), or nothing when all can.
std::optional<std::string> firstNonCp1250(std::string_view utf8);
bool isCp1250(std::string_view utf8);

struct Cp1250Error {
  std::string character;  // the offending character, UTF-8
  std::size_t position;   // 1-based character position
  bool invalidUtf8 = false;  // the text is not well-formed UTF-8 there (character is empty)
  std::string message() const;  // Serbian text naming the character
};

// A control character in a text (a code below 32, or 127): CR, LF, TAB, NUL and the others,
// which would break a line of a fixed-width file.
struct ControlCharacter {
  unsigned code = 0;
  std::size_t position = 0;     // 1-based character position
  std::string message() const;  // "kontrolni znak CR (kod 13) na mestu 5"
};
std::optional<ControlCharacter> firstControlCharacter(std::string_view utf8);

// A text as it may be printed where a terminal reads it: every control character (below 32, 127,
// and the C1 codes U+0080 to U+009F, which a terminal takes as commands) written as \xNN, the
// backslash as \\, bytes that are no UTF-8 as \xNN; everything else as it stands.
std::string printable(std::string_view utf8, bool keepLineBreaks = false);  // LF stays with keepLineBreaks

// UTF-8 -> code page 1250 bytes; throws Cp1250Error for a character outside it or bad UTF-8.
std::string toCp1250(std::string_view utf8);

// The number of leading bytes of a text below 0x80: characters of one byte each.
std::size_t asciiPrefix(std::string_view s);
// The byte offset of character n (counted from 0) of a UTF-8 text; its size when it is shorter.
std::size_t charOffset(std::string_view utf8, std::size_t n);
enum class PadSide { Right, Left };
// The first `width` characters of a UTF-8 text as code page 1250 bytes, blank-padded to `width`
// (blanks after the text, or before it with PadSide::Left), added to `out`: the bytes of
// toCp1250(padRight(utf8, width)) (of padLeft), without the strings between. False, `out` as it
// was, when one of those characters is outside the code page or not well-formed UTF-8.
bool appendCp1250(std::string& out, std::string_view utf8, std::size_t width, PadSide side = PadSide::Right);
// Code page 1250 bytes -> UTF-8 (every byte maps; undefined bytes become U+FFFD).
std::string fromCp1250(std::string_view bytes);

// A text(n) field of a record: assignment keeps at most N characters.
template <int N>
struct Text {
  std::string v;
  Text() = default;
  Text(std::string_view s) { assign(s); }        // NOLINT: fields are assigned from strings freely
  Text(const char* s) { assign(s); }             // NOLINT
  Text& operator=(std::string_view s) { assign(s); return *this; }
  Text& operator=(const char* s) { assign(s); return *this; }
  Text& operator=(const std::string& s) { assign(s); return *this; }
  void assign(std::string_view s) { v = charCount(s) <= N ? std::string(s) : firstChars(s, N); }
  const std::string& str() const { return v; }
  operator const std::string&() const { return v; }  // NOLINT
  bool empty() const { return v.empty(); }
  static constexpr int capacity = N;
  bool operator==(const Text&) const = default;
  bool operator==(std::string_view s) const { return v == s; }
  bool operator==(const char* s) const { return v == s; }  // else t == "..." would be ambiguous
};

// A count with its noun in the form Serbian gives the number: counted(21, "znak", "znaka", "znakova")
// is "21 znak", 23 takes "znaka", 25 and 11 to 14 "znakova".
std::string counted(long long n, const char* one, const char* few, const char* many);

}  // namespace fw
