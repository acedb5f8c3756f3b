// The connection of the books: where the database is, opening it for this thread, and the firm's
// settings that live in it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/core/settings.h"
#include "framework/data/database.h"

namespace dormat {

struct DbSettings {
  std::string driver = "sqlite";  // "sqlite" or "odbc"
  std::string file = "knjige.db"; // SQLite file
  std::string connection;         // ODBC connection string, without the password
  std::string passwordVariable = "KNJIGE_DB_PASSWORD";  // environment variable that holds the password
  std::string dialect = "sqlserver";  // dialect of the ODBC database: "sqlserver", "postgresql" or "sqlite"
  int lockWaitSeconds = 5;  // how long work waits for books another program is writing to
  std::string problem;      // a setting that could not be read: connect() refuses with it

  // Read from and written to the host's settings file (group "Database"); the password never is.
  static DbSettings fromIni(const fw::IniClass& ini);
  bool toIni(fw::IniClass& ini) const;
};

// Whether connect() may make new books.
enum class Books {
  Create,     // a missing database becomes new, empty books (the demo, the first start)
  MustExist,  // a missing or empty file, or a database without the books' tables, is refused
};

// Opens the database for the calling thread, creating or upgrading its tables, and loads the firm's
// settings into the globals. Throws fw::DbError or fw::SchemaError with a Serbian message, and
// fw::NoDatabaseError (nothing made or changed) for books that must exist and do not.
void connect(const DbSettings& settings, Books books = Books::Create);
// The settings this thread last connected with (to close the books and open them again).
const DbSettings& connectedSettings();
// Makes new books and fills them through `fill` on their connection, then connects to them as
// connect() does. Books in a file are made whole beside it under a temporary name and take its
// name only once filled, readable by their owner alone: a program stopped halfway leaves nothing
// in the way of the next try (whose start removes what it left), and a file that exists, also
// one made meanwhile, is never replaced. A server's books are filled on the server itself.
// Throws as connect() does, and what `fill` throws; the books are not made then.
void createBooks(const DbSettings& settings, const std::function<void()>& fill);
// Whether the database already holds books (a schema version), for commands that make new ones.
bool holdsBooks(const DbSettings& settings);
// A trial connection with these settings, made and dropped at once, nothing made or changed in
// the database: what it found, as the user reads it (books of which version, a database without
// books, a refusal with its reason). `reached` is whether the database answered at all.
struct ConnectionCheck {
  bool reached = false;
  std::string text;
};
ConnectionCheck checkConnection(const DbSettings& settings);
// The books named on the command line: an ODBC connection string ("Driver=...;..." or "DSN=...")
// or else a SQLite file. A connection string takes its dialect from the driver's name where that
// tells it (PostgreSQL, SQLite, FreeTDS or SQL Server); a data source name keeps the settings' one.
bool isConnectionString(const std::string& value);
void useDatabaseOption(DbSettings& settings, const std::string& value);
// Ends the connection, the database's log written into the database. False, with the reason in
// `error`, when that fails; what was committed stays in the log for the next start.
bool close(std::string& error);
// Uses an already open database for the calling thread (tests, tools); prepares its schema.
void attach(std::unique_ptr<fw::Database> db);
void disconnect();
bool connected();
fw::Database& database();

// The firm's settings in the POSTAVKE table <-> the globals.
void loadFirmSettings();
void saveFirmSettings();

}  // namespace dormat
