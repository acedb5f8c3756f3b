// The embedded database on the sqlite3 C API.
#include <sqlite3.h>

#include <mutex>
#include <string>

#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"
#include "framework/data/sqlite_functions.h"
#include "framework/data/statement_text.h"

namespace fw {
namespace {

DbError errorOf(sqlite3* db, int rc) {
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  DbError e(code, "", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) e.markUnique();
  return e;
}

void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK) throw errorOf(db, rc);
}

// NEWID(): a random identifier, 8-4-4-4-12 upper-case hex digits (version 4 layout).
void newId(sqlite3_context* ctx, int, sqlite3_value**) {
  unsigned char b[16];
  sqlite3_randomness(sizeof b, b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static const char hex[] = "0123456789ABCDEF";
  char out[36];
  int o = 0;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out[o++] = '-';
    out[o++] = hex[b[i] >> 4];
    out[o++] = hex[b[i] & 0x0F];
  }
  sqlite3_result_text(ctx, out, 36, SQLITE_TRANSIENT);
}

// UPPER(x) that also knows the letters of code page 1250 (č -> Č), for case-insensitive keys.
void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!p) return sqlite3_result_error_nomem(ctx);
  const std::string u = fw::upper(std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
  sqlite3_result_text(ctx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

int registerOnOpen(sqlite3* db, const char**, const sqlite3_api_routines*) { return sqlitefn::registerFunctions(db); }

}  // namespace

int sqlitefn::registerFunctions(sqlite3* db) {
  int rc = sqlite3_create_function_v2(db, "NEWID", 0, SQLITE_UTF8, nullptr, newId, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_create_function_v2(db, "UPPER", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperFn, nullptr,
                                    nullptr, nullptr);
  // Case-insensitive keys sort in Serbian Latin order.
  if (rc == SQLITE_OK)
    rc = sqlite3_create_collation_v2(
        db, "SRPSKI", SQLITE_UTF8, nullptr,
        [](void*, int na, const void* a, int nb, const void* b) {
          return compareSerbian(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                                std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
        },
        nullptr);
  return rc;
}

void sqlitefn::registerOnEveryConnection() {
  static std::once_flag once;
  std::call_once(once, [] {
    // the entry point of an automatic extension is declared without arguments
    const int rc = sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerOnOpen));
    if (rc != SQLITE_OK) throw DbError(rc, "", sqlite3_errstr(rc));
  });
}

// ISNULL(a, b) becomes IFNULL(a, b) wherever ISNULL is followed by '(' outside literals, quoted
// names and comments.
std::string sqlitefn::statementText(std::string_view sql) { return rewriteCalls(sql, {{"ISNULL", "IFNULL"}}); }

namespace {

class SqliteStatement final : public Statement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    const std::string text = sqlitefn::statementText(sql);
    sql = text;
    check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st_, nullptr));
    if (!st_) throw DbError(SQLITE_MISUSE, "", "Prazna SQL naredba.");
    columns_ = sqlite3_column_count(st_);
  }
  ~SqliteStatement() override { sqlite3_finalize(st_); }

  void bind(int index, const Value& v) override {
    if (state_ != State::Ready) {  // binding again runs the statement anew
      sqlite3_reset(st_);
      state_ = State::Ready;
    }
    int rc = SQLITE_OK;
    if (isNull(v)) {
      rc = sqlite3_bind_null(st_, index);
    } else if (isInt(v)) {
      rc = sqlite3_bind_int64(st_, index, std::get<std::int64_t>(v));
    } else if (isReal(v)) {
      rc = sqlite3_bind_double(st_, index, std::get<double>(v));
    } else {
      const std::string& s = std::get<std::string>(v);
      rc = sqlite3_bind_text64(st_, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    check(db_, rc);
  }

  bool step() override {
    if (state_ == State::Done) return false;  // sqlite would run it again
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) {
      state_ = State::Row;
      return true;
    }
    state_ = State::Done;
    if (rc == SQLITE_DONE) {
      changes_ = sqlite3_stmt_readonly(st_) ? 0 : sqlite3_changes64(db_);
      return false;
    }
    DbError e = errorOf(db_, rc);
    sqlite3_reset(st_);
    throw e;
  }

  int columnCount() override { return sqlite3_column_count(st_); }

  Value column(int index) override {
    if (index < 0 || index >= columns_)
      throw DbError(SQLITE_RANGE, "", "Kolona " + std::to_string(index) + " ne postoji u rezultatu.");
    if (state_ != State::Row) return {};
    switch (sqlite3_column_type(st_, index)) {
      case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(st_, index));
      case SQLITE_FLOAT: return sqlite3_column_double(st_, index);
      case SQLITE_NULL: return {};
      default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, index));
        if (!p) throw errorOf(db_, SQLITE_NOMEM);
        return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, index)));
      }
    }
  }

  void reset() override {
    sqlite3_reset(st_);  // its code repeats the last step's failure, already reported
    sqlite3_clear_bindings(st_);
    state_ = State::Ready;
    changes_ = 0;
  }

  std::int64_t changes() override { return changes_; }

 private:
  enum class State { Ready, Row, Done };
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  int columns_ = 0;
  State state_ = State::Ready;
  std::int64_t changes_ = 0;
};

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(const std::string& path) : path_(path) {
    // Each thread has a connection of its own, so SQLite's own locking of a connection is not needed.
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
      DbError base = errorOf(db_, rc);
      DbError e(base.code(), "", "Baza " + path + " ne može da se otvori: " + base.what());
      sqlite3_close_v2(db_);
      throw e;
    }
    try {
      sqlite3_extended_result_codes(db_, 1);
      check(db_, sqlite3_busy_timeout(db_, 5000));
      exec("PRAGMA foreign_keys=OFF");  // the program keeps the relations itself
      if (path != ":memory:" && !path.empty()) {
        auto st = prepare("PRAGMA journal_mode=WAL");
        st->step();
      }
      check(db_, sqlitefn::registerFunctions(db_));
    } catch (...) {
      sqlite3_close_v2(db_);
      throw;
    }
  }
  // close_v2 waits for statements still alive, so they stay usable after the connection object.
  ~SqliteDatabase() override { sqlite3_close_v2(db_); }

  const Dialect& dialect() const override { return sqliteDialect(); }
  std::unique_ptr<Statement> prepare(std::string_view sql) override {
    return std::make_unique<SqliteStatement>(db_, sql);
  }
  void exec(std::string_view sql) override {
    SqliteStatement st(db_, sql);
    while (st.step()) {
    }
  }
  void begin() override { exec("BEGIN IMMEDIATE"); }
  void commit() override { exec("COMMIT"); }
  void rollback() override { exec("ROLLBACK"); }
  std::int64_t lastInsertId() override { return sqlite3_last_insert_rowid(db_); }
  std::string description() const override { return "SQLite: " + path_; }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path) { return std::make_unique<SqliteDatabase>(path); }

}  // namespace fw
