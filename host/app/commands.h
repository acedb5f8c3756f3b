// The batch commands of the host program.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "host/app/options.h"

namespace host {

class Module;

// knjige compute (N... | --all) [--csv]: recomputes calculations through OBRACUNKAM and prints
// their interest lines and totals. Returns the exit code.
int computeCommand(const Module& tolvex, fw::ErrorClass& errors, const Arguments& args,
                   std::ostream& out);

// knjige calculate --account KONTO (--partner ŠIFRA... | --all-partners) --to DATUM [--from DATUM]
// [--rate-type N] [--method simple|conformal|interest-first] [--income-account KONTO] [--csv]: a new
// calculation of the whole card for each partner (every partner of the account with a debt on the
// day with --all-partners), computed, one line each and a total. Returns the exit code: 0, 1 when
// some were not made, 2 for bad arguments.
int calculateCommand(const Module& tolvex, const Arguments& args, std::ostream& out);

// knjige post --calculation N... [--cancel]: each calculation's interest posted into the ledger
// (or its posting reversed). Returns the exit code: 0, 1 when some were refused, 2 for bad arguments.
int postCommand(const Module& tolvex, const Arguments& args, std::ostream& out);

// knjige export --series N --format halcom|office --file PATH [--query EXPR] [--again]: the
// orders of a series into an e-bank import file through PAVREN_EXPORTEBANK; a relative PATH is
// taken from callerFolder. Prints the orders written, those left out and those written that want
// a look (an account failing its control number, a probable second payment). Returns the exit
// code: 0, 3 when orders were left out, 4 when the series was exported before (without --again),
// 1 for a failure, 2 for bad arguments.
int exportCommand(const Module& pavren, const Arguments& args, const std::string& callerFolder,
                  std::ostream& out);

// knjige orders from-ledger --series N --account KONTO [--partner ŠIFRA...] [--due-to DATUM]: an
// order of each open invoice of the account's suppliers (of those partners, due by that date) at
// the end of series N, through PAVREN_ORDERSFROMLEDGER. Prints the orders made and the invoices not
// taken with why. Returns the exit code: 0, 3 when invoices were not taken, 4 when the series was
// exported before, 1 for a failure, 2 for bad arguments.
int ordersCommand(const Module& pavren, const Arguments& args, std::ostream& out);

// knjige print REPORT --pdf PATH (--rate-type N | --calculation N | --series N [--order RB]): a
// printed report of a module (REPORT is its procedure's name) written without windows to a PDF
// file; a relative PATH is taken from callerFolder. Returns the exit code: 0, 1 for a failure,
// 2 for bad arguments.
int printCommand(const Module& tolvex, const Module& pavren, const Arguments& args,
                 const std::string& callerFolder, std::ostream& out);

// knjige rates import --type N [--replace] FILE | export --type N [FILE]: a table of interest rates
// read into rate type N through TOLVEX_IMPORTRATES (every line or none), or the type's rates
// written as such a table through TOLVEX_EXPORTRATES (to standard output without FILE). A relative
// FILE is taken from callerFolder. Returns the exit code: 0, 3 when rates already in the books were
// left as they were, 1 for a failure, 2 for bad arguments.
int ratesCommand(const Module& tolvex, const Arguments& args, const std::string& callerFolder, std::ostream& out);

// What a command wrote to `out` is flushed: `rc` when it reached its place, else 1, said in Serbian
// on standard error (a full disk, a closed pipe).
int flushed(std::ostream& out, int rc);

// knjige import partners|accounts|postings [--replace-period OD DO] FILE: a table of the firm's own
// bookkeeping into the books, whole or not at all (dormat::LedgerImport), with its progress on a
// terminal. Returns the exit code: 0, 1 when nothing was imported (said why), 2 for bad arguments.
int importCommand(const Arguments& args, const std::string& callerFolder, std::ostream& out);

// knjige export postings|partners|accounts [--from D --to D] [FILE]: a table of the ledger in the
// import's own form, to FILE through the file writer or to standard output. Returns the exit code.
int ledgerExportCommand(const Arguments& args, const std::string& callerFolder, std::ostream& out);

}  // namespace host
