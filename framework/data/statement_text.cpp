// The scanner behind rewriteCalls: words, literals, quoted names and comments of SQL text.
#include "framework/data/statement_text.h"

namespace fw {
namespace {

// Renames chosen function calls in SQL text in one pass from left to right. rewriteCalls returns
// the text unchanged when mentions() finds none of the names; otherwise it copies quoted stretches
// and comments whole, and compares a word with the rewrites only when a parenthesis follows. The
// branches share the position i and each moves it forward, which ends the loop.
bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c >= 0x80;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

// A cheap first test: a hit inside a literal or a longer word only costs the full scan.
bool mentions(std::string_view sql, std::string_view name) {
  for (std::size_t i = 0; i + name.size() <= sql.size(); ++i)
    if (sameWord(sql.substr(i, name.size()), name)) return true;
  return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string rewriteCalls(std::string_view sql, std::initializer_list<CallRewrite> rewrites) {
  bool any = false;
  for (const CallRewrite& r : rewrites) any = any || mentions(sql, r.name);
  if (!any) return std::string(sql);
  std::string out;
  out.reserve(sql.size() + 32);
  std::size_t i = 0;
  // Copies through the closing mark; when it is missing, the rest of the text is copied.
  auto copyUntil = [&](std::string_view closing) {
    const std::size_t end = sql.find(closing, i);
    const std::size_t stop = end == std::string_view::npos ? sql.size() : end + closing.size();
    out.append(sql.substr(i, stop - i));
    i = stop;
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      // The opening quote is copied first, or the search would stop at it. A doubled quote needs
      // no special case: 'it''s' passes as two literals side by side.
      out += c;
      ++i;
      copyUntil(c == '[' ? "]" : std::string_view(&c, 1));
    } else if (sql.substr(i, 2) == "--") {
      copyUntil("\n");
    } else if (sql.substr(i, 2) == "/*") {
      copyUntil("*/");
    } else if (isWordByte(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < sql.size() && isWordByte(static_cast<unsigned char>(sql[j]))) ++j;
      const std::string_view word = sql.substr(i, j - i);
      std::size_t k = j;
      while (k < sql.size() && isBlank(sql[k])) ++k;
      // Blanks may precede the parenthesis: in "x ISNULL (a,0)" i is 2, j 8 and k 9. IFNULL is
      // written and the scan resumes at 8, keeping the blank.
      const bool call = k < sql.size() && sql[k] == '(';
      const CallRewrite* hit = nullptr;
      if (call)
        for (const CallRewrite& r : rewrites)
          if (sameWord(word, r.name)) hit = &r;
      std::size_t close = k + 1;
      while (hit && hit->wholeCall && close < sql.size() && isBlank(sql[close])) ++close;
      if (hit && hit->wholeCall && close < sql.size() && sql[close] == ')') {
        out += hit->replacement;
        i = close + 1;
        continue;
      }
      // A wholeCall name that has arguments stays as written.
      out += hit && !hit->wholeCall ? hit->replacement : word;
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace fw
