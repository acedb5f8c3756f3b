// The fault seam of the program's own input and output: before each read of a file it reads whole,
// each write, flush, close or rename of a file and each write of the database, the code asks the
// seam whether that step is to fail.
//
// Only the test build has a seam that can answer yes (the libraries of build/bin/faults, compiled
// with KNJIGE_FAULT_SEAMS and linked with libknjfaults); in every other build the question is an
// inline constant that the compiler removes, so the program's libraries hold nothing of it.
//
//   if (int e = fw::seam::failure(fw::seam::Io::FileWrite, path)) { errno = e; ... fail ... }
#pragma once

namespace fw::seam {

enum class Io {
  DbStatement,  // a statement that changes the database is about to run
  DbWrite,      // the database engine writes to the database, its journal or its log
  DbSync,       // the database engine flushes one of them to the disk
  DbTruncate,   // the database engine shortens one of them
  FileCreate,   // a file is made (the temporary file of a file written whole)
  FileWrite,    // bytes go to a file
  FileSync,     // a file is flushed to the disk
  FileClose,    // a file is closed
  FileRename,   // a finished file takes the target's name
  FolderSync,   // the folder of a renamed file is flushed to the disk
  FileRead,     // bytes are read from a file read whole (a settings file)
};

#if defined(KNJIGE_FAULT_SEAMS)
// The error number the step fails with (errno values: ENOSPC, EIO), or 0 to let it run.
// `what` names the file or the table.
int failure(Io step, const char* what) noexcept;
#else
static inline int failure(Io, const char*) noexcept { return 0; }
#endif

}  // namespace fw::seam
