// PAVREN, the payment-order module: its frame and its exports.
#pragma once
#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "host/dormat/module_frame.h"

extern "C" {
void PAVREN_INIT(fw::ErrorClass* errors, fw::IniClass* settings);
void PAVREN_KILL();
}

namespace pavren {

dormat::ModuleFrame& frame();
inline fw::ErrorClass& errors() { return frame().errors(); }
inline fw::IniClass& settings() { return frame().settings(); }

}  // namespace pavren
