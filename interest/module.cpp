/*
 * Builds the module's frame and its chosen item as function-local statics, so code that runs
 * during static initialization finds them ready; the exported init and kill pass on to that frame.
 */
#include "interest/module.h"

#include "framework/core/keys.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"

namespace tolvex {

dormat::ModuleFrame& frame() {
  static dormat::ModuleFrame f(".\\tolvex.INI", dormat::interestTables(), &MERDAL_INIT, &MERDAL_KILL);
  return f;
}

Chosen& chosen() {
  static Chosen c;
  return c;
}

void clearPendingKey() { fw::setPendingKey(0); }

namespace {
// Load: the chosen item is blank and the own objects are current.
struct Load {
  Load() {
    chosen() = Chosen{};
    frame();
  }
} load;

}  // namespace

// Sets the procedure name only for the message and clears it afterwards, so later errors are not
// put down to this procedure.
void notAvailable(const char* procedure) {
  errors().setProcedureName(procedure);
  errors().throwMessage(fw::msg::NotAvailable, procedure);
  errors().setProcedureName("");
  clearPendingKey();
  dormat::G().GLOBALRESPONSE = dormat::RESP_CANCELLED;
}

}  // namespace tolvex

extern "C" void TOLVEX_INIT(fw::ErrorClass* errors, fw::IniClass* settings) { tolvex::frame().init(errors, settings); }
extern "C" void TOLVEX_KILL() { tolvex::frame().kill(); }
