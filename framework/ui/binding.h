// Use variables: the name a control carries ("KST:DATUM", "EXP_DAT", a local) bound to the value it
// shows and edits.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/value.h"
#include "framework/data/schema.h"

namespace fw::ui {

struct Binding {
  FieldType type = FieldType::Text;
  int capacity = 0;  // characters of a text
  std::function<Value()> get;
  std::function<void(const Value&)> set;
  const TableDef* table = nullptr;  // the table of a field, null for other variables
  int field = -1;
};

// A source of variables by name; the data module adds its tables (PRE:FIELD) and its globals.
using VariableResolver = std::function<std::optional<Binding>(std::string_view name)>;
void addVariableResolver(VariableResolver resolver);
std::optional<Binding> resolveVariable(std::string_view name);

// The tables windows may name, by field prefix ("KST"); the data module adds its tables.
using TableResolver = std::function<const TableDef*(std::string_view prefix)>;
void addTableResolver(TableResolver resolver);
const TableDef* resolveTable(std::string_view prefix);
// A key named as "PRE:KEY" ("KST:PO_DATUMU"): its table and the key; null when either is unknown.
struct ResolvedKey {
  const TableDef* table = nullptr;
  const KeyDef* key = nullptr;
};
ResolvedKey resolveKey(std::string_view name);

// A field of a table's record buffer.
Binding fieldBinding(const TableDef& table, int field);
// Resolves "PRE:FIELD" over a set of tables.
std::optional<Binding> resolveField(std::string_view name, const std::vector<const TableDef*>& tables);

}  // namespace fw::ui
