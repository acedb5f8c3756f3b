// The differences between the databases, in one place per database.
#pragma once
#include <string>
#include <string_view>

namespace fw {

enum class ColumnType { Integer, Real, Text };

class Dialect {
 public:
  virtual ~Dialect() = default;
  virtual std::string name() const = 0;  // "sqlite" or "sqlserver"
  // Column type for DDL; text columns get their capacity.
  virtual std::string columnType(ColumnType t, int capacity) const = 0;
  // The hidden row-identity column: its name in statements, and its DDL ("" when implicit).
  virtual std::string rowIdName() const = 0;
  virtual std::string rowIdDdl() const = 0;
  // Quotes a table or column name for use in a statement.
  virtual std::string quote(std::string_view name) const = 0;
  // Limits a SELECT to n rows: the text after SELECT ("TOP (n) ") and the text at the end (" LIMIT n").
  virtual std::string limitPrefix(int n) const = 0;
  virtual std::string limitSuffix(int n) const = 0;
  // Physical name of a scratch table: "#NAME" is a connection-local temporary table.
  virtual std::string scratchName(std::string_view name) const = 0;
  virtual std::string createScratchPrefix(std::string_view name) const = 0;  // "CREATE TABLE " or "CREATE TEMP TABLE "
  // A query with one parameter, the table name (without quotes or '#'), that returns a row when it exists.
  virtual std::string tableExistsSql(bool scratch) const = 0;
  // Expression for a case-insensitive comparison operand (UPPER(x)).
  virtual std::string upperExpr(std::string_view expr) const = 0;
  // The collation clause of case-insensitive keys: Serbian Latin order, upper and lower case alike.
  virtual std::string collateNoCase() const = 0;
  // String concatenation operator.
  virtual std::string concatOp() const = 0;
};

const Dialect& sqliteDialect();
const Dialect& sqlServerDialect();

}  // namespace fw
