// Rows counted, deletes asked by the relations, and steps whose reports are held back.
#include "host/dormat/records.h"

#include "framework/data/database.h"
#include "framework/ui/frontend.h"

namespace dormat {

// The values travel as parameters, so none becomes part of the SQL text. With no fields the clause
// stays empty and all rows of the table are counted.
std::optional<std::int64_t> countWhere(const fw::FileManager& table,
                                       const std::vector<std::pair<std::string, fw::Value>>& fields,
                                       fw::ErrorClass& errors) {
  try {
    fw::Database& db = fw::threadDatabase();
    std::string where;
    std::vector<fw::Value> params;
    // An empty `where` marks the first condition: fields BROJ and RB give WHERE BROJ=? AND RB=?,
    // with the names quoted, and params fills in the same order as the marks.
    for (const auto& [field, value] : fields) {
      where += (where.empty() ? " WHERE " : " AND ") + db.dialect().quote(field) + "=?";
      params.push_back(value);
    }
    return fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM " + table.sqlName() + where, params));
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, table.def(), e.what());
    return std::nullopt;
  }
}

bool keyFree(fw::ui::FormManager& form, std::string_view keyName, int focus) {
  const fw::TableDef& t = form.file().def();
  const fw::KeyDef& key = t.key(keyName);
  std::vector<std::pair<std::string, fw::Value>> fields;
  for (int f : key.fields) fields.emplace_back(t.fields[static_cast<std::size_t>(f)].name, t.get(f));
  const auto found = countWhere(form.file(), fields, form.errors());
  // countWhere has already reported the failure, so an unknown count refuses the record without a
  // second message.
  if (!found) return false;
  if (*found == 0) return true;
  fw::ui::frontEnd().beep();
  fw::ui::message(t.duplicateText(key, t.buffer()));
  form.select(focus);
  return false;
}

bool confirmDeleteByRelations(const fw::FileManager& table, fw::ErrorClass& errors, const std::string& record,
                              const std::string& question) {
  const fw::TableDef& t = table.def();
  std::vector<fw::RelatedRecords> related;
  std::string refused;
  // A failed read refuses the delete, since the question could not say which rows would go with
  // the record.
  try {
    related = fw::relatedRecords(t, t.buffer());
    refused = fw::restrictedText(t, t.buffer(), related);
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, t, e.what());
    return false;
  }
  // What keeps the record is counted as every delete of the program counts it.
  if (!refused.empty()) {
    fw::ui::message(refused);
    return false;
  }
  std::string text;
  for (const fw::RelatedRecords& d : related)
    text += record + " ima " + d.child->counted(d.count) + ". Brisanjem se " +
            (d.count == 1 ? "briše i on." : "brišu i oni.") + "\n";
  // No is the default button, and any answer but Yes stops the delete.
  return fw::ui::message(text.empty() ? question : text + "\n" + question, fw::ui::MessageIcon::Question,
                         fw::ui::BtnYes | fw::ui::BtnNo, fw::ui::BtnNo) == fw::ui::BtnYes;
}

std::string HeldBack::joined() const {
  std::string text;
  for (const std::string& m : messages) text += (text.empty() ? "" : " ") + m;
  return text;
}

// The manager's error object is saved in the initializers, before the body puts quiet_ in its
// place, so the destructor can give it back.
ReportsHeld::ReportsHeld(fw::FileManager& table) : table_(table), before_(table.errors()) { table_.setErrors(&quiet_); }

ReportsHeld::~ReportsHeld() { table_.setErrors(before_); }

HeldBack ReportsHeld::said() const {
  HeldBack held;
  for (const fw::Message& m : sink_.messages) held.messages.push_back(m.text);
  return held;
}

// The result is built before `held` is destroyed, so the messages are copied out while its sink
// still exists.
HeldBack heldBack(fw::FileManager& table, const std::function<void()>& step) {
  const ReportsHeld held(table);
  step();
  return held.said();
}

}  // namespace dormat
