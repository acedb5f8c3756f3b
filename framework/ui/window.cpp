#include "framework/ui/window.h"

namespace fw::ui {

Window::Window(const WindowResource& resource) : title(resource.title), resource_(&resource) {
  controls_.resize(resource.controls.size());
  for (std::size_t i = 0; i < resource.controls.size(); ++i) {
    const Control& c = resource.controls[i];
    ControlState& s = controls_[i];
    s.text = c.text;
    s.hidden = c.has(Hidden);
    s.disabled = c.has(Disabled);
    s.readOnly = c.has(ReadOnly);
    s.icon = c.icon;
    s.items = c.items;
    if (c.kind == Kind::Sheet) {
      // The first tab of the sheet is selected.
      for (std::size_t j = i + 1; j < resource.controls.size(); ++j)
        if (resource.controls[j].kind == Kind::Tab && resource.controls[j].parent == static_cast<int>(i + 1)) {
          s.choice = static_cast<int>(j + 1);
          break;
        }
    }
  }
  placement.width = resource.at.w;
  placement.height = resource.at.h;
}

bool Window::visible(int number) const {
  if (number < 1 || number > count()) return false;
  int n = number;
  // A control is visible when it and every container up the chain are not hidden, and every tab on
  // the way is its sheet's selected tab.
  for (int guard = 0; n != 0 && guard < 64; ++guard) {
    const ControlState& s = at(n);
    if (s.hidden) return false;
    const Control& c = control(n);
    if (c.kind == Kind::Tab && c.parent != 0 && at(c.parent).choice != n) return false;
    n = c.parent;
  }
  return true;
}

bool Window::focusable(int number) const {
  if (!visible(number)) return false;
  const Control& c = control(number);
  const ControlState& s = at(number);
  if (s.disabled || c.has(Skip)) return false;
  switch (c.kind) {
    case Kind::Prompt: case Kind::String: case Kind::Group: case Kind::Progress: case Kind::Image:
    case Kind::Box: case Kind::Line: case Kind::Sheet: case Kind::Tab: case Kind::Radio:
      return false;
    default:
      break;
  }
  // A disabled container disables what it holds.
  for (int p = c.parent, guard = 0; p != 0 && guard < 64; p = control(p).parent, ++guard)
    if (at(p).disabled) return false;
  return true;
}

int Window::nextFocus(int from, bool backward) const {
  int n = count();
  if (n == 0) return 0;
  int i = from;
  for (int step = 0; step < n; ++step) {
    i = backward ? (i <= 1 ? n : i - 1) : (i >= n ? 1 : i + 1);
    if (focusable(i)) return i;
  }
  return from;
}

}  // namespace fw::ui
