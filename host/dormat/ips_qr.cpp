// The IPS QR text of a payment, checked against what the standard allows, and its QR code.
#include "host/dormat/ips_qr.h"

#include <qrencode.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "framework/core/text.h"

namespace dormat {

namespace {

constexpr unsigned kEciUtf8 = 26;  // the ECI assignment number of UTF-8

// Longest contents of the tags, in characters (a line break counts two).
constexpr std::size_t kNameMax = 70, kPayerMax = 70, kPurposeMax = 35, kReferenceMax = 23;
constexpr std::int64_t kMaxCents = 99999999999999;  // 999.999.999.999,99

// The code's characters besides letters, digits and the space.
constexpr std::u32string_view kSpecials = U"!(/@}):[~#*;]$+<^%,=_\"&->`.?{'";
constexpr std::u32string_view kSerbianLetters = U"ČĆŽŠĐčćžšđ";

// The lead byte alone sets how many bytes make a character, and the following bytes add six bits
// each: “č”, bytes C4 8D, gives 4 << 6 | 0x0D = U+010D. A lone continuation byte is taken as a
// character of its own, so 8D becomes U+008D, which allowed() refuses.
std::u32string decode(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out += cp;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Turns decode()'s code points back to UTF-8, from one to four bytes by their size: U+010D gives
// C0 | 4 and 80 | 0D, the bytes C4 8D.
std::string encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The vertical bar that separates the tags is in none of the sets, and neither is a line break, so
// a field's contents cannot start a tag of their own; the only line break in a code comes from
// twoLines(), which adds it after this test.
bool allowed(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U' ' ||
         kSpecials.find(c) != std::u32string_view::npos || kSerbianLetters.find(c) != std::u32string_view::npos;
}

// Typographic quotes, apostrophes and dashes stand in the code as their plain forms.
char32_t plain(char32_t c) {
  switch (c) {
    case U'„': case U'“': case U'”': case U'«': case U'»':
      return U'"';
    case U'‚': case U'‘': case U'’':
      return U'\'';
    case U'–': case U'—':
      return U'-';
    case U'\u00A0':
      return U' ';
    default:
      return c;
  }
}

// One field's text as the code carries it; false, with the reason, for a character it does not take.
bool clean(std::string_view in, const char* what, std::u32string& out, std::string& reason) {
  // On a refusal `out` holds the part before the bad character, so a caller uses it only after
  // true.
  out.clear();
  for (char32_t c : decode(fw::trim(in))) {
    c = plain(c);
    if (!allowed(c)) {
      reason = "znak „" + encode(std::u32string(1, c)) + "“ u polju " + what + " nije dozvoljen u IPS QR kodu";
      return false;
    }
    out += c;
  }
  return true;
}

// Name and place on two lines (CR LF), either of them alone when the other is empty.
bool twoLines(std::string_view name, std::string_view place, const char* nameWhat, const char* placeWhat,
              std::u32string& out, std::string& reason) {
  std::u32string a, b;
  if (!clean(name, nameWhat, a, reason) || !clean(place, placeWhat, b, reason)) return false;
  // CR LF counts in the length limit: a name of 40 characters and a place of 28 make 70, which
  // just fits.
  out = a.empty() || b.empty() ? a + b : a + U"\r\n" + b;
  return true;
}

// The remainder is taken digit by digit and stays below 97, so a number of any length cannot
// overflow; a long reference gets here before its length is checked. Takes digits only, which the
// callers test first.
std::int64_t mod97(std::string_view digits) {
  std::int64_t rest = 0;
  for (char d : digits) rest = (rest * 10 + (d - '0')) % 97;
  return rest;
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string count(std::size_t n) { return fw::counted(static_cast<long long>(n), "znak", "znaka", "znakova"); }

}  // namespace

std::optional<std::string> accountDigits(std::string_view account) {
  const std::string a = fw::trim(account);
  std::string digits;
  if (a.size() == 18 && allDigits(a)) {
    digits = a;
  } else {
    // Splits at the first and the last hyphen: with just one hyphen they coincide and the account
    // is refused, and a further hyphen stays inside `number`, where allDigits() refuses it.
    const auto first = a.find('-'), last = a.rfind('-');
    if (first == std::string::npos || first == last) return std::nullopt;
    const std::string bank = a.substr(0, first), number = a.substr(first + 1, last - first - 1),
                      control = a.substr(last + 1);
    if (bank.size() != 3 || control.size() != 2 || number.empty() || number.size() > 13 || !allDigits(bank) ||
        !allDigits(number) || !allDigits(control))
      return std::nullopt;
    // The middle part is filled to 13 digits: 170-3000456-52 becomes 170 0000003000456 52, whose
    // remainder by 97 is 1, as the test below wants.
    digits = bank + std::string(13 - number.size(), '0') + number + control;
  }
  if (mod97(digits) != 1) return std::nullopt;
  return digits;
}

IpsText ipsText(const IpsPayment& v) {
  IpsText out;
  // Clears the text along with setting the reason, so a result carries one or the other, never
  // both.
  auto refuse = [&](std::string reason) {
    out.text.clear();
    out.reason = std::move(reason);
    return out;
  };

  const std::string account = fw::trim(v.receiverAccount);
  const std::optional<std::string> r = accountDigits(account);
  if (!r) return refuse("račun primaoca „" + account + "“ nije ispravan (kontrolni broj ili oblik banka-račun-kontrola)");

  std::u32string name, payer, purpose;
  std::string reason;
  if (!twoLines(v.receiverName, v.receiverPlace, "naziv primaoca", "mesto primaoca", name, reason)) return refuse(reason);
  // Tested apart because twoLines() accepts a place without a name.
  if (fw::trim(v.receiverName).empty()) return refuse("nalog nema naziv primaoca");
  if (name.size() > kNameMax) return refuse("naziv i mesto primaoca imaju " + count(name.size()) + ", a kod prima najviše 70");

  const std::string currency = fw::upper(fw::trim(v.currency));
  if (!currency.empty() && currency != "RSD") return refuse("valuta naloga je " + currency + ", a IPS QR kod je samo za dinare");
  // Comes before the rounding, as llround() gives no defined result for NaN or infinity.
  if (!std::isfinite(v.amount)) return refuse("iznos nije broj");
  // The limits are tested on the rounded cents: 0.004 becomes 0 and is refused, while 1234.5
  // becomes 123450 and prints as RSD1234,50.
  const std::int64_t cents = std::llround(v.amount * 100);
  if (cents <= 0) return refuse("iznos mora biti veći od nule");
  if (cents > kMaxCents) return refuse("iznos je veći od 999.999.999.999,99");
  char amount[32];
  std::snprintf(amount, sizeof amount, "RSD%lld,%02lld", static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));

  if (!twoLines(v.payerName, v.payerPlace, "naziv platioca", "mesto platioca", payer, reason)) return refuse(reason);
  if (payer.size() > kPayerMax) return refuse("naziv i mesto platioca imaju " + count(payer.size()) + ", a kod prima najviše 70");

  if (v.paymentCode < 100 || v.paymentCode > 299) {
    if (v.paymentCode == 0) return refuse("nalog nema šifru plaćanja");
    return refuse("šifra plaćanja " + std::to_string(v.paymentCode) + " nije trocifrena šifra koja počinje sa 1 ili 2");
  }

  if (!clean(v.purpose, "svrha plaćanja", purpose, reason)) return refuse(reason);
  if (purpose.size() > kPurposeMax)
    return refuse("svrha plaćanja ima " + count(purpose.size()) + ", a kod prima najviše 35");

  std::string ro;
  std::string reference = fw::trim(v.reference);
  if (!reference.empty()) {
    if (v.model < 0 || v.model > 99) return refuse("model " + std::to_string(v.model) + " nije dvocifren");
    if (v.model == 97) {
      std::string digits;
      for (char c : reference)
        if (c != '-' && c != ' ') digits += c;
      if (!allDigits(digits) || digits.size() < 3)
        return refuse("poziv na broj „" + reference + "“ po modelu 97 sme da ima samo cifre i crtice");
      // The first two digits are the control number and move to the end for the test: 82-1234
      // becomes 821234, then 123482, which leaves 1 by 97. Hence the three digits required above,
      // two for control and at least one of content.
      if (mod97(digits.substr(2) + digits.substr(0, 2)) != 1)
        return refuse("poziv na broj „" + reference + "“ ne prolazi kontrolu po modelu 97");
      // Goes into the code without hyphens and blanks, so the length limit below counts digits
      // alone; other models keep their hyphens, which count.
      reference = digits;
    } else {
      for (char c : reference)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'))
          return refuse("poziv na broj „" + reference + "“ sme da ima samo cifre, slova i crtice");
    }
    if (reference.size() > kReferenceMax)
      return refuse("poziv na broj ima " + count(reference.size()) + ", a kod prima najviše 23");
    char model[8];
    std::snprintf(model, sizeof model, "%02d", static_cast<int>(v.model));
    ro = std::string(model) + reference;
  }

  char sf[8];
  std::snprintf(sf, sizeof sf, "%03d", static_cast<int>(v.paymentCode));
  out.text = "K:PR|V:01|C:1|R:" + *r + "|N:" + encode(name) + "|I:" + amount;
  if (!payer.empty()) out.text += "|P:" + encode(payer);
  out.text += std::string("|SF:") + sf;
  if (!purpose.empty()) out.text += "|S:" + encode(purpose);
  if (!ro.empty()) out.text += "|RO:" + ro;
  return out;
}

namespace {

// The text in byte mode behind an ECI marker that names it UTF-8 (ECI 26), so a reader does not
// take its Serbian letters for Latin-1; without the marker where the library refuses it.
QRcode* encoded(std::string_view text) {
  std::unique_ptr<QRinput, void (*)(QRinput*)> input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
  // The marker has to go in before the data, since it applies to what follows it.
  if (input && QRinput_appendECIheader(input.get(), kEciUtf8) == 0 &&
      QRinput_append(input.get(), QR_MODE_8, static_cast<int>(text.size()),
                     reinterpret_cast<const unsigned char*>(text.data())) == 0)
    if (QRcode* code = QRcode_encodeInput(input.get())) return code;
  // The library wants a zero-terminated string, which a string_view does not promise, hence the
  // copy.
  const std::string s(text);
  return QRcode_encodeString(s.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
}

}  // namespace

std::optional<fw::report::Matrix> qrCode(std::string_view text) {
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(encoded(text), &QRcode_free);
  if (!code || code->width <= 0) return std::nullopt;
  fw::report::Matrix m;
  m.size = code->width;
  m.margin = 4;
  m.dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
  // Only the lowest bit of a module's byte tells dark from light; the others describe its role in
  // the symbol.
  for (std::size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = code->data[i] & 1;
  return m;
}

}  // namespace dormat
