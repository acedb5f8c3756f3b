// A payment order as the payment of its IPS QR code, and the module's setting that prints it.
#include "payorders/ips_qr.h"

#include "framework/core/text.h"
#include "payorders/module.h"

namespace pavren {

dormat::IpsPayment ipsPayment(const dormat::VirmaniRecord& v) {
  dormat::IpsPayment p;
  p.receiverAccount = v.RACUNP.str();
  p.receiverName = v.P1.str();
  p.receiverPlace = v.P3.str();
  p.payerName = v.D1.str();
  p.payerPlace = v.D3.str();
  p.currency = v.VALUTA.str();
  p.amount = v.IZNOS;
  p.paymentCode = v.SH;
  for (const auto* line : {&v.S1, &v.S2, &v.S3}) {
    const std::string part = fw::trim(line->str());
    if (part.empty()) continue;
    if (!p.purpose.empty()) p.purpose += ' ';
    p.purpose += part;
  }
  // A purpose of the order's own for the code, where the printed one is longer than it takes.
  if (!fw::trim(v.QRSVRHA.str()).empty()) p.purpose = fw::trim(v.QRSVRHA.str());
  p.model = v.MO;
  p.reference = v.POZIVO.str();
  return p;
}

IpsText ipsText(const dormat::VirmaniRecord& order) { return dormat::ipsText(ipsPayment(order)); }

bool ipsQrOn() {
  // Trimmed and upper-cased first, so "da" counts as well; other values leave the code off.
  const std::string v = fw::upper(fw::trim(settings().fetch(pavren::kSettingsGroup, pavren::kIpsQrSetting, "")));
  return v == "1" || v == "DA";
}

}  // namespace pavren
