// Files written whole: what becomes of each kind of target, and that a failed or cancelled write
// leaves the previous file and no stray temporary file behind.
#include "framework/core/filewriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace fw {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened. On a named pipe it waits for a writer
// and reads until the last one closes.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes straight into the named file, without a FileWriter, so a test can set up old contents,
// play another program or fill a temporary file by its name.
void put(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Each test has its own folder, so names() can be compared with a complete list of what should be
// left.
class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("knjige-writer-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Names in the folder, so a test sees a temporary file left behind.
  std::vector<std::string> names() const {
    // A folder is listed in no particular order; sorting makes the result comparable.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

// One table for the kinds of target. prepare builds the target in an empty folder, the loop writes
// the same text to it, and check looks at what became of it. A case without a check is judged by
// the result and the message alone.
TEST_F(FileWriterTest, EachKindOfTargetIsWrittenWholeStreamedOrRefused) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& dir)> prepare;  // makes the target, returns its path
    bool ok;
    std::string message;                                      // part of error() when !ok
    std::function<void(const fs::path& dir, const std::string& target)> check;
  };
  const std::string text = "PRVI RED\r\nDRUGI RED\r\n";
  const std::vector<Case> cases = {
      {"a new file gets the bytes and is readable by its owner only",
       [](const fs::path& d) { return (d / "nova.txt").string(); }, true, "",
       [&](const fs::path&, const std::string& t) {
         EXPECT_EQ(bytesOf(t), text);
         struct stat st;
         ASSERT_EQ(::stat(t.c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 0777, 0600u);
       }},
      {"a private file stays private",
       [](const fs::path& d) {
         put(d / "privatna.txt", "STARO");
         fs::permissions(d / "privatna.txt", fs::perms(0600));
         return (d / "privatna.txt").string();
       },
       true, "",
       [&](const fs::path&, const std::string& t) {
         EXPECT_EQ(bytesOf(t), text);
         EXPECT_EQ(fs::status(t).permissions(), fs::perms(0600));
       }},
      {"an existing file is replaced and keeps its permissions",
       [](const fs::path& d) {
         put(d / "stara.txt", "STARO");
         // 0640 differs from the 0600 a new file gets, so the check fails if the replacement comes
         // out with the permissions of a new file.
         fs::permissions(d / "stara.txt", fs::perms(0640));
         return (d / "stara.txt").string();
       },
       true, "",
       [&](const fs::path&, const std::string& t) {
         EXPECT_EQ(bytesOf(t), text);
         EXPECT_EQ(fs::status(t).permissions(), fs::perms(0640));
       }},
      {"a link keeps pointing to its file, which gets the bytes",
       [](const fs::path& d) {
         put(d / "pravi.txt", "STARO");
         fs::create_symlink(d / "pravi.txt", d / "veza.txt");
         return (d / "veza.txt").string();
       },
       true, "",
       [&](const fs::path& d, const std::string&) {
         // Both halves matter: replacing the link by name would leave the old bytes in pravi.txt
         // and turn veza.txt into a plain file.
         EXPECT_TRUE(fs::is_symlink(d / "veza.txt"));
         EXPECT_EQ(bytesOf(d / "pravi.txt"), text);
       }},
      {"a character device takes the bytes as a stream", [](const fs::path&) { return std::string("/dev/null"); }, true,
       "", nullptr},
      {"a device that is full says so in Serbian, and stays a device", [](const fs::path&) { return std::string("/dev/full"); },
       false, ": na disku nema mesta (" + std::system_category().message(ENOSPC) + "). U „/dev/full“ je možda upisan samo deo.",
       [](const fs::path&, const std::string& t) {
         struct stat st;
         ASSERT_EQ(::lstat(t.c_str(), &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode));
       }},
      {"a folder is refused", [](const fs::path& d) { return d.string(); }, false, "je fascikla, a ne datoteka", nullptr},
      {"a file in a missing folder is not made",
       [](const fs::path& d) { return (d / "nema" / "a.txt").string(); }, false,
       "ne može da se napravi: datoteka ili fascikla ne postoji (" + std::system_category().message(ENOENT) + ").", nullptr},
      {"a database file in use is refused, under any of its names",
       [](const fs::path& d) {
         put(d / "knjige.db", "KNJIGE");
         fs::create_symlink(d / "knjige.db", d / "veza-na-knjige");
         // The first argument is the file to guard, the second the database it belongs to, which
         // the message names. The write then goes through a link, so comparing path texts would
         // not be enough to catch it.
         protectFile((d / "knjige.db").string(), (d / "knjige.db").string());
         return (d / "veza-na-knjige").string();
       },
       false, "je deo otvorene baze podataka",
       [](const fs::path& d, const std::string&) {
         EXPECT_EQ(bytesOf(d / "knjige.db"), "KNJIGE");
         // The guard was set by a call and is lifted by one; deleting the folder does not do that,
         // so each case that protects a path also releases it.
         unprotectFile((d / "knjige.db").string());
       }},
      {"the log of a database in use is refused before it exists",
       [](const fs::path& d) {
         // Here the guarded path does not exist yet. It has to be matched by its name, as there is
         // no file to compare with.
         protectFile((d / "knjige.db").string() + "-wal", (d / "knjige.db").string());
         return (d / "knjige.db-wal").string();
       },
       false, "knjige.db“ i ne sme da se zameni izlazom. Ništa nije upisano.",
       [](const fs::path& d, const std::string& t) {
         EXPECT_FALSE(fs::exists(t));
         unprotectFile((d / "knjige.db").string() + "-wal");
       }},
      {"a link to nothing is refused",
       [](const fs::path& d) {
         fs::create_symlink(d / "nepostojeci.txt", d / "prazna-veza.txt");
         return (d / "prazna-veza.txt").string();
       },
       false, "je veza na datoteku koja ne postoji", nullptr},
      {"a pipe nobody reads is refused rather than waited on",
       [](const fs::path& d) {
         EXPECT_EQ(::mkfifo((d / "cev").c_str(), 0600), 0);
         return (d / "cev").string();
       },
       false, "Niko ne čita iz cevi", nullptr},
      {"an empty name is refused", [](const fs::path&) { return std::string(); }, false, "Ime datoteke je prazno.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp ran once before the test body; running the pair again gives each case an empty folder.
    TearDown();
    SetUp();
    const std::string target = c.prepare(dir_);
    struct stat device;
    // A container may lack a device of /dev, or give a plain file in its place.
    if (target.rfind("/dev/", 0) == 0 && (::stat(target.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))) continue;
    FileWriter w(target);
    // The three steps stop at the first failure, so error() speaks of the step that failed. Which
    // step refuses is left open.
    const bool ok = w.open() && w.write(text) && w.commit();
    EXPECT_EQ(ok, c.ok) << w.error();
    if (!c.ok) {
      EXPECT_NE(w.error().find(c.message), std::string::npos) << w.error();
    }
    if (c.check) c.check(dir_, target);
    // Temporary files begin with a dot and no case makes such a name itself, so a leading dot
    // means a leftover.
    for (const std::string& n : names()) EXPECT_NE(n[0], '.') << n << ": a temporary file was left";
  }
}

// Leftovers are recognised by name: a dot, the target's name, the process id of the writer and six
// characters. Three such files are laid out, and only the one whose process is gone may disappear.
TEST_F(FileWriterTest, ATemporaryFileAKilledWriterLeftIsRemovedByTheNextWrite) {
  const fs::path t = dir_ / "nalozi.txt";
  put(t, "STARO");
  // A process that is gone, and one that still writes (this test's own child, which holds its lock).
  const pid_t gone = [] {
    // The child ends at once and is waited for, so its id belongs to no running process when the
    // name is built. _exit keeps the child from running the exit handlers and flushing the buffers
    // it shares with the test.
    const pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    int status = 0;
    ::waitpid(p, &status, 0);
    return p;
  }();
  const std::string stale = ".nalozi.txt." + std::to_string(gone) + ".aB3dE9";
  put(dir_ / stale, "POLA IZVOZA");
  // This child stays in pause() until it is killed after the write, so its id is that of a running
  // process while the cleanup looks.
  const pid_t alive = ::fork();
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string live = ".nalozi.txt." + std::to_string(alive) + ".Zx81Qw";
  put(dir_ / live, "IZVOZ U TOKU");
  put(dir_ / ".druga.txt.1.abcdef", "TUĐA");  // a temporary file of another name
  std::string error;
  ASSERT_TRUE(writeWhole(t.string(), "NOVO", error)) << error;
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
  EXPECT_EQ(bytesOf(t), "NOVO");
  // The file of the running process and the one for druga.txt stay; the stale one is missing from
  // the list. The dot sorts before letters, hence the order.
  EXPECT_EQ(names(), (std::vector<std::string>{".druga.txt.1.abcdef", live, "nalozi.txt"}));
}

TEST_F(FileWriterTest, ALinkToAPipeWithoutANameIsWrittenAsAStream) {
  // /dev/stdout of a command whose output goes into a pipe: a link to "pipe:[N]", which no path names.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const fs::path link = dir_ / "izlaz";
  // The link leads through /proc to the write end of this process's own pipe. Opening it works,
  // although the text it finally resolves to is no path in the file system.
  fs::create_symlink("/proc/self/fd/" + std::to_string(fds[1]), link);
  std::string error;
  // Nobody reads yet, but 5 bytes fit into the pipe's buffer, so the write does not block. The
  // write end is closed before the read, which then ends even if nothing arrived.
  EXPECT_TRUE(writeWhole(link.string(), "RED\r\n", error)) << error;
  ::close(fds[1]);
  char buf[16];
  const ssize_t n = ::read(fds[0], buf, sizeof buf);
  ::close(fds[0]);
  // read gives -1 on failure; turned into a size unchecked, that would be a huge length.
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "RED\r\n");
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(FileWriterTest, AFileProtectedFromWritingIsRefusedAndKept) {
  // Permission bits do not stop the superuser, so under root the expected refusal would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes any file";
  const fs::path t = dir_ / "zasticena.txt";
  put(t, "STARO");
  fs::permissions(t, fs::perms(0444));
  FileWriter w(t.string());
  // Replacing a file by renaming needs write permission on the folder, not on the file. A 0444
  // file is thus refused because open looks at the file itself.
  EXPECT_FALSE(w.open());
  EXPECT_NE(w.error().find("zaštićena od upisa"), std::string::npos) << w.error();
  EXPECT_EQ(bytesOf(t), "STARO");
}

// Covers both ways to give up: an explicit abandon, which also sets a message, and a writer that
// merely goes out of scope. Neither may touch the target or leave a file of its own.
TEST_F(FileWriterTest, ACancelledOrUnfinishedFileLeavesTheOldOne) {
  const fs::path t = dir_ / "nalozi.txt";
  put(t, "STARO");
  {
    FileWriter w(t.string());
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.write(std::string(200000, 'x')));  // more than the buffer: bytes reached the disk
    w.abandon();
    EXPECT_NE(w.error().find("nije promenjena"), std::string::npos) << w.error();
  }
  {
    FileWriter w(t.string());
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.write("POLA"));
  }  // neither committed nor abandoned: the destructor abandons it
  EXPECT_EQ(bytesOf(t), "STARO");
  EXPECT_EQ(names(), std::vector<std::string>{"nalozi.txt"});
}

TEST_F(FileWriterTest, TwoWritersOfOneFileNeverMixTheirBytes) {
  const fs::path t = dir_ / "nalozi.txt";
  // Different letters and lengths: ten pieces of 30000 give 300000 and ten of 25000 give 250000.
  // Mixed bytes or a tail of the longer file would show in the comparison.
  const std::string halcom(300000, 'H'), office(250000, 'O');
  // Both writers are open at once in one process, so the process id alone cannot tell their
  // temporary files apart.
  FileWriter a(t.string()), b(t.string());
  ASSERT_TRUE(a.open());
  ASSERT_TRUE(b.open());
  for (std::size_t i = 0; i < 10; ++i) {
    ASSERT_TRUE(a.write(std::string_view(halcom).substr(i * 30000, 30000)));
    ASSERT_TRUE(b.write(std::string_view(office).substr(i * 25000, 25000)));
  }
  ASSERT_TRUE(a.commit());
  // The second writer still holds its unfinished file here, and the target shows nothing of it.
  EXPECT_EQ(bytesOf(t), halcom);
  ASSERT_TRUE(b.commit());
  EXPECT_EQ(bytesOf(t), office);  // the last complete file wins
  EXPECT_EQ(names(), std::vector<std::string>{"nalozi.txt"});
}

TEST_F(FileWriterTest, APipeSomeoneReadsTakesTheBytesAsAStream) {
  const fs::path p = dir_ / "cev";
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  std::string got;
  // The reader waits inside open until a writer comes, so it needs a thread of its own.
  std::thread reader([&] { got = bytesOf(p); });
  // The reader opens the pipe first; the writer finds it there.
  std::string error;
  bool ok = false;
  // A pipe without a reader is refused, and the thread may not have reached its open yet. Trying
  // 200 times with 10 ms between gives it about two seconds; each try takes a new FileWriter.
  for (int tries = 0; tries < 200 && !ok; ++tries) {
    FileWriter w(p.string());
    ok = w.open() && w.write("RED\r\n") && w.commit();
    if (!ok) {
      error = w.error();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The reader ends when the writer closes the pipe. got is read only after the join, so the two
  // threads do not touch it at once.
  reader.join();
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(got, "RED\r\n");
}

TEST_F(FileWriterTest, BooksAreTheirOwnersAloneAndNeverReplaceAFile) {
  const fs::path p = dir_ / "knjige.db";
  {
    // A file filled by its name (as a database fills new books), named when finished.
    FileWriter w(p.string(), {.ownerOnly = true, .newOnly = true});
    ASSERT_TRUE(w.open()) << w.error();
    // Nothing goes through write() here: the bytes come by way of the temporary path, and commit
    // still has to give them the final name.
    put(w.temporaryPath(), "KNJIGE");
    std::ofstream(w.temporaryPath() + "-journal") << "dnevnik";
    // Until commit the target's name must not exist, or others could open half-filled books.
    EXPECT_FALSE(fs::exists(p));
    ASSERT_TRUE(w.commit()) << w.error();
  }
  EXPECT_EQ(bytesOf(p), "KNJIGE");
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A file that is there is refused at once; one made meanwhile is not replaced either.
  FileWriter again(p.string(), {.ownerOnly = true, .newOnly = true});
  EXPECT_FALSE(again.open());
  EXPECT_NE(again.error().find("već postoji i ne zamenjuje se"), std::string::npos) << again.error();
  const fs::path q = dir_ / "druge.db";
  // With newOnly the target is checked twice, at open and again at commit. This writer passes the
  // first check and meets the file that put makes between the two.
  FileWriter late(q.string(), {.newOnly = true});
  ASSERT_TRUE(late.open());
  ASSERT_TRUE(late.write("NOVE"));
  put(q, "PRVE");
  EXPECT_FALSE(late.commit());
  EXPECT_NE(late.error().find("je u međuvremenu napravljena drugde i ne zamenjuje se"), std::string::npos) << late.error();
  // The refused commit must not have changed the file that came first.
  EXPECT_EQ(bytesOf(q), "PRVE");

  // An abandoned file goes with what its filler kept beside it.
  {
    FileWriter given((dir_ / "odustalo.db").string(), {.newOnly = true});
    ASSERT_TRUE(given.open());
    put(given.temporaryPath(), "POLA");
    put(given.temporaryPath() + "-wal", "LOG");
  }
  std::vector<std::string> left = names();
  std::sort(left.begin(), left.end());
  // Two finished files are all that remains: the -journal beside the first temporary file, the
  // -wal beside the abandoned one and the file of the refused commit are gone.
  EXPECT_EQ(left, (std::vector<std::string>{"druge.db", "knjige.db"}));
}

// Books a killed program was making: its half-made file goes with the log the database kept
// beside it when the books are written next; those of a writer at work stay.
TEST_F(FileWriterTest, HalfMadeBooksGoWithTheirLogAndAWriterAtWorkKeepsItsFile) {
  const fs::path p = dir_ / "knjige.db";
  // Tells the parent when the child has made its files; without it the counts below would depend
  // on which process ran first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child becomes a real writer with an open temporary file and a log beside it, then waits
    // to be killed, so its destructor does not run and nothing is tidied up.
    FileWriter w(p.string(), {.ownerOnly = true, .newOnly = true});
    if (w.open()) {
      put(w.temporaryPath(), "POLA");
      put(w.temporaryPath() + "-wal", "LOG");
    }
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  // Blocks until the child's byte arrives. It is sent even if the child's open failed, so the test
  // then fails at the count instead of hanging.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  FileWriter working(p.string(), {.newOnly = true});
  ASSERT_TRUE(working.open());
  EXPECT_EQ(names().size(), 3u);  // the other writer's file and log, and this one's
  ::kill(child, SIGKILL);
  // The killed child has to be waited for before the next open: until then its process id still
  // exists in the system.
  int status = 0;
  ::waitpid(child, &status, 0);
  {
    // Cleaning happens while the next writer of the same target opens; the kill alone removes
    // nothing.
    FileWriter next(p.string(), {.newOnly = true});
    ASSERT_TRUE(next.open());
    EXPECT_EQ(names().size(), 2u);  // the killed one's file and log are gone; the two at work stay
  }
  // The writer in the block was not committed, so its file went with it and that of working is
  // left.
  ASSERT_EQ(names().size(), 1u);
  EXPECT_EQ(dir_ / names().front(), fs::path(working.temporaryPath()));
  ASSERT_TRUE(working.write("CELE"));
  // The commit succeeds under newOnly because none of the other writers ever gave the target its
  // name.
  ASSERT_TRUE(working.commit()) << working.error();
  EXPECT_EQ(bytesOf(p), "CELE");
}

}  // namespace
}  // namespace fw
