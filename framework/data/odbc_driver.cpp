// Databases reached through ODBC (unixODBC): SQL Server over FreeTDS or another driver, PostgreSQL
// over its ODBC driver, and SQLite through its ODBC driver. Texts travel as UTF-8 in SQL_C_CHAR
// buffers. A connection the server drops is replaced on the next statement outside a transaction.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"
#include "framework/data/odbc_library.h"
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
    if (s == "23505") unique = true;                      // the standard's state, whatever the language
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
  // Nested deeper than the server reads: SQL Server's 191, the standard's "program limit exceeded"
  // (PostgreSQL's stack depth), SQLite's parser stack.
  if (code == 191 || state == "54001" || state == "54000" || contains(text, "parser stack overflow")) e.markTooComplex();
  return e;
}

class OdbcStatement;

// One ODBC connection: the environment and the connection handle, shared by the database object
// and its statements, so a statement that outlives the database object stays safe.
struct Connection {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  // The statement whose result rows are still on the wire. Many servers take no other command
  // on the connection until those are read, so it reads them into memory first (yieldCursor).
  OdbcStatement* streaming = nullptr;

  ~Connection() {
    if (connected) SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  void yieldCursor(const OdbcStatement* except);
  // The driver's own knowledge that the server has gone (false where it cannot tell).
  bool dead() const {
    SQLUINTEGER state = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &state, 0, nullptr))) return false;
    return state == SQL_CD_TRUE;
  }
};

// A statement handle, freed with its owner (before the connection it belongs to).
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

std::shared_ptr<Connection> connectOnce(const std::string& connectionString, const std::string& password,
                                        bool addCharset);

// What a database object connects with, and the connection it uses now. A connection that the
// server dropped is replaced by the next statement outside a transaction (ready()); inside one it
// stays lost, because the transaction's work went with it.
struct Session {
  const Dialect* dialect = nullptr;
  bool wide = false;  // SQL Server: texts bound as Unicode
  bool numbersAsText = false;  // PostgreSQL: numbers read as the server's text (OdbcStatement::numberAsText)
  std::string connectionString;
  PasswordSource password;
  bool addCharset = false;
  std::shared_ptr<Connection> conn;
  bool inTransaction = false;
  bool lost = false;
  // PostgreSQL without the driver's rollback of a failed statement alone: a statement of the
  // transaction failed, and no savepoint has been rolled back to since, so the commit would keep
  // what the failure left, or nothing, without a word.
  bool refusalEndsTransaction = false;
  bool refused = false;

  std::string text(std::string_view sql) const { return dialect->statementText(sql); }

  // A new connection, with the statements the dialect runs first.
  std::shared_ptr<Connection> open() const {
    struct Secret {
      std::string text;
      ~Secret() { explicit_bzero(text.data(), text.size()); }
    } pw{password ? password() : std::string()};
    std::shared_ptr<Connection> c;
    try {
      c = connectOnce(connectionString, pw.text, addCharset);
    } catch (const DbError& e) {
      throw DbError(e.code(), e.state(), std::string("Veza sa bazom podataka ne može da se uspostavi: ") + e.what());
    }
    for (const std::string& sql : dialect->connectionSetupSql()) {
      StmtHandle st(*c);
      std::string t = sql;
      const SQLRETURN rc = SQLExecDirect(st.h, reinterpret_cast<SQLCHAR*>(t.data()), static_cast<SQLINTEGER>(t.size()));
      if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) throw diagnostics(SQL_HANDLE_STMT, st.h, "SQLExecDirect");
    }
    return c;
  }

  std::shared_ptr<Connection> ready() {
    if (!lost) return conn;
    if (inTransaction)
      throw DbError(0, "08003", "Veza sa bazom podataka je prekinuta; započeti posao nije upisan.").markConnectionLost();
    conn = open();
    lost = false;
    return conn;
  }

  // The failure to throw for a call on connection `c`: one that lost the connection says so and
  // marks the session for a new connection.
  DbError failure(DbError e, const Connection& c) {
    if (e.state().rfind("08", 0) != 0 && !c.dead()) return e;
    if (&c == conn.get()) lost = true;
    DbError out(e.code(), e.state(), "Veza sa bazom podataka je prekinuta: " + std::string(e.what()));
    return out.markConnectionLost();
  }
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
  OdbcStatement(std::shared_ptr<Session> s, std::string_view sql) : s_(std::move(s)), text_(s_->text(sql)) {
    attach(s_->ready());
  }
  ~OdbcStatement() override {
    if (c_ && c_->streaming == this) c_->streaming = nullptr;
  }

  void bind(int index, const Value& v) override {
    if (executed_) close();  // binding again runs the statement anew
    Param& p = params_[index];
    p = Param{};
    if (isNull(v)) {
      p.ind = SQL_NULL_DATA;
      p.sqlType = s_->wide ? SQL_WVARCHAR : SQL_VARCHAR;
    } else if (isInt(v)) {
      const std::int64_t n = std::get<std::int64_t>(v);
      if (n >= INT32_MIN && n <= INT32_MAX) {  // INT, so it compares with INT columns as they are
        p.i32 = static_cast<SQLINTEGER>(n);
        p.cType = SQL_C_SLONG, p.sqlType = SQL_INTEGER, p.size = 10;
      } else {
        p.i64 = n;
        p.cType = SQL_C_SBIGINT, p.sqlType = SQL_BIGINT, p.size = 19;
      }
    } else if (isReal(v)) {
      p.d = std::get<double>(v);
      p.cType = SQL_C_DOUBLE, p.sqlType = SQL_DOUBLE, p.size = 15;
    } else {
      p.text = std::get<std::string>(v);
      p.ind = p.length = static_cast<SQLLEN>(p.text.size());
      if (s_->wide) {
        // Unicode on the server side; one declared size keeps one prepared plan for all values.
        const std::size_t chars = charCount(p.text);
        p.sqlType = chars <= 4000 ? SQL_WVARCHAR : SQL_WLONGVARCHAR;
        p.size = chars <= 4000 ? 4000 : chars;
      } else {
        p.size = std::max<SQLULEN>(1, p.text.size());
      }
    }
    bindOne(index, p);
  }

  bool step() override {
    if (done_) return false;
    if (!executed_) {
      std::shared_ptr<Connection> now = s_->ready();
      if (now != c_) attach(now);  // the connection was replaced since: prepare again on the new one
      c_->yieldCursor(this);
      const SQLRETURN rc = SQLExecute(h_->h);
      if (rc != SQL_NO_DATA) check(rc, "SQLExecute");
      executed_ = true;
      SQLSMALLINT n = 0;
      check(SQLNumResultCols(h_->h, &n), "SQLNumResultCols");
      cols_ = n;
      if (cols_ == 0) {
        SQLLEN count = 0;
        check(SQLRowCount(h_->h, &count), "SQLRowCount");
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
    check(SQLNumResultCols(h_->h, &n), "SQLNumResultCols");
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
    SQLFreeStmt(h_->h, SQL_RESET_PARAMS);
    params_.clear();
    changes_ = 0;
  }

  std::int64_t changes() override { return changes_; }

  // Reads the remaining rows into memory and frees the connection for another command.
  void drain() {
    while (fetch()) buffered_.push_back(readRow());
    SQLFreeStmt(h_->h, SQL_CLOSE);
    c_->streaming = nullptr;
  }

 private:
  struct Param {
    SQLINTEGER i32 = 0;
    SQLBIGINT i64 = 0;
    double d = 0;
    std::string text;
    SQLLEN ind = 0;
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLLEN length = 0;
  };

  // A handle on connection `c` with the statement prepared and the parameters bound so far.
  void attach(std::shared_ptr<Connection> c) {
    if (c_ && c_->streaming == this) c_->streaming = nullptr;
    h_.reset();
    c_ = std::move(c);
    c_->yieldCursor(this);
    try {
      h_ = std::make_unique<StmtHandle>(*c_);
    } catch (const DbError& e) {
      throw s_->failure(e, *c_);
    }
    check(SQLPrepare(h_->h, reinterpret_cast<SQLCHAR*>(text_.data()), static_cast<SQLINTEGER>(text_.size())),
          "SQLPrepare");
    for (auto& [index, p] : params_) bindOne(index, p);
  }

  void bindOne(int index, Param& p) {
    SQLPOINTER data = p.cType == SQL_C_SLONG    ? static_cast<SQLPOINTER>(&p.i32)
                      : p.cType == SQL_C_SBIGINT ? static_cast<SQLPOINTER>(&p.i64)
                      : p.cType == SQL_C_DOUBLE  ? static_cast<SQLPOINTER>(&p.d)
                                                 : static_cast<SQLPOINTER>(p.text.data());
    check(SQLBindParameter(h_->h, static_cast<SQLUSMALLINT>(index), SQL_PARAM_INPUT, p.cType, p.sqlType, p.size, 0,
                           data, p.length, &p.ind),
          "SQLBindParameter");
  }

  void check(SQLRETURN rc, const char* action) {
    if (SQL_SUCCEEDED(rc)) return;
    s_->refused = s_->inTransaction;
    throw s_->failure(diagnostics(SQL_HANDLE_STMT, h_->h, action), *c_);
  }

  void describe() {
    kinds_.clear();
    for (SQLSMALLINT i = 1; i <= cols_; ++i) {
      SQLCHAR name[256];
      SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN size = 0;
      check(SQLDescribeCol(h_->h, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen, &type, &size, &scale,
                           &nullable),
            "SQLDescribeCol");
      kinds_.push_back(kindOf(type, scale));
    }
  }

  bool fetch() {
    const SQLRETURN rc = SQLFetch(h_->h);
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
    if (kind != Kind::Text && s_->numbersAsText) return numberAsText(col, kind);
    if (kind == Kind::Integer) {
      SQLBIGINT n = 0;
      check(SQLGetData(h_->h, col, SQL_C_SBIGINT, &n, sizeof n, &ind), "SQLGetData");
      if (ind == SQL_NULL_DATA) return {};
      return static_cast<std::int64_t>(n);
    }
    if (kind == Kind::Real) {
      double d = 0;
      check(SQLGetData(h_->h, col, SQL_C_DOUBLE, &d, sizeof d, &ind), "SQLGetData");
      if (ind == SQL_NULL_DATA) return {};
      return d;
    }
    // Texts come in pieces when longer than the buffer; each piece ends with a terminating zero.
    std::string out;
    char buf[4096];
    for (;;) {
      const SQLRETURN rc = SQLGetData(h_->h, col, SQL_C_CHAR, buf, sizeof buf, &ind);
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

  // A number as the server wrote it, read by the program: the driver's own conversion costs more
  // than the rest of reading a row. The server's text of a double is exact (extra_float_digits).
  Value numberAsText(SQLUSMALLINT col, Kind kind) {
    char buf[128];
    SQLLEN ind = 0;
    check(SQLGetData(h_->h, col, SQL_C_CHAR, buf, sizeof buf, &ind), "SQLGetData");
    if (ind == SQL_NULL_DATA) return {};
    const char* end = buf + std::min<SQLLEN>(std::max<SQLLEN>(ind, 0), sizeof buf - 1);
    const char* first = buf[0] == '+' ? buf + 1 : buf;
    if (kind == Kind::Integer) {
      std::int64_t n = 0;
      // A NUMERIC of scale 0 may be written with a fraction of zeros.
      const auto [at, ec] = std::from_chars(first, end, n);
      if (ec == std::errc() && (at == end || std::all_of(at + (*at == '.'), end, [](char c) { return c == '0'; })))
        return n;
    } else {
      double d = 0;
      const auto [at, ec] = std::from_chars(first, end, d);
      if (ec == std::errc() && at == end) return d;
    }
    const std::string text(static_cast<const char*>(buf), end);
    throw DbError(0, "22018", "Kolona " + std::to_string(col) + " nije broj: \"" + text + "\".");
  }

  void finish() {
    done_ = true;
    hasRow_ = false;
    buffered_.clear();
    if (c_->streaming == this) c_->streaming = nullptr;
    SQLFreeStmt(h_->h, SQL_CLOSE);
  }

  void close() {
    if (c_->streaming == this) c_->streaming = nullptr;
    if (executed_) SQLFreeStmt(h_->h, SQL_CLOSE);
    executed_ = done_ = hasRow_ = false;
    buffered_.clear();
    row_.clear();
  }

  std::shared_ptr<Session> s_;
  std::string text_;                // the statement as this database receives it
  std::shared_ptr<Connection> c_;   // the connection h_ belongs to; declared first, freed last
  std::unique_ptr<StmtHandle> h_;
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

std::shared_ptr<Connection> connectOnce(const std::string& connectionString, const std::string& password,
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
  SQLRETURN rc;
  {
    // One connect at a time in the process: the PostgreSQL driver sets the process's locale while
    // it connects, and two threads doing that at once read freed memory.
    static std::mutex connecting;
    std::lock_guard<std::mutex> lock(connecting);
    rc = SQLDriverConnect(c->dbc, nullptr, reinterpret_cast<SQLCHAR*>(full.data()), static_cast<SQLSMALLINT>(full.size()),
                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  }
  explicit_bzero(full.data(), full.size());
  if (!SQL_SUCCEEDED(rc)) throw diagnostics(SQL_HANDLE_DBC, c->dbc, "SQLDriverConnect", password);
  c->connected = true;
  return c;
}

class OdbcDatabase final : public Database {
 public:
  OdbcDatabase(const std::string& connectionString, PasswordSource password, const std::string& dialectName)
      : s_(std::make_shared<Session>()) {
    s_->dialect = dialectNamed(dialectName);
    if (!s_->dialect)
      throw DbError(0, "", "Nepoznata vrsta baze \"" + dialectName + "\" (poznate su sqlserver, postgresql i sqlite).");
    s_->wide = s_->dialect == &sqlServerDialect();
    s_->numbersAsText = s_->dialect == &postgresqlDialect();
    // The SQLite driver's connections get the functions of the embedded driver.
    if (s_->dialect == &sqliteDialect()) sqlitefn::registerOnEveryConnection();
    const auto parts = parseConnectionString(connectionString);
    for (const char* key : {"dsn", "driver", "server", "servername", "port", "database"}) {
      for (const auto& p : parts) {
        if (lowerAscii(p.first) != key) continue;
        if (!description_.empty()) description_ += ";";
        description_ += p.first + "=" + p.second;
      }
    }
    description_ = "ODBC: " + description_;

    s_->connectionString = connectionString;
    // The PostgreSQL driver writes a log of its traffic into the temporary folder when its
    // installation says so (Debian's does): the books' traffic stays off disk unless asked for.
    if (s_->dialect == &postgresqlDialect()) {
      if (!hasKey(parts, "commlog")) appendAttribute(s_->connectionString, "CommLog", "0");
      if (!hasKey(parts, "debug")) appendAttribute(s_->connectionString, "Debug", "0");
      // The driver's default wraps every statement of a transaction in a savepoint of its own, a
      // third of the time of a batch: the program takes one where it goes on after a refused
      // write (fw::Savepoint), so the driver rolls nothing back unless the user asks it to.
      if (!hasKey(parts, "protocol")) appendAttribute(s_->connectionString, "Protocol", "7.4-0");
      // Rolled back by nothing (-0) or whole by the driver (-1): either way a failed statement
      // leaves no transaction to commit.
      const std::string protocol = hasKey(parts, "protocol") ? valueOf(parts, "protocol") : "7.4-0";
      const std::string level = protocol.size() >= 2 ? protocol.substr(protocol.size() - 2) : "";
      s_->refusalEndsTransaction = level == "-0" || level == "-1";
      // A statement prepared on the server is a plan of its own that the driver removes when the
      // statement goes, a round trip more each time; with the values written into the text by the
      // driver each statement is one round trip, and the server keeps nothing.
      if (!hasKey(parts, "useserversideprepare")) appendAttribute(s_->connectionString, "UseServerSidePrepare", "0");
    }
    s_->password = std::move(password);
    const bool charsetGiven = hasKey(parts, "clientcharset");
    s_->addCharset = !charsetGiven && isFreeTds(valueOf(parts, "driver"));
    s_->conn = s_->open();
    if (!charsetGiven && !s_->addCharset && isFreeTds(driverName())) {
      // reached FreeTDS through a data source name: connect again, asking for UTF-8
      s_->conn.reset();
      s_->addCharset = true;
      s_->conn = s_->open();
    }
  }

  const Dialect& dialect() const override { return *s_->dialect; }

  std::unique_ptr<Statement> prepare(std::string_view sql) override {
    return std::make_unique<OdbcStatement>(s_, sql);
  }

  void exec(std::string_view sql) override {
    const std::shared_ptr<Connection> c = s_->ready();
    c->yieldCursor(nullptr);
    std::unique_ptr<StmtHandle> st;
    try {
      st = std::make_unique<StmtHandle>(*c);
    } catch (const DbError& e) {
      throw s_->failure(e, *c);
    }
    std::string text = s_->text(sql);
    const SQLRETURN rc = SQLExecDirect(st->h, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) {
      s_->refused = s_->inTransaction;
      throw s_->failure(diagnostics(SQL_HANDLE_STMT, st->h, "SQLExecDirect"), *c);
    }
    if (s_->refused && text.rfind(s_->dialect->rollbackToSql(""), 0) == 0) s_->refused = false;
  }

  void begin() override {
    const std::shared_ptr<Connection> c = s_->ready();
    c->yieldCursor(nullptr);
    check(*c, SQLSetConnectAttr(c->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          "SQLSetConnectAttr");
    s_->inTransaction = true;
    s_->refused = false;
  }
  // A failed commit leaves the transaction open, for the rollback that follows.
  void commit() override {
    if (s_->refused && s_->refusalEndsTransaction) {
      rollback();
      throw DbError(0, "25P02", "Transakcija je prekinuta greškom baze; nijedna izmena nije upisana.");
    }
    const std::shared_ptr<Connection> c = s_->ready();
    c->yieldCursor(nullptr);
    check(*c, SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_COMMIT), "SQLEndTran");
    s_->inTransaction = false;
    autocommitOn(*c);
  }
  void rollback() override {
    const std::shared_ptr<Connection> c = s_->conn;
    if (s_->lost) {  // the server ended the transaction when it dropped the connection
      s_->inTransaction = false;
      return;
    }
    c->yieldCursor(nullptr);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_ROLLBACK);
    s_->inTransaction = false;
    if (!SQL_SUCCEEDED(rc)) {
      DbError e = s_->failure(diagnostics(SQL_HANDLE_DBC, c->dbc, "SQLEndTran"), *c);
      SQLSetConnectAttr(c->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      throw e;
    }
    autocommitOn(*c);
  }

  bool inTransaction() const override { return s_->inTransaction && !s_->lost; }

  std::int64_t lastInsertId() override {
    const Value v = queryValue(*this, s_->dialect->lastInsertIdSql());
    return isNull(v) ? 0 : toInt(v);
  }

  std::string description() const override { return description_; }

 private:
  std::string driverName() const {
    SQLCHAR name[256] = {0};
    SQLSMALLINT len = 0;
    check(*s_->conn, SQLGetInfo(s_->conn->dbc, SQL_DRIVER_NAME, name, sizeof name, &len), "SQLGetInfo");
    return reinterpret_cast<char*>(name);
  }

  void check(Connection& c, SQLRETURN rc, const std::string& action) const {
    if (!SQL_SUCCEEDED(rc)) throw s_->failure(diagnostics(SQL_HANDLE_DBC, c.dbc, action), c);
  }

  void autocommitOn(Connection& c) {
    check(c, SQLSetConnectAttr(c.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          "SQLSetConnectAttr");
  }

  std::shared_ptr<Session> s_;
  std::string description_;
};

}  // namespace

std::unique_ptr<Database> openOdbc(const std::string& connectionString, PasswordSource password,
                                   const std::string& dialectName) {
  return std::make_unique<OdbcDatabase>(connectionString, std::move(password), dialectName);
}

std::unique_ptr<Database> openOdbc(const std::string& connectionString, const std::string& password,
                                   const std::string& dialectName) {
  if (password.empty()) return openOdbc(connectionString, PasswordSource{}, dialectName);
  std::shared_ptr<std::string> kept(new std::string(password), [](std::string* p) {
    explicit_bzero(p->data(), p->size());
    delete p;
  });
  return openOdbc(connectionString, PasswordSource([kept] { return *kept; }), dialectName);
}

}  // namespace fw
