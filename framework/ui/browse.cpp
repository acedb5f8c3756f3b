#include "framework/ui/browse.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/listexport.h"

namespace fw::ui {

namespace {
constexpr int ActSelect = PopupSelect, ActInsert = PopupInsert, ActChange = PopupChange, ActDelete = PopupDelete,
              ActView = PopupView, ActFormats = PopupFormats, ActSetup = PopupSetup, ActDefault = PopupDefault,
              ActExport = PopupExport;
}

BrowseClass::BrowseClass(WindowManager& wm, int listControl, FileManager& primary)
    : wm_(wm), list_(listControl), primary_(primary), view_(primary) {
  wm_.addHandler(this);
  wm_.setToolbarTarget(this);
  const Control& c = wm_.resource().control(listControl);
  const TableDef& t = primary_.def();
  for (const SortOrder& o : c.sortOrders) {
    auto colon = o.key.find(':');
    if (colon == std::string::npos || o.key.substr(0, colon) != t.prefix)
      throw std::logic_error("lista " + c.equate + " prozora " + wm_.resource().name + ": ključ " + o.key +
                             " nije ključ tabele " + t.name);
    addSortOrder(t.key(o.key.substr(colon + 1)), o.locator);
  }
  for (const auto& f : c.rowFields) addField(f);
}

BrowseClass::~BrowseClass() = default;

void BrowseClass::addJoin(FileManager& table, std::vector<std::pair<std::string, std::string>> on) {
  view_.addJoin(table, std::move(on));
}

int BrowseClass::addSortOrder(const KeyDef& key, Locator locator) {
  orders_.push_back({&key, locator});
  if (sort_ == 0) sort_ = 1;
  return static_cast<int>(orders_.size());
}

void BrowseClass::setSort(int order) {
  if (order < 1 || order > static_cast<int>(orders_.size())) return;
  if (order != sort_ || headerKey_) {
    sort_ = order;
    headerKey_.reset();
    clearLocator();
    applyOrder();
    applyLayout();
    if (filled_) fillFrom(std::nullopt);
  }
}

void BrowseClass::sortByTabs(int sheet, std::map<int, int> tabToOrder, int otherwise) {
  sheet_ = sheet;
  tabToOrder_ = std::move(tabToOrder);
  otherwiseOrder_ = otherwise;
}

void BrowseClass::addRange(std::function<Value()> value) { range_.push_back(std::move(value)); }
void BrowseClass::setFilter(std::string expression) {
  filter_ = std::move(expression);
  applyFilter();
}

void BrowseClass::setQuery(std::string expression) {
  std::string previous = query_;
  query_ = std::move(expression);
  try {
    applyFilter();
  } catch (const FilterError&) {
    query_ = previous;
    applyFilter();
    throw;
  }
  if (filled_) fillFrom(std::nullopt);
}

void BrowseClass::applyFilter() {
  bool f = !trim(filter_).empty(), q = !trim(query_).empty();
  view_.setFilter(f && q ? "(" + filter_ + ") AND (" + query_ + ")" : f ? filter_ : query_);
}
void BrowseClass::addResetField(std::function<Value()> value) { resetFields_.push_back(std::move(value)); }
void BrowseClass::addField(std::string use) { fields_.push_back(std::move(use)); }
void BrowseClass::setIcons(std::vector<std::string> files) { iconFiles_ = std::move(files); }

void BrowseClass::setIcon(int column, int icon) {
  if (column >= 1 && static_cast<std::size_t>(column) <= rowIcons_.size()) rowIcons_[static_cast<std::size_t>(column - 1)] = icon;
}

void BrowseClass::setUpdate(int number, int insertControl, int changeControl, int deleteControl, int viewControl) {
  updateProcedure_ = number;
  insert_ = insertControl;
  change_ = changeControl;
  delete_ = deleteControl;
  view_Control_ = viewControl;
}

void BrowseClass::setUpdate(Export form, int insertControl, int changeControl, int deleteControl, int viewControl) {
  setUpdate(wm_.callNumber(form), insertControl, changeControl, deleteControl, viewControl);
}

void BrowseClass::setSelect(int selectControl) { select_ = selectControl; }
void BrowseClass::disableWhenEmpty(std::vector<int> controls) { disableWhenEmpty_ = std::move(controls); }
void BrowseClass::addPopup(std::string text, int mirrors) { mirrors_.push_back({std::move(text), mirrors}); }

void BrowseClass::setLayouts(std::string application, std::map<int, int> orderToLayout) {
  app_ = std::move(application);
  orderToLayout_ = std::move(orderToLayout);
  store_ = std::make_unique<ListFormatStore>("Formats.FDB");
}

int BrowseClass::layoutNumber() const {
  auto it = orderToLayout_.find(sort_);
  return it == orderToLayout_.end() ? sort_ : it->second;
}

const ListFormat& BrowseClass::format() const { return shownFormat_; }

bool BrowseClass::isSelectMode() const { return wm_.request == REQ_SELECT; }
bool BrowseClass::updatesAllowed() const { return (updateProcedure_ != 0 || eip_) && wm_.request != REQ_VIEW; }

void BrowseClass::setEditInPlace(int insertControl, int changeControl, int deleteControl) {
  eip_ = true;
  updateProcedure_ = 0;
  insert_ = insertControl;
  change_ = changeControl;
  delete_ = deleteControl;
}

void BrowseClass::beginEdit(bool insert) {
  ListState& ls = wm_.window().at(list_).list;
  const std::size_t columns = shownFormat_.columns.size();
  ls.editable.assign(columns, false);
  const KeyDef* key = view_.order();
  for (std::size_t c = 0; c < columns && c < bindings_.size(); ++c) {
    const Binding& b = bindings_[c];
    bool ranged = false;
    if (key)
      for (std::size_t i = 0; i < range_.size() && i < key->fields.size(); ++i)
        if (b.field == key->fields[i]) ranged = true;
    ls.editable[c] = b.table == &primary_.def() && b.field >= 0 && !ranged;
  }
  if (insert) {
    primary_.def().clear();
    primary_.setCurrentRow(0);
    if (key)
      for (std::size_t i = 0; i < range_.size() && i < key->fields.size(); ++i)
        primary_.def().set(key->fields[i], range_[i]());
    editRow_ = static_cast<int>(page_.size());
    ls.editCells.assign(columns, std::string());
    // A new row shows what the record starts with (its range fields, zeros as their pictures show them).
    for (std::size_t c = 0; c < columns && c < bindings_.size(); ++c)
      if (bindings_[c].get && shownFormat_.columns[c].picture.size())
        ls.editCells[c] = fw::format(bindings_[c].get(), shownFormat_.columns[c].picture);
  } else {
    if (!loadSelected()) return;
    editRow_ = selected_;
    ls.editCells = ls.cells[static_cast<std::size_t>(selected_)];
  }
  editNew_ = insert;
  ls.editRow = editRow_;
}

void BrowseClass::endEdit() {
  editRow_ = -1;
  ListState& ls = wm_.window().at(list_).list;
  ls.editRow = -1;
  ls.editCells.clear();
}

bool BrowseClass::saveEdit() {
  ListState& ls = wm_.window().at(list_).list;
  if (!editNew_) {
    // The row's other fields are as they were: read it again before the edited cells go in.
    if (!loadSelected()) return false;
  }
  for (std::size_t c = 0; c < ls.editCells.size() && c < bindings_.size(); ++c) {
    if (!ls.editable[c]) continue;
    const std::string& picture = shownFormat_.columns[c].picture;
    auto v = picture.empty() ? std::optional<Value>(ls.editCells[c]) : parse(ls.editCells[c], picture);
    if (!v) {
      const std::string& header = shownFormat_.columns[c].header;
      wm_.errors().report("Vrednost „" + ls.editCells[c] + "“ u koloni " +
                              (header.empty() ? std::to_string(c + 1) : "„" + header + "“") + " nije ispravna: kolona prima " +
                              pictureInWords(picture) + ".",
                          MsgLevel::Warning);
      return false;
    }
    bindings_[c].set(*v);
  }
  if (onSaveRow && !onSaveRow()) return false;
  Result r = editNew_ ? primary_.insert() : primary_.update();
  if (r != Result::Ok) return false;  // reported; the row stays in editing
  endEdit();
  positionOnBuffer();
  return true;
}

bool BrowseClass::takeEditEvent(const Event& e) {
  ListState& ls = wm_.window().at(list_).list;
  if (e.type == EventType::EditCell && e.control == list_) {
    if (e.item >= 1 && e.item <= static_cast<int>(ls.editCells.size()) && ls.editable[static_cast<std::size_t>(e.item - 1)])
      ls.editCells[static_cast<std::size_t>(e.item - 1)] = e.text;
    return true;
  }
  if (e.type == EventType::Key && (e.control == list_ || e.control == 0)) {
    switch (e.key) {
      case EnterKey: saveEdit(); return true;
      case EscKey: endEdit(); render(); return true;
      case UpKey: case DownKey:
        if (saveEdit()) scroll(e.key == DownKey ? 1 : -1);
        return true;
      default: return true;  // other keys wait until the row is saved or given up
    }
  }
  if (e.type == EventType::CloseWindow) {
    endEdit();
    return false;
  }
  return false;
}

void BrowseClass::applyOrder() {
  if (headerKey_) view_.setOrder(*headerKey_);
  else if (sort_ >= 1) view_.setOrder(*orders_[static_cast<std::size_t>(sort_ - 1)].key);
}

void BrowseClass::applyRange() {
  std::vector<Value> values;
  for (const auto& f : range_) values.push_back(f());
  if (values.empty()) view_.clearRange();
  else view_.setRange(std::move(values));
}

void BrowseClass::applyLayout() {
  shownFormat_ = programFormat_;
  if (!store_) return;
  if (auto f = store_->currentFormat(app_, wm_.procedure(), layoutNumber())) {
    try {
      ListFormat saved = parseListFormat(*f);
      if (saved.columns.size() == programFormat_.columns.size()) shownFormat_ = saved;
    } catch (const ListFormatError&) {
      // A saved layout the program cannot read is ignored: the list shows its own format.
    }
  }
}

void BrowseClass::fillFrom(std::optional<View::Row> at, int keepIndex) {
  const int n = std::max(1, wm_.window().at(list_).list.pageSize);
  std::vector<View::Row> rows;
  try {
    // One row more than the page holds tells whether the page ends the list, without a read of its own.
    if (at) {
      rows.push_back(*at);
      auto rest = view_.after(*at, n);
      atBottom_ = static_cast<int>(rest.size()) < n;
      if (!*atBottom_) rest.pop_back();
      rows.insert(rows.end(), rest.begin(), rest.end());
      if (static_cast<int>(rows.size()) < n) {
        const int wanted = n - static_cast<int>(rows.size());
        auto more = view_.before(rows.front(), wanted);
        if (static_cast<int>(more.size()) < wanted) atTop_ = true;
        keepIndex += static_cast<int>(more.size());
        rows.insert(rows.begin(), more.begin(), more.end());
      }
    } else {
      rows = view_.first(n + 1);
      atTop_ = true;
      atBottom_ = static_cast<int>(rows.size()) <= n;
      if (!*atBottom_) rows.pop_back();
      keepIndex = 0;
    }
  } catch (const DbError& e) {
    tableFailed(wm_.errors(), msg::ReadFailed, primary_.def(), e.what());
    rows.clear();
  }
  page_ = std::move(rows);
  selected_ = page_.empty() ? -1 : std::clamp(keepIndex, 0, static_cast<int>(page_.size()) - 1);
  filled_ = true;
  filledPageSize_ = n;
  render();
}

void BrowseClass::render() {
  ListState& ls = wm_.window().at(list_).list;
  if (bindings_.size() != fields_.size()) {
    bindings_.clear();
    for (const auto& f : fields_) {
      std::optional<Binding> b;
      bool isLocal = false;
      for (const auto& l : wm_.window().resource().locals)
        if (l.name == f) isLocal = true;
      if (isLocal) {
        Binding lb;
        WindowManager* w = &wm_;
        std::string name = f;
        lb.get = [w, name] { return w->local(name); };
        lb.set = [w, name](const Value& v) { w->local(name) = v; };
        b = lb;
      } else {
        b = resolveField(f, view_.tables());  // the view's own tables first
        if (!b) b = resolveVariable(f);
      }
      bindings_.push_back(b ? *b : Binding{});
    }
  }
  ls.format = shownFormat_;
  ls.iconFiles = iconFiles_;
  ls.cells.clear();
  ls.icons.clear();
  ls.colours.clear();
  const std::size_t columns = shownFormat_.columns.size();
  // Each column's picture is read once, not once a cell.
  pictures_.resize(columns);
  for (std::size_t c = 0; c < columns; ++c)
    if (pictures_[c].source != shownFormat_.columns[c].picture) pictures_[c] = parsePicture(shownFormat_.columns[c].picture);
  for (const auto& row : page_) {
    view_.load(row);
    rowIcons_.assign(columns, 0);
    rowColour_ = -1;
    if (onRow) onRow();
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < columns; ++c) {
      const ListColumn& col = shownFormat_.columns[c];
      Value v = c < bindings_.size() && bindings_[c].get ? bindings_[c].get() : Value{};
      cells.push_back(col.picture.empty() ? toText(v) : fw::format(v, pictures_[c]));
    }
    ls.cells.push_back(std::move(cells));
    ls.icons.push_back(rowIcons_);
    ls.colours.push_back(rowColour_);
  }
  ls.selected = selected_;
  if (!page_.empty()) {
    try {
      ls.atTop = atTop_ ? *atTop_ : view_.before(page_.front(), 1).empty();
      ls.atBottom = atBottom_ ? *atBottom_ : view_.after(page_.back(), 1).empty();
    } catch (const DbError&) {
      ls.atTop = ls.atBottom = true;
    }
  } else {
    ls.atTop = ls.atBottom = true;
  }
  atTop_.reset();
  atBottom_.reset();
  // The highlighted row stays in the buffers, as forms and actions expect.
  if (selected_ >= 0) loadSelected();
  for (int c : disableWhenEmpty_)
    if (c) wm_.enable(c, !page_.empty());
  if (select_) wm_.hide(select_, !isSelectMode());
  if (onRefill) onRefill();
  // What the page itself does not need follows once it is shown: the scroll thumb, the popup
  // menu (with the saved layouts), the totals.
  detailsPending_ = true;
  totalsPending_ = static_cast<bool>(onTotals);
}

void BrowseClass::followUp() {
  if (detailsPending_) {
    detailsPending_ = false;
    wm_.window().at(list_).list.thumb = thumbPosition();
    buildPopup();
  }
  if (totalsPending_) {
    totalsPending_ = false;
    if (onTotals) onTotals();
  }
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

bool BrowseClass::loadSelected() {
  if (selected_ < 0 || selected_ >= static_cast<int>(page_.size())) return false;
  view_.load(page_[static_cast<std::size_t>(selected_)]);
  return true;
}

void BrowseClass::refresh(bool force) {
  if (!filled_) {
    for (const auto& m : wm_.window().control(list_).popup) mirrors_.push_back({m.text, m.control});
    try {
      programFormat_ = parseListFormat(wm_.window().control(list_).format);
    } catch (const ListFormatError& e) {
      wm_.errors().report(std::string("Format liste nije ispravan: ") + e.what());
    }
    if (sheet_) {
      int tab = wm_.window().at(sheet_).choice;
      auto it = tabToOrder_.find(tab);
      sort_ = it == tabToOrder_.end() ? otherwiseOrder_ : it->second;
    }
    applyOrder();
    applyLayout();
    applyRange();
    for (const auto& f : resetFields_) resetValues_.push_back(f());
    fillFrom(std::nullopt);
    return;
  }
  // A front end that found room for more or fewer rows gets a page of that size.
  bool changed = force || wm_.window().at(list_).list.pageSize != filledPageSize_;
  for (std::size_t i = 0; i < resetFields_.size(); ++i) {
    Value v = resetFields_[i]();
    if (v != resetValues_[i]) {
      resetValues_[i] = v;
      changed = true;
    }
  }
  if (!changed) {
    render();
    return;
  }
  refill();
}

void BrowseClass::refill() {
  applyRange();
  std::optional<View::Row> at;
  int index = selected_;
  if (selected_ >= 0) {
    // Re-read from the highlighted row when it still exists; a row that is gone gives its place to
    // the row that followed it, or to the one before when it was the last.
    const View::Row& cur = page_[static_cast<std::size_t>(selected_)];
    auto before = view_.before(cur, 1);
    auto from = before.empty() ? view_.first(1) : view_.after(before.back(), 1);
    if (!from.empty()) at = from.front();
    else if (!before.empty()) at = before.back();
    index = 0;
    if (at && selected_ > 0) {
      // Keep the row at the same place of the page.
      auto above = view_.before(*at, selected_);
      if (!above.empty()) {
        at = above.front();
        index = static_cast<int>(above.size());
      }
    }
  }
  fillFrom(at, index);
}

void BrowseClass::positionOnBuffer() {
  applyRange();
  View::Row probe = view_.rowOfBuffer();
  const KeyDef* key = view_.order();
  std::vector<Value> leading;
  if (key)
    for (int fi : key->fields) leading.push_back(probe.values[static_cast<std::size_t>(fi)]);
  std::vector<View::Row> rows;
  try {
    rows = view_.from(leading, 50);
  } catch (const DbError&) {
  }
  std::optional<View::Row> at;
  for (const auto& r : rows)
    if (r.rowId == primary_.currentRow()) at = r;
  if (!at && !rows.empty()) at = rows.front();
  if (!at) {
    fillFrom(std::nullopt);
    return;
  }
  const int n = std::max(1, wm_.window().at(list_).list.pageSize);
  auto above = view_.before(*at, n / 2);
  int index = static_cast<int>(above.size());
  fillFrom(above.empty() ? at : std::optional<View::Row>(above.front()), index);
}

std::uint8_t BrowseClass::ask(std::uint8_t req) {
  if (!updatesAllowed()) return RESP_CANCELLED;
  if (eip_) {
    if (req == REQ_INSERT || req == REQ_CHANGE) {
      if (req == REQ_CHANGE && page_.empty()) return RESP_CANCELLED;
      beginEdit(req == REQ_INSERT);
      return RESP_NONE;
    }
    if (req == REQ_DELETE && loadSelected()) {
      if (message("Da li zaista želite da obrišete ovaj red?", MessageIcon::Question, BtnYes | BtnNo, BtnNo) !=
          BtnYes)
        return RESP_CANCELLED;
      RelationManager rm(primary_);
      Result r = rm.remove();
      refill();
      return r == Result::Ok ? RESP_COMPLETED : RESP_CANCELLED;
    }
    return RESP_CANCELLED;
  }
  if (req != REQ_INSERT) {
    if (!loadSelected()) return RESP_CANCELLED;
  } else {
    primary_.def().clear();
    primary_.setCurrentRow(0);
    // A new record gets the range's values: the rate of a type belongs to that type.
    applyRange();
    const KeyDef* key = view_.order();
    if (key)
      for (std::size_t i = 0; i < range_.size() && i < key->fields.size(); ++i)
        primary_.def().set(key->fields[i], range_[i]());
  }
  std::uint8_t r = wm_.run(updateProcedure_, req);
  if (r == RESP_COMPLETED && req != REQ_DELETE && req != REQ_VIEW) positionOnBuffer();
  else refill();
  wm_.display();
  return r;
}

void BrowseClass::select() {
  if (!loadSelected()) return;
  wm_.close(RESP_COMPLETED);
}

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

void BrowseClass::popupChoice(int item, const std::string& text) {
  const ListState& ls = wm_.window().at(list_).list;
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

bool BrowseClass::takeEvent(const Event& e) {
  if (editRow_ >= 0 && takeEditEvent(e)) return true;
  switch (e.type) {
    case EventType::Selected:
      if (e.control == list_) wm_.setToolbarTarget(this);
      return false;
    case EventType::NewSelection:
      if (e.control != list_) return false;
      if (e.row >= 0 && e.row < static_cast<int>(page_.size())) {
        selected_ = e.row;
        clearLocator();
        render();
      }
      return false;  // the procedure may react too
    case EventType::Accepted:
      if (e.control == list_) {  // a double click
        if (isSelectMode()) select();
        else if (change_) ask(REQ_CHANGE);
        return true;
      }
      if (e.control == 0) return false;
      if (e.control == select_) { select(); return true; }
      if (e.control == close_) { wm_.close(isSelectMode() ? RESP_CANCELLED : RESP_COMPLETED); return true; }
      if (e.control == insert_) { ask(REQ_INSERT); return true; }
      if (e.control == change_) { ask(REQ_CHANGE); return true; }
      if (e.control == delete_) { ask(REQ_DELETE); return true; }
      if (e.control == view_Control_) { ask(REQ_VIEW); return true; }
      if (sheet_ && wm_.window().control(e.control).kind == Kind::Sheet && e.control == sheet_) {
        int tab = wm_.window().at(sheet_).choice;
        auto it = tabToOrder_.find(tab);
        setSort(it == tabToOrder_.end() ? otherwiseOrder_ : it->second);
        return false;
      }
      return false;
    case EventType::CloseWindow:
      wm_.close(isSelectMode() ? RESP_CANCELLED : RESP_COMPLETED);
      return true;
    case EventType::HeaderClick: {
      if (e.control != list_ || !headerSorting_) return false;
      int col = e.item;
      if (col < 1 || col > static_cast<int>(fields_.size())) return true;
      int fi = primary_.def().fieldIndex(fields_[static_cast<std::size_t>(col - 1)].substr(primary_.def().prefix.size() + 1));
      bool ownField = fields_[static_cast<std::size_t>(col - 1)].rfind(primary_.def().prefix + ":", 0) == 0 && fi >= 0;
      if (!ownField) return true;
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
      return true;
    }
    case EventType::PopupChoice:
      if (e.control != list_) return false;
      popupChoice(e.item, e.text);
      return true;
    case EventType::Toolbar:
      switch (e.action) {
        case ToolbarAction::Insert: ask(REQ_INSERT); break;
        case ToolbarAction::Change: ask(REQ_CHANGE); break;
        case ToolbarAction::Delete: ask(REQ_DELETE); break;
        case ToolbarAction::View: ask(REQ_VIEW); break;
        case ToolbarAction::Select: if (isSelectMode()) select(); break;
        case ToolbarAction::Top: fillFrom(std::nullopt); break;
        case ToolbarAction::Bottom: { auto l = view_.last(std::max(1, wm_.window().at(list_).list.pageSize)); if (!l.empty()) fillFrom(l.front(), static_cast<int>(l.size()) - 1); break; }
        case ToolbarAction::PageUp: page(-1); break;
        case ToolbarAction::PageDown: page(1); break;
        case ToolbarAction::Up: scroll(-1); break;
        case ToolbarAction::Down: scroll(1); break;
        default: return false;
      }
      return true;
    case EventType::Key: {
      if (e.control != list_ && !(e.control == 0 && wm_.window().focus == list_)) return false;
      switch (e.key) {
        case InsertKey: if (updatesAllowed() && insert_) ask(REQ_INSERT); return true;
        case DeleteKey: if (updatesAllowed() && delete_ && !page_.empty()) ask(REQ_DELETE); return true;
        case EnterKey:
          if (isSelectMode()) select();
          else if (updatesAllowed() && change_ && !page_.empty()) ask(REQ_CHANGE);
          return true;
        case DownKey: clearLocator(); scroll(1); return true;
        case UpKey: clearLocator(); scroll(-1); return true;
        case PgDnKey: clearLocator(); page(1); return true;
        case PgUpKey: clearLocator(); page(-1); return true;
        case CtrlPgUp: case HomeKey: clearLocator(); fillFrom(std::nullopt); return true;
        case BackspaceKey: unlocate(); return true;
        case CtrlPgDn: case EndKey: {
          clearLocator();
          auto l = view_.last(std::max(1, wm_.window().at(list_).list.pageSize));
          if (!l.empty()) fillFrom(l.front(), static_cast<int>(l.size()) - 1);
          return true;
        }
        default:
          if (!e.text.empty()) {
            locate(e.text);
            return true;
          }
          return false;
      }
    }
    default:
      return false;
  }
}

void BrowseClass::closing() {}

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
