// In-place editing of a browse list: the row being typed into, its cells checked by their pictures and
// saved as the table's record, and the keys while a row is edited.
#include "framework/ui/browse.h"

#include "framework/core/keys.h"
#include "framework/core/picture.h"

namespace fw::ui {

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

}  // namespace fw::ui
