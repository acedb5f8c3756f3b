// The rows a delete takes along or that stop it, counted by the relations the tables declare, and
// the confirmation that lets the user keep a value a bank's control number would refuse.
#include "payorders/checks.h"

#include "framework/ui/frontend.h"

namespace pavren {

// Column names are quoted by the dialect and values are bound as parameters, giving for example "
// WHERE a=? AND b=?". An empty `fields` leaves out the condition and counts the whole table.
std::optional<std::int64_t> countWhere(const fw::FileManager& table,
                                       const std::vector<std::pair<std::string, fw::Value>>& fields,
                                       fw::ErrorClass& errors) {
  // A database error is reported and returned as nothing, so a caller can tell "could not count"
  // from zero rows.
  try {
    fw::Database& db = fw::threadDatabase();
    std::string where;
    std::vector<fw::Value> params;
    for (const auto& [field, value] : fields) {
      where += (where.empty() ? " WHERE " : " AND ") + db.dialect().quote(field) + "=?";
      params.push_back(value);
    }
    return fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM " + table.sqlName() + where, params));
  } catch (const fw::DbError& e) {
    errors.throwMessage(fw::msg::ReadFailed, table.def().name, e.what());
    return std::nullopt;
  }
}

// The parent's values come from the table's buffer, so the record to be deleted must be loaded
// there. Relations without a delete rule or without a known child table are passed over. One
// failed count gives up the whole result, because a partial list could hide rows that forbid the
// delete.
std::optional<std::vector<Dependents>> dependentsOf(const fw::FileManager& table, fw::ErrorClass& errors) {
  const fw::TableDef& t = table.def();
  std::vector<Dependents> out;
  for (const fw::RelationDef& rel : t.relations) {
    if (rel.onDelete == fw::DeleteRule::None) continue;
    fw::FileManager* child = fw::fileManager(rel.child);
    if (!child) continue;
    std::vector<std::pair<std::string, fw::Value>> fields;
    // Parent and child fields are paired by position, so a relation must list both in the same
    // order.
    for (std::size_t i = 0; i < rel.parentFields.size(); ++i)
      fields.emplace_back(rel.childFields[i], t.get(t.fieldOf(rel.parentFields[i])));
    const auto n = countWhere(*child, fields, errors);
    if (!n) return std::nullopt;
    if (*n > 0) out.push_back({rel.child, rel.onDelete, *n});
  }
  return out;
}

// A failed count refuses the delete without a question. A child table with no entry in `nouns` is
// named by its table name.
bool confirmDeleteByRelations(const fw::FileManager& table, fw::ErrorClass& errors, const std::string& record,
                              const std::vector<ChildNoun>& nouns, const std::string& question) {
  const auto deps = dependentsOf(table, errors);
  if (!deps) return false;
  auto rows = [&](const Dependents& d) {
    for (const ChildNoun& n : nouns)
      if (n.table == d.child) return counted(d.count, n.one, n.many);
    return counted(d.count, "zapis tabele " + d.child, "zapisa tabele " + d.child);
  };
  // Rows that forbid the delete are looked for first, so the user is never asked about a delete
  // that cannot happen. Only the first such relation is named.
  for (const Dependents& d : *deps)
    if (d.rule == fw::DeleteRule::Restrict) {
      fw::ui::message(record + " ima " + rows(d) + "; obrišite " + (d.count == 1 ? "ga" : "ih") + " prvo.");
      return false;
    }
  std::string text;
  for (const Dependents& d : *deps)
    text += record + " ima " + rows(d) + ". Brisanjem se " + (d.count == 1 ? "briše i on." : "brišu i oni.") + "\n";
  return fw::ui::message(text.empty() ? question : text + "\n" + question, fw::ui::MessageIcon::Question,
                         fw::ui::BtnYes | fw::ui::BtnNo, fw::ui::BtnNo) == fw::ui::BtnYes;
}

// 1, 21 and 101 take `one`; 11 and 111 end in 1 but take `many`, which is why the last two digits
// are checked too.
std::string counted(std::int64_t n, const std::string& one, const std::string& many) {
  const bool singular = n % 10 == 1 && n % 100 != 11;
  return std::to_string(n) + " " + (singular ? one : many);
}

// A value without a fault passes with no question. Otherwise the fault's text opens the warning,
// and No is preselected.
bool keepDespiteControlNumber(dormat::Checked what, std::string_view value) {
  const auto fault = dormat::controlNumberFault(what, value);
  if (!fault) return true;
  return fw::ui::message(*fault + " Banka može da odbije takav nalog.\n\nDa li ipak želite da ga zadržite?",
                         fw::ui::MessageIcon::Exclamation, fw::ui::BtnYes | fw::ui::BtnNo,
                         fw::ui::BtnNo) == fw::ui::BtnYes;
}

}  // namespace pavren
