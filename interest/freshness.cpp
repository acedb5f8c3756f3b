// The fingerprints of what a run computes from, the record of the last run, and the state of a
// calculation's lines as the list, the view, the documents and the posting read it.
#include "interest/freshness.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "framework/ui/frontend.h"
#include "interest/engine.h"
#include "interest/module.h"

namespace tolvex {

// Carries h_ on from call to call, so the hash sees one unbroken stream and field boundaries have
// to come from the separators the add overloads write. The cast to unsigned char keeps bytes from
// 128 up from spreading a sign into the high bits where char is signed.
void Fingerprint::bytes(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    h_ ^= static_cast<unsigned char>(p[i]);
    h_ *= 1099511628211ull;
  }
}

void Fingerprint::add(std::int64_t v) {
  char buf[24];
  // The longest value, -9223372036854775808, takes 20 characters and leaves room for the
  // separator. Without the separator 1 then 23 would hash like 12 then 3; with it the bytes are
  // "1;23;" and "12;3;".
  char* end = std::to_chars(buf, buf + sizeof buf - 1, v).ptr;  // as "%lld"
  *end++ = ';';
  bytes(buf, static_cast<std::size_t>(end - buf));
}

namespace {

// The digits of a number of cents as "%.15g" prints the amount: no trailing zeros of the cents, no
// point without them.
char* centsText(char* out, bool negative, std::uint64_t cents) {
  if (negative) *out++ = '-';
  out = std::to_chars(out, out + 20, cents / 100).ptr;
  // 1200 cents give "12", 1250 give "12.5" and 1205 give "12.05": the tens digit is needed even
  // when it is zero.
  if (const unsigned c = static_cast<unsigned>(cents % 100); c != 0) {
    *out++ = '.';
    *out++ = static_cast<char>('0' + c / 10);
    if (c % 10 != 0) *out++ = static_cast<char>('0' + c % 10);
  }
  return out;
}

}  // namespace

// The digits are those of "%.15g". An amount that is the double nearest to a whole number of cents
// below 10^15 has at most 15 significant digits, which "%.15g" gives back as they are (DBL_DIG): it
// is written from its cents; any other number through to_chars, still without the cost of printf.
void Fingerprint::add(double v) {
  char buf[40];
  char* end;
  // Negative zero compares equal to zero, and to_chars would write it as "-0"; here both become
  // the same "0".
  if (v == 0) {
    buf[0] = '0';
    end = buf + 1;
  } else if (const auto cents = fw::exactUnits(v, 2); cents && *cents < 1'000'000'000'000'000ull) {
    end = centsText(buf, v < 0, *cents);
  } else {
    end = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::general, 15).ptr;
  }
  *end++ = ';';
  bytes(buf, static_cast<std::size_t>(end - buf));
}

void Fingerprint::add(const std::string& text) {
  bytes(text.data(), text.size());
  // The closing byte keeps "ab" then "c" apart from "a" then "bc".
  bytes("\x1f", 1);
}

std::string Fingerprint::hex() const {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
  return buf;
}

// Only these five fields count, so an edit of the header's OPIS leaves the lines current. Their
// order is part of the stored value: moving, adding or dropping one makes calculations with a
// fingerprint already in KAMIZR read as changed.
std::string headerFingerprint(const dormat::KamobrRecord& h) {
  Fingerprint f;
  f.add(fw::trim(h.SINTETIKA.str()));
  f.add(fw::trim(h.ANALITIKA.str()));
  f.add(std::int64_t{h.DATUM});
  f.add(std::int64_t{h.KONF});
  f.add(std::int64_t{h.VK});
  return f.hex();
}

void addChange(Fingerprint& f, const dormat::KamproRecord& k) {
  f.add(std::int64_t{k.DATUM});
  f.add(std::int64_t{k.VALUTA});
  f.add(k.DUGUJE);
  f.add(k.POTRAZUJE);
}

void addRate(Fingerprint& f, std::int32_t datum, double g, double m, double d, double p) {
  f.add(std::int64_t{datum});
  for (double v : {g, m, d, p}) f.add(v);
}

namespace {

// The same changes met in another order give another fingerprint, so the key matters. With no
// changes nothing is added and the result is the hash's starting value, cbf29ce484222325, which
// compares like any other.
std::string changesFingerprint(std::int32_t broj) {
  Fingerprint f;
  fw::View v(dormat::KAMPRO_FM());
  v.setOrder(dormat::KAMPRO_DEF().key("PO_BROJU"));
  v.setRange({static_cast<std::int64_t>(broj)});
  dormat::KamproRecord r;  // the buffer stays as it is
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    addChange(f, r);
    return true;
  });
  return f.hex();
}

// Takes in the type's rates without a limit by date, so a rate added after the calculation's day
// also marks it as changed.
std::string ratesFingerprint(std::uint8_t vk) {
  Fingerprint f;
  fw::View v(dormat::KSTOPE_FM());
  v.setOrder(dormat::KSTOPE_DEF().key("PO_DATUMU"));
  v.setRange({static_cast<std::int64_t>(vk)});
  dormat::KstopeRecord r;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    addRate(f, r.DATUM, r.G_STOPA, r.M_STOPA, r.D_STOPA, r.P_STOPA);
    return true;
  });
  return f.hex();
}

// The last run of calculation `broj`; false when none is recorded.
bool lastRun(std::int32_t broj, dormat::KamizrRecord& run) {
  fw::View v(dormat::KAMIZR_FM());
  v.setOrder(dormat::KAMIZR_DEF().key("PO_BROJU"));
  v.setRange({static_cast<std::int64_t>(broj)});
  bool found = false;
  // Returning false ends the scan at the first record, which stays in run for the caller.
  v.scanInto({&run}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    found = true;
    return false;
  });
  return found;
}

std::string when(std::int32_t day, std::int32_t time, const char* between) {
  return fw::format(std::int64_t{day}, "D5") + between + fw::format(std::int64_t{time}, "T7");
}

}  // namespace

Inputs currentInputs(const dormat::KamobrRecord& h) {
  return {headerFingerprint(h), changesFingerprint(h.BROJ), ratesFingerprint(h.VK)};
}

std::string CalculationState::shortText() const {
  switch (kind) {
    case Kind::Current: return when(day, time, " ");
    case Kind::Changed: return "NIJE AŽURAN";
    case Kind::NotComputed: break;
  }
  return "NIJE IZRAČUNAT";
}

std::string CalculationState::sentence() const {
  switch (kind) {
    case Kind::Current: return "Izračunat " + when(day, time, " u ") + ".";
    case Kind::Changed:
      return "Nije ažuran: posle obračuna " + when(day, time, " u ") + " izmenjeno je: " + changed + ".";
    case Kind::NotComputed: break;
  }
  return "Nije izračunat.";
}

// Compares the three fingerprints one by one, so that the state can name what differs. Without a
// recorded run it returns the default state, NotComputed with day and time 0, before reading
// changes or rates.
CalculationState StateReader::read(const dormat::KamobrRecord& h) {
  CalculationState s;
  dormat::KamizrRecord run;
  if (!lastRun(h.BROJ, run)) return s;
  s.day = run.DATUM;
  s.time = run.VREME;
  // A rate edited after this reader first met its type goes unseen until clear(); calculationState
  // makes a new reader for each call and so reads the rates anew.
  auto rates = rates_.find(h.VK);
  if (rates == rates_.end()) rates = rates_.emplace(h.VK, ratesFingerprint(h.VK)).first;
  std::vector<std::string> changed;
  if (headerFingerprint(h) != run.ZAGLAVLJE.str()) changed.push_back("zaglavlje");
  if (changesFingerprint(h.BROJ) != run.PROMENE.str()) changed.push_back("promene");
  if (rates->second != run.STOPE.str()) changed.push_back("kamatne stope");
  s.kind = changed.empty() ? CalculationState::Kind::Current : CalculationState::Kind::Changed;
  // Header and rates changed give "zaglavlje, kamatne stope".
  for (const auto& c : changed) s.changed += (s.changed.empty() ? "" : ", ") + c;
  return s;
}

void recordRun(std::int32_t broj, const Inputs& used) {
  const std::int32_t day = fw::today(), time = fw::clockHundredths();
  // The record of the calculation's earlier run rewritten, or the first one made.
  if (fw::execute(fw::threadDatabase(), "UPDATE KAMIZR SET DATUM=?, VREME=?, ZAGLAVLJE=?, PROMENE=?, STOPE=? WHERE BROJ=?",
                  {std::int64_t{day}, std::int64_t{time}, used.header, used.changes, used.rates, std::int64_t{broj}}) > 0)
    return;
  // No row was updated, so this is the first run on record. Clearing the buffer keeps values of a
  // record read earlier out of the new one.
  fw::FileManager& fm = dormat::KAMIZR_FM();
  auto& r = dormat::KAMIZR();
  dormat::KAMIZR_DEF().clear();
  r.BROJ = broj;
  r.DATUM = day;
  r.VREME = time;
  r.ZAGLAVLJE = used.header;
  r.PROMENE = used.changes;
  r.STOPE = used.rates;
  if (fm.insert() != fw::Result::Ok)
    throw fw::DbError(0, "", "zapis o obračunu " + fw::format(std::int64_t{broj}, "n05") + " nije upisan: " + fm.lastError());
}

// Judges the calculation, then refuses, asks or computes, in that order. A posted one is refused
// before the question, since its posting has to be reversed first. After a successful run the
// state is not read again: computeInterest's answer is taken as enough.
bool ensureCurrent(const std::string& purpose) {
  auto& h = dormat::KAMOBR();
  const std::string number = fw::format(std::int64_t{h.BROJ}, "n05");
  CalculationState state;
  // A state that cannot be read counts as not current, which holds the document back.
  try {
    state = calculationState(h);
  } catch (const fw::DbError& e) {
    errors().report("Ne može se proveriti da li je obračun " + number + " ažuran: " + e.what());
    return false;
  }
  if (state.current()) return true;
  const std::string why = state.kind == CalculationState::Kind::NotComputed
                              ? "nije izračunat"
                              : "posle obračuna " + when(state.day, state.time, " u ") + " izmenjeno je: " + state.changed;
  if (h.PROKNJIZEN != 0) {
    errors().report("Obračun " + number + " je proknjižen, a " + why +
                    ". Stornirajte knjiženje, ponovo izračunajte obračun i proknjižite ga.");
    return false;
  }
  // With no user at the screen the question is skipped and the run goes ahead; the notice after it
  // then tells that the lines were replaced.
  if (fw::ui::interactive() &&
      fw::ui::message("Obračun " + number + " nije ažuran (" + why + "). Pre " + purpose +
                          " treba ga ponovo izračunati. Izračunati ga sada?",
                      fw::ui::MessageIcon::Question, fw::ui::BtnYes | fw::ui::BtnNo, fw::ui::BtnYes) != fw::ui::BtnYes)
    return false;
  if (!computeInterest()) return false;  // the run has said why
  if (!fw::ui::interactive())
    errors().report("Obračun " + number + " nije bio ažuran (" + why + "): ponovo je izračunat pre " + purpose + ".",
                    fw::MsgLevel::Info);
  return true;
}

}  // namespace tolvex
