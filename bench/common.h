// What the benchmarks share: a scratch directory for their database files, and a console reporter
// that keeps each benchmark's time so the program can print ratios between runs of the same process.
#pragma once
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "framework/core/errors.h"

namespace bench {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a directory from " + pattern);
    path_ = pattern;
  }
  ~ScratchDir() {
    if (kept_) {
      std::fprintf(stderr, "the books are kept in %s\n", path_.c_str());
      return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec) std::fprintf(stderr, "cannot remove %s: %s\n", path_.c_str(), ec.message().c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Left in place at the end, for a profiler to run the program on the same files.
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

// The usual console output, and each benchmark's wall time per iteration (the median over
// repetitions) by the name it was registered under.
class Summary : public benchmark::ConsoleReporter {
 public:
  Summary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      samples_[r.run_name.function_name].push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds per iteration; nothing when the benchmark did not run (filtered out or failed).
  std::optional<double> seconds(const std::string& name) const {
    auto it = samples_.find(name);
    if (it == samples_.end() || it->second.empty()) return std::nullopt;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

  // "label: 1.23" for two benchmarks that both ran.
  void ratio(const std::string& label, const std::string& numerator, const std::string& denominator) const {
    auto a = seconds(numerator), b = seconds(denominator);
    if (a && b && *b > 0) std::printf("%s: %.2f\n", label.c_str(), *a / *b);
  }
  // "label: 12.3 us" for a benchmark that ran.
  void time(const std::string& label, const std::string& name) const {
    if (auto s = seconds(name)) std::printf("%s: %s\n", label.c_str(), shown(*s).c_str());
  }

  // A row of the goals: the job's time over its floor's, the goal beside it, whether it holds, and
  // the floor's own time. "compute --all: 1.12 (goal <= 1.30, holds), floor 1.52 s"
  void goal(const std::string& label, const std::string& job, const std::string& floor, double goal) const {
    auto a = seconds(job), b = seconds(floor);
    if (!a || !b || *b <= 0) return;
    const double r = *a / *b;
    std::printf("%s: %.2f (goal <= %.2f, %s), floor %s\n", label.c_str(), r, goal, r <= goal ? "holds" : "does not hold",
                shown(*b).c_str());
  }

  // The same row with a second floor beside the first: "…, floor 1.52 s; 0.84 of the sqlite3 shell"
  void goal(const std::string& label, const std::string& job, const std::string& floor, double goal,
            const std::string& second, const std::string& secondName) const {
    auto a = seconds(job), b = seconds(floor), c = seconds(second);
    if (!a || !b || *b <= 0) return;
    const double r = *a / *b;
    std::printf("%s: %.2f (goal <= %.2f, %s), floor %s", label.c_str(), r, goal, r <= goal ? "holds" : "does not hold",
                shown(*b).c_str());
    if (c && *c > 0) std::printf("; %.2f of %s (%s)", *a / *c, secondName.c_str(), shown(*c).c_str());
    std::printf("\n");
  }

  static std::string shown(double s) {
    char buf[32];
    if (s < 1e-3) std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
    else if (s < 1) std::snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
    else std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

// Plain SQLite calls of the baselines: a failure ends the program's run with the database's text.
inline void sqliteCheck(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

inline sqlite3* sqliteOpen(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open " + path + ": " + text);
  }
  sqliteCheck(db, sqlite3_busy_timeout(db, 5000), "busy timeout");
  return db;
}

inline void sqliteExec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string text = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    throw std::runtime_error(std::string(sql) + ": " + text);
  }
}

inline sqlite3_stmt* sqlitePrepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  sqliteCheck(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), sql);
  return st;
}

// What a floor writes, with the program's durability: a temporary file beside the target, synced,
// renamed over it, and the folder synced.
inline void writeDurably(const std::string& target, std::string_view bytes) {
  const std::string temporary = target + ".floor-new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + temporary);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write " + temporary);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot sync " + temporary);
  if (::rename(temporary.c_str(), target.c_str()) != 0) throw std::runtime_error("cannot rename " + temporary);
  const std::string folder = std::filesystem::path(target).parent_path().string();
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) throw std::runtime_error("cannot sync the folder of " + target);
  ::close(dir);
}

// Messages of the program while it is measured: kept, so a failure can say what went wrong.
inline fw::CaptureSink gSink;

// Ends the run with `what` (and the last message) when `ok` is false.
inline void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + (gSink.empty() ? "" : ": " + gSink.lastText()));
}

// The largest resident size a running process has reached, in kilobytes (0 when it cannot be read).
inline long highWaterKb(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return 0;
  long kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// Runs a program to its end as a user's shell would, its standard input from `input` (empty:
// none), what it prints thrown away; the wall time in seconds, or nothing when it did not exit 0.
// With `peakKb`, the largest resident size the program reached, in kilobytes: read as it exits
// (the process stopped there once by a trace), since the peak that wait4() reports is that of the
// process before its exec too, a copy of this one.
inline std::optional<double> runProgram(const std::vector<std::string>& argv, const std::string& input = {},
                                        const std::vector<std::string>& environment = {}, long* peakKb = nullptr) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(v);
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    if (peakKb && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(127);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (peakKb) {
    *peakKb = 0;
    // Stopped at its exec: from there on it stops once more, as it exits, its memory still there.
    if (waitpid(pid, &status, 0) != pid) return std::nullopt;
    if (WIFSTOPPED(status)) {
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
      while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
          *peakKb = highWaterKb(pid);
          signal = 0;
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
      }
    }
  } else if (waitpid(pid, &status, 0) != pid) {
    return std::nullopt;
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::chrono::duration<double>(end - start).count();
}

// Whether an option of the benchmark library (such as --benchmark_min_time) was given.
inline bool optionGiven(int argc, char** argv, const char* name) {
  const std::size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0) return true;
  return false;
}

// Takes --NAME=N out of the arguments (before the benchmark library sees them).
inline bool takeOption(int& argc, char** argv, const char* name, int& value) {
  const std::size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
      value = std::atoi(argv[i] + n + 1);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return true;
    }
  }
  return false;
}

}  // namespace bench
