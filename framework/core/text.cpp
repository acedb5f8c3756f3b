#include "framework/core/text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace fw {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;

// Code page 1250 bytes 0x80..0xFF as Unicode; a static table because it is small, exact and
// independent of the machine's locale and conversion libraries. 0xFFFD marks undefined bytes.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Lower-case letters of code page 1250 beside their capitals, both as bytes of the code page.
constexpr std::array<std::pair<unsigned char, unsigned char>, 40> kCapitals = {{
    {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},  // š ś ť ž ź
    {0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA}, {0xBE, 0xBC}, {0xBF, 0xAF},  // ł ą ş ľ ż
    {0xE0, 0xC0}, {0xE1, 0xC1}, {0xE2, 0xC2}, {0xE3, 0xC3}, {0xE4, 0xC4},  // ŕ á â ă ä
    {0xE5, 0xC5}, {0xE6, 0xC6}, {0xE7, 0xC7}, {0xE8, 0xC8}, {0xE9, 0xC9},  // ĺ ć ç č é
    {0xEA, 0xCA}, {0xEB, 0xCB}, {0xEC, 0xCC}, {0xED, 0xCD}, {0xEE, 0xCE},  // ę ë ě í î
    {0xEF, 0xCF}, {0xF0, 0xD0}, {0xF1, 0xD1}, {0xF2, 0xD2}, {0xF3, 0xD3},  // ď đ ń ň ó
    {0xF4, 0xD4}, {0xF5, 0xD5}, {0xF6, 0xD6}, {0xF8, 0xD8}, {0xF9, 0xD9},  // ô ő ö ř ů
    {0xFA, 0xDA}, {0xFB, 0xDB}, {0xFC, 0xDC}, {0xFD, 0xDD}, {0xFE, 0xDE},  // ú ű ü ý ţ
}};

// The bytes 0x80..0xFF of code page 1250 by code point (0: none); every such code point is
// below 0x2200.
constexpr std::size_t kHighest = 0x2200;
constexpr std::array<std::uint8_t, kHighest> kByteOf = [] {
  std::array<std::uint8_t, kHighest> t{};
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] != kReplacement) t[kHigh[i]] = static_cast<std::uint8_t>(0x80 + i);
  return t;
}();

// Byte of code page 1250 for a code point, or -1 when the code page has none.
int cp1250Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= kHighest || kByteOf[c] == 0) return -1;
  return kByteOf[c];
}

// Decodes one character at s[i] and moves i past it; kInvalid (and one byte on) for a byte
// that does not start a well-formed sequence (overlong forms, surrogates and values past
// U+10FFFF are not well formed).
char32_t decode(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kInvalid;
  }
  if (i + len > s.size()) {
    ++i;
    return kInvalid;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kInvalid;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kInvalid;
  }
  i += len;
  return c;
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Byte offset of the n-th character (0-based); s.size() when the text is shorter. The character
// helpers count a byte that starts no well-formed sequence as one character, so they never cut
// a well-formed character in two.
std::size_t offsetOfChar(std::string_view s, std::size_t n) {
  std::size_t i = asciiPrefix(s.substr(0, n));  // one byte a character
  n -= i;
  while (n > 0 && i < s.size()) {
    decode(s, i);
    --n;
  }
  return i;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::size_t charCount(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) decode(utf8, i);
  return n;
}

std::string firstChars(std::string_view utf8, std::size_t n) {
  return std::string(utf8.substr(0, offsetOfChar(utf8, n)));
}

// A start of 0 counts as 1; a range past the end gives what is there.
std::string substrChars(std::string_view utf8, std::size_t from, std::size_t len) {
  const std::size_t begin = offsetOfChar(utf8, from > 0 ? from - 1 : 0);
  const std::string_view rest = utf8.substr(begin);
  return std::string(rest.substr(0, offsetOfChar(rest, len)));
}

std::string padRight(std::string_view utf8, std::size_t n) {
  std::string out = firstChars(utf8, n);
  const std::size_t count = charCount(out);
  if (count < n) out.append(n - count, ' ');
  return out;
}

// Blanks go in front; a longer text is cut at the end, as padRight cuts it.
std::string padLeft(std::string_view utf8, std::size_t n) {
  std::string cut = firstChars(utf8, n);
  const std::size_t count = charCount(cut);
  return count < n ? std::string(n - count, ' ') + cut : cut;
}

std::string trimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string trimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && isBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) { return trimLeft(trimRight(s)); }

std::string upper(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    char32_t c = decode(utf8, i);
    if (c == kInvalid) {
      out.append(utf8.substr(start, i - start));  // left as it was
      continue;
    }
    if (c >= 'a' && c <= 'z') {
      c -= 'a' - 'A';
    } else if (const int b = cp1250Byte(c); b >= 0x80) {
      for (const auto& [lower, capital] : kCapitals)
        if (lower == b) c = kHigh[capital - 0x80];
    }
    encode(c, out);
  }
  return out;
}

// Bytes that are not well-formed UTF-8 are reported as U+FFFD, the character that stands for them.
std::optional<std::string> firstNonCp1250(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t c = decode(utf8, i);
    if (c == kInvalid) return std::string("\xEF\xBF\xBD");
    if (cp1250Byte(c) < 0) return std::string(utf8.substr(start, i - start));
  }
  return std::nullopt;
}

bool isCp1250(std::string_view utf8) {
  for (const char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return !firstNonCp1250(utf8).has_value();
  return true;  // plain ASCII
}

std::optional<ControlCharacter> firstControlCharacter(std::string_view utf8) {
  std::size_t position = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++position;  // continuation bytes are never below 0x80
    if (c < 0x20 || c == 0x7F) return ControlCharacter{c, position};
  }
  return std::nullopt;
}

std::string printable(std::string_view utf8, bool keepLineBreaks) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  auto escaped = [&](unsigned code) {
    out += "\\x";
    out += hex[(code >> 4) & 15];
    out += hex[code & 15];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if ((c < 0x20 && !(keepLineBreaks && c == '\n')) || c == 0x7F) {
      escaped(c);
      ++i;
      continue;
    }
    if (c == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool whole = n > 0 && i + n <= utf8.size();
    for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(utf8[i + k]) >> 6) == 2;
    if (!whole) {
      escaped(c);
      ++i;
      continue;
    }
    // U+0080 to U+009F are C2 80 to C2 9F.
    if (n == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      escaped(static_cast<unsigned char>(utf8[i + 1]));
      i += 2;
      continue;
    }
    out.append(utf8.substr(i, n));
    i += n;
  }
  return out;
}

std::string ControlCharacter::message() const {
  const char* name = code == '\r' ? "CR" : code == '\n' ? "LF" : code == '\t' ? "TAB" : code == 0 ? "NUL" : code == 0x7F ? "DEL" : nullptr;
  return std::string("kontrolni znak ") + (name ? std::string(name) + " " : std::string()) + "(kod " + std::to_string(code) +
         ") na mestu " + std::to_string(position);
}

std::string Cp1250Error::message() const {
  if (invalidUtf8) return "Neispravan UTF-8 tekst na mestu " + std::to_string(position) + ".";
  return "Znak \u201E" + character + "\u201C (na mestu " + std::to_string(position) +
         ") ne postoji u kodnoj strani 1250.";
}

std::string toCp1250(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t position = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t c = decode(utf8, i);
    ++position;
    if (c == kInvalid) throw Cp1250Error{{}, position, true};
    const int b = cp1250Byte(c);
    if (b < 0) throw Cp1250Error{std::string(utf8.substr(start, i - start)), position};
    out.push_back(static_cast<char>(b));
  }
  return out;
}

std::size_t charOffset(std::string_view utf8, std::size_t n) { return offsetOfChar(utf8, n); }

std::size_t asciiPrefix(std::string_view s) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t n = 0;
  for (std::uint64_t word; n + 8 <= s.size(); n += 8) {
    std::memcpy(&word, s.data() + n, 8);
    if (word & kHighBits) break;
  }
  while (n < s.size() && static_cast<unsigned char>(s[n]) < 0x80) ++n;
  return n;
}

// The field is laid out in place, blank: runs of ASCII are copied as they stand, and each other
// character is decoded and looked up in the table of the code page's bytes.
bool appendCp1250(std::string& out, std::string_view utf8, std::size_t width, PadSide side) {
  const std::size_t start = out.size();
  out.resize(start + width, ' ');
  char* const buf = out.data() + start;
  std::size_t n = 0;
  for (std::size_t i = 0; n < width && i < utf8.size();) {
    const std::size_t run = asciiPrefix(utf8.substr(i, width - n));
    std::memcpy(buf + n, utf8.data() + i, run);
    n += run;
    i += run;
    if (n == width || i == utf8.size()) break;
    const char32_t c = decode(utf8, i);
    const int b = c == kInvalid ? -1 : cp1250Byte(c);
    if (b < 0) {
      out.resize(start);
      return false;
    }
    buf[n++] = static_cast<char>(b);
  }
  if (side == PadSide::Left && n < width) {
    std::memmove(buf + (width - n), buf, n);
    std::memset(buf, ' ', width - n);
  }
  return true;
}

std::string fromCp1250(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    encode(b < 0x80 ? char32_t{b} : char32_t{kHigh[b - 0x80]}, out);
  }
  return out;
}

}  // namespace fw

namespace fw {

namespace {
// Rank of a character in Serbian Latin alphabetical order, case folded: digits first, then
// A B C Č Ć D Đ E ... S Š T U V Z Ž (the letters of other alphabets in their place after a near
// letter), everything else after the letters by code point.
std::uint32_t serbianRank(char32_t c) {
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  switch (c) {
    case U'č': case U'Č': return 0x1000 + ('C' - 'A') * 4 + 1;
    case U'ć': case U'Ć': return 0x1000 + ('C' - 'A') * 4 + 2;
    case U'đ': case U'Đ': return 0x1000 + ('D' - 'A') * 4 + 1;
    case U'š': case U'Š': return 0x1000 + ('S' - 'A') * 4 + 1;
    case U'ž': case U'Ž': return 0x1000 + ('Z' - 'A') * 4 + 1;
    default: break;
  }
  if (c >= '0' && c <= '9') return 0x0800 + (c - '0');
  if (c >= 'A' && c <= 'Z') return 0x1000 + (c - 'A') * 4;
  if (c == ' ') return 0x0100;
  if (c < 0x80) return 0x0200 + c;
  return 0x2000 + static_cast<std::uint32_t>(c);
}
}  // namespace

int compareSerbian(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    std::uint32_t x = serbianRank(decode(a, i)), y = serbianRank(decode(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string counted(long long n, const char* one, const char* few, const char* many) {
  const long long last = n % 10, lastTwo = n % 100;
  const char* noun = lastTwo >= 11 && lastTwo <= 14 ? many : last == 1 ? one : last >= 2 && last <= 4 ? few : many;
  return std::to_string(n) + " " + noun;
}

}  // namespace fw
