// The list of interest calculations (BrowseKAMOBR), from which a calculation is created, taken
// over, computed, viewed, printed and deleted, and the numbers of its controls.
#pragma once
#include <cstdint>

#include "framework/ui/resource.h"

extern "C" {
void BROWSEKAMOBR();
}

namespace tolvex {

const fw::ui::WindowResource& browseKamobrWindow();

// Deletes calculation `broj` whole (its lines, its changes, its header) in one transaction; false,
// with the failure reported, when nothing was deleted (a posted calculation is refused).
bool deleteCalculation(std::int32_t broj);

namespace browse_kamobr {
enum : int {
  List = 1, Select, View, ButtonIspis, ButtonZaduzenje, ButtonVidiObracun, ButtonStavke, ButtonKnjizenje, Insert, Change,
  Delete, CurrentTab, TabBroj, TabAnalitika, ButtonObrisi, Close, Help,
  // The reversal of a posting, new calculations of whole cards, and the way back to every
  // calculation after the list shows only the new ones.
  ButtonStorno, ButtonNovi, ButtonSvi
};
}

}  // namespace tolvex
