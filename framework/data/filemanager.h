// FILEMANAGER and RELATIONMANAGER: single-row access to a table through its record buffer, the
// table's SQL channel, scratch tables, and deletes that follow the relations' rules.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/data/database.h"
#include "framework/data/schema.h"

namespace fw {

// The database connection of the calling thread; throws DbError when none is open.
Database& threadDatabase();
Database* threadDatabaseOrNull();
void setThreadDatabase(Database* db);

// Results of file-manager operations. Every failure other than NotFound on a try-fetch has been
// reported through the manager's error object before the call returns.
enum class Result { Ok = 0, NotFound, Duplicate, Failed };

class FileManager {
 public:
  explicit FileManager(const TableDef& def);
  ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  const TableDef& def() const { return def_; }
  void setErrors(ErrorClass* errors) { errors_ = errors; }  // SETERRORS
  ErrorClass* errors() const { return errors_; }

  // Scratch tables and other tables whose physical name differs from the declared name.
  void setPhysicalName(std::string name);
  const std::string& physicalName() const { return physical_; }
  std::string sqlName() const;  // the physical name quoted for statements
  Result createTable();         // CREATE TABLE (and its indexes) under the physical name; Duplicate: name taken
  Result dropTable();           // DROP TABLE when it exists

  // Open and close count uses; the table is checked on the first open.
  Result open();
  void close();
  int useCount() const { return uses_; }

  // Reads the row whose key components equal those in the record buffer (first match in key order).
  Result fetch(const KeyDef& key);
  Result tryFetch(const KeyDef& key);  // as fetch, but a missing row is not reported
  Result fetch(std::string_view keyName) { return fetch(def_.key(keyName)); }
  Result tryFetch(std::string_view keyName) { return tryFetch(def_.key(keyName)); }
  // Adds the buffer as a new row; a duplicate of a unique key is refused and reported in the words
  // the table declares for that key.
  Result insert();
  Result tryInsert();  // as insert, but a duplicate is not reported (returns Duplicate)
  // Writes the buffer over the current row (the one last fetched, inserted or loaded by a view).
  Result update();
  // Deletes the current row.
  Result remove();

  // Drops the prepared statements, before their connection closes.
  void releaseStatements();

  std::int64_t currentRow() const { return current_; }
  void setCurrentRow(std::int64_t rowId) { current_ = rowId; }

  // SQL channel: sends a statement with bound parameters; next() reads the following result row into
  // the record buffer by column position. Failures are reported and give Failed.
  Result send(std::string_view sql, const std::vector<Value>& params = {});
  bool next();
  // The text of the last failure (database code and message), for procedures that show their own message.
  const std::string& lastError() const { return lastError_; }
  long lastErrorCode() const { return lastErrorCode_; }

 private:
  friend class RelationManager;  // says its failures as the table's own
  Statement& cached(const std::string& sql);
  void* scratch();  // a record of the table for reads that may fail halfway
  void dropStatements();
  Statement& prepared(std::unique_ptr<Statement>& slot, std::string (FileManager::*build)() const);
  std::string insertSql() const;
  std::string updateSql() const;
  std::string deleteSql() const;
  Result fail(int message, const std::string& reason);
  static bool nameTaken(const DbError& e);
  const KeyDef* duplicatedKey(bool exceptCurrent);
  bool severalUniqueKeys() const;
  std::string duplicateText(bool exceptCurrent);
  bool checkTexts();
  Result fetchImpl(const KeyDef& key, bool report);
  std::string fetchSql(const KeyDef& key) const;
  Statement& fetchStatement(const KeyDef& key);
  // The current row's first columns through storedValue(), into `values`; the first fault, if any.
  std::optional<StoredFault> checkedRow(Statement& st, std::int64_t row, std::vector<Value>& values) const;
  Result insertImpl(bool report);
  std::string renumberingRefused();

  const TableDef& def_;
  ErrorClass* errors_ = nullptr;
  std::string physical_;
  int uses_ = 0;
  std::int64_t current_ = 0;
  std::uint64_t cachedFor_ = 0;  // the connection the prepared statements belong to (Database::id)
  std::uint64_t existsOn_ = 0;   // the connection on which the table was found to exist
  std::map<std::string, std::unique_ptr<Statement>> statements_;
  std::map<std::vector<int>, Statement*> fetches_;  // the reads by a key's fields, among statements_
  std::unique_ptr<Statement> insert_, update_, delete_;
  CachedStatement channel_;
  void* scratch_ = nullptr;
  bool channelHasRow_ = false;
  std::string lastError_;
  long lastErrorCode_ = 0;
};

// A failure of the database in work on `table`, said through `errors` with framework message
// `message` (msg::ReadFailed, WriteFailed, DeleteFailed...) in the words the table declares for its
// records: "Čitanje nije uspelo (obračun kamate): ...".
void tableFailed(ErrorClass& errors, int message, const TableDef& table, std::string_view why);

// Looks up this thread's file manager of a table by name (set up by the data module).
using FileManagerLookup = FileManager* (*)(std::string_view table);
void setFileManagerLookup(FileManagerLookup lookup);
FileManager* fileManager(std::string_view table);

// The records of a related table that belong to a record, by the relations to that table with
// one delete rule (two relations to one table, such as an account and a revenue account of a
// calculation, count its records once).
struct RelatedRecords {
  const TableDef* child = nullptr;
  DeleteRule rule = DeleteRule::None;
  std::int64_t count = 0;
  std::vector<const RelationDef*> relations;
};
// The related records of `record` of `table` by every relation with a delete rule, counted by the
// database; tables without records of it are left out. Throws DbError.
std::vector<RelatedRecords> relatedRecords(const TableDef& table, const void* record);
// What a refusal of `record` says when restricting relations have records of it: "Partner 00101
// ima 12 knjiženja i 2 obračuna; ne može se obrisati." (`refused` ends it), or the relation's own
// sentence where it has one. Empty when nothing restricts it. Throws DbError.
std::string restrictedText(const TableDef& table, const void* record, const std::vector<RelatedRecords>& related,
                           std::string_view refused = "ne može se obrisati");

// Opens a table with its related tables, and deletes a row by the relations' delete rules.
class RelationManager {
 public:
  explicit RelationManager(FileManager& primary) : primary_(primary) {}
  Result open();   // the primary and every related child
  void close();
  // Deletes the current row of the primary: Cascade deletes the children, Restrict refuses when
  // children exist, naming how many of each. All in one transaction.
  Result remove();
  // For the question before a delete of the record in the primary's buffer: the refusal when
  // restricting relations have its records (as remove() would say it), and otherwise what goes
  // with it ("Vrsta kamatne stope 01: brisanje obuhvata i 14 kamatnih stopa."); empty for none.
  // A failure to count is reported through the primary's error object and gives false.
  bool beforeDelete(std::string& refusal, std::string& alsoDeleted);
 private:
  Result removeRow(FileManager& fm, int depth);
  FileManager& primary_;
  std::vector<FileManager*> opened_;
};

// The tables a procedure opens, declared once: each with or without its related tables. open()
// opens all of them or none (a failure closes what was opened, in reverse order); close() closes
// them in reverse order. The file managers report their own failures through their error objects.
struct TableUse {
  TableUse(FileManager& table) : fm(&table) {}  // NOLINT: a plain table reads as a use
  FileManager* fm;
  bool related = false;
};
inline TableUse withRelated(FileManager& table) {
  TableUse u(table);
  u.related = true;
  return u;
}

class TableSet {
 public:
  TableSet() = default;
  TableSet(std::initializer_list<TableUse> uses) : uses_(uses) {}
  ~TableSet() { close(); }
  TableSet(TableSet&& other) noexcept : uses_(std::move(other.uses_)) {}
  TableSet& operator=(TableSet&& other) noexcept;
  TableSet(const TableSet&) = delete;
  TableSet& operator=(const TableSet&) = delete;

  void add(TableUse use) { uses_.push_back(use); }
  Result open();
  void close();
  bool isOpen() const { return open_; }
  const std::vector<TableUse>& uses() const { return uses_; }

 private:
  std::vector<TableUse> uses_;
  std::vector<std::unique_ptr<RelationManager>> related_;
  std::vector<FileManager*> plain_;
  std::vector<int> order_;  // 1: a related use, 0: a plain one, in the order they were opened
  bool open_ = false;
};

}  // namespace fw
