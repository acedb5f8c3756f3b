#include "payorders/module.h"

#include "host/dormat/tables.h"

namespace pavren {

dormat::ModuleFrame& frame() {
  // No sibling module: INIT calls no other module and KILL only sets its flag.
  static dormat::ModuleFrame f(".\\pavren.INI", dormat::paymentTables());
  return f;
}

namespace {
struct Load {
  Load() { frame(); }
} load;
}  // namespace

}  // namespace pavren

extern "C" void PAVREN_INIT(fw::ErrorClass* errors, fw::IniClass* settings) { pavren::frame().init(errors, settings); }
extern "C" void PAVREN_KILL() { pavren::frame().kill(); }
