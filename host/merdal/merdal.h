// MERDAL: the ledger module beside the interest module. Its lookup lists of accounts and partners
// come with the window layer; here are its start and release.
#pragma once
#include "framework/core/errors.h"
#include "framework/core/settings.h"

extern "C" {
void MERDAL_INIT(fw::ErrorClass* errors, fw::IniClass* settings);
void MERDAL_KILL();
// Lookup lists, called with REQ_SELECT: the pick is left in the SINTETIK or NAZIVI buffer.
void BROWSESINTETIKESAL();
void BROWSENAZIVI();
}

namespace merdal {

// The lookup lists' controls, in resource order.
namespace sintetike {
enum : int { List = 1, Select, Close, CurrentTab, Tab1 };
}
namespace nazivi {
enum : int { List = 1, Select, Close, CurrentTab, TabSifra, TabNaziv };
}

struct State {
  int initCalls = 0;
  int killCalls = 0;
  fw::ErrorClass* lastErrors = nullptr;  // the arguments of the last MERDAL_INIT, as received
  fw::IniClass* lastSettings = nullptr;
  fw::ErrorClass* errors = nullptr;      // current objects: the host's where given
  fw::IniClass* settings = nullptr;
};

State& state();

}  // namespace merdal
