// The Kamate menu's entry for the import of a rate table: the form itself is a window of the
// runtime (host/app/rate_import_window.h); the desktop gives it the file dialog.
#pragma once
#include <functional>

#include "framework/core/errors.h"
#include "framework/core/settings.h"

class QMenu;
class QWidget;

namespace host {

class Module;

// Adds "Uvoz tabele kamatnih stopa..." to `menu`; `imported` runs after an import that changed the
// books. Disabled when the module has no import.
void addRateImport(QMenu* menu, const Module& tolvex, fw::ErrorClass& errors, fw::IniClass& settings, QWidget* parent,
                   std::function<void()> imported);

}  // namespace host
