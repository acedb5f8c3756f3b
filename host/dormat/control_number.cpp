// The account and model 97 control numbers, by the simplified procedure of ISO 7064 MOD 97-10:
// append two zeros, divide by 97, subtract the remainder from 98; the tax number's by the
// recursive procedure of ISO 7064 MOD 11-10.
#include "host/dormat/control_number.h"

#include <algorithm>
#include <cstdio>

namespace dormat {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && isBlank(s[a])) ++a;
  while (b > a && isBlank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// 98 - (digits x 100 mod 97), the remainder taken digit by digit so any length fits.
int controlOf(std::string_view digits) {
  int rest = 0;
  for (char c : digits) rest = (rest * 10 + (c - '0')) % 97;
  return 98 - (rest * 100) % 97;
}

std::string twoDigits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

std::string quoted(const std::string& s) { return "„" + s + "“"; }

std::optional<std::string> accountFault(const std::string& account) {
  // bank - middle - control, or 18 digits; the parts as views of the account.
  std::string_view a(account), bank, middle, control;
  const std::size_t d1 = a.find('-');
  if (d1 == std::string_view::npos) {
    if (a.size() == 18) {
      bank = a.substr(0, 3);
      middle = a.substr(3, 13);
      control = a.substr(16);
    }
  } else {
    const std::size_t d2 = a.find('-', d1 + 1);
    if (d2 != std::string_view::npos && a.find('-', d2 + 1) == std::string_view::npos) {
      bank = a.substr(0, d1);
      middle = a.substr(d1 + 1, d2 - d1 - 1);
      control = a.substr(d2 + 1);
    }
  }
  auto digitsOnly = [](std::string_view s) {
    for (char c : s)
      if (!isDigit(c)) return false;
    return true;
  };
  if (bank.size() != 3 || middle.empty() || middle.size() > 13 || control.size() != 2 || !digitsOnly(bank) ||
      !digitsOnly(middle) || !digitsOnly(control))
    return "Račun " + quoted(account) +
           " nije u obliku banka-račun-kontrolni broj (3 cifre, do 13 cifara i 2 cifre, na primer "
           "160-0000000123456-78).";
  // bank, the middle part padded with zeros to 13 digits: 16 digits
  char digits[16];
  std::copy(bank.begin(), bank.end(), digits);
  std::fill(digits + 3, digits + 16 - middle.size(), '0');
  std::copy(middle.begin(), middle.end(), digits + 16 - middle.size());
  const int expected = controlOf(std::string_view(digits, sizeof digits));
  if (expected != (control[0] - '0') * 10 + (control[1] - '0'))
    return "Kontrolni broj računa " + quoted(account) + " nije ispravan: po banci i broju računa treba da bude " +
           twoDigits(expected) + ".";
  return std::nullopt;
}

std::optional<std::string> referenceFault(const std::string& reference) {
  std::string digits;  // the reference as the number the control is computed over
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const char c = reference[i];
    if (isBlank(c) || c == '-') continue;
    if (isDigit(c)) {
      digits += c;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      if (digits.size() < 2)  // a letter where the control number stands
        return "Poziv na broj " + quoted(reference) + " po modelu 97 počinje dvocifrenim kontrolnim brojem.";
      digits += std::to_string((c >= 'a' ? c - 'a' : c - 'A') + 10);
    } else {
      // The whole character, also when it takes several bytes.
      std::size_t n = 1;
      while (i + n < reference.size() && (static_cast<unsigned char>(reference[i + n]) & 0xC0) == 0x80) ++n;
      return "Poziv na broj " + quoted(reference) + " sadrži znak " + quoted(reference.substr(i, n)) +
             ", a po modelu 97 dozvoljena su samo slova A-Z, cifre i crtice.";
    }
  }
  if (digits.size() < 3)
    return "Poziv na broj " + quoted(reference) + " po modelu 97 ima dvocifreni kontrolni broj i bar još jedan znak.";
  const int expected = controlOf(digits.substr(2));
  if (expected != std::stoi(digits.substr(0, 2)))
    return "Kontrolni broj poziva na broj " + quoted(reference) + " po modelu 97 nije ispravan: treba da bude " +
           twoDigits(expected) + ".";
  return std::nullopt;
}

// The ninth digit of a tax number: p starts at 10; for each digit, s = (digit + p) mod 10, 10 for
// 0, and p = 2s mod 11; the control digit is (11 - p) mod 10.
int taxControlOf(std::string_view eightDigits) {
  int p = 10;
  for (char c : eightDigits) {
    int s = (c - '0' + p) % 10;
    if (s == 0) s = 10;
    p = (2 * s) % 11;
  }
  return (11 - p) % 10;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

std::optional<std::string> taxNumberFault(const std::string& pib) {
  if (pib.size() != 9 || !allDigits(pib)) return "PIB " + quoted(pib) + " nema devet cifara.";
  const int expected = taxControlOf(std::string_view(pib).substr(0, 8));
  if (expected != pib[8] - '0')
    return "Kontrolna cifra PIB-a " + quoted(pib) + " nije ispravna: po prvih osam cifara treba da bude " +
           std::to_string(expected) + ".";
  return std::nullopt;
}

std::optional<std::string> registrationNumberFault(const std::string& mb) {
  if (mb.size() != 8 || !allDigits(mb)) return "Matični broj " + quoted(mb) + " nema osam cifara.";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> controlNumberFault(Checked what, std::string_view value) {
  const std::string v = trimmed(value);
  if (v.empty()) return std::nullopt;
  switch (what) {
    case Checked::Account: return accountFault(v);
    case Checked::Model97Reference: return referenceFault(v);
    case Checked::TaxNumber: return taxNumberFault(v);
    case Checked::RegistrationNumber: return registrationNumberFault(v);
  }
  return std::nullopt;
}

std::optional<std::string> model97Reference(std::string_view body) {
  const std::string b = trimmed(body);
  std::string digits;  // the body as the number its control is computed over
  for (char c : b) {
    if (c == '-') continue;
    if (isDigit(c)) digits += c;
    else if (c >= 'A' && c <= 'Z') digits += std::to_string(c - 'A' + 10);
    else if (c >= 'a' && c <= 'z') digits += std::to_string(c - 'a' + 10);
    else return std::nullopt;
  }
  if (digits.empty()) return std::nullopt;
  return twoDigits(controlOf(digits)) + b;
}

}  // namespace dormat
