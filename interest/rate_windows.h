// The rate types and rates windows, and the numbers of their controls (resource order), which the
// procedures and their tests name.
#pragma once
#include "framework/ui/resource.h"

extern "C" {
void BROWSEVKAM();
void UPDATEVKAM();
void BROWSEKSTOPE();
void UPDATEKSTOPE();
void ISPISKSTOPA();
}

namespace tolvex {

const fw::ui::WindowResource& browseVkamWindow();
const fw::ui::WindowResource& updateVkamWindow();
const fw::ui::WindowResource& browseKstopeWindow();
const fw::ui::WindowResource& updateKstopeWindow();

namespace browse_vkam {
enum : int { List = 1, Select, View, ButtonStope, Insert, Change, Delete, CurrentTab, Tab1, Close, Help };
}
namespace update_vkam {
enum : int { CurrentTab = 1, Tab1, PromptVk, Vk, PromptOpis, Opis, Ok, Cancel, Help };
}
namespace browse_kstope {
enum : int { List = 1, Select, View, ButtonIspis, Insert, Change, Delete, CurrentTab, Tab1, Opis, Close, Help };
}
namespace update_kstope {
enum : int {
  CurrentTab = 1, Tab1, Level, Godisnji, Mesecni, Dnevni, PromptDatum, Datum, PromptG, GStopa, PromptM, MStopa,
  PromptD, DStopa, Ok, Cancel, Help
};
}

}  // namespace tolvex
