// The demo books: a firm with partners, ledger postings, rate types and rates, calculations and
// payment orders, enough to try every window.
#pragma once
#include <ostream>
#include <string>

namespace host {

class Module;

// Fills an empty database (the current thread's) with the demo data; the rate conversion comes
// from the interest module, as the rate form does it. Throws fw::DbError on a failure.
void seedDemo(const Module& tolvex, const std::string& ratesCsv);
// Prints what the database holds: the firm and the rows of every table.
void printSummary(std::ostream& out);
// A bank account in the form bank code - account - control number, with its control digits.
std::string bankAccount(int bank, long long account);

}  // namespace host
