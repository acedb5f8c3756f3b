// The differences between the databases, in one place per database.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace fw {

enum class ColumnType { Integer, Real, Text };

class Dialect {
 public:
  virtual ~Dialect() = default;
  virtual std::string name() const = 0;  // "sqlite", "sqlserver" or "postgresql"
  // Column type for DDL; text columns get their capacity.
  virtual std::string columnType(ColumnType t, int capacity) const = 0;
  // The hidden row-identity column: its name in statements, and its DDL ("" when implicit).
  virtual std::string rowIdName() const = 0;
  virtual std::string rowIdDdl() const = 0;
  // Quotes a table or column name for use in a statement.
  virtual std::string quote(std::string_view name) const = 0;
  // A query with one parameter, the table name (without quotes or '#'), that returns a row when it exists.
  virtual std::string tableExistsSql(bool scratch) const = 0;
  // A query without parameters that returns the name of every table the connection sees (scratch
  // tables aside), in one statement.
  virtual std::string tableNamesSql() const = 0;
  // Expression for a case-insensitive comparison operand (UPPER(x)).
  virtual std::string upperExpr(std::string_view expr) const = 0;
  // The collation clause of case-insensitive keys: Serbian Latin order, upper and lower case alike.
  virtual std::string collateNoCase() const = 0;
  // String concatenation operator.
  virtual std::string concatOp() const = 0;

  // The pieces below have a common form that a database overrides where it spells them otherwise.

  // Limits a SELECT to n rows: the text after SELECT ("TOP (n) ") and the text at the end (" LIMIT n").
  virtual std::string limitPrefix(int n) const { return {}; }
  virtual std::string limitSuffix(int n) const { return " LIMIT " + std::to_string(n); }
  // Physical name of a scratch table: "#NAME" is a connection-local temporary table, by default
  // a temporary table under the name without '#'.
  virtual std::string scratchName(std::string_view name) const;
  virtual std::string createScratchPrefix(std::string_view name) const;  // "CREATE TABLE " or "CREATE TEMP TABLE "

  // A column added to a table of existing books: `column` is its name, type and default as a
  // table's DDL writes them.
  virtual std::string addColumnSql(std::string_view table, std::string_view column) const {
    return "ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column);
  }
  // "a, or b where a is NULL", written without blanks as the numbering statements have it.
  virtual std::string isNullExpr(std::string_view a, std::string_view b) const;
  // A new unique identifier made by the server: 36 upper-case hex digits and dashes.
  virtual std::string newIdExpr() const { return "NEWID()"; }
  // Characters start .. start + length - 1 of a text (counted from 1).
  virtual std::string substringExpr(std::string_view expr, int start, int length) const;
  // The query that returns the row identity of the last row this connection inserted ("" where
  // the driver asks the database itself).
  virtual std::string lastInsertIdSql() const { return {}; }
  // Text that a single-row INSERT ends with to return the new row's identity as its one result
  // column, saving the query of lastInsertIdSql(); "" where the database has no such form.
  virtual std::string returningRowId() const { return {}; }
  // A statement that locks the rows of `table` matching `condition` (which may hold parameters)
  // until the transaction ends, so a second connection doing the same waits; "" where the
  // database already serialises every writing transaction.
  virtual std::string lockRowsSql(std::string_view table, std::string_view condition) const { return {}; }
  // A column of an index: case-insensitive keys keep their text columns in the order of
  // collateNoCase() where the database can index that order.
  virtual std::string indexColumn(std::string_view column, bool caseInsensitiveText) const { return quote(column); }
  // The text this database receives for a statement written as SQL Server spells its functions
  // (NEWID(), ISNULL(a,b)).
  virtual std::string statementText(std::string_view sql) const { return std::string(sql); }
  // Statements every new connection runs first: the objects of the database that the dialect's
  // own statements rely on.
  virtual std::vector<std::string> connectionSetupSql() const { return {}; }

  // A unit of work inside a transaction that is undone alone: its start, its end when it is kept
  // ("" where nothing ends it) and its undoing.
  virtual std::string savepointSql(std::string_view name) const { return "SAVEPOINT " + std::string(name); }
  virtual std::string releaseSql(std::string_view name) const { return "RELEASE SAVEPOINT " + std::string(name); }
  virtual std::string rollbackToSql(std::string_view name) const { return "ROLLBACK TO SAVEPOINT " + std::string(name); }
  // Whether a refused statement inside a transaction refuses every later one until a rollback, so
  // work that goes on after an expected refusal takes a savepoint before it (fw::Savepoint).
  virtual bool refusalEndsTransaction() const { return false; }
  // Whether a batch of many units (fw::Batch) runs in one transaction with a savepoint per unit.
  // Where a commit waits for the disk and writers take turns anyway (the embedded database) that
  // saves a sync per unit; a server other users work on keeps a transaction per unit, so no one
  // waits for the locks of a whole batch.
  virtual bool batchesUnits() const { return false; }
  // Whether the numbers of the modules' bulk statements (a calculation's number) go as bound
  // parameters, so one prepared statement serves every number; otherwise they are written into
  // the text as the statements are given.
  virtual bool numbersAsParameters() const { return false; }
};

const Dialect& sqliteDialect();
const Dialect& sqlServerDialect();
const Dialect& postgresqlDialect();
// The dialect of that name ("sqlite", "sqlserver", "postgresql"); null for an unknown one.
const Dialect* dialectNamed(std::string_view name);

}  // namespace fw
