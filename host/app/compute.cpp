// knjige compute: calculations recomputed through the engine in batches (a savepoint per
// calculation, one commit for a part of them), each calculation's lines printed from what the
// engine wrote once its part is committed.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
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

// The listing waiting for its part's commit is written out once it reaches this size, so the
// memory of a run stays the same however many calculations it computes.
constexpr std::size_t kPartBytes = 1 << 20;

// The engine's outcomes (TOLVEX_COMPUTE): computed, failed and said, no such calculation, a
// header that could not be read (said by its table).
enum Outcome : int { Computed = 0, Failed = 1, Missing = 2, Unreadable = 3 };
using Engine = int (*)(std::int32_t, void (*)(void*, const dormat::KamstaRecord&), void*);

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

// The method as the listing's heading names it.
const char* methodWords(std::uint8_t konf) {
  switch (konf) {
    case 0: return "  prost metod";
    case 1: return "  konformni metod";
    default: return "  prost metod, uplate prvo na kamatu";
  }
}

// The printed lines of the calculations computed, as CSV or as a listing: made from the lines the
// engine hands over as it writes them, kept until their part of the batch is committed.
class Listing {
 public:
  // Room for a whole part at once: the text is not copied as it grows, and its memory is touched
  // only where it is written.
  explicit Listing(bool csv) : csv_(csv) { text_.reserve(kPartBytes + kPartBytes / 4); }

  // A calculation begins: what is made of it goes if its run fails.
  void begin() { mark_ = text_.size(); }
  void line(const dormat::KamstaRecord& r) {
    if (csv_) return csvLine(r);
    // "  %-3s  %-8s  %-8s  %5lld  %13s  %20s  %18s"
    text_ += "  ";
    padded(shown(r.DUGPOT.str()), 3, false);
    padded(fw::format(std::int64_t{r.ODDANA}, d5_), 8, false);
    padded(fw::format(std::int64_t{r.DODANA}, d5_), 8, false);
    char days[24];
    const auto [end, ec] = std::to_chars(days, days + sizeof days, static_cast<long long>(r.DODANA) - r.ODDANA + 1);
    padded(std::string_view(days, ec == std::errc() ? static_cast<std::size_t>(end - days) : 0), 5, true);
    padded(fw::format(r.G_STOPA, rate_), 13, true);
    padded(fw::format(r.IZNOS, money_), 20, true);
    padded(fw::format(r.KAMATA, money_), 18, true, "\n");
  }
  // The calculation's run is kept: its heading goes before its lines (read now, after the run,
  // so that nothing the listing reads can fail the run), its totals after them.
  void end() {
    if (csv_) return;
    text_.insert(mark_, heading());
    const auto& h = dormat::KAMOBR();
    text_ += "  Glavnica: " + fw::format(h.GLAVNICA, money_) + "   Ukupna kamata: " + fw::format(h.KAMATA, money_) + "\n\n";
  }
  void drop() { text_.resize(mark_); }
  std::size_t size() const { return text_.size(); }
  // The listing of the committed calculations goes out; the names read go with it.
  void write(std::ostream& out) {
    out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
    names_.clear();
  }
  void clear() {
    text_.clear();
    names_.clear();
  }

 private:
  // A field as printf's "%*s" (`right`) or "%-*s" pads it, in bytes, and what follows it.
  void padded(std::string_view field, std::size_t width, bool right, const char* after = "  ") {
    const std::size_t pad = field.size() < width ? width - field.size() : 0;
    if (right) text_.append(pad, ' ');
    text_ += field;
    if (!right) text_.append(pad, ' ');
    text_ += after;
  }
  void csvLine(const dormat::KamstaRecord& r) {
    whole(text_, r.BROJ);
    text_ += ',';
    text_ += shown(r.DUGPOT.str());
    text_ += ',';
    whole(text_, r.ODDANA);
    text_ += ',';
    whole(text_, r.DODANA);
    for (double d : {r.D_STOPA, r.M_STOPA, r.G_STOPA, r.IZNOS, r.KAMATA}) {
      text_ += ',';
      real(text_, d);
    }
    text_ += ',';
    text_ += shown(r.RECNO.str());
    text_ += '\n';
  }
  // The calculation's heading, from the header in the KAMOBR buffer and its partner's name.
  std::string heading() {
    const auto& h = dormat::KAMOBR();
    return "Obračun " + n5(h.BROJ) + "  " + shown(h.SINTETIKA.str()) + "/" + shown(h.ANALITIKA.str()) + " " +
           shown(partnerName(h.ANALITIKA.str())) + "  na dan " + fw::format(std::int64_t{h.DATUM}, d6_) +
           methodWords(h.KONF) + "\n" +
           "  D/P  od dana   do dana    dana     god. stopa              osnovica              kamata\n";
  }
  // A partner's name, read once for the calculations of a part (empty when there is none).
  const std::string& partnerName(const std::string& code) {
    if (auto it = names_.find(code); it != names_.end()) return it->second;
    dormat::NAZIVI().ANALITIKA = code;
    const fw::Result r = dormat::NAZIVI_FM().tryFetch("PO_KONTU");
    const std::string name = r == fw::Result::Ok ? dormat::NAZIVI().NAZIV1.str() : "";
    if (r == fw::Result::Failed) {  // said by the table; asked again for the next calculation
      scratch_ = name;
      return scratch_;
    }
    return names_.emplace(code, name).first->second;
  }

  bool csv_;
  const fw::Picture d5_ = fw::parsePicture("D5"), d6_ = fw::parsePicture("D6"), rate_ = fw::parsePicture("n17.4"),
                    money_ = fw::parsePicture("n-17.2");
  std::string text_, scratch_;
  std::size_t mark_ = 0;
  std::map<std::string, std::string> names_;
};

void notRecomputed(std::int32_t n) {
  std::cerr << "Obračun " << n5(n) << " nije ponovo izračunat: njegove stavke i iznosi su ostali kakvi su bili.\n";
}

// The numbers of every calculation in the books, in order; a header whose number cannot be read is
// said and counted in `failed`. Nothing when the list cannot be read.
std::optional<std::vector<std::int32_t>> allNumbers(int& failed) {
  std::vector<std::int32_t> numbers;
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
    return std::nullopt;
  }
  return numbers;
}

// The run of the command: the calculations computed one by one in a batch, the batch committed
// and its listing written whenever the listing has grown to a part, and at the end.
class Run {
 public:
  Run(Engine engine, fw::ErrorClass& errors, bool csv, std::ostream& out)
      : engine_(engine), errors_(errors), listing_(csv), out_(out), db_(fw::threadDatabase()) {}

  // When no batch can be begun, the calculations from there on are reported as not recomputed.
  void compute(const std::vector<std::int32_t>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (!batch_) {
        try {
          batch_.emplace(db_);
        } catch (const fw::DbError& e) {
          // No calculation can be written now (books another program holds, a failing disk).
          std::cerr << "Obračuni nisu ponovo izračunati: " << e.what() << "\n";
          for (std::size_t j = i; j < numbers.size(); ++j) notRecomputed(numbers[j]);
          failed_ += static_cast<int>(numbers.size() - i);
          return;
        }
      }
      one(numbers[i]);
      // A failure may have ended the batch's transaction, and the calculations before it with it.
      if (!batch_->intact()) lose();
      else if (!batch_->holdsUnits() || listing_.size() >= kPartBytes) commit();
    }
    if (batch_) commit();
  }
  int failed() const { return failed_; }

 private:
  void one(std::int32_t n) {
    const int before = errors_.count();
    listing_.begin();
    const int outcome = engine_(
        n, [](void* listing, const dormat::KamstaRecord& r) { static_cast<Listing*>(listing)->line(r); }, &listing_);
    if (outcome == Computed && errors_.count() == before) {
      listing_.end();
      pending_.push_back(n);
      return;
    }
    listing_.drop();
    ++failed_;
    if (outcome == Missing) std::cerr << "Obračun " << n5(n) << " ne postoji.\n";
    // The engine has said why, and the calculation is as it was before the run; a header that
    // cannot be read was not run at all, as its table has said.
    else if (outcome != Unreadable) notRecomputed(n);
  }
  // The part committed and its listing written; a part that is not kept is reported.
  void commit() {
    try {
      batch_->commit();
      pending_.clear();
      listing_.write(out_);
    } catch (const fw::DbError& e) {
      std::cerr << "Obračuni nisu upisani: " << e.what() << "\n";
    }
    lose();
  }
  // The calculations of the batch not committed, reported as not recomputed; the next one begins
  // a new batch.
  void lose() {
    for (std::int32_t n : pending_) notRecomputed(n);
    failed_ += static_cast<int>(pending_.size());
    pending_.clear();
    listing_.clear();
    batch_.reset();
  }

  Engine engine_;
  fw::ErrorClass& errors_;
  Listing listing_;
  std::ostream& out_;
  fw::Database& db_;
  std::optional<fw::Batch> batch_;
  std::vector<std::int32_t> pending_;  // the calculations computed in the open batch
  int failed_ = 0;
};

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
    std::optional<std::vector<std::int32_t>> every = allNumbers(failed);
    if (!every) return 1;
    numbers = std::move(*every);
  }
  auto engine = tolvex.function<Engine>("TOLVEX_COMPUTE");
  if (!engine) {
    std::cerr << "Modul TOLVEX nema ulaz TOLVEX_COMPUTE.\n";
    return 1;
  }
  Run run(engine, errors, csv, out);
  run.compute(numbers);
  return failed + run.failed() ? 1 : 0;
}

}  // namespace host
