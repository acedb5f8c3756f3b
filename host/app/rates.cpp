// knjige rates: a table of interest rates read into a rate type of the books, or a type's rates
// written out as such a table, through the interest module's import and export.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/filewriter.h"
#include "framework/core/picture.h"
#include "host/app/commands.h"
#include "host/app/modules.h"
#include "host/app/output.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

// TOLVEX_IMPORTRATES and TOLVEX_EXPORTRATES, as the module exports them.
using NoteFn = void (*)(void* context, int line, const char* text);
using ImportFn = int (*)(int type, const char* file, int replace, long* counts, NoteFn note, void* context);
using ZeroFn = int (*)(const char* file, NoteFn note, void* context);
using LineFn = void (*)(void* context, const char* text);
using ExportFn = int (*)(int type, LineFn line, void* context);

// Carries out the rates command: it checks the arguments, calls the module's import or export
// function, and reports the outcome in text and in the exit code. The module hands its results
// back row by row through callbacks, which collect them in vectors owned by the command. An import
// prints its counts and then the rows it left alone as these notes; an export goes to the output
// stream, or to a file that is replaced only once it is completely written. Naming the rate type
// in a message reads it through the shared VKAM buffer and so overwrites that record.
struct Note {
  int line;
  std::string text;
};

// "vrstu kamatne stope 1 (Zakonska zatezna kamata)", the type named in the case asked for.
std::string typeName(int type, const char* kind) {
  std::string s = std::string(kind) + " kamatne stope " + std::to_string(type);
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = static_cast<std::uint8_t>(type);
  if (dormat::VKAM_FM().tryFetch("PO_VK") == fw::Result::Ok && !dormat::VKAM().OPIS.str().empty())
    s += " (" + shown(dormat::VKAM().OPIS.str()) + ")";
  return s;
}

// A table of rates read into the type; exit 3 when some rates exist and were not replaced.
int importRates(const Module& tolvex, int type, const std::string& path, bool replace, std::ostream& out) {
  auto run = tolvex.function<ImportFn>("TOLVEX_IMPORTRATES");
  if (!run) {
    std::cerr << "Modul TOLVEX nema ulaz TOLVEX_IMPORTRATES.\n";
    return 1;
  }
  auto collect = [](void* context, int line, const char* text) {
    static_cast<std::vector<Note>*>(context)->push_back({line, text});
  };
  // A rate of 0 % is more often a forgotten figure than a rate: it goes in, with a warning.
  if (auto zeros = tolvex.function<ZeroFn>("TOLVEX_ZERORATES")) {
    std::vector<Note> zero;
    if (zeros(path.c_str(), collect, &zero) > 0)
      for (const Note& n : zero) std::cerr << "Upozorenje: red " << n.line << ": " << n.text << ".\n";
  }
  long counts[4] = {0, 0, 0, 0};
  std::vector<Note> kept;
  if (run(type, path.c_str(), replace ? 1 : 0, counts, collect, &kept) != 0)
    return 1;  // the module has said why
  out << "Stope iz " << path << " su uvezene u " << typeName(type, "vrstu") << ": novih " << counts[0]
      << ", zamenjenih " << counts[1] << (counts[3] ? ", istih kao u knjigama " + std::to_string(counts[3]) : "") << ".\n";
  if (kept.empty()) return 0;
  out << "Već postoje i nisu zamenjene (--replace ih zamenjuje): " << kept.size() << "\n";
  for (const Note& n : kept) out << "  red " << n.line << ": " << shown(n.text) << "\n";
  return 3;
}

// A type's rates as a table, into the file or onto the output without one.
int exportRates(const Module& tolvex, int type, const std::string& path, std::ostream& out) {
  auto run = tolvex.function<ExportFn>("TOLVEX_EXPORTRATES");
  if (!run) {
    std::cerr << "Modul TOLVEX nema ulaz TOLVEX_EXPORTRATES.\n";
    return 1;
  }
  std::vector<std::string> lines;
  auto collect = [](void* context, const char* text) { static_cast<std::vector<std::string>*>(context)->push_back(text); };
  if (run(type, collect, &lines) != 0) return 1;  // reported
  if (path.empty()) {
    for (const std::string& l : lines) out << l << "\n";
    return 0;
  }
  // Through the one writer: a file whole or not at all, a device or a pipe as a stream.
  fw::FileWriter file(path);
  bool written = file.open();
  for (const std::string& l : lines) written = written && file.write(l) && file.write("\n");
  if (!(written && file.commit())) {
    std::cerr << file.error() << "\n";
    return 1;
  }
  out << "Izvezeno stopa: " << lines.size() - 1 << " iz " << typeName(type, "vrste") << " u datoteku "
      << path << ".\n";
  return 0;
}

}  // namespace

int ratesCommand(const Module& tolvex, const Arguments& args, const std::string& callerFolder, std::ostream& out) {
  const std::vector<std::string>& ops = args.operands();
  const std::string action = ops.empty() ? "" : ops[0];
  if (action != "import" && action != "export") {
    std::cerr << "Navedite import DATOTEKA ili export [DATOTEKA].\n";
    return 2;
  }
  if ((action == "import" && ops.size() != 2) || (action == "export" && ops.size() > 2)) {
    std::cerr << (action == "import" ? "Uvoz traži tačno jednu datoteku: knjige rates import --type N DATOTEKA.\n"
                                     : "Izvoz piše u najviše jednu datoteku: knjige rates export --type N [DATOTEKA].\n");
    return 2;
  }
  const std::optional<std::string> typeText = args.value("--type");
  if (!typeText) {
    std::cerr << "Navedite vrstu kamatne stope: --type N.\n";
    return 2;
  }
  const auto type = wholeNumber(*typeText, 1, 255);
  if (!type) {
    std::cerr << "„" << *typeText << "“ nije vrsta kamatne stope (ceo broj od 1 do 255).\n";
    return 2;
  }
  if (action == "export" && args.has("--replace")) {
    std::cerr << "Opcija --replace važi samo za uvoz.\n";
    return 2;
  }
  std::string path = ops.size() > 1 ? ops[1] : "";
  if (ops.size() > 1 && path.empty()) {
    std::cerr << "Ime datoteke je prazno.\n";
    return 2;
  }
  // The program works in the books' folder; a relative name is the caller's.
  if (!path.empty() && path[0] != '/' && !callerFolder.empty()) path = callerFolder + "/" + path;

  if (action == "import") return importRates(tolvex, static_cast<int>(*type), path, args.has("--replace"), out);
  return exportRates(tolvex, static_cast<int>(*type), path, out);
}

}  // namespace host
