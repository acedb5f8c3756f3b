// The rows a delete takes along or that stop it, counted by the relations the tables declare, and
// the confirmation that lets the user keep a value a bank's control number would refuse.
#include "payorders/checks.h"

#include "framework/ui/frontend.h"

namespace pavren {

std::optional<std::int64_t> countWhere(const fw::FileManager& table,
                                       const std::vector<std::pair<std::string, fw::Value>>& fields,
                                       fw::ErrorClass& errors) {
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

bool confirmDeleteByRelations(const fw::FileManager& table, fw::ErrorClass& errors, const std::string& record,
                              const std::vector<ChildNoun>& nouns, const std::string& question) {
  const fw::TableDef& t = table.def();
  std::vector<fw::RelatedRecords> related;
  std::string refused;
  try {
    related = fw::relatedRecords(t, t.buffer());
    refused = fw::restrictedText(t, t.buffer(), related);
  } catch (const fw::DbError& e) {
    errors.throwMessage(fw::msg::ReadFailed, t.name, e.what());
    return false;
  }
  // What keeps the record is counted as every delete of the program counts it.
  if (!refused.empty()) {
    fw::ui::message(refused);
    return false;
  }
  auto rows = [&](const fw::RelatedRecords& d) {
    for (const ChildNoun& n : nouns)
      if (n.table == d.child->name) return counted(d.count, n.one, n.many);
    return d.child->counted(d.count);
  };
  std::string text;
  for (const fw::RelatedRecords& d : related)
    text += record + " ima " + rows(d) + ". Brisanjem se " + (d.count == 1 ? "briše i on." : "brišu i oni.") + "\n";
  return fw::ui::message(text.empty() ? question : text + "\n" + question, fw::ui::MessageIcon::Question,
                         fw::ui::BtnYes | fw::ui::BtnNo, fw::ui::BtnNo) == fw::ui::BtnYes;
}

std::string counted(std::int64_t n, const std::string& one, const std::string& many) {
  const bool singular = n % 10 == 1 && n % 100 != 11;
  return std::to_string(n) + " " + (singular ? one : many);
}

bool keepDespiteControlNumber(dormat::Checked what, std::string_view value) {
  const auto fault = dormat::controlNumberFault(what, value);
  if (!fault) return true;
  return fw::ui::message(*fault + " Banka može da odbije takav nalog.\n\nDa li ipak želite da ga zadržite?",
                         fw::ui::MessageIcon::Exclamation, fw::ui::BtnYes | fw::ui::BtnNo,
                         fw::ui::BtnNo) == fw::ui::BtnYes;
}

}  // namespace pavren
