/*
 * Keeps one Globals per thread behind G(), picks the date a new record starts with, and at
 * start-up hands the framework's procedure protocol accessors to the request and response fields.
 */
#include "host/dormat/globals.h"

#include "framework/core/daynum.h"

namespace dormat {

Globals& G() {
  thread_local Globals globals;
  return globals;
}

std::int32_t dateInWorkingPeriod(std::int32_t day) {
  const Globals& g = G();
  if (g.DODATUMA == 0) return day;
  if ((g.ODDATUMA == 0 || day >= g.ODDATUMA) && day <= g.DODATUMA) return day;
  return g.DODATUMA;
}

std::int32_t dateInWorkingPeriod() { return dateInWorkingPeriod(fw::today()); }

namespace {
// The framework's procedure protocol works on these globals.
struct Register {
  Register() {
    // Functions, not references, so each thread reaches its own copy.
    fw::setProtocolGlobals({[]() -> std::uint8_t& { return G().GLOBALREQUEST; },
                            []() -> std::uint8_t& { return G().GLOBALRESPONSE; },
                            []() -> std::int32_t& { return G().VCRREQUEST; }});
  }
} registerProtocol;
}  // namespace

}  // namespace dormat
