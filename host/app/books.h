// New books for a firm: its data, the working year and period, the statutory default-interest rate
// type with the table of rates the program ships, and nothing else (no partners, postings,
// calculations or orders). The command line's `knjige new` and the main window's first start.
#pragma once
#include <ostream>
#include <string>

#include "host/app/settings_windows.h"

namespace host {

class Module;

// The statutory rate type (1, "Zakonska zatezna kamata") with the rates of the table `ratesCsv`,
// read in through the interest module's import as a firm reads its own; the demo has it too.
// Throws std::runtime_error when the table cannot be read in.
void statutoryRates(const Module& tolvex, const std::string& ratesCsv);

// Fills empty books (the current thread's) for the firm, in one transaction; throws fw::DbError or
// std::runtime_error.
void seedNewBooks(const Module& tolvex, const std::string& ratesCsv, const FirmData& firm);

// What new books hold of the statutory rates: up to which date the shipped table goes, and how the
// firm brings in its own rates and its ledger, in sentences for the user.
std::string newBooksNote(const std::string& ratesCsv);

// How books are made where there are none yet: for the firm, or the demo firm's to try the program.
std::string howToStartBooks(const std::string& dbOption);

}  // namespace host
