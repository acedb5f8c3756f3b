// The payment-order module's settings window, with the numbers of its controls (resource order).
#pragma once
#include "framework/ui/resource.h"

extern "C" {
// PodesavanjaVirmana: the module's settings, kept in the host's settings file: whether printed
// orders carry the IPS QR code (key "IPS QR" of group PAVREN). RESP_COMPLETED when saved.
void PODESAVANJAVIRMANA();
}

namespace pavren {

const fw::ui::WindowResource& podesavanjaVirmanaWindow();

namespace podesavanja_virmana {
enum : int { IpsQr = 1, Ok, Cancel };
}

}  // namespace pavren
