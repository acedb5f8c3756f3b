// knjige orders from-ledger: the payment orders of the suppliers' open invoices of an account, made
// at the end of a series by the payment-order module, for a bookkeeper who prepares the day's
// payments from a script.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "host/app/commands.h"
#include "host/app/modules.h"
#include "host/app/output.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

// PAVREN_ORDERSFROMLEDGER, as the module exports it.
using LineFn = void (*)(void* context, char kind, int rb, const char* partner, const char* creditor, const char* link,
                        const char* invoice, double amount, const char* account, const char* reason);
using OrdersFn = int (*)(std::int32_t series, const char* account, const char* partners, std::int32_t dueTo, LineFn line,
                         void* context);

// Filled by collect() while the module runs and printed by ordersCommand() afterwards. The strings
// are finished listing lines: "made" mixes the line of each order with the indented remarks that
// follow it, so its size is not the number of orders.
struct Done {
  std::vector<std::string> made, left;
  double total = 0;
};

std::string amountText(double a) { return fw::format(a, "n-17.2"); }

// The module calls this back through LineFn, with the Done of ordersCommand() as the context. Kind
// 'N' is an order, 'R' a remark placed under the lines already made, and any other kind goes to
// the list of what was not taken.
void collect(void* context, char kind, int rb, const char* partner, const char* creditor, const char* link,
             const char* invoice, double amount, const char* account, const char* reason) {
  Done& d = *static_cast<Done*>(context);
  const std::string who = shown(creditor) + " (" + shown(partner) + ")";
  // An empty invoice text drops its part of the line. The pointer itself is dereferenced, so it
  // must not be null.
  const std::string what = "veza " + shown(link) + (*invoice ? ", račun dobavljača " + shown(invoice) : std::string());
  if (kind == 'N') {
    d.made.push_back("  nalog " + std::to_string(rb) + ": " + who + ", račun " + shown(account) + ", " + amountText(amount) +
                     "; " + what);
    // Only an 'N' line adds to the total; the amounts of invoices left out appear in their own
    // lines alone.
    d.total += amount;
  } else if (kind == 'R') {
    // Four spaces and no "nalog" keep a remark from being counted as an order below.
    d.made.push_back("    " + shown(reason));
  } else {
    d.left.push_back("  " + who + ", " + what + ", " + amountText(amount) + ": " + shown(reason));
  }
}

std::string seriesText(std::int64_t n) { return fw::format(n, "n05"); }

}  // namespace

// Returns 2 for a faulty command line, 1 when the series or the module's entry cannot be had, and
// otherwise the module's own code.
int ordersCommand(const Module& pavren, const Arguments& args, std::ostream& out) {
  if (args.operands().size() != 1 || args.operands()[0] != "from-ledger") {
    std::cerr << "Navedite from-ledger: knjige orders from-ledger --series BROJ --account KONTO.\n";
    return 2;
  }
  const std::optional<std::int64_t> series = args.number("--series");
  const std::optional<std::string> account = args.value("--account");
  if (!series || !account) {
    std::cerr << "Navedite --series BROJ i --account KONTO.\n";
    return 2;
  }
  // Zero tells the module that no due date was given, which is why a date that reads as zero or
  // less is refused below.
  std::int32_t dueTo = 0;
  if (const auto due = args.value("--due-to")) {
    const auto day = fw::parse(fw::trim(*due), "D6");
    if (!day || fw::toInt(*day) <= 0) {
      std::cerr << "„" << *due << "“ nije datum (dd.mm.gggg, npr. 31.05.2023).\n";
      return 2;
    }
    dueTo = static_cast<std::int32_t>(fw::toInt(*day));
  }
  // This must come before the cast to 16 bits: 32768 would turn into -32768 and another key would
  // be looked up.
  if (*series > 32767) {
    std::cerr << "Serija " << seriesText(*series) << " ne postoji.\n";
    return 1;
  }
  // The record is cleared before its key is set, so that nothing of an earlier record stays in the
  // buffer while the series is fetched by number.
  dormat::SERIJE_DEF().clear();
  dormat::SERIJE().BROJ = static_cast<std::int16_t>(*series);
  const fw::Result found = dormat::SERIJE_FM().tryFetch("PO_BROJU");
  if (found == fw::Result::NotFound) {
    std::cerr << "Serija " << seriesText(*series)
              << " ne postoji. Seriju pravi glavni prozor: Virmani, Serije virmana (F5), Insert.\n";
    return 1;
  }
  if (found != fw::Result::Ok) return 1;  // reported
  auto run = pavren.function<OrdersFn>("PAVREN_ORDERSFROMLEDGER");
  if (!run) {
    std::cerr << "Modul PAVREN nema ulaz PAVREN_ORDERSFROMLEDGER.\n";
    return 1;
  }
  Done done;
  const std::string partners = args.value("--partner").value_or("");
  const int rc = run(static_cast<std::int32_t>(*series), fw::trim(*account).c_str(), partners.c_str(), dueTo, &collect, &done);
  // Codes 0 and 3 both go on to the listing, and 3 is still returned at the end.
  if (rc != 0 && rc != 3) return rc;  // the module has reported why
  std::size_t orders = 0;
  // With the start position 0, rfind matches only at the beginning of the line. Two orders and one
  // remark give three lines in "made" but a count of 2.
  for (const std::string& l : done.made) orders += l.rfind("  nalog ", 0) == 0 ? 1 : 0;
  out << "Napravljeno naloga: " << orders << " (serija " << seriesText(*series) << "), ukupno " << amountText(done.total)
      << ".\n";
  for (const std::string& l : done.made) out << l << "\n";
  if (!done.left.empty()) {
    out << "Nisu uzeti: " << done.left.size() << "\n";
    for (const std::string& l : done.left) out << l << "\n";
  }
  return rc;  // what could not be printed the program's end says, with code 1
}

}  // namespace host
