// Copies of the books and the books brought back from a copy, and the commands that do either.
#include "host/app/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iostream>
#include <system_error>

#include "framework/core/filewriter.h"
#include "framework/data/database.h"
#include "framework/data/schema.h"
#include "host/app/commands.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

// Local time, not UTC, down to the second. The fields run from year to second in fixed widths, so
// names built with it sort by time and hold no space or colon: 15 March 2024 at 10:15:02 gives
// 2024-03-15-101502.
std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &t);
  return buf;
}

// Any failure of stat counts as absent, and because stat follows links, so does a link whose
// target is gone.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Whether two names are one file.
bool sameFile(const std::string& a, const std::string& b) {
  // Device and inode are compared instead of the text of the names, so a relative path, a symbolic
  // link or a hard link to the same file is recognised. If either name has no file the answer is
  // false.
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string quoted(const std::string& s) { return "„" + s + "“"; }

// An errno of 0 would give a text that speaks of success, so it is reported as an I/O error
// instead.
std::string reason(int e) { return std::system_category().message(e ? e : EIO); }

// The bytes of `from` into a new file written whole.
bool copyFile(const std::string& from, fw::FileWriter& to, std::string& error) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "Kopija " + quoted(from) + " ne može da se otvori (" + reason(errno) + ").";
    return false;
  }
  std::string buf(1 << 16, '\0');
  // A failed open skips the loop and falls through to the check after it, where the writer's own
  // message is taken.
  bool ok = to.open();
  while (ok) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    // A read interrupted by a signal has delivered nothing, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close(), which may change errno.
      error = "Kopija " + quoted(from) + " ne može da se pročita (" + reason(errno) + ").";
      ::close(fd);
      to.abandon();
      return false;
    }
    if (n == 0) break;
    ok = to.write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  // commit() is reached only when the open and each write succeeded.
  if (!ok || !to.commit()) {
    error = to.error();
    return false;
  }
  return true;
}

}  // namespace

std::string defaultCopyName(const std::string& booksFile) {
  std::string base = booksFile;
  // The ending is dropped so that it is not doubled: knjige.db becomes
  // knjige-2024-03-15-101502.kopija.db. A name without .db, or one that is nothing but .db, is
  // kept whole and extended.
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".db") == 0) base.resize(base.size() - 3);
  return base + "-" + stamp() + ".kopija.db";
}

bool copyBooks(const std::string& target, std::string& error) {
  fw::Database& db = dormat::database();
  const dormat::DbSettings& s = dormat::connectedSettings();
  // Books reached through ODBC are not a file this program can copy, so the user is sent to the
  // server's tool.
  if (s.driver == "odbc") {
    error = "Knjige na serveru (" + db.description() +
            ") kopira alat servera: za PostgreSQL pg_dump šeme knjiga, za SQL Server BACKUP DATABASE.";
    return false;
  }
  // Checked by file identity before the writer is made, so a link that leads to the open books
  // gets this message too.
  if (exists(target) && sameFile(target, s.file)) {
    error = quoted(target) + " su same knjige: kopija se pravi u drugu datoteku.";
    return false;
  }
  fw::FileWriter copy(target, {.ownerOnly = true, .newOnly = true});
  if (!copy.open()) {
    error = copy.error();
    return false;
  }
  try {
    // The database fills the writer's temporary file; commit() follows only once copyTo() has
    // returned, so a copy that breaks off midway is abandoned and not committed under the target
    // name.
    db.copyTo(copy.temporaryPath());
  } catch (const fw::DbError& e) {
    copy.abandon();
    error = e.what();
    return false;
  }
  if (!copy.commit()) {
    error = copy.error();
    return false;
  }
  return true;
}

std::string copyFault(const std::string& copy) {
  try {
    fw::SqliteOptions o;
    // Without this a mistyped name would be created as an empty database instead of being
    // reported.
    o.create = false;
    o.readOnly = true;
    o.requiredTable = fw::Schema::versionTable();
    auto db = fw::openSqlite(copy, o);
    // SQLite answers with the single word ok when it finds nothing wrong; other text describes the
    // damage and goes into the message.
    const std::string check = fw::toText(fw::queryValue(*db, "PRAGMA integrity_check"));
    if (check != "ok") return "Kopija " + quoted(copy) + " je oštećena (" + check + "); knjige se iz nje ne vraćaju.";
    const int version = fw::Schema::storedVersion(*db);
    // Only a newer version is refused; a copy of the same or an older version passes.
    if (version > dormat::kSchemaVersion)
      return "Kopiju " + quoted(copy) + " je napravila novija verzija programa (knjige verzije " + std::to_string(version) +
             "); ovaj program zna samo do verzije " + std::to_string(dormat::kSchemaVersion) + ".";
  } catch (const std::exception& e) {
    // A failure to open or read the copy also becomes a refusal, so callers get a text and not an
    // exception for it.
    return std::string(e.what()) + " Knjige se iz nje ne vraćaju.";
  }
  return "";
}

bool restoreBooks(const std::string& copy, const std::string& books, std::string& kept, std::string& error) {
  // The copy is examined before anything is done to the books, so a bad copy leaves them
  // untouched.
  if (const std::string fault = copyFault(copy); !fault.empty()) {
    error = fault;
    return false;
  }
  if (exists(books) && sameFile(copy, books)) {
    error = "Kopija i knjige su ista datoteka " + quoted(books) + ".";
    return false;
  }
  // Stays empty when there were no books to replace; restoreCommand tells by that whether to name
  // a kept file.
  kept.clear();
  if (exists(books)) {
    if (fw::sqliteOpenElsewhere(books)) {
      error = "Knjige " + quoted(books) + " su otvorene u drugom programu: vraćaju se iz kopije kad ih svi zatvore.";
      return false;
    }
    // The books replaced stay beside them, whole, as their own copy takes them.
    try {
      fw::SqliteOptions o;
      o.create = false;
      auto old = fw::openSqlite(books, o);
      // Set before the file is written, so it is meaningful only when the function returns true.
      kept = books + ".zamenjene-" + stamp();
      fw::FileWriter keep(kept, {.ownerOnly = true, .newOnly = true});
      if (!keep.open()) {
        error = keep.error();
        return false;
      }
      old->copyTo(keep.temporaryPath());
      // The old books must be committed under their kept name before the writer further down
      // replaces them; a failure here returns with the books still in place.
      if (!keep.commit()) {
        error = keep.error();
        return false;
      }
      // Their log goes into them before they are replaced: it must not be read into the copy.
      old->exec("PRAGMA wal_checkpoint(TRUNCATE)");
      // This connection has to be gone before the log is measured and the file replaced.
      old->close();
    } catch (const fw::DbError& e) {
      error = std::string("Knjige koje se zamenjuju nisu sačuvane, pa nisu ni zamenjene: ") + e.what();
      return false;
    }
    struct stat wal;
    if (::stat((books + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) {
      error = "Knjige " + quoted(books) + " ima otvorene još neko: vraćaju se iz kopije kad ih svi zatvore.";
      return false;
    }
  }
  // Unlike the two writers above, this one does not ask for a new file, because the books may
  // already be there.
  fw::FileWriter whole(books, {.ownerOnly = true});
  if (!copyFile(copy, whole, error)) return false;
  return true;
}

int backupCommand(const dormat::DbSettings& db, const Arguments& args, const std::string& callerFolder, std::ostream& out) {
  const std::vector<std::string>& ops = args.operands();
  if (ops.size() > 1) {
    std::cerr << "Kopija se pravi u najviše jednu datoteku: knjige backup [DATOTEKA].\n";
    return 2;
  }
  std::string target = ops.empty() ? defaultCopyName(db.file) : ops[0];
  // Only an operand given as an empty string gets here, since the default name has at least the
  // time in it. The test also guards the look at the first character below.
  if (target.empty()) {
    std::cerr << "Ime datoteke je prazno.\n";
    return 2;
  }
  // A relative operand is meant from the folder the user called from: kopija.db with the folder
  // /home/knjige becomes /home/knjige/kopija.db. The default name is left alone, as it already
  // derives from the path of the books.
  if (target[0] != '/' && !ops.empty() && !callerFolder.empty()) target = callerFolder + "/" + target;
  std::string error;
  if (!copyBooks(target, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  out << "Kopija knjiga je u datoteci " << target << ".\n";
  return flushed(out, 0);
}

int restoreCommand(const dormat::DbSettings& db, const Arguments& args, const std::string& callerFolder, std::ostream& out) {
  const std::vector<std::string>& ops = args.operands();
  if (ops.size() != 1 || ops[0].empty()) {
    std::cerr << "Navedite kopiju iz koje se knjige vraćaju: knjige restore DATOTEKA --db BAZA.\n";
    return 2;
  }
  if (db.driver == "odbc") {
    std::cerr << "Knjige na serveru vraća alat servera: za PostgreSQL pg_restore ili psql, za SQL Server RESTORE "
                 "DATABASE.\n";
    return 1;
  }
  // Indexing the first character is valid because an empty operand was refused above.
  const std::string copy = ops[0][0] == '/' || callerFolder.empty() ? ops[0] : callerFolder + "/" + ops[0];
  // The option is needed only when there are books to replace; restoring to a name that is free
  // works without it.
  if (exists(db.file) && !args.has("--replace")) {
    std::cerr << "Knjige " << db.file << " postoje: zamenjuju se kopijom samo sa --replace (a čuvaju se pored nje).\n";
    return 1;
  }
  std::string kept, error;
  if (!restoreBooks(copy, db.file, kept, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  out << "Knjige " << db.file << " su vraćene iz kopije " << copy << ".\n";
  if (!kept.empty()) out << "Knjige koje su bile tu sačuvane su u datoteci " << kept << ".\n";
  return flushed(out, 0);
}

}  // namespace host
