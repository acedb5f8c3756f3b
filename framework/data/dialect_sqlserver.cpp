// SQL Server: an identity column as the row id, bracketed names, TOP (n), '#' temporary tables.
#include <string>

#include "framework/data/dialect.h"

namespace fw {
namespace {

class SqlServerDialect final : public Dialect {
 public:
  std::string name() const override { return "sqlserver"; }

  // INT holds every day number and LONG field; texts are Unicode so any code page 1250 letter fits.
  std::string columnType(ColumnType t, int capacity) const override {
    switch (t) {
      case ColumnType::Integer: return "INT";
      case ColumnType::Real: return "FLOAT";
      case ColumnType::Text: break;
    }
    if (capacity <= 0 || capacity > 4000) return "NVARCHAR(MAX)";
    return "NVARCHAR(" + std::to_string(capacity) + ")";
  }

  // The identity column comes last: an INSERT without a column list skips it, so positional
  // "INSERT INTO t SELECT ..." fills the declared columns.
  std::string rowIdName() const override { return "RID"; }
  std::string rowIdDdl() const override { return "RID INT IDENTITY(1,1) NOT NULL PRIMARY KEY"; }

  std::string quote(std::string_view n) const override {
    std::string out = "[";
    for (char c : n) {
      if (c == ']') out += ']';
      out += c;
    }
    return out + "]";
  }

  std::string limitPrefix(int n) const override { return "TOP (" + std::to_string(n) + ") "; }
  std::string limitSuffix(int) const override { return ""; }

  // "#NAME" stays as it is: the server keeps it private to the connection.
  std::string scratchName(std::string_view n) const override { return quote(n); }
  std::string createScratchPrefix(std::string_view) const override { return "CREATE TABLE "; }

  // A temporary table is stored in tempdb under a padded name unique to the connection; OBJECT_ID resolves
  // "#NAME" for this connection only, so another user's table of the same name does not count.
  std::string tableExistsSql(bool scratch) const override {
    return scratch ? "SELECT 1 WHERE OBJECT_ID(N'tempdb..' + QUOTENAME(N'#' + ?), N'U') IS NOT NULL"
                   : "SELECT 1 FROM sys.tables WHERE name=?";
  }
  std::string tableNamesSql() const override { return "SELECT name FROM sys.tables"; }

  std::string upperExpr(std::string_view e) const override { return "UPPER(" + std::string(e) + ")"; }
  std::string collateNoCase() const override { return " COLLATE Serbian_Latin_100_CI_AS"; }
  std::string concatOp() const override { return "+"; }
  std::string addColumnSql(std::string_view table, std::string_view column) const override {
    return "ALTER TABLE " + std::string(table) + " ADD " + std::string(column);
  }

  std::string isNullExpr(std::string_view a, std::string_view b) const override {
    return "ISNULL(" + std::string(a) + "," + std::string(b) + ")";
  }
  // @@IDENTITY rather than SCOPE_IDENTITY(): a prepared INSERT runs in a scope of its own.
  std::string lastInsertIdSql() const override { return "SELECT CAST(@@IDENTITY AS BIGINT)"; }
  // An update lock on the rows, held to the end of the transaction: a second one waits for it.
  std::string lockRowsSql(std::string_view table, std::string_view condition) const override {
    return "SELECT 1 FROM " + quote(table) + " WITH (UPDLOCK, ROWLOCK) WHERE " + std::string(condition);
  }
  // A savepoint is kept until the transaction ends: nothing releases it.
  std::string savepointSql(std::string_view name) const override { return "SAVE TRANSACTION " + std::string(name); }
  std::string releaseSql(std::string_view) const override { return {}; }
  std::string rollbackToSql(std::string_view name) const override { return "ROLLBACK TRANSACTION " + std::string(name); }
};

}  // namespace

const Dialect& sqlServerDialect() {
  static const SqlServerDialect d;
  return d;
}

}  // namespace fw
