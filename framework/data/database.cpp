// Common to every driver: one-value queries, parameterised execution, nested transactions.
#include "framework/data/database.h"

namespace fw {
namespace {

void bindAll(Statement& st, const std::vector<Value>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i) + 1, params[i]);
}

}  // namespace

Value queryValue(Database& db, std::string_view sql, const std::vector<Value>& params) {
  auto st = db.prepare(sql);
  bindAll(*st, params);
  if (!st->step() || st->columnCount() == 0) return {};
  return st->column(0);
}

std::int64_t execute(Database& db, std::string_view sql, const std::vector<Value>& params) {
  auto st = db.prepare(sql);
  bindAll(*st, params);
  while (st->step()) {
  }
  return st->changes();
}

Transaction::Transaction(Database& db) : db_(db), outer_(db.transactionDepth_ == 0) {
  if (outer_) {
    db_.begin();
    db_.transactionCancelled_ = false;
  }
  ++db_.transactionDepth_;
}

Transaction::~Transaction() {
  if (done_) return;
  --db_.transactionDepth_;
  if (!outer_) {
    db_.transactionCancelled_ = true;
    return;
  }
  db_.transactionCancelled_ = false;
  try {
    db_.rollback();
  } catch (const DbError&) {
    // A destructor cannot report; the connection drops the unfinished transaction when it closes.
  }
}

void Transaction::commit() {
  if (done_) return;
  done_ = true;
  --db_.transactionDepth_;
  if (!outer_) return;
  if (db_.transactionCancelled_) {
    db_.transactionCancelled_ = false;
    db_.rollback();
    throw DbError(0, "", "Transakcija je poništena");
  }
  try {
    db_.commit();
  } catch (...) {
    try {
      db_.rollback();
    } catch (const DbError&) {
      // the commit's own failure is the one reported
    }
    throw;
  }
}

}  // namespace fw
