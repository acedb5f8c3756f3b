// The order a browse list shows: the chosen key, or the one a click on a column's header makes.
#include "framework/ui/browse.h"

#include <algorithm>

#include "framework/core/text.h"

namespace fw::ui {

void BrowseClass::applyOrder() {
  if (headerKey_) view_.setOrder(*headerKey_);
  else if (sort_ >= 1) view_.setOrder(*orders_[static_cast<std::size_t>(sort_ - 1)].key);
}

// A click on a column's header orders the list by that column, within the range and before the
// rest of the chosen order's fields; only the list's own table's columns can order it.
void BrowseClass::sortByHeader(int col) {
  if (col < 1 || col > static_cast<int>(fields_.size())) return;
  int fi = primary_.def().fieldIndex(fields_[static_cast<std::size_t>(col - 1)].substr(primary_.def().prefix.size() + 1));
  bool ownField = fields_[static_cast<std::size_t>(col - 1)].rfind(primary_.def().prefix + ":", 0) == 0 && fi >= 0;
  if (!ownField) return;
  KeyDef k;
  k.name = "HEADER";
  const KeyDef* base = sort_ >= 1 ? orders_[static_cast<std::size_t>(sort_ - 1)].key : nullptr;
  std::size_t fixed = range_.size();
  if (base)
    for (std::size_t i = 0; i < fixed && i < base->fields.size(); ++i) k.fields.push_back(base->fields[i]);
  k.fields.push_back(fi);
  if (base)
    for (int f : base->fields)
      if (std::find(k.fields.begin(), k.fields.end(), f) == k.fields.end()) k.fields.push_back(f);
  headerKey_ = k;
  wm_.window().at(list_).list.sortColumn = col;
  applyOrder();
  fillFrom(std::nullopt);
}

}  // namespace fw::ui
