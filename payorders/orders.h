// The orders of one series: the list with its total and count, the query, the prints and the two
// e-bank exports, with the numbers of its controls (resource order).
#pragma once
#include "framework/ui/resource.h"

extern "C" {
// Izrada: the list "LISTA VIRMANA" of the orders of the series in the SERIJE buffer.
void IZRADA();
}

namespace pavren {

const fw::ui::WindowResource& izradaWindow();

namespace izrada {
enum : int {
  List = 1, Select, Insert, Change, Delete, CurrentTab, Tab1, SerBroj, SerOpis, Ukupno, ButtonSpisak, ButtonJedan,
  ButtonSerija, ButtonHalcom, ButtonOffice, ButtonUpit, Ukvirmana, Close, Help, ButtonOtvorene
};
}

}  // namespace pavren
