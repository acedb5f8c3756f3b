// A database connection and its statements, the same for every driver.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/value.h"

namespace fw {

// A failure reported by the database or its driver: the native error code and its text.
class DbError : public std::runtime_error {
 public:
  DbError(long code, std::string state, const std::string& text)
      : std::runtime_error(text), code_(code), state_(std::move(state)) {}
  long code() const { return code_; }
  const std::string& state() const { return state_; }  // SQLSTATE where the driver gives one
  bool isUniqueViolation() const { return unique_; }
  DbError& markUnique() { unique_ = true; return *this; }
  // The connection to the server is gone: the work of an open transaction is lost with it.
  bool isConnectionLost() const { return lost_; }
  DbError& markConnectionLost() { lost_ = true; return *this; }
  // A stored value that no field can hold (a BLOB where a number or a text belongs).
  bool isValueFault() const { return valueFault_; }
  DbError& markValueFault() { valueFault_ = true; return *this; }
  // The statement nests deeper than the database's parser reads (conditions within conditions).
  bool isTooComplex() const { return tooComplex_; }
  DbError& markTooComplex() { tooComplex_ = true; return *this; }
 private:
  long code_;
  std::string state_;
  bool unique_ = false;
  bool lost_ = false;
  bool valueFault_ = false;
  bool tooComplex_ = false;
};

// The database to open does not exist, is an empty file, or holds none of the program's tables:
// nothing has been created or changed. The message names the file or the data source.
class NoDatabaseError : public DbError {
 public:
  explicit NoDatabaseError(const std::string& text) : DbError(0, "", text) {}
};

class Dialect;

// How a column of the current result row is stored.
enum class ColumnKind { Null, Integer, Real, Text, Blob };

// A prepared statement. Parameters are numbered from 1, result columns from 0.
class Statement {
 public:
  virtual ~Statement() = default;
  virtual void bind(int index, const Value& v) = 0;
  // Binds a text that stays as it is, where it is, until the statement has run with it: a driver
  // may read it then instead of copying it now.
  virtual void bindText(int index, std::string_view text) { bind(index, Value{std::string(text)}); }
  // Executes (first call) or advances; true while a result row is available.
  virtual bool step() = 0;
  virtual int columnCount() = 0;
  // Column value of the current row: integers as int64, reals as double, texts as UTF-8, NULL empty.
  virtual Value column(int index) = 0;
  // Ready to execute again with new bindings.
  virtual void reset() = 0;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  virtual std::int64_t changes() = 0;

  // A driver that reads a column as it is stored, without making a Value of it, says so; then
  // kind() tells how the column of the current row is stored and integer(), real() and text()
  // read it as that (text() stays valid until the next step or reset). Readers of many rows use
  // them where they can and column() otherwise.
  virtual bool readsTyped() const { return false; }
  virtual ColumnKind kind(int index);
  virtual std::int64_t integer(int index);
  virtual double real(int index);
  virtual std::string_view text(int index);
};

class StatementCache;

// A statement taken from a connection's cache for as long as the handle lives; it goes back
// reset, its bindings cleared, and serves the next user of the same text.
class CachedStatement {
 public:
  CachedStatement() = default;
  CachedStatement(CachedStatement&& other) noexcept;
  CachedStatement& operator=(CachedStatement&& other) noexcept;
  ~CachedStatement();
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;

  Statement& operator*() const { return *statement_; }
  Statement* operator->() const { return statement_.get(); }
  explicit operator bool() const { return statement_ != nullptr; }

 private:
  friend class Database;
  void release();
  std::unique_ptr<Statement> statement_;
  std::string text_;
  std::weak_ptr<StatementCache> cache_;  // gone with the connection: the statement is then dropped
};

class Database {
 public:
  Database();
  virtual ~Database();
  virtual const Dialect& dialect() const = 0;
  virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
  // The statement of this text prepared once per connection: the connection keeps the statements
  // it ran last (a bounded number) and hands one out again for the same text. A driver that does
  // not turn the keeping on (a server that keeps plans of its own) prepares anew each time.
  CachedStatement cached(std::string_view sql);
  // A number no other connection of the process has had: what is kept per connection goes by it.
  std::uint64_t id() const { return id_; }
  // While a batch that holds its units is open, a number no other batch of the process has had (0
  // otherwise). Within such a batch the books are written by its units alone: another connection
  // waits for its commit, so what a unit read stays as it was unless a unit writes it.
  std::uint64_t batchSerial() const { return batchSerial_; }
  // Runs a statement without parameters and without a result.
  virtual void exec(std::string_view sql) = 0;
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Whether a transaction is open on the connection. A database may end one by itself after a
  // failure (SQLite after a full disk or an I/O error): its work is then lost.
  virtual bool inTransaction() const = 0;
  // Row identity of the last row this connection inserted.
  virtual std::int64_t lastInsertId() = 0;
  virtual std::string description() const = 0;  // for messages: driver and file or server, never a password
  // The tables of the schema that Schema::prepare found or made on this connection: a table's
  // open takes them as there without looking for them again. Names as declared.
  void markPrepared(std::vector<std::string> names) { prepared_ = std::move(names); }
  bool prepared(std::string_view name) const;
  // Ends the connection, writing what the database keeps in its log into the database itself;
  // throws DbError when that fails (nothing committed is lost: the log stays for the next open).
  // The destructor closes a connection that was not closed, silently.
  virtual void close() {}
  // A consistent copy of the whole database into the new, empty file `path`, taken from one
  // snapshot while other connections go on reading and writing; the copy keeps no log of its
  // own (a single file). Throws DbError; a server database refuses: its own tools copy it.
  virtual void copyTo(const std::string& path);

 protected:
  // Whether cached() keeps statements; set by drivers whose prepared statements are their own.
  void cacheStatements(bool on) { cacheStatements_ = on; }
  // Drops every kept statement, before the connection they belong to closes.
  void dropCachedStatements();

 private:
  friend class Transaction;
  friend class Batch;
  int transactionDepth_ = 0;           // Transaction and Batch objects open on this connection
  bool transactionCancelled_ = false;  // an inner one ended without commit: the enclosing unit rolls back
  int batchDepth_ = 0;                 // the depth of the innermost batch (0: none)
  bool cacheStatements_ = false;
  std::shared_ptr<StatementCache> cache_;
  std::uint64_t id_;
  std::uint64_t batchSerial_ = 0;
  std::vector<std::string> prepared_;
};

struct SqliteOptions {
  // A missing file becomes a new, empty database; otherwise it is refused (NoDatabaseError).
  bool create = true;
  // When set, a database without this table (an empty file, another program's database) is
  // refused with NoDatabaseError before anything is written to it.
  std::string requiredTable;
  // How long a statement waits for a database another connection is writing to, in
  // milliseconds; then it fails with a message that names the file and the wait.
  int waitMs = 5000;
  // Only reads: nothing is written to the file, not even its log mode (a copy being checked).
  bool readOnly = false;
};
// Opens the embedded database file (":memory:" for a private memory one).
std::unique_ptr<Database> openSqlite(const std::string& path, const SqliteOptions& options = {});
// Whether another program has the embedded database `path` open now (it holds the database's
// shared memory). Asked while this program has no connection to it: looking closes a handle of
// the file, which would let go of this program's own locks of it.
bool sqliteOpenElsewhere(const std::string& path);
// Gives the password of a server connection when the driver connects; "" for none. Called again
// for each reconnection, so the password is read where it lives (an environment variable) and
// the connection keeps no copy.
using PasswordSource = std::function<std::string()>;

// Connects through ODBC. The connection string names the driver and the database; the password,
// when the server needs one, is added from `password` and is never shown. `dialectName` is
// "sqlserver", "postgresql" or "sqlite" (for the SQLite ODBC driver).
//
// A connection that the server drops is reported as such (DbError::isConnectionLost) by the
// statement that finds it; the next statement outside a transaction connects anew, and prepared
// statements follow the new connection. Connection-local temporary tables are gone with the old one.
std::unique_ptr<Database> openOdbc(const std::string& connectionString, PasswordSource password,
                                   const std::string& dialectName);
// The same with a fixed password; the copy kept for reconnecting is wiped when the database closes.
std::unique_ptr<Database> openOdbc(const std::string& connectionString, const std::string& password,
                                   const std::string& dialectName);

// Executes with bound parameters and returns the first column of the first row (empty if none).
Value queryValue(Database& db, std::string_view sql, const std::vector<Value>& params = {});
// Whether a table of this physical name is there; a '#' name is looked for among the connection's
// own scratch tables.
bool tableExists(Database& db, std::string_view physicalName);
// The names of every table the connection sees (scratch tables aside), upper-cased, read with one
// statement.
std::vector<std::string> tableNames(Database& db);
// Executes with bound parameters; returns the number of changed rows.
std::int64_t execute(Database& db, std::string_view sql, const std::vector<Value>& params = {});

// All-or-nothing work: rolls back unless commit() was called. Nests: an inner transaction joins
// the one around it, and one that ends without commit makes that one roll back too. Directly
// inside a Batch it is a unit of its own (a savepoint): rolled back alone, committed with the batch.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
 private:
  enum class Kind { Outer, Unit, Inner };
  void undoUnit();
  Database& db_;
  Kind kind_;
  int depth_ = 0;               // this one's level, from 1
  bool cancelledAround_ = false;  // a unit: the flag of the work around it, kept while it runs
  bool done_ = false;
};

// A write that may be refused while the work around it goes on (a number another user took
// meanwhile). Where a refusal ends the whole transaction (Dialect::refusalEndsTransaction) and one
// is open, the write gets a savepoint of its own, rolled back when the object is destroyed before
// release(); elsewhere it costs nothing.
class Savepoint {
 public:
  explicit Savepoint(Database& db, bool wanted = true);  // throws DbError when the savepoint cannot be taken
  ~Savepoint();
  void release();  // throws DbError
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

 private:
  Database& db_;
  bool open_ = false;
};

// Many units of work in one transaction, committed once: a Transaction opened directly inside the
// batch is a savepoint that a failure rolls back alone, and the units that were kept wait for the
// batch's commit. Where a database does better with a transaction per unit (a server other users
// work on at the same time: Dialect::batchesUnits()), the batch opens nothing and each unit is a
// transaction of its own, committed when it ends.
//
//   fw::Batch batch(db);
//   for (each unit) { fw::Transaction unit(db); ...; unit.commit(); }  // a failure: only this one is undone
//   batch.commit();
class Batch {
 public:
  explicit Batch(Database& db);  // throws DbError when the transaction cannot begin
  ~Batch();                      // rolls back the units not yet committed
  // The transaction is still there. False when the database ended it by itself after a failure:
  // every unit of the batch went with it.
  bool intact() const;
  // Whether the units wait for the batch's commit (false: each committed on its own).
  bool holdsUnits() const { return active_; }
  void commit();  // throws DbError: then none of the units is kept
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  Database& db_;
  bool active_ = false, outer_ = false, done_ = false;
  int batchAround_ = 0;
  std::uint64_t serialAround_ = 0;
};

}  // namespace fw
