// The program's own windows (its settings, the import of the firm's ledger and of a rate table,
// the copies of the books) in a table like the modules' (host/dormat/procedures.h), and the
// entries of the main window that the tables give, in the order it offers them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "host/app/settings_windows.h"
#include "host/dormat/procedures.h"

namespace host {

class Module;

// The file a window asks the desktop to choose, in its file dialog: one that exists, a name to
// write (asked before a file is replaced), or a file of books to use (never asked about).
struct FileDialog {
  enum class Kind { None, Existing, New, Books };
  Kind kind = Kind::None;
  std::string title, filter;
  bool fromHome = false;  // with no file yet, the dialog starts in the user's home folder
};

// What the desktop hands one of the program's windows.
struct HostCall {
  fw::ErrorClass& errors;
  fw::IniClass& settings;
  const Module& tolvex;
  DatabaseFileChooser chooser;  // the row's file dialog; empty when it has none
};

struct HostProcedure {
  dormat::Procedure procedure;  // its name, windows and menu places (no export)
  FileDialog file;
  std::uint8_t (*run)(const HostCall& call) = nullptr;  // RESP_COMPLETED when it changed something
};
const std::vector<HostProcedure>& hostProcedures();

// The row of the program's window `window` (its first), for its window manager; one the table
// lacks is a program fault (std::logic_error).
const dormat::Procedure& declaredWith(dormat::WindowDefiner window);

// An entry of the main window: a module's procedure or one of the program's own windows.
struct MenuEntry {
  const dormat::Procedure* procedure = nullptr;
  const dormat::MenuPlace* place = nullptr;
  const HostProcedure* own = nullptr;  // null for a module's procedure
};
// Every entry of the tables, menu by menu (Kamate, Virmani, Knjigovodstvo, Podešavanja), in a menu
// the function keys in their order first, then the other entries in the order of the tables.
std::vector<MenuEntry> menuEntries(const std::vector<const dormat::Procedures*>& modules);
// The entries' keys as the main window's help names them, a menu to a line:
// "F2: vrste kamatnih stopa; F3: obračuni kamata.".
std::string keysHelp(const std::vector<MenuEntry>& entries);
// An entry's text as its button shows it: "&Podaci o firmi..." is "Podaci o firmi".
std::string plainText(const std::string& menuText);

}  // namespace host
