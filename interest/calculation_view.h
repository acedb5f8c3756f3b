// The interest lines of one calculation with their total (VidiObracunKAM), and the numbers of its
// controls.
#pragma once
#include "framework/ui/resource.h"

extern "C" {
// The lines of the calculation in the KAMOBR buffer, for the partner in the NAZIVI buffer.
void VIDIOBRACUNKAM();
}

namespace tolvex {

const fw::ui::WindowResource& vidiObracunWindow();

namespace vidi_obracun {
enum : int { List = 1, CurrentTab, Tab1, Broj, NaDan, Datum, Naziv, ButtonIspis, UkKam, Close, Help, Stanje };
}

}  // namespace tolvex
