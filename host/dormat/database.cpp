/*
 * Opens, creates, checks and closes the books' database, and moves the firm's settings between it
 * and the globals. Each thread owns its own connection. Settings pass through open, which refuses
 * bad ones, and then attach, which prepares the schema, hands the connection to the framework and
 * loads the firm's settings. New SQLite books are built under a temporary name and connected under
 * their own name only once complete. On the way out, statements are released first, then the
 * framework's pointer is cleared, and the connection goes last.
 */
#include "host/dormat/database.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "framework/core/daynum.h"
#include "framework/core/filewriter.h"
#include "framework/core/text.h"
#include "framework/data/filemanager.h"
#include "framework/data/view.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace dormat {

namespace {
// Owns this thread's connection. The framework is given only the raw pointer, so that pointer has
// to be cleared before this one is reset.
thread_local std::unique_ptr<fw::Database> tDb;

// File managers of the framework find their related tables through the data module.
fw::FileManager* lookup(std::string_view table) { return fileManager(table); }
}  // namespace

// Each field's own default is the fallback of its fetch, so a missing key changes nothing. A bad
// lock wait does not throw here: it is kept in `problem`, and open refuses the settings with that
// text.
DbSettings DbSettings::fromIni(const fw::IniClass& ini) {
  DbSettings s;
  s.driver = ini.fetch(fw::keys::DbGroup, fw::keys::DbDriver, s.driver);
  s.file = ini.fetch(fw::keys::DbGroup, fw::keys::DbFile, s.file);
  s.connection = ini.fetch(fw::keys::DbGroup, fw::keys::DbConnection, s.connection);
  s.passwordVariable = ini.fetch(fw::keys::DbGroup, fw::keys::DbPasswordVariable, s.passwordVariable);
  s.dialect = ini.fetch(fw::keys::DbGroup, "Dialect", s.dialect);
  const std::string wait = ini.fetch(fw::keys::DbGroup, fw::keys::DbLockWait, "");
  if (!wait.empty()) {
    char* end = nullptr;
    const long seconds = std::strtol(wait.c_str(), &end, 10);
    // No digits at all leaves `end` at the start, and trailing text leaves it before the
    // terminator, so both "abc" and "30s" are refused. 0 and 3600 pass, 3601 does not.
    if (end == wait.c_str() || *end != 0 || seconds < 0 || seconds > 3600)
      s.problem = "Podešavanje " + std::string(fw::keys::DbLockWait) + "=" + wait +
                  " u grupi [Database] nije ispravno: to je broj sekundi od 0 do 3600.";
    else
      s.lockWaitSeconds = static_cast<int>(seconds);
  }
  return s;
}

bool DbSettings::toIni(fw::IniClass& ini) const {
  bool ok = ini.update(fw::keys::DbGroup, fw::keys::DbDriver, driver);
  // The update stands before `&& ok` so that it runs even after an earlier one failed. The other
  // way round, the first failure would skip all the remaining keys.
  ok = ini.update(fw::keys::DbGroup, fw::keys::DbFile, file) && ok;
  ok = ini.update(fw::keys::DbGroup, fw::keys::DbConnection, connection) && ok;
  ok = ini.update(fw::keys::DbGroup, fw::keys::DbPasswordVariable, passwordVariable) && ok;
  ok = ini.update(fw::keys::DbGroup, "Dialect", dialect) && ok;
  return ok;
}

// The old connection goes first, and the new one is stored only after its schema is prepared: if
// prepare throws, `db` is destroyed here and the thread is left with no connection. The firm's
// settings come last because they are read through the thread's database.
void attach(std::unique_ptr<fw::Database> db) {
  fw::setFileManagerLookup(&lookup);
  disconnect();
  schema().prepare(*db);
  tDb = std::move(db);
  fw::setThreadDatabase(tDb.get());
  loadFirmSettings();
}

namespace {
// Only A-Z change, byte for byte, so the length stays the same and the bytes of other UTF-8
// characters are left alone.
std::string lowerAscii(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Whether a connection string carries a password ("PWD=" or "Password="); braced values are skipped.
bool hasPasswordAttribute(const std::string& connection) {
  const std::string lower = lowerAscii(connection);
  for (std::size_t at = 0; at < lower.size();) {
    // An equals sign belongs to this attribute only when it comes before the next semicolon. In
    // "DSN=x;PWD=y" the first round reads the key "dsn" and moves `at` to 6, and the second reads
    // "pwd" and returns true.
    std::size_t eq = lower.find('=', at), semi = lower.find(';', at);
    if (eq != std::string::npos && (semi == std::string::npos || eq < semi)) {
      const std::string key = fw::trim(lower.substr(at, eq - at));
      if (key == "pwd" || key == "password") return true;
      std::size_t v = eq + 1;
      while (v < lower.size() && lower[v] == ' ') ++v;
      // A braced value may itself hold semicolons and text like "PWD=", as in "DRIVER={a;PWD=b}",
      // which must not count as an attribute. A doubled "}}" is a brace within the value, so the
      // scan goes on past it. The semicolon is then searched for again from the end of the value.
      if (v < lower.size() && lower[v] == '{') {
        for (++v; v < lower.size(); ++v) {
          if (lower[v] != '}') continue;
          if (v + 1 < lower.size() && lower[v + 1] == '}') ++v;
          else break;
        }
      }
      semi = lower.find(';', v);
    }
    if (semi == std::string::npos) break;
    at = semi + 1;
  }
  return false;
}

// The parts of a connection string a message may show: never a password or a user's secret.
std::string shownConnection(const std::string& connection) {
  std::string out;
  std::size_t from = 0;
  while (from < connection.size()) {
    // Without a further semicolon, find gives npos and the minimum makes the end of the string the
    // end of the last part.
    const std::size_t end = std::min(connection.find(';', from), connection.size());
    const std::string part = connection.substr(from, end - from);
    const std::string key = fw::upper(fw::trim(part.substr(0, part.find('='))));
    // The list names what may be shown, so an attribute it does not know is left out:
    // "DSN=books;UID=u;PORT=5432" becomes "DSN=books;PORT=5432".
    if (key == "DSN" || key == "DRIVER" || key == "SERVER" || key == "PORT" || key == "DATABASE")
      out += (out.empty() ? "" : ";") + fw::trim(part);
    from = end + 1;
  }
  return out;
}

// Opens the books' database; books that must exist and do not are refused with nothing made.
std::unique_ptr<fw::Database> open(const DbSettings& s, Books books) {
  // A problem found while reading the settings surfaces here, before any driver is touched.
  if (!s.problem.empty()) throw fw::DbError(0, "", s.problem);
  const bool mustExist = books == Books::MustExist;
  if (s.driver == "odbc") {
    if (s.connection.empty()) throw fw::DbError(0, "", "Nije zadat ODBC niz za vezu sa bazom podataka.");
    // The password lives in the environment only: a settings file is no place for it.
    if (hasPasswordAttribute(s.connection))
      throw fw::DbError(0, "", "ODBC niz za vezu ne sme da sadrži lozinku (PWD): lozinka se zadaje u promenljivoj "
                               "okruženja " + (s.passwordVariable.empty() ? std::string("KNJIGE_DB_PASSWORD") : s.passwordVariable) + ".");
    std::string connection = s.connection;
    // The SQLite driver would make the file it is pointed to; a server only opens what it has.
    if (mustExist && s.dialect == "sqlite" && fw::upper(connection).find("NOCREAT=") == std::string::npos)
      connection += (connection.empty() || connection.back() == ';' ? "" : ";") + std::string("NoCreat=1");
    // Read at each connection (also after the server dropped one), never kept.
    fw::PasswordSource password = [variable = s.passwordVariable]() -> std::string {
      // A variable that is unnamed or not set gives an empty password rather than an error, so a
      // source that needs none still connects.
      const char* pw = variable.empty() ? nullptr : std::getenv(variable.c_str());
      return pw ? pw : "";
    };
    std::unique_ptr<fw::Database> db;
    try {
      db = fw::openOdbc(connection, std::move(password), s.dialect);
    } catch (const fw::DbError& e) {
      // The two strings differ only when NoCreat=1 was appended above, that is, for an SQLite
      // source that must exist. Only then is the failure reported as a missing database; every
      // other error goes on unchanged.
      if (!mustExist || connection == s.connection) throw;
      throw fw::NoDatabaseError("Baza izvora podataka „" + shownConnection(s.connection) +
                                "“ ne postoji ili ne može da se otvori: " + e.what());
    }
    // Reaching a database is not enough when the books must exist: a stored version of 0 means it
    // holds none. For SQLite files, requiredTable below asks for the same version table.
    if (mustExist && fw::Schema::storedVersion(*db) == 0)
      throw fw::NoDatabaseError("U bazi " + db->description() + " nema knjiga ovog programa (nema tabele " +
                                fw::Schema::versionTable() + ").");
    return db;
  }
  // An empty driver name means SQLite, here as in checkConnection; the two tests have to agree.
  if (s.driver == "sqlite" || s.driver.empty()) {
    fw::SqliteOptions o;
    o.create = !mustExist;
    if (mustExist) o.requiredTable = fw::Schema::versionTable();
    o.waitMs = s.lockWaitSeconds * 1000;
    return fw::openSqlite(s.file, o);
  }
  throw fw::DbError(0, "", "Nepoznat upravljački program baze podataka: „" + s.driver + "“.");
}
}  // namespace

namespace {
// The settings of this thread's last successful connect. A bare attach does not change them, so
// the temporary path used by createBooks never shows up here, and disconnect does not clear them.
thread_local DbSettings tConnected;
}

// open runs before attach drops the old connection, so settings that cannot be opened leave the
// current connection and its settings in place.
void connect(const DbSettings& s, Books books) {
  attach(open(s, books));
  tConnected = s;
}

const DbSettings& connectedSettings() { return tConnected; }

// With ODBC there is no file to build aside, so `fill` runs directly on the connected database.
// With SQLite the books are made at the writer's temporary path and take their real name only
// after `fill` and a successful close. `fill` finds the new books through the thread's database,
// which attach has set by then.
void createBooks(const DbSettings& s, const std::function<void()>& fill) {
  if (s.driver == "odbc") {
    connect(s, Books::Create);
    fill();
    return;
  }
  // The writer takes away what a run killed halfway left beside the name.
  fw::FileWriter whole(s.file, {.ownerOnly = true, .newOnly = true});
  if (!whole.open()) throw fw::DbError(0, "", whole.error());
  DbSettings made = s;
  made.file = whole.temporaryPath();
  try {
    attach(open(made, Books::Create));
    fill();
    std::string error;
    // The connection must be closed before the commit below, so that everything written is in the
    // file that takes the final name. A failed close is thrown and abandons the new books.
    if (!close(error)) throw fw::DbError(0, "", error);
  } catch (...) {
    // Lets go of the temporary file before the writer removes it.
    disconnect();
    throw;  // the writer takes the half-made books away
  }
  if (!whole.commit()) throw fw::DbError(0, "", whole.error());
  // The connection made above was to the temporary name, so the books are opened again under their
  // own, and `s` rather than `made` is remembered as connected.
  connect(s, Books::MustExist);
}

// Uses a connection of its own and leaves the thread's one alone. Books::Create keeps open from
// refusing a database without books, which then gives false; one that cannot be opened still
// throws.
bool holdsBooks(const DbSettings& s) {
  auto db = open(s, Books::Create);
  return fw::Schema::storedVersion(*db) > 0;
}

ConnectionCheck checkConnection(const DbSettings& s) {
  ConnectionCheck c;
  struct stat st;
  // Asked before opening, so that a missing file gets its own explanation instead of an error.
  // Only SQLite settings name a file that can be looked for this way.
  if ((s.driver == "sqlite" || s.driver.empty()) && !s.file.empty() && ::stat(s.file.c_str(), &st) != 0) {
    c.text = "Datoteka knjiga „" + s.file + "“ ne postoji: program je pravi, sa praznim knjigama, pri prvom pokretanju "
             "sa ovim podešavanjima.";
    return c;
  }
  try {
    auto db = open(s, Books::MustExist);
    c.reached = true;
    const int version = fw::Schema::storedVersion(*db);
    c.text = "Veza je uspostavljena: " + db->description() + " sadrži knjige (verzija " + std::to_string(version);
    if (version > kSchemaVersion)
      c.text += "), novije od ovog programa (" + std::to_string(kSchemaVersion) + "): potreban je noviji program.";
    else if (version < kSchemaVersion)
      c.text += "), starije od ovog programa: biće nadograđene pri prvom otvaranju.";
    else
      c.text += ").";
    db->close();
  } catch (const fw::NoDatabaseError& e) {
    // This handler has to stand before the one for std::exception, which would otherwise report a
    // missing set of books as a failed connection.
    c.text = std::string("Baza je dostupna, ali u njoj još nema knjiga: ") + e.what() +
             " Knjige se prave pri prvom pokretanju sa ovim podešavanjima.";
    c.reached = true;
  } catch (const std::exception& e) {
    c.text = std::string("Veza nije uspostavljena: ") + e.what();
  }
  return c;
}

// Comparing rfind from position 0 with 0 tests the beginning only. Case and outer blanks do not
// matter, so " dsn=books" is a connection string, while a path with "DSN=" further in is a file.
bool isConnectionString(const std::string& value) {
  const std::string t = fw::upper(fw::trim(value));
  return t.rfind("DRIVER=", 0) == 0 || t.rfind("DSN=", 0) == 0 || t.rfind("FILEDSN=", 0) == 0;
}

void useDatabaseOption(DbSettings& s, const std::string& value) {
  if (!isConnectionString(value)) {
    s.driver = "sqlite";
    s.file = value;
    return;
  }
  s.driver = "odbc";
  s.connection = value;
  // The driver's name tells the dialect where it can; a data source name keeps the settings' one.
  const std::string t = fw::upper(value);
  // The whole string is searched and the first match wins. With no match the dialect stays as it
  // was.
  if (t.find("POSTGRES") != std::string::npos || t.find("PSQLODBC") != std::string::npos) s.dialect = "postgresql";
  else if (t.find("SQLITE") != std::string::npos) s.dialect = "sqlite";
  else if (t.find("FREETDS") != std::string::npos || t.find("SQL SERVER") != std::string::npos) s.dialect = "sqlserver";
}

// Closes the thread's connection and reports a failure instead of throwing it. The connection is
// moved out of tDb first, so connected() is false afterwards even when closing fails. With nothing
// open it returns true, and `error` is written only on failure.
bool close(std::string& error) {
  if (!tDb) return true;
  releaseStatements();
  fw::setThreadDatabase(nullptr);
  std::unique_ptr<fw::Database> db = std::move(tDb);
  try {
    db->close();
  } catch (const fw::DbError& e) {
    error = std::string("Baza nije zatvorena uredno: ") + e.what() +
            ". Upisani podaci su sačuvani u dnevniku baze i biće preneti u nju pri sledećem otvaranju.";
    return false;
  }
  return true;
}

// Drops the connection without reporting how it went, for cleanup and for replacing it; does no
// harm when none is open. Code that must know whether the close succeeded calls close instead.
void disconnect() {
  releaseStatements();
  fw::setThreadDatabase(nullptr);
  tDb.reset();
}

bool connected() { return tDb != nullptr; }

fw::Database& database() { return fw::threadDatabase(); }

namespace {
// One setting of the firm: its key in POSTAVKE, how the stored text goes into the globals, and how
// it becomes text again. What `save` writes must be something `load` accepts.
struct FirmSetting {
  const char* key;
  void (*load)(Globals&, const std::string&);
  std::string (*save)(const Globals&);
};

// A setting no form writes: what it should have been, for the refusal.
struct BadSetting {
  std::string should;
};

// A whole number from `low` to `high` as the firm form writes it; empty: none (0).
std::int32_t number(const std::string& s, std::int64_t low, std::int64_t high, const char* what) {
  // The range is checked on the 64-bit value, before it is narrowed. With the bounds of a year,
  // "2024" gives 2024, "24" is refused, and blank text gives 0 although 0 lies outside the range.
  if (fw::trim(s).empty()) return 0;
  const auto n = fw::numberInText(s);
  const bool whole = n && std::holds_alternative<std::int64_t>(*n);
  if (!whole || std::get<std::int64_t>(*n) < low || std::get<std::int64_t>(*n) > high)
    throw BadSetting{std::string(what) + " (ceo broj od " + std::to_string(low) + " do " + std::to_string(high) + ")"};
  return static_cast<std::int32_t>(std::get<std::int64_t>(*n));
}
std::int32_t year(const std::string& s) { return number(s, 1900, 2100, "radna godina"); }
std::int32_t dayNumber(const std::string& s) {
  return number(s, 0, fw::TableBuilder<PostavkeRecord>::kLastDay, "datum kao broj dana");
}

// Loading and saving both walk this table, so a new setting needs only a row here. The keys are
// what the books store: a renamed one no longer finds its old value. An empty ROK_ZADUZENJA means
// 8 days, while a stored "0" stays 0.
const FirmSetting kFirm[] = {
    {"NAZIVFIRME", [](Globals& g, const std::string& v) { g.NAZIVFIRME = v; }, [](const Globals& g) { return g.NAZIVFIRME.str(); }},
    {"ADRESA", [](Globals& g, const std::string& v) { g.ADRESA = v; }, [](const Globals& g) { return g.ADRESA.str(); }},
    {"MESTO", [](Globals& g, const std::string& v) { g.MESTO = v; }, [](const Globals& g) { return g.MESTO.str(); }},
    {"PIB", [](Globals& g, const std::string& v) { g.PIB = v; }, [](const Globals& g) { return g.PIB.str(); }},
    {"MB", [](Globals& g, const std::string& v) { g.MB = v; }, [](const Globals& g) { return g.MB.str(); }},
    {"RAD_GOD", [](Globals& g, const std::string& v) { g.RAD_GOD = year(v); }, [](const Globals& g) { return std::to_string(g.RAD_GOD); }},
    {"ODDATUMA", [](Globals& g, const std::string& v) { g.ODDATUMA = dayNumber(v); }, [](const Globals& g) { return std::to_string(g.ODDATUMA); }},
    {"DODATUMA", [](Globals& g, const std::string& v) { g.DODATUMA = dayNumber(v); }, [](const Globals& g) { return std::to_string(g.DODATUMA); }},
    {"OP_SISTEM", [](Globals& g, const std::string& v) { g.OP_SISTEM = v; }, [](const Globals& g) { return g.OP_SISTEM.str(); }},
    {"ROK_ZADUZENJA",
     [](Globals& g, const std::string& v) { g.ROK_ZADUZENJA = fw::trim(v).empty() ? 8 : number(v, 0, 365, "broj dana od 0 do 365"); },
     [](const Globals& g) { return std::to_string(g.ROK_ZADUZENJA); }},
};
}  // namespace

void loadFirmSettings() {
  Globals& g = G();
  // Read as every value of the books is read; a value no form writes is refused, never shown as
  // this year or as no date.
  fw::View v(POSTAVKE_FM());
  PostavkeRecord r;
  // Rows are matched by key, so their order does not matter and a key not in kFirm is passed over.
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    const std::string k = r.KLJUC.str(), value = r.VREDNOST.str();
    for (const auto& f : kFirm) {
      if (k != f.key) continue;
      try {
        f.load(g, value);
      } catch (const BadSetting& bad) {
        // BadSetting knows only what was expected; the key and the stored value are added here,
        // where both are at hand.
        throw fw::DbError(0, "", "Podešavanje firme " + k + " u knjigama nije ispravno: „" + fw::printable(value) +
                                     "“ nije " + bad.should + ". Knjige nisu otvorene.");
      }
    }
    return true;
  });
  // 0 means the books gave no year. It is replaced before the next line so that the framework gets
  // a real year.
  if (g.RAD_GOD == 0) g.RAD_GOD = fw::yearOf(fw::today());
  fw::setWorkingYear(g.RAD_GOD);  // typed two-digit years are read near the books' year
}

// Deleting and then inserting replaces a row whether or not it was there, with plain SQL that
// needs no dialect's own upsert. All the settings share one transaction, so a failure halfway
// never reaches the commit and no mix of old and new values is committed.
void saveFirmSettings() {
  const Globals& g = G();
  if (g.RAD_GOD > 0) fw::setWorkingYear(g.RAD_GOD);
  fw::Database& db = database();
  fw::Transaction tx(db);
  for (const auto& f : kFirm) {
    fw::execute(db, "DELETE FROM POSTAVKE WHERE KLJUC=?", {std::string(f.key)});
    fw::execute(db, "INSERT INTO POSTAVKE (KLJUC, VREDNOST) VALUES (?, ?)", {std::string(f.key), f.save(g)});
  }
  tx.commit();
}

}  // namespace dormat
