// TOLVEX, the interest module: its frame, its globals and its exports.
#pragma once
#include <cstdint>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/core/text.h"
#include "host/dormat/module_frame.h"

extern "C" {
void TOLVEX_INIT(fw::ErrorClass* errors, fw::IniClass* settings);
void TOLVEX_KILL();
}

namespace tolvex {

dormat::ModuleFrame& frame();
inline fw::ErrorClass& errors() { return frame().errors(); }
inline fw::IniClass& settings() { return frame().settings(); }

// The open item chosen in the open-item list, read by the calculation header form.
struct Chosen {
  fw::Text<1> IZB_VRSTAVEZE;
  fw::Text<9> IZB_VEZA;
  fw::Text<30> IZB_OPIS;

  // What the link holds while no document is chosen: a kind and a link no posting has.
  static constexpr const char* kNoKind = "x";
  static constexpr const char* kNoLink = "xxx";
  // No document chosen, before the open-item list is offered.
  void forget() {
    IZB_OPIS = "";
    IZB_VRSTAVEZE = kNoKind;
    IZB_VEZA = kNoLink;
  }
  bool documentChosen() const { return IZB_VRSTAVEZE.str() != kNoKind && IZB_VEZA.str() != kNoLink; }
};
Chosen& chosen();

// The key code waiting to be handled by the window layer; procedures that give up clear it.
void clearPendingKey();

// The answer of a procedure that exists for the menus but does not do its work yet: the
// framework's message that it is not available, the pending key cleared, the call cancelled.
void notAvailable(const char* procedure);

}  // namespace tolvex
