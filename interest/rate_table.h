// Rate tables as files: the statutory rates as they are published, one rate per line (the date, the
// rate in percent and its level), read into a rate type with each rate converted to the other
// levels as the rate form converts it; and the rates of a type written out the same way, so a
// table moves between books.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/delimited.h"

extern "C" {
// A rate of the file that the books already hold for its date: the file's line and what it says.
typedef void (*TolvexRateNote)(void* context, int line, const char* text);
// Reads the rate table `file` into rate type `type`, every line or none, in one transaction. A rate
// the books already hold for its date at another level or rate is left as it was (and noted)
// unless `replace` is nonzero; one they hold as the table has it is no conflict and stays.
// counts (may be null, else four): [0] rates added, [1] replaced, [2] left as they were, [3] the
// same as in the books. Returns 0 when the table was read in, 1 when nothing was (the reason
// reported through the module's error object).
int TOLVEX_IMPORTRATES(int type, const char* file, int replace, long* counts, TolvexRateNote note, void* context);
// The rates of 0 % in the rate table `file` (more often a forgotten figure than a rate), each noted
// with its line, the books untouched: how many, or -1 when the file is no rate table (the import
// says why).
int TOLVEX_ZERORATES(const char* file, TolvexRateNote note, void* context);

// One line of a written rate table, without its line end.
typedef void (*TolvexRateLine)(void* context, const char* text);
// Writes the rates of `type` (those its list shows) as a rate table: the column names, then a rate
// a line, in date order. Returns 0, or 1 when the type does not exist or its rates cannot be read
// (reported).
int TOLVEX_EXPORTRATES(int type, TolvexRateLine line, void* context);
}

namespace tolvex {

struct TableRate {
  int line = 0;         // in the file, from 1
  fw::DayNumber date = 0;
  std::string level;    // kGodisnji, kMesecni or kDnevni
  double rate = 0;      // percent, at that level
};

struct RateTable {
  std::vector<TableRate> rates;
  int errorLine = 0;  // the line of the first fault; 0 when there is none
  std::string error;  // what is wrong with it, in Serbian
  bool readFault = false;  // the file itself could not be read as a table (error() says why, whole)
};

// Reads a rate table through the reader of delimited text (UTF-8 or code page 1250, quoted fields).
// Lines are the date (15.03.2023, 15.03.2023. or 2023-03-15), the rate and its level ("G", "M",
// "D", the level's name or the rate's: "godišnja") in either order after the date; separated by
// semicolons when the rate has a decimal comma, by commas when it has a decimal point (or a quoted
// decimal comma, as spreadsheets write it), or by TAB (a table taken from a web page). Captions
// and column names above the first rate, blank lines and lines starting with '#' are passed over.
// The first fault leaves no rates.
RateTable readRateTable(fw::DelimitedReader& in);
RateTable readRateTable(std::string_view text);

// The largest rate table read: no real one comes near it.
inline constexpr std::uint64_t kLargestRateFile = 4 << 20;
// A rate's date as tables and messages write it: 15.03.2023.
std::string rateDateText(fw::DayNumber date);

// A rate as a line of a written table: "15.03.2023;13,75;G" (the rate in its shortest exact form).
std::string rateTableLine(fw::DayNumber date, std::string_view level, double rate);
inline constexpr const char* kRateTableHeader = "datum;stopa;nivo";

}  // namespace tolvex
