#include "host/dormat/numbering.h"

#include <cstdio>
#include <random>

#include "framework/core/daynum.h"
#include "framework/core/text.h"
#include "framework/data/dialect.h"
#include "host/dormat/globals.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"

namespace dormat {

std::string aincName(const std::string& kind, bool newRecord) {
  if (!newRecord) return "zzz_ainc";
  thread_local std::mt19937 random{std::random_device{}()};
  int r = std::uniform_int_distribution<int>(1, 999)(random);
  char buf[64];
  std::snprintf(buf, sizeof buf, "zzz_ainc_%s_%05d_%07d_%03d", kind.c_str(), static_cast<int>(fw::today()),
                static_cast<int>(fw::clockHundredths()), r);
  return buf;
}

bool createAinc() {
  fw::FileManager& fm = AINC_FM();
  std::string name = G().AINC_DAT.str();
  if (name == aincName("", false)) {
    fm.setPhysicalName(name);
    fm.dropTable();  // a table of the shared name may be left over from a form that did not close
    if (fm.createTable() != fw::Result::Ok) return false;
    return fm.open() == fw::Result::Ok;
  }
  // A name of a form's own that another form on the same database drew in the same hundredth of a
  // second is that form's table: this form draws another random part instead. The create itself
  // decides, so two forms drawing at the same moment cannot both take the name.
  thread_local std::mt19937 random{std::random_device{}()};
  fw::ErrorClass* errors = fm.errors();
  for (int tries = 0;; ++tries) {
    fm.setPhysicalName(name);
    fw::Result made = fw::Result::Failed;
    heldBack(fm, [&] { made = fm.createTable(); });
    if (made == fw::Result::Ok) break;
    // Refused as taken, or found: a form that drew the name may already have removed its table
    // again by the time it is looked for, so the refusal alone is enough.
    bool taken = made == fw::Result::Duplicate;
    try {
      taken = taken || fw::tableExists(fw::threadDatabase(), name);
    } catch (const fw::DbError&) {
    }
    if (!taken || tries >= 50 || name.size() <= 3) {
      if (errors) fw::tableFailed(*errors, fw::msg::OpenFailed, AINC_DEF(), fm.lastError());
      return false;
    }
    char part[8];
    std::snprintf(part, sizeof part, "%03d", std::uniform_int_distribution<int>(1, 999)(random));
    name.replace(name.size() - 3, 3, part);
  }
  G().AINC_DAT = name;
  return fm.open() == fw::Result::Ok;
}

fw::Result insertRenumbering(fw::FileManager& file, const std::function<bool()>& renumber) {
  // Each refusal means another user saved a record of this numbering meanwhile, so the form keeps
  // going as long as they do; a user held back by a busy machine may lose many rounds in a row.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fw::Result r = file.tryInsert();
    if (r != fw::Result::Duplicate) return r;
    if (!renumber()) return fw::Result::Failed;
  }
  return file.insert();  // still taken: the duplicate is reported
}

void dropAinc() {
  fw::FileManager& fm = AINC_FM();
  while (fm.useCount() > 0) fm.close();
  fm.dropTable();
}

// SQL Server receives the statements exactly as written here; the other databases get their own
// spelling of ISNULL.
namespace {
const fw::Dialect& dialectOf(const std::string& name) {
  const fw::Dialect* d = fw::dialectNamed(name);
  return d ? *d : fw::sqlServerDialect();
}
}  // namespace

std::string calculationNumberSql(const std::string& dialect) {
  // The number goes in the five-character text column, and whole in the third, which tells a
  // sixth digit the text column would cut.
  const std::string next = dialectOf(dialect).isNullExpr("MAX(K.BROJ)+1", "1");
  return "SELECT '1'," + next + "," + next + ",0 FROM KAMOBR AS K";
}

std::string seriesNumberSql(const std::string& dialect) {
  return "SELECT '1','X',0," + dialectOf(dialect).isNullExpr("MAX(BROJ)+1", "1") + " FROM SERIJE";
}

std::string orderNumberSql(const std::string& dialect, int series) {
  char num[16];
  std::snprintf(num, sizeof num, "%5d", series);  // right-aligned in five positions, leading blanks
  return "SELECT '1','X',0," + dialectOf(dialect).isNullExpr("MAX(RB)+1", "1") + " FROM VIRMANI WHERE BROJ=" + num;
}

namespace {
bool runNumbering(const std::string& sql) {
  fw::FileManager& fm = AINC_FM();
  if (fm.send(sql) != fw::Result::Ok) return false;
  AINC_DEF().clear();
  if (!fm.next()) {
    fw::tableFailed(*fm.errors(), fw::msg::StatementFailed, AINC_DEF(), "naredba nije vratila red.");
    return false;
  }
  return true;
}
std::string dialectName() { return fw::threadDatabase().dialect().name(); }
}  // namespace

std::optional<int> nextCalculationNumber() {
  if (!runNumbering(calculationNumberSql(dialectName()))) return std::nullopt;
  // The number comes back in the five-character text column; past 99999 it has no five digits.
  if (AINC().BROJ1 > kLastCalculationNumber) {
    AINC_FM().errors()->report("Obračun broj " + std::to_string(kLastCalculationNumber) +
                               " već postoji, a veći broj obračun ne može da ima. Obračun nije sačuvan.");
    return std::nullopt;
  }
  std::string text = fw::firstChars(fw::trim(AINC().TEKST.str()), 5);
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || (end && *end)) return std::nullopt;
  return static_cast<int>(n);
}

std::optional<int> nextSeriesNumber() {
  if (!runNumbering(seriesNumberSql(dialectName()))) return std::nullopt;
  return AINC().BROJ2;
}

std::optional<int> nextOrderNumber(int series) {
  if (!runNumbering(orderNumberSql(dialectName(), series))) return std::nullopt;
  return AINC().BROJ2;
}

}  // namespace dormat
