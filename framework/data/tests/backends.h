// The databases every storage test runs on. Instantiate a parameterised suite over them:
//
//   INSTANTIATE_TEST_SUITE_P(Backends, MyTest, ::testing::ValuesIn(testing_support::testBackends()),
//                            testing_support::backendName);
//
// and open a fresh, empty database in SetUp with GetParam().open(); a null result means the
// backend is not available here, so skip (GTEST_SKIP()). Every backend is listed, so the names of
// the tests are the same everywhere; those of a backend that is not configured are skipped.
//
// (backendName turns "odbc-sqlite" into the test name "odbc_sqlite").
//
//   "sqlite"       the embedded driver on a private memory database;
//   "odbc-sqlite"  the ODBC driver layer over the SQLite ODBC driver, on a new temporary file
//                  that is removed when the database is closed (null when the driver is not
//                  installed); its reals carry 15 significant digits (see exactReals);
//   "postgresql"   only when KNJIGE_TEST_PG holds an ODBC connection string (scripts/test.sh starts
//                  a private server on a local socket and sets it); the password comes from
//                  KNJIGE_TEST_PG_PASSWORD. Each database is a schema of its own on that server,
//                  dropped when the database closes, so tests running at once never meet;
//   "sqlserver"    only when KNJIGE_TEST_MSSQL holds an ODBC connection string; the password comes
//                  from KNJIGE_TEST_MSSQL_PASSWORD. That database is shared: tests drop and create
//                  their own tables.
//
// Backends that several connections can reach at once also give `shared`: a new, empty database
// and as many connections to it as a test wants (multi-user tests).
//
// Suites written for the books (a fixture that attaches one database) run on another backend by
// naming it in KNJIGE_TEST_BOOKS; booksDatabase() gives that backend's database.
#pragma once
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/data/database.h"
#include "framework/data/tests/forwarding_db.h"

namespace testing_support {

// A database that several connections reach at once: each connect() is a new connection to it.
// It is removed when this object goes, after every connection to it has closed.
class SharedDatabase {
 public:
  virtual ~SharedDatabase() = default;
  virtual std::unique_ptr<fw::Database> connect() = 0;
};

struct Backend {
  std::string name;  // "sqlite", "odbc-sqlite", "postgresql", "sqlserver"
  std::function<std::unique_ptr<fw::Database>()> open;
  // False where reals come back rounded to 15 significant digits: the SQLite ODBC driver hands
  // them over as text. Everywhere else a double reads back bit for bit.
  bool exactReals = true;
  // A new, empty database for several connections; null where a backend has one connection only.
  std::function<std::unique_ptr<SharedDatabase>()> shared;
};

inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

// The backend's name as a test name: letters, digits and '_'.
inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

// A connection that stands for the database it reaches: the database goes when it closes.
class OwningDatabase final : public ForwardingDatabase {
 public:
  OwningDatabase(std::unique_ptr<fw::Database> db, std::function<void()> remove)
      : ForwardingDatabase(std::move(db)), remove_(std::move(remove)) {}
  ~OwningDatabase() override {
    closeReal();
    if (remove_) remove_();
  }

 private:
  std::function<void()> remove_;
};

inline void removeDatabaseFile(const std::filesystem::path& file) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ignored);
}

inline std::filesystem::path temporaryDatabaseFile() {
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() /
         ("knjige-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".db");
}

inline std::unique_ptr<fw::Database> openOdbcSqlite() {
  const std::filesystem::path file = temporaryDatabaseFile();
  std::unique_ptr<fw::Database> db;
  try {
    db = fw::openOdbc("Driver=SQLite3;Database=" + file.string(), "", "sqlite");
  } catch (const fw::DbError& e) {
    // the driver is not registered, or its library is missing
    const std::string why = e.what();
    if (e.state().rfind("IM", 0) == 0 || why.find("Can't open lib") != std::string::npos) return nullptr;
    throw;
  }
  return std::make_unique<OwningDatabase>(std::move(db), [file] { removeDatabaseFile(file); });
}

// An embedded database file that every connection of the process opens on its own.
class SqliteFile final : public SharedDatabase {
 public:
  SqliteFile() : file_(temporaryDatabaseFile()) {}
  ~SqliteFile() override { removeDatabaseFile(file_); }
  std::unique_ptr<fw::Database> connect() override { return fw::openSqlite(file_.string()); }

 private:
  std::filesystem::path file_;
};

// The password of the private test server, read from its variable at each connection.
inline fw::PasswordSource testPassword(const char* variable) {
  return [variable]() -> std::string {
    const char* pw = std::getenv(variable);
    return pw ? pw : "";
  };
}

// A schema of its own on the test server: its connections find their tables (and the dialect's
// collation) there first, also after a reconnection, since the driver sets the search path on
// every connect.
class PostgresqlSchema final : public SharedDatabase {
 public:
  explicit PostgresqlSchema(std::string connection) : connection_(std::move(connection)) {
    static std::atomic<int> counter{0};
    name_ = "knjige_t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    admin_ = fw::openOdbc(connection_, testPassword("KNJIGE_TEST_PG_PASSWORD"), "postgresql");
    admin_->exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");  // left by a run that was killed
    admin_->exec("CREATE SCHEMA " + name_);
  }
  ~PostgresqlSchema() override {
    try {
      admin_->exec("DROP SCHEMA " + name_ + " CASCADE");
    } catch (const fw::DbError&) {
      // the server stops at the end of the run and takes the schema with it
    }
  }
  std::unique_ptr<fw::Database> connect() override {
    return fw::openOdbc(connectionString(), testPassword("KNJIGE_TEST_PG_PASSWORD"), "postgresql");
  }
  // The ODBC connection string of the schema, without the password.
  std::string connectionString() const { return connection_ + ";ConnSettings={SET search_path TO " + name_ + "}"; }
  const std::string& name() const { return name_; }

 private:
  std::string connection_, name_;
  std::unique_ptr<fw::Database> admin_;
};

// One connection to a new database of `shared`, which goes when the connection closes.
inline std::unique_ptr<fw::Database> openShared(std::unique_ptr<SharedDatabase> shared) {
  auto db = shared->connect();
  std::shared_ptr<SharedDatabase> owner(std::move(shared));
  return std::make_unique<OwningDatabase>(std::move(db), [owner]() mutable { owner.reset(); });
}

// Every backend, configured here or not: one that is not opens nothing (null), so its tests are
// listed and skipped.
inline std::vector<Backend> testBackends() {
  auto configured = [](const char* variable) -> std::string {
    const char* v = std::getenv(variable);
    return v ? v : "";
  };
  auto postgresql = [configured]() -> std::unique_ptr<SharedDatabase> {
    const std::string connection = configured("KNJIGE_TEST_PG");
    if (connection.empty()) return nullptr;
    return std::make_unique<PostgresqlSchema>(connection);
  };
  return {
      {"sqlite", [] { return fw::openSqlite(":memory:"); }, true,
       []() -> std::unique_ptr<SharedDatabase> { return std::make_unique<SqliteFile>(); }},
      {"odbc-sqlite", openOdbcSqlite, false, nullptr},
      {"postgresql",
       [postgresql]() -> std::unique_ptr<fw::Database> {
         auto shared = postgresql();
         return shared ? openShared(std::move(shared)) : nullptr;
       },
       true, postgresql},
      {"sqlserver",
       [configured]() -> std::unique_ptr<fw::Database> {
         const std::string connection = configured("KNJIGE_TEST_MSSQL");
         if (connection.empty()) return nullptr;
         return fw::openOdbc(connection, testPassword("KNJIGE_TEST_MSSQL_PASSWORD"), "sqlserver");
       },
       true, nullptr},
  };
}

// Threads of a multi-user test wait here until all have arrived, so their statements overlap.
class StartLine {
 public:
  explicit StartLine(int threads) : waiting_(threads) {}
  void arrive() {
    std::unique_lock<std::mutex> l(m_);
    if (--waiting_ == 0) cv_.notify_all();
    cv_.wait(l, [&] { return waiting_ <= 0; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int waiting_;
};

// The backends that several connections can reach at once.
inline std::vector<Backend> sharedBackends() {
  std::vector<Backend> out;
  for (auto& b : testBackends())
    if (b.shared) out.push_back(b);
  return out;
}

// For the SetUp of a fixture of the books: the database of the backend named in
// KNJIGE_TEST_BOOKS ("sqlite" when unset). Where that backend is not configured here it gives a
// private memory database and sets `configured` false: the fixture skips its test (GTEST_SKIP)
// and the rest of its set-up still has books to work on.
inline std::unique_ptr<fw::Database> booksDatabase(bool& configured) {
  const char* wanted = std::getenv("KNJIGE_TEST_BOOKS");
  const std::string name = wanted && *wanted ? wanted : "sqlite";
  configured = false;
  for (auto& b : testBackends()) {
    if (b.name != name) continue;
    if (auto db = b.open()) {
      configured = true;
      return db;
    }
  }
  return fw::openSqlite(":memory:");
}

}  // namespace testing_support
