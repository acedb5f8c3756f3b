#include "host/dormat/globals.h"

namespace dormat {

Globals& G() {
  thread_local Globals globals;
  return globals;
}

namespace {
// The framework's procedure protocol works on these globals.
struct Register {
  Register() {
    fw::setProtocolGlobals({[]() -> std::uint8_t& { return G().GLOBALREQUEST; },
                            []() -> std::uint8_t& { return G().GLOBALRESPONSE; },
                            []() -> std::int32_t& { return G().VCRREQUEST; }});
  }
} registerProtocol;
}  // namespace

}  // namespace dormat
