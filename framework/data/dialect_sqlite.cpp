// SQLite: dynamic typing with the implicit rowid, double-quoted names, LIMIT at the end.
#include <string>

#include "framework/data/dialect.h"
#include "framework/data/sqlite_functions.h"

namespace fw {
namespace {

class SqliteDialect final : public Dialect {
 public:
  std::string name() const override { return "sqlite"; }

  std::string columnType(ColumnType t, int) const override {
    switch (t) {
      case ColumnType::Integer: return "INTEGER";
      case ColumnType::Real: return "REAL";
      case ColumnType::Text: break;
    }
    return "TEXT";
  }

  // Tables declare no integer primary key, so "INSERT INTO t SELECT ..." fills the declared columns
  // by position and the rowid is assigned by the database.
  std::string rowIdName() const override { return "rowid"; }
  std::string rowIdDdl() const override { return ""; }

  std::string quote(std::string_view n) const override {
    std::string out = "\"";
    for (char c : n) {
      if (c == '"') out += '"';
      out += c;
    }
    return out + "\"";
  }

  // Scratch tables live in the connection's own "temp" schema.
  std::string tableExistsSql(bool scratch) const override {
    return scratch ? "SELECT 1 FROM sqlite_temp_master WHERE type='table' AND name=?"
                   : "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?";
  }
  std::string tableNamesSql() const override { return "SELECT name FROM sqlite_master WHERE type='table'"; }

  std::string upperExpr(std::string_view e) const override { return "UPPER(" + std::string(e) + ")"; }
  std::string collateNoCase() const override { return " COLLATE SRPSKI"; }
  std::string concatOp() const override { return "||"; }

  std::string isNullExpr(std::string_view a, std::string_view b) const override {
    return "IFNULL(" + std::string(a) + "," + std::string(b) + ")";
  }
  std::string lastInsertIdSql() const override { return "SELECT last_insert_rowid()"; }
  // No lockRowsSql: every writing transaction takes the database's write lock when it begins
  // (BEGIN IMMEDIATE), so writers already take turns.
  std::string statementText(std::string_view sql) const override { return sqlitefn::statementText(sql); }
  // A commit syncs the log to the disk, and only one connection writes at a time.
  bool batchesUnits() const override { return true; }
  // Statements are prepared by this program, once per text (Database::cached).
  bool numbersAsParameters() const override { return true; }
};

}  // namespace

const Dialect& sqliteDialect() {
  static const SqliteDialect d;
  return d;
}

}  // namespace fw
