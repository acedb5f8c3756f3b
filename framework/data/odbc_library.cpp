// Loading the ODBC driver manager by the name the build found it under, once per process.
#include "framework/data/odbc_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "framework/data/database.h"

namespace fw::odbc {

// Each forwarded ODBC call passes through here and takes the lock. The reference stays valid
// because the static is not written again once complete is set.
const Library& library() {
  static std::mutex lock;
  static Library loaded;
  static bool complete = false;
  const std::lock_guard<std::mutex> hold(lock);
  if (complete) return loaded;
  // RTLD_NOW resolves the library's own symbols here, so a missing dependency fails at this call
  // and not in the middle of a later one.
  void* lib = ::dlopen(KNJIGE_ODBC_SONAME, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!lib) {
    const char* why = ::dlerror();
    throw DbError(0, "", std::string("ODBC (" KNJIGE_ODBC_SONAME ") ne može da se učita: ") + (why ? why : "nepoznat razlog") +
                             ". Za knjige na serveru treba instalirati paket unixODBC.");
  }
  Library l;
  const char* missing = nullptr;
#define KNJIGE_ODBC_LOAD(name)                                                                 \
  l.name = reinterpret_cast<decltype(l.name)>(::dlsym(lib, #name));                           \
  if (!l.name && !missing) missing = #name;
  KNJIGE_ODBC_FUNCTIONS(KNJIGE_ODBC_LOAD)
#undef KNJIGE_ODBC_LOAD
  if (missing) throw DbError(0, "", std::string("ODBC (" KNJIGE_ODBC_SONAME ") nema funkciju ") + missing + ".");
  // Reached only with each function found; a throw above leaves complete false, so no caller sees
  // a half-filled table.
  loaded = l;
  complete = true;
  return loaded;
}

}  // namespace fw::odbc
