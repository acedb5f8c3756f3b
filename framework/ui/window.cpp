/*
 * Works out a window's tab order from where its controls lie, and answers which controls are shown
 * and can take the focus. layoutOrder splits the controls into layers, the window's own and one
 * for each tab it reaches, and readInOrder cuts each layer up recursively. The Window constructor
 * copies the resource into state that can change and stores the order once, with place_ as its
 * inverse; hiding or disabling a control later leaves the order alone and only makes step pass it
 * over. Control numbers start at 1.
 */
#include "framework/ui/window.h"

#include <algorithm>
#include <functional>

namespace fw::ui {

namespace {

struct Item {
  int control;
  int x0, y0, x1, y1;
};

// Parts of `items` between the gaps that run across them along one axis (x: columns, y: rows);
// one part when there is no such gap.
std::vector<std::vector<Item>> cutAlong(std::vector<Item> items, bool columns) {
  auto lo = [columns](const Item& i) { return columns ? i.x0 : i.y0; };
  auto hi = [columns](const Item& i) { return columns ? i.x1 : i.y1; };
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return lo(a) < lo(b); });
  std::vector<std::vector<Item>> parts;
  int reach = 0;
  for (const Item& i : items) {
    // The sweep goes by near edge, and reach is the furthest far edge of the current part. Edges
    // that only touch count as a gap: spans 0-40, 30-60 and 60-90 give two parts, the first two
    // spans together and 60-90 alone.
    if (parts.empty() || lo(i) >= reach) parts.emplace_back();
    parts.back().push_back(i);
    reach = parts.back().size() == 1 ? hi(i) : std::max(reach, hi(i));
  }
  return parts;
}

// Columns are tried before rows, so two columns side by side are read one after the other, not
// line by line. A cut gives at least two parts, each smaller than the input, so the recursion
// ends; a layout that cuts neither way is sorted by top edge, then left edge.
void readInOrder(std::vector<Item> items, std::vector<int>& out) {
  if (items.size() <= 1) {
    for (const Item& i : items) out.push_back(i.control);
    return;
  }
  auto parts = cutAlong(items, true);
  if (parts.size() == 1) parts = cutAlong(items, false);
  if (parts.size() == 1) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
    for (const Item& i : items) out.push_back(i.control);
    return;
  }
  for (auto& part : parts) readInOrder(std::move(part), out);
}

}  // namespace

std::vector<int> layoutOrder(const WindowResource& w) {
  const int count = w.count();
  // The tab a control lies on (0: the window itself).
  auto layerOf = [&](int n) {
    // The climb begins at the parent, so a tab itself belongs to the layer its sheet lies on. The
    // guard ends it if the parents form a circle.
    for (int p = w.control(n).parent, guard = 0; p != 0 && guard < 64; p = w.control(p).parent, ++guard)
      if (w.control(p).kind == Kind::Tab) return p;
    return 0;
  };
  auto placed = [&](int n) { return w.control(n).at.w > 0 || w.control(n).at.h > 0; };
  // Frames and what only sits in them take no part in the reading: their contents do.
  auto framed = [&](int n) {
    const Kind k = w.control(n).kind;
    return k == Kind::Group || k == Kind::Box || k == Kind::Line || k == Kind::Radio || k == Kind::Tab;
  };
  std::vector<bool> done(static_cast<std::size_t>(count + 1), false);
  std::vector<int> out;
  std::function<void(int)> layer = [&](int tab) {
    std::vector<Item> items;
    std::vector<int> unplaced;
    for (int n = 1; n <= count; ++n) {
      if (layerOf(n) != tab || framed(n)) continue;
      if (!placed(n)) {
        unplaced.push_back(n);
        continue;
      }
      const Rect& r = w.control(n).at;
      items.push_back({n, r.x, r.y, r.x + r.w, r.y + r.h});
    }
    // A sheet that other controls of its layer lie on is only a frame for them: it stands where it
    // begins.
    for (Item& s : items) {
      if (w.control(s.control).kind != Kind::Sheet) continue;
      for (const Item& i : items)
        if (i.control != s.control && i.x0 >= s.x0 && i.x1 <= s.x1 && i.y0 >= s.y0 && i.y1 <= s.y1) {
          // Shrunk to its top left corner, the sheet no longer bridges the gaps between the
          // controls on it. Only the Item changes, not the resource's rectangle.
          s.x1 = s.x0;
          s.y1 = s.y0;
          break;
        }
    }
    std::vector<int> read;
    readInOrder(std::move(items), read);
    read.insert(read.end(), unplaced.begin(), unplaced.end());
    for (int n : read) {
      out.push_back(n);
      done[static_cast<std::size_t>(n)] = true;
      if (w.control(n).kind != Kind::Sheet) continue;
      for (int t = n + 1; t <= count; ++t)
        if (w.control(t).kind == Kind::Tab && w.control(t).parent == n && !done[static_cast<std::size_t>(t)]) {
          // Marked before the recursion so that a tab is entered once; its contents follow it
          // directly, ahead of the sheet's next tab.
          out.push_back(t);
          done[static_cast<std::size_t>(t)] = true;
          layer(t);
        }
    }
  };
  layer(0);
  // Groups, boxes, lines and radios were passed over above. Adding them here puts each number in
  // the result exactly once, which place_ relies on.
  for (int n = 1; n <= count; ++n)
    if (!done[static_cast<std::size_t>(n)]) out.push_back(n);
  return out;
}

// Only a pointer to the resource is kept, so it must outlive the window.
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
  order_ = layoutOrder(resource);
  place_.assign(controls_.size() + 1, 0);
  for (std::size_t i = 0; i < order_.size(); ++i) place_[static_cast<std::size_t>(order_[i])] = static_cast<int>(i);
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

int Window::step(int from, bool backward, bool fieldsOnly) const {
  const int n = static_cast<int>(order_.size());
  if (n == 0) return 0;
  // A start outside 1..count() begins just before the first entry, or just past the last when
  // going backward. From a valid start the n-th step lands on the start itself: with order_ {3, 1,
  // 2}, going forward from 2 tries 3, 1, then 2. When nothing qualifies, from comes back
  // unchanged.
  int i = from >= 1 && from <= count() ? place_[static_cast<std::size_t>(from)] : (backward ? n : -1);
  for (int k = 0; k < n; ++k) {
    i = backward ? (i <= 0 ? n - 1 : i - 1) : (i >= n - 1 ? 0 : i + 1);
    const int c = order_[static_cast<std::size_t>(i)];
    if (!focusable(c)) continue;
    if (fieldsOnly && control(c).kind == Kind::Button && !control(c).has(Default)) continue;
    return c;
  }
  return from;
}

int Window::nextFocus(int from, bool backward) const { return step(from, backward, false); }

int Window::nextField(int from, bool backward) const { return step(from, backward, true); }

}  // namespace fw::ui
