// The control numbers a bank checks on a payment order: the two last digits of an account and the
// two first digits of a reference number under model 97, both by ISO 7064 MOD 97-10.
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
};

// Why the value fails its control number, as a Serbian sentence the user reads, or nothing when
// it passes. A blank value passes: whether one is needed is not this check's to say.
std::optional<std::string> controlNumberFault(Checked what, std::string_view value);

}  // namespace dormat
