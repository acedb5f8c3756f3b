/*
 * Builds a popup menu's items, lets the front end show them and returns the number of the one
 * chosen. An item may mirror a button of the window manager's window: its state is then read from
 * that button each time the items are asked for, and choosing it posts an Accepted event for the
 * button. Items are numbered from 1 in the order they were added.
 */
#include "framework/ui/popup.h"

#include <stdexcept>

namespace fw::ui {

namespace {
std::string withoutAmpersand(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '&') out += c;
  return out;
}
}  // namespace

int Popup::add(std::string text) {
  Entry e;
  e.menu.text = std::move(text);
  items_.push_back(std::move(e));
  return count();
}

int Popup::addMirror(int button, std::string text) {
  // Checked before anything is stored, so a refused item leaves the menu as it was.
  if (!wm_) throw std::logic_error("a popup item that mirrors a button needs the window manager");
  Entry e;
  e.mirrors = button;
  e.menu.text = std::move(text);
  items_.push_back(std::move(e));
  return count();
}

void Popup::addItems(const std::vector<PopupItem>& list) {
  for (const PopupItem& p : list) {
    // A mirrors value of 0 marks a plain item. The number returned is used at once to set the two
    // flags.
    int n = p.mirrors ? addMirror(p.mirrors, p.text) : add(p.text);
    setHidden(n, p.hidden);
    setDisabled(n, p.disabled);
  }
}

Popup::Entry& Popup::at(int item) {
  if (item < 1 || item > count()) throw std::out_of_range("popup item " + std::to_string(item) + " does not exist");
  return items_[static_cast<std::size_t>(item - 1)];
}
const Popup::Entry& Popup::at(int item) const { return const_cast<Popup*>(this)->at(item); }

void Popup::setText(int item, std::string text) { at(item).menu.text = std::move(text); }
void Popup::setDisabled(int item, bool on) { at(item).menu.disabled = on; }
void Popup::setHidden(int item, bool on) { at(item).menu.hidden = on; }
void Popup::setChecked(int item, bool on) { at(item).menu.checked = on; }
bool Popup::checked(int item) const { return at(item).menu.checked; }

int Popup::item(std::string_view text) const {
  // Hot key marks are dropped on both sides, so "Print" finds "&Print". The search goes through
  // items(), so a mirror without a text of its own is found by its button's caption; 0 means not
  // found.
  const std::string wanted = withoutAmpersand(text);
  std::vector<MenuItem> shown = items();
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i].text != "-" && withoutAmpersand(shown[i].text) == wanted) return static_cast<int>(i + 1);
  return 0;
}

std::vector<MenuItem> Popup::items() const {
  std::vector<MenuItem> out;
  for (const Entry& e : items_) {
    MenuItem m = e.menu;
    // With no window open yet, a mirror shows just its own text and flags.
    if (e.mirrors && wm_ && wm_->opened()) {
      const Window& w = wm_->window();
      if (e.mirrors >= 1 && e.mirrors <= w.count()) {
        const ControlState& s = w.at(e.mirrors);
        // The item's own text wins over the button's caption, while hidden and disabled add up:
        // either side can set them and neither can clear the other's.
        if (m.text.empty()) m.text = s.text;
        m.hidden = m.hidden || s.hidden;
        m.disabled = m.disabled || s.disabled;
      } else {
        m.hidden = true;  // a button the window does not have
      }
    }
    // Hidden items stay in the list, so a position here is the same as in items_; item() and ask()
    // count on that.
    out.push_back(std::move(m));
  }
  return out;
}

int Popup::ask() {
  std::vector<MenuItem> shown = items();
  if (shown.empty()) return 0;
  const int n = frontEnd().popupMenu(shown);
  // The front end's answer is checked, not taken as given: a number out of range, a separator, or
  // a hidden or disabled item counts as no choice.
  if (n < 1 || n > static_cast<int>(shown.size())) return 0;
  const MenuItem& m = shown[static_cast<std::size_t>(n - 1)];
  if (m.text == "-" || m.hidden || m.disabled) return 0;
  const Entry& e = items_[static_cast<std::size_t>(n - 1)];
  // The event is only posted here; the button's action runs when the window manager gets to it,
  // not before ask() returns its number.
  if (e.mirrors && wm_) wm_->post(Event{EventType::Accepted, e.mirrors});
  return n;
}

}  // namespace fw::ui
