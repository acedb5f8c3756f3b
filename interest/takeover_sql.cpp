// The take-over's own statements, the changes of a new calculation, written where SQL Server,
// SQLite and PostgreSQL all take them; the open-item list's statements are the ledger's
// (host/dormat/open_items.cpp).
#include "interest/takeover_sql.h"

namespace tolvex {

namespace {

std::string number(std::int64_t n) { return std::to_string(n); }

// A change of KAMPRO in its column order: number, date, due date, debit, credit, a new identity.
std::string changesFrom(std::int32_t broj) {
  return "INSERT INTO KAMPRO SELECT " + number(broj) + ",S.DATUM,S.VALUTA,S.DUGUJE,S.POTRAZUJE,NEWID() FROM SKPROMET AS S ";
}

}  // namespace

std::string TakeoverSql::documentChanges(std::int32_t broj) const {
  return changesFrom(broj) + "WHERE S.SINTETIKA=? AND S.ANALITIKA=? AND S.VRSTAVEZE=? AND S.VEZA=?";
}

std::string TakeoverSql::cardDebits(std::int32_t broj, std::int32_t from, std::int32_t to) const {
  // A debit without a due date is taken by its posting date, as the engine counts it.
  return changesFrom(broj) + "WHERE S.SINTETIKA=? AND S.ANALITIKA=? AND ((S.VALUTA<>0 AND S.VALUTA>=" + number(from) +
         " AND S.VALUTA<=" + number(to) + ") OR (ISNULL(S.VALUTA,0)=0 AND S.DATUM>=" + number(from) +
         " AND S.DATUM<=" + number(to) + ")) AND S.DUGUJE<>0";
}

std::string TakeoverSql::cardCredits(std::int32_t broj, std::int32_t from, std::int32_t to) const {
  return changesFrom(broj) + "WHERE S.SINTETIKA=? AND S.ANALITIKA=? AND S.DATUM>=" + number(from) +
         " AND S.DATUM<=" + number(to) + " AND S.POTRAZUJE<>0";
}

const TakeoverSql* takeoverSql(const std::string& dialect) {
  static const TakeoverSql sqlServer(*dormat::openItemsSql("sqlserver"));
  static const TakeoverSql sqlite(*dormat::openItemsSql("sqlite"));
  static const TakeoverSql postgresql(*dormat::openItemsSql("postgresql"));
  if (dialect == "sqlserver") return &sqlServer;
  if (dialect == "sqlite") return &sqlite;
  if (dialect == "postgresql") return &postgresql;
  return nullptr;
}

}  // namespace tolvex
