// The file writer: a temporary file beside the target, flushed, closed and renamed over it; or a
// plain stream to a device or a pipe. Every step is checked, and asks the fault seam first.
#include "framework/core/filewriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "framework/core/seam.h"

namespace fw {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::string reason(int error) { return std::system_category().message(error ? error : EIO); }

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

// The permissions a new file gets: what the process's umask leaves of rw-rw-rw-.
mode_t newFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// The seam's answer for a step, as errno; 0 to go on.
bool injected(seam::Io step, const std::string& what) {
  if (const int e = seam::failure(step, what.c_str())) {
    errno = e;
    return true;
  }
  return false;
}

// What a database keeps beside a file it fills by name.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The temporary files of a target are "." + its name + "." + six characters (mkostemp).
std::string temporaryPrefix(const std::string& resolved) {
  std::string name = "." + baseOf(resolved);
  if (name.size() > 200) name.resize(200);
  return name + ".";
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
  std::string text = what + " (" + reason(error) + ").";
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

bool FileWriter::open() {
  if (opened_ || failed_) return !failed_;
  error_.clear();
  if (target_.empty()) {
    failed_ = true;
    error_ = "Ime datoteke je prazno.";
    return false;
  }
  resolved_ = target_;
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link: the file it points to is the one replaced, and the link stays.
    char real[PATH_MAX];
    if (!::realpath(target_.c_str(), real)) {
      failed_ = true;
      error_ = quoted(target_) + " je veza na datoteku koja ne postoji (" + reason(errno) + ").";
      return false;
    }
    resolved_ = real;
  }
  if (::stat(resolved_.c_str(), &st) == 0) {
    existed_ = true;
    if (options_.newOnly) {
      failed_ = true;
      error_ = "Datoteka " + quoted(target_) + " već postoji i ne zamenjuje se.";
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      failed_ = true;
      error_ = quoted(target_) + " je fascikla, a ne datoteka.";
      return false;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      // A device or a pipe takes the bytes as they come. A pipe nobody reads is refused rather
      // than waited on.
      streamed_ = true;
      errno = 0;
      fd_ = ::open(resolved_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISFIFO(st.st_mode) ? O_NONBLOCK : 0));
      if (fd_ < 0) {
        const int e = errno;
        streamed_ = false;
        return fail(e == ENXIO ? "Niko ne čita iz cevi " + quoted(target_) : "Datoteka " + quoted(target_) + " ne može da se otvori", e,
                    false);
      }
      if (S_ISFIFO(st.st_mode)) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      opened_ = true;
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      failed_ = true;
      error_ = quoted(target_) + " nije obična datoteka (uređaj ili utičnica).";
      return false;
    }
    if (::access(resolved_.c_str(), W_OK) != 0) return fail("Datoteka " + quoted(target_) + " je zaštićena od upisa", errno, false);
  }
  // The temporary file lives in the target's folder, so the rename never crosses file systems.
  std::string pattern = folderOf(resolved_) + "/" + temporaryPrefix(resolved_) + "XXXXXX";
  const std::string cannot = existed_ ? "Datoteka " + quoted(target_) + " ne može da se zameni novom"
                                      : "Datoteka " + quoted(target_) + " ne može da se napravi";
  if (injected(seam::Io::FileCreate, target_)) return fail(cannot, errno, existed_);
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return fail(cannot, errno, existed_);
  temporary_ = pattern;
  // Held while the file is written: removeAbandoned() leaves the file of a writer at work alone.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  const mode_t mode = options_.ownerOnly ? static_cast<mode_t>(0600)
                      : existed_         ? static_cast<mode_t>(st.st_mode & 07777)
                                         : newFileMode();
  if (::fchmod(fd_, mode) != 0) return fail("Datoteka " + quoted(target_) + " ne može da dobije prava pristupa", errno);
  opened_ = true;
  buffer_.reserve(kBufferBytes);
  return true;
}

bool FileWriter::flushBuffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    if (injected(seam::Io::FileWrite, target_)) return fail("Upis u datoteku " + quoted(target_) + " nije uspeo", errno);
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("Upis u datoteku " + quoted(target_) + " nije uspeo", errno);
    }
    if (n == 0) return fail("Upis u datoteku " + quoted(target_) + " nije uspeo", ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool FileWriter::write(std::string_view bytes) {
  if (failed_) return false;
  if (!opened_ && !open()) return false;
  if (committed_) return fail("Datoteka " + quoted(target_) + " je već zatvorena", EBADF);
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

void FileWriter::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  removeTemporary();
  buffer_.clear();
  if (opened_ && !committed_ && !failed_) {
    failed_ = true;
    error_ = existed_ ? "Datoteka " + quoted(target_) + " nije promenjena." : "Datoteka " + quoted(target_) + " nije napravljena.";
  }
}

int removeAbandoned(const std::string& target) {
  const std::string folder = folderOf(target), prefix = temporaryPrefix(target);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& name : found) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // A writer at work holds the lock; a killed one holds nothing any more.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      for (const char* c : kCompanions) ::unlink((path + c).c_str());
      if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::close(fd);
  }
  return removed;
}

bool writeWhole(const std::string& target, std::string_view bytes, std::string& error) {
  FileWriter w(target);
  if (w.open() && w.write(bytes) && w.commit()) return true;
  error = w.error();
  return false;
}

}  // namespace fw
