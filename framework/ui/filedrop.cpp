/*
 * Fills a drop control from a table's rows and translates between the text an item shows and the
 * value its row stands for. Rows, item texts and values are kept in three parallel vectors, so one
 * position serves all of them. On the first refresh after opening, the control's binding is
 * replaced by one that looks values up in those vectors, while the original binding is kept to
 * reach the real variable. Later refreshes read the table again only when forced or when a range
 * value has changed. A choice by the user sets the variable and loads the row.
 */
#include "framework/ui/filedrop.h"

#include <stdexcept>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/database.h"

namespace fw::ui {

namespace {
// Values of a field and of a variable match as numbers when both are numbers, else as texts
// without their trailing blanks.
bool sameValue(const Value& a, const Value& b) {
  // The numeric test makes 5 and 5.0 equal whatever their types. A null on either side sends the
  // pair to the text comparison.
  if (!isText(a) && !isText(b) && !isNull(a) && !isNull(b)) return toReal(a) == toReal(b);
  return trimRight(toText(a)) == trimRight(toText(b));
}
}  // namespace

// valueField_ is computed by fieldOf(), which reads table_, so table_ must stay declared before
// valueField_ in the class.
FileDrop::FileDrop(WindowManager& wm, int dropControl, FileManager& table, std::string valueField)
    : wm_(wm), control_(dropControl), table_(table), view_(table), valueField_(fieldOf(valueField)) {
  wm_.addHandler(this);
  // The drop control's resource may name its order and the fields an item shows.
  const Control& c = wm_.resource().control(dropControl);
  // Only the first sort order of the resource is used. Its prefix must equal the table's exactly,
  // letter case included, or construction fails.
  if (!c.sortOrders.empty()) {
    const std::string& key = c.sortOrders.front().key;
    auto colon = key.find(':');
    if (colon == std::string::npos || key.substr(0, colon) != table_.def().prefix)
      throw std::logic_error("lista " + c.equate + ": ključ " + key + " nije ključ tabele " + table_.def().name);
    setOrder(table_.def().key(key.substr(colon + 1)));
  }
  for (const auto& f : c.rowFields) addField(f);
}

// Takes "prefix:field" in either letter case and gives the field's index; a missing colon, a
// foreign prefix and an unknown name all end in the same exception.
int FileDrop::fieldOf(const std::string& use) const {
  const TableDef& def = table_.def();
  const auto colon = use.find(':');
  const int f = colon == std::string::npos || upper(use.substr(0, colon)) != upper(def.prefix)
                    ? -1
                    : def.fieldIndex(upper(use.substr(colon + 1)));
  if (f < 0) throw std::invalid_argument("\"" + use + "\" is not a field of table " + def.name);
  return f;
}

void FileDrop::addField(std::string use) { fields_.push_back(fieldOf(use)); }

std::string FileDrop::itemText(const View::Row& row) const {
  const TableDef& def = table_.def();
  const std::vector<int> shown = fields_.empty() ? std::vector<int>{valueField_} : fields_;
  std::string text;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const int f = shown[k];
    const Value& v = row.values[static_cast<std::size_t>(f)];
    // The k-th shown field takes the picture of the k-th format column. A missing column or an
    // empty picture falls back to the field's declaration, and without that the plain text is
    // used.
    std::string picture = k < format_.columns.size() ? format_.columns[k].picture : std::string();
    if (picture.empty()) picture = def.fields[static_cast<std::size_t>(f)].picture;
    std::string cell = picture.empty() ? toText(v) : format(v, picture);
    if (k > 0) text += "  ";
    text += trimRight(cell);
  }
  return text;
}

// Positions count from 1 so that 0 can mean no match. Of several rows with the same value the
// first wins.
int FileDrop::itemOfValue(const Value& v) const {
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (sameValue(values_[i], v)) return static_cast<int>(i + 1);
  return 0;
}

int FileDrop::itemOfText(const std::string& text) const {
  const std::string t = trimRight(text);
  // Different rows may show the same text, so the current choice is tried first: if items 2 and 5
  // read alike and 5 is chosen, the answer is 5, where the plain search below would give 2.
  if (wm_.opened()) {
    const int choice = wm_.window().at(control_).choice;
    if (choice >= 1 && choice <= static_cast<int>(items_.size()) && trimRight(items_[static_cast<std::size_t>(choice - 1)]) == t)
      return choice;
  }
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (trimRight(items_[i]) == t) return static_cast<int>(i + 1);
  return 0;
}

int FileDrop::current() const { return variable_.get ? itemOfValue(variable_.get()) : 0; }

// The window's binding of the control is routed through the items: the control shows the item of
// the variable's value (or the value itself when no item has it), and an item written back gives
// its row's value.
void FileDrop::attach() {
  // Set before anything can fail, so a bad format or a missing binding is reported once per
  // opening and not at every refresh.
  attached_ = true;
  const Control& c = wm_.window().control(control_);
  // A format that fails to parse leaves this empty one in place, and the items then use the
  // declared pictures.
  format_ = ListFormat{};
  if (!c.format.empty()) {
    try {
      format_ = parseListFormat(c.format);
    } catch (const ListFormatError& e) {
      wm_.errors().report(std::string("Format padajuće liste nije ispravan: ") + e.what());
    }
  }
  Binding* b = wm_.binding(control_);
  if (!b) {
    variable_ = Binding{};
    wm_.errors().report("Padajuća lista " + std::to_string(control_) + " nema promenljivu „" + c.use + "“.");
    return;
  }
  // The copy must be taken before the two functions are replaced, because the new ones call the
  // originals through it.
  variable_ = *b;
  b->get = [this] {
    Value v = variable_.get();
    const int i = itemOfValue(v);
    return i ? Value{items_[static_cast<std::size_t>(i - 1)]} : v;
  };
  b->set = [this](const Value& v) {
    const int i = itemOfText(toText(v));
    if (i) variable_.set(values_[static_cast<std::size_t>(i - 1)]);
    else if (!sameValue(v, variable_.get())) variable_.set(v);  // the kept value stays as it is
  };
}

// The range values are remembered even if reading fails. A failed read leaves the list empty but
// counted as filled, so it is tried again only on force, a changed range value or the next
// opening.
void FileDrop::refill() {
  std::vector<Value> range;
  for (const auto& f : range_) range.push_back(f());
  if (range.empty()) view_.clearRange();
  else view_.setRange(range);
  rangeValues_ = std::move(range);
  rows_.clear();
  try {
    view_.scan([this](const View::Row& r) {
      rows_.push_back(r);
      return true;
    });
  } catch (const DbError& e) {
    tableFailed(wm_.errors(), msg::ReadFailed, table_.def(), e.what());
    rows_.clear();
  }
  items_.clear();
  values_.clear();
  for (const auto& r : rows_) {
    items_.push_back(itemText(r));
    values_.push_back(r.values[static_cast<std::size_t>(valueField_)]);
  }
  filled_ = true;
  show();
}

void FileDrop::show() {
  if (!wm_.opened()) return;
  ControlState& s = wm_.window().at(control_);
  s.items = items_;
  const Value v = variable_.get ? variable_.get() : Value{};
  const int i = itemOfValue(v);
  s.choice = i;
  s.screen = i ? items_[static_cast<std::size_t>(i - 1)] : toText(v);
}

// Attaching comes first because the item texts need the parsed format and show() needs the
// variable. With the list already filled, the loop stops at the first range value that differs; a
// range added since the last fill counts as a change.
void FileDrop::refresh(bool force) {
  if (!wm_.opened()) return;
  if (!attached_) attach();
  bool changed = force || !filled_;
  for (std::size_t i = 0; !changed && i < range_.size(); ++i)
    changed = i >= rangeValues_.size() || range_[i]() != rangeValues_[i];
  if (changed) refill();
  else show();
}

bool FileDrop::takeEvent(const Event& e) {
  if (e.type != EventType::Accepted || e.control != control_ || !wm_.opened()) return false;
  ControlState& s = wm_.window().at(control_);
  if (s.disabled || s.hidden) return false;
  const int i = s.choice;
  // The choice is checked against the rows, so 0 or a stale number changes nothing.
  if (i >= 1 && i <= static_cast<int>(rows_.size())) {
    if (variable_.set) variable_.set(values_[static_cast<std::size_t>(i - 1)]);
    view_.load(rows_[static_cast<std::size_t>(i - 1)]);
    s.screen = items_[static_cast<std::size_t>(i - 1)];
  }
  return false;  // the window writes the control back and the procedure sees the choice
}

void FileDrop::closing() {
  // The next opening of the window binds its controls anew.
  attached_ = false;
  // Makes the next opening read the table again, even with the same range values.
  filled_ = false;
}

}  // namespace fw::ui
