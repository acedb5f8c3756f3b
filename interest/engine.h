// The interest engine: folds a calculation's ledger changes into balance periods, cuts them at every
// rate change and writes one interest line per piece, by the simple or the conformal method.
#pragma once
#include <cstdint>

extern "C" {
// Computes the calculation whose header is in the KAMOBR record buffer.
void OBRACUNKAM();
// Days in the month / in the year of a day number.
std::int32_t BRDM(std::int32_t day);
std::int32_t BRDG(std::int32_t day);
}

namespace tolvex {

// The base of the exponential function as the conversions write it: e to eleven decimals.
inline constexpr double kE = 2.71828182846;

// OBRACUNKAM with its outcome: false when the run failed and was rolled back (the lines and
// totals are as before; the failure has been reported through the module's error object).
bool computeInterest();

}  // namespace tolvex
