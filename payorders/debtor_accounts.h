// The firm's own bank accounts, the accounts payments leave from: their list, edited in place, and
// the form of one account, with the numbers of their controls (resource order).
#pragma once
#include "framework/ui/resource.h"

extern "C" {
// BrowseDuzRacuni: the list "LISTA TEKUCIH RACUNA".
void BROWSEDUZRACUNI();
// UnosDuzRacuna: one RACUNI record.
void UNOSDUZRACUNA();
}

namespace pavren {

const fw::ui::WindowResource& browseDuzRacuniWindow();
const fw::ui::WindowResource& unosDuzRacunaWindow();

namespace browse_duz_racuni {
enum : int { List = 1, Select, Insert, Change, Delete, CurrentTab, Tab1, Close, Help };
}
namespace unos_duz_racuna {
enum : int { CurrentTab = 1, Tab1, PromptRacun, Racun, Ok, Cancel, Help };
}

}  // namespace pavren
