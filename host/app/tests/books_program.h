// The program's tests on books of their own: demo books in the test's folder, and statements run
// on them from outside the program, as another program, a restore or a hand edit would.
#pragma once
#include <string>
#include <vector>

#include "framework/data/database.h"
#include "program.h"

namespace program {

class BooksProgramTest : public ProgramTest {
 protected:
  // Demo books in the test's folder.
  std::string books(const std::string& name = "books.db") {
    const std::string db = (home_ / name).string();
    EXPECT_EQ(run("demo --db " + db).code, 0);
    return db;
  }
  static void sql(const std::string& db, const std::string& statement, const std::vector<fw::Value>& params = {}) {
    auto d = fw::openSqlite(db);
    fw::execute(*d, statement, params);
    d->close();
  }
  static std::string value(const std::string& db, const std::string& query) {
    auto d = fw::openSqlite(db);
    std::string v = fw::toText(fw::queryValue(*d, query));
    d->close();
    return v;
  }
  static std::string rows(const std::string& db, const std::string& table) {
    auto d = fw::openSqlite(db);
    auto st = d->prepare("SELECT * FROM " + table + " ORDER BY rowid");
    std::string out;
    while (st->step()) {
      for (int i = 0; i < st->columnCount(); ++i) out += fw::toText(st->column(i)) + "|";
      out += "\n";
    }
    st.reset();
    d->close();
    return out;
  }
  // The table made anew without its NOT NULL constraints and indexes, as another program might
  // have made it, with its rows.
  static void unconstrained(const std::string& db, const std::string& table) {
    sql(db, "CREATE TABLE " + table + "_BEZ AS SELECT * FROM " + table);
    sql(db, "DROP TABLE " + table);
    sql(db, "ALTER TABLE " + table + "_BEZ RENAME TO " + table);
  }
};

}  // namespace program
