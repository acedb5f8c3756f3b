// The ledger module's table of its procedures (host/dormat/procedures.h): the lookup lists, the
// partner's card and the chart of accounts, with their forms. The host reads it through
// MERDAL_PROCEDURES, the interest module that loads the ledger module giving it the way.
#pragma once
#include "host/dormat/procedures.h"

extern "C" {
const dormat::Procedures* MERDAL_PROCEDURES();
}

namespace merdal {

const dormat::Procedures& procedures();

// The row of one of the module's exports.
inline const dormat::Procedure& declared(fw::ui::Export procedure) {
  return dormat::procedureOf(procedures(), procedure);
}

}  // namespace merdal
