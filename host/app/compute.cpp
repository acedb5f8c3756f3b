#include <cstdio>
#include <iostream>

#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "host/app/commands.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

std::string real(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

void printLines(std::int32_t broj, bool csv, std::ostream& out) {
  const auto& h = dormat::KAMOBR();
  fw::View v(dormat::KAMSTA_FM());
  v.setOrder(dormat::KAMSTA_DEF().key("PO_BROJU"));
  v.setRange({static_cast<std::int64_t>(broj)});
  const auto& t = dormat::KAMSTA_DEF();
  if (!csv) {
    dormat::NAZIVI().ANALITIKA = h.ANALITIKA.str();
    std::string name = dormat::NAZIVI_FM().tryFetch("PO_KONTU") == fw::Result::Ok ? dormat::NAZIVI().NAZIV1.str() : "";
    out << "Obračun " << fw::format(static_cast<std::int64_t>(h.BROJ), "n05") << "  " << h.SINTETIKA.str() << "/"
        << h.ANALITIKA.str() << " " << name << "  na dan " << fw::format(static_cast<std::int64_t>(h.DATUM), "D6")
        << (h.KONF ? "  konformni metod" : "  prost metod") << "\n";
    out << "  D/P  od dana   do dana    dana     god. stopa              osnovica              kamata\n";
  }
  v.scan([&](const fw::View::Row& r) {
    auto at = [&](const char* f) { return r.values[static_cast<std::size_t>(t.fieldIndex(f))]; };
    if (csv) {
      out << fw::toInt(at("BROJ")) << "," << fw::toText(at("DUGPOT")) << "," << fw::toInt(at("ODDANA")) << ","
          << fw::toInt(at("DODANA")) << "," << real(fw::toReal(at("D_STOPA"))) << "," << real(fw::toReal(at("M_STOPA")))
          << "," << real(fw::toReal(at("G_STOPA"))) << "," << real(fw::toReal(at("IZNOS"))) << ","
          << real(fw::toReal(at("KAMATA"))) << "," << fw::toText(at("RECNO")) << "\n";
    } else {
      char line[200];
      long long days = fw::toInt(at("DODANA")) - fw::toInt(at("ODDANA")) + 1;
      std::snprintf(line, sizeof line, "  %-3s  %-8s  %-8s  %5lld  %13s  %20s  %18s\n", fw::toText(at("DUGPOT")).c_str(),
                    fw::format(at("ODDANA"), "D5").c_str(), fw::format(at("DODANA"), "D5").c_str(), days,
                    fw::format(at("G_STOPA"), "n17.4").c_str(), fw::format(at("IZNOS"), "n-17.2").c_str(),
                    fw::format(at("KAMATA"), "n-17.2").c_str());
      out << line;
    }
    return true;
  });
  if (!csv)
    out << "  Glavnica: " << fw::format(h.GLAVNICA, "n-17.2") << "   Ukupna kamata: " << fw::format(h.KAMATA, "n-17.2")
        << "\n\n";
}

}  // namespace

int computeCommand(const Module& tolvex, fw::ErrorClass& errors, const Arguments& args, std::ostream& out) {
  const bool csv = args.has("--csv"), all = args.has("--all");
  std::vector<std::int32_t> numbers;  // read and checked by the command line's reader
  for (std::int64_t n : args.numbers()) numbers.push_back(static_cast<std::int32_t>(n));
  int failedHeaders = 0;  // headers whose number cannot be read
  if (all == !numbers.empty()) {
    std::cerr << "Navedite brojeve obračuna ili --all.\n";
    return 2;
  }
  if (all) {
    fw::View v(dormat::KAMOBR_FM());
    v.setOrder(dormat::KAMOBR_DEF().key("PO_BROJU"));
    // A header with a bad value is refused when its own calculation is read; the others go on.
    v.deliverFaults(true);
    int unreadable = 0;
    try {
      v.scan([&](const fw::View::Row& r) {
        if (fw::isNull(r.values[0])) {
          std::cerr << r.faults.front().message() << "\n";
          ++unreadable;
        } else {
          numbers.push_back(static_cast<std::int32_t>(fw::toInt(r.values[0])));
        }
        return true;
      });
    } catch (const fw::DbError& e) {
      std::cerr << "Spisak obračuna ne može da se pročita: " << e.what() << "\n";
      return 1;
    }
    failedHeaders = unreadable;
  }
  auto engine = tolvex.function<void (*)()>("OBRACUNKAM");
  if (!engine) {
    std::cerr << "Modul TOLVEX nema ulaz OBRACUNKAM.\n";
    return 1;
  }
  int failed = failedHeaders;
  for (std::int32_t n : numbers) {
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = n;
    if (const fw::Result r = dormat::KAMOBR_FM().tryFetch("PO_BROJU"); r != fw::Result::Ok) {
      if (r == fw::Result::NotFound) std::cerr << "Obračun " << fw::format(static_cast<std::int64_t>(n), "n05") << " ne postoji.\n";
      ++failed;  // otherwise reported
      continue;
    }
    int before = errors.count();
    engine();
    if (errors.count() != before) {
      // The engine has said why; the calculation is as it was before the run.
      std::cerr << "Obračun " << fw::format(static_cast<std::int64_t>(n), "n05")
                << " nije ponovo izračunat: njegove stavke i iznosi su ostali kakvi su bili.\n";
      ++failed;
      continue;
    }
    try {
      printLines(n, csv, out);
    } catch (const fw::DbError& e) {
      std::cerr << "Stavke obračuna " << fw::format(static_cast<std::int64_t>(n), "n05") << " ne mogu da se ispišu: " << e.what()
                << "\n";
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace host
