/*
 * Builds the date filter for the rate lists and converts the rate in the KSTOPE buffer between the
 * annual, monthly and daily levels. A missing date or a rate without a logarithm is reported
 * before a field changes. Otherwise the entered level's rate stays and the others are overwritten
 * in the buffer only, so the caller fills it first and stores it afterwards.
 */
#include "interest/rates.h"

#include <cmath>

#include "framework/core/daynum.h"
#include "host/dormat/tables.h"
#include "interest/engine.h"
#include "interest/module.h"

namespace tolvex {

std::string listedRatesFilter() {
  auto date = [](fw::DayNumber day) {
    const fw::CivilDate d = fw::dateFromDay(day);
    return "DATE(" + std::to_string(d.month) + "," + std::to_string(d.day) + "," + std::to_string(d.year) + ")";
  };
  return "(KST:DATUM>=" + date(kFirstRateDay) + " AND KST:DATUM<=" + date(kLastRateDay) + ")";
}

std::string refusedRateMessage() {
  return "Kamatna stopa mora biti veća od -100 %: za stopu od -100 % ili manje ne postoji preračunata stopa.";
}

bool preracunajStope() {
  auto& k = dormat::KSTOPE();
  bool known = k.MGD == kGodisnji || k.MGD == kMesecni || k.MGD == kDnevni;
  if (known && k.DATUM <= 0) {
    errors().report("Unesite datum od kog kamatna stopa važi: bez datuma se ne zna dužina meseca i godine.",
                    fw::MsgLevel::Warning);
    return false;
  }
  const double dm = BRDM(k.DATUM);
  const double dy = BRDG(k.DATUM);
  // 1/dy and 1/dm: the correctly rounded quotient, as the decimal quotient converted to a real gives.
  const double invDy = 1.0 / dy;
  const double invDm = 1.0 / dm;
  auto refuse = [] {
    errors().report(refusedRateMessage(), fw::MsgLevel::Warning);
    return false;
  };
  if (k.MGD == kGodisnji) {
    const double g = k.G_STOPA;
    // Written as a negated test so that a NaN is refused too; at -100 the sum is 0, which has no
    // logarithm.
    if (!(1 + g / 100 > 0)) return refuse();
    const double lg = std::log(1 + g / 100);
    k.M_STOPA = (std::pow(kE, (lg * dm) / dy) - 1) * 100;
    k.D_STOPA = (std::pow(1 + g / 100, invDy) - 1) * 100;
    k.P_STOPA = g / dy;
  } else if (k.MGD == kMesecni) {
    const double m = k.M_STOPA;
    if (!(1 + m / 100 > 0)) return refuse();
    const double lm = std::log(1 + m / 100);
    // The monthly rate compounds over dy / dm months: 1 % with 30 and 365 days gives
    // 1.01^(365/30), about 12.87 % a year.
    k.G_STOPA = (std::pow(kE, (lm * dy) / dm) - 1) * 100;
    k.D_STOPA = (std::pow(1 + m / 100, invDm) - 1) * 100;
    k.P_STOPA = m / dm;
  } else if (k.MGD == kDnevni) {
    const double d = k.D_STOPA;
    if (!(1 + d / 100 > 0)) return refuse();
    k.G_STOPA = (std::pow(1 + d / 100, dy) - 1) * 100;
    k.M_STOPA = (std::pow(1 + d / 100, dm) - 1) * 100;
    k.P_STOPA = d;  // a daily rate is its own proportional daily rate: simple interest runs on it
  }
  return true;
}

}  // namespace tolvex

extern "C" int PRERACUNAJSTOPE() { return tolvex::preracunajStope() ? 1 : 0; }
