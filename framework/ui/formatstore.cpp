/*
 * Keeps named list formats, and the choice of one per list, in two SQLite tables keyed by
 * application, procedure and sort order. Calls that touch the database clear lastError_, get the
 * connection from open() and run a cached statement whose first three parameters prepareKeyed
 * binds. A database exception ends as text in lastError_ beside a false, empty or nullopt result.
 * Saving parses the format first, so text that parseListFormat rejects does not reach the table.
 * Deleting a layout also deletes a choice that names it, and reading the choice joins the layouts,
 * so a choice without its layout reads as none.
 */
#include "framework/ui/formatstore.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/ui/listformat.h"

namespace fw::ui {

namespace {

// NAME is part of this key, so one list can hold many layouts, and saving again under the same
// name replaces that row.
constexpr const char* kCreateLayouts =
    "CREATE TABLE IF NOT EXISTS LIST_LAYOUTS ("
    "APP TEXT NOT NULL, PROCEDURE_NAME TEXT NOT NULL, SORT_ORDER INTEGER NOT NULL, NAME TEXT NOT NULL, "
    "FORMAT TEXT NOT NULL, PRIMARY KEY (APP, PROCEDURE_NAME, SORT_ORDER, NAME))";
// NAME is left out of this key: a list has at most one row here, and choosing another layout
// replaces it.
constexpr const char* kCreateCurrent =
    "CREATE TABLE IF NOT EXISTS LIST_CURRENT ("
    "APP TEXT NOT NULL, PROCEDURE_NAME TEXT NOT NULL, SORT_ORDER INTEGER NOT NULL, NAME TEXT NOT NULL, "
    "PRIMARY KEY (APP, PROCEDURE_NAME, SORT_ORDER))";

// Picks the rows of one list. Its ?1 to ?3 must stay the numbers prepareKeyed binds, so a
// statement's own parameters start at ?4.
constexpr const char* kKey = "APP = ?1 AND PROCEDURE_NAME = ?2 AND SORT_ORDER = ?3";
// Compared with SQLite's LENGTH of the stored text in load(): 65536 is still read, 65537 is
// refused.
constexpr std::size_t kLargestLayout = 64 * 1024;

// Kept by the store's connection: a list asks for its layouts after every page it shows.
CachedStatement prepareKeyed(Database& db, const std::string& sql, const std::string& app, const std::string& procedure,
                             int sortOrder) {
  // Only the key is bound here. A statement with ?4 or ?5 needs those bound by the caller before
  // its first step().
  CachedStatement st = db.cached(sql);
  st->bind(1, Value(app));
  st->bind(2, Value(procedure));
  st->bind(3, Value(static_cast<std::int64_t>(sortOrder)));
  return st;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

ListFormatStore::ListFormatStore(std::string path) : path_(std::move(path)) {
  // ":memory:" is SQLite's name for a database without a file, so it must not be turned into a
  // path. When absolute() reports an error, the path stays as given.
  if (!path_.empty() && path_ != ":memory:") {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path_, ec);
    if (!ec) path_ = abs.string();
  }
}

// Defined here because unique_ptr needs the complete Database type to delete it, and the header
// only declares that class.
ListFormatStore::~ListFormatStore() = default;

// Returns the connection, made on the first call, or null with the reason in lastError_. The store
// keeps ownership of it.
Database* ListFormatStore::open() {
  if (db_) return db_.get();
  try {
    auto db = openSqlite(path_);
    if (!db) throw std::runtime_error("veza nije uspostavljena");
    db->exec(kCreateLayouts);
    db->exec(kCreateCurrent);
    // Stored only once both tables exist: a failed attempt leaves db_ null, so the next call tries
    // again from the start.
    db_ = std::move(db);
  } catch (const std::exception& e) {
    lastError_ = "Datoteka izgleda lista " + inQuotes(path_) + " ne može da se otvori ni napravi: " + e.what();
  } catch (...) {
    lastError_ = "Datoteka izgleda lista " + inQuotes(path_) + " ne može da se otvori ni napravi.";
  }
  return db_.get();
}

std::vector<std::string> ListFormatStore::names(const std::string& app, const std::string& procedure,
                                                int sortOrder) {
  lastError_.clear();
  std::vector<std::string> out;
  Database* db = open();
  if (!db) return out;
  try {
    // NOCASE sorts without regard to ASCII case; the second NAME settles ties, so "ABC" comes
    // before "abc" on each reading.
    auto st = prepareKeyed(*db,
                           std::string("SELECT NAME FROM LIST_LAYOUTS WHERE ") + kKey +
                               " ORDER BY NAME COLLATE NOCASE, NAME",
                           app, procedure, sortOrder);
    while (st->step()) out.push_back(toText(st->column(0)));
  } catch (const std::exception& e) {
    lastError_ = std::string("Spisak izgleda lista ne može da se pročita: ") + e.what();
    // Names read before the failure are dropped, so that part of a list is not taken for the
    // whole.
    out.clear();
  }
  return out;
}

std::optional<std::string> ListFormatStore::load(const std::string& app, const std::string& procedure,
                                                 int sortOrder, const std::string& name) {
  lastError_.clear();
  Database* db = open();
  if (!db) return std::nullopt;
  try {
    // A layout is a line of a few hundred characters: one longer than any list could use is not read.
    auto st = prepareKeyed(*db,
                           std::string("SELECT LENGTH(FORMAT), CASE WHEN LENGTH(FORMAT) <= ?5 THEN FORMAT END "
                                       "FROM LIST_LAYOUTS WHERE ") +
                               kKey + " AND NAME = ?4",
                           app, procedure, sortOrder);
    st->bind(4, Value(trim(name)));
    // Above this limit the CASE yields NULL instead of the text, while the first column still
    // carries the length, which is how the refusal below is told from a missing row.
    st->bind(5, Value(static_cast<std::int64_t>(kLargestLayout)));
    if (st->step()) {
      if (toInt(st->column(0)) > static_cast<std::int64_t>(kLargestLayout)) {
        lastError_ = "Izgled liste " + inQuotes(trim(name)) + " je duži od " + std::to_string(kLargestLayout / 1024) +
                     " KB, pa nije pročitan.";
        return std::nullopt;
      }
      return toText(st->column(1));
    }
  } catch (const std::exception& e) {
    lastError_ = "Izgled liste " + inQuotes(trim(name)) + " ne može da se pročita: " + e.what();
  }
  return std::nullopt;
}

bool ListFormatStore::save(const std::string& app, const std::string& procedure, int sortOrder,
                           const std::string& name, const std::string& formatString) {
  lastError_.clear();
  const std::string key = trim(name);
  if (key.empty()) {
    lastError_ = "Izgled liste mora imati naziv.";
    return false;
  }
  try {
    // Parsed only as a check: the result is dropped and the text is stored as it was given. The
    // check comes before open(), so a refused format does not touch the database.
    parseListFormat(formatString);
  } catch (const ListFormatError& e) {
    lastError_ = "Izgled liste " + inQuotes(key) + " nije sačuvan. " + e.what();
    return false;
  }
  Database* db = open();
  if (!db) return false;
  try {
    auto st = prepareKeyed(*db,
                           "INSERT OR REPLACE INTO LIST_LAYOUTS (APP, PROCEDURE_NAME, SORT_ORDER, NAME, FORMAT) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)",
                           app, procedure, sortOrder);
    st->bind(4, Value(key));
    st->bind(5, Value(formatString));
    st->step();
    return true;
  } catch (const std::exception& e) {
    lastError_ = "Izgled liste " + inQuotes(key) + " nije sačuvan: " + e.what();
    return false;
  }
}

// Deletes the layout and the choice that names it in one transaction, so neither deletion stays
// without the other. An unknown name is no exception: the transaction still commits, and the
// result is false with a text.
bool ListFormatStore::remove(const std::string& app, const std::string& procedure, int sortOrder,
                             const std::string& name) {
  lastError_.clear();
  const std::string key = trim(name);
  Database* db = open();
  if (!db) return false;
  bool inTransaction = false;
  try {
    db->begin();
    // Set only after begin() succeeded and reset after commit(), so the rollback at the end runs
    // only for a transaction that is really open.
    inTransaction = true;
    auto del = prepareKeyed(*db, std::string("DELETE FROM LIST_LAYOUTS WHERE ") + kKey + " AND NAME = ?4", app,
                            procedure, sortOrder);
    del->bind(4, Value(key));
    del->step();
    // Taken right after the first deletion, because the result depends on the layout's row and not
    // on whether it was in use.
    const bool found = del->changes() > 0;
    auto cur = prepareKeyed(*db, std::string("DELETE FROM LIST_CURRENT WHERE ") + kKey + " AND NAME = ?4", app,
                            procedure, sortOrder);
    cur->bind(4, Value(key));
    cur->step();
    db->commit();
    inTransaction = false;
    if (!found) lastError_ = "Izgled liste " + inQuotes(key) + " ne postoji.";
    return found;
  } catch (const std::exception& e) {
    lastError_ = "Izgled liste " + inQuotes(key) + " nije obrisan: " + e.what();
  }
  if (inTransaction) {
    try {
      db->rollback();
    } catch (const std::exception& e) {
      // Added to the text of the first failure, which stays in front as the cause.
      lastError_ += std::string(" Poništavanje nije uspelo: ") + e.what();
    }
  }
  return false;
}

std::optional<std::string> ListFormatStore::current(const std::string& app, const std::string& procedure,
                                                    int sortOrder) {
  lastError_.clear();
  Database* db = open();
  if (!db) return std::nullopt;
  try {
    // Only a layout that still exists counts as in use.
    auto st = prepareKeyed(*db,
                           "SELECT C.NAME FROM LIST_CURRENT C JOIN LIST_LAYOUTS L ON L.APP = C.APP AND "
                           "L.PROCEDURE_NAME = C.PROCEDURE_NAME AND L.SORT_ORDER = C.SORT_ORDER AND L.NAME = C.NAME "
                           "WHERE C.APP = ?1 AND C.PROCEDURE_NAME = ?2 AND C.SORT_ORDER = ?3",
                           app, procedure, sortOrder);
    if (st->step()) return toText(st->column(0));
  } catch (const std::exception& e) {
    lastError_ = std::string("Izgled liste u upotrebi ne može da se pročita: ") + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> ListFormatStore::currentFormat(const std::string& app, const std::string& procedure,
                                                          int sortOrder) {
  // When current() gives nothing, its lastError_ stands: empty for the default format, a text for
  // a failure. Otherwise load() clears it and sets its own.
  auto name = current(app, procedure, sortOrder);
  if (!name) return std::nullopt;
  return load(app, procedure, sortOrder, *name);
}

bool ListFormatStore::setCurrent(const std::string& app, const std::string& procedure, int sortOrder,
                                 const std::string& name) {
  lastError_.clear();
  const std::string key = trim(name);
  Database* db = open();
  if (!db) return false;
  try {
    // A blank name takes the choice away. This succeeds even when there was no row to delete,
    // since the default format is in use either way.
    if (key.empty()) {
      auto st = prepareKeyed(*db, std::string("DELETE FROM LIST_CURRENT WHERE ") + kKey, app, procedure, sortOrder);
      st->step();
      return true;
    }
    // The row is copied from LIST_LAYOUTS, so the check that the layout exists and the write are
    // one statement. For an unknown name the SELECT gives no row, nothing is inserted, and the
    // earlier choice stays.
    auto st = prepareKeyed(*db,
                           "INSERT OR REPLACE INTO LIST_CURRENT (APP, PROCEDURE_NAME, SORT_ORDER, NAME) "
                           "SELECT APP, PROCEDURE_NAME, SORT_ORDER, NAME FROM LIST_LAYOUTS WHERE " +
                               std::string(kKey) + " AND NAME = ?4",
                           app, procedure, sortOrder);
    st->bind(4, Value(key));
    st->step();
    if (st->changes() == 0) {
      lastError_ = "Izgled liste " + inQuotes(key) + " ne postoji.";
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    lastError_ = "Izgled liste " + inQuotes(key) + " ne može da se stavi u upotrebu: " + e.what();
    return false;
  }
}

}  // namespace fw::ui
