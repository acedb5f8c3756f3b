// The locator of a browse list: typed characters that move the list to the first row from them on,
// dates as a bookkeeper types them.
#include "framework/ui/browse.h"

#include "framework/core/picture.h"
#include "framework/core/text.h"

namespace fw::ui {

namespace {

// Whether a text can still grow into a date as a bookkeeper types one: day, month and a year of
// up to four digits, with one kind of separator ("1", "15.", "15.3", "15.03.20").
bool datePrefix(std::string_view s) {
  if (s.empty()) return true;
  char sep = 0;
  std::vector<std::string> parts{""};
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      parts.back().push_back(c);
    } else if (c == '.' || c == '/' || c == '-') {
      if ((sep != 0 && c != sep) || parts.back().empty() || parts.size() == 3) return false;
      sep = c;
      parts.emplace_back();
    } else {
      return false;
    }
  }
  auto upTo = [](const std::string& p, int most) {
    if (p.size() > 2) return false;
    if (p.size() < 2) return true;
    const int n = (p[0] - '0') * 10 + (p[1] - '0');
    return n >= 1 && n <= most;
  };
  if (!upTo(parts[0], 31)) return false;
  if (parts.size() > 1 && !upTo(parts[1], 12)) return false;
  if (parts.size() > 2 && parts[2].size() > 4) return false;
  return true;
}

// The typed characters added to a date locator's text. What can no longer become a date starts a
// new one after the last date the text held ("15.3.2023" then "1" gives "1"; "15.3.23" then "1."
// gives "1."); characters that are no part of a date are left out.
std::string extendDate(const std::string& text, const std::string& typed) {
  if (typed.find_first_not_of("0123456789./-") != std::string::npos) return text;
  const std::string all = text + typed;
  if (datePrefix(all)) return all;
  std::size_t from = 0;
  for (std::size_t i = text.size(); i > 0; --i) {
    auto day = parse(std::string_view(all).substr(0, i), "D6");
    if (day && toInt(*day) != 0) {
      from = i;
      break;
    }
  }
  for (std::size_t start = from; start < all.size(); ++start)
    if (datePrefix(std::string_view(all).substr(start))) return all.substr(start);
  return {};
}

}  // namespace

void BrowseClass::clearLocator() {
  locatorText_.clear();
  if (locatorShown_) {
    wm_.setStatus(0, "");
    locatorShown_ = false;
  }
}

void BrowseClass::locate(const std::string& typed) {
  if (sort_ < 1) return;
  const Order& o = orders_[static_cast<std::size_t>(sort_ - 1)];
  if (o.locator == Locator::None) return;
  const KeyDef* key = view_.order();
  std::size_t component = range_.size();
  if (!key || component >= key->fields.size()) return;
  const FieldDef& f = primary_.def().fields[static_cast<std::size_t>(key->fields[component])];
  // A date is typed a character at a time whichever the locator: the text builds up, and the list
  // moves whenever it reads as a date (15.3, 15.3.23, 15.03.2023).
  if (f.type == FieldType::Date) locatorText_ = extendDate(locatorText_, typed);
  else locatorText_ = o.locator == Locator::Incremental ? locatorText_ + typed : typed;
  moveToLocator();
}

void BrowseClass::moveToLocator() {
  const KeyDef* key = view_.order();
  const FieldDef& f = primary_.def().fields[static_cast<std::size_t>(key->fields[range_.size()])];
  wm_.setStatus(0, locatorText_);
  locatorShown_ = true;
  if (locatorText_.empty()) return;
  std::vector<Value> leading;
  for (const auto& r : range_) leading.push_back(r());
  if (f.type == FieldType::Text) {
    leading.emplace_back(key->caseInsensitive ? upper(locatorText_) : locatorText_);
  } else if (f.type == FieldType::Date) {
    auto day = parse(locatorText_, "D6");
    if (!day || toInt(*day) == 0) return;  // not a date yet
    leading.push_back(*day);
  } else {
    auto v = numberInText(locatorText_);
    if (!v) return;
    leading.push_back(*v);
  }
  std::vector<View::Row> rows;
  try {
    rows = view_.from(leading, 1);
    if (rows.empty()) rows = view_.last(1);
  } catch (const DbError& e) {
    tableFailed(wm_.errors(), msg::ReadFailed, primary_.def(), e.what());
    return;
  }
  if (rows.empty()) return;
  fillFrom(rows.front(), 0);
}

void BrowseClass::unlocate() {
  if (locatorText_.empty()) return;
  // One character off the end (a character of a text is one or more bytes).
  locatorText_ = firstChars(locatorText_, charCount(locatorText_) - 1);
  const Order& o = orders_[static_cast<std::size_t>(sort_ - 1)];
  const KeyDef* key = view_.order();
  if (!key || range_.size() >= key->fields.size()) return;
  const FieldDef& f = primary_.def().fields[static_cast<std::size_t>(key->fields[range_.size()])];
  if (o.locator == Locator::Step && f.type != FieldType::Date) locatorText_.clear();
  moveToLocator();
}

}  // namespace fw::ui
