// The series of payment orders: their list, the entry point of the payment-order work, and the
// series form, with the numbers of their controls (resource order).
#pragma once

extern "C" {
// BrowseVirSerije: the list "IZABERI SERIJU VIRMANA"; "OBRADA VIRMANA" opens the orders of the
// highlighted series.
void BROWSEVIRSERIJE();
// UnosSerijeVir: one SERIJE record; a new series left without a number gets the next free one.
void UNOSSERIJEVIR();
}

namespace pavren {

namespace browse_vir_serije {
enum : int { List = 1, Select, Insert, Change, Delete, CurrentTab, TabSerija, TabOpis, Close, Help, ButtonObrada };
}
namespace unos_serije_vir {
enum : int { CurrentTab = 1, Tab1, PromptBroj, Broj, PromptDatum, Datum, PromptOpis, Opis, Ok, Cancel, Help };
}

}  // namespace pavren
