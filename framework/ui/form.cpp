/*
 * Runs a window that works on one record, with the request deciding what happens. Initialisation
 * sets the title and then either carries out a delete at once, primes a new record, or locks the
 * entries for viewing. OK moves the entries into the record, validates, writes, and closes only if
 * each step succeeds. A saved record is also copied into a per-thread store keyed by table name,
 * from which history keys fill fields in later forms.
 */
#include "framework/ui/form.h"

#include <algorithm>
#include <map>
#include <memory>

#include "framework/core/keys.h"

namespace fw::ui {

std::string formTitle(TitleStyle style, std::uint8_t request, const std::string& table) {
  switch (request) {
    case REQ_VIEW: return "View Record";
    case REQ_INSERT: return style == TitleStyle::Record ? "Record Will Be Added" : "Adding a " + table + " Record";
    case REQ_CHANGE: return style == TitleStyle::Record ? "Record Will Be Changed" : "Changing a " + table + " Record";
    case REQ_DELETE: return style == TitleStyle::Record ? "Record Will Be Deleted" : "Deleting a " + table + " Record";
    default: return "";
  }
}

namespace {
// The last record each form saved, per table, for the history keys; it outlives the forms.
struct History {
  // Whenever `record` is set, `table` must be set too, since the destructor frees the record
  // through it. The entry is the record's sole owner; a copied entry would free it twice.
  const TableDef* table = nullptr;
  void* record = nullptr;
  ~History() {
    if (record) table->deleteRecord(record);
  }
};
std::map<std::string, History>& histories() {
  thread_local std::map<std::string, History> h;
  return h;
}
}  // namespace

FormManager::FormManager(std::string procedure, const WindowResource& window, TableSet tables, ErrorClass& errors,
                         IniClass& settings, FileManager& file, int okControl, int cancelControl, TitleStyle style)
    : WindowManager(std::move(procedure), window, std::move(tables), errors, settings),
      file_(file),
      ok_(okControl),
      cancel_(cancelControl),
      style_(style) {}

// A key already present is not added twice. Before the window opens the key is only stored, and
// init() hands the list over.
void FormManager::addHistoryKey(int key) {
  if (!historyKey(key)) historyKeys_.push_back(key);
  if (opened()) window().historyKeys = historyKeys_;
}

bool FormManager::historyKey(int code) const {
  return std::find(historyKeys_.begin(), historyKeys_.end(), code) != historyKeys_.end();
}

bool FormManager::init() {
  if (!WindowManager::init()) return false;
  window().historyKeys = historyKeys_;
  setTitle(formTitle(style_, request, file_.def().name));
  if (request == REQ_DELETE) {
    // A delete is carried out after a confirmation, without showing the form.
    if (confirmDelete()) {
      RelationManager rm(file_);
      response = rm.remove() == Result::Ok ? RESP_COMPLETED : RESP_CANCELLED;
    } else {
      response = RESP_CANCELLED;
    }
    // False after a delete too: the work is already done or declined, and `response` tells the
    // caller which.
    return false;
  }
  if (request == REQ_INSERT) primeFields();
  if (request == REQ_VIEW) {
    for (int n = 1; n <= window().count(); ++n) {
      Kind k = window().control(n).kind;
      if (k == Kind::Entry || k == Kind::Text || k == Kind::Option || k == Kind::Check || k == Kind::DropList)
        setReadOnly(n, true);
    }
  }
  return true;
}

// The refusal is checked before the question, so the user is not asked about a delete that cannot
// happen. No is the default button.
bool FormManager::confirmDelete() {
  RelationManager relations(file_);
  std::string refusal, alsoDeleted;
  if (!relations.beforeDelete(refusal, alsoDeleted)) return false;  // reported
  if (!refusal.empty()) {
    message(refusal);
    return false;
  }
  return message((alsoDeleted.empty() ? "" : alsoDeleted + "\n\n") + "Da li zaista želite da obrišete ovaj zapis?",
                 MessageIcon::Question, BtnYes | BtnNo, BtnNo) == BtnYes;
}

Result FormManager::write() { return request == REQ_INSERT ? file_.insert() : file_.update(); }

void FormManager::takeCompleted() {
  if (viewOnly()) {
    close(RESP_CANCELLED);
    return;
  }
  // The entries must reach the record before validate() looks at it. History is stored only after
  // a successful write, so a refused record never becomes the one recalled.
  if (!update()) return;
  if (!validate()) return;
  if (write() != Result::Ok) return;  // reported by the file manager; the form stays open
  History& h = histories()[file_.def().name];
  // The record is allocated at the first save for a table and overwritten by later ones.
  if (!h.record) {
    h.table = &file_.def();
    h.record = h.table->newRecord();
  }
  h.table->copyRecord(h.record, h.table->buffer());
  close(RESP_COMPLETED);
}

void FormManager::recallHistory(int control) {
  Binding* b = binding(control);
  // Only a writable control bound to a field of this form's own table can be recalled.
  if (!b || b->table != &file_.def() || window().at(control).readOnly) return;
  auto it = histories().find(file_.def().name);
  if (it == histories().end() || !it->second.record) return;
  b->set(file_.def().get(b->field, it->second.record));
  display(control);
}

bool FormManager::takeEvent(const Event& e) {
  // Control 0 means the form has no such button; without the last test an event carrying control 0
  // would match it. A disabled OK still consumes the event.
  if (e.type == EventType::Accepted && e.control == ok_ && ok_) {
    if (!window().at(ok_).disabled) takeCompleted();
    return true;
  }
  if (e.type == EventType::Accepted && e.control == cancel_ && cancel_) {
    close(RESP_CANCELLED);
    return true;
  }
  if (e.type == EventType::Key && historyKey(e.key)) {
    // A key event without a control applies to the focused one. The key is consumed even when
    // nothing can be recalled.
    recallHistory(e.control ? e.control : window().focus);
    return true;
  }
  return WindowManager::takeEvent(e);
}

}  // namespace fw::ui
