// The interest engine: folds a calculation's ledger changes into balance periods, cuts them at every
// rate change and writes one interest line per piece, by the simple or the conformal method.
#pragma once
#include <cstdint>
#include <string>

extern "C" {
// Computes the calculation whose header is in the KAMOBR record buffer.
void OBRACUNKAM();
// Days in the month / in the year of a day number.
std::int32_t BRDM(std::int32_t day);
std::int32_t BRDG(std::int32_t day);
}

namespace tolvex {

// The methods a calculation chooses (KAMOBR:KONF): simple interest on the balance, the conformal
// (compound) method, and simple interest on the principal with each payment applied to the
// interest accrued first.
enum Method : std::uint8_t { kSimple = 0, kConformal = 1, kInterestFirst = 2 };
// The method as the documents name it ("prost (proporcionalni) metod", ...).
const char* methodName(std::uint8_t konf);

// A line that says what a payment covered on its day ("K" of the interest, "G" of the principal)
// rather than an interest line ("D", "P"), and what it says: "uplata na kamatu", "uplata na
// glavnicu" (empty for an interest line).
bool isPaymentLine(const std::string& dugpot);
const char* paymentWords(const std::string& dugpot);

// The base of the exponential function as the conversions write it: e to eleven decimals.
inline constexpr double kE = 2.71828182846;

// OBRACUNKAM with its outcome: false when the run failed and was rolled back (the lines and
// totals are as before; the failure has been reported through the module's error object).
bool computeInterest();

}  // namespace tolvex
