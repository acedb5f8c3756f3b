// The bands a calculation's printout and its debit note share: the heading of the interest lines,
// an interest line with its days, and the line of what a payment covered, in millimetres across a
// band 194 mm wide.
#pragma once
#include <initializer_list>

#include "framework/report/resource.h"

namespace tolvex::bands {

extern const fw::report::Font kHeading;  // titles
extern const fw::report::Font kColumn;   // column headings
inline constexpr const char* kDays = "BRDANA";          // the line's days, both ends counted
inline constexpr const char* kPaymentWords = "UPLATA";  // what a payment line says it covered

// Vertical lines of a band at the given x positions, and a line at its foot.
fw::report::Band ruled(fw::report::Band b, std::initializer_list<double> xs, double width);
// The 12 mm heading box of the interest lines, at y of the band.
fw::report::Band lineHeading(fw::report::Band b, double y);
fw::report::Band interestLine();
fw::report::Band paymentLine();

}  // namespace tolvex::bands
