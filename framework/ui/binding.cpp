#include "framework/ui/binding.h"

#include <mutex>
#include <vector>

namespace fw::ui {

namespace {
std::mutex gMutex;
std::vector<VariableResolver>& resolvers() {
  static std::vector<VariableResolver> r;
  return r;
}
}  // namespace

void addVariableResolver(VariableResolver resolver) {
  std::lock_guard<std::mutex> lock(gMutex);
  resolvers().push_back(std::move(resolver));
}

std::optional<Binding> resolveVariable(std::string_view name) {
  std::vector<VariableResolver> copy;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    copy = resolvers();
  }
  for (const auto& r : copy)
    if (auto b = r(name)) return b;
  return std::nullopt;
}

Binding fieldBinding(const TableDef& table, int field) {
  Binding b;
  const FieldDef& f = table.fields[static_cast<std::size_t>(field)];
  b.type = f.type;
  b.capacity = f.capacity;
  b.table = &table;
  b.field = field;
  const TableDef* t = &table;
  b.get = [t, field] { return t->get(field); };
  b.set = [t, field](const Value& v) { t->set(field, v); };
  return b;
}

std::optional<Binding> resolveField(std::string_view name, const std::vector<const TableDef*>& tables) {
  auto colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view prefix = name.substr(0, colon), field = name.substr(colon + 1);
  for (const TableDef* t : tables) {
    if (t->prefix != prefix) continue;
    int i = t->fieldIndex(field);
    if (i >= 0) return fieldBinding(*t, i);
  }
  return std::nullopt;
}

}  // namespace fw::ui
