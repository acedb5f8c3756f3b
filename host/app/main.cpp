// knjige: the host program. Loads the interest and payment-order modules, connects to the books and
// runs a command.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "host/app/commands.h"
#include "host/app/demo.h"
#include "host/app/desktop/desktop.h"
#include "host/app/modules.h"
#include "host/app/options.h"
#include "host/dormat/database.h"

namespace {

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The folder of the books: settings files and the embedded database live there.
std::string workFolder() {
  if (const char* h = std::getenv("KNJIGE_HOME"); h && *h) return h;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/knjige";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/knjige";
}

bool makeFolders(const std::string& path) {
  std::string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) part += path[i];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt wants a private runtime folder; a scheduled job usually has none, so one is made for it
  // instead of a warning on every run.
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); !r || !*r) {
    std::string runtime = "/tmp/knjige-runtime-" + std::to_string(::getuid());
    if (mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST) {
      struct stat st;
      if (stat(runtime.c_str(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700)
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    }
  }
  // The command, then its arguments; help and bad arguments are answered before anything is
  // opened or created.
  std::vector<std::string> rest(argv + 1, argv + argc);
  std::string command;
  if (!rest.empty() && rest[0].rfind("-", 0) != 0) {
    command = rest[0];
    rest.erase(rest.begin());
  }
  if (command == "help") {
    std::cout << host::usage();
    return 0;
  }
  const host::CommandSpec* spec = host::findCommand(command);
  if (!spec) {
    std::cerr << "Nepoznata komanda „" << command << "“.\n\n" << host::usage();
    return 2;
  }
  std::string error;
  const std::optional<host::Arguments> parsed = host::Arguments::parse(*spec, rest, error);
  if (!parsed) {
    std::cerr << error << "\n\n" << host::usage(*spec);
    return 2;
  }
  const host::Arguments& args = *parsed;
  if (args.help()) {
    std::cout << (command.empty() ? host::usage() : host::usage(*spec));
    return 0;
  }
  std::string dbFile;
  if (auto db = args.value("--db")) {
    if (db->empty()) {
      std::cerr << "Iza --db treba navesti datoteku baze ili ODBC niz za vezu.\n";
      return 2;
    }
    dbFile = dormat::isConnectionString(*db) ? *db : absolute(*db);
  }

  // Relative names of export files are the caller's, not the books' folder's.
  char cwd[4096];
  const std::string callerFolder = getcwd(cwd, sizeof cwd) ? cwd : "";
  std::string folder = workFolder();
  if (!makeFolders(folder) || chdir(folder.c_str()) != 0) {
    std::cerr << "Radna fascikla " << folder << " ne može da se napravi: " << std::strerror(errno) << "\n";
    return 1;
  }

  fw::StderrSink sink;
  fw::ErrorClass errors(&sink);
  fw::IniClass settings("knjige.INI");
  dormat::DbSettings db = dormat::DbSettings::fromIni(settings);
  if (!db.file.empty() && db.file[0] != '/') db.file = folder + "/" + db.file;
  if (!dbFile.empty()) dormat::useDatabaseOption(db, dbFile);

  try {
    host::Module tolvex("tolvex");
    host::Module pavren("pavren");
    tolvex.init(&errors, &settings);
    pavren.init(&errors, &settings);
    struct Release {
      host::Module& a;
      host::Module& b;
      ~Release() {
        b.kill();
        a.kill();
        dormat::disconnect();
      }
    } release{tolvex, pavren};

    const std::string rates = host::dataFile("statutory-rates-demo.csv");
    if (command == "demo") {
      if (db.driver == "sqlite" ? exists(db.file) : dormat::holdsBooks(db)) {
        std::cerr << (db.driver == "sqlite" ? "Datoteka " + db.file + " već postoji" : std::string("Baza već sadrži knjige"))
                  << ": demo podaci se upisuju samo u novu bazu.\n";
        return 1;
      }
      dormat::connect(db);
      host::seedDemo(tolvex, rates);
      std::cout << "Napravljena je baza sa demo podacima.\n\n";
      host::printSummary(std::cout);
      return 0;
    }
    if (command.empty()) {
      bool fresh = db.driver == "sqlite" && !exists(db.file);
      dormat::connect(db);
      const std::string firstStart = "Prvo pokretanje: napravljena je baza sa demo podacima.";
      if (fresh) host::seedDemo(tolvex, rates);
      if (host::displayAvailable()) return host::runDesktop(argc, argv, tolvex, pavren, errors, settings, fresh ? firstStart : "");
      if (fresh) std::cout << firstStart << "\n\n";
      host::printSummary(std::cout);
      std::cerr << "Nema grafičkog prikaza (nisu postavljeni DISPLAY, WAYLAND_DISPLAY ni QT_QPA_PLATFORM), "
                   "pa je prikazan samo pregled knjiga.\n";
      return 0;
    }
    if (command == "compute") {
      dormat::connect(db);
      return host::computeCommand(tolvex, errors, args, std::cout);
    }
    if (command == "export") {
      dormat::connect(db);
      return host::exportCommand(pavren, args, callerFolder, std::cout);
    }
    if (command == "print") {
      dormat::connect(db);
      return host::printCommand(tolvex, pavren, args, callerFolder, std::cout);
    }
    if (command == "rates") {
      dormat::connect(db);
      return host::ratesCommand(tolvex, args, callerFolder, std::cout);
    }
    std::cerr << "Nepoznata komanda „" << command << "“.\n" << host::usage();
    return 2;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
