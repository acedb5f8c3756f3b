// A database that hands every statement on to another one, except where a test steps in as a
// statement is prepared: to make it fail as the server would, or to act as another user at that
// moment (save a row first) and answer with the row the statement read before.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/database.h"

namespace testing_support {

// A statement that answers one row it was given.
class RowStatement final : public fw::Statement {
 public:
  explicit RowStatement(std::vector<fw::Value> row) : row_(std::move(row)) {}
  void bind(int, const fw::Value&) override {}
  bool step() override { return !done_ && (done_ = true); }
  int columnCount() override { return static_cast<int>(row_.size()); }
  fw::Value column(int i) override { return row_.at(static_cast<std::size_t>(i)); }
  void reset() override { done_ = false; }
  std::int64_t changes() override { return 0; }

 private:
  std::vector<fw::Value> row_;
  bool done_ = false;
};

class InterposedDatabase final : public fw::Database {
 public:
  explicit InterposedDatabase(std::unique_ptr<fw::Database> db) : db_(std::move(db)) {}
  // Called with each statement's text before it is prepared; a statement it returns (or a
  // fw::DbError it throws) stands for the real one, null lets the real one run.
  std::function<std::unique_ptr<fw::Statement>(std::string_view sql, fw::Database& real)> onPrepare;

  const fw::Dialect& dialect() const override { return db_->dialect(); }
  std::unique_ptr<fw::Statement> prepare(std::string_view sql) override {
    if (onPrepare)
      if (auto st = onPrepare(sql, *db_)) return st;
    return db_->prepare(sql);
  }
  void exec(std::string_view sql) override { db_->exec(sql); }
  void begin() override { db_->begin(); }
  void commit() override { db_->commit(); }
  void rollback() override { db_->rollback(); }
  bool inTransaction() const override { return db_->inTransaction(); }
  std::int64_t lastInsertId() override { return db_->lastInsertId(); }
  std::string description() const override { return db_->description(); }

 private:
  std::unique_ptr<fw::Database> db_;
};

}  // namespace testing_support
