// The interest engine: a calculation's changes folded into balance periods, cut at every rate
// change, one interest line per piece written, the header's totals and the record of the run.
#include "interest/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/ui/frontend.h"
#include "framework/core/picture.h"
#include "framework/data/view.h"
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
// The queue of the periods in key order.
using Queue = std::vector<std::pair<Key, Period>>;

struct Rate {
  std::int32_t datum;
  double g, m, d, p;
};

// A rate type as the runs of a batch read it once: its rates with the boundary rows, and their
// fingerprint.
struct RateType {
  std::vector<Rate> rates;
  std::string fingerprint;
};

// What the runs of one batch read once. Within a batch that holds its units nothing but its units
// writes the books (Database::batchSerial), and they write of these only the boundary rows, which
// a type has before it is kept here. Outside a batch every run reads them anew.
struct BatchCache {
  std::uint64_t connection = 0, batch = 0;
  std::map<std::uint8_t, RateType> types;
  // The type as the open batch has read it; null outside a batch or before the first read.
  const RateType* find(std::uint8_t vk) {
    fw::Database& db = fw::threadDatabase();
    if (db.batchSerial() == 0) return nullptr;
    if (connection != db.id() || batch != db.batchSerial()) {
      types.clear();
      connection = db.id();
      batch = db.batchSerial();
    }
    auto it = types.find(vk);
    return it == types.end() ? nullptr : &it->second;
  }
  void clear() { types.clear(); }
};
BatchCache& batchCache() {
  thread_local BatchCache c;
  return c;
}

// A failure that ends the run; the transaction rolls back.
struct RunFailed {};

void check(fw::Result r) {
  if (r != fw::Result::Ok) throw RunFailed{};
}

std::string dayText(std::int32_t day, const char* picture) { return fw::format(static_cast<std::int64_t>(day), picture); }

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
    r = fm.tryInsert();  // a run of another calculation of the same type may have added it meanwhile
    if (r != fw::Result::Duplicate) check(r);
  } else {
    check(r);
  }
}

// The type's boundary rows added where they are missing, then its rates read with their
// fingerprint; kept for the rest of the batch when one is open.
const RateType& prepareType(std::uint8_t vk, RateType& own) {
  addBoundaryRow(1910, 1, 1, vk);
  addBoundaryRow(2039, 12, 31, vk);
  RateType t;
  fw::View v(dormat::KSTOPE_FM());
  v.setOrder(dormat::KSTOPE_DEF().key("PO_DATUMU"));
  v.setRange({static_cast<std::int64_t>(vk)});
  dormat::KstopeRecord r;  // a record of the run's own: the buffer stays as the caller left it
  Fingerprint f;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    t.rates.push_back(Rate{r.DATUM, r.G_STOPA, r.M_STOPA, r.D_STOPA, r.P_STOPA});
    addRate(f, r.DATUM, r.G_STOPA, r.M_STOPA, r.D_STOPA, r.P_STOPA);
    return true;
  });
  t.fingerprint = f.hex();
  BatchCache& c = batchCache();
  if (fw::threadDatabase().batchSerial() != 0) {
    c.find(vk);  // makes the cache the open batch's
    return c.types[vk] = std::move(t);
  }
  return own = std::move(t);
}

// The change of a row, as a message names it: its date, due date and amounts.
std::string changeText(std::int32_t datum, std::int32_t valuta, double debit, double credit) {
  return "Promena od " + dayText(datum, "D5") + " (valuta " + dayText(valuta, "D5") + ", duguje " +
         fw::format(debit, "n-17.2") + ", potražuje " + fw::format(credit, "n-17.2") + ")";
}

// A change added to the queue: the first debit opens the "D" entry, every other change a "P"
// entry (a later debit as a negative credit). Entries of one key are merged once all are read.
void enqueue(Queue& tab, std::int32_t datum, std::int32_t valuta, double debit, double credit, bool& firstDebitSeen) {
  static const std::int32_t day1900 = fw::dayFromDate(1900, 1, 1);
  if (firstDebitSeen && debit != 0) {  // a later debit is a negative credit
    credit = -debit;
    debit = 0;
  }
  Key key;
  Period p;
  if (debit != 0) {
    key = {valuta, 'D'};
    p.valuta = valuta > day1900 ? valuta : datum;
    p.iznos = debit;
    firstDebitSeen = true;
  } else {
    // A later debit takes effect after its due date, or after its posting date when it has none.
    const std::int32_t keyDate = credit < 0 && valuta != 0 ? valuta : datum;
    key = {keyDate, 'P'};
    p.valuta = keyDate + 1;
    p.iznos = credit;
    (credit < 0 ? p.added : p.paid) = credit < 0 ? -credit : credit;
  }
  tab.emplace_back(key, p);
}

// As mergeKeys, by a table of every key from the first day to the last, when the keys' days lie
// close enough for it (many changes over few days); false, with the queue as it was, when not.
bool mergeByDays(Queue& tab) {
  if (tab.size() < 64) return false;
  std::int32_t first = tab.front().first.first, last = first;
  for (const auto& [key, p] : tab) {
    if (key.second != 'D' && key.second != 'P') return false;
    first = std::min(first, key.first);
    last = std::max(last, key.first);
  }
  const std::size_t days = static_cast<std::size_t>(static_cast<std::int64_t>(last) - first) + 1;
  if (days > tab.size() / 2) return false;
  std::vector<std::int32_t> at(2 * days, -1);  // each key's entry in the merged queue
  std::vector<std::size_t> keys;
  Queue merged;
  for (const auto& [key, p] : tab) {
    std::int32_t& slot = at[2 * static_cast<std::size_t>(key.first - first) + (key.second == 'P')];
    if (slot < 0) {
      slot = static_cast<std::int32_t>(merged.size());
      merged.emplace_back(key, p);
    } else {
      Period& into = merged[static_cast<std::size_t>(slot)].second;
      into.iznos += p.iznos;
      into.paid += p.paid;
      into.added += p.added;
    }
  }
  tab.clear();
  for (std::int32_t slot : at)
    if (slot >= 0) tab.push_back(merged[static_cast<std::size_t>(slot)]);
  return true;
}

// The entries in key order, those of one key merged into the first read: its first day kept,
// the amounts added in the order they were read.
void mergeKeys(Queue& tab) {
  if (mergeByDays(tab)) return;
  auto byKey = [](const Queue::value_type& a, const Queue::value_type& b) { return a.first < b.first; };
  if (!std::is_sorted(tab.begin(), tab.end(), byKey)) std::stable_sort(tab.begin(), tab.end(), byKey);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tab.size(); ++i) {
    if (kept > 0 && tab[kept - 1].first == tab[i].first) {
      Period& into = tab[kept - 1].second;
      into.iznos += tab[i].second.iznos;
      into.paid += tab[i].second.paid;
      into.added += tab[i].second.added;
    } else {
      tab[kept++] = tab[i];
    }
  }
  tab.resize(kept);
}

// The view of a calculation's changes in date order, made once per thread: a batch of runs makes
// its statement's text once. It reads the fields a run computes from, and no others.
fw::View& changesView() {
  thread_local std::unique_ptr<fw::View> v;
  if (!v) {
    v = std::make_unique<fw::View>(dormat::KAMPRO_FM());
    v->setOrder(dormat::KAMPRO_DEF().key("PO_BROJU"));
    const fw::TableDef& t = dormat::KAMPRO_DEF();
    v->setScanned({t.fieldOf("DATUM"), t.fieldOf("VALUTA"), t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")});
  }
  return *v;
}

Queue buildQueue(std::int32_t broj, const std::string& number, Fingerprint& used) {
  Queue tab;
  bool firstDebitSeen = false;
  fw::View& v = changesView();
  v.setRange({static_cast<std::int64_t>(broj)});
  dormat::KamproRecord r;  // each change as a copy: the table and the buffer stay as they are
  bool refused = false;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    addChange(used, r);
    if (!std::isfinite(r.DUGUJE) || !std::isfinite(r.POTRAZUJE)) {
      errors().report(changeText(r.DATUM, r.VALUTA, r.DUGUJE, r.POTRAZUJE) + " nema iznos koji je broj: obračun " + number +
                      " nije urađen.");
      refused = true;
      return false;
    }
    enqueue(tab, r.DATUM, r.VALUTA, r.DUGUJE, r.POTRAZUJE, firstDebitSeen);
    return true;
  });
  if (refused) throw RunFailed{};
  mergeKeys(tab);
  return tab;
}

void balances(Queue& tab, std::int32_t calcDate) {
  double saldo = 0;
  for (auto it = tab.begin(); it != tab.end(); ++it) {
    saldo += it->first.second == 'D' ? it->second.iznos : -it->second.iznos;
    it->second.saldo = saldo;
    auto next = std::next(it);
    it->second.dodatuma = next != tab.end() && next->first.first < calcDate ? next->first.first : calcDate;
  }
}

// A line the run wrote: an interest line ("D", "P") or what a payment covered on its day ("K" of
// the interest, "G" of the principal), with its place among the segments (RECNO's counter).
struct Line {
  std::int32_t oddana, dodana, counter;
  char dugpot;
  double d, m, g, iznos, kamata;
  bool interest() const { return dugpot == 'D' || dugpot == 'P'; }
};

// The lines of one run, each inserted as it is made through one statement prepared for the run.
class Lines {
 public:
  Lines(std::int32_t broj, const std::string& prefix)
      : broj_(broj),
        prefix_(prefix),
        insert_(fw::threadDatabase().cached("INSERT INTO KAMSTA (BROJ, DUGPOT, ODDANA, DODANA, D_STOPA, M_STOPA, G_STOPA, "
                                            "IZNOS, KAMATA, RECNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
    lines_.reserve(64);
  }

  // Each binding replaces the last line's, so the statement needs no reset between lines; the
  // texts stay in the object until the next line.
  void write(char dugpot, std::int32_t from, std::int32_t to, const Rate& rate, double base, double interest, int counter) {
    const Line l{from, to, counter, dugpot, rate.d, rate.m, rate.g, base, interest};
    fw::Statement& st = *insert_;
    dugpot_ = dugpot;
    recno_ = recno(counter);
    st.bind(1, std::int64_t{broj_});
    st.bindText(2, std::string_view(&dugpot_, 1));
    st.bind(3, std::int64_t{from});
    st.bind(4, std::int64_t{to});
    st.bind(5, l.d);
    st.bind(6, l.m);
    st.bind(7, l.g);
    st.bind(8, base);
    st.bind(9, interest);
    st.bindText(10, recno_);
    st.step();
    lines_.push_back(l);
  }

  // The lines in the key order of KAMSTA (first day, then as written), as the books give them back.
  const std::vector<Line>& ordered() {
    auto byDay = [](const Line& a, const Line& b) { return a.oddana < b.oddana; };
    if (!std::is_sorted(lines_.begin(), lines_.end(), byDay)) std::stable_sort(lines_.begin(), lines_.end(), byDay);
    return lines_;
  }

  // RECNO: the calculation's number as five digits ("n05"), then the counter as four ("n04").
  std::string recno(int counter) const {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, counter);
    const std::size_t digits = ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0;
    std::string out = prefix_;
    if (digits < 4) out.append(4 - digits, '0');
    out.append(buf, digits);
    return out;
  }

 private:
  std::int32_t broj_;
  const std::string& prefix_;
  fw::CachedStatement insert_;
  std::vector<Line> lines_;
  char dugpot_ = 0;
  std::string recno_;
};

// A segment's interest that is no number ends the run, said.
void checkInterest(double interest, std::int32_t start, std::int32_t end, const std::string& number) {
  if (std::isfinite(interest)) return;
  errors().report("Kamata za period od " + dayText(start, "D5") + " do " + dayText(end, "D5") + " nije broj: obračun " +
                  number + " nije urađen.");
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

void writeLines(const Queue& tab, const std::vector<Rate>& rates, const std::string& number, Lines& out) {
  const auto& h = dormat::KAMOBR();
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
          errors().report("Kamatna stopa od " + fw::format(rate.g, "n-17.4") + " % (od " + dayText(rate.datum, "D6") +
                          ") nema konformnu vrednost: obračun " + number + " nije urađen.");
          throw RunFailed{};
        }
        // days / Y as the correctly rounded quotient, then the literal base E.
        interest = (std::pow(kE, (days / year) * std::log(1 + rate.g / 100)) - 1) * base;
      }
      checkInterest(interest, start, segEnd, number);
      ++counter;
      if (interest != 0) out.write(key.second, start, segEnd, rate, base, interest, counter);
      carried = h.KONF != kSimple ? carried + interest : 0;
      return true;
    });
  }
}

// Payments applied as the law of obligations applies them: interest accrues simply on the
// principal still owed; a payment settles the interest accrued and unpaid on its day first, and
// only what is left of it reduces the principal; a later debit adds to the principal. Each payment
// writes what it covered: a "K" line with the interest it paid, a "G" line with the principal.
void writeLinesInterestFirst(const Queue& tab, const std::vector<Rate>& rates, std::int32_t calcDate,
                             const std::string& number, Lines& out) {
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
      if (toInterest > 0) out.write('K', key.first, key.first, none, toInterest, 0, ++counter);
      if (toPrincipal > 0) out.write('G', key.first, key.first, none, toPrincipal, 0, ++counter);
    }
    segments(rates, period.valuta, period.dodatuma, [&](std::int32_t start, std::int32_t segEnd, const Rate& rate) {
      if (principal < 0) return false;
      const double days = segEnd >= start ? static_cast<double>(segEnd - start + 1) : 0.0;
      const double interest = principal * days * rate.p / 100;
      checkInterest(interest, start, segEnd, number);
      ++counter;
      if (interest != 0) out.write(key.second, start, segEnd, rate, principal, interest, counter);
      unpaid += interest;
      return true;
    });
  }
}

// The totals as the lines in the key order of KAMSTA give them: the sum of the interest and the
// base of the first interest line (not what a payment covered).
void totals(const std::vector<Line>& ordered) {
  auto& h = dormat::KAMOBR();
  double sum = 0;
  for (const Line& l : ordered) sum += l.kamata;
  h.KAMATA = sum;
  auto first = std::find_if(ordered.begin(), ordered.end(), [](const Line& l) { return l.interest(); });
  h.GLAVNICA = first == ordered.end() ? 0 : first->iznos;
}

// The header's totals written back to its row, read in this run's transaction: nothing else of
// it has changed since.
void writeTotals(const std::string& number) {
  const auto& h = dormat::KAMOBR();
  fw::CachedStatement st = fw::threadDatabase().cached("UPDATE KAMOBR SET GLAVNICA=?, KAMATA=? WHERE BROJ=?");
  st->bind(1, h.GLAVNICA);
  st->bind(2, h.KAMATA);
  st->bind(3, std::int64_t{h.BROJ});
  st->step();
  if (st->changes() == 0) {
    errors().report("Obračun " + number + " više ne postoji.");
    throw RunFailed{};
  }
}

// Each line handed to the caller as a record of KAMSTA, in the order the books keep them.
void handOver(const std::vector<Line>& ordered, const Lines& lines, const LineSink& sink) {
  if (!sink.line) return;
  dormat::KamstaRecord r;
  r.BROJ = dormat::KAMOBR().BROJ;
  for (const Line& l : ordered) {
    r.DUGPOT = std::string_view(&l.dugpot, 1);
    r.ODDANA = l.oddana;
    r.DODANA = l.dodana;
    r.D_STOPA = l.d;
    r.M_STOPA = l.m;
    r.G_STOPA = l.g;
    r.IZNOS = l.iznos;
    r.KAMATA = l.kamata;
    r.RECNO = lines.recno(l.counter);
    sink.line(sink.context, r);
  }
}

// The notice the engine shows while it runs.
const fw::ui::WindowResource& noticeWindow() {
  static const fw::ui::WindowResource& w =
      fw::ui::defineWindow("tolvex$tolvex002", "P58$WINDOWP", "OBRAČUN KAMATE U TOKU...").size(160, 30).done();
  return w;
}
[[maybe_unused]] const bool resources = fw::ui::declareResources([] { noticeWindow(); });

// The header of the run read anew inside its transaction, and what refuses it: a calculation no
// longer there, a rate type that does not exist (it gets no boundary rows), a posted calculation,
// a method no form writes. The type as the batch has read it, or null.
const RateType* readHeader(const dormat::KamobrRecord& before, const std::string& number, Outcome& refusal) {
  auto& h = dormat::KAMOBR();
  dormat::KAMOBR_DEF().clear();
  h.BROJ = before.BROJ;
  const fw::Result found = dormat::KAMOBR_FM().tryFetch("PO_BROJU");
  if (found != fw::Result::Ok) {
    refusal = found == fw::Result::NotFound ? Outcome::Missing : Outcome::Unreadable;
    throw RunFailed{};
  }
  const RateType* known = batchCache().find(h.VK);
  if (!known) {
    const dormat::VkamRecord typeBefore = dormat::VKAM();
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
  }
  if (h.PROKNJIZEN != 0) {
    errors().report("Obračun " + number + " je proknjižen: ponovo se računa tek kad se knjiženje stornira.");
    throw RunFailed{};
  }
  if (h.KONF > kInterestFirst) {  // only where the books were written around the forms
    errors().report("Obračun " + number + " ima nepoznat metod obračuna (" + std::to_string(h.KONF) + "): nije urađen.");
    throw RunFailed{};
  }
  return known;
}

// The run inside its transaction: the old lines deleted, the header read as it stands, the new
// lines, the totals and the record of the run written.
void run(const dormat::KamobrRecord& before, const std::string& number, const LineSink& sink, Outcome& refusal) {
  fw::Database& db = fw::threadDatabase();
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
  const RateType* type = readHeader(before, number, refusal);
  auto& h = dormat::KAMOBR();
  RateType own;
  if (!type) type = &prepareType(h.VK, own);
  Fingerprint changes;
  auto tab = buildQueue(h.BROJ, number, changes);
  balances(tab, h.DATUM);
  Lines lines(h.BROJ, number);
  if (h.KONF == kInterestFirst) writeLinesInterestFirst(tab, type->rates, h.DATUM, number, lines);
  else writeLines(tab, type->rates, number, lines);
  const std::vector<Line>& ordered = lines.ordered();
  totals(ordered);
  writeTotals(number);
  // What this run computed from, so a later change of any of it shows.
  recordRun(h.BROJ, {headerFingerprint(h), changes.hex(), type->fingerprint});
  handOver(ordered, lines, sink);
}

}  // namespace

Outcome computeInterest(const LineSink& sink) {
  fw::ui::NoticeWindow notice(noticeWindow());
  auto& h = dormat::KAMOBR();
  auto& hfm = dormat::KAMOBR_FM();
  const dormat::KamobrRecord before = h;
  const std::int64_t beforeRow = hfm.currentRow();
  const std::string number = fw::format(static_cast<std::int64_t>(before.BROJ), "n05");
  // The headers and the rates with their related tables, the changes, the types and the lines.
  fw::TableSet tables{fw::withRelated(hfm), fw::withRelated(dormat::KSTOPE_FM()), dormat::KAMPRO_FM(), dormat::VKAM_FM(),
                      dormat::KAMSTA_FM()};
  if (tables.open() != fw::Result::Ok) return Outcome::Failed;
  Outcome refusal = Outcome::Failed;
  try {
    // The whole run is one transaction: a failure anywhere leaves the old lines and totals.
    fw::Transaction tx(fw::threadDatabase());
    run(before, number, sink, refusal);
    tx.commit();
    return Outcome::Computed;
  } catch (const RunFailed&) {
  } catch (const fw::DbError& e) {
    // A value of the books no run can use (a change's amount that is no number), or a database
    // that refused a read or a write: nothing of the run is kept.
    errors().report("Obračun " + number + " nije urađen: " + e.what());
    refusal = Outcome::Failed;
  }
  // The unit is undone, and what it read may be undone with it.
  batchCache().clear();
  h = before;
  hfm.setCurrentRow(beforeRow);
  return refusal;
}

bool computeInterest() {
  const Outcome o = computeInterest(LineSink{});
  if (o == Outcome::Missing)
    errors().report("Obračun " + fw::format(static_cast<std::int64_t>(dormat::KAMOBR().BROJ), "n05") + " više ne postoji.");
  return o == Outcome::Computed;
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
extern "C" int TOLVEX_COMPUTE(std::int32_t broj, void (*line)(void* context, const dormat::KamstaRecord& line),
                              void* context) {
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = broj;
  return static_cast<int>(tolvex::computeInterest(tolvex::LineSink{line, context}));
}
extern "C" std::int32_t BRDM(std::int32_t day) { return fw::daysInMonthOf(day); }
extern "C" std::int32_t BRDG(std::int32_t day) { return fw::daysInYearOf(day); }
