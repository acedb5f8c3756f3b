// The popup menu of a browse list: its requests, the saved layouts, and the list written to a spreadsheet.
#include "framework/ui/browse.h"

#include "framework/ui/listexport.h"

namespace fw::ui {

namespace {
// Builds a browse list's popup menu, carries out the item picked from it, and writes the list to a
// spreadsheet. The menu lives in the list's window state, and its working items carry either a
// control to press or an action code. A choice comes back as a position in that stored menu, so
// the menu on display must be the one last built. The export first reads the view into a table in
// memory and then writes the file from that table.
constexpr int ActSelect = PopupSelect, ActInsert = PopupInsert, ActChange = PopupChange, ActDelete = PopupDelete,
              ActView = PopupView, ActFormats = PopupFormats, ActSetup = PopupSetup, ActDefault = PopupDefault,
              ActExport = PopupExport;
}

// Starts from an empty menu, so a second call picks up the current state instead of appending to
// it. An empty page disables the items that need a row, while Insert stays available.
void BrowseClass::buildPopup() {
  ListState& ls = wm_.window().at(list_).list;
  ls.popup.clear();
  if (isSelectMode() && select_) ls.popup.push_back({"&Select", 0, ActSelect, false, page_.empty()});
  if (updatesAllowed()) {
    if (view_Control_) ls.popup.push_back({"&View", 0, ActView, false, page_.empty()});
    if (insert_) ls.popup.push_back({"&Insert", 0, ActInsert, false, false});
    if (change_) ls.popup.push_back({"&Change", 0, ActChange, false, page_.empty()});
    if (delete_) ls.popup.push_back({"&Delete", 0, ActDelete, false, page_.empty()});
  }
  if (!mirrors_.empty()) {
    if (!ls.popup.empty()) ls.popup.push_back({"-", 0, 0, false, false});
    for (const auto& m : mirrors_) {
      // Hidden and disabled are copied at this moment; a control changed later shows in the menu
      // only after another build.
      const ControlState& s = wm_.window().at(m.control);
      ls.popup.push_back({m.text, m.control, 0, s.hidden, s.disabled});
    }
  }
  if (!ls.popup.empty()) ls.popup.push_back({"-", 0, 0, false, false});
  ls.popup.push_back({"Izvoz u &tabelu…", 0, ActExport, false, page_.empty()});
  if (store_) {
    ls.layouts = store_->names(app_, wm_.procedure(), layoutNumber());
    ls.layout = store_->current(app_, wm_.procedure(), layoutNumber()).value_or("");
    if (!ls.popup.empty()) ls.popup.push_back({"-", 0, 0, false, false});
    ls.popup.push_back({"List &Formats", 0, ActFormats, false, false});
    ls.popup.push_back({"Format &Setup...", 0, ActSetup, false, false});
    ls.popup.push_back({"&Default Format", 0, ActDefault, false, false});
  }
}

void BrowseClass::popupChoice(int item, const std::string& text) {
  const ListState& ls = wm_.window().at(list_).list;
  // Items count from 1 and separators count too: in Insert, separator, Export the last is 3. A
  // separator has neither control nor action, so picking one ends in the default case.
  if (item < 1 || item > static_cast<int>(ls.popup.size())) return;
  const PopupItem& p = ls.popup[static_cast<std::size_t>(item - 1)];
  if (p.disabled || p.hidden) return;
  if (p.mirrors) {
    wm_.post(Event{EventType::Accepted, p.mirrors});
    return;
  }
  switch (p.action) {
    case ActSelect: select(); break;
    case ActInsert: ask(REQ_INSERT); break;
    case ActChange: ask(REQ_CHANGE); break;
    case ActDelete: ask(REQ_DELETE); break;
    case ActView: ask(REQ_VIEW); break;
    case ActFormats:  // the front end names the chosen layout
      if (store_ && store_->setCurrent(app_, wm_.procedure(), layoutNumber(), text)) {
        applyLayout();
        render();
      }
      break;
    case ActSetup: {  // "name=format" from the front end's setup dialog
      // The first "=" divides the text, so a format may contain the sign but a name may not:
      // "A=x=y" saves the format "x=y" under the name "A".
      auto eq = text.find('=');
      if (store_ && eq != std::string::npos) {
        std::string name = text.substr(0, eq), fmt = text.substr(eq + 1);
        if (store_->save(app_, wm_.procedure(), layoutNumber(), name, fmt) &&
            store_->setCurrent(app_, wm_.procedure(), layoutNumber(), name)) {
          applyLayout();
          render();
        } else {
          wm_.errors().report("Raspored liste nije sačuvan: " + store_->lastError(), MsgLevel::Warning);
        }
      }
      break;
    }
    case ActDefault:
      if (store_) store_->setCurrent(app_, wm_.procedure(), layoutNumber(), "");
      applyLayout();
      render();
      break;
    case ActExport: exportAsked(); break;
    default:
      break;
  }
}

// `rows` may be null. It is set before the file is written, so only the returned bool tells
// whether the table was saved. An exception while reading the rows becomes `error`, and the
// highlighted row is reloaded on that path as well.
bool BrowseClass::exportTo(const std::string& path, std::string& error, int* rows) {
  ListExport e;
  e.title = wm_.window().title;
  e.format = shownFormat_;
  e.columns = bindings_.empty() ? bindingsOf(fields_, view_) : bindings_;
  e.totals = totalColumns_;
  e.onRow = onRow;
  sheet::Table t;
  try {
    t = listTable(view_, e);
  } catch (const std::exception& ex) {
    error = ex.what();
    loadSelected();
    return false;
  }
  loadSelected();  // the highlighted row is in the buffers again, as forms and actions expect
  if (rows) *rows = static_cast<int>(t.rows.size());
  return sheet::write(t, path, error);
}

void BrowseClass::exportAsked() {
  const std::optional<std::string> asked =
      frontEnd().askFileName("Izvoz liste u tabelu", wm_.procedure() + ".xlsx", "Tabele (*.xlsx);;CSV datoteke (*.csv)");
  if (!asked || asked->empty()) return;
  std::string path = *asked;
  // A name without an extension becomes a workbook.
  const auto slash = path.find_last_of('/');
  // A dot counts as an extension only after the last slash: "/a.b/lista" has its dot at 2 and its
  // slash at 4 and gains ".xlsx", while "/a/lista.csv" stays as it is.
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".xlsx";
  std::string error;
  int rows = 0;
  if (!exportTo(path, error, &rows)) {
    if (!error.empty() && error.back() != '.') error += ".";
    message("Tabela " + path + " nije upisana: " + error, MessageIcon::Hand);
    return;
  }
  message("Lista je upisana u tabelu " + path + " (redova: " + std::to_string(rows) + ").", MessageIcon::Information);
}

}  // namespace fw::ui
