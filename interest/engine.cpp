#include "interest/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/ui/frontend.h"
#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "host/dormat/tables.h"
#include "interest/freshness.h"
#include "interest/module.h"

namespace tolvex {

namespace {

// One balance period of the queue, keyed by (key date, "D" before "P").
struct Period {
  std::int32_t dodatuma = 0;  // last day
  std::int32_t valuta = 0;    // first day
  double iznos = 0;           // sum of the changes with this key
  double saldo = 0;           // running balance after them
  // Of a "P" entry's changes, the payments (credits) and the later debits apart, for the method
  // that applies payments to interest first.
  double paid = 0, added = 0;
};
using Key = std::pair<std::int32_t, char>;

struct Rate {
  std::int32_t datum;
  double g, m, d, p;
};

// The rates of the types read in the open batch: within a batch that holds its units nothing but
// its units writes the books (Database::batchSerial), and of the rates the engine writes only the
// boundary rows, which empty this. Outside a batch the rates are read anew for every run.
struct RateCache {
  std::uint64_t connection = 0, batch = 0;
  std::map<std::uint8_t, std::vector<Rate>> types;
  std::map<std::uint8_t, std::string> fingerprints;  // of the rates of each type read
  void clear() {
    types.clear();
    fingerprints.clear();
  }
};
RateCache& rateCache() {
  thread_local RateCache c;
  return c;
}

// A failure that ends the run; the transaction rolls back.
struct RunFailed {};

void check(fw::Result r) {
  if (r != fw::Result::Ok) throw RunFailed{};
}

void addBoundaryRow(int year, int month, int day, std::uint8_t vk) {
  auto& fm = dormat::KSTOPE_FM();
  dormat::KSTOPE_DEF().clear();
  dormat::KSTOPE().VK = vk;
  dormat::KSTOPE().DATUM = fw::dayFromDate(year, month, day);
  fw::Result r = fm.tryFetch("PO_DATUMU");
  if (r == fw::Result::NotFound) {
    dormat::KSTOPE_DEF().clear();
    dormat::KSTOPE().VK = vk;
    dormat::KSTOPE().DATUM = fw::dayFromDate(year, month, day);
    // A run of another calculation of the same type may have added it in the meantime.
    rateCache().clear();
    r = fm.tryInsert();
    if (r != fw::Result::Duplicate) check(r);
  } else {
    check(r);
  }
}

std::vector<Rate> ratesOf(std::uint8_t vk) {
  std::vector<Rate> rates;
  fw::View v(dormat::KSTOPE_FM());
  v.setOrder(dormat::KSTOPE_DEF().key("PO_DATUMU"));
  v.setRange({static_cast<std::int64_t>(vk)});
  dormat::KstopeRecord r;  // a record of the run's own: the buffer stays as the caller left it
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    rates.push_back(Rate{r.DATUM, r.G_STOPA, r.M_STOPA, r.D_STOPA, r.P_STOPA});
    return true;
  });
  return rates;
}

const std::vector<Rate>& ratesFor(std::uint8_t vk, std::vector<Rate>& own) {
  fw::Database& db = fw::threadDatabase();
  RateCache& c = rateCache();
  if (db.batchSerial() == 0) {
    c.clear();
    own = ratesOf(vk);
    return own;
  }
  if (c.connection != db.id() || c.batch != db.batchSerial()) {
    c.clear();
    c.connection = db.id();
    c.batch = db.batchSerial();
  }
  auto it = c.types.find(vk);
  if (it == c.types.end()) it = c.types.emplace(vk, ratesOf(vk)).first;
  return it->second;
}

// The fingerprint of a type's rates as the run reads them, once per batch like the rates.
std::string ratesFingerprintOf(std::uint8_t vk, const std::vector<Rate>& rates) {
  RateCache& c = rateCache();
  const bool cached = fw::threadDatabase().batchSerial() != 0;
  if (cached)
    if (auto it = c.fingerprints.find(vk); it != c.fingerprints.end()) return it->second;
  Fingerprint f;
  for (const Rate& r : rates) addRate(f, r.datum, r.g, r.m, r.d, r.p);
  if (cached) c.fingerprints[vk] = f.hex();
  return f.hex();
}

// The change of a row, as a message names it: its date, due date and amounts.
std::string changeText(std::int32_t datum, std::int32_t valuta, double debit, double credit) {
  return "Promena od " + fw::format(static_cast<std::int64_t>(datum), "D5") + " (valuta " +
         fw::format(static_cast<std::int64_t>(valuta), "D5") + ", duguje " + fw::format(debit, "n-17.2") +
         ", potražuje " + fw::format(credit, "n-17.2") + ")";
}

std::map<Key, Period> buildQueue(std::int32_t broj, const std::string& number, Fingerprint& used) {
  std::map<Key, Period> tab;
  bool firstDebitSeen = false;
  const std::int32_t day1900 = fw::dayFromDate(1900, 1, 1);
  fw::View v(dormat::KAMPRO_FM());
  v.setOrder(dormat::KAMPRO_DEF().key("PO_BROJU"));
  v.setRange({static_cast<std::int64_t>(broj)});
  dormat::KamproRecord r;  // each change as a copy: the table and the buffer stay as they are
  bool refused = false;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    addChange(used, r);
    const std::int32_t datum = r.DATUM, valuta = r.VALUTA;
    double debit = r.DUGUJE, credit = r.POTRAZUJE;
    if (!std::isfinite(debit) || !std::isfinite(credit)) {
      errors().report(changeText(datum, valuta, debit, credit) + " nema iznos koji je broj: obračun " + number +
                      " nije urađen.");
      refused = true;
      return false;
    }
    if (firstDebitSeen && debit != 0) {  // a later debit is a negative credit
      credit = -debit;
      debit = 0;
    }
    Key key;
    Period p;
    double amount;
    if (debit != 0) {
      key = {valuta, 'D'};
      p.valuta = valuta > day1900 ? valuta : datum;
      amount = debit;
      firstDebitSeen = true;
    } else {
      // A later debit takes effect after its due date, or after its posting date when it has none.
      const std::int32_t keyDate = credit < 0 && valuta != 0 ? valuta : datum;
      key = {keyDate, 'P'};
      p.valuta = keyDate + 1;
      amount = credit;
    }
    auto [it, inserted] = tab.try_emplace(key, p);
    if (inserted) it->second.iznos = amount;
    else it->second.iznos += amount;
    if (key.second == 'P') (amount < 0 ? it->second.added : it->second.paid) += amount < 0 ? -amount : amount;
    return true;
  });
  if (refused) throw RunFailed{};
  return tab;
}

void balances(std::map<Key, Period>& tab, std::int32_t calcDate) {
  double saldo = 0;
  for (auto it = tab.begin(); it != tab.end(); ++it) {
    saldo += it->first.second == 'D' ? it->second.iznos : -it->second.iznos;
    it->second.saldo = saldo;
    auto next = std::next(it);
    it->second.dodatuma = next != tab.end() && next->first.first < calcDate ? next->first.first : calcDate;
  }
}

// What the header's totals are made of: each written line's first day, base and interest, and
// whether it is an interest line (not what a payment covered).
struct Written {
  std::int32_t oddana;
  double iznos, kamata;
  bool interest = true;
};

// One interest line of a segment, or (DUGPOT "K" or "G") what a payment covered of the interest
// or of the principal on its day.
void writeLine(std::int32_t broj, const std::string& prefix, char dugpot, std::int32_t from, std::int32_t to,
               const Rate& rate, double base, double interest, int counter, std::vector<Written>& written) {
  auto& line = dormat::KAMSTA();
  char recno[48];
  line.BROJ = broj;
  line.DUGPOT = std::string(1, dugpot);
  line.ODDANA = from;
  line.DODANA = to;
  line.D_STOPA = rate.d;
  line.M_STOPA = rate.m;
  line.G_STOPA = rate.g;
  line.IZNOS = base;
  line.KAMATA = interest;
  std::snprintf(recno, sizeof recno, "%s%04d", prefix.c_str(), counter);  // n05 + n04
  line.RECNO = recno;
  check(dormat::KAMSTA_FM().insert());
  written.push_back({from, base, interest, dugpot == 'D' || dugpot == 'P'});
}

// A segment's interest that is no number ends the run, said.
void checkInterest(double interest, std::int32_t start, std::int32_t end, const std::string& number) {
  if (std::isfinite(interest)) return;
  errors().report("Kamata za period od " + fw::format(static_cast<std::int64_t>(start), "D5") + " do " +
                  fw::format(static_cast<std::int64_t>(end), "D5") + " nije broj: obračun " + number + " nije urađen.");
  throw RunFailed{};
}

// The segments of a period from `start` to `end`, cut at every rate change: for each, its first
// and last day and the rates in force on its first day.
template <class Each>
void segments(const std::vector<Rate>& rates, std::int32_t start, std::int32_t end, Each each) {
  for (;;) {
    // The next rate change after the segment's first day.
    auto next = std::lower_bound(rates.begin(), rates.end(), start + 1,
                                 [](const Rate& r, std::int32_t d) { return r.datum < d; });
    if (next == rates.end()) return;
    const bool lastSegment = next->datum > end;
    const std::int32_t segEnd = lastSegment ? end : next->datum - 1;
    // The rates in force on the first day: the row before the next change (none before the type's first row).
    static const Rate zero{0, 0, 0, 0, 0};
    const Rate& rate = next == rates.begin() ? zero : *std::prev(next);
    if (!each(start, segEnd, rate)) return;
    start = segEnd + 1;
    if (lastSegment) return;
  }
}

void writeLines(const std::map<Key, Period>& tab, const std::vector<Rate>& rates, std::vector<Written>& written) {
  const auto& h = dormat::KAMOBR();
  const std::string prefix = fw::format(static_cast<std::int64_t>(h.BROJ), "n05");
  int counter = 0;
  double carried = 0;
  for (const auto& [key, period] : tab) {
    // The year length of the period's key date, for all its segments; a first debit without a due
    // date takes that of its first day, its posting date.
    const double year = BRDG(key.first != 0 ? key.first : period.valuta);
    segments(rates, period.valuta, period.dodatuma, [&](std::int32_t start, std::int32_t segEnd, const Rate& rate) {
      const double days = segEnd >= start ? static_cast<double>(segEnd - start + 1) : 0.0;
      if (period.saldo + carried < 0) return false;
      const double base = carried + period.saldo;
      double interest;
      if (h.KONF == kSimple) {
        interest = base * days * rate.p / 100;
      } else {
        if (!(1 + rate.g / 100 > 0)) {
          errors().report("Kamatna stopa od " + fw::format(rate.g, "n-17.4") + " % (od " + fw::format(static_cast<std::int64_t>(rate.datum), "D6") +
                          ") nema konformnu vrednost: obračun " + prefix + " nije urađen.");
          throw RunFailed{};
        }
        // days / Y as the correctly rounded quotient, then the literal base E.
        interest = (std::pow(kE, (days / year) * std::log(1 + rate.g / 100)) - 1) * base;
      }
      checkInterest(interest, start, segEnd, prefix);
      ++counter;
      if (interest != 0) writeLine(h.BROJ, prefix, key.second, start, segEnd, rate, base, interest, counter, written);
      carried = h.KONF != kSimple ? carried + interest : 0;
      return true;
    });
  }
}

// Payments applied as the law of obligations applies them: interest accrues simply on the
// principal still owed; a payment settles the interest accrued and unpaid on its day first, and
// only what is left of it reduces the principal; a later debit adds to the principal. Each payment
// writes what it covered: a "K" line with the interest it paid, a "G" line with the principal.
void writeLinesInterestFirst(const std::map<Key, Period>& tab, const std::vector<Rate>& rates, std::int32_t calcDate,
                             std::vector<Written>& written) {
  const auto& h = dormat::KAMOBR();
  const std::string prefix = fw::format(static_cast<std::int64_t>(h.BROJ), "n05");
  const Rate none{0, 0, 0, 0, 0};
  int counter = 0;
  double principal = 0, unpaid = 0;
  for (const auto& [key, period] : tab) {
    if (key.second == 'D') {
      principal += period.iznos;
    } else if (key.first <= calcDate) {
      // The interest up to and including the payment's day is due before its principal.
      const double toInterest = unpaid > 0 ? std::min(period.paid, unpaid) : 0;
      const double toPrincipal = period.paid - toInterest;
      unpaid -= toInterest;
      principal += period.added - toPrincipal;
      if (toInterest > 0) writeLine(h.BROJ, prefix, 'K', key.first, key.first, none, toInterest, 0, ++counter, written);
      if (toPrincipal > 0) writeLine(h.BROJ, prefix, 'G', key.first, key.first, none, toPrincipal, 0, ++counter, written);
    }
    segments(rates, period.valuta, period.dodatuma, [&](std::int32_t start, std::int32_t segEnd, const Rate& rate) {
      if (principal < 0) return false;
      const double days = segEnd >= start ? static_cast<double>(segEnd - start + 1) : 0.0;
      const double interest = principal * days * rate.p / 100;
      checkInterest(interest, start, segEnd, prefix);
      ++counter;
      if (interest != 0) writeLine(h.BROJ, prefix, key.second, start, segEnd, rate, principal, interest, counter, written);
      unpaid += interest;
      return true;
    });
  }
}

// The totals as the lines read back in the key order of KAMSTA give them (first day, then the
// order they were written): the sum of the interest and the base of the first line.
void totals(std::vector<Written>& written) {
  auto& h = dormat::KAMOBR();
  std::stable_sort(written.begin(), written.end(), [](const Written& a, const Written& b) { return a.oddana < b.oddana; });
  double sum = 0;
  for (const auto& w : written) sum += w.kamata;
  h.KAMATA = sum;
  // The principal is the base of the first interest line, not what a payment covered.
  auto first = std::find_if(written.begin(), written.end(), [](const Written& w) { return w.interest; });
  h.GLAVNICA = first == written.end() ? 0 : first->iznos;
}

}  // namespace

namespace {
// The notice the engine shows while it runs.
const fw::ui::WindowResource& noticeWindow() {
  static const fw::ui::WindowResource& w =
      fw::ui::defineWindow("tolvex$tolvex002", "P58$WINDOWP", "OBRAČUN KAMATE U TOKU...").size(160, 30).done();
  return w;
}
[[maybe_unused]] const bool resources = fw::ui::declareResources([] { noticeWindow(); });
}  // namespace

bool computeInterest() {
  fw::ui::NoticeWindow notice(noticeWindow());
  auto& h = dormat::KAMOBR();
  auto& hfm = dormat::KAMOBR_FM();
  const dormat::KamobrRecord before = h;
  const dormat::VkamRecord typeBefore = dormat::VKAM();
  const std::int64_t beforeRow = hfm.currentRow();
  const std::string number = fw::format(static_cast<std::int64_t>(before.BROJ), "n05");
  // The headers and the rates with their related tables, the changes, the types and the lines.
  fw::TableSet tables{fw::withRelated(hfm), fw::withRelated(dormat::KSTOPE_FM()), dormat::KAMPRO_FM(), dormat::VKAM_FM(),
                      dormat::KAMSTA_FM()};
  if (tables.open() != fw::Result::Ok) return false;
  try {
    // The whole run is one transaction: a failure anywhere leaves the old lines and totals.
    fw::Database& db = fw::threadDatabase();
    fw::Transaction tx(db);
    // Two runs of one calculation on a server take turns: the header row stays locked to the end.
    if (const std::string lock = db.dialect().lockRowsSql("KAMOBR", "BROJ=?"); !lock.empty())
      fw::execute(db, lock, {static_cast<std::int64_t>(before.BROJ)});
    // The run's first statement writes, so the header read next is the row as it stands, not the
    // copy the caller read earlier: what another user saved meanwhile is kept.
    if (db.dialect().numbersAsParameters())
      check(dormat::KAMSTA_FM().send("DELETE FROM KAMSTA WHERE BROJ=?", {static_cast<std::int64_t>(before.BROJ)}));
    else
      check(dormat::KAMSTA_FM().send("DELETE FROM KAMSTA WHERE BROJ=" +
                                      fw::format(static_cast<std::int64_t>(before.BROJ), "N05")));
    dormat::KAMOBR_DEF().clear();
    h.BROJ = before.BROJ;
    const fw::Result found = hfm.tryFetch("PO_BROJU");
    if (found == fw::Result::NotFound) {
      errors().report("Obračun " + number + " više ne postoji.");
      throw RunFailed{};
    }
    check(found);
    // A rate type that does not exist gets no boundary rows: the run is refused.
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = h.VK;
    const fw::Result type = dormat::VKAM_FM().tryFetch("PO_VK");
    dormat::VKAM() = typeBefore;
    if (type == fw::Result::NotFound) {
      errors().report("Vrsta kamatnih stopa " + fw::format(static_cast<std::int64_t>(h.VK), "n02") +
                      " ne postoji: obračun " + number + " nije urađen.");
      throw RunFailed{};
    }
    check(type);
    if (h.PROKNJIZEN != 0) {
      errors().report("Obračun " + number + " je proknjižen: ponovo se računa tek kad se knjiženje stornira.");
      throw RunFailed{};
    }
    if (h.KONF > kInterestFirst) {  // only where the books were written around the forms
      errors().report("Obračun " + number + " ima nepoznat metod obračuna (" + std::to_string(h.KONF) +
                      "): nije urađen.");
      throw RunFailed{};
    }
    addBoundaryRow(1910, 1, 1, h.VK);
    addBoundaryRow(2039, 12, 31, h.VK);
    Fingerprint changes;
    auto tab = buildQueue(h.BROJ, number, changes);
    balances(tab, h.DATUM);
    std::vector<Written> written;
    std::vector<Rate> own;
    const std::vector<Rate>& typeRates = ratesFor(h.VK, own);
    if (h.KONF == kInterestFirst) writeLinesInterestFirst(tab, typeRates, h.DATUM, written);
    else writeLines(tab, typeRates, written);
    totals(written);
    check(hfm.update());
    // What this run computed from, so a later change of any of it shows.
    recordRun(h.BROJ, {headerFingerprint(h), changes.hex(), ratesFingerprintOf(h.VK, typeRates)});
    tx.commit();
    return true;
  } catch (const RunFailed&) {
  } catch (const fw::DbError& e) {
    // A value of the books no run can use (a change's amount that is no number), or a database
    // that refused a read or a write: nothing of the run is kept.
    errors().report("Obračun " + number + " nije urađen: " + e.what());
  }
  // The unit is undone, and what it read may be undone with it.
  rateCache().clear();
  h = before;
  dormat::VKAM() = typeBefore;
  hfm.setCurrentRow(beforeRow);
  return false;
}

bool isPaymentLine(const std::string& dugpot) { return dugpot == "K" || dugpot == "G"; }

const char* paymentWords(const std::string& dugpot) {
  return dugpot == "K" ? "uplata na kamatu" : dugpot == "G" ? "uplata na glavnicu" : "";
}

const char* methodName(std::uint8_t konf) {
  switch (konf) {
    case kSimple: return "prost (proporcionalni) metod";
    case kConformal: return "konformni (složeni) metod";
    case kInterestFirst: return "prost metod, uplate prvo na kamatu";
    default: return "nepoznat metod";
  }
}

}  // namespace tolvex

extern "C" void OBRACUNKAM() { tolvex::computeInterest(); }
extern "C" std::int32_t BRDM(std::int32_t day) { return fw::daysInMonthOf(day); }
extern "C" std::int32_t BRDG(std::int32_t day) { return fw::daysInYearOf(day); }
