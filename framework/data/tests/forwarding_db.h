// A database that hands everything on to another one; tests derive from it to step in where they
// need to (a statement as it is prepared, the end of the connection).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/data/database.h"

namespace testing_support {

class ForwardingDatabase : public fw::Database {
 public:
  explicit ForwardingDatabase(std::unique_ptr<fw::Database> db) : db_(std::move(db)) {}

  const fw::Dialect& dialect() const override { return db_->dialect(); }
  std::unique_ptr<fw::Statement> prepare(std::string_view sql) override { return db_->prepare(sql); }
  void exec(std::string_view sql) override { db_->exec(sql); }
  void begin() override { db_->begin(); }
  void commit() override { db_->commit(); }
  void rollback() override { db_->rollback(); }
  bool inTransaction() const override { return db_->inTransaction(); }
  std::int64_t lastInsertId() override { return db_->lastInsertId(); }
  std::string description() const override { return db_->description(); }

 protected:
  fw::Database& real() { return *db_; }
  void closeReal() { db_.reset(); }

 private:
  std::unique_ptr<fw::Database> db_;
};

}  // namespace testing_support
