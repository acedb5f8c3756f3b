/*
 * Keeps the module's one shared State, through which MERDAL_INIT decides which error and settings
 * objects later calls receive.
 */
#include "host/merdal/merdal.h"

namespace merdal {

State& state() {
  static State s;
  return s;
}

fw::ErrorClass& errors() {
  static fw::ErrorClass own;
  return state().errors ? *state().errors : own;
}

fw::IniClass& settings() {
  static fw::IniClass own(".\\merdal.INI");
  return state().settings ? *state().settings : own;
}

}  // namespace merdal

extern "C" void MERDAL_INIT(fw::ErrorClass* errors, fw::IniClass* settings) {
  auto& s = merdal::state();
  ++s.initCalls;
  s.lastErrors = errors;
  s.lastSettings = settings;
  // A null argument leaves the object from an earlier call in use, although lastErrors records the
  // null.
  if (errors) s.errors = errors;
  if (settings) s.settings = settings;
}

extern "C" void MERDAL_KILL() { ++merdal::state().killCalls; }
