// Books that are damaged or not the program's to write, run through the commands: nothing is made
// anew in place of what is lost, nothing is guessed in place of a value that is not one, and a
// write that cannot be done names why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "books_program.h"
#include "framework/data/database.h"
#include "host/dormat/tables.h"

namespace {

namespace fs = std::filesystem;
using program::Outcome;

class DamagedBooksTest : public program::BooksProgramTest {};

// Every command that opens the books, with the file each one would write.
const std::vector<std::string>& everyCommand() {
  static const std::vector<std::string> commands = {
      "compute --all", "compute 1", "export --series 1 --format halcom --file nalozi.txt",
      "print IspisKSTOPA --rate-type 1 --pdf stope.pdf", "rates export --type 1",
      "calculate --account 201 --all-partners --to 31.12.23", "post --calculation 5",
      "orders from-ledger --series 1 --account 435", ""};
  return commands;
}

TEST_F(DamagedBooksTest, ATableMissingFromBooksOfTheirVersionIsDamageAndNothingIsMade) {
  const std::string version = std::to_string(dormat::kSchemaVersion);
  struct Case {
    std::vector<std::string> dropped;
    std::string said;
  };
  const Case cases[] = {
      {{"KAMSTA"}, "nedostaje tabela KAMSTA, koju knjige verzije " + version + " imaju: knjige su oštećene"},
      {{"NAZIVI", "SKPROMET"}, "nedostaju tabele SKPROMET, NAZIVI, koje knjige verzije " + version + " imaju"},
  };
  for (const Case& c : cases) {
    const std::string db = books("b.db");
    for (const std::string& t : c.dropped) sql(db, "DROP TABLE " + t);
    const std::string kamobr = rows(db, "KAMOBR");
    for (const std::string& command : everyCommand()) {
      SCOPED_TRACE(c.said + ": knjige " + command);
      const Outcome r = run(command + " --db " + db, true, home_);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(db), std::string::npos) << r.out;
      for (const std::string& t : c.dropped)
        EXPECT_EQ(value(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + t + "'"), "0") << t << " made anew";
      EXPECT_EQ(rows(db, "KAMOBR"), kamobr);  // compute --all empties no calculation
      EXPECT_FALSE(fs::exists(home_ / "nalozi.txt"));
      EXPECT_FALSE(fs::exists(home_ / "stope.pdf"));
    }
    fs::remove(db);
  }
}

TEST_F(DamagedBooksTest, AFirmSettingNoFormWritesIsRefusedNamingItsValue) {
  struct Case {
    const char* key;
    std::string value;
    std::string said;
  };
  const Case cases[] = {
      {"RAD_GOD", "dvehiljade", "Podešavanje firme RAD_GOD u knjigama nije ispravno: „dvehiljade“ nije radna godina (ceo broj od 1900 do 2100)."},
      {"RAD_GOD", "1850", "„1850“ nije radna godina"},
      {"ODDATUMA", "x", "Podešavanje firme ODDATUMA u knjigama nije ispravno: „x“ nije datum kao broj dana"},
      {"DODATUMA", "81234.5", "Podešavanje firme DODATUMA u knjigama nije ispravno: „81234.5“ nije datum"},
      {"ODDATUMA", "-3", "„-3“ nije datum kao broj dana"},
      {"RAD_GOD", "20\x1b[2J23", "„20\\x1B[2J23“ nije radna godina"},
  };
  for (const Case& c : cases) {
    const std::string db = books("b.db");
    sql(db, "UPDATE POSTAVKE SET VREDNOST = ? WHERE KLJUC = ?", {c.value, std::string(c.key)});
    for (const std::string& command : everyCommand()) {
      SCOPED_TRACE(std::string(c.key) + "=" + c.value + ": knjige " + command);
      const Outcome r = run(command + " --db " + db, true, home_);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
      EXPECT_EQ(value(db, "SELECT VREDNOST FROM POSTAVKE WHERE KLJUC = '" + std::string(c.key) + "'"), c.value);
    }
    fs::remove(db);
  }
}

// Books this user may not write: read by every command that only reads them, whether or not their
// owner has them open; a command that writes says why it cannot, and nothing changes.
TEST_F(DamagedBooksTest, BooksThisUserMayNotWriteAreReadAndAWriteNamesThePermission) {
  // Another user: the superuser runs the program as "nobody"; anyone else protects the files.
  const bool root = ::geteuid() == 0;
  if (root && program::shell("command -v setpriv >/dev/null").code != 0) GTEST_SKIP() << "no setpriv to run as another user";
  const std::string other = root ? "KNJIGE_KAO=nobody setpriv --reuid=65534 --regid=65534 --clear-groups env " : "";
  fs::permissions(home_, fs::perms::all);
  const fs::path folder = home_ / "tudje";
  fs::create_directories(folder);
  const std::string db = (folder / "knjige.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  const std::string kamsta = rows(db, "KAMSTA");
  fs::permissions(folder, fs::perms(0755));
  fs::permissions(db, fs::perms(root ? 0644 : 0444));
  const std::string newRate = (home_ / "nova-stopa.csv").string();
  std::ofstream(newRate) << "datum;stopa;nivo\n15.03.2024;13,75;G\n";
  struct Command {
    std::string args;
    int code;
    std::string said;
  };
  const Command commands[] = {
      {"print IspisTrake --series 1 --pdf " + (home_ / "traka.pdf").string(), 0, "je upisan u"},
      // The export records itself with its series: a write, so no file goes to the bank unrecorded.
      {"export --series 1 --format halcom --file " + (home_ / "nalozi.txt").string(), 1,
       "Izvoz nije zapamćen u knjigama. Datoteka „" + (home_ / "nalozi.txt").string() + "“ nije napravljena."},
      {"rates export --type 1", 0, "01.11.2011;1,4045;M"},
      {"", 0, "Firma:"},
      {"compute 1", 1, "baza „" + db + "“ je samo za čitanje: " + std::string(root ? "nema prava pristupa" : "")},
      // A rate the books do not hold (the books' own ones again would write nothing).
      {"rates import --replace --type 1 " + newRate, 1, "je samo za čitanje"},
  };
  for (const bool ownerHasThemOpen : {false, true}) {
    // The owner's connection keeps the log beside the books while it is open.
    std::unique_ptr<fw::Database> owner = ownerHasThemOpen ? fw::openSqlite(db) : nullptr;
    for (const Command& c : commands) {
      SCOPED_TRACE(std::string(ownerHasThemOpen ? "open by its owner: " : "closed: ") + "knjige " + c.args);
      const Outcome r = run(c.args + " --db " + db, true, home_, other);
      EXPECT_EQ(r.code, c.code) << r.out;
      EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("attempt to write a readonly database") != std::string::npos, c.code != 0) << r.out;
    }
    if (owner) owner->close();
  }
  fs::permissions(folder, fs::perms::all);
  fs::permissions(db, fs::perms(0644));
  EXPECT_EQ(rows(db, "KAMSTA"), kamsta);
  EXPECT_FALSE(fs::exists(home_ / "nalozi.txt"));
}

}  // namespace
