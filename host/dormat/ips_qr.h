// The IPS QR code of a payment: the text a mobile banking app reads from a printed order or a
// debit note (the central bank's tags for a transfer, in UTF-8) and its modules, encoded by
// libqrencode. Both modules print it, so it lives below both.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/report/reportmanager.h"

namespace dormat {

// What a payment's code carries, in the words of a payment order: the receiver (its account, name
// and place), the payer (name and place), the amount in dinars, the payment code, the purpose and
// the receiver's model and reference.
struct IpsPayment {
  std::string receiverAccount;
  std::string receiverName, receiverPlace;
  std::string payerName, payerPlace;
  std::string currency;  // blank or RSD
  double amount = 0;
  int paymentCode = 0;  // šifra plaćanja, 1xx or 2xx
  std::string purpose;  // the purpose lines joined by blanks
  int model = 0;
  std::string reference;
};

// The code's text for a payment, or the Serbian reason why it cannot carry a code (a field too
// long, an account or a reference that fails its control number, a character the code does not
// take); then the text is empty.
struct IpsText {
  std::string text;
  std::string reason;
};
IpsText ipsText(const IpsPayment& payment);

// The 18 digits of a bank account written as bank-account-control ("170-3000456-52") or as 18
// digits, when its control number (ISO 7064 MOD 97-10) holds; none otherwise.
std::optional<std::string> accountDigits(std::string_view account);

// The modules of a QR code for `text` (byte mode under an ECI marker for UTF-8, error correction
// level M) with its quiet zone of four modules; none when the text does not fit in a QR code.
std::optional<fw::report::Matrix> qrCode(std::string_view text);

}  // namespace dormat
