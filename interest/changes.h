// The ledger changes of a calculation (BrowsePromeneKAM), from which it is computed, the form of one
// change (UpdateKAMPRO), and the numbers of their controls.
#pragma once
#include <string>

#include "framework/ui/resource.h"

extern "C" {
// The changes of the calculation in the KAMOBR buffer.
void BROWSEPROMENEKAM();
void UPDATEKAMPRO();
}

namespace tolvex {

const fw::ui::WindowResource& browsePromeneWindow();
const fw::ui::WindowResource& updateKamproWindow();

// The identity of a change typed in the form: today's day number (5 digits), the time of day in
// hundredths (7 digits) and a random number from 1 to 999 (3 digits).
std::string newChangeRecno();

namespace browse_promene {
enum : int {
  List = 1, Select, View, Insert, Change, Delete, CurrentTab, Tab1, Broj, Opis, ButtonObracun, UkPot, UkDug, Close,
  Help, ButtonIspis
};
}
namespace update_kampro {
enum : int {
  CurrentTab = 1, Tab1, PromptDatum, Datum, PromptValuta, Valuta, PromptDuguje, Duguje, PromptPotrazuje, Potrazuje, Ok,
  Cancel, Help
};
}

}  // namespace tolvex
