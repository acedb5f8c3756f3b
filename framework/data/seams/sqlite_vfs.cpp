// A pass-through file layer (VFS) over the system's own, failing the writes, flushes and
// truncations the fault seam names, with the codes a full or failing disk gives.
#include "framework/data/seams/sqlite_vfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <mutex>

#include "framework/core/seam.h"

namespace fw::seam {

namespace {

// Wraps each file the default VFS opens and forwards SQLite's calls to it. xOpen sets up a
// SeamFile in memory SQLite allots, with the system's own file object right behind it, and gives
// it a method table from methods(). The wrappers then reach the inner file through real(); xWrite,
// xTruncate and xSync first ask fails() and may return an error instead. The method tables are
// shared by all open files and guarded by a mutex. sqliteVfs() registers the layer and has to run
// before a connection is opened under its name.
struct SeamFile {
  // Must stay the first member: SQLite hands back a pointer to it, which real() and seam() cast to
  // the whole SeamFile.
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // SQLite keeps it alive while the file is open
  bool counted;      // the database, its journal or its log
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<SeamFile*>(f)->real; }
SeamFile* seam(sqlite3_file* f) { return reinterpret_cast<SeamFile*>(f); }

// For an uncounted file, such as a temporary one, the && stops before failure() is asked.
bool fails(sqlite3_file* f, Io step) { return seam(f)->counted && failure(step, seam(f)->name) != 0; }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), p, n, at); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  // Returned before the system layer is called, so a failed write leaves the file's bytes as they
  // were.
  if (fails(f, Io::DbWrite)) return SQLITE_FULL;
  return real(f)->pMethods->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (fails(f, Io::DbTruncate)) return SQLITE_IOERR_TRUNCATE;
  return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  if (fails(f, Io::DbSync)) return SQLITE_IOERR_FSYNC;
  return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

// Builds a table with the same version and the same gaps as the system's. SQLite reads a null
// xShmMap or xFetch as a missing ability, so a wrapper there would promise what the inner file
// cannot do. With version 1 all six optional methods stay null.
sqlite3_io_methods methodsFor(const sqlite3_io_methods* r) {
  sqlite3_io_methods m{};
  m.iVersion = r->iVersion;
  m.xClose = xClose;
  m.xRead = xRead;
  m.xWrite = xWrite;
  m.xTruncate = xTruncate;
  m.xSync = xSync;
  m.xFileSize = xFileSize;
  m.xLock = xLock;
  m.xUnlock = xUnlock;
  m.xCheckReservedLock = xCheckReservedLock;
  m.xFileControl = xFileControl;
  m.xSectorSize = xSectorSize;
  m.xDeviceCharacteristics = xDeviceCharacteristics;
  if (r->iVersion >= 2) {
    m.xShmMap = r->xShmMap ? xShmMap : nullptr;
    m.xShmLock = r->xShmLock ? xShmLock : nullptr;
    m.xShmBarrier = r->xShmBarrier ? xShmBarrier : nullptr;
    m.xShmUnmap = r->xShmUnmap ? xShmUnmap : nullptr;
  }
  if (r->iVersion >= 3) {
    m.xFetch = r->xFetch ? xFetch : nullptr;
    m.xUnfetch = r->xUnfetch ? xUnfetch : nullptr;
  }
  return m;
}

// One set of methods per set of the system layer's (its files all share one).
const sqlite3_io_methods* methods(const sqlite3_io_methods* r) {
  static std::mutex m;
  static const sqlite3_io_methods* seen[4] = {};
  static sqlite3_io_methods ours[4];
  std::lock_guard<std::mutex> lock(m);
  for (int i = 0; i < 4; ++i) {
    if (seen[i] == r) return &ours[i];
    // Slots fill from the front, so the first empty one proves r is new. The table is complete
    // before the lock is released, and being static it outlives the files that point to it.
    if (!seen[i]) {
      seen[i] = r;
      ours[i] = methodsFor(r);
      return &ours[i];
    }
  }
  // A fifth distinct system table finds no slot; xOpen turns this null into SQLITE_CANTOPEN.
  return nullptr;
}

// The system's functions must be given their own VFS object, not this layer's, because they may
// keep data of their own in it.
sqlite3_vfs* root(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

int xOpen(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  SeamFile* s = seam(f);
  // The inner file starts at the first byte after the SeamFile, in room that szOsFile reserves; it
  // is not allocated or freed separately.
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  // SQLite passes a null name for some temporary files.
  s->name = name ? name : "";
  s->counted = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
  // Cleared first, so that a null after the call means the system layer left nothing to close.
  s->real->pMethods = nullptr;
  const int rc = root(v)->xOpen(root(v), name, s->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so the outer file has
  // methods only when the inner one does.
  s->base.pMethods = s->real->pMethods ? methods(s->real->pMethods) : nullptr;
  if (s->real->pMethods && !s->base.pMethods) {
    // With base.pMethods null SQLite will not close this file, so the inner one is closed here or
    // its handle would leak.
    s->real->pMethods->xClose(s->real);
    return SQLITE_CANTOPEN;
  }
  return rc;
}
int xDelete(sqlite3_vfs* v, const char* name, int sync) { return root(v)->xDelete(root(v), name, sync); }
int xAccess(sqlite3_vfs* v, const char* name, int flags, int* out) { return root(v)->xAccess(root(v), name, flags, out); }
int xFullPathname(sqlite3_vfs* v, const char* name, int n, char* out) { return root(v)->xFullPathname(root(v), name, n, out); }
void* xDlOpen(sqlite3_vfs* v, const char* name) { return root(v)->xDlOpen(root(v), name); }
void xDlError(sqlite3_vfs* v, int n, char* out) { root(v)->xDlError(root(v), n, out); }
void (*xDlSym(sqlite3_vfs* v, void* h, const char* sym))(void) { return root(v)->xDlSym(root(v), h, sym); }
void xDlClose(sqlite3_vfs* v, void* h) { root(v)->xDlClose(root(v), h); }
int xRandomness(sqlite3_vfs* v, int n, char* out) { return root(v)->xRandomness(root(v), n, out); }
int xSleep(sqlite3_vfs* v, int micro) { return root(v)->xSleep(root(v), micro); }
int xCurrentTime(sqlite3_vfs* v, double* out) { return root(v)->xCurrentTime(root(v), out); }
int xGetLastError(sqlite3_vfs* v, int n, char* out) { return root(v)->xGetLastError(root(v), n, out); }
int xCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) { return root(v)->xCurrentTimeInt64(root(v), out); }

}  // namespace

const char* sqliteVfs() {
  // The static initialiser runs once, even when several threads make the first call together.
  static const char* name = [] {
    static sqlite3_vfs vfs{};
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    vfs.iVersion = 2;
    // Room for both objects: if SeamFile takes 32 bytes and the system's file 120, SQLite allots
    // 152 for each open file.
    vfs.szOsFile = static_cast<int>(sizeof(SeamFile)) + system->szOsFile;
    vfs.mxPathname = system->mxPathname;
    vfs.zName = "knjige-seam";
    vfs.pAppData = system;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 0 keeps the system's VFS as the default, so only connections that name this layer pass
    // through it. SQLite keeps the pointer, hence the static object.
    sqlite3_vfs_register(&vfs, 0);
    return vfs.zName;
  }();
  return name;
}

}  // namespace fw::seam
