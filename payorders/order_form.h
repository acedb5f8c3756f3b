// The payment-order form, with the numbers of its controls (resource order).
#pragma once
#include <string>

#include "framework/ui/resource.h"

extern "C" {
// UnosVirmana: one VIRMANI record. A new order gets the firm's data as debtor and the next number
// of its series when it is saved. The account, the amount, the payment code and a known currency
// are required; what a bank or the e-bank file would refuse or cut, a probable second payment and
// a change to a series already exported are asked about.
void UNOSVIRMANA();
}

namespace pavren {

const fw::ui::WindowResource& unosVirmanaWindow();

namespace unos_virmana {
enum : int {
  CurrentTab = 1, Tab1, Broj, Rb, String1, PromptSh, Sh, PromptValuta, Valuta, PromptIznos, Iznos, RacRacun, D1, D2,
  String3, D3, Mz, Pozivz, PromptS1, S1, Button5, PromptS2, S2, Button6, String6, Button7, PromptS3, S3, P1,
  CallLookup, RpoRacun, Mo, Pozivo, Button97, String2, P2, P3, PromptDatumv, Datumv, Button8, PromptHitno, Hitno,
  PromptQrSvrha, QrSvrha, Note, Ok, Cancel, Help
};
}

// The currency codes an order takes (ISO 4217): "RSD", "EUR" ...; false for any other three letters.
bool knownCurrency(const std::string& code);
// The purpose the IPS QR code proposes for purpose lines longer than it takes: the joined lines
// cut at the last blank within 35 characters (within 35 characters when there is none).
std::string shortPurpose(const std::string& purpose);

// The purpose lines the form remembers from one order to the next while the module is loaded.
void forgetPurposeLines();

}  // namespace pavren
