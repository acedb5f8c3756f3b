// Common to every driver: one-value queries, parameterised execution, the connection's kept
// statements, nested transactions and batches of units.
#include "framework/data/database.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <list>
#include <stdexcept>
#include <unordered_map>

#include "framework/data/dialect.h"

namespace fw {

ColumnKind Statement::kind(int) { throw std::logic_error("the driver reads no typed columns"); }
std::int64_t Statement::integer(int) { throw std::logic_error("the driver reads no typed columns"); }
double Statement::real(int) { throw std::logic_error("the driver reads no typed columns"); }
std::string_view Statement::text(int) { throw std::logic_error("the driver reads no typed columns"); }

// The statements a connection keeps, by their text: the free ones of each text, the least
// recently used dropped first once there are more than kKept.
class StatementCache {
 public:
  static constexpr std::size_t kKept = 96;

  std::unique_ptr<Statement> take(const std::string& text) {
    auto it = free_.find(text);
    if (it == free_.end() || it->second.empty()) return nullptr;
    Entry e = std::move(it->second.back());
    it->second.pop_back();
    lru_.erase(e.use);
    --count_;
    return std::move(e.statement);
  }

  void give(std::string text, std::unique_ptr<Statement> st) {
    const auto kept = free_.try_emplace(std::move(text)).first;
    lru_.push_front(&kept->first);
    kept->second.push_back(Entry{std::move(st), lru_.begin()});
    ++count_;
    while (count_ > kKept) {
      const auto oldest = free_.find(*lru_.back());
      auto& list = oldest->second;
      // The oldest use of that text is the first of its list: entries are added at the back.
      list.erase(list.begin());
      lru_.pop_back();
      if (list.empty()) free_.erase(oldest);
      --count_;
    }
  }

  void clear() {
    free_.clear();
    lru_.clear();
    count_ = 0;
  }

 private:
  struct Entry {
    std::unique_ptr<Statement> statement;
    std::list<const std::string*>::iterator use;
  };
  std::unordered_map<std::string, std::vector<Entry>> free_;
  std::list<const std::string*> lru_;  // the texts (free_'s own keys), most recently returned first
  std::size_t count_ = 0;
};

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : statement_(std::move(other.statement_)), text_(std::move(other.text_)), cache_(std::move(other.cache_)) {}

CachedStatement& CachedStatement::operator=(CachedStatement&& other) noexcept {
  if (this != &other) {
    release();
    statement_ = std::move(other.statement_);
    text_ = std::move(other.text_);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

CachedStatement::~CachedStatement() { release(); }

void CachedStatement::release() {
  if (!statement_) return;
  std::unique_ptr<Statement> st = std::move(statement_);
  const std::shared_ptr<StatementCache> cache = cache_.lock();
  cache_.reset();
  if (!cache) return;  // the connection is gone or keeps nothing: the statement goes
  try {
    st->reset();  // a read left open would hold the database's read lock
  } catch (...) {
    return;
  }
  cache->give(std::move(text_), std::move(st));
}

namespace {
std::atomic<std::uint64_t> gConnections{0};
std::atomic<std::uint64_t> gBatches{0};
}  // namespace

Database::Database() : cache_(std::make_shared<StatementCache>()), id_(++gConnections) {}
Database::~Database() = default;

void Database::copyTo(const std::string&) {
  throw DbError(0, "", "Baza " + description() + " se ne kopira iz programa: kopiju baze servera pravi alat samog servera.");
}

CachedStatement Database::cached(std::string_view sql) {
  CachedStatement c;
  std::string text(sql);
  if (cacheStatements_) {
    c.statement_ = cache_->take(text);
    c.cache_ = cache_;
  }
  if (!c.statement_) c.statement_ = prepare(text);
  c.text_ = std::move(text);
  return c;
}

void Database::dropCachedStatements() { cache_->clear(); }

namespace {

void bindAll(Statement& st, const std::vector<Value>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) st.bind(static_cast<int>(i) + 1, params[i]);
}

}  // namespace

Value queryValue(Database& db, std::string_view sql, const std::vector<Value>& params) {
  CachedStatement st = db.cached(sql);
  bindAll(*st, params);
  if (!st->step() || st->columnCount() == 0) return {};
  return st->column(0);
}

bool tableExists(Database& db, std::string_view physicalName) {
  const bool scratch = !physicalName.empty() && physicalName[0] == '#';
  CachedStatement st = db.cached(db.dialect().tableExistsSql(scratch));
  st->bind(1, std::string(scratch ? physicalName.substr(1) : physicalName));
  return st->step();
}

std::vector<std::string> tableNames(Database& db) {
  CachedStatement st = db.cached(db.dialect().tableNamesSql());
  std::vector<std::string> names;
  while (st->step()) {
    std::string n = toText(st->column(0));
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Database::prepared(std::string_view name) const {
  return std::find(prepared_.begin(), prepared_.end(), name) != prepared_.end();
}

std::int64_t execute(Database& db, std::string_view sql, const std::vector<Value>& params) {
  CachedStatement st = db.cached(sql);
  bindAll(*st, params);
  while (st->step()) {
  }
  return st->changes();
}

namespace {
std::string savepointName(int depth) { return "knjige_" + std::to_string(depth); }
}  // namespace

Transaction::Transaction(Database& db) : db_(db) {
  depth_ = db.transactionDepth_ + 1;
  if (db.transactionDepth_ == 0) {
    kind_ = Kind::Outer;
    db_.begin();
    db_.transactionCancelled_ = false;
  } else if (db.batchDepth_ == db.transactionDepth_) {
    kind_ = Kind::Unit;
    // Outside a transaction a savepoint would begin one of its own, and its release commit it.
    if (!db_.inTransaction())
      throw DbError(0, "", "Transakcija je prekinuta greškom baze; nijedna izmena nije upisana");
    db_.exec(db_.dialect().savepointSql(savepointName(depth_)));
    cancelledAround_ = db_.transactionCancelled_;
    db_.transactionCancelled_ = false;
  } else {
    kind_ = Kind::Inner;
  }
  ++db_.transactionDepth_;
}

// The unit's work undone; what was around it goes on.
void Transaction::undoUnit() {
  const Dialect& d = db_.dialect();
  db_.exec(d.rollbackToSql(savepointName(depth_)));
  if (const std::string release = d.releaseSql(savepointName(depth_)); !release.empty()) db_.exec(release);
}

Transaction::~Transaction() {
  if (done_) return;
  --db_.transactionDepth_;
  switch (kind_) {
    case Kind::Inner:
      db_.transactionCancelled_ = true;
      return;
    case Kind::Unit:
      db_.transactionCancelled_ = cancelledAround_;
      try {
        undoUnit();
      } catch (const DbError&) {
        // The transaction around it is gone (the batch says so); a destructor cannot report.
      }
      return;
    case Kind::Outer:
      db_.transactionCancelled_ = false;
      try {
        db_.rollback();
      } catch (const DbError&) {
        // A destructor cannot report; the connection drops the unfinished transaction when it closes.
      }
      return;
  }
}

void Transaction::commit() {
  if (done_) return;
  done_ = true;
  --db_.transactionDepth_;
  switch (kind_) {
    case Kind::Inner:
      return;
    case Kind::Unit: {
      const bool cancelled = db_.transactionCancelled_;
      db_.transactionCancelled_ = cancelledAround_;
      if (cancelled) {
        undoUnit();
        throw DbError(0, "", "Transakcija je poništena");
      }
      try {
        if (const std::string release = db_.dialect().releaseSql(savepointName(depth_)); !release.empty())
          db_.exec(release);
      } catch (...) {
        try {
          undoUnit();
        } catch (const DbError&) {
          // the release's own failure is the one reported
        }
        throw;
      }
      return;
    }
    case Kind::Outer:
      break;
  }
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

namespace {
constexpr std::string_view kSavepoint = "knjige_write";  // a later one of the same name hides it
}  // namespace

Savepoint::Savepoint(Database& db, bool wanted) : db_(db) {
  if (!wanted || !db.dialect().refusalEndsTransaction() || !db.inTransaction()) return;
  db_.exec(db.dialect().savepointSql(kSavepoint));
  open_ = true;
}

Savepoint::~Savepoint() {
  if (!open_) return;
  try {
    db_.exec(db_.dialect().rollbackToSql(kSavepoint));
    db_.exec(db_.dialect().releaseSql(kSavepoint));
  } catch (const DbError&) {
    // The transaction is gone with the connection; its next statement says so.
  }
}

void Savepoint::release() {
  if (!open_) return;
  open_ = false;
  db_.exec(db_.dialect().releaseSql(kSavepoint));
}

Batch::Batch(Database& db) : db_(db) {
  if (!db.dialect().batchesUnits()) return;
  outer_ = db.transactionDepth_ == 0;
  if (outer_) {
    db_.begin();
    db_.transactionCancelled_ = false;
  }
  active_ = true;
  ++db_.transactionDepth_;
  batchAround_ = db_.batchDepth_;
  db_.batchDepth_ = db_.transactionDepth_;
  serialAround_ = db_.batchSerial_;
  db_.batchSerial_ = ++gBatches;
}

Batch::~Batch() {
  if (!active_ || done_) return;
  --db_.transactionDepth_;
  db_.batchDepth_ = batchAround_;
  db_.batchSerial_ = serialAround_;
  if (!outer_) {
    db_.transactionCancelled_ = true;
    return;
  }
  db_.transactionCancelled_ = false;
  if (!db_.inTransaction()) return;  // the database ended it already
  try {
    db_.rollback();
  } catch (const DbError&) {
    // A destructor cannot report; the connection drops the unfinished transaction when it closes.
  }
}

bool Batch::intact() const { return !active_ || done_ || db_.inTransaction(); }

void Batch::commit() {
  if (!active_ || done_) return;
  done_ = true;
  --db_.transactionDepth_;
  db_.batchDepth_ = batchAround_;
  db_.batchSerial_ = serialAround_;
  if (!outer_) return;
  db_.transactionCancelled_ = false;
  if (!db_.inTransaction()) throw DbError(0, "", "Transakcija je prekinuta greškom baze; nijedna izmena nije upisana");
  try {
    db_.commit();
  } catch (...) {
    try {
      if (db_.inTransaction()) db_.rollback();
    } catch (const DbError&) {
      // the commit's own failure is the one reported
    }
    throw;
  }
}

}  // namespace fw
