// The program on the desktop: the main window with the modules' menus and the settings forms. It
// lives in libknjdesktop.so, which the program loads only to open its window (desktop_loader.h).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"

namespace host {

class Module;

// Opens the books once the application is there and before the main window opens, so it may ask
// the user (askYesNo, showError); may set the status bar's note. False ends the program.
using OpenBooks = std::function<bool(std::string& note)>;

// Runs the main window until it is closed; the modules are loaded and initialised, the books
// connected (by `openBooks` when given). `note` goes to the status bar (the first start's demo
// books, for instance). Returns the exit code.
int runDesktop(int& argc, char** argv, Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings,
               const std::string& note, const OpenBooks& openBooks = {});

// A question with Yes and No (No the default) and an error, in message boxes over no window:
// for the start, before the main window opens.
bool askYesNo(const std::string& text);
void showError(const std::string& text);
void showInformation(const std::string& text);
// A choice among buttons (the first the default, the last also Esc); the index of the one pressed.
int choose(const std::string& text, const std::vector<std::string>& buttons);

}  // namespace host
