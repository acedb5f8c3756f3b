// The series of payment orders: their list, the entry point of the payment-order work, and the
// series form, with the numbers of their controls (resource order).
#pragma once
#include "framework/ui/resource.h"

extern "C" {
// BrowseVirSerije: the list "IZABERI SERIJU VIRMANA"; "OBRADA VIRMANA" opens the orders of the
// highlighted series.
void BROWSEVIRSERIJE();
// UnosSerijeVir: one SERIJE record; a new series left without a number gets the next free one.
void UNOSSERIJEVIR();
// KopirajSerijuVir: a new series with the orders of the one in the SERIJE buffer (the month's
// rent, utilities, taxes), their value date moved to the date the user gives. RESP_COMPLETED with
// the new series in the buffer.
void KOPIRAJSERIJUVIR();
}

namespace pavren {

const fw::ui::WindowResource& browseVirSerijeWindow();
const fw::ui::WindowResource& unosSerijeVirWindow();
const fw::ui::WindowResource& kopirajSerijuVirWindow();

namespace browse_vir_serije {
enum : int { List = 1, Select, Insert, Change, Delete, CurrentTab, TabSerija, TabOpis, Close, Help, ButtonObrada, ButtonKopiraj };
}
// The window that copies the highlighted series into a new one.
namespace kopiraj_seriju_vir {
enum : int { PromptDatum = 1, Datum, PromptOpis, Opis, Ok, Cancel };
}
namespace unos_serije_vir {
enum : int { CurrentTab = 1, Tab1, PromptBroj, Broj, PromptDatum, Datum, PromptOpis, Opis, Ok, Cancel, Help };
}

}  // namespace pavren
