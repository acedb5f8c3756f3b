// Composition of the e-bank import lines. Each field's characters go straight into the line's one
// buffer as code page 1250 bytes, cut and padded to the field's width. An order that fails a
// check is composed once more field by field in characters, converted on their own, which names
// the field and the character that made it fail.
#include "payorders/ebank_lines.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "framework/core/picture.h"
#include "framework/core/text.h"

namespace pavren {
namespace {

constexpr double kWholeLimit = 100'000'000'000.0;  // the whole part takes 11 positions

const char* const kNoDash = "Račun primaoca nema crticu između broja računa i kontrolnog broja.";
const char* const kNoBankDash =
    "Račun primaoca nema crticu posle trocifrene oznake banke (upisuje se kao 160-245588-27), pa bi u datoteku "
    "otišao drugi račun.";
const char* const kBlank = "Nalog nema račun primaoca.";
const char* const kTooLong = "Broj računa primaoca je duži od 13 cifara.";
const char* const kNegative = "Iznos ne sme biti negativan.";
const char* const kTooLarge = "Iznos je prevelik za nalog (najviše 99.999.999.999,99).";
const char* const kNotANumber = "Iznos nije ispravan broj.";
const char* const kControl = "Red naloga bi sadržao kontrolni znak, pa bi se raspao na više redova.";

// A field whose text has a character outside code page 1250.
struct FieldError {
  std::string reason;
};

// Leading blanks removed, then cut or blank-padded to the width.
std::string leftJustified(std::string_view s, std::size_t width) {
  return fw::padRight(fw::trimLeft(s), width);
}

std::string digits(long long n) { return std::to_string(n); }

std::string zeroPadded(long long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, n);
  return buf;
}

// The line under construction: pieces are appended in characters and converted at once.
class Line {
 public:
  // written: the field's text as it goes into the line; label and stored: the record's field,
  // for the reason when it holds a control character (anywhere, written or not) or a character
  // is outside the code page.
  void add(const std::string& written, std::string_view label = {}, std::string_view stored = {}) {
    if (!label.empty())
      if (const auto control = fw::firstControlCharacter(stored))
        throw FieldError{std::string(label) + ": " + control->message() + "."};
    try {
      bytes_ += fw::toCp1250(written);
    } catch (const fw::Cp1250Error& e) {
      // The position is told within the stored field, where the user will look for it; every
      // written character comes from it, so its first offending character is there too.
      std::string message = e.message();
      try {
        fw::toCp1250(stored);
      } catch (const fw::Cp1250Error& inStored) {
        message = inStored.message();
      }
      throw FieldError{std::string(label) + ": " + message};
    }
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

std::string exportDateText(fw::DayNumber exportDate) {
  const fw::CivilDate d = fw::dateFromDay(exportDate);
  if (d.year < 2000 || d.year > 2099)
    throw std::invalid_argument("Datum izvoza mora biti između 1.1.2000. i 31.12.2099.");
  return zeroPadded(d.day, 2) + zeroPadded(d.month, 2) + zeroPadded(d.year - 2000, 2);
}

}  // namespace

NormalisedAccount normaliseAccount(std::string_view racunp) {
  // Byte offsets of characters 1..24 (from 0), enough for every position the rule looks at.
  std::size_t at[25];
  at[0] = 0;
  const std::size_t ascii = fw::asciiPrefix(racunp.substr(0, 24));  // most accounts are ASCII
  for (std::size_t p = 1; p < 25; ++p) {
    const std::size_t here = at[p - 1];
    at[p] = here >= racunp.size() ? here : here < ascii ? here + 1 : here + fw::charOffset(racunp.substr(here), 1);
  }
  auto range = [&](std::size_t from, std::size_t to) {  // characters from..to, 1-based
    return racunp.substr(at[from - 1], at[to] - at[from - 1]);
  };
  auto isDash = [&](std::size_t p) { return at[p] == at[p - 1] + 1 && racunp[at[p - 1]] == '-'; };
  std::size_t n = 0;  // 1-based position of the dash
  for (std::size_t p = 5; p <= 22 && at[p - 1] < racunp.size(); ++p) {
    if (isDash(p)) {
      n = p;
      break;
    }
  }
  if (n == 0) {
    const bool blank = fw::trim(racunp).empty();
    return {blank ? NormalisedAccount::Kind::Blank : NormalisedAccount::Kind::NoDash, {}};
  }
  if (n > 18) return {NormalisedAccount::Kind::TooLong, {}};
  if (!isDash(4)) return {NormalisedAccount::Kind::NoBankDash, {}};
  std::string text(range(1, 3));
  text.append(18 - n, '0');
  text += range(5, n - 1);
  text += range(n + 1, n + 2);
  return {NormalisedAccount::Kind::Normalised, std::move(text)};
}

// The number formatting rounds the shortest decimal text that reads back as the amount, which
// lies within half a step between doubles of it. Below 10^11 that step is under a thousandth:
// when the nearest thousandths k / 1000 read back as the amount (a correctly rounded division, as
// reading its text is), that text is k / 1000 and its cents, rounded half up, are (k + 5) / 10.
// An amount farther from a half cent than a step rounds as its text does, to the nearest cent;
// 100 * amount is taken exactly as p + err. The rest take the formatting's own round.
namespace {
std::optional<std::int64_t> centsOfTheText(double amount) {
  if (!(amount >= 0 && amount < kWholeLimit)) return std::nullopt;
  const double thousandths = std::nearbyint(amount * 1000.0);
  if (thousandths / 1000.0 == amount) return (static_cast<std::int64_t>(thousandths) + 5) / 10;
  const double p = amount * 100.0, err = std::fma(amount, 100.0, -p), whole = std::floor(p);
  const double fromHalf = (p - whole - 0.5) + err;  // p - whole - 0.5 is exact
  if (std::fabs(fromHalf) <= amount * 0x1p-44) return std::nullopt;  // 100 steps of the amount's
  return static_cast<std::int64_t>(whole) + (fromHalf > 0 ? 1 : 0);
}
}  // namespace

SplitAmount splitAmount(double amount) {
  const std::optional<std::int64_t> fast = centsOfTheText(amount);
  const std::int64_t cents = fast ? *fast : fw::roundedUnits(amount, 2).value_or(0);
  return SplitAmount{cents / 100, static_cast<int>(cents % 100)};
}

namespace {

// The line composed field by field in characters, each converted on its own: the reason of an
// order that cannot make a sound line names its field and character. The bytes of a sound line
// are those LineComposer writes.
ComposedLine composeByFields(EbankFormat format, const dormat::VirmaniRecord& v, const std::string& date) {
  ComposedLine out;
  auto leaveOut = [&](std::string reason) {
    out.ok = false;
    out.bytes.clear();
    out.why = LeftOut{v.RB, v.P1.str(), v.RACUNP.str(), std::move(reason)};
    return out;
  };

  const NormalisedAccount account = normaliseAccount(v.RACUNP.str());
  if (account.kind == NormalisedAccount::Kind::Blank) return leaveOut(kBlank);
  if (account.kind == NormalisedAccount::Kind::NoBankDash) return leaveOut(kNoBankDash);
  if (account.kind == NormalisedAccount::Kind::TooLong) return leaveOut(kTooLong);
  if (account.kind == NormalisedAccount::Kind::NoDash && format == EbankFormat::Office)
    return leaveOut(kNoDash);

  if (std::isnan(v.IZNOS)) return leaveOut(kNotANumber);
  if (v.IZNOS < 0) return leaveOut(kNegative);
  if (v.IZNOS >= kWholeLimit) return leaveOut(kTooLarge);  // also infinity
  const SplitAmount amount = splitAmount(v.IZNOS);
  if (static_cast<double>(amount.whole) >= kWholeLimit) return leaveOut(kTooLarge);
  const std::string hundredths = zeroPadded(amount.hundredths, 2);

  const std::string sh = digits(v.SH);
  const std::string mo = digits(v.MO);
  const std::string accountLabel = "Račun primaoca";

  Line line;
  try {
    if (format == EbankFormat::Halcom) {
      line.add(account.kind == NormalisedAccount::Kind::Normalised
                   ? fw::padRight(account.text, 18)
                   : leftJustified(fw::firstChars(v.RACUNP.str(), 18), 18),
               accountLabel, v.RACUNP.str());
      line.add(leftJustified(v.P1.str(), 35), "Naziv primaoca", v.P1.str());
      line.add(leftJustified(fw::firstChars(v.P3.str(), 10), 10), "Mesto primaoca", v.P3.str());
      line.add("0" + std::string(25, ' '));
      line.add(leftJustified(v.S1.str(), 36), "Svrha plaćanja", v.S1.str());
      line.add("00000 2");
      line.add(leftJustified(fw::substrChars(sh, 2, 2), 2) + "  ");
      line.add(zeroPadded(amount.whole, 11) + hundredths);
      line.add(leftJustified(fw::firstChars(mo, 2), 2));
      line.add(leftJustified(fw::firstChars(v.POZIVO.str(), 23), 23), "Poziv na broj odobrenja",
               v.POZIVO.str());
      line.add(date + "01");
      line.add("\r\n");  // position 183, the line's own carriage return, and the line feed
    } else {
      line.add(fw::padRight(account.text, 18), accountLabel, v.RACUNP.str());
      line.add(fw::padRight(v.P1.str(), 35), "Naziv primaoca", v.P1.str());
      line.add(fw::padRight(v.P3.str(), 20), "Mesto primaoca", v.P3.str());
      line.add(std::string(23, ' '));
      line.add(fw::padRight(sh, 3));
      line.add(fw::padRight(v.S1.str(), 35), "Svrha plaćanja", v.S1.str());
      line.add(fw::padLeft(digits(amount.whole), 11) + hundredths);
      line.add(fw::padRight(mo, 2));
      line.add(fw::padRight(fw::firstChars(v.POZIVO.str(), 20), 20), "Poziv na broj odobrenja",
               v.POZIVO.str());
      line.add(std::string(9, ' ') + "31\r\n");
    }
  } catch (const FieldError& e) {
    return leaveOut(e.reason);
  }
  // Whatever a field held, the line is one line: no control character before its own end.
  std::string bytes = line.take();
  if (fw::firstControlCharacter(std::string_view(bytes).substr(0, bytes.size() - 2)))
    return leaveOut(kControl);
  out.ok = true;
  out.bytes = std::move(bytes);
  return out;
}

// A control character anywhere (a code below 32, or 127); where it stands is for the message only.
// Eight bytes at a time: a byte below 32 leaves its high bit set in (w - 0x20...) & ~w, and 127
// is a zero byte of w ^ 0x7F...; neither sets a bit for any other byte.
bool hasControl(std::string_view s) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (std::uint64_t w; i + 8 <= s.size(); i += 8) {
    std::memcpy(&w, s.data() + i, 8);
    const std::uint64_t del = w ^ (0x7F * kOnes);
    if ((((w - 0x20 * kOnes) & ~w) | ((del - kOnes) & ~del)) & kHigh) return true;
  }
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The first `cut` characters of a text, as a view into it.
std::string_view first(std::string_view s, std::size_t cut) { return s.substr(0, fw::charOffset(s, cut)); }

std::string_view trimmedLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return s.substr(i);
}

// The decimal digits of a whole number (a minus first), into `out`; their count.
int decimalInto(char* out, long long n) {
  char r[24];
  int k = 0;
  unsigned long long u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  do {
    r[k++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  int len = 0;
  if (n < 0) out[len++] = '-';
  while (k) out[len++] = r[--k];
  return len;
}

// As printf's "%0*lld" for a number from 0 to below 10^width: its digits, zeros in front.
void zeroPaddedInto(std::string& out, long long n, int width) {
  char d[24];
  auto u = static_cast<unsigned long long>(n);
  for (int k = width - 1; k >= 0; --k, u /= 10) d[k] = static_cast<char>('0' + u % 10);
  out.append(d, static_cast<std::size_t>(width));
}

}  // namespace

LineComposer::LineComposer(EbankFormat format, fw::DayNumber exportDate)
    : format_(format), date_(exportDateText(exportDate)) {}

bool LineComposer::compose(const dormat::VirmaniRecord& v, std::string& bytes, LeftOut& why) {
  if (!composeFast(v, bytes)) {
    // Something fails a check: the composition field by field says what, in the user's words.
    ComposedLine slow = composeByFields(format_, v, date_);
    if (slow.ok) {
      bytes = std::move(slow.bytes);
      const SplitAmount amount = splitAmount(v.IZNOS);
      cents_ = amount.whole * 100 + amount.hundredths;
      return true;
    }
    why = std::move(slow.why);
    bytes.clear();
    return false;
  }
  return true;
}

// The line straight into one buffer; false at the first check that fails.
bool LineComposer::composeFast(const dormat::VirmaniRecord& v, std::string& l) {
  l.clear();
  const std::string& racunp = v.RACUNP.str();
  const NormalisedAccount account = normaliseAccount(racunp);
  if (account.kind == NormalisedAccount::Kind::TooLong || account.kind == NormalisedAccount::Kind::NoBankDash ||
      account.kind == NormalisedAccount::Kind::Blank)
    return false;
  if (account.kind == NormalisedAccount::Kind::NoDash && format_ == EbankFormat::Office) return false;
  if (std::isnan(v.IZNOS) || v.IZNOS < 0 || v.IZNOS >= kWholeLimit) return false;
  const SplitAmount amount = splitAmount(v.IZNOS);
  if (static_cast<double>(amount.whole) >= kWholeLimit) return false;
  cents_ = amount.whole * 100 + amount.hundredths;
  // A control character anywhere in a written field, as stored, fails it.
  for (const std::string* f : {&racunp, &v.P1.str(), &v.P3.str(), &v.S1.str(), &v.POZIVO.str()})
    if (hasControl(*f)) return false;
  char digits[24];
  if (format_ == EbankFormat::Halcom) {
    const bool ok =
        (account.kind == NormalisedAccount::Kind::Normalised
             ? fw::appendCp1250(l, account.text, 18)
             : fw::appendCp1250(l, trimmedLeft(first(racunp, 18)), 18)) &&
        fw::appendCp1250(l, trimmedLeft(v.P1.str()), 35) && fw::appendCp1250(l, trimmedLeft(first(v.P3.str(), 10)), 10);
    if (!ok) return false;
    l += '0';
    l.append(25, ' ');
    if (!fw::appendCp1250(l, trimmedLeft(v.S1.str()), 36)) return false;
    l += "00000 2";
    // Characters 2 and 3 of the payment code, then the first two of the model, as the digits read.
    char sh[24], mo[24];
    const int shLen = decimalInto(sh, v.SH), moLen = decimalInto(mo, v.MO);
    fw::appendCp1250(l, trimmedLeft(std::string_view(sh, static_cast<std::size_t>(shLen)).substr(shLen > 1 ? 1 : shLen, 2)), 2);
    l += "  ";
    zeroPaddedInto(l, amount.whole, 11);
    zeroPaddedInto(l, amount.hundredths, 2);
    fw::appendCp1250(l, trimmedLeft(std::string_view(mo, static_cast<std::size_t>(moLen)).substr(0, 2)), 2);
    if (!fw::appendCp1250(l, trimmedLeft(first(v.POZIVO.str(), 23)), 23)) return false;
    l += date_;
    l += "01\r\n";
  } else {
    const bool ok = fw::appendCp1250(l, account.text, 18) && fw::appendCp1250(l, v.P1.str(), 35) &&
                    fw::appendCp1250(l, v.P3.str(), 20);
    if (!ok) return false;
    l.append(23, ' ');
    const int len = decimalInto(digits, v.SH);
    fw::appendCp1250(l, std::string_view(digits, static_cast<std::size_t>(len)), 3);
    if (!fw::appendCp1250(l, v.S1.str(), 35)) return false;
    const int whole = decimalInto(digits, amount.whole);
    fw::appendCp1250(l, std::string_view(digits, static_cast<std::size_t>(whole)), 11, fw::PadSide::Left);
    zeroPaddedInto(l, amount.hundredths, 2);
    const int mo = decimalInto(digits, v.MO);
    fw::appendCp1250(l, std::string_view(digits, static_cast<std::size_t>(mo)), 2);
    if (!fw::appendCp1250(l, first(v.POZIVO.str(), 20), 20)) return false;
    l.append(9, ' ');
    l += "31\r\n";
  }
  // Whatever a field held, the line is one line: no control character before its own end.
  return !hasControl(std::string_view(l).substr(0, l.size() - 2));
}

ComposedLine composeLine(EbankFormat format, const dormat::VirmaniRecord& v, fw::DayNumber exportDate) {
  LineComposer c(format, exportDate);
  ComposedLine out;
  out.ok = c.compose(v, out.bytes, out.why);
  return out;
}

}  // namespace pavren
