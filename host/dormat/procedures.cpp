// The rows of the modules' tables of procedures: their windows and reports, their exports' names.
#include "host/dormat/procedures.h"

#include <stdexcept>

#include "framework/core/text.h"

namespace dormat {

fw::ui::ProcedureWindow Procedure::window() const {
  // front() of an empty vector is undefined behaviour, so a row without windows throws before it
  // is read.
  if (windows.empty()) throw std::logic_error("procedura " + name + " nema prozor u tabeli procedura");
  return {name, windows.front()()};
}

fw::report::ProcedureReport Procedure::report() const {
  if (windows.empty() || reports.empty())
    throw std::logic_error("procedura " + name + " nema prozor napretka i izveštaj u tabeli procedura");
  return {name, windows.front()(), reports.front()()};
}

std::string exportName(const std::string& procedure) { return fw::upper(procedure); }

// Searches by the function's address, not its name, and returns a reference into the table, so the
// table must outlive the use of the row.
const Procedure& procedureOf(const Procedures& table, fw::ui::Export function) {
  for (const Procedure& p : table)
    if (p.function == function) return p;
  throw std::logic_error("procedura nije u tabeli procedura svog modula");
}

void defineResources(const Procedures& table) {
  for (const Procedure& p : table) {
    // The definers are called only for their effect; the resources they return are not kept here.
    for (WindowDefiner w : p.windows) w();
    for (ReportDefiner r : p.reports) r();
  }
}

}  // namespace dormat
