// The variables windows may use: every table's fields by PRE:FIELD, and the host's globals by name.
#include <cstdint>
#include <string>

#include "framework/ui/binding.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace dormat {

namespace {

// The accessor is called again on every get and set, so the binding holds no reference to the
// global itself. Capacity is the size of the fw::Text it returns.
template <int N>
fw::ui::Binding textGlobal(fw::Text<N>& (*ref)()) {
  fw::ui::Binding b;
  b.type = fw::FieldType::Text;
  b.capacity = N;
  b.get = [ref] { return fw::Value{ref().str()}; };
  b.set = [ref](const fw::Value& v) { ref() = fw::toText(v); };
  return b;
}

// The field type is passed apart from T because a plain number and a date are both held as
// std::int32_t here: RAD_GOD is bound as Long, ODDATUMA as Date.
template <class T>
fw::ui::Binding numberGlobal(T& (*ref)(), fw::FieldType type) {
  fw::ui::Binding b;
  b.type = type;
  b.get = [ref] { return fw::Value{static_cast<std::int64_t>(ref())}; };
  b.set = [ref](const fw::Value& v) { ref() = static_cast<T>(fw::toInt(v)); };
  return b;
}

// Names match exactly, case included. The size is spelled out in each call because N cannot be
// deduced from a lambda, and it must equal the declared size of the global or the returned
// reference does not compile.
std::optional<fw::ui::Binding> global(std::string_view name) {
  if (name == "EXP_DAT") return textGlobal<1000>([]() -> fw::Text<1000>& { return G().EXP_DAT; });
  if (name == "QUERYRESULT") return textGlobal<8092>([]() -> fw::Text<8092>& { return G().QUERYRESULT; });
  if (name == "NAZIVFIRME") return textGlobal<255>([]() -> fw::Text<255>& { return G().NAZIVFIRME; });
  if (name == "ADRESA") return textGlobal<50>([]() -> fw::Text<50>& { return G().ADRESA; });
  if (name == "MESTO") return textGlobal<50>([]() -> fw::Text<50>& { return G().MESTO; });
  if (name == "PIB") return textGlobal<9>([]() -> fw::Text<9>& { return G().PIB; });
  if (name == "MB") return textGlobal<8>([]() -> fw::Text<8>& { return G().MB; });
  if (name == "OP_SISTEM") return textGlobal<50>([]() -> fw::Text<50>& { return G().OP_SISTEM; });
  if (name == "RAD_GOD") return numberGlobal<std::int32_t>([]() -> std::int32_t& { return G().RAD_GOD; }, fw::FieldType::Long);
  if (name == "ODDATUMA") return numberGlobal<std::int32_t>([]() -> std::int32_t& { return G().ODDATUMA; }, fw::FieldType::Date);
  if (name == "DODATUMA") return numberGlobal<std::int32_t>([]() -> std::int32_t& { return G().DODATUMA; }, fw::FieldType::Date);
  return std::nullopt;
}

// The declared tables and the scratch tables with a layout.
std::vector<const fw::TableDef*> windowTables() {
  std::vector<const fw::TableDef*> tables = schema().tables();
  tables.push_back(&AINC_DEF());
  tables.push_back(&STANJA_DEF());
  tables.push_back(&OSTAVKE_DEF());
  return tables;
}

// The colon alone decides: a name with one is looked up among the table fields and never among the
// globals.
std::optional<fw::ui::Binding> resolve(std::string_view name) {
  if (name.find(':') == std::string_view::npos) return global(name);
  return fw::ui::resolveField(name, windowTables());
}

// The first match in the order of windowTables wins, and a table without a layout is passed over
// even when its prefix fits.
const fw::TableDef* table(std::string_view prefix) {
  for (const fw::TableDef* t : windowTables())
    if (t->hasLayout && t->prefix == prefix) return t;
  return nullptr;
}

// The constructor of this static object does the registering during static initialization, so no
// other code has to call it.
struct Register {
  Register() {
    fw::ui::addVariableResolver(&resolve);
    fw::ui::addTableResolver(&table);
  }
} registerVariables;

}  // namespace
}  // namespace dormat
