// Databases reached through ODBC (unixODBC): SQL Server over FreeTDS or another driver, and SQLite
// through its ODBC driver. Texts travel as UTF-8 in SQL_C_CHAR buffers.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"
#include "framework/data/sqlite_functions.h"

namespace fw {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Every diagnostic record of a handle as one DbError. The first record that is not a warning
// (SQLSTATE class 01) gives the code and the state; the messages of all such records are joined.
DbError diagnostics(SQLSMALLINT type, SQLHANDLE handle, const std::string& action,
                    const std::string& secret = {}) {
  std::string state, text, warnings, warningState;
  long code = 0, warningCode = 0;
  bool unique = false;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR st[6] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    std::vector<SQLCHAR> msg(1024);
    SQLRETURN rc = SQLGetDiagRec(type, handle, i, st, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    if (rc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(msg.size())) {
      msg.resize(static_cast<std::size_t>(len) + 1);
      rc = SQLGetDiagRec(type, handle, i, st, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    const std::string s(reinterpret_cast<char*>(st));
    const std::string m(reinterpret_cast<char*>(msg.data()), std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)), msg.size() - 1));
    // SQLSTATE 23000 from most drivers; the SQLite driver says HY000 and "... constraint failed".
    const bool constraint = s.rfind("23", 0) == 0 || contains(m, "constraint failed");
    if (constraint && (contains(m, "UNIQUE") || contains(m, "unique") || contains(m, "duplicate"))) unique = true;
    if (native == 2627 || native == 2601) unique = true;  // SQL Server: unique constraint, unique index
    if (s.rfind("01", 0) == 0) {  // a warning; it stands for the failure when nothing else is said
      if (warnings.empty()) {
        warningState = s;
        warningCode = native;
      } else {
        warnings += " ";
      }
      warnings += m;
      continue;
    }
    if (state.empty()) {
      state = s;
      code = native;
    }
    if (contains(text, m)) continue;  // drivers repeat a message on several records
    if (!text.empty()) text += " ";
    text += m;
  }
  if (text.empty()) {
    text = warnings;
    state = warningState;
    code = warningCode;
  }
  if (text.empty()) text = "ODBC: " + action + " nije uspelo.";
  if (!secret.empty())  // a driver may repeat its connection string; the password must not show
    for (std::size_t p; (p = text.find(secret)) != std::string::npos;) text.replace(p, secret.size(), "***");
  DbError e(code, state, text);
  if (unique) e.markUnique();
  return e;
}

class OdbcStatement;

// The environment and the connection, shared by the connection object and its statements, so a
// statement that outlives the connection object stays safe.
struct Connection {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  bool sqlServer = false;
  // The statement whose result rows are still on the wire. Many servers take no other command
  // on the connection until those are read, so it reads them into memory first (yieldCursor).
  OdbcStatement* streaming = nullptr;

  ~Connection() {
    if (connected) SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  void yieldCursor(const OdbcStatement* except);
  void check(SQLRETURN rc, const std::string& action) {
    if (!SQL_SUCCEEDED(rc)) throw diagnostics(SQL_HANDLE_DBC, dbc, action);
  }
};

// A statement handle, freed with its owner.
struct StmtHandle {
  SQLHSTMT h = SQL_NULL_HSTMT;
  explicit StmtHandle(Connection& c) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &h)))
      throw diagnostics(SQL_HANDLE_DBC, c.dbc, "SQLAllocHandle");
  }
  ~StmtHandle() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
  StmtHandle(const StmtHandle&) = delete;
  StmtHandle& operator=(const StmtHandle&) = delete;
};

enum class Kind { Integer, Real, Text };

Kind kindOf(SQLSMALLINT sqlType, SQLSMALLINT scale) {
  switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT: return Kind::Integer;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return scale == 0 ? Kind::Integer : Kind::Real;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return Kind::Real;
    default: return Kind::Text;
  }
}

class OdbcStatement final : public Statement {
 public:
  OdbcStatement(std::shared_ptr<Connection> c, std::string_view sql) : c_(std::move(c)), h_(*c_) {
    c_->yieldCursor(this);
    std::string text = c_->sqlServer ? std::string(sql) : sqlitefn::statementText(sql);
    check(SQLPrepare(h_.h, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
          "SQLPrepare");
  }
  ~OdbcStatement() override {
    if (c_->streaming == this) c_->streaming = nullptr;
  }

  void bind(int index, const Value& v) override {
    if (executed_) close();  // binding again runs the statement anew
    Param& p = params_[index];
    p = Param{};
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;
    if (isNull(v)) {
      p.ind = SQL_NULL_DATA;
      data = p.text.data();
      sqlType = c_->sqlServer ? SQL_WVARCHAR : SQL_VARCHAR;
    } else if (isInt(v)) {
      const std::int64_t n = std::get<std::int64_t>(v);
      if (n >= INT32_MIN && n <= INT32_MAX) {  // INT, so it compares with INT columns as they are
        p.i32 = static_cast<SQLINTEGER>(n);
        cType = SQL_C_SLONG, sqlType = SQL_INTEGER, size = 10, data = &p.i32;
      } else {
        p.i64 = n;
        cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, size = 19, data = &p.i64;
      }
    } else if (isReal(v)) {
      p.d = std::get<double>(v);
      cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, size = 15, data = &p.d;
    } else {
      p.text = std::get<std::string>(v);
      p.ind = static_cast<SQLLEN>(p.text.size());
      data = p.text.data();
      length = p.ind;
      if (c_->sqlServer) {
        // Unicode on the server side; one declared size keeps one prepared plan for all values.
        const std::size_t chars = charCount(p.text);
        sqlType = chars <= 4000 ? SQL_WVARCHAR : SQL_WLONGVARCHAR;
        size = chars <= 4000 ? 4000 : chars;
      } else {
        size = std::max<SQLULEN>(1, p.text.size());
      }
    }
    check(SQLBindParameter(h_.h, static_cast<SQLUSMALLINT>(index), SQL_PARAM_INPUT, cType, sqlType, size, digits,
                           data, length, &p.ind),
          "SQLBindParameter");
  }

  bool step() override {
    if (done_) return false;
    if (!executed_) {
      c_->yieldCursor(this);
      const SQLRETURN rc = SQLExecute(h_.h);
      if (rc != SQL_NO_DATA) check(rc, "SQLExecute");
      executed_ = true;
      SQLSMALLINT n = 0;
      check(SQLNumResultCols(h_.h, &n), "SQLNumResultCols");
      cols_ = n;
      if (cols_ == 0) {
        SQLLEN count = 0;
        check(SQLRowCount(h_.h, &count), "SQLRowCount");
        changes_ = count < 0 ? 0 : count;
        finish();
        return false;
      }
      describe();
      c_->streaming = this;
    }
    if (!buffered_.empty()) {
      row_ = std::move(buffered_.front());
      buffered_.pop_front();
      hasRow_ = true;
      return true;
    }
    if (c_->streaming != this || !fetch()) {
      finish();
      return false;
    }
    row_ = readRow();
    hasRow_ = true;
    return true;
  }

  int columnCount() override {
    if (executed_) return cols_;
    SQLSMALLINT n = 0;
    check(SQLNumResultCols(h_.h, &n), "SQLNumResultCols");
    return n;
  }

  Value column(int index) override {
    if (executed_ && (index < 0 || index >= cols_))
      throw DbError(0, "07009", "Kolona " + std::to_string(index) + " ne postoji u rezultatu.");
    if (!hasRow_) return {};
    return row_[static_cast<std::size_t>(index)];
  }

  void reset() override {
    close();
    SQLFreeStmt(h_.h, SQL_RESET_PARAMS);
    params_.clear();
    changes_ = 0;
  }

  std::int64_t changes() override { return changes_; }

  // Reads the remaining rows into memory and frees the connection for another command.
  void drain() {
    while (fetch()) buffered_.push_back(readRow());
    SQLFreeStmt(h_.h, SQL_CLOSE);
    c_->streaming = nullptr;
  }

 private:
  struct Param {
    SQLINTEGER i32 = 0;
    SQLBIGINT i64 = 0;
    double d = 0;
    std::string text;
    SQLLEN ind = 0;
  };

  void check(SQLRETURN rc, const char* action) {
    if (!SQL_SUCCEEDED(rc)) throw diagnostics(SQL_HANDLE_STMT, h_.h, action);
  }

  void describe() {
    kinds_.clear();
    for (SQLSMALLINT i = 1; i <= cols_; ++i) {
      SQLCHAR name[256];
      SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN size = 0;
      check(SQLDescribeCol(h_.h, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen, &type, &size, &scale,
                           &nullable),
            "SQLDescribeCol");
      kinds_.push_back(kindOf(type, scale));
    }
  }

  bool fetch() {
    const SQLRETURN rc = SQLFetch(h_.h);
    if (rc == SQL_NO_DATA) return false;
    check(rc, "SQLFetch");
    return true;
  }

  std::vector<Value> readRow() {
    std::vector<Value> row;
    row.reserve(kinds_.size());
    for (std::size_t i = 0; i < kinds_.size(); ++i) row.push_back(readColumn(static_cast<SQLUSMALLINT>(i + 1), kinds_[i]));
    return row;
  }

  Value readColumn(SQLUSMALLINT col, Kind kind) {
    SQLLEN ind = 0;
    if (kind == Kind::Integer) {
      SQLBIGINT n = 0;
      check(SQLGetData(h_.h, col, SQL_C_SBIGINT, &n, sizeof n, &ind), "SQLGetData");
      if (ind == SQL_NULL_DATA) return {};
      return static_cast<std::int64_t>(n);
    }
    if (kind == Kind::Real) {
      double d = 0;
      check(SQLGetData(h_.h, col, SQL_C_DOUBLE, &d, sizeof d, &ind), "SQLGetData");
      if (ind == SQL_NULL_DATA) return {};
      return d;
    }
    // Texts come in pieces when longer than the buffer; each piece ends with a terminating zero.
    std::string out;
    char buf[4096];
    for (;;) {
      const SQLRETURN rc = SQLGetData(h_.h, col, SQL_C_CHAR, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      check(rc, "SQLGetData");
      if (ind == SQL_NULL_DATA) return {};
      const bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf));
      if (more) {
        out.append(buf, strnlen(buf, sizeof buf - 1));
        continue;
      }
      out.append(buf, static_cast<std::size_t>(std::min<SQLLEN>(ind, sizeof buf - 1)));
      break;
    }
    return out;
  }

  void finish() {
    done_ = true;
    hasRow_ = false;
    buffered_.clear();
    if (c_->streaming == this) c_->streaming = nullptr;
    SQLFreeStmt(h_.h, SQL_CLOSE);
  }

  void close() {
    if (c_->streaming == this) c_->streaming = nullptr;
    if (executed_) SQLFreeStmt(h_.h, SQL_CLOSE);
    executed_ = done_ = hasRow_ = false;
    buffered_.clear();
    row_.clear();
  }

  std::shared_ptr<Connection> c_;
  StmtHandle h_;
  std::map<int, Param> params_;  // bound buffers, alive until reset or destruction
  bool executed_ = false, done_ = false, hasRow_ = false;
  int cols_ = 0;
  std::vector<Kind> kinds_;
  std::vector<Value> row_;
  std::deque<std::vector<Value>> buffered_;
  std::int64_t changes_ = 0;
};

void Connection::yieldCursor(const OdbcStatement* except) {
  if (streaming && streaming != except) streaming->drain();
}

// The parts of a connection string, "KEY=value;..." with {braced} values.
std::vector<std::pair<std::string, std::string>> parseConnectionString(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t eq = s.find('=', i);
    const std::size_t semi = s.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key = trim(s.substr(i, eq - i));
    std::size_t j = eq + 1;
    std::string value;
    if (j < s.size() && s[j] == '{') {
      for (++j; j < s.size(); ++j) {
        if (s[j] == '}') {
          if (j + 1 < s.size() && s[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += s[j];
      }
      const std::size_t end = s.find(';', j);
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else {
      const std::size_t end = s.find(';', j);
      value = trim(s.substr(j, (end == std::string_view::npos ? s.size() : end) - j));
      i = end == std::string_view::npos ? s.size() : end + 1;
    }
    out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

bool hasKey(const std::vector<std::pair<std::string, std::string>>& parts, std::string_view key) {
  return std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return lowerAscii(p.first) == key; });
}

std::string valueOf(const std::vector<std::pair<std::string, std::string>>& parts, std::string_view key) {
  for (const auto& p : parts)
    if (lowerAscii(p.first) == key) return p.second;
  return {};
}

bool isFreeTds(std::string_view driverName) {
  const std::string d = lowerAscii(driverName);
  return contains(d, "freetds") || contains(d, "tdsodbc");
}

// Appends "KEY=value" to a connection string, the value in braces when it holds characters the
// plain form cannot. Written in place, so no copy of a password is left behind.
void appendAttribute(std::string& s, std::string_view key, std::string_view v) {
  if (!s.empty() && s.back() != ';') s += ';';
  s += key;
  s += '=';
  const bool plain = v.find_first_of(";{}=") == std::string_view::npos && !v.empty() && v.front() != ' ' &&
                     v.back() != ' ';
  if (plain) {
    s += v;
    return;
  }
  s += '{';
  for (char c : v) {
    s += c;
    if (c == '}') s += '}';
  }
  s += '}';
}

class OdbcDatabase final : public Database {
 public:
  OdbcDatabase(const std::string& connectionString, const std::string& password, const std::string& dialectName) {
    if (dialectName == "sqlserver") {
      dialect_ = &sqlServerDialect();
    } else if (dialectName == "sqlite") {
      dialect_ = &sqliteDialect();
    } else {
      throw DbError(0, "", "Nepoznata vrsta baze \"" + dialectName + "\" (poznate su sqlserver i sqlite).");
    }
    // The SQLite driver's connections get the functions of the embedded driver.
    if (dialect_ == &sqliteDialect()) sqlitefn::registerOnEveryConnection();
    const auto parts = parseConnectionString(connectionString);
    for (const char* key : {"dsn", "driver", "server", "port", "database"}) {
      for (const auto& p : parts) {
        if (lowerAscii(p.first) != key) continue;
        if (!description_.empty()) description_ += ";";
        description_ += p.first + "=" + p.second;
      }
    }
    description_ = "ODBC: " + description_;

    const bool charsetGiven = hasKey(parts, "clientcharset");
    bool addCharset = !charsetGiven && isFreeTds(valueOf(parts, "driver"));
    c_ = connect(connectionString, password, addCharset);
    if (!charsetGiven && !addCharset && isFreeTds(driverName())) {
      // reached FreeTDS through a data source name: connect again, asking for UTF-8
      c_.reset();
      c_ = connect(connectionString, password, true);
    }
    c_->sqlServer = dialect_ == &sqlServerDialect();
  }

  const Dialect& dialect() const override { return *dialect_; }

  std::unique_ptr<Statement> prepare(std::string_view sql) override {
    return std::make_unique<OdbcStatement>(c_, sql);
  }

  void exec(std::string_view sql) override {
    c_->yieldCursor(nullptr);
    StmtHandle st(*c_);
    std::string text = c_->sqlServer ? std::string(sql) : sqlitefn::statementText(sql);
    const SQLRETURN rc = SQLExecDirect(st.h, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) throw diagnostics(SQL_HANDLE_STMT, st.h, "SQLExecDirect");
  }

  void begin() override {
    c_->yieldCursor(nullptr);
    c_->check(SQLSetConnectAttr(c_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              "SQLSetConnectAttr");
  }
  // A failed commit leaves the transaction open, for the rollback that follows.
  void commit() override {
    c_->yieldCursor(nullptr);
    c_->check(SQLEndTran(SQL_HANDLE_DBC, c_->dbc, SQL_COMMIT), "SQLEndTran");
    autocommitOn();
  }
  void rollback() override {
    c_->yieldCursor(nullptr);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, c_->dbc, SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) {
      DbError e = diagnostics(SQL_HANDLE_DBC, c_->dbc, "SQLEndTran");
      SQLSetConnectAttr(c_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      throw e;
    }
    autocommitOn();
  }

  // @@IDENTITY rather than SCOPE_IDENTITY(): a prepared INSERT runs in a scope of its own.
  std::int64_t lastInsertId() override {
    const Value v = queryValue(*this, c_->sqlServer ? "SELECT CAST(@@IDENTITY AS BIGINT)" : "SELECT last_insert_rowid()");
    return isNull(v) ? 0 : toInt(v);
  }

  std::string description() const override { return description_; }

 private:
  static std::shared_ptr<Connection> connect(const std::string& connectionString, const std::string& password,
                                             bool addCharset) {
    auto c = std::make_shared<Connection>();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c->env)))
      throw DbError(0, "", "ODBC okruženje ne može da se napravi.");
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(c->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
      throw diagnostics(SQL_HANDLE_ENV, c->env, "SQLSetEnvAttr");
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, c->env, &c->dbc)))
      throw diagnostics(SQL_HANDLE_ENV, c->env, "SQLAllocHandle");
    std::string full;
    full.reserve(connectionString.size() + password.size() * 2 + 48);  // no reallocation leaves copies
    full = connectionString;
    if (addCharset) appendAttribute(full, "ClientCharset", "UTF-8");
    if (!password.empty()) appendAttribute(full, "PWD", password);
    const SQLRETURN rc = SQLDriverConnect(c->dbc, nullptr, reinterpret_cast<SQLCHAR*>(full.data()),
                                          static_cast<SQLSMALLINT>(full.size()), nullptr, 0, nullptr,
                                          SQL_DRIVER_NOPROMPT);
    explicit_bzero(full.data(), full.size());
    if (!SQL_SUCCEEDED(rc)) throw diagnostics(SQL_HANDLE_DBC, c->dbc, "SQLDriverConnect", password);
    c->connected = true;
    return c;
  }

  std::string driverName() const {
    SQLCHAR name[256] = {0};
    SQLSMALLINT len = 0;
    c_->check(SQLGetInfo(c_->dbc, SQL_DRIVER_NAME, name, sizeof name, &len), "SQLGetInfo");
    return reinterpret_cast<char*>(name);
  }

  void autocommitOn() {
    c_->check(SQLSetConnectAttr(c_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
              "SQLSetConnectAttr");
  }

  const Dialect* dialect_ = nullptr;
  std::shared_ptr<Connection> c_;
  std::string description_;
};

}  // namespace

std::unique_ptr<Database> openOdbc(const std::string& connectionString, const std::string& password,
                                   const std::string& dialectName) {
  return std::make_unique<OdbcDatabase>(connectionString, password, dialectName);
}

}  // namespace fw
