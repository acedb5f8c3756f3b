#include "host/dormat/database.h"

#include <cstdlib>

#include "framework/core/daynum.h"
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

void connect(const DbSettings& s) {
  if (s.driver == "odbc") {
    if (s.connection.empty()) throw fw::DbError(0, "", "Nije zadat ODBC niz za vezu sa bazom podataka.");
    const char* pw = s.passwordVariable.empty() ? nullptr : std::getenv(s.passwordVariable.c_str());
    attach(fw::openOdbc(s.connection, pw ? pw : "", s.dialect));
  } else if (s.driver == "sqlite" || s.driver.empty()) {
    attach(fw::openSqlite(s.file));
  } else {
    throw fw::DbError(0, "", "Nepoznat upravljački program baze podataka: „" + s.driver + "“.");
  }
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
