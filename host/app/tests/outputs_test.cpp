// Every output of the program against every kind of target, run through the commands: a device
// stays a device, a link keeps pointing to its file, a pipe takes a stream, a private file stays
// private, a new file is its owner's only, the open books are never replaced. Also: standard
// output that cannot be written ends a command with 1, texts from the books reach a terminal
// without their control characters, the settings file is read within its limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "books_program.h"

namespace {

namespace fs = std::filesystem;
using program::fileBytes;
using program::Outcome;

class OutputsTest : public program::BooksProgramTest {
 protected:
  // The program with its standard output into a pipe that `cat` empties into `out`.
  Outcome throughPipe(const std::string& args, const fs::path& out) {
    const std::string cmd = "cd '" + home_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KNJIGE_HOME='" +
                            home_.string() + "' '" KNJIGE_BIN "' " + args + " 2>'" + (home_ / "err.txt").string() +
                            "' | cat > '" + out.string() + "'; exit \\${PIPESTATUS[0]}";
    Outcome r = program::shell("bash -c \"" + cmd + "\"");
    r.out = fileBytes(home_ / "err.txt");
    return r;
  }
  static mode_t modeOf(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
  }
};

// One row per kind of output: how it is asked for, with {F} for the target, and how its bytes begin.
struct OutputKind {
  const char* name;
  std::string args;
  std::string begins;
};

const std::vector<OutputKind>& outputKinds() {
  static const std::vector<OutputKind> kinds = {
      {"bank file", "export --series 1 --format halcom --again --file {F}", "1"},  // each target exports again
      {"rate table", "rates export --type 1 {F}", "datum;stopa;nivo"},
      {"PDF report", "print IspisTrake --series 1 --pdf {F}", "%PDF"},
      {"spreadsheet", "print IspisTrake --series 1 --xlsx {F}", "PK"},
  };
  return kinds;
}

std::string with(std::string args, const std::string& target) {
  args.replace(args.find("{F}"), 3, target);
  return args;
}

TEST_F(OutputsTest, EveryOutputTreatsEveryKindOfTargetAsItIs) {
  const std::string db = books();
  const std::string books = rows(db, "KAMOBR") + rows(db, "VIRMANI");
  const bool fullIsADevice = S_ISCHR(modeOf("/dev/full"));
  for (const OutputKind& kind : outputKinds()) {
    SCOPED_TRACE(kind.name);
    auto run_ = [&](const std::string& target, bool withStderr = true) { return run(with(kind.args, target) + " --db " + db, withStderr, home_); };
    {
      SCOPED_TRACE("a device that takes the bytes");
      const Outcome r = run_("/dev/null");
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
    }
    if (fullIsADevice) {
      SCOPED_TRACE("a device that is full");
      const Outcome r = run_("/dev/full");
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find("na disku nema mesta (" + std::system_category().message(ENOSPC) + ")"), std::string::npos) << r.out;
      EXPECT_TRUE(S_ISCHR(modeOf("/dev/full")));  // never replaced by a plain file, not even by the superuser
    }
    {
      SCOPED_TRACE("a link");
      std::ofstream(home_ / "pravi") << "STARO";
      fs::create_symlink(home_ / "pravi", home_ / "veza");
      const Outcome r = run_((home_ / "veza").string());
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_TRUE(fs::is_symlink(home_ / "veza"));
      EXPECT_EQ(fileBytes(home_ / "pravi").rfind(kind.begins, 0), 0u);
      fs::remove(home_ / "veza");
      fs::remove(home_ / "pravi");
    }
    {
      SCOPED_TRACE("a pipe someone reads");
      const fs::path pipe = home_ / "cev";
      ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
      std::thread reader([&] { program::shell("timeout 60 cat '" + pipe.string() + "' > '" + (home_ / "primljeno").string() + "'"); });
      Outcome r{1, ""};
      for (int tries = 0; tries < 200 && r.code != 0; ++tries) {
        r = run_(pipe.string());
        if (r.code != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      reader.join();
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_TRUE(S_ISFIFO(modeOf(pipe)));
      EXPECT_EQ(fileBytes(home_ / "primljeno").rfind(kind.begins, 0), 0u);
      fs::remove(pipe);
    }
    {
      SCOPED_TRACE("standard output into a pipe, named /dev/stdout");
      const Outcome r = throughPipe(with(kind.args, "/dev/stdout") + " --db " + db, home_ / "iz-cevi");
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(fileBytes(home_ / "iz-cevi").rfind(kind.begins, 0), 0u) << fileBytes(home_ / "iz-cevi").substr(0, 80);
    }
    {
      SCOPED_TRACE("a private file");
      std::ofstream(home_ / "privatno") << "STARO";
      fs::permissions(home_ / "privatno", fs::perms(0600));
      const Outcome r = run_((home_ / "privatno").string());
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(modeOf(home_ / "privatno") & 0777, 0600u);
      EXPECT_EQ(fileBytes(home_ / "privatno").rfind(kind.begins, 0), 0u);
    }
    {
      SCOPED_TRACE("a new file: its owner's only");
      const fs::path made = home_ / (std::string("novo-") + std::to_string(&kind - &outputKinds()[0]) + ".pdf");
      const Outcome r = run_(made.string());
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(modeOf(made) & 0777, 0600u);
    }
    for (const std::string& part : {db, db + "-wal", db + "-shm"}) {
      SCOPED_TRACE("the open books: " + part);
      const Outcome r = run_(part);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find("„" + part + "“ je deo otvorene baze podataka „" + db + "“ i ne sme da se zameni izlazom."),
                std::string::npos)
          << r.out;
      EXPECT_EQ(rows(db, "KAMOBR") + rows(db, "VIRMANI"), books);
    }
    {
      SCOPED_TRACE("a temporary file a killed write left");
      const fs::path stale = home_ / ".izlaz.999999999.aB3dE9";
      std::ofstream(stale) << "POLA";
      const Outcome r = run_((home_ / "izlaz").string());
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_FALSE(fs::exists(stale));
    }
  }
  EXPECT_EQ(value(db, "PRAGMA integrity_check"), "ok");
}

// What a command prints on its standard output must reach it: a full disk behind "> file" ends
// every command with 1 and says so, never 0 over a cut listing.
TEST_F(OutputsTest, StandardOutputThatCannotBeWrittenEndsEveryCommandWithOne) {
  if (!S_ISCHR(modeOf("/dev/full"))) GTEST_SKIP() << "/dev/full is no device here";
  const std::string db = books();
  const std::string said = "Standardni izlaz ne može da se upiše: na disku nema mesta";
  const std::vector<std::string> commands = {
      "compute --all --csv --db " + db,
      "compute 1 --db " + db,
      "calculate --account 201 --all-partners --to 31.12.23 --db " + db,
      "post --calculation 5 --db " + db,
      "rates export --type 1 --db " + db,
      "export --series 1 --format halcom --file " + (home_ / "nalozi.txt").string() + " --db " + db,
      "print IspisTrake --series 1 --pdf " + (home_ / "traka.pdf").string() + " --db " + db,
      "demo --db " + (home_ / "nove.db").string(),
      "--db " + db,
      "--help",
      "--version",
      "help",
      "compute --help",
  };
  for (const std::string& c : commands) {
    SCOPED_TRACE(c);
    const Outcome r = program::shell("cd '" + home_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KNJIGE_HOME='" +
                                     home_.string() + "' '" KNJIGE_BIN "' " + c + " 2>&1 >/dev/full");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
  }
}

// Texts from the books reach a terminal without their control characters: an escape sequence in a
// partner's or the firm's name is shown, not carried out.
TEST_F(OutputsTest, TextsFromTheBooksArePrintedWithTheirControlCharactersShown) {
  const std::string db = books();
  sql(db, "UPDATE NAZIVI SET NAZIV1 = ? WHERE ANALITIKA = '00101'", {std::string("Mlekara\x1b[2J\x1b]0;tuđe\x07\r")});
  sql(db, "UPDATE POSTAVKE SET VREDNOST = ? WHERE KLJUC = 'NAZIVFIRME'", {std::string("Firma\x1b[31m \xc2\x9b" "1m")});
  struct Case {
    std::string args, shown;
  };
  const Case cases[] = {
      {"compute 1 --db " + db, "Mlekara\\x1B[2J\\x1B]0;tuđe\\x07\\x0D"},
      {"calculate --account 201 --partner 00101 --to 31.12.23 --db " + db, "Mlekara\\x1B[2J\\x1B]0;tuđe\\x07\\x0D"},
      {"--db " + db, "Firma:        Firma\\x1B[31m \\x9B1m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args, true, home_);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    for (char ch : r.out) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << static_cast<int>(ch);
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
  }
}

// An empty word is no command: it is refused, not taken for the main window.
TEST_F(OutputsTest, AnEmptyCommandIsRefused) {
  const Outcome r = run("'' --db " + (home_ / "nema.db").string(), true, home_);
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("Nepoznata komanda „“."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(home_ / "nema.db"));
  EXPECT_FALSE(fs::exists(home_ / "knjige.db"));
}

// The settings file is read within its limit: one that never ends, or is no file, stops every
// command at once, and nothing is opened or written.
TEST_F(OutputsTest, ASettingsFileThatCannotBeReadStopsEveryCommandAtOnce) {
  const std::string db = books();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string said;
  };
  const Case cases[] = {
      {"a device that never ends", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "Datoteka podešavanja „knjige.INI“ je veća od 1 MB, pa nije pročitana. Ništa nije otvoreno ni promenjeno."},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "Datoteka podešavanja „knjige.INI“ je fascikla"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(home_ / "knjige.INI");
    for (const std::string& command : {std::string("compute 1 --db ") + db, std::string("--db ") + db, std::string("")}) {
      SCOPED_TRACE(command);
      const Outcome r = run(command, true, home_, "timeout 30 env ");  // 124: it read on
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
    fs::remove_all(home_ / "knjige.INI");
    EXPECT_FALSE(fs::exists(home_ / "knjige.db"));
  }
}

}  // namespace
