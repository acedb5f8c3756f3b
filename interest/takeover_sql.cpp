// The take-over statements of SQL Server, SQLite and PostgreSQL, side by side. SQL Server receives
// them as the module has always written them; SQLite and PostgreSQL do the same work in their own
// dialect (UPDATE ... FROM with the target first, LIMIT for TOP, || for +, temporary tables without
// '#'). Within one link the earliest posting is the first by date: SQLite orders by "+S.DATUM", so
// it finds the link's postings by their link instead of walking all of the partner's postings in
// date order for every document.
#include "interest/takeover_sql.h"

#include <cctype>

#include "framework/core/text.h"
#include "framework/data/dialect.h"

namespace tolvex {

namespace {

std::string number(std::int64_t n) { return std::to_string(n); }

// A link the ledger's import made for a document too long for it: "U", five digits, "U", two digits.
constexpr const char* kOwnLink = "SUBSTRING(O.VEZA,1,1)='U' AND SUBSTRING(O.VEZA,7,1)='U'";

// A change of KAMPRO in its column order: number, date, due date, debit, credit, a new identity.
std::string changesFrom(std::int32_t broj) {
  return "INSERT INTO KAMPRO SELECT " + number(broj) + ",S.DATUM,S.VALUTA,S.DUGUJE,S.POTRAZUJE,NEWID() FROM SKPROMET AS S ";
}

class SqlServerTakeover final : public TakeoverSql {
 public:
  std::string balance(const std::string& stanja) const override {
    return "INSERT INTO " + stanja +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,N.NAZIV1,SUM(S.DUGUJE),SUM(S.POTRAZUJE),SUM(S.DUGUJE-S.POTRAZUJE) "
           "FROM SKPROMET AS S JOIN NAZIVI AS N ON N.ANALITIKA=S.ANALITIKA WHERE S.SINTETIKA=? AND S.ANALITIKA=? "
           "GROUP BY S.SINTETIKA,S.ANALITIKA,N.NAZIV1";
  }
  std::string documents(const std::string& ostavke) const override {
    return "INSERT INTO " + ostavke +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,'O',S.VRSTAVEZE,S.VEZA,MIN(S.DATUM),MAX(S.VALUTA),0,"
           "CAST(SUBSTRING(S.VEZA,2,5)+'/'+SUBSTRING(S.VEZA,7,3) AS NVARCHAR(15)),'X',0E2,0E2,0,0,"
           "SUM(S.DUGUJE),SUM(S.POTRAZUJE),'BRRAC' FROM SKPROMET AS S WHERE S.SINTETIKA=? AND S.ANALITIKA=? "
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
class UpdateFromTakeover : public TakeoverSql {
 public:
  std::string balance(const std::string& stanja) const override {
    return "INSERT INTO " + name(stanja) +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,N.NAZIV1,SUM(S.DUGUJE),SUM(S.POTRAZUJE),SUM(S.DUGUJE-S.POTRAZUJE) "
           "FROM SKPROMET AS S JOIN NAZIVI AS N ON N.ANALITIKA=S.ANALITIKA " + partner() +
           " GROUP BY S.SINTETIKA,S.ANALITIKA,N.NAZIV1";
  }
  std::string documents(const std::string& ostavke) const override {
    return "INSERT INTO " + name(ostavke) +
           " SELECT 1,S.SINTETIKA,S.ANALITIKA,'O',S.VRSTAVEZE,S.VEZA,MIN(S.DATUM),MAX(S.VALUTA),0,"
           "SUBSTR(SUBSTRING(S.VEZA,2,5)||'/'||SUBSTRING(S.VEZA,7,3),1,15),'X',0E2,0E2,0,0,"
           "SUM(S.DUGUJE),SUM(S.POTRAZUJE),'BRRAC' FROM SKPROMET AS S " + partner() +
           " GROUP BY S.SINTETIKA,S.ANALITIKA,S.VRSTAVEZE,S.VEZA";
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
};

class SqliteTakeover final : public UpdateFromTakeover {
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
class PostgresqlTakeover final : public UpdateFromTakeover {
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

}  // namespace

std::string TakeoverSql::documentChanges(std::int32_t broj) const {
  return changesFrom(broj) + "WHERE S.SINTETIKA=? AND S.ANALITIKA=? AND S.VRSTAVEZE=? AND S.VEZA=?";
}

std::string TakeoverSql::cardDebits(std::int32_t broj, std::int32_t from, std::int32_t to) const {
  // A debit without a due date is taken by its posting date, as the engine counts it.
  return changesFrom(broj) + "WHERE S.SINTETIKA=? AND S.ANALITIKA=? AND ((S.VALUTA<>0 AND S.VALUTA>=" + number(from) +
         " AND S.VALUTA<=" + number(to) + ") OR (ISNULL(S.VALUTA,0)=0 AND S.DATUM>=" + number(from) +
         " AND S.DATUM<=" + number(to) + ")) AND S.DUGUJE<>0";
}

std::string TakeoverSql::cardCredits(std::int32_t broj, std::int32_t from, std::int32_t to) const {
  return changesFrom(broj) + "WHERE S.SINTETIKA=? AND S.ANALITIKA=? AND S.DATUM>=" + number(from) +
         " AND S.DATUM<=" + number(to) + " AND S.POTRAZUJE<>0";
}

const TakeoverSql* takeoverSql(const std::string& dialect) {
  static const SqlServerTakeover sqlServer;
  static const SqliteTakeover sqlite;
  static const PostgresqlTakeover postgresql;
  if (dialect == "sqlserver") return &sqlServer;
  if (dialect == "sqlite") return &sqlite;
  if (dialect == "postgresql") return &postgresql;
  return nullptr;
}

std::vector<fw::Value> partnerParameters(const std::string& account, const std::string& partner) {
  auto asNumber = [](const std::string& text) -> fw::Value {
    const std::string t = fw::trim(text);
    if (t.empty() || t.size() > 9) return fw::Value{};
    for (char c : t)
      if (!std::isdigit(static_cast<unsigned char>(c))) return fw::Value{};
    return fw::Value{static_cast<std::int64_t>(std::stol(t))};
  };
  return {asNumber(account), asNumber(partner)};
}

}  // namespace tolvex
