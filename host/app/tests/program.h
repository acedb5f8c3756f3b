// The program as a user runs it, for the tests of its commands: a private work folder, the
// command line, the exit code and what it printed.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace program {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out;
};

inline Outcome shell(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), out};
}

// Whether a file of /dev is the device it names here: a container may lack one, or give a plain
// file in its place. The cases that need it are left out where it is not.
inline bool deviceHere(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

inline std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines of an e-bank file, each with its CR LF.
inline std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> out;
  for (std::size_t from = 0; from < bytes.size();) {
    std::size_t end = bytes.find("\r\n", from);
    if (end == std::string::npos) end = bytes.size() - 2;
    out.push_back(bytes.substr(from, end + 2 - from));
    from = end + 2;
  }
  return out;
}

// Each test gets a work folder of its own (KNJIGE_HOME), removed afterwards.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("knjige-cli-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }
  // The program run from `folder` (the test's own when empty), without a display, as batch runs
  // are: it prints instead of opening its window.
  // `environment` adds variables ("NAME=value ") to the program's.
  Outcome run(const std::string& args, bool withStderr = false, const fs::path& folder = {},
              const std::string& environment = {}) {
    std::string cmd = (folder.empty() ? "" : "cd '" + folder.string() + "' && ") +
                      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + "KNJIGE_HOME='" + home_.string() +
                      "' '" KNJIGE_BIN "' " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    return shell(cmd);
  }
  fs::path home_;
};

}  // namespace program
