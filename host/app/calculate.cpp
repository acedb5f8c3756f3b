// knjige calculate and knjige post: a month's interest as one run (a calculation of the whole card
// for each partner, made and computed in one transaction each), and the posting of calculations
// into the ledger or its storno, through the interest module's exports.
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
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

std::string n5(std::int64_t n) { return fw::format(n, "n05"); }
// Trimmed here so that each caller sets its own width: calculationLine pads it into columns, the
// totals and postings print it bare.
std::string money(double v) { return fw::trim(fw::format(v, "n-17.2")); }

// A date as a bookkeeper types it (15.03.23, 15.3.2023); nothing when it is not one.
std::optional<std::int32_t> dateOf(const std::string& text) {
  const std::optional<fw::Value> v = fw::parse(text, "D6");
  if (!v) return std::nullopt;
  const std::int64_t day = fw::toInt(*v);
  // Zero and below are no date, which leaves 0 free to mean in CalculateRequest that --from was
  // not given.
  if (day <= 0) return std::nullopt;
  return static_cast<std::int32_t>(day);
}

// A real as every double reads back from it, for the CSV lines.
std::string exact(double v) {
  char buf[40];
  // Seventeen significant digits are enough to restore any double exactly, and the longest such
  // text fits the buffer.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The position in this list is the method number handed to the module, so the order matters; the
// loop in readRequest counts these three.
const char* const kMethods[] = {"simple", "conformal", "interest-first"};

}  // namespace

namespace {

// What knjige calculate is asked for.
struct CalculateRequest {
  std::string account;
  // Left empty when the option is absent; the module then receives an empty string.
  std::optional<std::string> income;
  bool all = false, csv = false;
  std::vector<std::string> partners;
  // A fromDay of 0 stands for no --from and is passed on as it is; toDay is above 0 once
  // readRequest succeeds.
  std::int32_t toDay = 0, fromDay = 0;
  // Without --method the 0 selects simple, the first of kMethods.
  int method = 0, rateType = 0;
};

// Reads the request of knjige calculate; a fault is said on standard error and gives exit code 2.
bool readRequest(const Arguments& args, CalculateRequest& r) {
  const std::optional<std::string> account = args.value("--account"), to = args.value("--to"), from = args.value("--from"),
                                   method = args.value("--method");
  r.income = args.value("--income-account");
  r.all = args.has("--all-partners");
  r.csv = args.has("--csv");
  // The value of --partner comes first and the bare operands follow, so the calculations are made
  // in the order typed.
  if (auto p = args.value("--partner")) r.partners.push_back(*p);
  for (const std::string& o : args.operands()) r.partners.push_back(o);
  if (!account || fw::trim(*account).empty()) {
    std::cerr << "Navedite konto: --account KONTO.\n";
    return false;
  }
  r.account = *account;
  if (!to) {
    std::cerr << "Navedite datum obračuna: --to DATUM.\n";
    return false;
  }
  // The first test refuses both ways at once and neither: with --all-partners and an empty list it
  // compares true with false and passes, with no option and no partner it compares false with
  // false and refuses. The second refuses --partner beside --all-partners even if it added nothing
  // to the list, and the third refuses operands typed without --partner.
  if (r.all == !r.partners.empty() || (r.all && args.has("--partner")) || (!args.has("--partner") && !r.partners.empty())) {
    std::cerr << "Navedite komitente (--partner ŠIFRA...) ili --all-partners.\n";
    return false;
  }
  const std::optional<std::int32_t> toDay = dateOf(*to);
  if (!toDay) {
    std::cerr << "„" << *to << "“ nije datum (npr. 31.12.23 ili 31.12.2023).\n";
    return false;
  }
  r.toDay = *toDay;
  if (from) {
    const std::optional<std::int32_t> d = dateOf(*from);
    if (!d) {
      std::cerr << "„" << *from << "“ nije datum (npr. 01.01.23 ili 01.01.2023).\n";
      return false;
    }
    r.fromDay = *d;
  }
  if (method) {
    // Marks a name not yet matched; conformal ends as 1, and an unknown word leaves -1 and is
    // refused.
    r.method = -1;
    for (int i = 0; i < 3; ++i)
      if (*method == kMethods[i]) r.method = i;
    if (r.method < 0) {
      std::cerr << "Metod „" << *method << "“ ne postoji: simple, conformal ili interest-first.\n";
      return false;
    }
  }
  r.rateType = static_cast<int>(args.number("--rate-type").value_or(0));
  std::set<std::string> seen;
  // Compared without surrounding spaces, so a code typed twice with different spacing is still
  // caught before a second calculation is made for the same partner.
  for (const std::string& p : r.partners)
    if (!seen.insert(fw::trim(p)).second) {
      std::cerr << "Komitent " << p << " je naveden dva puta.\n";
      return false;
    }
  return true;
}

// The line of a calculation just made (the header in KAMOBR's buffer): its number, account, partner
// and sums, or the same as CSV.
std::string calculationLine(bool csv) {
  // The sums come from the shared KAMOBR buffer, so this must run after a successful calculation
  // and before the next one overwrites it.
  const auto& h = dormat::KAMOBR();
  if (csv)
    return std::to_string(h.BROJ) + "," + h.SINTETIKA.str() + "," + h.ANALITIKA.str() + "," + exact(h.GLAVNICA) + "," +
           exact(h.KAMATA) + "\n";
  // The buffer is cleared so that only the partner's code is set when the key PO_KONTU is looked
  // up; a partner that is not found is printed with an empty name.
  dormat::NAZIVI_DEF().clear();
  dormat::NAZIVI().ANALITIKA = h.ANALITIKA.str();
  const std::string name =
      dormat::NAZIVI_FM().tryFetch("PO_KONTU") == fw::Result::Ok ? shown(dormat::NAZIVI().NAZIV1.str()) : "";
  // The name whole, in 30 columns at least.
  const std::size_t width = fw::charCount(name);
  // Padded by hand because printf counts bytes, and a letter such as č takes two in UTF-8. A name
  // of 12 characters gets 18 spaces, one of 34 is kept whole.
  const std::string padded = width < 30 ? name + std::string(30 - width, ' ') : name;
  char line[160];
  // Only the two sums go through the fixed buffer; the name is joined to the line outside it, so
  // its length cannot cut the line.
  std::snprintf(line, sizeof line, "  glavnica %18s  kamata %16s\n", money(h.GLAVNICA).c_str(), money(h.KAMATA).c_str());
  return n5(h.BROJ) + "  " + h.SINTETIKA.str() + "/" + h.ANALITIKA.str() + " " + padded + line;
}

}  // namespace

int calculateCommand(const Module& tolvex, const Arguments& args, std::ostream& out) {
  CalculateRequest r;
  if (!readRequest(args, r)) return 2;
  std::vector<std::string>& partners = r.partners;

  using Begin = void* (*)();
  using Calculate = std::int32_t (*)(void*, const char*, const char*, std::int32_t, std::int32_t, int, int, const char*);
  using End = void (*)(void*);
  using DebtorsFn = int (*)(const char*, std::int32_t, void (*)(void*, const char*), void*);
  const auto begin = tolvex.function<Begin>("TOLVEX_BEGINCARDS");
  const auto calculate = tolvex.function<Calculate>("TOLVEX_CALCULATECARD");
  const auto end = tolvex.function<End>("TOLVEX_ENDCARDS");
  const auto debtors = tolvex.function<DebtorsFn>("TOLVEX_DEBTORS");
  // All four entries are required before any is called, even the list of debtors when partners are
  // named, so a run is not begun that could not be finished.
  if (!begin || !calculate || !end || !debtors) {
    std::cerr << "Modul TOLVEX nema ulaze za nove obračune.\n";
    return 1;
  }
  int skipped = 0;
  if (r.all) {
    // The module hands over one partner at a time through a plain function pointer, so the lambda
    // captures nothing and gets the list as its first argument. The list is empty at this point,
    // as readRequest refuses partners beside --all-partners. A negative result is a failure,
    // otherwise it is the number of partners passed over.
    skipped = debtors(
        r.account.c_str(), r.toDay, [](void* list, const char* p) { static_cast<std::vector<std::string>*>(list)->push_back(p); },
        &partners);
    if (skipped < 0) return 1;  // said by the module
  }

  struct Run {
    End end;
    void* run;
    // The destructor ends the run on every way out of the function, an exception included.
    ~Run() { end(run); }
  } run{end, begin()};
  int failed = 0, made = 0;
  double principal = 0, interest = 0;
  std::string text;
  for (const std::string& p : partners) {
    const std::int32_t broj = calculate(run.run, r.account.c_str(), p.c_str(), r.fromDay, r.toDay, r.rateType, r.method,
                                        r.income ? r.income->c_str() : "");
    // The result is the number of the new calculation, with 0 for failure. One partner's failure
    // does not stop the rest; it is counted and shows in the exit code.
    if (broj == 0) {
      ++failed;  // the module has said why
      continue;
    }
    ++made;
    // Added up from the same buffer as the printed line, so the totals cover only the calculations
    // that were made.
    principal += dormat::KAMOBR().GLAVNICA;
    interest += dormat::KAMOBR().KAMATA;
    text += calculationLine(r.csv);
  }
  if (r.csv) {
    // The partner's column is left blank so that the total has the same five columns as the lines
    // above it.
    text += "ukupno," + fw::trim(r.account) + ",," + exact(principal) + "," + exact(interest) + "\n";
  } else {
    text += "Ukupno obračuna: " + std::to_string(made) + ", kamata " + money(interest) + "\n";
    if (r.all) text += "Preskočeno komitenata bez duga na dan " + fw::format(std::int64_t{r.toDay}, "D5") + ": " +
                       std::to_string(skipped) + "\n";
  }
  // Printed in one piece after the loop, while faults go to standard error, so redirected CSV
  // holds nothing but its lines.
  out << text;
  if (failed) std::cerr << "Obračuna koji nisu napravljeni: " << failed << ".\n";
  return failed ? 1 : 0;  // what it printed is checked as every command's output is
}

int postCommand(const Module& tolvex, const Arguments& args, std::ostream& out) {
  std::vector<std::int64_t> numbers;
  if (auto n = args.number("--calculation")) numbers.push_back(*n);
  for (std::int64_t n : args.numbers()) {
    // All numbers are gathered and checked before the first posting, so 5 7 5 is refused with
    // nothing posted.
    for (std::int64_t seen : numbers)
      if (seen == n) {
        std::cerr << "Obračun " << n << " je naveden dva puta.\n";
        return 2;
      }
    numbers.push_back(n);
  }
  // Bare numbers without --calculation are refused too, although they have already been collected.
  if (numbers.empty() || !args.has("--calculation")) {
    std::cerr << "Navedite obračune: --calculation N...\n";
    return 2;
  }
  const bool cancel = args.has("--cancel");
  const auto post = tolvex.function<int (*)(std::int32_t, int)>("TOLVEX_POSTCALCULATION");
  if (!post) {
    std::cerr << "Modul TOLVEX nema ulaz za knjiženje obračuna.\n";
    return 1;
  }
  int failed = 0;
  for (std::int64_t n : numbers) {
    // Each calculation stands alone: a failed one is counted and the next is still tried, so exit
    // code 1 can follow postings that did succeed.
    if (post(static_cast<std::int32_t>(n), cancel ? 1 : 0) != 0) {
      ++failed;  // said by the module
      continue;
    }
    // Read before the next posting changes the shared buffer. The credited account is printed with
    // its slash only when ANAPRI is not blank, as in 6620/101 against plain 6620.
    const auto& h = dormat::KAMOBR();
    if (cancel)
      out << "Obračun " << n5(n) << ": knjiženje je stornirano.\n";
    else
      out << "Obračun " << n5(n) << ": proknjiženo " << money(h.KAMATA) << " (" << fw::trim(h.SINTETIKA.str()) << "/"
          << fw::trim(h.ANALITIKA.str()) << " duguje, " << fw::trim(h.SINPRI.str())
          << (fw::trim(h.ANAPRI.str()).empty() ? "" : "/" + fw::trim(h.ANAPRI.str())) << " potražuje).\n";
  }
  return failed ? 1 : 0;
}

}  // namespace host
