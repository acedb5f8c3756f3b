// Delimited text read a record at a time: the bytes of a file or a text, lines, encodings, quotes,
// the header, and dates and numbers as tables write them.
#include "framework/core/delimited.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>

#include "framework/core/text.h"

namespace fw {

namespace {

// Size of one read. readLine keeps only the unread tail and adds one such piece at a time, so
// memory depends on the longest record and not on the size of the file.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kLongestRecord = 1 << 20;  // no line of a real table is longer
constexpr int kHeaderRecords = 20;               // a header stands among the first records
constexpr char kSeparators[] = {'\t', ';', ','};

std::string quotedName(std::string_view s) { return "„" + std::string(s) + "“"; }

std::string megabytes(std::uint64_t bytes) {
  // Rounds up, so a file one byte over a 64 MB limit is reported as 65 MB and not as 64, which
  // would contradict the refusal.
  const std::uint64_t mb = (bytes + (1 << 20) - 1) >> 20;
  return std::to_string(mb) + " MB";
}

// `ascii` tells the caller whether the text held any byte above 0x7F. Pure ASCII is valid UTF-8
// but says nothing about the file's encoding, so decode needs both answers.
bool validUtf8(std::string_view s, bool& ascii) {
  ascii = true;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    ascii = false;
    // The top bits of the lead byte give the length: 0xC5 >> 5 is 6, so two bytes follow that
    // pattern. A continuation byte in lead position gives 0 and is refused. The size test refuses
    // a letter cut off at the end and keeps s[i + k] in range.
    const std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// 0 would be worded as success inside a failure message, so it is reported as an input/output
// error.
std::string systemReason(int e) { return std::system_category().message(e ? e : EIO); }

// Splits a record at `sep`: fields trimmed, a quoted field unquoted ("" inside is one quote).
void splitRecord(std::string_view r, char sep, std::vector<std::string>& fields, std::vector<bool>& quoted) {
  fields.clear();
  quoted.clear();
  std::size_t i = 0;
  // Runs at least once, so an empty record gives one empty field.
  for (;;) {
    while (i < r.size() && (r[i] == ' ' || (r[i] == '\t' && sep != '\t'))) ++i;
    std::string f;
    bool q = false;
    // A quote opens a quoted field only as the first character after the blanks; further on it is
    // an ordinary character. With ';' the record "a;b"x;c gives the fields a;bx and c.
    if (i < r.size() && r[i] == '"') {
      q = true;
      for (++i; i < r.size(); ++i) {
        if (r[i] != '"') {
          f.push_back(r[i]);
        } else if (i + 1 < r.size() && r[i + 1] == '"') {
          f.push_back('"');
          ++i;
        } else {
          ++i;
          break;
        }
      }
      // Whatever stands between the closing quote and the separator belongs to the field.
      while (i < r.size() && r[i] != sep) f.push_back(r[i++]);
    } else {
      while (i < r.size() && r[i] != sep) f.push_back(r[i++]);
    }
    // Trimming also applies to quoted text, so blanks at the edges inside the quotes are dropped
    // too.
    fields.push_back(trim(f));
    quoted.push_back(q);
    if (i >= r.size()) break;
    ++i;  // the separator
    if (i == r.size()) {  // a separator at the end opens one more, empty field
      fields.emplace_back();
      quoted.push_back(false);
      break;
    }
  }
}

// How many separators of each kind stand outside quotes.
std::size_t countOutsideQuotes(std::string_view r, char sep) {
  std::size_t n = 0;
  // A doubled quote flips the state twice and leaves it as it was, so "" inside a quoted field
  // needs no special case.
  bool inQuotes = false;
  for (char c : r) {
    if (c == '"') inQuotes = !inQuotes;
    else if (c == sep && !inQuotes) ++n;
  }
  return n;
}

bool allDigits(std::string_view s) {
  // An empty text is no number. The date and number readers rely on this to refuse missing parts,
  // such as 12, or 15..2024.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Works only on text that allDigits has passed. The date reader also limits the length to four
// digits, so the sum can't overflow.
int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// Digits grouped by three after the first group (1.234.567): the digits, or nothing.
std::optional<std::string> ungrouped(std::string_view s, char mark) {
  std::string out;
  std::size_t from = 0;
  bool firstGroup = true;
  for (;;) {
    const std::size_t at = s.find(mark, from);
    const std::string_view g = s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    // The first group has one to three digits and each later one exactly three: 1.234.567 passes,
    // while 1234.567 and 12.34 give nothing.
    if (!allDigits(g) || (firstGroup ? g.size() > 3 : g.size() != 3)) return std::nullopt;
    out += g;
    firstGroup = false;
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

}  // namespace

std::string foldedName(std::string_view name) {
  // Upper case comes first, so the letter table below needs only the capital forms.
  const std::string u = upper(name);
  std::string out;
  for (std::size_t i = 0; i < u.size();) {
    const auto c = static_cast<unsigned char>(u[i]);
    if (c == ' ' || c == '_' || c == '-' || c == '.' || c == '/' || c == '\t') {
      ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Two-byte letters: Č Ć (C4 8C, C4 86), Đ (C4 90), Š (C5 A0), Ž (C5 BD).
    if (i + 1 < u.size()) {
      const auto d = static_cast<unsigned char>(u[i + 1]);
      const char plain = c == 0xC4 && (d == 0x8C || d == 0x86) ? 'C'
                         : c == 0xC4 && d == 0x90             ? 'D'
                         : c == 0xC5 && d == 0xA0             ? 'S'
                         : c == 0xC5 && d == 0xBD             ? 'Z'
                                                              : 0;
      if (plain) {
        out.push_back(plain);
        i += 2;
        continue;
      }
    }
    // Other letters pass through byte by byte. A UTF-8 continuation byte lies below 0xC0, so it
    // can't be mistaken for the lead byte of a letter in the table.
    out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

std::optional<DayNumber> readTableDate(std::string_view s) {
  const std::string t = trim(s);
  std::string_view v = t;
  // Captures v by reference, so the split further down sees the text after its closing point is
  // cut. The pieces are views into t, which must stay alive and unchanged until they are read.
  auto parts = [&v](char sep) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (std::size_t at; (at = v.find(sep, from)) != std::string_view::npos; from = at + 1) out.push_back(v.substr(from, at - from));
    out.push_back(v.substr(from));
    return out;
  };
  int y = 0, m = 0, d = 0;
  // A hyphen anywhere selects the year-first form; everything else must be day, month, year with
  // points. The count of parts is tested first, since the tests after it index p[1] and p[2].
  if (v.find('-') != std::string_view::npos) {
    const auto p = parts('-');
    if (p.size() != 3 || p[0].size() != 4 || p[1].size() > 2 || p[2].size() > 2 || !allDigits(p[0]) || !allDigits(p[1]) ||
        !allDigits(p[2]))
      return std::nullopt;
    y = number(p[0]);
    m = number(p[1]);
    d = number(p[2]);
  } else {
    // Without this the closing point of 15.03.2024. would give an empty fourth part and the date
    // would be refused.
    if (!v.empty() && v.back() == '.') v.remove_suffix(1);
    const auto p = parts('.');
    if (p.size() != 3 || p[0].size() > 2 || p[1].size() > 2 || p[2].size() != 4 || !allDigits(p[0]) || !allDigits(p[1]) ||
        !allDigits(p[2]))
      return std::nullopt;
    d = number(p[0]);
    m = number(p[1]);
    y = number(p[2]);
  }
  // The checks above cover only the shape; this one refuses days such as 31.02.2024.
  if (!isValidDate(y, m, d)) return std::nullopt;
  return dayFromDate(y, m, d);
}

std::optional<double> readTableNumber(std::string_view text, char separator) {
  std::string t;
  // Blanks go wherever they stand, so 1 234,50 reads as 1234,50.
  for (char c : text)
    if (c != ' ') t.push_back(c);
  // The sign is set aside so that the digit checks see digits alone, and because std::from_chars
  // does not accept a leading plus.
  std::string sign;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    if (t[0] == '-') sign = "-";
    t.erase(0, 1);
  }
  if (t.empty()) return std::nullopt;
  const std::size_t comma = t.rfind(','), point = t.rfind('.');
  char decimal = 0;
  // With both marks the later one is decimal: 1.234,56 takes the comma and 1,234.56 the point. A
  // lone comma is decimal with any separator. A lone kind of point is decimal except in ';' files,
  // where it can only group thousands.
  if (comma != std::string::npos && point != std::string::npos) decimal = comma > point ? ',' : '.';
  else if (comma != std::string::npos) decimal = ',';
  else if (point != std::string::npos) decimal = separator == ';' ? 0 : '.';
  std::string whole = t, part;
  if (decimal) {
    const std::size_t at = t.rfind(decimal);
    whole = t.substr(0, at);
    part = t.substr(at + 1);
    // Refuses a decimal mark with no digits after it (12,) and one that occurs twice (1,2,3).
    if (!allDigits(part) || t.find(decimal) != at) return std::nullopt;
  }
  // The grouping mark is the one that is not decimal. When neither is decimal, only points can
  // still be present, since a comma would have been taken as decimal above.
  const char group = decimal == ',' ? '.' : decimal == '.' ? ',' : '.';
  if (whole.find(group) != std::string::npos) {
    // Thousands grouped by points without a decimal comma stand only in ';' files, and only with
    // more than one group (1.234 could be either).
    if (!decimal && std::count(whole.begin(), whole.end(), group) < 2) return std::nullopt;
    const auto digits = ungrouped(whole, group);
    if (!digits) return std::nullopt;
    whole = *digits;
  }
  // The whole part is required, so ,5 gives nothing.
  if (!allDigits(whole)) return std::nullopt;
  // Rebuilt in the one form std::from_chars reads whatever the locale: -1.234,56 becomes -1234.56.
  const std::string plain = sign + whole + (part.empty() ? "" : "." + part);
  double v = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // A value too large for a double comes back as an error code and gives nothing.
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Only stores its arguments; the file is touched first in open(), which must succeed before
// records are read.
DelimitedReader::DelimitedReader(std::string path, std::uint64_t limit) : path_(std::move(path)), limit_(limit) {}

DelimitedReader DelimitedReader::fromText(std::string_view text, std::string name) {
  DelimitedReader r;
  r.path_ = std::move(name);
  r.fromMemory_ = true;
  r.buffer_.assign(text);
  r.limit_ = text.size();
  r.size_ = text.size();
  r.read_ = text.size();
  // The whole text is already in the buffer. Marking it as ended keeps readLine from calling read,
  // as there is no descriptor behind it.
  r.ended_ = true;
  return r;
}

DelimitedReader::~DelimitedReader() {
  if (fd_ >= 0) ::close(fd_);
}

// The member initializers run first, so fd_ is -1 and the assignment finds nothing to close.
DelimitedReader::DelimitedReader(DelimitedReader&& o) noexcept { *this = std::move(o); }

// Members are moved one by one, so a new member must be added here or it will be lost when a
// reader moves, for example into a container.
DelimitedReader& DelimitedReader::operator=(DelimitedReader&& o) noexcept {
  if (this == &o) return *this;
  if (fd_ >= 0) ::close(fd_);
  path_ = std::move(o.path_);
  limit_ = o.limit_;
  read_ = o.read_;
  size_ = o.size_;
  fd_ = o.fd_;
  // The descriptor has one owner; without this both destructors would close it.
  o.fd_ = -1;
  fromMemory_ = o.fromMemory_;
  ended_ = o.ended_;
  buffer_ = std::move(o.buffer_);
  at_ = o.at_;
  lineNumber_ = o.lineNumber_;
  line_ = o.line_;
  encoding_ = o.encoding_;
  first_ = o.first_;
  separator_ = o.separator_;
  record_ = std::move(o.record_);
  fields_ = std::move(o.fields_);
  quoted_ = std::move(o.quoted_);
  header_ = std::move(o.header_);
  columns_ = std::move(o.columns_);
  error_ = std::move(o.error_);
  return *this;
}

// Returns false so that a caller can report and leave in one statement. A non-empty error_ is the
// failed state itself, so the text must not be empty.
bool DelimitedReader::fail(std::string text) {
  error_ = std::move(text);
  return false;
}

bool DelimitedReader::open() {
  if (fromMemory_) {
    if (buffer_.find('\0') != std::string::npos)
      return fail(quotedName(path_) + " nije tekst: u njemu je znak 0. Tabela se čita iz teksta, na primer iz CSV datoteke.");
    return true;
  }
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) {
    // errno is saved before the message is built, since the string work may change it.
    const int e = errno;
    return fail("Datoteka " + quotedName(path_) + " ne može da se otvori: " + systemReason(e) + ".");
  }
  if (S_ISDIR(st.st_mode)) return fail(quotedName(path_) + " je fascikla, a ne datoteka.");
  // Only a regular file has a size worth testing in advance. Other inputs keep size_ at 0 and are
  // held to the limit in readLine, as their bytes arrive.
  if (S_ISREG(st.st_mode)) {
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (size_ > limit_)
      return fail("Datoteka " + quotedName(path_) + " je prevelika (" + megabytes(size_) + "); ovaj uvoz čita datoteke do " +
                  megabytes(limit_) + ".");
  }
  // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
  // device from becoming the controlling terminal.
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    const int e = errno;
    return fail("Datoteka " + quotedName(path_) + " ne može da se otvori: " + systemReason(e) + ".");
  }
  return true;
}

// Returns the next line without its line end. False means either the end of the data or a fault,
// and only failed() tells them apart.
bool DelimitedReader::readLine(std::string& line) {
  for (;;) {
    const std::size_t nl = buffer_.find('\n', at_);
    // Once the input has ended, a last line without a line end still counts as a line.
    if (nl != std::string::npos || ended_) {
      if (nl == std::string::npos && at_ >= buffer_.size()) return false;
      const std::size_t end = nl == std::string::npos ? buffer_.size() : nl;
      line.assign(buffer_, at_, end - at_);
      at_ = nl == std::string::npos ? buffer_.size() : nl + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++lineNumber_;
      return true;
    }
    // Tested before each further read, so input without line ends can't fill memory. lineNumber_
    // counts finished lines, hence the + 1 for the one in progress.
    if (buffer_.size() - at_ > kLongestRecord)
      return fail("Datoteka " + quotedName(path_) + ", red " + std::to_string(lineNumber_ + 1) +
                  " je predug za red tabele (više od " + megabytes(kLongestRecord) + ").");
    // Drops the lines already handed out, so that the buffer starts at the unfinished line and at_
    // must return to 0.
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    ssize_t n;
    // A read interrupted by a signal has failed in nothing and is repeated.
    do n = ::read(fd_, buffer_.data() + had, kChunk);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      const int e = errno;
      buffer_.resize(had);
      return fail("Datoteka " + quotedName(path_) + " ne može da se pročita: " + systemReason(e) + ".");
    }
    buffer_.resize(had + static_cast<std::size_t>(n));
    read_ += static_cast<std::uint64_t>(n);
    // No return here: the next turn of the loop hands out the remaining tail as the last line, or
    // reports the end.
    if (n == 0) ended_ = true;
    // Catches streams and files that grew after open() took their size. At most one chunk beyond
    // the limit is read before the refusal.
    if (read_ > limit_)
      return fail("Datoteka " + quotedName(path_) + " je prevelika; ovaj uvoz čita datoteke do " + megabytes(limit_) + ".");
    // Only the new bytes are searched; the older ones passed this test when they arrived.
    if (buffer_.find('\0', had) != std::string::npos)
      return fail("Datoteka " + quotedName(path_) + " nije tekst: u njoj je znak 0 (red " + std::to_string(lineNumber_ + 1) +
                  " ili dalje). Tabela se čita iz teksta, na primer iz CSV datoteke.");
  }
}

bool DelimitedReader::decode(std::string& text) {
  // The UTF-8 mark can stand only at the start of the file, so it is looked for in the first
  // record alone. It settles the encoding before any letter is seen.
  if (first_) {
    first_ = false;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
      text.erase(0, 3);
      encoding_ = Encoding::Utf8;
    }
  }
  // Once settled, the encoding holds to the end. A later record that happens to be valid UTF-8 is
  // still converted from code page 1250.
  if (encoding_ == Encoding::Cp1250) {
    text = fromCp1250(text);
    return true;
  }
  bool ascii = true;
  const bool utf8 = validUtf8(text, ascii);
  if (encoding_ == Encoding::Utf8) {
    if (utf8) return true;
    return fail("Datoteka " + quotedName(path_) + ", red " + std::to_string(line_) +
                ": tekst nije ispravan UTF-8, a raniji redovi jesu. Sačuvajte tabelu u jednom kodu.");
  }
  // The first letter outside ASCII tells the file's code.
  if (ascii) return true;
  // The deciding record may come late in the file, after many that were plain ASCII. Š written as
  // C5 A0 settles on UTF-8; as the single byte 8A it is no valid lead byte and settles on code
  // page 1250.
  encoding_ = utf8 ? Encoding::Utf8 : Encoding::Cp1250;
  if (!utf8) text = fromCp1250(text);
  return true;
}

bool DelimitedReader::readRecord() {
  std::string line;
  if (!readLine(line)) return false;
  // Kept at the first line of the record while lineNumber_ moves on through its further lines, so
  // messages name where the record starts.
  line_ = lineNumber_;
  record_ = std::move(line);
  // A quoted field may hold line ends: the record goes on while a quote is open.
  auto open = [](const std::string& r) {
    // An odd count means a quote is still open; a doubled quote adds two and changes nothing.
    std::size_t quotes = 0;
    for (char c : r) quotes += c == '"';
    return quotes % 2 == 1;
  };
  while (open(record_)) {
    if (!readLine(line)) {
      // A read fault already has its own message, which the one about unclosed quotes must not
      // replace.
      if (failed()) return false;
      return fail("Datoteka " + quotedName(path_) + ", red " + std::to_string(line_) +
                  ": navodnici otvoreni u tom redu nisu zatvoreni do kraja datoteke.");
    }
    record_ += "\n" + line;
    // readLine limits one line only. This limits the joined record, so that one stray quote
    // doesn't gather the rest of a large file into memory.
    if (record_.size() > kLongestRecord)
      return fail("Datoteka " + quotedName(path_) + ", red " + std::to_string(line_) +
                  ": navodnici otvoreni u tom redu nisu zatvoreni (red je predug).");
  }
  // Decoding can wait until the record is whole, because line ends and quotes are the same single
  // bytes in both encodings and never part of another letter.
  return decode(record_);
}

void DelimitedReader::split() {
  if (separator_) {
    splitRecord(record_, separator_, fields_, quoted_);
  } else {
    // Without a separator the record is one field and its quotes stay in place.
    fields_.assign(1, trim(record_));
    quoted_.assign(1, false);
  }
}

bool DelimitedReader::next() {
  // A fault is final: later calls keep returning false and the first message is kept.
  if (failed()) return false;
  while (readRecord()) {
    if (trim(record_).empty()) continue;
    split();
    return true;
  }
  return false;
}

void DelimitedReader::setSeparator(char separator) {
  separator_ = separator;
  // The current record was split with the former separator, so its fields would be out of date.
  // Before the first record there is nothing to split and the separator is only remembered.
  if (!record_.empty()) split();
}

char DelimitedReader::separatorFor(std::string_view record, std::size_t fields) {
  std::vector<std::string> f;
  std::vector<bool> q;
  for (char sep : kSeparators) {
    // A separator the record lacks would still yield one field and so match a request for one.
    if (countOutsideQuotes(record, sep) == 0) continue;
    splitRecord(record, sep, f, q);
    if (f.size() == fields) return sep;
  }
  // No split gave the wanted count. For 1,5;2 a request for two fields returns ';' above, while a
  // request for four ends here and also returns ';', the first kind found.
  for (char sep : kSeparators)
    if (countOutsideQuotes(record, sep) > 0) return sep;
  return 0;
}

bool DelimitedReader::findHeader(const std::vector<DelimitedColumn>& columns) {
  std::vector<std::vector<std::string>> names;  // each column's folded names
  for (const DelimitedColumn& c : columns) {
    std::vector<std::string> n{foldedName(c.name)};
    for (const std::string& a : c.aliases) n.push_back(foldedName(a));
    names.push_back(std::move(n));
  }
  auto list = [&](bool requiredOnly) {
    std::string s;
    for (const DelimitedColumn& c : columns)
      if (c.required || !requiredOnly) s += (s.empty() ? "" : ", ") + c.name;
    return s;
  };
  // The nearest miss so far, kept so that the message can name the line and the columns it lacks.
  std::size_t bestFound = 0;
  int bestLine = 0;
  std::string bestMissing;
  std::vector<std::string> f;
  std::vector<bool> q;
  // The limit is tested before next(), so no record beyond it is consumed. On success the header
  // stays the current record, and the caller's first next() gives the first data row.
  for (int seen = 0; seen < kHeaderRecords && next(); ++seen) {
    for (char sep : kSeparators) {
      splitRecord(record_, sep, f, q);
      std::vector<int> at(columns.size(), -1);
      std::string twice;
      for (std::size_t k = 0; k < f.size(); ++k) {
        const std::string folded = foldedName(f[k]);
        for (std::size_t c = 0; c < columns.size(); ++c) {
          bool match = false;
          for (const std::string& n : names[c]) match = match || n == folded;
          if (!match) continue;
          // The first place of a column is kept. A repeat is only noted here, because it is a
          // fault only if this record proves to be the header.
          if (at[c] >= 0 && twice.empty()) twice = columns[c].name;
          if (at[c] < 0) at[c] = static_cast<int>(k);
        }
      }
      std::size_t found = 0;
      std::string missing;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (at[c] >= 0) ++found;
        else if (columns[c].required) missing += (missing.empty() ? "" : ", ") + columns[c].name;
      }
      if (missing.empty()) {
        if (!twice.empty())
          return fail("Datoteka " + quotedName(path_) + ", red " + std::to_string(line_) + ": kolona " + twice +
                      " je navedena dva puta.");
        separator_ = sep;
        header_ = f;
        // Indexed by the caller's columns, with the file's positions as values. Looking for Konto,
        // Naziv in a file headed Naziv;Konto stores 1, 0, so value(0) reads field(1).
        columns_ = at;
        return true;
      }
      // Strictly greater, so among equal misses the earliest line and the first separator tried
      // are reported.
      if (found > bestFound) {
        bestFound = found;
        bestLine = line_;
        bestMissing = missing;
      }
    }
  }
  if (failed()) return false;
  if (bestFound > 0)
    return fail("Datoteka " + quotedName(path_) + ", red " + std::to_string(bestLine) +
                ": u redu sa nazivima kolona nema kolona " + bestMissing + " (traže se " + list(true) + ").");
  return fail("Datoteka " + quotedName(path_) + " nema red sa nazivima kolona: prvi red tabele treba da navede kolone " +
              list(true) + " (" + list(false) + ", bilo kojim redom).");
}

// Before findHeader succeeds columns_ is empty, so each index gives -1 and value() gives an empty
// text.
int DelimitedReader::columnOf(std::size_t i) const { return i < columns_.size() ? columns_[i] : -1; }

std::string DelimitedReader::value(std::size_t i) const {
  const int c = columnOf(i);
  return c < 0 ? std::string() : field(static_cast<std::size_t>(c));
}

std::string DelimitedReader::columnName(std::size_t field) const {
  return field < header_.size() ? header_[field] : std::string();
}

// Takes the position in the file, as field() does, and not the index of a column looked for; pass
// columnOf(i) for the latter once it is known not to be -1. The printed number counts from 1.
std::string DelimitedReader::where(std::size_t field) const {
  std::string s = "red " + std::to_string(line_) + ", kolona " + std::to_string(field + 1);
  const std::string n = columnName(field);
  if (!n.empty()) s += " (" + n + ")";
  return s;
}

}  // namespace fw
