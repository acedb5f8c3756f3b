// Numbering through the scratch table AINC: its names, and the next calculation, series and order
// numbers as the current maximum plus one.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "framework/data/filemanager.h"

namespace dormat {

// Name of the numbering table of a form: "zzz_ainc_<kind>_" + today's day number (5 digits) + "_" +
// the time of day in hundredths (7 digits) + "_" + a random number 1..999 (3 digits) for a new
// record, "zzz_ainc" for any other request. kind is "kam" (interest) or "otp" (payment orders).
std::string aincName(const std::string& kind, bool newRecord);

// Creates the table named in AINC_DAT and opens it; closes and removes it. Failures are reported.
bool createAinc();
void dropAinc();

// The largest calculation number: five digits.
inline constexpr int kLastCalculationNumber = 99999;

// The numbering statements, sent through the AINC table; nothing when the statement failed or
// the next number is past the largest a calculation may have (reported through the AINC file
// manager's error object).
std::optional<int> nextCalculationNumber();
std::optional<int> nextSeriesNumber();
std::optional<int> nextOrderNumber(int series);

// Inserts the record in the buffer of `file` under the number the form gave it. When another user
// saved that number first, `renumber` gives the record the next one (false when it cannot, said)
// and the insert is tried again; other failures are reported by the file manager.
fw::Result insertRenumbering(fw::FileManager& file, const std::function<bool()>& renumber);

// The statements as each database receives them.
std::string calculationNumberSql(const std::string& dialect);
std::string seriesNumberSql(const std::string& dialect);
std::string orderNumberSql(const std::string& dialect, int series);

}  // namespace dormat
