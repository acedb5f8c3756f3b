/*
 * Reads a list's format string into columns and groups, and writes them back as text. The parser
 * goes through the text once from left to right: run() tells groups from columns by the next
 * character, and the read methods each take their part and move p_ past it. The first error throws
 * ListFormatError with its place, so no half-read format is returned. toString() writes the parts
 * in the order the parser expects, and the "given" flags let it repeat defaults that were spelled
 * out.
 */
#include "framework/ui/listformat.h"

#include <algorithm>
#include <optional>

#include "framework/core/picture.h"
#include "framework/core/text.h"

namespace fw::ui {

char alignLetter(Align a) {
  switch (a) {
    case Align::Left: return 'L';
    case Align::Right: return 'R';
    case Align::Center: return 'C';
    case Align::Decimal: return 'D';
  }
  // Reached only by a value outside the enumerators, which the switch does not catch.
  return 'L';
}

namespace {

// Widths and indents beyond this are typing mistakes, not layouts.
constexpr int kMaxNumber = 9999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Small letters are accepted too, but alignLetter writes capitals, so "40r" comes back as "40R".
std::optional<Align> alignOf(char c) {
  switch (c) {
    case 'L': case 'l': return Align::Left;
    case 'R': case 'r': return Align::Right;
    case 'C': case 'c': return Align::Center;
    case 'D': case 'd': return Align::Decimal;
    default: return std::nullopt;
  }
}

// A modifier letter: printable ASCII that is not a digit and not part of the format's own syntax.
bool isModifierChar(char c) {
  // Bytes of non-ASCII letters are refused whether char is signed or not: they are either
  // negative, thus below the space, or above 0x7f.
  if (c <= ' ' || c >= 0x7f || isDigit(c)) return false;
  switch (c) {
    case '~': case '@': case '[': case ']': case '(': case ')': return false;
    default: return true;
  }
}

// Whether modifier text holds letter `m` outside "(n)" parameters.
bool hasModifier(std::string_view mods, char m) {
  // Depth keeps parameter text from being searched along with the letters.
  int depth = 0;
  for (char c : mods) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && c == m) return true;
  }
  return false;
}

// Modifier text that agrees with a flag: the letter is added at the end when the flag is set and
// the text lacks it, and dropped when the flag is cleared.
std::string withFlag(std::string mods, char m, bool on) {
  // Text that already agrees is returned as written, so the order of its letters and its
  // parameters survive reading and writing.
  if (on == hasModifier(mods, m)) return mods;
  if (on) return mods + m;
  std::string out;
  int depth = 0;
  for (char c : mods) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && c == m) continue;
    out += c;
  }
  return out;
}

class Parser {
 public:
  // Keeps only a view, so the text must outlive the parser.
  explicit Parser(std::string_view text) : s_(text) {}

  ListFormat run() {
    if (s_.empty()) fail("format liste je prazan", 0);
    ListFormat f;
    // Also serves as the flag for being inside a group; the offset lets a late error point back at
    // the '['.
    std::optional<std::size_t> groupOpen;  // byte offset of the '[' of the open group
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '[') {
        if (groupOpen) fail("grupa ne može biti unutar druge grupe", p_);
        groupOpen = p_;
        ListGroup g;
        // Columns are numbered from 1, so a group opened after two columns starts at 3. An
        // immediate ']' sets lastColumn to 2, which is below 3 and marks the group as empty.
        g.firstColumn = static_cast<int>(f.columns.size()) + 1;
        f.groups.push_back(g);
        ++p_;
      } else if (c == ']') {
        if (!groupOpen) fail("znak ']' bez grupe otvorene znakom '['", p_);
        ListGroup& g = f.groups.back();
        g.lastColumn = static_cast<int>(f.columns.size());
        if (g.lastColumn < g.firstColumn) fail("grupa nema nijednu kolonu", *groupOpen);
        ++p_;
        readGroupTail(g);
        groupOpen.reset();
      } else if (isDigit(c)) {
        ListColumn col = readColumn(static_cast<int>(f.columns.size()) + 1);
        // The group index counts from 0, unlike the column numbers; -1 means no group.
        col.group = groupOpen ? static_cast<int>(f.groups.size()) - 1 : -1;
        f.columns.push_back(std::move(col));
      } else {
        fail("očekuje se širina kolone (cifre) ili '[', a stoji '" + std::string(1, c) + "'", p_);
      }
    }
    if (groupOpen) fail("grupa otvorena znakom '[' nije zatvorena znakom ']'", *groupOpen);
    if (f.columns.empty()) fail("format liste nema nijednu kolonu", 0);
    return f;
  }

 private:
  [[noreturn]] void fail(const std::string& what, std::size_t at) const {
    // Offsets count bytes, while the message counts characters from 1; an error at offset 0 is
    // reported as character 1.
    std::size_t pos = charCount(s_.substr(0, std::min(at, s_.size()))) + 1;
    std::string msg = "Neispravan format liste";
    if (column_ > 0) msg += ", kolona " + std::to_string(column_);
    msg += " (znak " + std::to_string(pos) + "): " + what + ".";
    throw ListFormatError(msg, pos, column_);
  }

  bool more() const { return p_ < s_.size(); }
  // At the end of the text this gives a NUL, which matches no syntax character, so callers can
  // compare without checking the length first.
  char peek() const { return more() ? s_[p_] : '\0'; }

  int readNumber(const char* what, const char* tooLarge) {
    std::size_t start = p_;
    long v = 0;
    while (more() && isDigit(s_[p_])) {
      v = v * 10 + (s_[p_] - '0');
      // Checked after each digit, so v never passes 99999 and a long run of digits cannot
      // overflow.
      if (v > kMaxNumber) fail(std::string(tooLarge) + " " + std::to_string(kMaxNumber), start);
      ++p_;
    }
    if (p_ == start) fail(std::string("očekuje se ") + what + " (cifre)", start);
    return static_cast<int>(v);
  }

  // "(n)" at the current place; nothing when there is no '('.
  std::optional<int> readIndent() {
    if (peek() != '(') return std::nullopt;
    std::size_t open = p_++;
    int v = readNumber("uvlačenje", "uvlačenje je veće od");
    if (peek() != ')') fail("uvlačenje otvoreno znakom '(' nije zatvoreno znakom ')'", open);
    ++p_;
    return v;
  }

  // "|modifiers": letters, each optionally with "(n)"; further '|' are kept as written.
  std::string readModifiers() {
    if (peek() != '|') return {};
    ++p_;
    std::size_t start = p_;
    while (more()) {
      char c = s_[p_];
      if (c == '(') {
        // A parameter belongs to a letter, so '(' is refused at the start and right after a '|'.
        if (p_ == start || s_[p_ - 1] == '|') fail("parametar modifikatora bez slova modifikatora", p_);
        std::size_t open = p_++;
        while (more() && isDigit(s_[p_])) ++p_;
        if (peek() != ')') fail("parametar modifikatora otvoren znakom '(' nije zatvoren znakom ')'", open);
        ++p_;
      } else if (isModifierChar(c)) {
        ++p_;
      } else {
        break;
      }
    }
    return std::string(s_.substr(start, p_ - start));
  }

  // "~header~" and its optional alignment and indent.
  struct Header {
    bool present = false;
    std::string text;
    std::optional<Align> align;
    std::optional<int> indent;
  };
  Header readHeader() {
    Header h;
    if (peek() != '~') return h;
    std::size_t open = p_;
    // Everything up to the next '~' is heading text, including characters such as '@' or '[' that
    // mean something elsewhere.
    std::size_t close = s_.find('~', open + 1);
    if (close == std::string_view::npos) fail("naslov otvoren znakom '~' nije zatvoren znakom '~'", open);
    h.present = true;
    h.text = std::string(s_.substr(open + 1, close - open - 1));
    p_ = close + 1;
    if (auto a = alignOf(peek())) {
      h.align = a;
      ++p_;
      h.indent = readIndent();
    } else if (peek() == '(') {
      fail("uvlačenje naslova bez poravnanja naslova (L, R, C ili D)", p_);
    }
    return h;
  }

  // A column's or a group's header; without an alignment of its own it takes the one given (an
  // indent comes only with an alignment).
  template <class Headed>
  static void takeHeader(Headed& x, Header h, Align align, int indent) {
    // Columns and groups share these field names, which is what lets one template serve both.
    x.hasHeader = h.present;
    x.header = std::move(h.text);
    x.headerAlignGiven = h.align.has_value();
    x.headerIndentGiven = h.indent.has_value();
    x.headerAlign = h.align.value_or(align);
    // The inherited indent applies only together with the inherited alignment. For a column
    // "40R(2)" the header "~Iznos~" takes Right and 2, while "~Iznos~C" takes Center and 0.
    x.headerIndent = h.align ? h.indent.value_or(0) : indent;
  }

  // Reads width, alignment, indent, modifiers, header and picture in that fixed order.
  // "40R(2)|M~Iznos~C" before the picture gives width 40, Right, indent 2, resizable, and a
  // centered header.
  ListColumn readColumn(int number) {
    // Set while a column is read, so that errors name it; the reset at the end keeps the number
    // out of later messages about groups.
    column_ = number;
    ListColumn col;
    col.width = readNumber("širina kolone", "širina kolone je veća od");
    auto a = alignOf(peek());
    if (!a) fail("iza širine kolone očekuje se poravnanje L, R, C ili D", p_);
    col.align = *a;
    ++p_;
    if (auto ind = readIndent()) {
      col.indent = *ind;
      col.indentGiven = true;
    }
    col.modifiers = readModifiers();
    col.resizable = hasModifier(col.modifiers, 'M');
    col.icon = hasModifier(col.modifiers, 'I');
    takeHeader(col, readHeader(), col.align, col.indent);
    if (peek() != '@') {
      if (!more()) fail("nedostaje slika kolone između dva znaka '@'", p_);
      fail("očekuje se '@' na početku slike kolone, a stoji '" + std::string(1, peek()) + "'", p_);
    }
    std::size_t open = p_;
    std::size_t close = s_.find('@', open + 1);
    if (close == std::string_view::npos) fail("slika kolone otvorena znakom '@' nije zatvorena znakom '@'", open);
    col.picture = std::string(s_.substr(open + 1, close - open - 1));
    // The offset points at the first character of the picture, past the '@'.
    if (!isValidPicture(col.picture)) fail("slika \"" + col.picture + "\" nije ispravna", open + 1);
    p_ = close + 1;
    column_ = 0;
    return col;
  }

  void readGroupTail(ListGroup& g) {
    g.modifiers = readModifiers();
    g.resizable = hasModifier(g.modifiers, 'M');
    // A group's header has no column to follow, so it is centered without indent unless the text
    // says otherwise.
    takeHeader(g, readHeader(), Align::Center, 0);
  }

  std::string_view s_;
  std::size_t p_ = 0;
  int column_ = 0;  // column being read, for messages
};

void putIndent(std::string& out, int indent, bool given) {
  // A zero indent is written only if it was given, so "(0)" is kept and is not added where it was
  // absent.
  if (given || indent != 0) out += "(" + std::to_string(indent) + ")";
}

void putModifiers(std::string& out, const std::string& mods) {
  if (!mods.empty()) out += "|" + mods;
}

}  // namespace

std::string ListFormat::toString() const {
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    for (const ListGroup& g : groups)
      if (g.firstColumn == number) out += '[';

    const ListColumn& c = columns[i];
    out += std::to_string(c.width);
    out += alignLetter(c.align);
    putIndent(out, c.indent, c.indentGiven);
    // The flags win over the text, so a change made to resizable or icon after parsing is written
    // too. Empty modifiers with both flags set become "MI".
    putModifiers(out, withFlag(withFlag(c.modifiers, 'M', c.resizable), 'I', c.icon));
    // The flag keeps an empty header "~~" that was in the text; the second test covers a heading
    // set without it.
    if (c.hasHeader || !c.header.empty()) {
      out += "~" + c.header + "~";
      // A header aligned otherwise than its column says so, even when that came from an edit.
      if (c.headerAlignGiven || c.headerAlign != c.align || c.headerIndent != c.indent) {
        out += alignLetter(c.headerAlign);
        putIndent(out, c.headerIndent, c.headerIndentGiven);
      }
    }
    out += "@" + c.picture + "@";

    // Closed only after the column's picture, because a group's modifiers and header follow its
    // ']'.
    for (const ListGroup& g : groups) {
      if (g.lastColumn != number) continue;
      out += ']';
      putModifiers(out, withFlag(g.modifiers, 'M', g.resizable));
      if (g.hasHeader || !g.header.empty()) {
        out += "~" + g.header + "~";
        // Compared with Center and 0, the defaults readGroupTail uses, so leaving them out reads
        // back the same.
        if (g.headerAlignGiven || g.headerAlign != Align::Center || g.headerIndent != 0) {
          out += alignLetter(g.headerAlign);
          putIndent(out, g.headerIndent, g.headerIndentGiven);
        }
      }
    }
  }
  return out;
}

ListFormat parseListFormat(std::string_view text) { return Parser(text).run(); }

}  // namespace fw::ui
