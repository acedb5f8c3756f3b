// Rate conversion: from the rate entered at one level (annual, monthly or daily) to the other
// levels and the proportional daily rate, by the month and year lengths of the rate's date.
#pragma once
#include <string>

extern "C" {
// Converts the rates of the KSTOPE record buffer; nonzero when it did.
int PRERACUNAJSTOPE();
}

namespace tolvex {

inline constexpr const char* kGodisnji = "Godišnji";
inline constexpr const char* kMesecni = "Mesečni";
inline constexpr const char* kDnevni = "Dnevni";

// Converts the KSTOPE buffer as its level (KST:MGD) says. A rate of -100 % or less has no
// logarithm: it is refused with a message (and the record is left as it was), and false returned.
// Any other level changes nothing and gives true.
bool preracunajStope();

// The message for a refused rate.
std::string refusedRateMessage();

}  // namespace tolvex
