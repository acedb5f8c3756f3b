// Whether a calculation's interest lines are what its header, changes and rates give now. Each run
// of the engine records when it ran and what it computed from (KAMIZR, as fingerprints); a
// calculation whose inputs differ from those of its last run, or that was never computed, is not
// current. The list and the view mark it, and what prints or posts it computes it again first.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "host/dormat/tables.h"

namespace tolvex {

// A 64-bit FNV-1a hash over the values a run reads, in the order it reads them.
class Fingerprint {
 public:
  void add(std::int64_t v);
  void add(double v);  // by its value to 15 significant digits, so every driver gives the same
  void add(const std::string& text);
  std::string hex() const;  // 16 hexadecimal digits

 private:
  void bytes(const char* p, std::size_t n);
  std::uint64_t h_ = 14695981039346656037ull;
};

// What a run used, each as its fingerprint: the header's account, partner, date, method and rate
// type; the changes in the order the engine reads them; the rates of the type with its boundaries.
struct Inputs {
  std::string header, changes, rates;
  bool operator==(const Inputs&) const = default;
};
std::string headerFingerprint(const dormat::KamobrRecord& h);
void addChange(Fingerprint& f, const dormat::KamproRecord& change);
void addRate(Fingerprint& f, std::int32_t datum, double g, double m, double d, double p);

// The inputs of the calculation `h` as the books hold them now (its changes and its type's rates
// read anew). Throws fw::DbError when they cannot be read.
Inputs currentInputs(const dormat::KamobrRecord& h);

// The state of a calculation's lines.
struct CalculationState {
  enum class Kind { Current, NotComputed, Changed } kind = Kind::NotComputed;
  std::int32_t day = 0, time = 0;  // the last run (0: none recorded)
  std::string changed;              // what changed since: "zaglavlje, promene, stope"
  bool current() const { return kind == Kind::Current; }
  // As the list shows it: "15.09.23 14:05", "NIJE AŽURAN", "NIJE IZRAČUNAT".
  std::string shortText() const;
  // As a sentence: "Izračunat 15.09.23 u 14:05.", "Nije ažuran: posle obračuna 15.09.23 u 14:05
  // izmenjene su promene.", "Nije izračunat."
  std::string sentence() const;
};

// Reads the state of calculation `h`: its last run and its inputs now. The rates' fingerprints
// are kept per type until clear(), so a list reads each type's rates once per refill. Throws
// fw::DbError when the books cannot be read.
class StateReader {
 public:
  CalculationState read(const dormat::KamobrRecord& h);
  void clear() { rates_.clear(); }

 private:
  std::map<std::uint8_t, std::string> rates_;
};
inline CalculationState calculationState(const dormat::KamobrRecord& h) { return StateReader().read(h); }

// Records a run of calculation `broj` now, with what it used (inside the run's transaction).
// Throws fw::DbError when it cannot be written.
void recordRun(std::int32_t broj, const Inputs& used);

// Before a document shows the calculation in the KAMOBR buffer (`purpose` names the document:
// "štampe", "knjiženja"): true when its lines are current, after computing it again where they
// are not (on the desktop the user is asked first). False, said, when it cannot be made current:
// it is posted, the run failed, or the user declined.
bool ensureCurrent(const std::string& purpose);

}  // namespace tolvex
