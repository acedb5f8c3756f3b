// The IPS QR code of a payment order: the text a mobile banking app reads from the printed order
// (the central bank's tags for a transfer, in UTF-8) and its modules, encoded by libqrencode.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "framework/report/reportmanager.h"
#include "host/dormat/tables.h"

namespace pavren {

// The module's own settings: "IPS QR" in group "PAVREN" (1 or Da) puts the code on printed orders.
inline constexpr std::string_view kSettingsGroup = "PAVREN";
inline constexpr std::string_view kIpsQrSetting = "IPS QR";

// The code's text for an order, or the Serbian reason why the order cannot carry a code (a field
// too long, an account or a reference that fails its control number, a character the code does
// not take); then the text is empty.
struct IpsText {
  std::string text;
  std::string reason;
};
IpsText ipsText(const dormat::VirmaniRecord& order);

// The 18 digits of a bank account written as bank-account-control ("170-3000456-52") or as 18
// digits, when its control number (ISO 7064 MOD 97-10) holds; none otherwise.
std::optional<std::string> accountDigits(std::string_view account);

// The modules of a QR code for `text` (byte mode, error correction level M) with its quiet zone of
// four modules; none when the text does not fit in a QR code.
std::optional<fw::report::Matrix> qrCode(std::string_view text);

// Whether printed orders carry the code: the module setting "IPS QR" of the group PAVREN, 1 or Da.
// Off when it is not set.
bool ipsQrOn();

}  // namespace pavren
