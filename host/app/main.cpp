// knjige: the host program. Loads the interest and payment-order modules, connects to the books and
// runs a command.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "framework/core/text.h"
#include "framework/core/settings.h"
#include "framework/data/database.h"
#include "host/app/backup.h"
#include "host/app/books.h"
#include "host/app/commands.h"
#include "host/app/demo.h"
#include "host/app/desktop_loader.h"
#include "host/app/modules.h"
#include "host/app/options.h"
#include "host/app/output.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"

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

// Whether a file is in the folder (the work folder: the first start makes its books there).
bool inFolder(const std::string& file, const std::string& folder) {
  std::error_code e1, e2;
  const auto a = std::filesystem::weakly_canonical(std::filesystem::path(file).parent_path(), e1);
  const auto b = std::filesystem::weakly_canonical(folder, e2);
  return !e1 && !e2 && a == b;
}

// How books are made, for the message that refuses books that do not exist.
std::string howToMakeBooks(const dormat::DbSettings& db, const std::string& folder) {
  if (db.driver == "odbc")
    return host::howToStartBooks("\"" + db.connection + "\"") + " Glavni prozor pita pre nego što u toj bazi napravi knjige.";
  struct stat st;
  const std::string file = stat(db.file.c_str(), &st) == 0 ? "NOVA_DATOTEKA" : db.file;  // new books take no existing file
  return host::howToStartBooks(file) + " Podrazumevane knjige (" + folder + "/knjige.db) pravi prvo pokretanje programa.";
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

// Qt wants a private runtime folder; a scheduled job usually has none, so one is made for it
// instead of a warning on every run.
void useRuntimeFolder() {
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return;
  std::string runtime = "/tmp/knjige-runtime-" + std::to_string(::getuid());
  if (mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat st;
    if (stat(runtime.c_str(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700)
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
  }
}

// The words of the command line: the command, then its arguments read by the command's rules.
struct CommandLine {
  std::string command;
  const host::CommandSpec* known = nullptr;
  std::optional<host::Arguments> args;
};

// Reads the command line; help and bad arguments are answered here, before anything is opened or
// created, and give the exit code.
std::optional<int> readCommandLine(int argc, char** argv, CommandLine& line) {
  std::vector<std::string> rest(argv + 1, argv + argc);
  bool named = false;  // a command was given, if only as an empty word
  if (!rest.empty() && rest[0].rfind("-", 0) != 0) {
    line.command = rest[0];
    named = true;
    rest.erase(rest.begin());
  }
  const std::string& command = line.command;
  if (command == "help") {
    std::cout << host::usage();
    return host::checkedOutput(std::cout, 0);
  }
  if (!named && rest.size() == 1 && (rest[0] == "--version" || rest[0] == "-V")) {
    std::cout << "knjige " << KNJIGE_VERSION << "\n";
    return host::checkedOutput(std::cout, 0);
  }
  // The main window is the program without a command; an empty word is no command.
  line.known = named && command.empty() ? nullptr : host::findCommand(command);
  if (!line.known) {
    std::cerr << "Nepoznata komanda „" << command << "“.\n\n" << host::usage();
    return 2;
  }
  std::string error;
  line.args = host::Arguments::parse(*line.known, rest, error);
  if (!line.args) {
    std::cerr << error << "\n\n" << host::usage(*line.known);
    return 2;
  }
  if (line.args->help()) {
    std::cout << (command.empty() ? host::usage() : host::usage(*line.known));
    return host::checkedOutput(std::cout, 0);
  }
  return std::nullopt;
}

// The modules a command works with, put down in the reverse of their start; the books close after them.
struct Modules {
  std::optional<host::Module> tolvex, pavren;
  std::vector<host::Module*> initialised;
  ~Modules() {
    for (auto it = initialised.rbegin(); it != initialised.rend(); ++it) (*it)->kill();
    dormat::disconnect();
  }
  host::Module* tolvexModule() { return tolvex ? &*tolvex : nullptr; }
  host::Module* pavrenModule() { return pavren ? &*pavren : nullptr; }
};

// Loads the modules the command works with: the interest module for compute, calculate, post and
// rates, the payment-order module for export and orders, both for the window, the demo and print. A
// module that is not needed is not loaded, which keeps the start of a batch command short. The
// ledger's import and export and the books' copies need neither module.
void loadModules(const std::string& command, const host::Arguments& args, fw::ErrorClass& errors,
                 fw::IniClass& settings, Modules& modules) {
  const bool ledger = command == "import" || (command == "export" && !args.operands().empty()) ||
                      command == "backup" || command == "restore";
  const bool needsTolvex = command != "export" && command != "orders" && !ledger,
             needsPavren = command != "compute" && command != "rates" && command != "new" && command != "calculate" &&
                           command != "post" && !ledger;
  if (needsTolvex) modules.tolvex.emplace("tolvex");
  if (needsPavren) modules.pavren.emplace("pavren");
  for (std::optional<host::Module>* m : {&modules.tolvex, &modules.pavren}) {
    if (!*m) continue;
    (*m)->init(&errors, &settings);
    modules.initialised.push_back(&**m);
  }
}

const char* const kNoDisplay = "Nema grafičkog prikaza (nisu postavljeni DISPLAY, WAYLAND_DISPLAY ni QT_QPA_PLATFORM), ";

// One run of a command on the books: where they are, the modules it works with, and how books are made.
struct Run {
  const CommandLine& line;
  const std::string& command;
  const host::Arguments& args;
  dormat::DbSettings db;
  std::string dbFile;        // the books --db names, or empty
  std::string folder;        // the work folder
  std::string callerFolder;  // relative names of export files are the caller's, not the books' folder's
  fw::ErrorClass& errors;
  fw::IniClass& settings;
  host::Module* tolvex = nullptr;
  host::Module* pavren = nullptr;
  bool sqlite = true;
  bool missing = false;
  const std::string rates = host::dataFile("statutory-rates-demo.csv");

  // Books are made only where that is asked for: by the demo, or at the first start in the work
  // folder. Every other command works on books that exist.
  bool openExisting() const {
    try {
      dormat::connect(db, dormat::Books::MustExist);
      return true;
    } catch (const fw::NoDatabaseError& e) {
      std::cerr << e.what() << "\n" << howToMakeBooks(db, folder) << "\n";
      return false;
    }
  }

  // The database's log goes into the database; a failure there is told, and the code says so.
  // What the command printed must have reached its standard output.
  static int finish(int rc) {
    rc = host::checkedOutput(std::cout, rc);
    std::string error;
    if (dormat::close(error)) return rc;
    std::cerr << error << "\n";
    return rc ? rc : 1;
  }

  // Books are made whole or not at all: under a temporary name, named once they are filled.
  void makeDemo() const { dormat::createBooks(db, [&] { host::seedDemo(*tolvex, rates); }); }
  void makeNew(const host::FirmData& firm) const {
    dormat::createBooks(db, [&] { host::seedNewBooks(*tolvex, rates, firm); });
  }

  // Whether the place of new books already holds books, said on standard error.
  bool taken() const {
    if (sqlite ? missing : !dormat::holdsBooks(db)) return false;
    std::cerr << (sqlite ? "Datoteka " + db.file + " već postoji" : std::string("Baza već sadrži knjige"))
              << ": nove knjige se prave samo u novoj bazi.\n";
    return true;
  }

  int demoCommand() const {
    if (taken()) return 1;
    makeDemo();
    std::cout << "Napravljena je baza sa demo podacima.\n\n";
    host::printSummary(std::cout);
    return finish(0);
  }

  int newCommand() const {
    host::FirmData firm;
    firm.name = args.value("--firm").value_or("");
    firm.address = args.value("--address").value_or("");
    firm.place = args.value("--place").value_or("");
    firm.pib = args.value("--pib").value_or("");
    firm.mb = args.value("--mb").value_or("");
    firm.year = static_cast<std::int32_t>(args.number("--year").value_or(fw::yearOf(fw::today())));
    firm.from = static_cast<std::int32_t>(fw::dayFromDate(firm.year, 1, 1));
    firm.to = static_cast<std::int32_t>(fw::dayFromDate(firm.year, 12, 31));
    if (fw::trim(firm.name).empty()) {
      std::cerr << "Navedite naziv firme: --firm \"NAZIV\".\n\n" << host::usage(*line.known);
      return 2;
    }
    if (const auto fault = host::firmFault(firm)) {
      std::cerr << fault->text << "\n";
      return 2;
    }
    if (taken()) return 1;
    makeNew(firm);
    std::cout << "Napravljene su nove knjige firme „" << fw::trim(firm.name) << "“.\n\n";
    host::printSummary(std::cout);
    std::cout << "\n" << host::newBooksNote(rates) << "\n";
    return finish(host::flushed(std::cout, 0));
  }

  // Books that do not exist: the window asks whether to make new books for the firm or the demo
  // firm's, and makes them. False when the user ends the program instead.
  bool makeAsked(const host::Desktop& desktop, bool firstHere, std::string& note) const {
    const std::string where = firstHere ? std::string("Ovo je prvo pokretanje programa: knjige još ne postoje.")
                                        : "Knjige „" + db.file + "“ ne postoje.";
    for (;;) {
      const int choice = desktop.choose(
          where + "\n\nDa li da napravim nove, prazne knjige za vašu firmu (upisaćete podatke o firmi), "
                  "ili knjige demo firme za isprobavanje programa?",
          {"&Nove knjige za moju firmu", "&Demo firma", "&Kraj rada"});
      if (choice == 1) {
        makeDemo();
        note = "Prvo pokretanje: napravljena je baza sa demo podacima.";
        return true;
      }
      if (choice != 0) return false;
      host::FirmData firm;
      if (host::noveKnjige(errors, settings, firm) != fw::RESP_COMPLETED) continue;  // back to the question
      makeNew(firm);
      note = "Napravljene su nove knjige firme „" + fw::trim(firm.name) + "“.";
      desktop.showInformation(note + "\n\n" + host::newBooksNote(rates));
      return true;
    }
  }

  // Opens the books for the main window, which asks before it makes books anywhere but in the work
  // folder; false when there are none to work on.
  bool openForWindow(const host::Desktop& desktop, bool firstHere, std::string& note) const {
    try {
      if (missing) return makeAsked(desktop, firstHere, note);
      try {
        dormat::connect(db, dormat::Books::MustExist);
        return true;
      } catch (const fw::NoDatabaseError& e) {
        if (sqlite) {
          desktop.showError(std::string(e.what()) + "\n\n" + howToMakeBooks(db, folder));
          return false;
        }
        if (!desktop.askYesNo(std::string(e.what()) + "\n\nDa li da napravim prazne knjige u toj bazi?")) return false;
        dormat::connect(db, dormat::Books::Create);
        return true;
      }
    } catch (const std::exception& e) {
      desktop.showError(e.what());
      return false;
    }
  }

  // The program without a command: the main window, or without a display a summary of the books.
  // The first start, in the work folder, asks what books to make (knjige.INI, or knjige.db); a --db
  // names books that exist.
  int windowCommand(int argc, char** argv) const {
    const bool firstHere = missing && dbFile.empty() && inFolder(db.file, folder);
    if (host::displayAvailable()) {
      const host::Desktop desktop;
      auto open = [&](std::string& note) { return openForWindow(desktop, firstHere, note); };
      return finish(desktop.run(argc, argv, *tolvex, *pavren, errors, settings, "", open));
    }
    if (firstHere) {
      // Without a display nothing is asked, so nothing is made: the user is told how.
      std::cout << "Knjige još ne postoje (" << db.file << ").\n" << host::howToStartBooks("") << "\n";
      std::cerr << kNoDisplay << "pa se ne pita koje knjige da se naprave.\n";
      return 0;
    }
    if (!openExisting()) return 1;
    host::printSummary(std::cout);
    std::cerr << kNoDisplay << "pa je prikazan samo pregled knjiga.\n";
    return finish(0);
  }

  // A command on books that exist.
  int bookCommand() const {
    // A restore works on books that are not open.
    if (command == "restore") return host::restoreCommand(db, args, callerFolder, std::cout);
    if (!openExisting()) return 1;
    if (command == "backup") return finish(host::backupCommand(db, args, callerFolder, std::cout));
    if (command == "compute") return finish(host::computeCommand(*tolvex, errors, args, std::cout));
    if (command == "export" && !args.operands().empty())
      return finish(host::ledgerExportCommand(args, callerFolder, std::cout));
    if (command == "calculate") return finish(host::calculateCommand(*tolvex, args, std::cout));
    if (command == "post") return finish(host::postCommand(*tolvex, args, std::cout));
    if (command == "export") return finish(host::exportCommand(*pavren, args, callerFolder, std::cout));
    if (command == "orders") return finish(host::ordersCommand(*pavren, args, std::cout));
    if (command == "import") return finish(host::importCommand(args, callerFolder, std::cout));
    if (command == "print") return finish(host::printCommand(*tolvex, *pavren, args, callerFolder, std::cout));
    if (command == "rates") return finish(host::ratesCommand(*tolvex, args, callerFolder, std::cout));
    std::cerr << "Nepoznata komanda „" << command << "“.\n" << host::usage();
    return 2;
  }
};

}  // namespace

int main(int argc, char** argv) {
  host::useCheckedStandardOutput();
  useRuntimeFolder();
  CommandLine line;
  if (const std::optional<int> answered = readCommandLine(argc, argv, line)) return *answered;
  const host::Arguments& args = *line.args;
  std::string dbFile;
  // The reader refuses an empty value; a connection string is taken as it stands.
  if (auto db = args.value("--db")) dbFile = dormat::isConnectionString(*db) ? *db : absolute(*db);

  char cwd[4096];
  const std::string callerFolder = getcwd(cwd, sizeof cwd) ? cwd : "";
  std::string folder = workFolder();
  if (!makeFolders(folder) || chdir(folder.c_str()) != 0) {
    std::cerr << "Radna fascikla " << folder << " ne može da se napravi: " << fw::systemReason(errno) << ".\n";
    return 1;
  }

  fw::StderrSink sink;
  fw::ErrorClass errors(&sink);
  fw::IniClass settings("knjige.INI");
  if (!settings.problem().empty()) {
    // The settings say where the books are: without them nothing is opened, and the file stays.
    std::cerr << settings.problem() << " Ništa nije otvoreno ni promenjeno.\n";
    return 1;
  }

  try {
    dormat::DbSettings db = dormat::DbSettings::fromIni(settings);
    if (!db.file.empty() && db.file[0] != '/') db.file = folder + "/" + db.file;
    if (!dbFile.empty()) dormat::useDatabaseOption(db, dbFile);
    Modules modules;
    loadModules(line.command, args, errors, settings, modules);
    Run run{line, line.command, args, db, dbFile, folder, callerFolder, errors, settings};
    run.tolvex = modules.tolvexModule();
    run.pavren = modules.pavrenModule();
    run.sqlite = db.driver != "odbc";
    run.missing = run.sqlite && !exists(db.file);
    if (line.command == "demo") return run.demoCommand();
    if (line.command == "new") return run.newCommand();
    if (line.command.empty()) return run.windowCommand(argc, argv);
    return run.bookCommand();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
