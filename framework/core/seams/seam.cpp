// The fault seam of the test build: counts the I/O steps of the program and fails the one asked
// for, with the error a full or failing disk gives (ENOSPC for writes, EIO for the rest).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "framework/core/seam.h"
#include "framework/core/seams/control.h"

namespace fw::seam {

namespace {

struct State {
  std::atomic<long> count{0};
  std::atomic<long> failed{0};
  std::atomic<long> at{0};
  std::atomic<bool> always{false};
  int log = -1;
  std::mutex logMutex;

  State() {
    if (const char* a = std::getenv("KNJIGE_FAULT_AT")) at = std::strtol(a, nullptr, 10);
    if (const char* m = std::getenv("KNJIGE_FAULT_MODE")) always = std::strcmp(m, "always") == 0;
    if (const char* l = std::getenv("KNJIGE_FAULT_LOG"); l && *l)
      log = ::open(l, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
};

State& state() {
  static State s;
  return s;
}

const char* nameOf(Io step) {
  switch (step) {
    case Io::DbStatement: return "db-statement";
    case Io::DbWrite: return "db-write";
    case Io::DbSync: return "db-sync";
    case Io::DbTruncate: return "db-truncate";
    case Io::FileCreate: return "file-create";
    case Io::FileWrite: return "file-write";
    case Io::FileSync: return "file-sync";
    case Io::FileClose: return "file-close";
    case Io::FileRename: return "file-rename";
    case Io::FolderSync: return "folder-sync";
    case Io::FileRead: return "file-read";
  }
  return "?";
}

int errorOf(Io step) {
  switch (step) {
    case Io::DbStatement:
    case Io::DbWrite:
    case Io::FileCreate:
    case Io::FileWrite: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace

int failure(Io step, const char* what) noexcept {
  State& s = state();
  const long n = ++s.count;
  const long at = s.at.load();
  const bool fail = at > 0 && (n == at || (s.always && n > at));
  if (fail) ++s.failed;
  if (s.log >= 0) {
    std::string line = std::to_string(n) + " " + nameOf(step) + " " + (what ? what : "") + (fail ? " FAIL\n" : "\n");
    std::lock_guard<std::mutex> lock(s.logMutex);
    if (::write(s.log, line.data(), line.size()) < 0) {
      // the log is the test's own; a step is never failed because of it
    }
  }
  return fail ? errorOf(step) : 0;
}

void arm(long at, bool always) {
  State& s = state();
  s.count = 0;
  s.failed = 0;
  s.always = always;
  s.at = at;
}

void disarm() { arm(0, false); }
long steps() { return state().count.load(); }
long injected() { return state().failed.load(); }

}  // namespace fw::seam
