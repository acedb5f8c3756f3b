// knjige export: the payment orders of a series into an e-bank import file, through the payment-order
// module's windowless export, for firms that send their payments from a scheduled job.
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

// PAVREN_EXPORTEBANK, as the module exports it.
using LeftOutFn = void (*)(void* context, int rb, const char* creditor, const char* account, const char* reason);
using ExportFn = int (*)(std::int32_t series, const char* format, const char* file, const char* query, int again,
                         long* written, LeftOutFn leftOut, LeftOutFn doubtful, void* context);

struct LeftOutLine {
  int rb;
  std::string creditor, account, reason;
};
struct Collected {
  std::vector<LeftOutLine> leftOut, doubtful;
};

void collectLeftOut(void* context, int rb, const char* creditor, const char* account, const char* reason) {
  static_cast<Collected*>(context)->leftOut.push_back({rb, creditor, account, reason});
}
void collectDoubtful(void* context, int rb, const char* creditor, const char* account, const char* reason) {
  static_cast<Collected*>(context)->doubtful.push_back({rb, creditor, account, reason});
}

std::string seriesText(std::int64_t n) { return fw::format(n, "n05"); }

}  // namespace

int exportCommand(const Module& pavren, const Arguments& args, const std::string& callerFolder, std::ostream& out) {
  const std::optional<std::string> series = args.value("--series"), format = args.value("--format"),
                                   file = args.value("--file"), query = args.value("--query");
  if (!series || !format || !file) {
    std::cerr << "Navedite --series BROJ, --format halcom|office i --file DATOTEKA.\n";
    return 2;
  }
  const std::optional<std::int64_t> number = args.number("--series");  // read by the command line's reader
  const std::string layout = fw::upper(fw::trim(*format));
  if (layout != "HALCOM" && layout != "OFFICE") {
    std::cerr << "Nepoznat oblik datoteke „" << *format << "“: poznati su halcom i office.\n";
    return 2;
  }
  // The program works in the books' folder; a relative name is the caller's.
  const std::string path = (*file)[0] == '/' || callerFolder.empty() ? *file : callerFolder + "/" + *file;

  const std::int64_t n = *number;
  if (n > 32767) {  // more than a series number holds: no such series
    std::cerr << "Serija " << seriesText(n) << " ne postoji.\n";
    return 1;
  }
  dormat::SERIJE_DEF().clear();
  dormat::SERIJE().BROJ = static_cast<std::int16_t>(n);
  const fw::Result found = dormat::SERIJE_FM().tryFetch("PO_BROJU");
  if (found == fw::Result::NotFound) {
    std::cerr << "Serija " << seriesText(n) << " ne postoji.\n";
    return 1;
  }
  if (found != fw::Result::Ok) return 1;  // reported

  auto run = pavren.function<ExportFn>("PAVREN_EXPORTEBANK");
  if (!run) {
    std::cerr << "Modul PAVREN nema ulaz PAVREN_EXPORTEBANK.\n";
    return 1;
  }
  long written = 0;
  Collected c;
  const int rc = run(static_cast<std::int32_t>(n), layout.c_str(), path.c_str(), query ? query->c_str() : "",
                     args.has("--again") ? 1 : 0, &written, &collectLeftOut, &collectDoubtful, &c);
  if (rc != 0) return rc;  // the module has reported why
  out << "Izvezeno naloga: " << written << " (serija " << seriesText(n) << ") u datoteku " << path << ".\n";
  if (!c.leftOut.empty()) {
    out << "Izostavljeni nalozi: " << c.leftOut.size() << "\n";
    for (const LeftOutLine& l : c.leftOut)
      out << "  nalog " << l.rb << ", " << shown(l.creditor) << ", račun " << shown(l.account) << ": " << shown(l.reason)
          << "\n";
  }
  // Written, but the bank may refuse them or they may pay twice: the bookkeeper looks at them.
  if (!c.doubtful.empty()) {
    out << "Upisani nalozi koje treba proveriti: " << c.doubtful.size() << "\n";
    for (const LeftOutLine& l : c.doubtful)
      out << "  nalog " << l.rb << ", " << shown(l.creditor) << ", račun " << shown(l.account) << ": " << shown(l.reason)
          << "\n";
  }
  return c.leftOut.empty() ? 0 : 3;
}

}  // namespace host
