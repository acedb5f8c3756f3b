// Files read whole stop at their limit: a file too long, a device that never ends, a folder and a
// pipe nobody writes to are each told or read at once, never read on without end; a settings
// file that could not be read is never written over.
#include "framework/core/filereader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "framework/core/settings.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder, named by process and test. What a crashed run with the same
// name left is removed before the folder is made.
class FileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("knjige-reader-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FileReaderTest, EachKindOfFileIsReadWithinItsLimitOrRefused) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& dir)> prepare;  // the path to read
    ReadWhole result;
    std::size_t bytes;
    std::string said;
  };
  const Case cases[] = {
      {"a file within the limit", [](const fs::path& d) {
         // The stream is a temporary, closed at the end of the statement, so the file is complete
         // before its path is returned.
         std::ofstream(d / "a.INI") << std::string(1000, 'x');
         return (d / "a.INI").string();
       }, ReadWhole::Read, 1000, ""},
      {"a file exactly at the limit", [](const fs::path& d) {
         std::ofstream(d / "a.INI") << std::string(4096, 'x');
         return (d / "a.INI").string();
       }, ReadWhole::Read, 4096, ""},
      {"a file one byte longer", [](const fs::path& d) {
         std::ofstream(d / "a.INI") << std::string(4097, 'x');
         return (d / "a.INI").string();
       }, ReadWhole::Refused, 0, "je veća od 4 KB, pa nije pročitana."},
      {"a device that never ends", [](const fs::path&) { return std::string("/dev/zero"); }, ReadWhole::Refused, 0,
       "„/dev/zero“ je veća od 4 KB"},
      {"a link to it", [](const fs::path& d) {
         fs::create_symlink("/dev/zero", d / "veza.INI");
         return (d / "veza.INI").string();
       }, ReadWhole::Refused, 0, "je veća od 4 KB"},
      {"a folder", [](const fs::path& d) { return d.string(); }, ReadWhole::Refused, 0, "je fascikla, a ne datoteka."},
      {"a pipe nobody writes to", [](const fs::path& d) {
         EXPECT_EQ(::mkfifo((d / "cev").c_str(), 0600), 0);
         return (d / "cev").string();
       }, ReadWhole::Read, 0, ""},
      {"no file", [](const fs::path& d) { return (d / "nema.INI").string(); }, ReadWhole::Missing, 0, ""},
  };
  // The limit of 4096 is inclusive: 4096 bytes are read, 4097 are refused. The size check holds
  // for refusals too, so bytes must come back empty and not with the part read so far.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share names such as a.INI, so each one starts in a fresh folder.
    TearDown();
    SetUp();
    std::string bytes, error;
    EXPECT_EQ(readWhole(c.prepare(dir_), 4096, bytes, error, "Datoteka", "4 KB"), c.result) << error;
    EXPECT_EQ(bytes.size(), c.bytes);
    if (!c.said.empty()) { EXPECT_NE(error.find(c.said), std::string::npos) << error; }
  }
}

TEST_F(FileReaderTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> make;
    std::string said;
  };
  const Case cases[] = {
      {"a link to a device that never ends", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "je veća od 1 MB"},
      {"two megabytes", [](const fs::path& f) { std::ofstream(f) << "[Database]\nFile=x.db\n" << std::string(2 << 20, ';'); },
       "je veća od 1 MB"},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "je fascikla"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const fs::path file = dir_ / "knjige.INI";
    c.make(file);
    // symlink_status looks at the link itself. Had a save replaced the link with a plain file, the
    // type would differ afterwards.
    const auto before = fs::symlink_status(file).type();
    // is_regular_file follows links, so the device and the folder give 0 and the size comparison
    // at the end is left out for them.
    const auto size = fs::is_regular_file(file) ? fs::file_size(file) : 0;
    IniClass ini(file.string());
    EXPECT_NE(ini.problem().find(c.said), std::string::npos) << ini.problem();
    EXPECT_FALSE(ini.fetch("Database", "File"));
    // The update has to fail although the folder is writable: the refusal comes from the
    // remembered read problem, and the added sentence in lastError shows it.
    EXPECT_FALSE(ini.update("Database", "File", "druga.db"));
    EXPECT_NE(ini.lastError().find("Zato se i ne menja."), std::string::npos) << ini.lastError();
    EXPECT_EQ(fs::symlink_status(file).type(), before);
    if (size) { EXPECT_EQ(fs::file_size(file), size); }
  }
}

}  // namespace
}  // namespace fw
