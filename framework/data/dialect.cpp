// What most databases spell alike, and the dialects by name.
#include "framework/data/dialect.h"

namespace fw {

namespace {
bool isScratch(std::string_view name) { return !name.empty() && name[0] == '#'; }
}  // namespace

// The '#' is dropped before quoting, so "#T" and "T" give the same name here.
std::string Dialect::scratchName(std::string_view name) const { return quote(isScratch(name) ? name.substr(1) : name); }

// Needs the name with its '#': the result of scratchName() has lost it and would get a plain
// CREATE TABLE.
std::string Dialect::createScratchPrefix(std::string_view name) const {
  return isScratch(name) ? "CREATE TEMP TABLE " : "CREATE TABLE ";
}

std::string Dialect::isNullExpr(std::string_view a, std::string_view b) const {
  return "COALESCE(" + std::string(a) + "," + std::string(b) + ")";
}

std::string Dialect::substringExpr(std::string_view expr, int start, int length) const {
  // For example, start 2 and length 3 cover characters 2 to 4.
  return "SUBSTRING(" + std::string(expr) + "," + std::to_string(start) + "," + std::to_string(length) + ")";
}

const Dialect* dialectNamed(std::string_view name) {
  // The match is exact, case included: "SQLite" finds nothing.
  for (const Dialect* d : {&sqliteDialect(), &sqlServerDialect(), &postgresqlDialect()})
    if (d->name() == name) return d;
  return nullptr;
}

}  // namespace fw
