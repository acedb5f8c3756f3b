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

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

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
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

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
      {"a new file gets the bytes and the permissions the umask leaves",
       [](const fs::path& d) { return (d / "nova.txt").string(); }, true, "",
       [&](const fs::path&, const std::string& t) {
         EXPECT_EQ(bytesOf(t), text);
         struct stat st;
         ASSERT_EQ(::stat(t.c_str(), &st), 0);
         const mode_t mask = ::umask(022);
         ::umask(mask);
         EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
       }},
      {"an existing file is replaced and keeps its permissions",
       [](const fs::path& d) {
         put(d / "stara.txt", "STARO");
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
         EXPECT_TRUE(fs::is_symlink(d / "veza.txt"));
         EXPECT_EQ(bytesOf(d / "pravi.txt"), text);
       }},
      {"a character device takes the bytes as a stream", [](const fs::path&) { return std::string("/dev/null"); }, true,
       "", nullptr},
      {"a device that is full says so", [](const fs::path&) { return std::string("/dev/full"); }, false,
       "(" + std::system_category().message(ENOSPC) + "). U „/dev/full“ je možda upisan samo deo.", nullptr},
      {"a folder is refused", [](const fs::path& d) { return d.string(); }, false, "je fascikla, a ne datoteka", nullptr},
      {"a file in a missing folder is not made",
       [](const fs::path& d) { return (d / "nema" / "a.txt").string(); }, false,
       "ne može da se napravi (" + std::system_category().message(ENOENT) + ").", nullptr},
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
    TearDown();
    SetUp();
    const std::string target = c.prepare(dir_);
    FileWriter w(target);
    const bool ok = w.open() && w.write(text) && w.commit();
    EXPECT_EQ(ok, c.ok) << w.error();
    if (!c.ok) {
      EXPECT_NE(w.error().find(c.message), std::string::npos) << w.error();
    }
    if (c.check) c.check(dir_, target);
    for (const std::string& n : names()) EXPECT_NE(n[0], '.') << n << ": a temporary file was left";
  }
}

TEST_F(FileWriterTest, AFileProtectedFromWritingIsRefusedAndKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes any file";
  const fs::path t = dir_ / "zasticena.txt";
  put(t, "STARO");
  fs::permissions(t, fs::perms(0444));
  FileWriter w(t.string());
  EXPECT_FALSE(w.open());
  EXPECT_NE(w.error().find("zaštićena od upisa"), std::string::npos) << w.error();
  EXPECT_EQ(bytesOf(t), "STARO");
}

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
  const std::string halcom(300000, 'H'), office(250000, 'O');
  FileWriter a(t.string()), b(t.string());
  ASSERT_TRUE(a.open());
  ASSERT_TRUE(b.open());
  for (std::size_t i = 0; i < 10; ++i) {
    ASSERT_TRUE(a.write(std::string_view(halcom).substr(i * 30000, 30000)));
    ASSERT_TRUE(b.write(std::string_view(office).substr(i * 25000, 25000)));
  }
  ASSERT_TRUE(a.commit());
  EXPECT_EQ(bytesOf(t), halcom);
  ASSERT_TRUE(b.commit());
  EXPECT_EQ(bytesOf(t), office);  // the last complete file wins
  EXPECT_EQ(names(), std::vector<std::string>{"nalozi.txt"});
}

TEST_F(FileWriterTest, APipeSomeoneReadsTakesTheBytesAsAStream) {
  const fs::path p = dir_ / "cev";
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = bytesOf(p); });
  // The reader opens the pipe first; the writer finds it there.
  std::string error;
  bool ok = false;
  for (int tries = 0; tries < 200 && !ok; ++tries) {
    FileWriter w(p.string());
    ok = w.open() && w.write("RED\r\n") && w.commit();
    if (!ok) {
      error = w.error();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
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
    put(w.temporaryPath(), "KNJIGE");
    std::ofstream(w.temporaryPath() + "-journal") << "dnevnik";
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
  FileWriter late(q.string(), {.newOnly = true});
  ASSERT_TRUE(late.open());
  ASSERT_TRUE(late.write("NOVE"));
  put(q, "PRVE");
  EXPECT_FALSE(late.commit());
  EXPECT_NE(late.error().find("je u međuvremenu napravljena drugde i ne zamenjuje se"), std::string::npos) << late.error();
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
  EXPECT_EQ(left, (std::vector<std::string>{"druge.db", "knjige.db"}));
}

TEST_F(FileWriterTest, WhatAKilledWriterLeftIsRemovedAndAWriterAtWorkKeepsItsFile) {
  const fs::path p = dir_ / "knjige.db";
  // A writer in a process that is killed while it writes.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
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
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  // One of this process, still at work.
  FileWriter working(p.string(), {.newOnly = true});
  ASSERT_TRUE(working.open());
  EXPECT_EQ(names().size(), 3u);  // the killed one's file and log, and the working one's
  EXPECT_EQ(removeAbandoned(p.string()), 0);  // both writers are alive
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(removeAbandoned(p.string()), 1);
  ASSERT_EQ(names().size(), 1u);
  EXPECT_EQ(dir_ / names().front(), fs::path(working.temporaryPath()));
  ASSERT_TRUE(working.write("CELE"));
  ASSERT_TRUE(working.commit()) << working.error();
  EXPECT_EQ(bytesOf(p), "CELE");
}

}  // namespace
}  // namespace fw
