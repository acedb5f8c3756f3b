/*
 * Reads and writes table records one at a time, between the record buffer of a table definition
 * and the connection set for the calling thread. A fetch takes its key values from the buffer,
 * fills the buffer with the row found and remembers the row's id; update and remove then act on
 * that id, so one of them must follow a fetch, an insert or a row set by the caller. Prepared
 * statements are kept per manager and dropped when the connection changes. RelationManager adds
 * the rules between parent and child tables on top, deleting inside one transaction, and TableSet
 * opens a list of tables and closes it in reverse. Database errors are caught in the operations,
 * reported through an ErrorClass and turned into a Result.
 */
#include "framework/data/filemanager.h"

#include <algorithm>
#include <functional>

#include "framework/core/picture.h"

namespace fw {

namespace {
// Each thread has its own connection here; the pointer is only borrowed, and nothing in this code
// deletes it.
thread_local Database* tDatabase = nullptr;
// One pointer for the whole process, unlike the connection above. While it is null no child table
// can be found, and the relation code passes over the relations concerned.
FileManagerLookup gLookup = nullptr;

// Takes the messages of a manager that has no ErrorClass of its own, so that a failure is still
// reported.
ErrorClass& fallbackErrors() {
  static ErrorClass errors;
  return errors;
}
}  // namespace

// Throws rather than returning null, so code inside a try block here turns a missing connection
// into a failed Result. Building a table name also needs the connection, since quoting depends on
// the dialect.
Database& threadDatabase() {
  if (!tDatabase) throw DbError(0, "", "Baza podataka nije otvorena.");
  return *tDatabase;
}
Database* threadDatabaseOrNull() { return tDatabase; }
void setThreadDatabase(Database* db) { tDatabase = db; }

void setFileManagerLookup(FileManagerLookup lookup) { gLookup = lookup; }
FileManager* fileManager(std::string_view table) { return gLookup ? gLookup(table) : nullptr; }

FileManager::FileManager(const TableDef& def) : def_(def), physical_(def.name) {}
// The spare record exists only once a fetch has asked for it. It is an untyped pointer, so the
// definition that made it must also free it.
FileManager::~FileManager() {
  if (scratch_) def_.deleteRecord(scratch_);
}

// Made at the first fetch and reused by later ones, which saves an allocation per row read.
void* FileManager::scratch() {
  if (!scratch_) scratch_ = def_.newRecord();
  return scratch_;
}

// The SQL of the kept statements contains the old table name, so they all go, along with the open
// result. Clearing existsOn_ makes the next first open look for the table under its new name.
void FileManager::setPhysicalName(std::string name) {
  physical_ = std::move(name);
  dropStatements();
  channel_ = {};
  channelHasRow_ = false;
  existsOn_ = 0;
}

// A leading '#' marks a scratch table, whose name the dialect may write in its own way; other
// names are just quoted. The test for an empty name must come first, because the next one reads
// the first character.
std::string FileManager::sqlName() const {
  const Dialect& d = threadDatabase().dialect();
  return !physical_.empty() && physical_[0] == '#' ? d.scratchName(physical_) : d.quote(physical_);
}

// A CREATE TABLE refused because the name is taken: the standard's and SQL Server's states, a
// concurrent create caught by the catalogue's unique index, or SQLite's fixed English text.
bool FileManager::nameTaken(const DbError& e) {
  return e.state() == "42P07" || e.state() == "42S01" || e.code() == 2714 || e.isUniqueViolation() ||
         std::string_view(e.what()).find("already exists") != std::string_view::npos;
}

void tableFailed(ErrorClass& errors, int message, const TableDef& table, std::string_view why) {
  errors.throwMessage(message, table.described(), why);
}

// Always returns Failed, so callers can write "return fail(...)". The numeric error code is not
// touched here: catch blocks store it before they call.
Result FileManager::fail(int message, const std::string& reason) {
  lastError_ = reason;
  tableFailed(errors_ ? *errors_ : fallbackErrors(), message, def_, reason);
  return Result::Failed;
}

// fetches_ holds bare pointers to statements owned by statements_, so the two must be emptied
// together or a later fetch would use a destroyed statement.
void FileManager::dropStatements() {
  fetches_.clear();
  statements_.clear();
  insert_.reset();
  update_.reset();
  delete_.reset();
}

// Also forgets the connection, the proof that the table exists and the current row. The use count
// stays, so a manager that was open still needs its matching close.
void FileManager::releaseStatements() {
  dropStatements();
  channel_ = {};
  channelHasRow_ = false;
  cachedFor_ = 0;
  existsOn_ = 0;
  current_ = 0;
}

// Statements are prepared once per connection and table name; binding again runs them anew.
Statement& FileManager::cached(const std::string& sql) {
  Database& db = threadDatabase();
  // A statement belongs to the connection that prepared it. After a change of connection none of
  // the kept ones may run again, so they are dropped before the slot is looked up.
  if (cachedFor_ != db.id()) {
    dropStatements();
    cachedFor_ = db.id();
  }
  // The lookup creates an empty slot for a new text. If prepare throws, the slot stays empty and
  // the next call simply tries again.
  auto& slot = statements_[sql];
  if (!slot) slot = db.prepare(sql);
  return *slot;
}

// The insert, update and delete statements have a slot each instead of a place in the map. The
// builder is passed as a member function so that the SQL text is put together only when the slot
// is empty, not for each record written.
Statement& FileManager::prepared(std::unique_ptr<Statement>& slot, std::string (FileManager::*build)() const) {
  Database& db = threadDatabase();
  if (cachedFor_ != db.id()) {
    dropStatements();
    cachedFor_ = db.id();
  }
  if (!slot) slot = db.prepare((this->*build)());
  return *slot;
}

// Runs the definition's statements in order and stops at the first one refused. A taken name is
// reported like other failures but returned as Duplicate, so a caller can tell that the table was
// already there.
Result FileManager::createTable() {
  if (!def_.hasLayout) return fail(msg::NoLayout, "");
  try {
    Database& db = threadDatabase();
    for (const auto& s : def_.ddl(db.dialect(), physical_)) db.exec(s);
    return Result::Ok;
  } catch (const DbError& e) {
    lastErrorCode_ = e.code();
    fail(msg::OpenFailed, e.what());
    return nameTaken(e) ? Result::Duplicate : Result::Failed;
  }
}

Result FileManager::dropTable() {
  try {
    Database& db = threadDatabase();
    // A table that does not exist is not an error: the DROP is skipped and the result is Ok.
    const bool exists = tableExists(db, physical_);
    // Statements and the open result are let go before the DROP, since a database may refuse to
    // drop a table that a live statement still reads.
    dropStatements();
    channel_ = {};
    existsOn_ = 0;
    if (exists) db.exec("DROP TABLE " + sqlName());
    return Result::Ok;
  } catch (const DbError& e) {
    lastErrorCode_ = e.code();
    return fail(msg::OpenFailed, e.what());
  }
}

// A table is looked for once per connection; a scratch table is made by the procedure that uses
// it, so it is not looked for at all.
Result FileManager::open() {
  // Opens are counted, and only the first one checks anything. A failed check takes its count
  // back, so a failed open must not be followed by a close.
  if (uses_++ > 0) return Result::Ok;
  if (!def_.hasLayout) return Result::Ok;  // known by name only: nothing to check
  const bool scratch = !physical_.empty() && physical_[0] == '#';
  if (scratch) return Result::Ok;
  try {
    Database& db = threadDatabase();
    // The connection's id is remembered rather than a plain yes, so the same table is looked for
    // again when the manager is used with another database.
    if (existsOn_ == db.id()) return Result::Ok;
    if (!db.prepared(physical_) && !tableExists(db, physical_)) {
      --uses_;
      return fail(msg::OpenFailed, "tabela ne postoji u bazi " + db.description() + ".");
    }
    existsOn_ = db.id();
    return Result::Ok;
  } catch (const DbError& e) {
    --uses_;
    lastErrorCode_ = e.code();
    return fail(msg::OpenFailed, e.what());
  }
}

void FileManager::close() {
  // An extra close does nothing. The last one lets go of the open result but keeps the prepared
  // statements, which the next open can use again.
  if (uses_ > 0 && --uses_ == 0) {
    channel_ = {};
    channelHasRow_ = false;
  }
}

namespace {
// Lists the columns in the order of the fields. Reads and binds rely on this: result column i
// belongs to field i, and a row id added after the list stands at the index equal to the number of
// fields.
std::string columnList(const TableDef& t, const Dialect& d) {
  std::string s;
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    if (i) s += ", ";
    s += d.quote(t.fields[i].name);
  }
  return s;
}

}  // namespace

// Whether a refused write is followed by the look for which key it duplicates (duplicatedKey).
bool FileManager::severalUniqueKeys() const {
  // With a single unique key the violated key is known without a query, so the writes that ask
  // this need no savepoint for the search.
  return std::count_if(def_.keys.begin(), def_.keys.end(), [](const KeyDef& k) { return k.unique; }) > 1;
}

// The unique key the buffer would duplicate: the only one, or the first whose values another row
// holds (not the current row, for a change); the first when the database cannot say.
const KeyDef* FileManager::duplicatedKey(bool exceptCurrent) {
  std::vector<const KeyDef*> unique;
  for (const auto& k : def_.keys)
    if (k.unique) unique.push_back(&k);
  // With no unique key or just one the answer needs no query.
  if (unique.size() <= 1) return unique.empty() ? nullptr : unique.front();
  try {
    Database& db = threadDatabase();
    for (const KeyDef* k : unique) {
      // For a key on fields A and B the condition becomes A=? AND B=?, with the names quoted. For
      // a change, a test that the row id differs is added, because the row being changed may hold
      // these very values itself.
      std::string where;
      std::vector<Value> params;
      for (int f : k->fields) {
        where += (where.empty() ? "" : " AND ") + db.dialect().quote(def_.fields[static_cast<std::size_t>(f)].name) + "=?";
        params.push_back(def_.get(f));
      }
      if (exceptCurrent) {
        where += " AND " + db.dialect().rowIdName() + "<>?";
        // Bound last, since its mark is the last one in the condition.
        params.emplace_back(current_);
      }
      if (toInt(queryValue(db, "SELECT COUNT(*) FROM " + sqlName() + " WHERE " + where, params)) > 0) return k;
    }
  } catch (const DbError&) {
    // A read that fails leaves the first unique key to name.
  }
  return unique.front();
}

std::string FileManager::duplicateText(bool exceptCurrent) {
  // Null means that the definition has no unique key at all; the text then names only the table.
  if (const KeyDef* k = duplicatedKey(exceptCurrent)) return def_.duplicateText(*k, def_.buffer());
  return def_.described(true) + " sa istim podacima već postoji.";
}

// Converts the waiting row of a statement field by field. An empty result means success with the
// values filled in; otherwise the first value that its field cannot hold is described and the rest
// are not read.
std::optional<StoredFault> FileManager::checkedRow(Statement& st, std::int64_t row, std::vector<Value>& values) const {
  // Columns are matched to fields by position, not by name. A statement with 3 columns over a
  // table of 5 fields yields 3 values, and columns beyond the last field are ignored.
  const int n = std::min(st.columnCount(), static_cast<int>(def_.fields.size()));
  values.clear();
  for (int i = 0; i < n; ++i) {
    const FieldDef& f = def_.fields[static_cast<std::size_t>(i)];
    std::string why;
    std::optional<Value> v;
    try {
      // A statement's result: what it computed, where nothing may be NULL (a SUM of no rows).
      v = storedValue(f, st.column(i), why, Nulls::Empty);
    } catch (const DbError& e) {
      // Only a fault in the value itself becomes a StoredFault; other errors go on to the caller's
      // own catch.
      if (!e.isValueFault()) throw;
      why = e.what();
    }
    if (!v) return StoredFault{def_.name, row, def_.prefix + ":" + f.name, why};
    values.push_back(std::move(*v));
  }
  return std::nullopt;
}

// Asks for one row by equality on each key field. A key that is not unique can match several, so
// the row id ends the ordering and the lowest one wins each time. For a key on A in table T with
// fields A and B, SQL Server gets SELECT TOP (1) [A], [B], RID FROM [T] WHERE [A]=? ORDER BY [A],
// RID; its limit stands in front, so its suffix is empty.
std::string FileManager::fetchSql(const KeyDef& key) const {
  const Dialect& d = threadDatabase().dialect();
  std::string sql = "SELECT " + d.limitPrefix(1) + columnList(def_, d) + ", " + d.rowIdName() + " FROM " + sqlName() +
                    " WHERE ";
  std::string order;
  for (std::size_t i = 0; i < key.fields.size(); ++i) {
    const auto& name = def_.fields[static_cast<std::size_t>(key.fields[i])].name;
    if (i) { sql += " AND "; order += ", "; }
    sql += d.quote(name) + "=?";
    order += d.quote(name);
  }
  return sql + " ORDER BY " + order + ", " + d.rowIdName() + d.limitSuffix(1);
}

// The read by a key, its text made once per key, table name and connection: a row after row
// import reads by the same key each time.
Statement& FileManager::fetchStatement(const KeyDef& key) {
  // The connection is compared first, because the pointers kept in fetches_ are of use only with
  // the connection they were made for.
  if (cachedFor_ == threadDatabase().id())
    if (const auto it = fetches_.find(key.fields); it != fetches_.end()) return *it->second;
  Statement& st = cached(fetchSql(key));  // a new connection drops what was kept, fetches_ too
  // The pointer is to the statement itself, not to its map slot, so it stays good when the map
  // grows. The statement remains owned by statements_.
  fetches_[key.fields] = &st;
  return st;
}

// The buffer is both input and output: it supplies the key values and receives the row. On a miss
// or a failure the buffer and current_ stay as they were. With report false a miss is returned
// silently, but other failures are still reported.
Result FileManager::fetchImpl(const KeyDef& key, bool report) {
  if (!def_.hasLayout) return fail(msg::NoLayout, "");
  try {
    Statement& st = fetchStatement(key);
    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    for (std::size_t i = 0; i < key.fields.size(); ++i) st.bind(static_cast<int>(i + 1), def_.get(key.fields[i]));
    if (!st.step()) {
      if (report) {
        lastError_ = def_.notFoundText(key, def_.buffer());
        (errors_ ? errors_ : &fallbackErrors())->throwText(msg::NotFound, lastError_);
      }
      return Result::NotFound;
    }
    const int n = static_cast<int>(def_.fields.size());
    // The row id follows the n field columns, hence index n. It is read directly where the
    // statement delivers typed integers and converted from a general value otherwise.
    const std::int64_t row = st.readsTyped() && st.kind(n) == ColumnKind::Integer ? st.integer(n) : toInt(st.column(n));
    // Read into a record of its own first: a row with a value no field holds leaves the buffer as it was.
    void* rec = scratch();
    std::optional<StoredFault> fault;
    std::string why;
    for (int i = 0; i < n && !fault; ++i)
      if (!def_.read(i, rec, st, i, why)) fault = StoredFault{def_.name, row, def_.qualified(i), why};
    st.reset();  // a read left open would hold the database's read lock
    if (fault) {
      lastError_ = fault->message();
      tableFailed(errors_ ? *errors_ : fallbackErrors(), msg::ReadFailed, def_, lastError_);
      return Result::Failed;
    }
    // Reached only when all fields were read, so the buffer and the current row change together.
    def_.copyRecord(def_.buffer(), rec);
    current_ = row;
    return Result::Ok;
  } catch (const DbError& e) {
    lastErrorCode_ = e.code();
    return fail(msg::ReadFailed, e.what());
  }
}

Result FileManager::fetch(const KeyDef& key) { return fetchImpl(key, true); }
// For callers to whom a missing record is an ordinary answer, not an error to show.
Result FileManager::tryFetch(const KeyDef& key) { return fetchImpl(key, false); }

// For three fields the marks are ?,?,?. The row id is not in the column list, so the database
// assigns it; a dialect that can return it from the INSERT adds its clause at the end.
std::string FileManager::insertSql() const {
  const Dialect& d = threadDatabase().dialect();
  std::string marks;
  for (std::size_t i = 0; i < def_.fields.size(); ++i) marks += i ? ",?" : "?";
  return "INSERT INTO " + sqlName() + " (" + columnList(def_, d) + ") VALUES (" + marks + ")" + d.returningRowId();
}

std::string FileManager::updateSql() const {
  const Dialect& d = threadDatabase().dialect();
  std::string sets;
  for (std::size_t i = 0; i < def_.fields.size(); ++i) sets += (i ? ", " : "") + d.quote(def_.fields[i].name) + "=?";
  // The row id takes the last mark, after one for each field; update() binds in this order.
  return "UPDATE " + sqlName() + " SET " + sets + " WHERE " + d.rowIdName() + "=?";
}

std::string FileManager::deleteSql() const {
  return "DELETE FROM " + sqlName() + " WHERE " + threadDatabase().dialect().rowIdName() + "=?";
}

// Runs before a write sends anything, so text that code page 1250 cannot hold never reaches the
// table. The first bad text ends the check and is the one reported.
bool FileManager::checkTexts() {
  const void* buf = def_.buffer();
  for (std::size_t i = 0; i < def_.fields.size(); ++i) {
    if (def_.fields[i].type != FieldType::Text) continue;
    const std::string& s = def_.text(static_cast<int>(i), buf);
    // The quick test settles ordinary texts. Only a text that fails it is converted, for the sake
    // of the exception, which carries the character and its position.
    if (isCp1250(s)) continue;
    try {
      (void)toCp1250(s);
    } catch (const Cp1250Error& e) {
      // Named by the character and the text it stands in, which the user recognises.
      lastError_ = e.invalidUtf8 ? "tekst „" + s + "“ nije ispravno zapisan (na mestu " + std::to_string(e.position) + ")."
                                 : "znak „" + e.character + "“ ne može da se sačuva (u tekstu „" + s + "“).";
      (errors_ ? errors_ : &fallbackErrors())->throwMessage(msg::BadCharacter, def_.described(true), lastError_);
      return false;
    }
  }
  return true;
}

// With report false a duplicate is returned without a message, though lastError_ still gets its
// text. Other failures are reported either way.
Result FileManager::insertImpl(bool report) {
  if (!def_.hasLayout) return fail(msg::NoLayout, "");
  if (!checkTexts()) return Result::Failed;
  try {
    Database& db = threadDatabase();
    // The work goes on after a refusal the caller expects, and the look for the duplicated key
    // reads after one: both need the transaction still standing.
    Savepoint refusable(db, !report || severalUniqueKeys());
    Statement& st = prepared(insert_, &FileManager::insertSql);
    const void* buf = def_.buffer();
    for (std::size_t i = 0; i < def_.fields.size(); ++i) st.bind(static_cast<int>(i + 1), def_.get(static_cast<int>(i), buf));
    const bool returnsId = !db.dialect().returningRowId().empty();
    const bool row = st.step();
    // The new row becomes the current one, so an update or remove can follow at once. Its id comes
    // from the row the INSERT returned, or from the connection where the dialect returns none.
    current_ = returnsId && row ? toInt(st.column(0)) : db.lastInsertId();
    // The returned row leaves the statement open, so it is ended here, once the id has been taken.
    if (returnsId) st.reset();
    // Reached only after the INSERT succeeded. When it throws, the savepoint object is destroyed
    // before the catch block runs, and therefore before duplicateText queries the table.
    refusable.release();
    return Result::Ok;
  } catch (const DbError& e) {
    lastErrorCode_ = e.code();
    if (e.isUniqueViolation()) {
      lastError_ = duplicateText(false);
      if (report) (errors_ ? errors_ : &fallbackErrors())->throwText(msg::DuplicateKey, lastError_);
      return Result::Duplicate;
    }
    return fail(msg::WriteFailed, e.what());
  }
}

Result FileManager::insert() { return insertImpl(true); }
Result FileManager::tryInsert() { return insertImpl(false); }

// A change of the fields by which restricting relations find a record's related records would
// leave them with no record: refused while there are any, counted as a delete's refusal counts them.
std::string FileManager::renumberingRefused() {
  // Collects the parent fields of the restricting relations, each once even if several relations
  // share it.
  std::vector<int> fields;
  for (const auto& rel : def_.relations)
    if (rel.onDelete == DeleteRule::Restrict)
      for (const std::string& f : rel.parentFields)
        if (std::find(fields.begin(), fields.end(), def_.fieldOf(f)) == fields.end()) fields.push_back(def_.fieldOf(f));
  if (fields.empty()) return {};
  Database& db = threadDatabase();
  const Dialect& d = db.dialect();
  std::string cols;
  for (int f : fields) cols += (cols.empty() ? "" : ", ") + d.quote(def_.fields[static_cast<std::size_t>(f)].name);
  Statement& st = cached("SELECT " + cols + " FROM " + sqlName() + " WHERE " + d.rowIdName() + "=?");
  // The buffer already holds the new values, so the old ones must be read from the table by row
  // id.
  st.bind(1, current_);
  if (!st.step()) return {};  // gone: the update says so
  // The record as it is stored, with the fields the relations follow.
  std::unique_ptr<void, void (*)(void*)> stored(def_.newRecord(), def_.deleteRecord);
  // Starts from the buffer so that all fields have a value, then the relation fields are
  // overwritten with what is stored. If the table has code 101 and the buffer 102, the two records
  // differ and the related records must be counted.
  def_.copyRecord(stored.get(), def_.buffer());
  bool changed = false;
  std::string why;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    def_.read(fields[i], stored.get(), st, static_cast<int>(i), why);
    changed = changed || def_.get(fields[i], stored.get()) != def_.get(fields[i]);
  }
  // The read is ended before the counting queries start.
  st.reset();
  if (!changed) return {};
  // The children still carry the old values, so they are searched for with the stored record. If
  // none are found the text is empty and the change may go ahead.
  return restrictedText(def_, stored.get(), relatedRecords(def_, stored.get()), "ne može da dobije drugu šifru");
}

Result FileManager::update() {
  if (!def_.hasLayout) return fail(msg::NoLayout, "");
  // Zero means that no row is chosen: nothing was fetched yet, or the row was removed.
  if (current_ == 0) return fail(msg::WriteFailed, "nijedan zapis nije izabran za izmenu.");
  if (!checkTexts()) return Result::Failed;
  try {
    if (const std::string refused = renumberingRefused(); !refused.empty()) {
      lastError_ = refused;
      (errors_ ? errors_ : &fallbackErrors())->throwText(msg::RestrictedChange, refused);
      return Result::Failed;
    }
    Savepoint refusable(threadDatabase(), severalUniqueKeys());  // the duplicated key is looked for after a refusal
    Statement& st = prepared(update_, &FileManager::updateSql);
    std::size_t n = def_.fields.size();
    const void* buf = def_.buffer();
    for (std::size_t i = 0; i < n; ++i) st.bind(static_cast<int>(i + 1), def_.get(static_cast<int>(i), buf));
    st.bind(static_cast<int>(n + 1), current_);
    st.step();
    refusable.release();
    std::int64_t changed = st.changes();
    // An UPDATE that matches no row raises no error, so the count is the only sign that the record
    // has disappeared since it was read.
    if (changed == 0) return fail(msg::WriteFailed, "zapis više ne postoji u bazi.");
    return Result::Ok;
  } catch (const DbError& e) {
    lastErrorCode_ = e.code();
    if (e.isUniqueViolation()) {
      // The current row is left out of the search, or its own unchanged key could be named as the
      // duplicate.
      lastError_ = duplicateText(true);
      (errors_ ? errors_ : &fallbackErrors())->throwText(msg::DuplicateKey, lastError_);
      return Result::Duplicate;
    }
    return fail(msg::WriteFailed, e.what());
  }
}

// Deletes just this row and does not look at relations; RelationManager::remove does that and ends
// here. A row already gone also gives Ok, as no count is taken.
Result FileManager::remove() {
  if (!def_.hasLayout) return fail(msg::NoLayout, "");
  if (current_ == 0) return fail(msg::DeleteFailed, "nijedan zapis nije izabran za brisanje.");
  try {
    Statement& st = prepared(delete_, &FileManager::deleteSql);
    st.bind(1, current_);
    st.step();
    // Blocks a second remove or an update until another row is chosen. The buffer keeps the
    // deleted record's values.
    current_ = 0;
    return Result::Ok;
  } catch (const DbError& e) {
    lastErrorCode_ = e.code();
    return fail(msg::DeleteFailed, e.what());
  }
}

Result FileManager::send(std::string_view sql, const std::vector<Value>& params) {
  channelHasRow_ = false;
  channel_ = {};
  try {
    channel_ = threadDatabase().cached(sql);
    for (std::size_t i = 0; i < params.size(); ++i) channel_->bind(static_cast<int>(i + 1), params[i]);
    // The first step is taken here, so a statement without a result is carried out by send()
    // alone, and a query has its first row waiting for next().
    channelHasRow_ = channel_->step();
    lastError_.clear();
    lastErrorCode_ = 0;
    return Result::Ok;
  } catch (const DbError& e) {
    channel_ = {};
    lastErrorCode_ = e.code();
    return fail(msg::StatementFailed, e.what());
  }
}

// Works one row ahead: channelHasRow_ says that a row is already waiting, so it is copied first
// and the statement moved on afterwards. After a query with no rows the first call returns false.
bool FileManager::next() {
  if (!channel_ || !channelHasRow_) return false;
  try {
    std::vector<Value> values;
    // Row 0 is passed because the result of a free statement has no row id to name. All values are
    // checked before the buffer is touched.
    if (const std::optional<StoredFault> fault = checkedRow(*channel_, 0, values)) {
      channelHasRow_ = false;
      lastError_ = fault->message();
      (errors_ ? errors_ : &fallbackErrors())->throwMessage(msg::StatementFailed, physical_, lastError_);
      return false;
    }
    void* buf = def_.buffer();
    // Fields beyond the statement's last column keep what the buffer held.
    for (std::size_t i = 0; i < values.size(); ++i) def_.set(static_cast<int>(i), buf, values[i]);
    channelHasRow_ = channel_->step();
    return true;
  } catch (const DbError& e) {
    channelHasRow_ = false;
    lastErrorCode_ = e.code();
    fail(msg::StatementFailed, e.what());
    return false;
  }
}

// ---- RelationManager ----

Result RelationManager::open() {
  // If the primary table fails, nothing has been recorded and there is nothing to undo. A child
  // that fails closes those opened before it. A child named by two relations is opened and
  // recorded twice, which the use count balances at close.
  Result r = primary_.open();
  if (r != Result::Ok) return r;
  opened_.push_back(&primary_);
  for (const auto& rel : primary_.def().relations) {
    FileManager* child = fileManager(rel.child);
    if (!child) continue;
    r = child->open();
    if (r != Result::Ok) {
      close();
      return r;
    }
    opened_.push_back(child);
  }
  return Result::Ok;
}

void RelationManager::close() {
  // Emptying the list makes a repeated close harmless.
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) (*it)->close();
  opened_.clear();
}

namespace {
// The condition that picks a relation's records of `record` in its child table.
std::string relationWhere(const TableDef& t, const RelationDef& rel, const void* record, const Dialect& d,
                          std::vector<Value>& params) {
  // Pairs parent field i with child field i and takes the values from the parent record. Values
  // are appended to params, so several conditions can be joined over one list as long as text and
  // values are added in the same order.
  std::string where;
  for (std::size_t i = 0; i < rel.parentFields.size(); ++i) {
    if (i) where += " AND ";
    where += d.quote(rel.childFields[i]) + "=?";
    params.push_back(t.get(t.fieldOf(rel.parentFields[i]), record));
  }
  return where;
}

// "a", "a i b", "a, b i c".
std::string listed(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : i + 1 == parts.size() ? " i " : ", ") + parts[i];
  return out;
}

// The record as a sentence opens on it: its description and the values of the relations' fields
// ("Partner 00101").
std::string recordNamed(const TableDef& t, const void* record, const std::vector<RelatedRecords>& related) {
  std::vector<std::string> fields;
  for (const RelatedRecords& r : related)
    for (const RelationDef* rel : r.relations)
      for (const std::string& f : rel->parentFields)
        if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
  // A key made up on the spot from the distinct relation fields, so that keyValues can format them
  // as it does a real key.
  KeyDef key;
  for (const std::string& f : fields) key.fields.push_back(t.fieldOf(f));
  return t.described(true) + " " + t.keyValues(key, record);
}
}  // namespace

// Returns only groups with at least one record. The groups point at the relations inside t, so
// they must not outlive it.
std::vector<RelatedRecords> relatedRecords(const TableDef& t, const void* record) {
  Database& db = threadDatabase();
  const Dialect& d = db.dialect();
  std::vector<RelatedRecords> out;
  std::vector<RelatedRecords> groups;
  for (const auto& rel : t.relations) {
    if (rel.onDelete == DeleteRule::None) continue;
    FileManager* child = fileManager(rel.child);
    if (!child) continue;
    // Relations to the same child under the same rule share one count. If an order names the same
    // partner as buyer and as payer, the two conditions are joined with OR and the order counts
    // once, not twice.
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const RelatedRecords& r) { return r.child == &child->def() && r.rule == rel.onDelete; });
    if (g == groups.end()) g = groups.insert(groups.end(), RelatedRecords{&child->def(), rel.onDelete, 0, {}});
    g->relations.push_back(&rel);
  }
  for (RelatedRecords& g : groups) {
    FileManager* child = fileManager(g.child->name);
    std::string where;
    std::vector<Value> params;
    for (const RelationDef* rel : g.relations)
      where += (where.empty() ? "(" : " OR (") + relationWhere(t, *rel, record, d, params) + ")";
    // Counts under the child's present physical name, which can differ from the name in its
    // definition.
    g.count = toInt(queryValue(db, "SELECT COUNT(*) FROM " + child->sqlName() + " WHERE " + where, params));
    if (g.count > 0) out.push_back(std::move(g));
  }
  return out;
}

// An empty text means that nothing restricts the record; groups with another rule are passed over.
// Otherwise the first relation with its own sentence, or whose table cannot be counted in words,
// decides the whole text.
std::string restrictedText(const TableDef& t, const void* record, const std::vector<RelatedRecords>& related,
                           std::string_view refused) {
  std::vector<const RelatedRecords*> restricting;
  for (const RelatedRecords& r : related)
    if (r.rule == DeleteRule::Restrict) restricting.push_back(&r);
  if (restricting.empty()) return {};
  // A relation with a sentence of its own says it; otherwise the records are counted.
  for (const RelatedRecords* r : restricting)
    for (const RelationDef* rel : r->relations)
      if (!rel->says.empty() || !r->child->countsItself()) return t.restrictText(*rel, r->child, record);
  std::vector<std::string> counts;
  std::vector<RelatedRecords> named;
  for (const RelatedRecords* r : restricting) {
    counts.push_back(r->child->counted(r->count));
    named.push_back(*r);
  }
  return recordNamed(t, record, named) + " ima " + listed(counts) + "; " + std::string(refused) + ".";
}

// Deletes the row that fm stands on, children first. Both the buffer and the current row of fm
// must be loaded: the relations are followed from the buffer, while the final delete goes by row
// id.
Result RelationManager::removeRow(FileManager& fm, int depth) {
  const TableDef& t = fm.def();
  Database& db = threadDatabase();
  const Dialect& d = db.dialect();
  // Nothing goes while anything restricts it; what restricts it is counted in the refusal.
  if (const std::string refused = restrictedText(t, t.buffer(), relatedRecords(t, t.buffer())); !refused.empty()) {
    fm.lastError_ = refused;
    (fm.errors() ? fm.errors() : &fallbackErrors())->throwText(msg::RestrictedDelete, refused);
    return Result::Failed;
  }
  for (const auto& rel : t.relations) {
    if (rel.onDelete != DeleteRule::Cascade) continue;
    FileManager* child = fileManager(rel.child);
    if (!child) continue;
    std::vector<Value> params;
    const std::string where = relationWhere(t, rel, t.buffer(), d, params);
    // A child without relations needs just one DELETE. The depth limit ends the recursion for
    // tables related in a circle: calls at depths 0 to 8 go row by row, and at depth 9 the single
    // DELETE is used.
    if (child->def().relations.empty() || depth > 8) {
      execute(db, "DELETE FROM " + child->sqlName() + " WHERE " + where, params);
    } else {
      // Children with children of their own are deleted row by row so their rules apply too.
      const TableDef& ct = child->def();
      auto st = db.prepare("SELECT " + d.rowIdName() + " FROM " + child->sqlName() + " WHERE " + where);
      for (std::size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
      std::vector<std::int64_t> rows;
      while (st->step()) rows.push_back(toInt(st->column(0)));
      // Here st is the smart pointer, so this destroys the statement. The ids are collected first
      // so that no read is open on the table while its rows are being deleted.
      st.reset();
      // The recursive call reads its record from the child's own buffer, so the loop has to load
      // each row there. This copy lets the earlier values be put back after it.
      void* saved = ct.newRecord();
      ct.copyRecord(saved, ct.buffer());
      std::int64_t savedRow = child->currentRow();
      for (auto id : rows) {
        child->setCurrentRow(id);
        // Load the child's key fields so its own relations can find their rows.
        std::string cols;
        for (std::size_t i = 0; i < ct.fields.size(); ++i) cols += (i ? ", " : "") + d.quote(ct.fields[i].name);
        auto rd = db.prepare("SELECT " + cols + " FROM " + child->sqlName() + " WHERE " + d.rowIdName() + "=?");
        rd->bind(1, id);
        if (rd->step())
          for (std::size_t i = 0; i < ct.fields.size(); ++i) ct.set(static_cast<int>(i), rd->column(static_cast<int>(i)));
        // Closes the read before the row it came from is deleted.
        rd.reset();
        Result r = removeRow(*child, depth + 1);
        // A refusal at any level stops the whole deletion; remove() then returns without
        // committing.
        if (r != Result::Ok) {
          ct.copyRecord(ct.buffer(), saved);
          ct.deleteRecord(saved);
          return r;
        }
      }
      ct.copyRecord(ct.buffer(), saved);
      ct.deleteRecord(saved);
      // Each successful remove set the child's current row to zero, so the earlier one is
      // restored.
      child->setCurrentRow(savedRow);
    }
  }
  // The row goes last, when the rows that depend on it are already deleted.
  return fm.remove();
}

// Only asks, deleting nothing. True means that the question was answered, even when refusal holds
// a text; false means that the database failed, which has been reported. alsoDeleted counts the
// direct children only, not what their own cascades would take.
bool RelationManager::beforeDelete(std::string& refusal, std::string& alsoDeleted) {
  refusal.clear();
  alsoDeleted.clear();
  const TableDef& t = primary_.def();
  try {
    const std::vector<RelatedRecords> related = relatedRecords(t, t.buffer());
    refusal = restrictedText(t, t.buffer(), related);
    if (!refusal.empty()) return true;
    std::vector<std::string> counts;
    std::vector<RelatedRecords> going;
    for (const RelatedRecords& r : related)
      if (r.rule == DeleteRule::Cascade) {
        counts.push_back(r.child->counted(r.count));
        going.push_back(r);
      }
    if (!counts.empty()) alsoDeleted = recordNamed(t, t.buffer(), going) + ": brisanje obuhvata i " + listed(counts) + ".";
    return true;
  } catch (const DbError& e) {
    tableFailed(primary_.errors() ? *primary_.errors() : fallbackErrors(), msg::DeleteFailed, t, e.what());
    return false;
  }
}

Result RelationManager::remove() {
  try {
    // Parent and children go together or not at all: the commit is reached only when removeRow
    // succeeded for all of them.
    Transaction tx(threadDatabase());
    Result r = removeRow(primary_, 0);
    if (r != Result::Ok) return r;
    tx.commit();
    return Result::Ok;
  } catch (const DbError& e) {
    primary_.lastErrorCode_ = e.code();
    return primary_.fail(msg::DeleteFailed, e.what());
  }
}

// ---- TableSet ----

TableSet& TableSet::operator=(TableSet&& other) noexcept {
  // Closes its own tables first, then takes over only the list of uses. The result is closed and
  // needs an open(); what the other set had opened stays with it to close.
  close();
  uses_ = std::move(other.uses_);
  return *this;
}

Result TableSet::open() {
  close();
  for (const TableUse& u : uses_) {
    Result r;
    if (u.related) {
      auto rm = std::make_unique<RelationManager>(*u.fm);
      r = rm->open();
      if (r == Result::Ok) {
        related_.push_back(std::move(rm));
        // Remembers which of the two lists this entry went to, 1 for related_ and 0 for plain_, so
        // that close() can follow the original order.
        order_.push_back(1);
      }
    } else {
      r = u.fm->open();
      if (r == Result::Ok) {
        plain_.push_back(u.fm);
        order_.push_back(0);
      }
    }
    if (r != Result::Ok) {
      // Without this, close() would return at once and leave the tables opened so far open. The
      // entry that failed is in no list, as it undid its own work.
      open_ = true;
      close();
      return r;
    }
  }
  open_ = true;
  return Result::Ok;
}

void TableSet::close() {
  if (!open_) return;
  // For a plain A, a related B and a plain C, order_ is 0, 1, 0. Walking it backwards and taking
  // the last entry of the matching list closes C, B and then A.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    if (*it) {
      related_.back()->close();
      related_.pop_back();
    } else {
      plain_.back()->close();
      plain_.pop_back();
    }
  }
  order_.clear();
  open_ = false;
}

}  // namespace fw
