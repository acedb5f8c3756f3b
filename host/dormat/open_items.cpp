// The open-item statements of SQL Server, SQLite and PostgreSQL side by side, and the scratch tables
// they fill. SQL Server receives them as they have always been written; SQLite and PostgreSQL do
// the same work in their own dialect (UPDATE ... FROM with the target first, LIMIT for TOP, || for
// +, temporary tables without '#'). Within one link the earliest posting is the first by date:
// SQLite orders by "+S.DATUM", so it finds the link's postings by their link instead of walking all
// of the partner's postings in date order for every document.
#include "host/dormat/open_items.h"

#include <cctype>
#include <cstdio>
#include <random>

#include "framework/core/daynum.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/dialect.h"
#include "framework/data/schema.h"
#include "host/dormat/globals.h"

namespace dormat {

namespace {

// A link the ledger's import made for a document too long for it: "U", five digits, "U", two digits.
constexpr const char* kOwnLink = "SUBSTRING(O.VEZA,1,1)='U' AND SUBSTRING(O.VEZA,7,1)='U'";

class SqlServerOpenItems final : public OpenItemsSql {
 public:
  std::string balance(const std::string& stanja) const override {
    return "INSERT INTO " + stanja +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,N.NAZIV1,SUM(S.DUGUJE),SUM(S.POTRAZUJE),SUM(S.DUGUJE-S.POTRAZUJE) "
           "FROM SKPROMET AS S JOIN NAZIVI AS N ON N.ANALITIKA=S.ANALITIKA WHERE S.SINTETIKA=? AND S.ANALITIKA=? "
           "GROUP BY S.SINTETIKA,S.ANALITIKA,N.NAZIV1";
  }
  std::string documents(const std::string& ostavke, OpenItemsScope scope) const override {
    return "INSERT INTO " + ostavke +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,'O',S.VRSTAVEZE,S.VEZA,MIN(S.DATUM),MAX(S.VALUTA),0,"
           "CAST(SUBSTRING(S.VEZA,2,5)+'/'+SUBSTRING(S.VEZA,7,3) AS NVARCHAR(15)),'X',0E2,0E2,0,0,"
           "SUM(S.DUGUJE),SUM(S.POTRAZUJE),'BRRAC' FROM SKPROMET AS S WHERE S.SINTETIKA=? " +
           std::string(scope == OpenItemsScope::Partner ? "AND S.ANALITIKA=? " : "") +
           "GROUP BY S.SINTETIKA,S.ANALITIKA,S.VRSTAVEZE,S.VEZA";
  }
  std::vector<std::string> documentUpdates(const std::string& o) const override {
    return {
        "UPDATE " + o + " " + "SET IZNOS_R=POTRAZUJE " + "WHERE SUBSTRING(SINTETIKA,1,1)='4'",
        "UPDATE " + o + " " + "SET IZNOS_R=DUGUJE " + "WHERE SUBSTRING(SINTETIKA,1,1)<>'4'",
        "UPDATE O SET OPIS=(SELECT TOP(1) S.OPIS FROM SKPROMET AS S WHERE O.VRSTAVEZE=S.VRSTAVEZE AND O.VEZA=S.VEZA AND "
        "S.SINTETIKA=O.SINTETIKA AND S.ANALITIKA=O.ANALITIKA AND S.DUGPOT = 'P' ORDER BY "
        "S.SINTETIKA,S.ANALITIKA,S.VRSTAVEZE,S.VEZA,S.DATUM) FROM " + o + " AS O " + "WHERE SUBSTRING(O.SINTETIKA,1,1)='4'",
        "UPDATE O SET OPIS=(SELECT TOP(1) S.OPIS FROM SKPROMET AS S WHERE O.VRSTAVEZE=S.VRSTAVEZE AND O.VEZA=S.VEZA AND "
        "S.SINTETIKA=O.SINTETIKA AND S.ANALITIKA=O.ANALITIKA AND S.DUGPOT = 'D' ORDER BY "
        "S.SINTETIKA,S.ANALITIKA,S.VRSTAVEZE,S.VEZA,S.DATUM) FROM " + o + " AS O " + "WHERE SUBSTRING(O.SINTETIKA,1,1)<>'4'",
        "UPDATE O SET O.BRRACUNA=U.BROJ_RN_DOB FROM " + o + " AS O " +
            "JOIN ULKALKUL AS U ON (U.MAGACIN=SUBSTRING(O.VEZA,7,3) AND U.VRSTAKNJIZ='U' AND U.BROJ=SUBSTRING(O.VEZA,2,5)) " +
            "WHERE SUBSTRING(O.SINTETIKA,1,1)='4' AND SUBSTRING(O.VEZA,1,1)<>'1'",
        "UPDATE O SET O.BRRACUNA=U.BROJ_RN_DOB FROM " + o + " AS O " +
            "JOIN MKALKUL AS U ON (U.MAGACIN=SUBSTRING(O.VEZA,7,3) AND U.VRSTAKNJIZ='U' AND U.BROJ=SUBSTRING(O.VEZA,2,5)) " +
            "WHERE SUBSTRING(O.SINTETIKA,1,1)='4' AND SUBSTRING(O.VEZA,1,1)='1'",
        // A customer's document whose number its link could not hold (a link "U00001U00" of the
        // ledger's import): its number as the goods-receipt table keeps it. The number is compared
        // as text, so a link of other letters is never read as one.
        "UPDATE O SET O.BRRACUNA=U.BROJ_RN_DOB FROM " + o + " AS O " +
            "JOIN ULKALKUL AS U ON (U.MAGACIN=SUBSTRING(O.VEZA,7,3) AND U.VRSTAKNJIZ='U' AND "
            "RIGHT('0000'+CAST(U.BROJ AS VARCHAR(5)),5)=SUBSTRING(O.VEZA,2,5)) " +
            "WHERE SUBSTRING(O.SINTETIKA,1,1)<>'4' AND " + kOwnLink,
    };
  }
};

// SQLite and PostgreSQL take the same statements (UPDATE ... FROM with the target first, LIMIT for
// TOP, || for +); they differ in how a scratch table is named, how a text is compared as a number
// and how the earliest posting of a link is found.
class UpdateFromOpenItems : public OpenItemsSql {
 public:
  std::string balance(const std::string& stanja) const override {
    return "INSERT INTO " + name(stanja) +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,N.NAZIV1,SUM(S.DUGUJE),SUM(S.POTRAZUJE),SUM(S.DUGUJE-S.POTRAZUJE) "
           "FROM SKPROMET AS S JOIN NAZIVI AS N ON N.ANALITIKA=S.ANALITIKA " + partner() +
           " GROUP BY S.SINTETIKA,S.ANALITIKA,N.NAZIV1";
  }
  std::string documents(const std::string& ostavke, OpenItemsScope scope) const override {
    return "INSERT INTO " + name(ostavke) +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,'O',S.VRSTAVEZE,S.VEZA,MIN(S.DATUM),MAX(S.VALUTA),0,"
           "SUBSTR(SUBSTRING(S.VEZA,2,5)||'/'||SUBSTRING(S.VEZA,7,3),1,15),'X',0E2,0E2,0,0,"
           "SUM(S.DUGUJE),SUM(S.POTRAZUJE),'BRRAC' FROM SKPROMET AS S " +
           (scope == OpenItemsScope::Partner ? partner() : account()) + " GROUP BY S.SINTETIKA,S.ANALITIKA,S.VRSTAVEZE,S.VEZA";
  }
  std::vector<std::string> documentUpdates(const std::string& ostavke) const override {
    const std::string o = name(ostavke);
    auto description = [&](const char* dugpot, const char* where) {
      return "UPDATE " + o + " AS O SET OPIS=(SELECT S.OPIS FROM SKPROMET AS S WHERE O.VRSTAVEZE=S.VRSTAVEZE AND " +
             "O.VEZA=S.VEZA AND S.SINTETIKA=O.SINTETIKA AND S.ANALITIKA=O.ANALITIKA AND S.DUGPOT = '" + dugpot +
             "' ORDER BY " + earliest() + " LIMIT 1) WHERE " + where;
    };
    auto invoiceNumber = [&](const char* table, const char* where) {
      return "UPDATE " + o + " AS O SET BRRACUNA=U.BROJ_RN_DOB FROM " + table +
             " AS U WHERE U.MAGACIN=SUBSTRING(O.VEZA,7,3) AND U.VRSTAKNJIZ='U' AND U.BROJ=" +
             number("SUBSTRING(O.VEZA,2,5)") + " AND " + where;
    };
    return {
        "UPDATE " + o + " SET IZNOS_R=POTRAZUJE WHERE SUBSTRING(SINTETIKA,1,1)='4'",
        "UPDATE " + o + " SET IZNOS_R=DUGUJE WHERE SUBSTRING(SINTETIKA,1,1)<>'4'",
        description("P", "SUBSTRING(O.SINTETIKA,1,1)='4'"),
        description("D", "SUBSTRING(O.SINTETIKA,1,1)<>'4'"),
        invoiceNumber("ULKALKUL", "SUBSTRING(O.SINTETIKA,1,1)='4' AND SUBSTRING(O.VEZA,1,1)<>'1'"),
        invoiceNumber("MKALKUL", "SUBSTRING(O.SINTETIKA,1,1)='4' AND SUBSTRING(O.VEZA,1,1)='1'"),
        invoiceNumber("ULKALKUL", (std::string("SUBSTRING(O.SINTETIKA,1,1)<>'4' AND ") + kOwnLink).c_str()),
    };
  }

 protected:
  virtual std::string name(const std::string& scratch) const = 0;
  // A text of the ledger as SQL Server compares it with a number.
  virtual std::string number(const std::string& text) const = 0;
  // The order that puts a link's earliest posting first.
  virtual std::string earliest() const = 0;

 private:
  std::string partner() const { return "WHERE " + number("S.SINTETIKA") + "=? AND " + number("S.ANALITIKA") + "=?"; }
  std::string account() const { return "WHERE " + number("S.SINTETIKA") + "=?"; }
};

class SqliteOpenItems final : public UpdateFromOpenItems {
 protected:
  // A connection-local table lives in SQLite's temp schema under the name without '#'.
  std::string name(const std::string& n) const override {
    return fw::sqliteDialect().quote(!n.empty() && n[0] == '#' ? n.substr(1) : n);
  }
  std::string number(const std::string& text) const override { return "CAST(" + text + " AS INTEGER)"; }
  std::string earliest() const override { return "+S.DATUM"; }
};

// PostgreSQL compares a text with a number only through a cast, which fails on a text that is not
// one: a text is read as a number only where it is one, and matches nothing otherwise.
class PostgresqlOpenItems final : public UpdateFromOpenItems {
 protected:
  std::string name(const std::string& n) const override {
    const fw::Dialect& d = fw::postgresqlDialect();
    return !n.empty() && n[0] == '#' ? d.scratchName(n) : d.quote(n);
  }
  std::string number(const std::string& text) const override {
    return "(CASE WHEN TRIM(" + text + ") ~ '^[0-9]{1,9}$' THEN CAST(TRIM(" + text + ") AS INTEGER) END)";
  }
  std::string earliest() const override { return "S.DATUM"; }
};

// ---- Scratch tables ----

std::string drawn(const std::string& stem) {
  thread_local std::mt19937 random{std::random_device{}()};
  const int r = std::uniform_int_distribution<int>(1, 999)(random);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%05d_%07d_%03d", stem.c_str(), static_cast<int>(fw::today()),
                static_cast<int>(fw::clockHundredths()), r);
  return buf;
}

// The table's statements with columns that take NULL: a description that a subquery did not find
// is left empty, as the list shows it.
std::vector<std::string> scratchDdl(const fw::TableDef& t, const std::string& name) {
  const fw::Dialect& d = fw::threadDatabase().dialect();
  const bool local = !name.empty() && name[0] == '#';
  const std::string q = local ? d.scratchName(name) : d.quote(name);
  std::string create = (local ? d.createScratchPrefix(name) : std::string("CREATE TABLE ")) + q + " (";
  for (std::size_t i = 0; i < t.fields.size(); ++i)
    create += (i ? ", " : "") + d.quote(t.fields[i].name) + " " +
              d.columnType(fw::columnTypeOf(t.fields[i].type), t.fields[i].capacity) + " NULL";
  if (!d.rowIdDdl().empty()) create += ", " + d.rowIdDdl();
  std::vector<std::string> out{create + ")"};
  const std::string base = local ? name.substr(1) : name;
  for (const auto& k : t.keys) {
    std::string idx = "CREATE INDEX " + d.quote(base + "_" + k.name) + " ON " + q + " (";
    for (std::size_t j = 0; j < k.fields.size(); ++j)
      idx += (j ? ", " : "") + d.quote(t.fields[static_cast<std::size_t>(k.fields[j])].name);
    out.push_back(idx + ")");
  }
  return out;
}

}  // namespace

// A connection-local table of the same name can only be left over from this connection.

bool createScratch(fw::FileManager& fm, const std::string& stem, std::string& name, fw::ErrorClass& errors) {
  try {
    name = scratchName(stem);
    if (name[0] == '#') {
      fm.setPhysicalName(name);
      if (fm.dropTable() != fw::Result::Ok) return false;
    } else {
      for (int attempt = 0; fw::tableExists(fw::threadDatabase(), name); ++attempt) {
        if (attempt == 20) {
          fw::tableFailed(errors, fw::msg::OpenFailed, fm.def(), "nije nađeno slobodno ime privremene tabele.");
          return false;
        }
        name = scratchName(stem);
      }
    }
    for (const auto& s : scratchDdl(fm.def(), name)) fw::threadDatabase().exec(s);
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::OpenFailed, fm.def(), e.what());
    return false;
  }
  fm.setPhysicalName(name);
  if (fm.open() == fw::Result::Ok) return true;
  fm.dropTable();
  return false;
}

void dropScratch(fw::FileManager& fm) {
  while (fm.useCount() > 0) fm.close();
  fm.dropTable();
}


const OpenItemsSql* openItemsSql(const std::string& dialect) {
  static const SqlServerOpenItems sqlServer;
  static const SqliteOpenItems sqlite;
  static const PostgresqlOpenItems postgresql;
  if (dialect == "sqlserver") return &sqlServer;
  if (dialect == "sqlite") return &sqlite;
  if (dialect == "postgresql") return &postgresql;
  return nullptr;
}

namespace {
fw::Value asNumber(const std::string& text) {
  const std::string t = fw::trim(text);
  if (t.empty() || t.size() > 9) return fw::Value{};
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return fw::Value{};
  return fw::Value{static_cast<std::int64_t>(std::stol(t))};
}
}  // namespace

std::vector<fw::Value> partnerParameters(const std::string& account, const std::string& partner) {
  return {asNumber(account), asNumber(partner)};
}

std::vector<fw::Value> accountParameters(const std::string& account) { return {asNumber(account)}; }

bool namedScratchTables() { return fw::substrChars(G().OP_SISTEM.str(), 8, 1) == "X"; }

std::string scratchName(const std::string& stem) { return namedScratchTables() ? drawn(stem + "_") : "#" + stem; }

}  // namespace dormat
