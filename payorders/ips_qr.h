// The IPS QR code of a payment order: the order's fields as the payment the code carries, and
// whether printed orders carry it.
#pragma once
#include <string_view>

#include "host/dormat/ips_qr.h"
#include "host/dormat/tables.h"

namespace pavren {

using dormat::IpsText;
using dormat::accountDigits;
using dormat::qrCode;

// The module's own settings: "IPS QR" in group "PAVREN" (1 or Da) puts the code on printed orders.
inline constexpr std::string_view kSettingsGroup = "PAVREN";
inline constexpr std::string_view kIpsQrSetting = "IPS QR";

// What an order pays, as the code carries it: the creditor receives, the debtor pays, the purpose
// lines joined by blanks, or the order's purpose for the code (VIR:QRSVRHA) where it has one.
dormat::IpsPayment ipsPayment(const dormat::VirmaniRecord& order);

// The code's text for an order, or the reason why it cannot carry one.
IpsText ipsText(const dormat::VirmaniRecord& order);

// Whether printed orders carry the code: the module setting "IPS QR" of the group PAVREN, 1 or Da.
// Off when it is not set.
bool ipsQrOn();

}  // namespace pavren
