// Copies of the books and the books brought back from one: a consistent copy taken while others
// work (the database's own online copy), readable by its owner alone; a copy checked (whole, and of
// a version this program knows) before it replaces books, and the books it replaces kept beside
// them. Books on a server are copied by the server's own tool (docs/databases.md).
#pragma once
#include <ostream>
#include <string>

#include "host/app/options.h"
#include "host/dormat/database.h"

namespace host {

// The name a copy of the books gets when none is given: beside them, with the day and the time
// ("knjige-2024-03-15-101502.kopija.db").
std::string defaultCopyName(const std::string& booksFile);

// A copy of the books open in this thread into `target`, which must not exist yet. False with the
// reason in `error`.
bool copyBooks(const std::string& target, std::string& error);

// Why a copy may not replace books (not a database, damaged, not this program's books, made by a
// newer program), or "" when it may.
std::string copyFault(const std::string& copy);

// The books in the file `books` replaced by the copy, once it is checked: books that are there are
// first kept beside them under a name of their own (`kept`). Refused while another program has the
// books open. The books may not be open in this thread. False with the reason in `error`.
bool restoreBooks(const std::string& copy, const std::string& books, std::string& kept, std::string& error);

// knjige backup [--db BAZA] [FILE] and knjige restore FILE [--db BAZA] [--replace]: the commands
// (exit 0, 1 for a failure, 2 for bad arguments). The backup runs on the books open in this thread;
// the restore on the books of `db`, which are not open.
int backupCommand(const dormat::DbSettings& db, const Arguments& args, const std::string& callerFolder, std::ostream& out);
int restoreCommand(const dormat::DbSettings& db, const Arguments& args, const std::string& callerFolder, std::ostream& out);

}  // namespace host
