// The interest module's table of its procedures (host/dormat/procedures.h): each export with its
// windows, its reports and its place in the main window. The host reads it through
// TOLVEX_PROCEDURES; a procedure's window manager takes its name and window from its row.
#pragma once
#include "host/dormat/procedures.h"

extern "C" {
const dormat::Procedures* TOLVEX_PROCEDURES();
}

namespace tolvex {

const dormat::Procedures& procedures();

// The row of one of the module's exports.
inline const dormat::Procedure& declared(fw::ui::Export procedure) {
  return dormat::procedureOf(procedures(), procedure);
}

}  // namespace tolvex
