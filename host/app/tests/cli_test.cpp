// The host program's commands, run as a bookkeeper or a scheduled job would run them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("knjige-cli-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }
  Outcome run(const std::string& args, bool withStderr = false) {
    std::string cmd = "KNJIGE_HOME='" + home_.string() + "' '" KNJIGE_BIN "' " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WEXITSTATUS(status), out};
  }
  fs::path home_;
};

TEST_F(CliTest, DemoCreatesANewDatabaseAndRefusesAnExistingOne) {
  std::string db = (home_ / "demo.db").string();
  Outcome first = run("demo --db " + db);
  EXPECT_EQ(first.code, 0);
  EXPECT_NE(first.out.find("Šećerana „Đurđevak“ d.o.o."), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("KSTOPE            47"), std::string::npos) << first.out;
  Outcome second = run("demo --db " + db, true);
  EXPECT_NE(second.code, 0);
  EXPECT_NE(second.out.find("već postoji"), std::string::npos) << second.out;
}

TEST_F(CliTest, ComputeRecomputesAndPrintsLinesAsCsv) {
  std::string db = (home_ / "b.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  Outcome csv = run("compute --db " + db + " 1 --csv");
  ASSERT_EQ(csv.code, 0);
  std::istringstream lines(csv.out);
  std::string line;
  int n = 0;
  double sum = 0;
  while (std::getline(lines, line)) {
    ++n;
    // BROJ,DUGPOT,ODDANA,DODANA,D_STOPA,M_STOPA,G_STOPA,IZNOS,KAMATA,RECNO
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string x;
    while (std::getline(ss, x, ',')) f.push_back(x);
    ASSERT_EQ(f.size(), 10u) << line;
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[9].substr(0, 5), "00001");
    sum += std::stod(f[8]);
  }
  EXPECT_EQ(n, 7);
  EXPECT_NEAR(sum, 4547.46, 0.005);
  Outcome again = run("compute --db " + db + " 1 --csv");
  EXPECT_EQ(again.out, csv.out);  // a second run gives the same lines
  Outcome all = run("compute --db " + db + " --all");
  EXPECT_EQ(all.code, 0);
  EXPECT_NE(all.out.find("Ukupna kamata: 15.598,72"), std::string::npos) << all.out;
}

TEST_F(CliTest, ComputeErrorsGoToStandardErrorWithAFailureCode) {
  std::string db = (home_ / "c.db").string();
  ASSERT_EQ(run("demo --db " + db).code, 0);
  struct Case {
    std::string args;
    std::string message;
  };
  for (const Case& c : {Case{"compute --db " + db + " 77", "ne postoji"}, Case{"compute --db " + db, "--all"},
                        Case{"compute --db " + db + " x1", "nije broj"}, Case{"nepoznato", "Nepoznata komanda"}}) {
    Outcome r = run(c.args, true);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << ": " << r.out;
  }
}

TEST_F(CliTest, StartingWithoutADatabaseCreatesTheDemoBooksOnce) {
  Outcome first = run("");
  EXPECT_EQ(first.code, 0);
  EXPECT_NE(first.out.find("Prvo pokretanje"), std::string::npos);
  EXPECT_TRUE(fs::exists(home_ / "knjige.db"));
  Outcome second = run("");
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out.find("Prvo pokretanje"), std::string::npos);
}

}  // namespace
