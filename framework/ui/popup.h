// POPUPCLASS: a popup menu of the procedure's own items, and items that mirror buttons of its window.
//
//   fw::ui::Popup menu(*this);
//   int open = menu.add("&Otvori");
//   menu.addSeparator();
//   int print = menu.addMirror(ButtonIspis);   // shown, hidden and enabled as the button is
//   menu.setChecked(open, showAll_);
//   if (menu.ask() == open) ...                // choosing the mirror presses its button
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/frontend.h"
#include "framework/ui/window.h"
#include "framework/ui/windowmanager.h"

namespace fw::ui {

class Popup {
 public:
  Popup() = default;
  // Mirrors need the window manager whose buttons they press.
  explicit Popup(WindowManager& wm) : wm_(&wm) {}

  // Adds an item and returns its number (from 1). The text carries its '&' hot key; "-" adds a
  // separator, which can never be chosen.
  int add(std::string text);
  int addSeparator() { return add("-"); }
  // An item that mirrors a button of the window: at each ask it is hidden and disabled as the
  // button is, and choosing it posts the button's Accepted event. The caption is the button's own
  // unless given. Throws std::logic_error without a window manager.
  int addMirror(int button, std::string text = {});
  // The items of a list's popup (window.h): mirrors stay mirrors, the others are plain items.
  void addItems(const std::vector<PopupItem>& items);
  void clear() { items_.clear(); }

  void setText(int item, std::string text);
  void setDisabled(int item, bool on = true);
  void setHidden(int item, bool on = true);
  void setChecked(int item, bool on = true);
  bool checked(int item) const;
  int count() const { return static_cast<int>(items_.size()); }
  // The number of the item with this caption ('&' aside), 0 when there is none.
  int item(std::string_view text) const;
  // The items as the menu shows them now (mirrors take their buttons' state).
  std::vector<MenuItem> items() const;

  // Shows the menu: the number of the chosen item, 0 when none was chosen. A separator, a hidden
  // or a disabled item is never the answer.
  int ask();

 private:
  struct Entry {
    MenuItem menu;
    int mirrors = 0;  // the button the item mirrors, 0 for an item of its own
  };
  Entry& at(int item);
  const Entry& at(int item) const;
  WindowManager* wm_ = nullptr;
  std::vector<Entry> items_;
};

}  // namespace fw::ui
