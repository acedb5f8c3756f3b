// A module's table of its procedures: the name each reports, the function the host calls, the
// windows and reports it shows, and where the main window offers it. The main window builds its
// menus and start panel from the tables, the resources are defined from them, and the tests check
// them, so a procedure, its windows and its menu entry are each written once.
//
//   const dormat::Procedures& procedures() {
//     static const dormat::Procedures table{
//         {"BrowseVKAM", BROWSEVKAM, {browseVkamWindow},
//          {}, {{Menu::Kamate, Menu::Kamate, "&Vrste kamatnih stopa", "F2", "Vrste kamata i njihove stope."}}},
//         {"UpdateVKAM", UPDATEVKAM, {updateVkamWindow}},
//     };
//     return table;
//   }
//
// A procedure's window manager takes its name and window from its row:
// `WindowManager(declared(BROWSEVKAM).window(), tables, errors(), settings())`.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/report/procedure.h"
#include "framework/report/resource.h"
#include "framework/ui/resource.h"
#include "framework/ui/windowmanager.h"

namespace dormat {

// The main window's menus, which are also the groups of its start panel, in the order they stand.
enum class Menu { None, Kamate, Virmani, Knjigovodstvo, Podesavanja };

// An entry of the main window: its menu, its key, and its button on the start panel with a line
// under it (none when `panel` is None). Within a menu the entries stand in the order of their
// keys, the function keys first, then the others in the order of the tables.
struct MenuPlace {
  MenuPlace(Menu inMenu, Menu onPanel, std::string entryText, std::string entryKey, std::string aboutIt,
            void (*prepareIt)() = nullptr)
      : menu(inMenu), panel(onPanel), text(std::move(entryText)), key(std::move(entryKey)), about(std::move(aboutIt)),
        prepare(prepareIt) {}
  Menu menu = Menu::None;
  Menu panel = Menu::None;
  std::string text;   // "&Vrste kamatnih stopa"
  std::string key;    // "F2": opens it wherever the focus is in the main window
  std::string about;  // the start panel's line under the button
  // What the record buffers need before the menu calls it (the card starts at the chart's first
  // account, not at a row another window left there).
  void (*prepare)() = nullptr;
};

using WindowDefiner = const fw::ui::WindowResource& (*)();
using ReportDefiner = const fw::report::ReportResource& (*)();

struct Procedure {
  Procedure(std::string procedureName, fw::ui::Export exported, std::vector<WindowDefiner> shown = {},
            std::vector<ReportDefiner> printed = {}, std::vector<MenuPlace> offered = {})
      : name(std::move(procedureName)), function(exported), windows(std::move(shown)), reports(std::move(printed)),
        menu(std::move(offered)) {}
  // "BrowseKAMOBR": the name it reports and keeps its window's place under; its export is the
  // name in capitals (BROWSEKAMOBR).
  std::string name;
  fw::ui::Export function = nullptr;
  // The windows it shows, its own first, with those of the module's own procedures it alone opens.
  std::vector<WindowDefiner> windows;
  std::vector<ReportDefiner> reports;
  // Where the main window offers it; none for a procedure that other windows call.
  std::vector<MenuPlace> menu;

  // The name and the window its window manager opens; the progress window and report of a
  // report. A row without them is a program fault (std::logic_error).
  fw::ui::ProcedureWindow window() const;
  fw::report::ProcedureReport report() const;
};
using Procedures = std::vector<Procedure>;

// The export of a procedure: its name in capitals ("BROWSEKAMOBR").
std::string exportName(const std::string& procedure);

// The row of a function; one the table lacks is a program fault (std::logic_error).
const Procedure& procedureOf(const Procedures& table, fw::ui::Export function);

// Defines every window and report of a table. A library declares it once, with
// fw::ui::declareResources, so its resources are defined with every other.
void defineResources(const Procedures& table);

}  // namespace dormat
