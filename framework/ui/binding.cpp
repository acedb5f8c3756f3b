/*
 * Turns names such as "KST:DATUM" into tables, keys and get/set pairs. Modules register resolvers,
 * and a lookup asks them in order of registration until one answers; one mutex guards both lists.
 * resolveField() needs no registration, since it searches only the tables it is given.
 */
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
  // Works on a copy so that resolvers run with the lock released; one that registers or resolves
  // in turn would otherwise block on gMutex.
  std::vector<VariableResolver> copy;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    copy = resolvers();
  }
  for (const auto& r : copy)
    if (auto b = r(name)) return b;
  return std::nullopt;
}

namespace {
std::vector<TableResolver>& tableResolvers() {
  static std::vector<TableResolver> r;
  return r;
}
}  // namespace

void addTableResolver(TableResolver resolver) {
  std::lock_guard<std::mutex> lock(gMutex);
  tableResolvers().push_back(std::move(resolver));
}

const TableDef* resolveTable(std::string_view prefix) {
  std::vector<TableResolver> copy;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    copy = tableResolvers();
  }
  for (const auto& r : copy)
    if (const TableDef* t = r(prefix)) return t;
  return nullptr;
}

ResolvedKey resolveKey(std::string_view name) {
  auto colon = name.find(':');
  if (colon == std::string_view::npos) return {};
  const TableDef* t = resolveTable(name.substr(0, colon));
  if (!t) return {};
  return {t, t->findKey(name.substr(colon + 1))};
}

Binding fieldBinding(const TableDef& table, int field) {
  Binding b;
  const FieldDef& f = table.fields[static_cast<std::size_t>(field)];
  b.type = f.type;
  b.capacity = f.capacity;
  b.table = &table;
  b.field = field;
  // The functions keep the table's address, not a value: they act on whatever record the buffer
  // holds when called, and the table must outlive the binding.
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
    // A matching prefix without the field does not end the search; a later table may have it.
    int i = t->fieldIndex(field);
    if (i >= 0) return fieldBinding(*t, i);
  }
  return std::nullopt;
}

}  // namespace fw::ui
