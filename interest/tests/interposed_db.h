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
#include "framework/data/tests/forwarding_db.h"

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

class InterposedDatabase final : public ForwardingDatabase {
 public:
  using ForwardingDatabase::ForwardingDatabase;
  // Called with each statement's text before it is prepared; a statement it returns (or a
  // fw::DbError it throws) stands for the real one, null lets the real one run.
  std::function<std::unique_ptr<fw::Statement>(std::string_view sql, fw::Database& real)> onPrepare;

  std::unique_ptr<fw::Statement> prepare(std::string_view sql) override {
    if (onPrepare)
      if (auto st = onPrepare(sql, real())) return st;
    return ForwardingDatabase::prepare(sql);
  }
};

}  // namespace testing_support
