// The databases every storage test runs on. Instantiate a parameterised suite over them:
//
//   INSTANTIATE_TEST_SUITE_P(Backends, MyTest, ::testing::ValuesIn(testing_support::testBackends()),
//                            testing_support::backendName);
//
// and open a fresh, empty database in SetUp with GetParam().open(); a null result means the
// backend is not available here, so skip (GTEST_SKIP()).
//
// (backendName turns "odbc-sqlite" into the test name "odbc_sqlite").
//
//   "sqlite"       the embedded driver on a private memory database;
//   "odbc-sqlite"  the ODBC driver layer over the SQLite ODBC driver, on a new temporary file
//                  that is removed when the database is closed (null when the driver is not
//                  installed); its reals carry 15 significant digits (see exactReals);
//   "sqlserver"    only when KNJIGE_TEST_MSSQL holds an ODBC connection string; the password comes
//                  from KNJIGE_TEST_MSSQL_PASSWORD. That database is shared: tests drop and create
//                  their own tables.
#pragma once
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/data/database.h"

namespace testing_support {

struct Backend {
  std::string name;  // "sqlite", "odbc-sqlite", "sqlserver"
  std::function<std::unique_ptr<fw::Database>()> open;
  // False where reals come back rounded to 15 significant digits: the SQLite ODBC driver hands
  // them over as text. Everywhere else a double reads back bit for bit.
  bool exactReals = true;
};

inline void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

// The backend's name as a test name: letters, digits and '_'.
inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

// A database on a temporary file, removed (with its journal files) when the database closes.
class TemporaryFileDatabase final : public fw::Database {
 public:
  TemporaryFileDatabase(std::unique_ptr<fw::Database> db, std::filesystem::path file)
      : db_(std::move(db)), file_(std::move(file)) {}
  ~TemporaryFileDatabase() override {
    db_.reset();
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      std::filesystem::remove(file_.string() + suffix, ignored);
  }
  const fw::Dialect& dialect() const override { return db_->dialect(); }
  std::unique_ptr<fw::Statement> prepare(std::string_view sql) override { return db_->prepare(sql); }
  void exec(std::string_view sql) override { db_->exec(sql); }
  void begin() override { db_->begin(); }
  void commit() override { db_->commit(); }
  void rollback() override { db_->rollback(); }
  std::int64_t lastInsertId() override { return db_->lastInsertId(); }
  std::string description() const override { return db_->description(); }

 private:
  std::unique_ptr<fw::Database> db_;
  std::filesystem::path file_;
};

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
  return std::make_unique<TemporaryFileDatabase>(std::move(db), file);
}

inline std::vector<Backend> testBackends() {
  std::vector<Backend> list{
      {"sqlite", [] { return fw::openSqlite(":memory:"); }},
      {"odbc-sqlite", openOdbcSqlite, false},
  };
  if (const char* conn = std::getenv("KNJIGE_TEST_MSSQL"); conn && *conn) {
    const std::string connection = conn;
    list.push_back({"sqlserver", [connection] {
                      const char* pw = std::getenv("KNJIGE_TEST_MSSQL_PASSWORD");
                      return fw::openOdbc(connection, pw ? pw : "", "sqlserver");
                    }});
  }
  return list;
}

}  // namespace testing_support
