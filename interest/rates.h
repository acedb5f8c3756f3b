// Rate conversion: from the rate entered at one level (annual, monthly or daily) to the other
// levels and the proportional daily rate, by the month and year lengths of the rate's date.
#pragma once
#include <string>

#include "framework/core/daynum.h"

extern "C" {
// Converts the rates of the KSTOPE record buffer; nonzero when it did.
int PRERACUNAJSTOPE();
}

namespace tolvex {

inline constexpr const char* kGodisnji = "Godišnji";
inline constexpr const char* kMesecni = "Mesečni";
inline constexpr const char* kDnevni = "Dnevni";

// The dates a rate may have: after 1 January 1980 and before 31 December 2039, where the engine
// keeps its boundary rows, so that the rate list shows every rate the form or an import stored.
inline const fw::DayNumber kFirstRateDay = fw::dayFromDate(1980, 1, 2);
inline const fw::DayNumber kLastRateDay = fw::dayFromDate(2039, 12, 30);
// The same as a filter of the rates' lists and reads: "(KST:DATUM>=DATE(1,2,1980) AND ...)".
std::string listedRatesFilter();

// Converts the KSTOPE buffer as its level (KST:MGD) says. A rate of -100 % or less has no
// logarithm: it is refused with a message (and the record is left as it was), and false returned.
// Any other level changes nothing and gives true. The proportional daily rate of a daily rate is
// that rate itself.
bool preracunajStope();

// The message for a refused rate.
std::string refusedRateMessage();

}  // namespace tolvex
