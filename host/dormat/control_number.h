// The control numbers of the values the books carry: the two last digits of an account and the
// two first digits of a reference number under model 97, both by ISO 7064 MOD 97-10, as a bank
// checks them; the last digit of a firm's tax number (PIB) by ISO 7064 MOD 11-10, as the tax office
// gives it; and the eight digits of a registration number (matični broj).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dormat {

enum class Checked {
  // An account as bank code, account number and control number: "160-245588-51" (3, up to 13 and
  // 2 digits, the middle padded with zeros to 13) or the same 18 digits without dashes. The
  // control number is 98 - (the first 16 digits x 100 mod 97).
  Account,
  // A reference number ("poziv na broj") under model 97: its two leading digits are the control
  // number of the rest, by the same rule. Letters count as 10 (A) to 35 (Z), any case; dashes and
  // blanks do not count.
  Model97Reference,
  // A tax number (PIB): nine digits, the ninth the control digit of the first eight by ISO 7064
  // MOD 11-10 (104052135).
  TaxNumber,
  // A registration number (matični broj) of a firm: eight digits.
  RegistrationNumber,
};

// Why the value fails its control number, as a Serbian sentence the user reads, or nothing when
// it passes. A blank value passes: whether one is needed is not this check's to say.
std::optional<std::string> controlNumberFault(Checked what, std::string_view value);

// A reference number under model 97 for `body` (digits, letters A-Z and dashes): its two control
// digits in front of it ("794" gives "44794"; dashes are kept and do not count).
// None for a body that is empty or holds another character.
std::optional<std::string> model97Reference(std::string_view body);

}  // namespace dormat
