// The list of a browse window: its orders, range and filter, the page of rows it shows and the requests
// it hands to the update procedure; the events it takes. The locator, in-place editing, the header-click
// sort, paging and the popup menu stand in browse_*.cpp beside it.
#include "framework/ui/browse.h"

#include <algorithm>
#include <stdexcept>

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"

namespace fw::ui {

// Sort orders and row fields come from the control's resource. A sort key must belong to the
// primary table, because the view is ordered by that table's keys; any other prefix throws and the
// window is not built.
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

// Orders are numbered from 1 as they are added, the first becomes the current one, and sort_ 0
// means there is none. The key is kept by address, so it must outlive the browse.
int BrowseClass::addSortOrder(const KeyDef& key, Locator locator) {
  orders_.push_back({&key, locator});
  if (sort_ == 0) sort_ = 1;
  return static_cast<int>(orders_.size());
}

// An unknown number is ignored. Choosing the current order again has an effect only after a header
// click, whose temporary key it drops. Before the first fill only the settings change, since
// refresh() does the filling.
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

// The map is keyed by the tab's control number, as held in the sheet's choice; tabs that are not
// in it get the order given last.
void BrowseClass::sortByTabs(int sheet, std::map<int, int> tabToOrder, int otherwise) {
  sheet_ = sheet;
  tabToOrder_ = std::move(tabToOrder);
  otherwiseOrder_ = otherwise;
}

// The functions are called anew whenever the range is applied. They pair with the order's key
// fields by position, so the first one added fixes the first field, and range_.size() is the index
// of the first free field.
void BrowseClass::addRange(std::function<Value()> value) { range_.push_back(std::move(value)); }
void BrowseClass::setFilter(std::string expression) {
  filter_ = std::move(expression);
  applyFilter();
}

// A query the view rejects is undone before the error is passed on, so the caller can show the
// message while the list keeps working with the previous query.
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
void BrowseClass::setIcons(std::vector<std::string> files) {
  iconFiles_ = std::move(files);
  formatShownIn_ = nullptr;
}

// Meant to be called from onRow: render() clears the icons before each row and copies them after
// it. Columns count from 1 and others are ignored.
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

// Having a store is what switches saved layouts on; without it the popup gets no format items and
// the list keeps the program's format.
void BrowseClass::setLayouts(std::string application, std::map<int, int> orderToLayout) {
  app_ = std::move(application);
  orderToLayout_ = std::move(orderToLayout);
  store_ = std::make_unique<ListFormatStore>("Formats.FDB");
}

// An order without an entry has layouts of its own, under its own number. A map of {2: 1} makes
// order 2 share those of order 1.
int BrowseClass::layoutNumber() const {
  auto it = orderToLayout_.find(sort_);
  return it == orderToLayout_.end() ? sort_ : it->second;
}

const ListFormat& BrowseClass::format() const { return shownFormat_; }

bool BrowseClass::isSelectMode() const { return wm_.request == REQ_SELECT; }
bool BrowseClass::updatesAllowed() const { return (updateProcedure_ != 0 || eip_) && wm_.request != REQ_VIEW; }

void BrowseClass::applyRange() {
  std::vector<Value> values;
  for (const auto& f : range_) values.push_back(f());
  if (values.empty()) view_.clearRange();
  else view_.setRange(std::move(values));
}

void BrowseClass::applyLayout() {
  formatShownIn_ = nullptr;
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

// Each shown field's binding, made once: a local of the window, a field of the view's tables (with
// its place in a row of the view) or another variable.
void BrowseClass::bindFields() {
  bindings_.clear();
  rowColumns_.clear();
  for (const auto& f : fields_) {
    std::optional<Binding> b;
    int column = -1;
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
    } else if ((b = resolveField(f, view_.tables()))) {  // the view's own tables first
      column = view_.columnOffset(*b->table) + b->field;
    } else {
      b = resolveVariable(f);
    }
    bindings_.push_back(b ? *b : Binding{});
    rowColumns_.push_back(column);
  }
}

// The value of a row's column as its field's buffer would hold it once the row is loaded: the
// row's own where the field holds it unchanged, else through the buffer.
Value BrowseClass::heldValue(const Binding& b, const Value& v) const {
  const FieldDef& f = b.table->fields[static_cast<std::size_t>(b.field)];
  const auto* text = std::get_if<std::string>(&v);
  const auto* whole = std::get_if<std::int64_t>(&v);
  const bool held = f.type == FieldType::Text   ? text && (text->size() <= static_cast<std::size_t>(f.capacity) ||
                                                           charCount(*text) <= static_cast<std::size_t>(f.capacity))
                    : f.type == FieldType::Real ? std::holds_alternative<double>(v)
                                                : whole && *whole >= f.low && *whole <= f.high;
  if (held) return v;
  b.table->set(b.field, v);
  return b.table->get(b.field);
}

// The page's cells, each column formatted by its picture. A list whose columns are all fields of
// the view and that computes nothing per row (no onRow) takes the values from the rows as read;
// any other loads each row into the buffers first.
void BrowseClass::renderCells(ListState& ls) {
  const std::size_t columns = shownFormat_.columns.size();
  // Each column's picture is read once, not once a cell.
  pictures_.resize(columns);
  for (std::size_t c = 0; c < columns; ++c)
    if (pictures_[c].source != shownFormat_.columns[c].picture) pictures_[c] = parsePicture(shownFormat_.columns[c].picture);
  bool fromRows = !onRow;
  for (std::size_t c = 0; c < columns && fromRows; ++c)
    fromRows = c >= bindings_.size() || !bindings_[c].get || rowColumns_[c] >= 0;
  // The page's rows and cells keep their storage from page to page.
  ls.cells.resize(page_.size());
  ls.icons.resize(page_.size());
  ls.colours.resize(page_.size());
  for (std::size_t r = 0; r < page_.size(); ++r) {
    const View::Row& row = page_[r];
    if (!fromRows) {
      view_.load(row);
      rowIcons_.assign(columns, 0);
      rowColour_ = -1;
      if (onRow) onRow();
    }
    std::vector<std::string>& cells = ls.cells[r];
    cells.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      const bool bound = c < bindings_.size() && bindings_[c].get;
      const Value v = !bound    ? Value{}
                      : fromRows ? heldValue(bindings_[c], row.values[static_cast<std::size_t>(rowColumns_[c])])
                                 : bindings_[c].get();
      if (shownFormat_.columns[c].picture.empty()) cells[c] = toText(v);
      else cells[c] = fw::format(v, pictures_[c]);
    }
    if (fromRows) ls.icons[r].assign(columns, 0);
    else ls.icons[r] = rowIcons_;
    ls.colours[r] = fromRows ? -1 : rowColour_;
  }
}

void BrowseClass::render() {
  ListState& ls = wm_.window().at(list_).list;
  if (bindings_.size() != fields_.size()) bindFields();
  // The format and the icons go to the window when they change, not with every page.
  if (formatShownIn_ != &ls) {
    ls.format = shownFormat_;
    ls.iconFiles = iconFiles_;
    formatShownIn_ = &ls;
  }
  renderCells(ls);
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

// False means no row is highlighted, and the buffers then keep what they held.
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
    // The tab that is open decides the order, and it must do so before applyOrder() and
    // applyLayout(), which both depend on sort_.
    if (sheet_) {
      int tab = wm_.window().at(sheet_).choice;
      auto it = tabToOrder_.find(tab);
      sort_ = it == tabToOrder_.end() ? otherwiseOrder_ : it->second;
    }
    applyOrder();
    applyLayout();
    applyRange();
    // These values are the baseline that later calls compare with to notice a change.
    for (const auto& f : resetFields_) resetValues_.push_back(f());
    fillFrom(std::nullopt);
    return;
  }
  // A front end that found room for more or fewer rows gets a page of that size.
  bool changed = force || wm_.window().at(list_).list.pageSize != filledPageSize_;
  for (std::size_t i = 0; i < resetFields_.size(); ++i) {
    Value v = resetFields_[i]();
    // The loop goes on after a difference so that each changed value is recorded; one left out
    // would cause another refill at the next call.
    if (v != resetValues_[i]) {
      resetValues_[i] = v;
      changed = true;
    }
  }
  if (!changed) {
    // The page is kept but drawn again, so changed locals, icons and control states still show.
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
    // One step back and one forward lands on the row itself if it still exists, or on its
    // successor if it is gone. With nothing before it, the start of the range serves the same
    // purpose.
    auto before = view_.before(cur, 1);
    auto from = before.empty() ? view_.first(1) : view_.after(before.back(), 1);
    if (!from.empty()) at = from.front();
    else if (!before.empty()) at = before.back();
    index = 0;
    if (at && selected_ > 0) {
      // Keep the row at the same place of the page.
      auto above = view_.before(*at, selected_);
      if (!above.empty()) {
        // The page begins at the first row found above and the highlight sits below those rows:
        // with selected_ 3 and three rows above the index is 3, with only one above it is 1.
        at = above.front();
        index = static_cast<int>(above.size());
      }
    }
  }
  fillFrom(at, index);
}

// Finds the record just saved. Key values may repeat, so up to 50 rows are read from its place in
// the order and the row id picks the right one. If it is not among them, for instance because the
// filter leaves it out, the first of those rows is highlighted.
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
  // Half a page goes above the record: on a page of 10 it stands at index 5, or higher up when
  // fewer rows precede it.
  auto above = view_.before(*at, n / 2);
  int index = static_cast<int>(above.size());
  fillFrom(above.empty() ? at : std::optional<View::Row>(above.front()), index);
}

// Carries out one request and returns its response. Insert and change in place return RESP_NONE at
// once, because the editing goes on through later events; a form has finished by the time this
// returns.
std::uint8_t BrowseClass::ask(std::uint8_t req) {
  if (!updatesAllowed()) return RESP_CANCELLED;
  if (eip_) {
    if (req == REQ_INSERT || req == REQ_CHANGE) {
      if (req == REQ_CHANGE && page_.empty()) return RESP_CANCELLED;
      beginEdit(req == REQ_INSERT);
      return RESP_NONE;
    }
    if (req == REQ_DELETE && loadSelected()) {
      // No is the default button, so confirming the box without choosing does not delete.
      if (message("Da li zaista želite da obrišete ovaj red?", MessageIcon::Question, BtnYes | BtnNo, BtnNo) !=
          BtnYes)
        return RESP_CANCELLED;
      RelationManager rm(primary_);
      Result r = rm.remove();
      // Done even when the removal failed, so the page shows what the table really holds.
      refill();
      return r == Result::Ok ? RESP_COMPLETED : RESP_CANCELLED;
    }
    return RESP_CANCELLED;
  }
  // The form works on the shared buffers, so they must hold the highlighted record, or an empty
  // one for an insert, before it runs.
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
  // A completed insert or change may have put the record elsewhere in the order, so the list
  // follows it. After a delete, a view or a cancelled form the list stays around its old row.
  if (r == RESP_COMPLETED && req != REQ_DELETE && req != REQ_VIEW) positionOnBuffer();
  else refill();
  wm_.display();
  return r;
}

// The choice is handed over through the buffers, so the row is loaded right before the window
// closes.
void BrowseClass::select() {
  if (!loadSelected()) return;
  wm_.close(RESP_COMPLETED);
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
      return takeAccepted(e.control);
    case EventType::CloseWindow:
      wm_.close(isSelectMode() ? RESP_CANCELLED : RESP_COMPLETED);
      return true;
    case EventType::HeaderClick:
      if (e.control != list_ || !headerSorting_) return false;
      sortByHeader(e.item);
      return true;
    case EventType::PopupChoice:
      if (e.control != list_) return false;
      popupChoice(e.item, e.text);
      return true;
    case EventType::Toolbar:
      return takeToolbar(e.action);
    case EventType::Key:
      if (e.control != list_ && !(e.control == 0 && wm_.window().focus == list_)) return false;
      return takeKey(e);
    default:
      return false;
  }
}

// A pressed button of the window, or a double click on the list.
bool BrowseClass::takeAccepted(int control) {
  if (control == list_) {  // a double click
    if (isSelectMode()) select();
    else if (change_) ask(REQ_CHANGE);
    return true;
  }
  if (control == 0) return false;
  if (control == select_) { select(); return true; }
  if (control == close_) { wm_.close(isSelectMode() ? RESP_CANCELLED : RESP_COMPLETED); return true; }
  if (control == insert_) { ask(REQ_INSERT); return true; }
  if (control == change_) { ask(REQ_CHANGE); return true; }
  if (control == delete_) { ask(REQ_DELETE); return true; }
  if (control == view_Control_) { ask(REQ_VIEW); return true; }
  if (sheet_ && wm_.window().control(control).kind == Kind::Sheet && control == sheet_) {
    int tab = wm_.window().at(sheet_).choice;
    auto it = tabToOrder_.find(tab);
    setSort(it == tabToOrder_.end() ? otherwiseOrder_ : it->second);
  }
  return false;
}

bool BrowseClass::takeToolbar(ToolbarAction action) {
  switch (action) {
    case ToolbarAction::Insert: ask(REQ_INSERT); break;
    case ToolbarAction::Change: ask(REQ_CHANGE); break;
    case ToolbarAction::Delete: ask(REQ_DELETE); break;
    case ToolbarAction::View: ask(REQ_VIEW); break;
    case ToolbarAction::Select: if (isSelectMode()) select(); break;
    case ToolbarAction::Top: fillFrom(std::nullopt); break;
    case ToolbarAction::Bottom: lastPage(); break;
    case ToolbarAction::PageUp: page(-1); break;
    case ToolbarAction::PageDown: page(1); break;
    case ToolbarAction::Up: scroll(-1); break;
    case ToolbarAction::Down: scroll(1); break;
    default: return false;
  }
  return true;
}

// A key on the list: requests, moves, and typed characters for the locator.
bool BrowseClass::takeKey(const Event& e) {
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
    case CtrlPgDn: case EndKey:
      clearLocator();
      lastPage();
      return true;
    default:
      if (!e.text.empty()) {
        locate(e.text);
        return true;
      }
      return false;
  }
}

void BrowseClass::closing() { formatShownIn_ = nullptr; }  // a window opened again gets the format anew

}  // namespace fw::ui
