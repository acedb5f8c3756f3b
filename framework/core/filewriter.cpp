// The file writer: a temporary file beside the target, flushed, closed and renamed over it; or a
// plain stream to a device or a pipe. Every step is checked, and asks the fault seam first.
#include "framework/core/filewriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/seam.h"

namespace fw {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::string reason(int error) { return systemReason(error); }

std::string quoted(const std::string& s) { return "„" + s + "“"; }

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a new file gets: readable and writable by its owner only (what the process's
// umask leaves of rw-------). Exports and settings name the firm's partners and accounts.
mode_t newFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0600 & ~mask);
  }();
  return mode;
}

// A path as the file system resolves it: the folder's real path and the name, for a file that
// need not exist yet (a database's log).
std::string resolvedPath(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real)) return real;
  const std::string folder = folderOf(path);
  if (!::realpath(folder.c_str(), real)) return path;
  const std::string f = real;
  return (f == "/" ? "" : f) + "/" + baseOf(path);
}

struct Protected {
  std::string path;  // resolved
  std::string owner;
  int uses = 0;
};
std::mutex gProtectedMutex;
std::vector<Protected>& protectedFiles() {
  static std::vector<Protected> files;
  return files;
}

// What a database keeps beside a file it fills by name.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The temporary files a writer of `name` makes: ".NAME.PID.XXXXXX".
std::string temporaryPrefix(const std::string& resolved) {
  std::string name = "." + baseOf(resolved);
  if (name.size() > 200) name.resize(200);
  return name + ".";
}

// Removes the temporary files of `resolved` that writers killed in the middle left behind: a file
// whose writer's process is gone and whose lock nobody holds. A live writer's file is left alone.
void removeAbandoned(const std::string& resolved) {
  const std::string folder = folderOf(resolved), prefix = temporaryPrefix(resolved);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n.size() <= prefix.size() + 7 || n.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = n.substr(prefix.size());  // PID.XXXXXX
    const std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || rest.size() - dot - 1 != 6) continue;
    long pid = 0;
    bool digits = true;
    for (std::size_t i = 0; i < dot && digits; ++i) {
      digits = rest[i] >= '0' && rest[i] <= '9' && i < 9;
      pid = pid * 10 + (rest[i] - '0');
    }
    if (!digits || pid <= 0) continue;
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.push_back(folder + "/" + n);
  }
  ::closedir(dir);
  for (const std::string& path : stale) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Only a plain file of this user, and only while no writer holds it (a writer on another
    // machine sharing the folder).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      for (const char* c : kCompanions) ::unlink((path + c).c_str());  // half-made books' logs
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// The seam's answer for a step, as errno; 0 to go on.
bool injected(seam::Io step, const std::string& what) {
  // The answer is left in errno, so callers handle an injected failure and a real one by the same
  // path.
  if (const int e = seam::failure(step, what.c_str())) {
    errno = e;
    return true;
  }
  return false;
}

}  // namespace

FileWriter::FileWriter(std::string target, FileOptions options) : options_(options), target_(std::move(target)) {}

const std::string& FileWriter::temporaryPath() const {
  filledByName_ = true;
  return temporary_;
}

FileWriter::~FileWriter() {
  if (!committed_) abandon();
}

bool FileWriter::fail(const std::string& what, int error, bool consequence) {
  failed_ = true;
  std::string text = what + ": " + reason(error) + ".";
  if (!consequence) {
    // the sentence says it already
  } else if (replaced_)
    text += " Nova datoteka " + quoted(target_) + " je na svom mestu, ali njen upis na disk nije potvrđen.";
  else if (streamed_ && opened_)
    text += " U " + quoted(target_) + " je možda upisan samo deo.";
  else if (existed_)
    text += " Datoteka " + quoted(target_) + " nije promenjena.";
  else
    text += " Datoteka " + quoted(target_) + " nije napravljena.";
  error_ = std::move(text);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  removeTemporary();
  return false;
}

void FileWriter::removeTemporary() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    if (filledByName_)
      for (const char* c : kCompanions) ::unlink((temporary_ + c).c_str());
    temporary_.clear();
  }
}

bool FileWriter::refuse(std::string text) {
  failed_ = true;
  error_ = std::move(text);
  return false;
}

bool FileWriter::open() {
  if (opened_ || failed_) return !failed_;
  error_.clear();
  if (target_.empty()) return refuse("Ime datoteke je prazno.");
  resolved_ = target_;
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link: the file it points to is the one replaced, and the link stays. A link to a pipe or
    // a device that has no name of its own (/dev/stdout into a pipe) is written through the link.
    char real[PATH_MAX];
    if (::realpath(target_.c_str(), real)) {
      resolved_ = real;
    } else if (const int e = errno; ::stat(target_.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
      return refuse(quoted(target_) + " je veza na datoteku koja ne postoji: " + reason(e) + ".");
    }
  }
  if (const std::string owner = protectedOwner(resolved_); !owner.empty())
    return refuse(quoted(target_) + " je deo otvorene baze podataka " + quoted(owner) +
                  " i ne sme da se zameni izlazom. Ništa nije upisano.");
  if (::stat(resolved_.c_str(), &st) == 0) {
    existed_ = true;
    if (options_.newOnly) return refuse("Datoteka " + quoted(target_) + " već postoji i ne zamenjuje se.");
    if (S_ISDIR(st.st_mode)) return refuse(quoted(target_) + " je fascikla, a ne datoteka.");
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return openStream(S_ISFIFO(st.st_mode));
    if (!S_ISREG(st.st_mode)) return refuse(quoted(target_) + " nije obična datoteka (uređaj ili utičnica).");
    if (::access(resolved_.c_str(), W_OK) != 0) return fail("Datoteka " + quoted(target_) + " je zaštićena od upisa", errno, false);
  }
  return openTemporary(existed_ ? static_cast<mode_t>(st.st_mode & 07777) : newFileMode());
}

// A device or a pipe takes the bytes as they come. A pipe nobody reads is refused rather than
// waited on.
bool FileWriter::openStream(bool pipe) {
  streamed_ = true;
  errno = 0;
  fd_ = ::open(resolved_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (pipe ? O_NONBLOCK : 0));
  if (fd_ < 0) {
    const int e = errno;
    streamed_ = false;
    return fail(e == ENXIO ? "Niko ne čita iz cevi " + quoted(target_) : "Datoteka " + quoted(target_) + " ne može da se otvori", e,
                false);
  }
  if (pipe) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  opened_ = true;
  return true;
}

// The temporary file lives in the target's folder, so the rename never crosses file systems. It
// names its writer's process and is locked while written, so the next writer knows one that a
// killed writer left behind. It gets the mode of the file it replaces, or the mode of a new one.
bool FileWriter::openTemporary(mode_t kept) {
  removeAbandoned(resolved_);
  std::string pattern = folderOf(resolved_) + "/" + temporaryPrefix(resolved_) + std::to_string(::getpid()) + ".XXXXXX";
  const std::string cannot = existed_ ? "Datoteka " + quoted(target_) + " ne može da se zameni novom"
                                      : "Datoteka " + quoted(target_) + " ne može da se napravi";
  if (injected(seam::Io::FileCreate, target_)) return fail(cannot, errno, existed_);
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return fail(cannot, errno, existed_);
  temporary_ = pattern;
  ::flock(fd_, LOCK_EX | LOCK_NB);
  const mode_t mode = options_.ownerOnly ? static_cast<mode_t>(0600) : kept;
  if (::fchmod(fd_, mode) != 0) return fail("Datoteka " + quoted(target_) + " ne može da dobije prava pristupa", errno);
  opened_ = true;
  buffer_.reserve(kBufferBytes);
  return true;
}

// Writes the buffer out in as many calls as the system needs, since write may take only part of
// it. An empty buffer succeeds without a call.
bool FileWriter::flushBuffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    if (injected(seam::Io::FileWrite, target_)) return fail("Upis u datoteku " + quoted(target_) + " nije uspeo", errno);
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("Upis u datoteku " + quoted(target_) + " nije uspeo", errno);
    }
    // Without progress the loop would never end, so zero bytes written counts as a full disk.
    if (n == 0) return fail("Upis u datoteku " + quoted(target_) + " nije uspeo", ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

// Opens the target on first use, so calling open beforehand is optional.
bool FileWriter::write(std::string_view bytes) {
  if (failed_) return false;
  if (!opened_ && !open()) return false;
  if (committed_) return fail("Datoteka " + quoted(target_) + " je već zatvorena", EBADF);
  // Older bytes leave first, which keeps the order. With 60000 buffered and 10000 arriving, the
  // 60000 are written and the 10000 wait.
  if (buffer_.size() + bytes.size() > kBufferBytes && !flushBuffer()) return false;
  if (bytes.size() >= kBufferBytes) {
    buffer_.assign(bytes);
    return flushBuffer();
  }
  buffer_.append(bytes);
  return true;
}

bool FileWriter::commit() {
  if (failed_) return false;
  if (committed_) return true;
  if (!opened_ && !open()) return false;
  if (!flushBuffer()) return false;
  if (!streamed_) {
    if (injected(seam::Io::FileSync, target_) || ::fsync(fd_) != 0)
      return fail("Datoteka " + quoted(target_) + " nije upisana na disk", errno);
  }
  const int fd = fd_;
  fd_ = -1;
  if (injected(seam::Io::FileClose, target_)) {
    const int e = errno;
    ::close(fd);
    return fail("Zatvaranje datoteke " + quoted(target_) + " nije uspelo", e);
  }
  if (::close(fd) != 0) return fail("Zatvaranje datoteke " + quoted(target_) + " nije uspelo", errno);
  if (streamed_) {
    committed_ = true;
    return true;
  }
  if (options_.newOnly) {
    // The name is taken only where no file has it: one made meanwhile is never replaced. A file
    // system that cannot rename so takes a link, which gives the same promise.
    bool named = !injected(seam::Io::FileRename, target_) &&
                 ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, resolved_.c_str(), RENAME_NOREPLACE) == 0;
    if (!named && errno == EINVAL) {
      named = ::link(temporary_.c_str(), resolved_.c_str()) == 0;
      if (named) ::unlink(temporary_.c_str());
    }
    if (!named) {
      const int e = errno;
      return fail(e == EEXIST ? "Datoteka " + quoted(target_) + " je u međuvremenu napravljena drugde i ne zamenjuje se"
                              : "Nova datoteka ne može da dobije ime " + quoted(target_),
                  e, false);
    }
  } else if (injected(seam::Io::FileRename, target_) || ::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
    return fail("Nova datoteka ne može da zameni " + quoted(target_), errno);
  }
  // What the filler kept beside the temporary name belongs to no file any more.
  if (filledByName_)
    for (const char* c : kCompanions) ::unlink((temporary_ + c).c_str());
  temporary_.clear();
  replaced_ = true;
  committed_ = true;
  // The rename itself reaches the disk with its folder.
  const int dir = ::open(folderOf(resolved_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("Fascikla datoteke " + quoted(target_) + " ne može da se otvori", errno);
  const bool synced = !injected(seam::Io::FolderSync, target_) && ::fsync(dir) == 0;
  const int e = errno;
  ::close(dir);
  if (!synced && e != EINVAL) return fail("Fascikla datoteke " + quoted(target_) + " nije upisana na disk", e);
  return true;
}

// Can be called at any time: before open it leaves the object usable, and after a finished commit
// it changes nothing on disk.
void FileWriter::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  removeTemporary();
  buffer_.clear();
  // Marks an open writer as failed so that later writes and commits are refused. The text of an
  // earlier failure is kept.
  if (opened_ && !committed_ && !failed_) {
    failed_ = true;
    error_ = existed_ ? "Datoteka " + quoted(target_) + " nije promenjena." : "Datoteka " + quoted(target_) + " nije napravljena.";
  }
}

bool writeWhole(const std::string& target, std::string_view bytes, std::string& error) {
  FileWriter w(target);
  if (w.open() && w.write(bytes) && w.commit()) return true;
  // Copied before w goes out of scope; on success the caller's string isn't touched.
  error = w.error();
  return false;
}

void protectFile(const std::string& path, const std::string& owner) {
  const std::string resolved = resolvedPath(path);
  std::lock_guard<std::mutex> lock(gProtectedMutex);
  for (Protected& p : protectedFiles())
    if (p.path == resolved) {
      ++p.uses;
      return;
    }
  protectedFiles().push_back({resolved, owner, 1});
}

void unprotectFile(const std::string& path) {
  const std::string resolved = resolvedPath(path);
  std::lock_guard<std::mutex> lock(gProtectedMutex);
  auto& files = protectedFiles();
  for (auto it = files.begin(); it != files.end(); ++it)
    if (it->path == resolved && --it->uses <= 0) {
      files.erase(it);
      return;
    }
}

std::string protectedOwner(const std::string& path) {
  std::lock_guard<std::mutex> lock(gProtectedMutex);
  if (protectedFiles().empty()) return {};
  const std::string resolved = resolvedPath(path);
  struct stat target;
  const bool exists = ::stat(path.c_str(), &target) == 0;
  for (const Protected& p : protectedFiles()) {
    if (p.path == resolved) return p.owner;
    // Another name of the same file (a hard link).
    struct stat st;
    if (exists && ::stat(p.path.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
      return p.owner;
  }
  return {};
}

}  // namespace fw
