// KnjizenjeKAM and its storno: the interest of a calculation posted into the partner ledger as the
// debit note charges it (two postings that balance), a second posting refused while the first
// stands, and the reversal by two postings of the same amounts with the opposite sign.
#include "interest/posting.h"

#include <cstdio>
#include <map>
#include <set>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "framework/ui/frontend.h"
#include "host/dormat/globals.h"
#include "host/dormat/records.h"
#include "interest/debit_note.h"
#include "interest/freshness.h"
#include "interest/module.h"
#include "interest/procedures.h"

namespace tolvex {

namespace {

// The ledger rows of a calculation's postings carry its number and the posting's sequence in
// their identity: "KZ00005-1-D" (the partner's debit), "-P" (the income's credit), "-SD" and "-SP"
// (their storno).
std::string recnoPrefix(std::int32_t broj) { return "KZ" + fw::format(std::int64_t{broj}, "n05") + "-"; }

// A refusal, already said.
struct Refused {};

// A file manager that says nothing while it is borrowed: its failures come back as DbError.
class Quiet {
 public:
  explicit Quiet(fw::FileManager& fm) : fm_(fm), held_(fm) {}
  void check(fw::Result r) const {
    if (r != fw::Result::Ok)
      throw fw::DbError(fm_.lastErrorCode(), "", fm_.lastError().empty() ? held_.said().last() : fm_.lastError());
  }

 private:
  fw::FileManager& fm_;
  dormat::ReportsHeld held_;
};

struct Ledger {
  std::map<int, std::set<std::string>> kinds;  // by sequence: the rows it has ("D", "P", "SD", "SP")
  std::map<int, LedgerPosting> postings;       // by sequence: the partner's debit of each
  std::map<int, std::vector<dormat::SkprometRecord>> posted;  // by sequence: its two rows, as written
};

// The calculation's rows in the ledger, read through the ledger's own declaration.
Ledger ledgerOf(std::int32_t broj) {
  Ledger out;
  fw::FileManager& fm = dormat::SKPROMET_FM();
  const dormat::SkprometRecord saved = dormat::SKPROMET();
  const std::int64_t savedRow = fm.currentRow();
  struct Restore {
    fw::FileManager& fm;
    const dormat::SkprometRecord& saved;
    std::int64_t row;
    ~Restore() {
      dormat::SKPROMET() = saved;
      fm.setCurrentRow(row);
    }
  } restore{fm, saved, savedRow};
  const std::string prefix = recnoPrefix(broj);
  Quiet quiet(fm);
  quiet.check(fm.send("SELECT * FROM SKPROMET WHERE RECNO LIKE ?", {fw::Value{prefix + "%"}}));
  while (fm.next()) {
    const auto& r = dormat::SKPROMET();
    const std::string rest = r.RECNO.str().substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos) continue;
    const int sequence = std::atoi(rest.substr(0, dash).c_str());
    const std::string kind = rest.substr(dash + 1);
    out.kinds[sequence].insert(kind);
    if (kind == "D") out.postings[sequence] = {sequence, r.DATUM, r.DUGUJE, r.NALOG.str()};
    if (kind == "D" || kind == "P") out.posted[sequence].push_back(r);
  }
  if (!fm.lastError().empty()) throw fw::DbError(fm.lastErrorCode(), "", fm.lastError());
  return out;
}

std::optional<LedgerPosting> standingIn(const Ledger& l) {
  for (auto it = l.postings.rbegin(); it != l.postings.rend(); ++it)
    if (!l.kinds.at(it->first).count("SD")) return it->second;
  return std::nullopt;
}

std::string money(double v) { return fw::trim(fw::format(v, "n-17.2")); }
std::string date6(std::int32_t d) { return fw::format(std::int64_t{d}, "D6") + "."; }

// What a second posting is told about the first.
std::string alreadyPosted(const std::string& number, const std::optional<LedgerPosting>& p) {
  if (!p)
    return "Obračun " + number + " je označen kao proknjižen, a u knjigama nema njegovog knjiženja. STORNO KNJIŽENJA "
           "skida tu oznaku.";
  return "Obračun " + number + " je već proknjižen: knjižno zaduženje " + number + " od " + date6(p->date) + " na " +
         money(p->amount) + " dinara, nalog " + fw::trim(p->voucher) +
         ". Drugo knjiženje nije dozvoljeno dok se to ne stornira.";
}

void insertRow() {
  fw::FileManager& fm = dormat::SKPROMET_FM();
  Quiet quiet(fm);
  quiet.check(fm.insert());
}

// One of the two rows of a posting: the partner's debit or the income's credit under the note.
void postingRow(const dormat::KamobrRecord& h, const DebitNote& note, int sequence, bool partner, double amount) {
  dormat::SKPROMET_DEF().clear();
  auto& r = dormat::SKPROMET();
  r.SINTETIKA = partner ? h.SINTETIKA.str() : h.SINPRI.str();
  r.ANALITIKA = partner ? h.ANALITIKA.str() : h.ANAPRI.str();
  r.NALOG = "K" + note.number;
  r.VRSTAVEZE = "K";
  r.VEZA = note.link;
  r.DATUM = note.date;
  r.VALUTA = note.due;
  r.OPIS = "Kamata KZ " + note.number;
  r.DUGPOT = partner ? "D" : "P";
  r.IZNOS = amount;
  r.DUGUJE = partner ? amount : 0;
  r.POTRAZUJE = partner ? 0 : amount;
  r.RECNO = recnoPrefix(h.BROJ) + std::to_string(sequence) + "-" + (partner ? "D" : "P");
  insertRow();
}

// The storno of a row as it was written: the same accounts, document and dates, the amounts with
// the opposite sign on the same side.
void stornoRow(const dormat::SkprometRecord& posted, const DebitNote& note) {
  dormat::SKPROMET() = posted;
  auto& r = dormat::SKPROMET();
  r.NALOG = "S" + note.number;
  r.OPIS = "Storno KZ " + note.number;
  r.IZNOS = -posted.IZNOS;
  r.DUGUJE = -posted.DUGUJE;
  r.POTRAZUJE = -posted.POTRAZUJE;
  const std::string recno = posted.RECNO.str();
  r.RECNO = recno.substr(0, recno.size() - 1) + "S" + recno.substr(recno.size() - 1);
  insertRow();
}

}  // namespace

std::string missingForPosting(const dormat::KamobrRecord& h) {
  std::string missing;
  auto lacks = [&](const std::string& what) { missing += (missing.empty() ? "" : "; ") + what; };
  if (h.KNJIZI == 0) lacks("knjiženje obračuna nije dozvoljeno (DOZVOLI KNJIŽENJE OBRAČUNA u zaglavlju)");
  if (fw::trim(h.SINPRI.str()).empty()) {
    lacks("nema konta prihoda (Kontiranje u zaglavlju)");
  } else {
    fw::View v(dormat::SINTETIK_FM());
    v.setOrder(dormat::SINTETIK_DEF().key("PO_SINT"));
    v.setRange({fw::Value{h.SINPRI.str()}});
    dormat::SintetikRecord account;
    bool found = false;
    v.scanInto({&account}, [&](std::int64_t, const std::vector<fw::StoredFault>&) { return !(found = true); });
    if (!found) lacks("konto prihoda " + fw::trim(h.SINPRI.str()) + " ne postoji u kontnom planu");
  }
  if (interestInPara(h.BROJ) <= 0) lacks("obračun nema kamate");
  return missing;
}

std::optional<LedgerPosting> standingPosting(std::int32_t broj) { return standingIn(ledgerOf(broj)); }

bool postedNow(std::int32_t broj) {
  fw::View v(dormat::KAMOBR_FM());
  v.setOrder(dormat::KAMOBR_DEF().key("PO_BROJU"));
  v.setRange({std::int64_t{broj}});
  dormat::KamobrRecord h;
  bool posted = false;
  v.scanInto({&h}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    posted = h.PROKNJIZEN != 0;
    return false;
  });
  return posted;
}

bool post(bool reverse) {
  auto& h = dormat::KAMOBR();
  fw::FileManager& hfm = dormat::KAMOBR_FM();
  const dormat::KamobrRecord before = h;
  const std::int64_t beforeRow = hfm.currentRow();
  const std::int32_t broj = before.BROJ;
  const std::string number = fw::format(std::int64_t{broj}, "n05");
  struct KeepLedgerBuffer {  // the ledger's buffer is as the caller left it
    dormat::SkprometRecord saved = dormat::SKPROMET();
    ~KeepLedgerBuffer() { dormat::SKPROMET() = saved; }
  } keep;
  fw::TableSet tables{fw::withRelated(hfm), dormat::SKPROMET_FM(), dormat::SINTETIK_FM()};
  if (tables.open() != fw::Result::Ok) return false;
  auto refuse = [&](const std::string& why) {
    errors().report(why);
    throw Refused{};
  };
  try {
    fw::Database& db = fw::threadDatabase();
    fw::Transaction tx(db);
    // The header is written first, so two postings of one calculation, or a posting and a run,
    // take turns; what is checked next is the calculation as it stands.
    if (fw::execute(db, "UPDATE KAMOBR SET PROKNJIZEN=PROKNJIZEN WHERE BROJ=?", {std::int64_t{broj}}) == 0)
      refuse("Obračun " + number + " više ne postoji.");
    dormat::KAMOBR_DEF().clear();
    h.BROJ = broj;
    {
      Quiet quiet(hfm);
      quiet.check(hfm.tryFetch("PO_BROJU"));
    }
    const Ledger ledger = ledgerOf(broj);
    const std::optional<LedgerPosting> standing = standingIn(ledger);
    const DebitNote note = debitNote(h);
    if (reverse) {
      if (!standing && h.PROKNJIZEN == 0) refuse("Obračun " + number + " nije proknjižen: nema šta da se stornira.");
      if (standing)
        for (const auto& row : ledger.posted.at(standing->sequence)) stornoRow(row, note);
      h.PROKNJIZEN = 0;
    } else {
      if (standing || h.PROKNJIZEN != 0) refuse(alreadyPosted(number, standing));
      if (const std::string missing = missingForPosting(h); !missing.empty())
        refuse("Obračun " + number + " se ne knjiži: " + missing + ".");
      if (const CalculationState state = calculationState(h); !state.current())
        refuse("Obračun " + number + " nije ažuran (" + (state.changed.empty() ? "nije izračunat" : "izmenjeno je: " + state.changed) +
               "): ponovo ga izračunajte pre knjiženja.");
      const double amount = static_cast<double>(interestInPara(broj)) / 100;
      const int sequence = ledger.kinds.empty() ? 1 : ledger.kinds.rbegin()->first + 1;
      postingRow(h, note, sequence, true, amount);
      postingRow(h, note, sequence, false, amount);
      h.PROKNJIZEN = 1;
    }
    {
      Quiet quiet(hfm);
      quiet.check(hfm.update());
    }
    tx.commit();
    return true;
  } catch (const Refused&) {
  } catch (const fw::DbError& e) {
    errors().report((reverse ? "Storno knjiženja obračuna " : "Knjiženje obračuna ") + number +
                    " nije urađen, ništa nije upisano: " + e.what());
  }
  h = before;
  hfm.setCurrentRow(beforeRow);
  return false;
}

void stornoKnjizenja() {
  const fw::NamedProcedure named(errors(), declared(KNJIZENJEKAM).name);
  const auto& h = dormat::KAMOBR();
  const std::string number = fw::format(std::int64_t{h.BROJ}, "n05");
  if (fw::ui::message("Stornirati knjiženje obračuna " + number + "? Knjižno zaduženje i prihod od kamate biće "
                      "poništeni knjiženjima sa suprotnim predznakom.",
                      fw::ui::MessageIcon::Question, fw::ui::BtnYes | fw::ui::BtnNo, fw::ui::BtnNo) == fw::ui::BtnYes &&
      post(true))
    fw::ui::message("Knjiženje obračuna " + number + " je stornirano.", fw::ui::MessageIcon::Information);
}

}  // namespace tolvex

extern "C" void KNJIZENJEKAM() {
  using namespace tolvex;
  auto& g = dormat::G();
  g.GLOBALREQUEST = fw::REQ_NONE;
  g.GLOBALRESPONSE = fw::RESP_CANCELLED;
  const fw::NamedProcedure named(errors(), declared(KNJIZENJEKAM).name);
  const auto& h = dormat::KAMOBR();
  const std::string number = fw::format(std::int64_t{h.BROJ}, "n05");
  try {
    // A posting that stands is named; what the calculation lacks is said, before anything else.
    if (const auto standing = standingPosting(h.BROJ); standing || postedNow(h.BROJ)) {
      errors().report(alreadyPosted(number, standing));
      return;
    }
    if (const std::string missing = missingForPosting(h); !missing.empty()) {
      errors().report("Obračun " + number + " se ne knjiži: " + missing + ".");
      return;
    }
  } catch (const fw::DbError& e) {
    errors().report("Obračun " + number + " se ne može proknjižiti: " + e.what());
    return;
  }
  if (!ensureCurrent("knjiženja")) return;
  const DebitNote note = debitNote(h);
  const std::string amount = money(static_cast<double>(interestInPara(h.BROJ)) / 100);
  const std::string partner = fw::trim(h.SINTETIKA.str()) + "/" + fw::trim(h.ANALITIKA.str());
  const std::string income = fw::trim(h.SINPRI.str()) + (fw::trim(h.ANAPRI.str()).empty() ? "" : "/" + fw::trim(h.ANAPRI.str()));
  if (fw::ui::message("Proknjižiti kamatu obračuna " + number + " od " + amount + " dinara: " + partner + " duguje, " +
                          income + " potražuje (knjižno zaduženje " + note.number + ", valuta " + date6(note.due) + ")?",
                      fw::ui::MessageIcon::Question, fw::ui::BtnYes | fw::ui::BtnNo, fw::ui::BtnYes) != fw::ui::BtnYes)
    return;
  if (!post(false)) return;
  g.GLOBALRESPONSE = fw::RESP_COMPLETED;
  fw::ui::message("Obračun " + number + " je proknjižen: " + partner + " duguje, " + income + " potražuje " + amount +
                      " dinara.",
                  fw::ui::MessageIcon::Information);
}

extern "C" int TOLVEX_POSTCALCULATION(std::int32_t broj, int reverse) {
  using namespace tolvex;
  const fw::NamedProcedure named(errors(), declared(KNJIZENJEKAM).name);
  const std::string number = fw::format(std::int64_t{broj}, "n05");
  dormat::KAMOBR_DEF().clear();
  dormat::KAMOBR().BROJ = broj;
  const fw::Result found = dormat::KAMOBR_FM().tryFetch("PO_BROJU");
  if (found == fw::Result::NotFound) errors().report("Obračun " + number + " ne postoji.");
  if (found != fw::Result::Ok) return 1;
  if (!reverse) {
    try {
      if (const auto standing = standingPosting(broj); standing || dormat::KAMOBR().PROKNJIZEN) {
        errors().report(alreadyPosted(number, standing));
        return 1;
      }
    } catch (const fw::DbError& e) {
      errors().report("Obračun " + number + " se ne može proknjižiti: " + e.what());
      return 1;
    }
    if (!ensureCurrent("knjiženja")) return 1;
  }
  return post(reverse != 0) ? 0 : 1;
}
