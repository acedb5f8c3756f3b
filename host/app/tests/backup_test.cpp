// Copies of the books and the books brought back from them, as a bookkeeper makes and uses them: a
// copy taken while another user writes holds what was committed, is its owner's alone and never
// replaces a file; a copy is checked before it replaces books, which are kept beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/data/database.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using program::Outcome;
using BackupTest = program::ProgramTest;

long long count(const fs::path& db, const std::string& table) {
  auto d = fw::openSqlite(db.string());
  return fw::toInt(fw::queryValue(*d, "SELECT COUNT(*) FROM " + table));
}

TEST_F(BackupTest, ACopyTakenWhileAnotherUserWritesHoldsWhatWasCommitted) {
  ASSERT_EQ(run("demo --db knjige.db", false, home_).code, 0);
  const long long postings = count(home_ / "knjige.db", "SKPROMET");
  // Another user is in the middle of writing: what is not committed is not in the copy.
  auto other = fw::openSqlite((home_ / "knjige.db").string());
  other->begin();
  other->exec("DELETE FROM SKPROMET");
  const Outcome r = run("backup --db knjige.db kopija.db", true, home_);
  other->rollback();
  other.reset();
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Kopija knjiga je u datoteci " + (home_ / "kopija.db").string()), std::string::npos) << r.out;
  EXPECT_EQ(count(home_ / "kopija.db", "SKPROMET"), postings);
  struct stat st;
  ASSERT_EQ(::stat((home_ / "kopija.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(home_ / "kopija.db-wal"));  // a single file

  // Without a name, beside the books with the day and time; never over a file or the books themselves.
  const Outcome named = run("backup --db knjige.db", true, home_);
  ASSERT_EQ(named.code, 0) << named.out;
  EXPECT_NE(named.out.find((home_ / "knjige-").string()), std::string::npos) << named.out;
  EXPECT_NE(named.out.find(".kopija.db."), std::string::npos) << named.out;
  struct Case {
    std::string args;
    const char* said;
  };
  const Case refused[] = {
      {"backup --db knjige.db kopija.db", "već postoji i ne zamenjuje se"},
      {"backup --db knjige.db a.db b.db", "Kopija se pravi u najviše jednu datoteku"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    const Outcome o = run(c.args, true, home_);
    EXPECT_NE(o.code, 0);
    EXPECT_NE(o.out.find(c.said), std::string::npos) << o.out;
  }
  EXPECT_EQ(count(home_ / "kopija.db", "SKPROMET"), postings);
}

TEST_F(BackupTest, ACopyIsCheckedBeforeItReplacesBooksAndTheReplacedOnesAreKept) {
  ASSERT_EQ(run("demo --db knjige.db", false, home_).code, 0);
  ASSERT_EQ(run("backup --db knjige.db kopija.db", false, home_).code, 0);
  ASSERT_EQ(run("new --db druge.db --firm Druga", false, home_).code, 0);
  std::ofstream(home_ / "smece.db") << "nisu knjige";
  {
    auto other = fw::openSqlite((home_ / "tudja.db").string());
    other->exec("CREATE TABLE T (X INTEGER)");
  }
  {
    // A copy made by a newer program.
    fs::copy_file(home_ / "kopija.db", home_ / "novija.db");
    auto newer = fw::openSqlite((home_ / "novija.db").string());
    newer->exec("UPDATE SCHEMA_VERZIJA SET VERZIJA=VERZIJA+1");
  }
  struct Case {
    std::string args;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"restore --db druge.db kopija.db", 1, "postoje: zamenjuju se kopijom samo sa --replace"},
      {"restore --db druge.db --replace smece.db", 1, "nije baza podataka"},
      {"restore --db druge.db --replace tudja.db", 1, "u njoj nema knjiga ovog programa"},
      {"restore --db druge.db --replace novija.db", 1, "je napravila novija verzija programa"},
      {"restore --db druge.db --replace nema.db", 1, "ne postoji"},
      {"restore --db druge.db", 2, "Navedite kopiju iz koje se knjige vraćaju"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = run(c.args, true, home_);
    EXPECT_EQ(o.code, c.code) << o.out;
    EXPECT_NE(o.out.find(c.said), std::string::npos) << o.out;
    EXPECT_EQ(count(home_ / "druge.db", "SKPROMET"), 0);  // the books stay as they were
  }
  // Books another program has open are not replaced under it.
  {
    auto open = fw::openSqlite((home_ / "druge.db").string());
    const Outcome busy = run("restore --db druge.db --replace kopija.db", true, home_);
    EXPECT_EQ(busy.code, 1) << busy.out;
    EXPECT_NE(busy.out.find("su otvorene u drugom programu"), std::string::npos) << busy.out;
  }
  const Outcome r = run("restore --db druge.db --replace kopija.db", true, home_);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(count(home_ / "druge.db", "SKPROMET"), count(home_ / "knjige.db", "SKPROMET"));
  const std::string keptAt = "sačuvane su u datoteci ";
  const std::size_t at = r.out.find(keptAt);
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string kept = r.out.substr(at + keptAt.size(), r.out.find(".\n", at) - at - keptAt.size());
  EXPECT_EQ(count(kept, "SKPROMET"), 0);  // the books replaced, whole, beside them
  struct stat st;
  ASSERT_EQ(::stat((home_ / "druge.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // And the books brought back work.
  const Outcome compute = run("compute --db druge.db 1", true, home_);
  EXPECT_EQ(compute.code, 0) << compute.out;
}

}  // namespace
