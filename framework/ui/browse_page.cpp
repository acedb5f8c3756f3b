// Moving through a browse list: a row, a page, the last page, and where the scroll bar's thumb stands.
#include "framework/ui/browse.h"

#include <algorithm>

#include "framework/core/text.h"

namespace fw::ui {

void BrowseClass::scroll(int rows) {
  if (page_.empty()) return;
  int target = selected_ + rows;
  if (target >= 0 && target < static_cast<int>(page_.size())) {
    selected_ = target;
    render();
    return;
  }
  if (rows > 0) {
    auto more = view_.after(page_.back(), 1);
    if (more.empty()) return;
    page_.erase(page_.begin());
    page_.push_back(more.front());
    selected_ = static_cast<int>(page_.size()) - 1;
  } else {
    auto more = view_.before(page_.front(), 1);
    if (more.empty()) return;
    page_.pop_back();
    page_.insert(page_.begin(), more.front());
    selected_ = 0;
  }
  render();
}

void BrowseClass::page(int direction) {
  if (page_.empty()) return;
  const int n = std::max(1, wm_.window().at(list_).list.pageSize);
  if (direction > 0) {
    auto more = view_.after(page_.back(), n);
    if (more.empty()) {
      selected_ = static_cast<int>(page_.size()) - 1;
      render();
      return;
    }
    if (static_cast<int>(more.size()) < n) {
      auto fill = view_.before(more.front(), n - static_cast<int>(more.size()));
      more.insert(more.begin(), fill.begin(), fill.end());
    }
    page_ = std::move(more);
  } else {
    auto more = view_.before(page_.front(), n);
    if (more.empty()) {
      selected_ = 0;
      render();
      return;
    }
    if (static_cast<int>(more.size()) < n) {
      auto fill = view_.after(more.back(), n - static_cast<int>(more.size()));
      more.insert(more.end(), fill.begin(), fill.end());
    }
    page_ = std::move(more);
  }
  selected_ = std::clamp(selected_, 0, static_cast<int>(page_.size()) - 1);
  render();
}

// The last page of the list, its last row highlighted.
void BrowseClass::lastPage() {
  auto l = view_.last(std::max(1, wm_.window().at(list_).list.pageSize));
  if (!l.empty()) fillFrom(l.front(), static_cast<int>(l.size()) - 1);
}

double BrowseClass::thumbPosition() {
  // Step objects: where the highlighted row stands between the range's first and last row, by the
  // value of the order's first free component (numbers by value, texts by their first letters).
  const KeyDef* key = view_.order();
  if (!key || selected_ < 0 || range_.size() >= key->fields.size()) return 0;
  const int fi = key->fields[range_.size()];
  try {
    auto first = view_.first(1), last = view_.last(1);
    if (first.empty()) return 0;
    auto position = [&](const Value& v) -> double {
      if (isText(v)) {
        // A text by the place of its first two letters in the alphabet.
        static const std::vector<std::string> alphabet{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B",
                                                       "C", "Č", "Ć", "D", "Đ", "E", "F", "G", "H", "I", "J", "K",
                                                       "L", "M", "N", "O", "P", "Q", "R", "S", "Š", "T", "U", "V",
                                                       "W", "X", "Y", "Z", "Ž"};
        auto place = [](const std::string& ch) {
          for (std::size_t k = 0; k < alphabet.size(); ++k)
            if (compareSerbian(ch, alphabet[k]) <= 0) return static_cast<double>(k);
          return static_cast<double>(alphabet.size());
        };
        const std::string s = std::get<std::string>(v);
        const double n = static_cast<double>(alphabet.size() + 1);
        return place(substrChars(s, 1, 1)) / n + place(substrChars(s, 2, 1)) / (n * n);
      }
      return toReal(v);
    };
    const double lo = position(first.front().values[static_cast<std::size_t>(fi)]);
    const double hi = position(last.front().values[static_cast<std::size_t>(fi)]);
    const double at = position(page_[static_cast<std::size_t>(selected_)].values[static_cast<std::size_t>(fi)]);
    return hi > lo ? std::clamp((at - lo) / (hi - lo), 0.0, 1.0) : 0;
  } catch (const DbError&) {
    return 0;
  }
}

}  // namespace fw::ui
