// The payment-order form, with the numbers of its controls (resource order).
#pragma once

extern "C" {
// UnosVirmana: one VIRMANI record. A new order gets the firm's data as debtor and the next number
// of its series when it is saved.
void UNOSVIRMANA();
}

namespace pavren {

namespace unos_virmana {
enum : int {
  CurrentTab = 1, Tab1, Broj, Rb, String1, PromptSh, Sh, PromptValuta, Valuta, PromptIznos, Iznos, RacRacun, D1, D2,
  String3, D3, Mz, Pozivz, PromptS1, S1, Button5, PromptS2, S2, Button6, String6, Button7, PromptS3, S3, P1,
  CallLookup, RpoRacun, Mo, Pozivo, String2, P2, P3, PromptDatumv, Datumv, Button8, PromptHitno, Hitno, Ok, Cancel,
  Help
};
}

// The purpose lines the form remembers from one order to the next while the module is loaded.
void forgetPurposeLines();

}  // namespace pavren
