// The program on the desktop: the main window with the modules' menus and the settings forms.
#pragma once
#include <string>

#include "framework/core/errors.h"
#include "framework/core/settings.h"

namespace host {

class Module;

// Whether windows can be shown: a display, or a Qt platform chosen by QT_QPA_PLATFORM.
bool displayAvailable();

// Runs the main window until it is closed; the modules are loaded and initialised, the books
// connected. `note` goes to the status bar (the first start's demo books, for instance).
// Returns the exit code.
int runDesktop(int& argc, char** argv, Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings,
               const std::string& note);

}  // namespace host
