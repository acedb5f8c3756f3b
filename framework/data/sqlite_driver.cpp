// The embedded database on the sqlite3 C API.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <memory>
#include <thread>
#include <mutex>
#include <string>

#include "framework/core/errors.h"
#include "framework/core/filewriter.h"
#include "framework/core/seam.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"
#include "framework/data/sqlite_functions.h"
#include "framework/data/statement_text.h"
#if defined(KNJIGE_FAULT_SEAMS)
#include "framework/data/seams/sqlite_vfs.h"
#endif

namespace fw {
namespace {

// What messages tell of a connection: its file and how long it waits for a lock.
struct Connection {
  std::string path;
  int waitMs = 0;
  std::string readOnly;  // why this user may not write the books (opened to be read); empty: may
};

// A path as an SQLite URI names it: every byte but the plain ones escaped.
std::string uriPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' ||
        c == '-')
      out += static_cast<char>(c);
    else
      out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

// Why this user cannot write the books file or make its log beside it; 0 when they can.
int writeDenied(const std::string& path) {
  if (::access(path.c_str(), W_OK) != 0) return errno;
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  if (::stat((path + "-wal").c_str(), &st) != 0 && ::access(folder.c_str(), W_OK) != 0) return errno;
  return 0;
}

std::string seconds(int ms) {
  const int tenths = (ms + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 ? "," + std::to_string(tenths % 10) : "") + " s";
}

DbError errorOf(sqlite3* db, int rc, const Connection* c = nullptr) {
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (c && ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED))
    text = "baza „" + c->path + "“ je zauzeta: drugi program ili korisnik upisuje u nju, a čekanje od " + seconds(c->waitMs) +
           " je isteklo (" + text + ")";
  else if (c && (code & 0xFF) == SQLITE_NOTADB)
    text = "datoteka „" + c->path + "“ nije baza podataka (" + text + ")";
  else if (c && (code & 0xFF) == SQLITE_CORRUPT)
    text = "baza „" + c->path + "“ je oštećena (" + text + ")";
  else if (c && (code & 0xFF) == SQLITE_READONLY && !c->readOnly.empty())
    text = "baza „" + c->path + "“ je samo za čitanje: " + c->readOnly + "; " + text;
  else if (c && ((code & 0xFF) == SQLITE_IOERR || (code & 0xFF) == SQLITE_FULL || (code & 0xFF) == SQLITE_READONLY ||
                 (code & 0xFF) == SQLITE_CANTOPEN))
    text = "baza „" + c->path + "“: " + text;  // the disk's failure, with the file it struck
  DbError e(code, "", text);
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) e.markUnique();
  // The parser's stack and the depth of an expression are limits of the build, told in these words.
  if (code == SQLITE_ERROR &&
      (text.find("parser stack overflow") != std::string::npos || text.find("Expression tree is too large") != std::string::npos))
    e.markTooComplex();
  return e;
}

void check(sqlite3* db, int rc, const Connection* c = nullptr) {
  if (rc != SQLITE_OK) throw errorOf(db, rc, c);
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
  SqliteStatement(sqlite3* db, std::string_view sql, std::shared_ptr<const Connection> c) : db_(db), c_(std::move(c)) {
    const std::string text = sqlitefn::statementText(sql);
    sql = text;
    check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st_, nullptr), c_.get());
    if (!st_) throw DbError(SQLITE_MISUSE, "", "Prazna SQL naredba.");
    columns_ = sqlite3_column_count(st_);
  }
  ~SqliteStatement() override { sqlite3_finalize(st_); }

  // Binding again runs the statement anew.
  void ready() {
    if (state_ == State::Ready) return;
    sqlite3_reset(st_);
    state_ = State::Ready;
  }

  void bind(int index, const Value& v) override {
    ready();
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
    check(db_, rc, c_.get());
  }

  void bindText(int index, std::string_view text) override {
    ready();
    check(db_, sqlite3_bind_text64(st_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8), c_.get());
  }

  bool step() override {
    if (state_ == State::Done) return false;  // sqlite would run it again
#if defined(KNJIGE_FAULT_SEAMS)
    if (state_ == State::Ready && !sqlite3_stmt_readonly(st_) &&
        seam::failure(seam::Io::DbStatement, std::string(sqlite3_sql(st_)).substr(0, 60).c_str()) != 0) {
      state_ = State::Done;
      throw DbError(SQLITE_FULL, "", sqlite3_errstr(SQLITE_FULL));
    }
#endif
    int rc = sqlite3_step(st_);
    // SQLite prepares a statement anew when another connection changed the schema, fifty times at
    // most; forms that make and drop their numbering tables can outrun that on a busy machine. The
    // statement has done nothing yet, so it is run again for as long as a lock would be waited for.
    if (rc == SQLITE_SCHEMA && state_ == State::Ready) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c_ ? c_->waitMs : 0);
      while (rc == SQLITE_SCHEMA && std::chrono::steady_clock::now() < until) {
        sqlite3_reset(st_);
        rc = sqlite3_step(st_);
      }
    }
    if (rc == SQLITE_ROW) {
      state_ = State::Row;
      return true;
    }
    state_ = State::Done;
    if (rc == SQLITE_DONE) {
      changes_ = sqlite3_stmt_readonly(st_) ? 0 : sqlite3_changes64(db_);
      return false;
    }
    DbError e = errorOf(db_, rc, c_.get());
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
      case SQLITE_BLOB: {
        const char* name = sqlite3_column_name(st_, index);
        throw DbError(SQLITE_MISMATCH, "", std::string("binarni podatak (BLOB) u koloni ") + (name ? name : "?"))
            .markValueFault();
      }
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

  bool readsTyped() const override { return true; }
  ColumnKind kind(int index) override {
    if (state_ != State::Row) return ColumnKind::Null;
    switch (sqlite3_column_type(st_, index)) {
      case SQLITE_INTEGER: return ColumnKind::Integer;
      case SQLITE_FLOAT: return ColumnKind::Real;
      case SQLITE_NULL: return ColumnKind::Null;
      case SQLITE_BLOB: return ColumnKind::Blob;
      default: return ColumnKind::Text;
    }
  }
  std::int64_t integer(int index) override { return sqlite3_column_int64(st_, index); }
  double real(int index) override { return sqlite3_column_double(st_, index); }
  std::string_view text(int index) override {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, index));
    if (!p) throw errorOf(db_, SQLITE_NOMEM);
    return std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, index)));
  }

 private:
  enum class State { Ready, Row, Done };
  sqlite3* db_;
  std::shared_ptr<const Connection> c_;
  sqlite3_stmt* st_ = nullptr;
  int columns_ = 0;
  State state_ = State::Ready;
  std::int64_t changes_ = 0;
};

// What a savepoint keeps to undo its unit (the pages as they were before it) stays in memory up
// to this size before it goes to a temporary file: a unit of a batch, a calculation of thousands
// of changes, is undone or released without a file of its own.
constexpr int kUnitJournalInMemory = 8 << 20;

class SqliteDatabase final : public Database {
 public:
  SqliteDatabase(const std::string& path, const SqliteOptions& o) : path_(path) {
    // Before the library's first use in the process; later it is kept as it was set (or refused).
    static const bool configured [[maybe_unused]] =
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kUnitJournalInMemory) == SQLITE_OK;
    auto c = std::make_shared<Connection>();
    c->path = path;
    c->waitMs = o.waitMs > 0 ? o.waitMs : 0;
    c_ = c;
    const bool file = path != ":memory:" && !path.empty();
    struct stat before;
    // A new, empty file (the temporary one new books are made in) is a new database too.
    const bool isNew = file && (::stat(path.c_str(), &before) != 0 || before.st_size == 0);
    if (file && !o.create) requireBooksFile(path);
    const char* vfs = nullptr;
#if defined(KNJIGE_FAULT_SEAMS)
    vfs = seam::sqliteVfs();
#endif
    // Books this user may not write (another user's file, a read-only disk) are opened to be read,
    // and a write then names the permission. Without a log beside them nobody writes them now, and
    // they are read as they are; with one, through it.
    if (file && !o.create)
      if (const int denied = writeDenied(path)) c->readOnly = systemReason(denied);
    if (o.readOnly && c->readOnly.empty()) c->readOnly = "otvorena je samo da se pročita";  // a copy being checked
    const bool readOnly = !c->readOnly.empty();
    struct stat shm;
    const std::string opened =
        readOnly ? uriPath(path) + (::stat((path + "-shm").c_str(), &shm) == 0 ? "?mode=ro" : "?immutable=1") : path;
    // Each thread has a connection of its own, so SQLite's own locking of a connection is not needed.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE) |
                      (o.create && !readOnly ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(opened.c_str(), &db_, flags, vfs);
    if (rc != SQLITE_OK) {
      DbError base = errorOf(db_, rc);
      DbError e(base.code(), "", "Baza " + path + " ne može da se otvori: " + base.what());
      sqlite3_close_v2(db_);
      throw e;
    }
    try {
      setUp(o, file, isNew, readOnly);
      if (file) protect(true);
    } catch (const DbError& e) {
      dropCachedStatements();
      sqlite3_close_v2(db_);
      db_ = nullptr;
      // A file that is no database at all is told as such, with its name; nothing was written.
      if (!o.create && (e.code() & 0xFF) == SQLITE_NOTADB)
        throw NoDatabaseError("Datoteka „" + path + "“ nije baza podataka (" + sqlite3_errstr(SQLITE_NOTADB) + ").");
      throw;
    } catch (...) {
      dropCachedStatements();
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw;
    }
  }

  // Nothing is made where none was asked for: a missing or empty file is no database.
  static void requireBooksFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw NoDatabaseError("Baza „" + path + "“ ne postoji.");
    if (S_ISDIR(st.st_mode)) throw NoDatabaseError("„" + path + "“ je fascikla, a ne datoteka baze.");
    if (!S_ISREG(st.st_mode)) throw NoDatabaseError("„" + path + "“ nije obična datoteka, pa ne može biti baza.");
    if (st.st_size == 0) throw NoDatabaseError("Datoteka „" + path + "“ je prazna: u njoj nema knjiga.");
  }

  // The open connection made ready: its waiting, its statements, the books' table asked for, the
  // log mode and the syncing of a file that is written.
  void setUp(const SqliteOptions& o, bool file, bool isNew, bool readOnly) {
    sqlite3_extended_result_codes(db_, 1);
    check(db_, sqlite3_busy_timeout(db_, c_->waitMs), c_.get());
    cacheStatements(true);
    exec("PRAGMA foreign_keys=OFF");  // the program keeps the relations itself
    if (!o.requiredTable.empty()) {
      // Asked before the log mode below writes to the file: another program's database stays as it was.
      auto st = prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
      st->bind(1, o.requiredTable);
      if (!st->step()) throw NoDatabaseError("Datoteka „" + path_ + "“ je baza podataka, ali u njoj nema knjiga ovog programa.");
    }
    if (file && !readOnly) {
      // Writers and readers of the books do not wait for each other in WAL mode. An older
      // database that cannot change its mode keeps working in its own; a new one that cannot
      // take it has met a failing disk.
      auto st = prepare("PRAGMA journal_mode=WAL");
      st->step();
      st.reset();
      // The answer of the switch itself is not to be trusted when a write of it failed: a new
      // database that took the mode has its first page written.
      if (isNew && (toInt(queryValue(*this, "PRAGMA page_count")) < 1 ||
                    fw::upper(toText(queryValue(*this, "PRAGMA journal_mode"))) != "WAL"))
        throw DbError(SQLITE_IOERR, "", "Nova baza „" + path_ + "“ nije pripremljena: dnevnik izmena (WAL) nije upisan na disk (" +
                                            std::string(sqlite3_errstr(SQLITE_IOERR)) + ")");
      // Every commit is synced to the disk before it is told done: what was committed survives
      // a power cut, not only the program's end (docs/databases.md).
      exec("PRAGMA synchronous=FULL");
    }
    check(db_, sqlitefn::registerFunctions(db_), c_.get());
  }

  // close_v2 waits for statements still alive, so they stay usable after the connection object.
  ~SqliteDatabase() override {
    dropCachedStatements();
    if (db_) sqlite3_close_v2(db_);
    protect(false);
  }

  const Dialect& dialect() const override { return sqliteDialect(); }
  std::unique_ptr<Statement> prepare(std::string_view sql) override {
    return std::make_unique<SqliteStatement>(db_, sql, c_);
  }
  void exec(std::string_view sql) override {
    CachedStatement st = cached(sql);
    while (st->step()) {
    }
  }
  void begin() override { exec("BEGIN IMMEDIATE"); }
  void commit() override { exec("COMMIT"); }
  void rollback() override { exec("ROLLBACK"); }
  bool inTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }
  std::int64_t lastInsertId() override { return sqlite3_last_insert_rowid(db_); }
  std::string description() const override { return "SQLite: " + path_; }

  void copyTo(const std::string& path) override {
    const char* vfs = nullptr;
#if defined(KNJIGE_FAULT_SEAMS)
    vfs = seam::sqliteVfs();
#endif
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
    auto failed = [&](int code) {
      DbError base = errorOf(to, code);
      DbError e(base.code(), "", "Kopija baze „" + path_ + "“ nije napravljena: " + base.what());
      sqlite3_close_v2(to);
      return e;
    };
    if (rc != SQLITE_OK) throw failed(rc);
    sqlite3_extended_result_codes(to, 1);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", db_, "main");
    if (!b) throw failed(sqlite3_errcode(to));
    // Every page in one step, from one snapshot of the books: the copy is the books as they were
    // at one commit. A writer of this connection's own is waited for as long as a lock is.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c_->waitMs);
    do {
      rc = sqlite3_backup_step(b, -1);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < until);
    const int stepped = rc;
    rc = sqlite3_backup_finish(b);
    if (stepped != SQLITE_DONE) throw failed(stepped);
    if (rc != SQLITE_OK) throw failed(rc);
    // A single file, whatever the books' own log: the copy is complete without a companion.
    rc = sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw failed(rc);
    rc = sqlite3_close_v2(to);
    if (rc != SQLITE_OK) {
      to = nullptr;
      throw failed(rc);
    }
  }

  void close() override {
    if (!db_) return;
    dropCachedStatements();
    sqlite3* db = db_;
    if (path_ != ":memory:" && !path_.empty() && c_->readOnly.empty() && sqlite3_get_autocommit(db)) {
      // The log is written into the database now, where a failure can still be told; a reader
      // of another program may hold it back, which is no failure: the log then stays.
      try {
        exec("PRAGMA wal_checkpoint(PASSIVE)");
      } catch (const DbError&) {
        dropCachedStatements();
        db_ = nullptr;
        sqlite3_close_v2(db);
        throw;
      }
    }
    dropCachedStatements();
    db_ = nullptr;
    const int rc = sqlite3_close_v2(db);
    protect(false);
    if (rc != SQLITE_OK) throw DbError(rc, "", "Baza " + path_ + " nije zatvorena: " + sqlite3_errstr(rc));
  }

 private:
  // While the connection is open, no output of the program may replace the database or its logs.
  void protect(bool on) {
    if (on == protected_) return;
    protected_ = on;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      if (on) protectFile(path_ + suffix, path_);
      else unprotectFile(path_ + suffix);
    }
  }

  bool protected_ = false;
  std::string path_;
  std::shared_ptr<const Connection> c_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path, const SqliteOptions& options) {
  return std::make_unique<SqliteDatabase>(path, options);
}

bool sqliteOpenElsewhere(const std::string& path) {
  // Each connection to a database in WAL mode holds a read lock on one byte of its shared memory
  // file for as long as it is open (SQLite's unix layer: byte 128); a lock of this process is not
  // reported to it.
  const int fd = ::open((path + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = 128;
  l.l_len = 1;
  const bool held = ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace fw
