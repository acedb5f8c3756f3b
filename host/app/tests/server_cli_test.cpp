// The program's commands on books that live on a database server, named by an ODBC connection
// string on the command line, with the password in the environment.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/data/database.h"
#include "framework/data/tests/backends.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process against a PostgreSQL schema and judges it by its exit
// code and printed text alone. SetUp makes the schema and an empty home folder, run starts one
// command there and returns an Outcome, and db supplies the connection argument. Commands within a
// test share that schema, so a later one meets what an earlier one wrote.
struct Outcome {
  int code;
  std::string out;
};

class ServerCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* conn = std::getenv("KNJIGE_TEST_PG");
    // The skip leaves SetUp at once, but TearDown still runs, so it has to cope with an empty
    // home_ and a null schema_.
    if (!conn || !*conn) GTEST_SKIP() << "postgresql is not configured";
    schema_ = std::make_unique<testing_support::PostgresqlSchema>(conn);
    // The process number and test name keep simultaneous runs apart; a folder left under the same
    // name is cleared first.
    home_ = fs::temp_directory_path() / ("knjige-server-cli-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override {
    if (!home_.empty()) fs::remove_all(home_);
    schema_.reset();
  }
  // The program without a display, the password where the default settings look for it.
  Outcome run(const std::string& args, const std::string& password) {
    // Single quotes carry a password such as Pogresna;Lozinka42 past the shell whole, so no value
    // may itself contain a single quote. Error output is merged into the captured text.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KNJIGE_HOME='" + home_.string() +
                            "' KNJIGE_DB_PASSWORD='" + password + "' '" KNJIGE_BIN "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // The pipe is read to its end first; pclose then waits for the child and gives a wait status,
    // from which the exit code is taken.
    const int status = pclose(p);
    return {WEXITSTATUS(status), out};
  }
  std::string db() const { return "--db '" + schema_->connectionString() + "'"; }
  static std::string password() {
    const char* pw = std::getenv("KNJIGE_TEST_PG_PASSWORD");
    return pw ? pw : "";
  }

  std::unique_ptr<testing_support::PostgresqlSchema> schema_;
  fs::path home_;
};

TEST_F(ServerCliTest, DemoMakesTheBooksOnTheServerOnceAndTheCommandsUseThem) {
  const Outcome demo = run("demo " + db(), password());
  ASSERT_EQ(demo.code, 0) << demo.out;
  EXPECT_NE(demo.out.find("Šećerana „Đurđevak“ d.o.o."), std::string::npos) << demo.out;
  // Needs a password that isn't empty, since an empty text is found at position 0 and would fail
  // here.
  EXPECT_EQ(demo.out.find(password()), std::string::npos) << "the password was shown";

  const Outcome again = run("demo " + db(), password());
  EXPECT_EQ(again.code, 1) << again.out;
  EXPECT_NE(again.out.find("već sadrži knjige"), std::string::npos) << again.out;

  // A separate process, so it can only work on what demo left in the database.
  const Outcome compute = run("compute " + db() + " --all", password());
  EXPECT_EQ(compute.code, 0) << compute.out;
  EXPECT_FALSE(compute.out.empty());
}

// A calculation whose lines the server refuses in the middle of `compute --all` is said and left
// as it was; the calculations before and after it are computed and kept, each a transaction of its
// own, though the driver rolls nothing back by itself.
TEST_F(ServerCliTest, ACalculationTheServerRefusesIsRolledBackAloneAndTheOthersAreKept) {
  ASSERT_EQ(run("demo " + db(), password()).code, 0);
  auto books = schema_->connect();
  const auto lines = [&](int n) {
    return fw::toInt(fw::queryValue(*books, "SELECT COUNT(*) FROM KAMSTA WHERE BROJ=?", {std::int64_t{n}}));
  };
  ASSERT_EQ(run("compute " + db() + " --all", password()).code, 0);
  ASSERT_EQ(lines(2), 6);
  books->exec("DELETE FROM KAMSTA WHERE BROJ IN (1, 3, 5)");
  books->exec("CREATE FUNCTION odbij() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'odbijeno'; END$$");
  books->exec("CREATE TRIGGER odbij BEFORE INSERT ON KAMSTA FOR EACH ROW WHEN (NEW.BROJ = 2) EXECUTE FUNCTION odbij()");

  const Outcome all = run("compute " + db() + " --all", password());
  EXPECT_EQ(all.code, 1) << all.out;
  EXPECT_NE(all.out.find("odbijeno"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("Obračun 00002 nije ponovo izračunat"), std::string::npos) << all.out;
  EXPECT_EQ(all.out.find("Obračun 00001 nije"), std::string::npos) << all.out;
  EXPECT_EQ(lines(1), 7);
  EXPECT_EQ(lines(2), 6);  // its lines of the run before
  EXPECT_EQ(lines(3), 1);
  EXPECT_EQ(lines(5), 8);
}

TEST_F(ServerCliTest, AWrongOrMisplacedPasswordIsRefusedAndNeverShown) {
  // The semicolon also separates the parts of an ODBC string. Only the half before it is searched
  // for below, so a password cut there is noticed as well.
  const std::string wrong = "Pogresna;Lozinka42";
  const Outcome bad = run("demo " + db(), wrong);
  EXPECT_EQ(bad.code, 1) << bad.out;
  EXPECT_EQ(bad.out.find("Pogresna"), std::string::npos) << bad.out;
  // A password written into the connection string itself is refused before any connection.
  const Outcome inString =
      run("demo --db '" + schema_->connectionString() + ";PWD=" + password() + "'", password());
  // The right password is in the environment too, so the refusal can only come from the one in the
  // string.
  EXPECT_EQ(inString.code, 1) << inString.out;
  EXPECT_NE(inString.out.find("ne sme da sadrži lozinku"), std::string::npos) << inString.out;
  EXPECT_EQ(inString.out.find(password()), std::string::npos) << inString.out;
}

}  // namespace
