// Files written whole or not at all: the e-bank files, the PDF files of reports, the settings
// files. The bytes go to a temporary file in the target's folder, which is flushed to the disk and
// only then renamed over the target, so a failure or a Cancel leaves the previous file as it was
// and two programs writing the same file never mix their bytes: the last complete one wins.
//
//   fw::FileWriter out("nalozi.txt");
//   if (!out.open() || !out.write(line) || !out.commit()) errors.report(out.error());
//
// A target that is not a regular file is looked at first: a folder, a block device, a socket or a
// link to nothing is refused; a character device or a pipe (/dev/null, a named pipe someone reads,
// /dev/stdout into a pipe) takes the bytes as a plain stream, nothing is renamed and nothing is
// read back. A file that an open database lives in (protectFile) is refused, never replaced.
//
// A new file is readable by its owner only. The temporary file is ".NAME.PID.XXXXXX", locked
// while it is written; one that a killed writer left behind is removed by the next write of NAME.
//
// Books and their copies are written the same way by the database itself: it fills the temporary
// file by its name (temporaryPath()), and commit() gives the finished file the target's name.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace fw {

struct FileOptions {
  bool ownerOnly = false;  // readable and writable by its owner alone also when it replaces a file: books
  bool newOnly = false;    // never replaces a file: refused when the target exists, also at commit()
};

class FileWriter {
 public:
  explicit FileWriter(std::string target, FileOptions options = {});
  ~FileWriter();  // an unfinished file is abandoned: the temporary file goes, the target stays
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Looks at the target and opens what the bytes go to. False with error() set.
  bool open();
  // Adds bytes. False with error() set; once failed, every later call fails at once.
  bool write(std::string_view bytes);
  // Flushes to the disk, closes and gives the finished file the target's name. False with
  // error() set; a regular target is then as it was, unless targetReplaced() says otherwise.
  bool commit();
  // Ends without touching the target (Cancel); the temporary file is removed.
  void abandon();

  const std::string& target() const { return target_; }
  // The file being written, once open() has made it (empty for a stream), for a writer that fills
  // it by its name; what that writer keeps beside it (name-wal, name-shm, name-journal) goes with
  // it when the file is finished or abandoned, and with one a killed writer left behind.
  const std::string& temporaryPath() const;
  bool streamed() const { return streamed_; }  // the bytes went straight to a device or a pipe
  bool failed() const { return failed_; }
  // The new file took the target's name (it may still have failed after that: see error()).
  bool targetReplaced() const { return replaced_; }
  // Serbian sentences: what failed, the system's reason, and what became of the target.
  const std::string& error() const { return error_; }

 private:
  // Sets error() to what failed and why, and, with `consequence`, what became of the target.
  bool fail(const std::string& what, int error, bool consequence = true);
  bool refuse(std::string text);  // a refusal before anything is opened: its whole sentence
  bool openStream(bool pipe);
  bool openTemporary(mode_t kept);
  bool flushBuffer();
  void removeTemporary();

  FileOptions options_;
  mutable bool filledByName_ = false;
  std::string target_;     // as the caller named it, for messages
  std::string resolved_;   // the file that is replaced (a link's destination)
  std::string temporary_;  // the file being written; empty when streamed
  std::string buffer_;
  int fd_ = -1;
  bool opened_ = false, committed_ = false, failed_ = false, streamed_ = false, existed_ = false,
       replaced_ = false;
  std::string error_;
};

// `bytes` into `target` whole (open, write, commit). False with `error` set (Serbian).
bool writeWhole(const std::string& target, std::string_view bytes, std::string& error);

// Files no output may replace while they are in use: an open database and its logs. `owner`
// names the database for the refusal ("/put/knjige.db"). Each protectFile is undone by one
// unprotectFile of the same path; the paths are compared as the file system resolves them.
void protectFile(const std::string& path, const std::string& owner);
void unprotectFile(const std::string& path);
// The owner of the protected file `path` resolves to (a link, another name of it); empty for none.
std::string protectedOwner(const std::string& path);

}  // namespace fw
