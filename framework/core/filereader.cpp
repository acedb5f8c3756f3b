// A file read whole within a limit, with every read checked and reported.
#include "framework/core/filereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framework/core/errors.h"
#include "framework/core/seam.h"

namespace fw {

// Reads in chunks of up to 64 KB until end of file. Missing leaves `error` empty, while Refused
// sets it. Use `bytes` only after Read: a failed read can leave the part that came before it.
ReadWhole readWhole(const std::string& path, std::size_t limit, std::string& bytes, std::string& error,
                    const std::string& what, const std::string& limitText) {
  bytes.clear();
  error.clear();
  const std::string named = what + " „" + path + "“";
  // A pipe nobody writes to is at its end at once instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return ReadWhole::Missing;
    error = named + " ne može da se otvori: " + systemReason(errno) + ".";
    return ReadWhole::Refused;
  }
  struct stat st;
  // Opening a folder read-only succeeds, so it must be caught here to get its own message instead
  // of a read error.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = named + " je fascikla, a ne datoteka.";
    return ReadWhole::Refused;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buffer[64 * 1024];
  for (;;) {
    if (const int e = seam::failure(seam::Io::FileRead, path.c_str())) {
      ::close(fd);
      error = named + " ne može da se pročita: " + systemReason(e) + ".";
      return ReadWhole::Refused;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal arrived before any byte did; the retry asks the seam again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may change errno.
      const int e = errno;
      ::close(fd);
      error = named + " ne može da se pročita: " + systemReason(e) + ".";
      return ReadWhole::Refused;
    }
    if (n == 0) break;
    // Tested before appending, so `bytes` never outgrows `limit`. With a limit of 100000, 65536
    // bytes pass, then 40000 more would make 105536 and are refused; exactly 100000 is accepted.
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      ::close(fd);
      bytes.clear();
      error = named + " je veća od " + (limitText.empty() ? std::to_string(limit) + " bajtova" : limitText) +
              ", pa nije pročitana.";
      return ReadWhole::Refused;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadWhole::Read;
}

}  // namespace fw
