// knjige import and knjige export of the ledger: partners, the chart of accounts and postings
// brought in from the firm's own bookkeeping program, and written out in the same form.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/delimited.h"
#include "framework/core/filewriter.h"
#include "framework/core/picture.h"
#include "host/app/commands.h"
#include "host/dormat/ledger.h"

namespace host {

namespace {

// main() changes the working directory to the work folder before a command runs, so a relative
// name has to be joined to the folder the caller stood in: "p.csv" from "/home/x" becomes
// "/home/x/p.csv", while "/tmp/p.csv" stays as it is. An empty name stays empty, so the caller can
// still refuse it.
std::string callerPath(const std::string& path, const std::string& callerFolder) {
  return path.empty() || path[0] == '/' || callerFolder.empty() ? path : callerFolder + "/" + path;
}

// A date of the command line, as a table writes it.
std::optional<fw::DayNumber> dateOption(const std::string& option, const std::string& text) {
  const auto d = fw::readTableDate(text);
  if (!d) std::cerr << "„" << text << "“ iza " << option << " nije datum (piše se 15.03.2024 ili 2024-03-15).\n";
  return d;
}

}  // namespace

// The flush comes before the test because a full disk or closed pipe may show only when buffered
// text is really written. A good stream keeps rc; a failed one turns whatever rc was into 1.
int flushed(std::ostream& out, int rc) {
  out.flush();
  if (out) return rc;
  std::cerr << "Standardni izlaz ne prima ispis (pun disk ili zatvorena cev): ispis nije potpun.\n";
  return 1;
}

int importCommand(const Arguments& args, const std::string& callerFolder, std::ostream& out) {
  const std::vector<std::string>& ops = args.operands();
  // A missing operand and an unknown table name both end as nullopt, so the one check below
  // answers both.
  const std::optional<dormat::LedgerTable> table = ops.empty() ? std::nullopt : dormat::ledgerTableNamed(ops[0]);
  if (!table || ops.size() != 2 || ops[1].empty()) {
    std::cerr << "Navedite šta se uvozi i iz koje datoteke: knjige import partners|accounts|postings DATOTEKA.\n";
    return 2;
  }
  dormat::LedgerImportOptions options;
  if (args.has("--replace-period")) {
    if (*table != dormat::LedgerTable::Postings) {
      std::cerr << "Opcija --replace-period važi samo za uvoz knjiženja.\n";
      return 2;
    }
    const std::vector<std::string> period = args.values("--replace-period");
    // Both dates are read before either is tested, so two bad dates give two messages in one run.
    const auto from = dateOption("--replace-period", period.at(0)), to = dateOption("--replace-period", period.at(1));
    if (!from || !to) return 2;
    // Equal ends pass: they make a period of one day.
    if (*from > *to) {
      std::cerr << "Period iza --replace-period počinje posle svog kraja.\n";
      return 2;
    }
    options.replacePeriod = std::make_pair(*from, *to);
  }
  const std::string path = callerPath(ops[1], callerFolder);
  dormat::LedgerImport in(*table, path, options);
  if (!in.start()) {
    std::cerr << in.error() << "\n";
    return 1;
  }
  // On a terminal the import says how far it is.
  const bool terminal = ::isatty(2) == 1;
  // Starting at -1 lets 0 % be printed, and a value still below zero after the loop means that no
  // progress line was written. The fraction is cut to a whole percent, so 0.426 shows as 42 and
  // the line is rewritten only when the number changes.
  int shown = -1;
  dormat::LedgerImport::Step step;
  while ((step = in.step(20000)) == dormat::LedgerImport::More) {
    const int percent = static_cast<int>(in.progress() * 100);
    if (terminal && percent != shown) {
      shown = percent;
      std::fprintf(stderr, "\rUvoz: %3d %% (%ld redova)", percent, in.records());
      std::fflush(stderr);
    }
  }
  // Overwrites the progress line with 60 blanks and returns to its start, so the error or summary
  // does not land on top of it.
  if (terminal && shown >= 0) std::fprintf(stderr, "\r%60s\r", "");
  if (step == dormat::LedgerImport::Failed) {
    std::cerr << in.error() << "\n";
    return 1;
  }
  // The summary goes to out while progress goes to standard error, so redirected output holds the
  // summary alone.
  for (const std::string& line : in.summary()) out << line << "\n";
  return flushed(out, 0);
}

// The caller must have seen at least one operand, as bookCommand() does; at(0) throws otherwise.
int ledgerExportCommand(const Arguments& args, const std::string& callerFolder, std::ostream& out) {
  const std::vector<std::string>& ops = args.operands();
  const std::optional<dormat::LedgerTable> table = dormat::ledgerTableNamed(ops.at(0));
  if (!table || ops.size() > 2) {
    std::cerr << "Navedite šta se izvozi: knjige export postings|partners|accounts [DATOTEKA].\n";
    return 2;
  }
  // These options belong to the export without operands. They are refused here, since ignoring
  // them would leave the user believing they had an effect.
  for (const char* option : {"--series", "--format", "--file", "--query"})
    if (args.has(option)) {
      std::cerr << "Opcija " << option << " važi za izvoz naloga serije, ne za izvoz " << dormat::ledgerTableWords(*table)
                << ".\n";
      return 2;
    }
  // Zero stands for a bound that was not given, and the order check below runs only when both are
  // set.
  fw::DayNumber from = 0, to = 0;
  for (const char* option : {"--from", "--to"}) {
    if (!args.has(option)) continue;
    if (*table != dormat::LedgerTable::Postings) {
      std::cerr << "Opcija " << option << " važi samo za izvoz knjiženja.\n";
      return 2;
    }
    const auto d = dateOption(option, *args.value(option));
    if (!d) return 2;
    (std::string(option) == "--from" ? from : to) = *d;
  }
  if (from && to && from > to) {
    std::cerr << "Datum iza --from je posle datuma iza --to.\n";
    return 2;
  }
  if (ops.size() == 1) {
    try {
      // The callback hands the state of the stream back for each line. A failed stream stays
      // failed, so flushed() still returns 1 after the export ends.
      dormat::exportLedger(*table, from, to, [&](std::string_view line) { return static_cast<bool>(out << line); });
    } catch (const fw::DbError& e) {
      std::cerr << "Izvoz nije završen: " << e.what() << "\n";
      return 1;
    }
    return flushed(out, 0);
  }
  const std::string path = callerPath(ops[1], callerFolder);
  if (path.empty()) {
    std::cerr << "Ime datoteke je prazno.\n";
    return 2;
  }
  fw::FileWriter file(path);
  long rows = 0;
  try {
    // When the file does not open, the export is skipped and rows stays 0; the failure is then
    // expected from commit() below, with its reason in error().
    if (file.open()) rows = dormat::exportLedger(*table, from, to, [&](std::string_view line) { return file.write(line); });
  } catch (const fw::DbError& e) {
    file.abandon();
    std::cerr << "Izvoz nije završen: " << e.what() << ". Datoteka " << path << " nije upisana.\n";
    return 1;
  }
  // The row count is announced only after the commit succeeds, so the message never speaks of a
  // file that was not finished.
  if (!file.commit()) {
    std::cerr << file.error() << "\n";
    return 1;
  }
  out << "Izvezeno " << dormat::ledgerTableWords(*table) << ": " << rows << ", u datoteku " << path << ".\n";
  return flushed(out, 0);
}

}  // namespace host
