// What the SQLite connections add to SQLite so statements written for SQL Server run unchanged,
// shared by the embedded driver and the ODBC driver's "sqlite" dialect.
#pragma once
#include <string>
#include <string_view>

struct sqlite3;

namespace fw::sqlitefn {

// Registers NEWID() and the code page 1250 UPPER() on one connection; an SQLite result code.
int registerFunctions(sqlite3* db);
// From now on every SQLite connection this process opens gets them, also those that the SQLite
// ODBC driver opens (it uses the same SQLite library).
void registerOnEveryConnection();
// The statement text with each ISNULL(...) call spelled IFNULL(...): SQLite reads ISNULL as its
// postfix operator and cannot call a function of that name.
std::string statementText(std::string_view sql);

}  // namespace fw::sqlitefn
