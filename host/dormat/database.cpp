#include "host/dormat/database.h"

#include <cstdlib>

#include "framework/core/daynum.h"
#include "framework/core/text.h"
#include "framework/data/filemanager.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace dormat {

namespace {
thread_local std::unique_ptr<fw::Database> tDb;

// File managers of the framework find their related tables through the data module.
fw::FileManager* lookup(std::string_view table) { return fileManager(table); }
}  // namespace

DbSettings DbSettings::fromIni(const fw::IniClass& ini) {
  DbSettings s;
  s.driver = ini.fetch(fw::keys::DbGroup, fw::keys::DbDriver, s.driver);
  s.file = ini.fetch(fw::keys::DbGroup, fw::keys::DbFile, s.file);
  s.connection = ini.fetch(fw::keys::DbGroup, fw::keys::DbConnection, s.connection);
  s.passwordVariable = ini.fetch(fw::keys::DbGroup, fw::keys::DbPasswordVariable, s.passwordVariable);
  s.dialect = ini.fetch(fw::keys::DbGroup, "Dialect", s.dialect);
  return s;
}

bool DbSettings::toIni(fw::IniClass& ini) const {
  bool ok = ini.update(fw::keys::DbGroup, fw::keys::DbDriver, driver);
  ok = ini.update(fw::keys::DbGroup, fw::keys::DbFile, file) && ok;
  ok = ini.update(fw::keys::DbGroup, fw::keys::DbConnection, connection) && ok;
  ok = ini.update(fw::keys::DbGroup, fw::keys::DbPasswordVariable, passwordVariable) && ok;
  ok = ini.update(fw::keys::DbGroup, "Dialect", dialect) && ok;
  return ok;
}

void attach(std::unique_ptr<fw::Database> db) {
  fw::setFileManagerLookup(&lookup);
  disconnect();
  schema().prepare(*db);
  tDb = std::move(db);
  fw::setThreadDatabase(tDb.get());
  loadFirmSettings();
}

namespace {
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
    std::size_t eq = lower.find('=', at), semi = lower.find(';', at);
    if (eq != std::string::npos && (semi == std::string::npos || eq < semi)) {
      const std::string key = fw::trim(lower.substr(at, eq - at));
      if (key == "pwd" || key == "password") return true;
      std::size_t v = eq + 1;
      while (v < lower.size() && lower[v] == ' ') ++v;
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

std::unique_ptr<fw::Database> open(const DbSettings& s) {
  if (s.driver == "odbc") {
    if (s.connection.empty()) throw fw::DbError(0, "", "Nije zadat ODBC niz za vezu sa bazom podataka.");
    // The password lives in the environment only: a settings file is no place for it.
    if (hasPasswordAttribute(s.connection))
      throw fw::DbError(0, "", "ODBC niz za vezu ne sme da sadrži lozinku (PWD): lozinka se zadaje u promenljivoj "
                               "okruženja " + (s.passwordVariable.empty() ? std::string("KNJIGE_DB_PASSWORD") : s.passwordVariable) + ".");
    // Read at each connection (also after the server dropped one), never kept.
    fw::PasswordSource password = [variable = s.passwordVariable]() -> std::string {
      const char* pw = variable.empty() ? nullptr : std::getenv(variable.c_str());
      return pw ? pw : "";
    };
    return fw::openOdbc(s.connection, std::move(password), s.dialect);
  }
  if (s.driver == "sqlite" || s.driver.empty()) return fw::openSqlite(s.file);
  throw fw::DbError(0, "", "Nepoznat upravljački program baze podataka: „" + s.driver + "“.");
}
}  // namespace

void connect(const DbSettings& s) { attach(open(s)); }

bool holdsBooks(const DbSettings& s) {
  auto db = open(s);
  return fw::Schema::storedVersion(*db) > 0;
}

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
  if (t.find("POSTGRES") != std::string::npos || t.find("PSQLODBC") != std::string::npos) s.dialect = "postgresql";
  else if (t.find("SQLITE") != std::string::npos) s.dialect = "sqlite";
  else if (t.find("FREETDS") != std::string::npos || t.find("SQL SERVER") != std::string::npos) s.dialect = "sqlserver";
}

void disconnect() {
  releaseStatements();
  fw::setThreadDatabase(nullptr);
  tDb.reset();
}

bool connected() { return tDb != nullptr; }

fw::Database& database() { return fw::threadDatabase(); }

namespace {
struct FirmSetting {
  const char* key;
  void (*load)(Globals&, const std::string&);
  std::string (*save)(const Globals&);
};

std::int32_t number(const std::string& s) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  return end && *end == 0 ? static_cast<std::int32_t>(v) : 0;
}

const FirmSetting kFirm[] = {
    {"NAZIVFIRME", [](Globals& g, const std::string& v) { g.NAZIVFIRME = v; }, [](const Globals& g) { return g.NAZIVFIRME.str(); }},
    {"ADRESA", [](Globals& g, const std::string& v) { g.ADRESA = v; }, [](const Globals& g) { return g.ADRESA.str(); }},
    {"MESTO", [](Globals& g, const std::string& v) { g.MESTO = v; }, [](const Globals& g) { return g.MESTO.str(); }},
    {"RAD_GOD", [](Globals& g, const std::string& v) { g.RAD_GOD = number(v); }, [](const Globals& g) { return std::to_string(g.RAD_GOD); }},
    {"ODDATUMA", [](Globals& g, const std::string& v) { g.ODDATUMA = number(v); }, [](const Globals& g) { return std::to_string(g.ODDATUMA); }},
    {"DODATUMA", [](Globals& g, const std::string& v) { g.DODATUMA = number(v); }, [](const Globals& g) { return std::to_string(g.DODATUMA); }},
    {"OP_SISTEM", [](Globals& g, const std::string& v) { g.OP_SISTEM = v; }, [](const Globals& g) { return g.OP_SISTEM.str(); }},
};
}  // namespace

void loadFirmSettings() {
  Globals& g = G();
  fw::Database& db = database();
  auto st = db.prepare("SELECT KLJUC, VREDNOST FROM POSTAVKE");
  while (st->step()) {
    std::string k = fw::toText(st->column(0)), v = fw::toText(st->column(1));
    for (const auto& f : kFirm)
      if (k == f.key) f.load(g, v);
  }
  if (g.RAD_GOD == 0) g.RAD_GOD = fw::yearOf(fw::today());
  fw::setWorkingYear(g.RAD_GOD);  // typed two-digit years are read near the books' year
}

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
