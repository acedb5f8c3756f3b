// A window while it is open: the resource's controls with their state, the lists' rows as they are
// displayed, the title and the status bar. Procedures change the model; front ends show it.
#pragma once
#include <string>
#include <vector>

#include "framework/core/settings.h"
#include "framework/ui/listformat.h"
#include "framework/ui/resource.h"

namespace fw::ui {

// The actions of a list's own popup items (PopupItem::action).
enum PopupAction { PopupSelect = 1, PopupInsert, PopupChange, PopupDelete, PopupView, PopupFormats = 10, PopupSetup, PopupDefault, PopupExport };

struct PopupItem {
  std::string text;     // "&ISPIS OBRAČUNA"; "-" for a separator
  int mirrors = 0;      // the control the item mirrors (0: an action of its own)
  int action = 0;       // for items of their own: an id the owner understands
  bool hidden = false;
  bool disabled = false;
};

struct ListState {
  ListFormat format;
  std::vector<std::vector<std::string>> cells;  // rows of the page as displayed, one text per column
  std::vector<std::vector<int>> icons;          // icon number per row and column (0: none)
  std::vector<int> colours;                     // text colour per row as 0xRRGGBB, -1: the list's own
  std::vector<std::string> iconFiles;           // icon list of the control: entry n is iconFiles[n-1]
  int selected = -1;                            // row of the page that is highlighted, -1 when empty
  int pageSize = 12;                            // rows a page holds (the front end may set it)
  bool atTop = true, atBottom = true;           // whether rows exist above/below the page
  double thumb = 0;                             // scroll thumb position 0..1 (step objects)
  int sortColumn = 0;                           // header-click sorting: column, negative descending
  std::vector<PopupItem> popup;
  std::vector<std::string> layouts;  // names of the saved layouts of this list and sort order
  std::string layout;                // the one in use, "" for the program's format
  // Editing in place: the row being edited (a page row, or cells.size() for a new row at the end),
  // -1 when none; the texts of its cells as typed; which columns can be edited.
  int editRow = -1;
  std::vector<std::string> editCells;
  std::vector<bool> editable;
};

struct ControlState {
  std::string text;       // caption (prompts, buttons, tabs) as it may change at run time
  std::string screen;     // what an entry, string, option or drop list shows (its choice's text)
  bool hidden = false;
  bool disabled = false;
  bool readOnly = false;
  int choice = 0;         // sheet: selected tab number; drop list: selected item, from 1
  std::vector<std::string> items;  // drop list items as displayed
  int progress = 0;       // progress bar 0..100
  std::string icon;
  ListState list;
  int maxChars = 0;       // an entry: the most characters typing puts in (its picture's, its field's); 0: any
};

class Window {
 public:
  explicit Window(const WindowResource& resource);

  const WindowResource& resource() const { return *resource_; }
  const std::string& procedure() const { return procedure_; }
  void setProcedure(std::string name) { procedure_ = std::move(name); }

  ControlState& at(int number) { return controls_.at(static_cast<std::size_t>(number - 1)); }
  const ControlState& at(int number) const { return controls_.at(static_cast<std::size_t>(number - 1)); }
  const Control& control(int number) const { return resource_->control(number); }
  int count() const { return static_cast<int>(controls_.size()); }

  std::string title;
  std::vector<std::string> status;  // status bar zones
  int focus = 0;                    // control with the input focus
  WindowPlacement placement;        // size and position; the front end keeps it current
  int timer = 0;                    // timer interval in hundredths of a second, 0: none
  std::vector<int> alertKeys;       // keys that produce an alert event for the window
  std::vector<int> historyKeys;     // keys that recall a field's last saved value (forms)
  int depth = 0;                    // nesting: 1 for the first window of a procedure call chain

  // Whether a control is shown and can take the focus (not hidden, not disabled, in the tab order,
  // its tab selected).
  bool visible(int number) const;
  bool focusable(int number) const;
  // The next/previous control in the tab order from `from`. The tab order follows the layout
  // (layoutOrder), not the order the resource lists its controls in.
  int nextFocus(int from, bool backward = false) const;
  // The next/previous field for Enter and the arrows: as Tab, but of the buttons only the window's
  // default one (OK), so moving from field to field never presses a button that changes the form.
  int nextField(int from, bool backward = false) const;
  const std::vector<int>& tabOrder() const { return order_; }

 private:
  int step(int from, bool backward, bool fieldsOnly) const;

  const WindowResource* resource_;
  std::string procedure_;
  std::vector<ControlState> controls_;
  std::vector<int> order_;  // control numbers in tab order
  std::vector<int> place_;  // each control's index in order_
};

// The controls of a window in the order a reader meets them: the layout is cut into columns where
// a gap runs from top to bottom, then into rows where a gap runs across, again inside each part;
// what cannot be cut reads left to right, top to bottom. A sheet's tabs are read each on its own
// and come where the sheet stands; controls without a place keep their resource order after the
// placed ones.
std::vector<int> layoutOrder(const WindowResource& w);

}  // namespace fw::ui
