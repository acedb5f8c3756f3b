// knjige compute: calculations recomputed through the engine in one batch (a savepoint per
// calculation, one commit for all), then their lines printed as the books hold them.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "host/app/commands.h"
#include "host/app/modules.h"
#include "host/app/output.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

std::string n5(std::int64_t n) { return fw::format(n, "n05"); }

// A real as printf's "%.17g" writes it, which every double reads back from exactly.
void real(std::string& out, double v) {
  char buf[40];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  if (ec == std::errc()) {
    out.append(buf, end);
  } else {
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
  }
}

void whole(std::string& out, std::int64_t v) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

// The lines of the calculation whose header is in the KAMOBR buffer, as CSV or as a listing.
void printLines(bool csv, std::ostream& out) {
  const auto& h = dormat::KAMOBR();
  fw::View v(dormat::KAMSTA_FM());
  v.setOrder(dormat::KAMSTA_DEF().key("PO_BROJU"));
  v.setRange({static_cast<std::int64_t>(h.BROJ)});
  std::string text;
  if (!csv) {
    dormat::NAZIVI().ANALITIKA = h.ANALITIKA.str();
    std::string name = dormat::NAZIVI_FM().tryFetch("PO_KONTU") == fw::Result::Ok ? dormat::NAZIVI().NAZIV1.str() : "";
    text += "Obračun " + n5(h.BROJ) + "  " + shown(h.SINTETIKA.str()) + "/" + shown(h.ANALITIKA.str()) + " " + shown(name) + "  na dan " +
            fw::format(static_cast<std::int64_t>(h.DATUM), "D6") + (h.KONF ? "  konformni metod" : "  prost metod") + "\n";
    text += "  D/P  od dana   do dana    dana     god. stopa              osnovica              kamata\n";
  }
  dormat::KamstaRecord r;
  struct Flush {  // what was made goes out, also when a line cannot be read
    std::string& text;
    std::ostream& out;
    ~Flush() { out.write(text.data(), static_cast<std::streamsize>(text.size())); }
  } flush{text, out};
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    if (csv) {
      whole(text, r.BROJ);
      text += ',';
      text += shown(r.DUGPOT.str());
      text += ',';
      whole(text, r.ODDANA);
      text += ',';
      whole(text, r.DODANA);
      for (double d : {r.D_STOPA, r.M_STOPA, r.G_STOPA, r.IZNOS, r.KAMATA}) {
        text += ',';
        real(text, d);
      }
      text += ',';
      text += shown(r.RECNO.str());
      text += '\n';
    } else {
      char line[200];
      const long long days = static_cast<long long>(r.DODANA) - r.ODDANA + 1;
      std::snprintf(line, sizeof line, "  %-3s  %-8s  %-8s  %5lld  %13s  %20s  %18s\n", shown(r.DUGPOT.str()).c_str(),
                    fw::format(static_cast<std::int64_t>(r.ODDANA), "D5").c_str(),
                    fw::format(static_cast<std::int64_t>(r.DODANA), "D5").c_str(), days, fw::format(r.G_STOPA, "n17.4").c_str(),
                    fw::format(r.IZNOS, "n-17.2").c_str(), fw::format(r.KAMATA, "n-17.2").c_str());
      text += line;
    }
    return true;
  });
  if (!csv)
    text += "  Glavnica: " + fw::format(h.GLAVNICA, "n-17.2") + "   Ukupna kamata: " + fw::format(h.KAMATA, "n-17.2") + "\n\n";
}

void notRecomputed(std::int32_t n) {
  std::cerr << "Obračun " << n5(n) << " nije ponovo izračunat: njegove stavke i iznosi su ostali kakvi su bili.\n";
}

}  // namespace

int computeCommand(const Module& tolvex, fw::ErrorClass& errors, const Arguments& args, std::ostream& out) {
  const bool csv = args.has("--csv"), all = args.has("--all");
  std::vector<std::int32_t> numbers;  // read and checked by the command line's reader
  for (std::int64_t n : args.numbers()) numbers.push_back(static_cast<std::int32_t>(n));
  int failed = 0;
  if (all == !numbers.empty()) {
    std::cerr << "Navedite brojeve obračuna ili --all.\n";
    return 2;
  }
  if (all) {
    fw::View v(dormat::KAMOBR_FM());
    v.setOrder(dormat::KAMOBR_DEF().key("PO_BROJU"));
    // A header with a bad value is refused when its own calculation is read; the others go on.
    v.deliverFaults(true);
    const std::string number = dormat::KAMOBR_DEF().qualified(0);
    dormat::KamobrRecord r;
    try {
      v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>& faults) {
        bool unreadable = false;
        for (const fw::StoredFault& f : faults) unreadable = unreadable || f.field == number;
        if (unreadable) {
          std::cerr << faults.front().message() << "\n";
          ++failed;
        } else {
          numbers.push_back(r.BROJ);
        }
        return true;
      });
    } catch (const fw::DbError& e) {
      std::cerr << "Spisak obračuna ne može da se pročita: " << e.what() << "\n";
      return 1;
    }
  }
  auto engine = tolvex.function<void (*)()>("OBRACUNKAM");
  if (!engine) {
    std::cerr << "Modul TOLVEX nema ulaz OBRACUNKAM.\n";
    return 1;
  }

  // The calculations of the open batch that the engine computed, with their headers as it wrote
  // them: printed once the batch is committed, reported as not recomputed when it is lost.
  struct Computed {
    std::int32_t broj;
    dormat::KamobrRecord header;
  };
  std::vector<Computed> pending, committed;
  fw::Database& db = fw::threadDatabase();
  std::optional<fw::Batch> batch;
  auto lose = [&] {
    for (const Computed& c : pending) notRecomputed(c.broj);
    failed += static_cast<int>(pending.size());
    pending.clear();
    batch.reset();
  };
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::int32_t n = numbers[i];
    if (!batch) {
      try {
        batch.emplace(db);
      } catch (const fw::DbError& e) {
        // No calculation can be written now (books another program holds, a failing disk).
        std::cerr << "Obračuni nisu ponovo izračunati: " << e.what() << "\n";
        for (std::size_t j = i; j < numbers.size(); ++j) notRecomputed(numbers[j]);
        failed += static_cast<int>(numbers.size() - i);
        break;
      }
    }
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = n;
    const int before = errors.count();
    if (const fw::Result r = dormat::KAMOBR_FM().tryFetch("PO_BROJU"); r != fw::Result::Ok) {
      if (r == fw::Result::NotFound) std::cerr << "Obračun " << n5(n) << " ne postoji.\n";
      ++failed;  // otherwise reported
    } else {
      engine();
      if (errors.count() == before) {
        pending.push_back({n, dormat::KAMOBR()});
        continue;
      }
      // The engine has said why; the calculation is as it was before the run.
      notRecomputed(n);
      ++failed;
    }
    // A failure may have ended the batch's transaction, and the calculations before it with it.
    if (!batch->intact()) lose();
  }
  if (batch) {
    try {
      batch->commit();
      committed.insert(committed.end(), pending.begin(), pending.end());
      pending.clear();
    } catch (const fw::DbError& e) {
      std::cerr << "Obračuni nisu upisani: " << e.what() << "\n";
    }
    lose();
  }
  for (const Computed& c : committed) {
    dormat::KAMOBR() = c.header;
    try {
      printLines(csv, out);
    } catch (const fw::DbError& e) {
      std::cerr << "Stavke obračuna " << n5(c.broj) << " ne mogu da se ispišu: " << e.what() << "\n";
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace host
