// Loading the desktop library and the report painter when a command needs them.
#include "host/app/desktop_loader.h"

#include <cstdlib>
#include <stdexcept>

#include "host/app/modules.h"

namespace host {

bool displayAvailable() {
  // One variable with a non-empty value is enough; DISPLAY set to "" counts as not set. Only the
  // environment is read, no display is opened.
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* s = std::getenv(v); s && *s) return true;
  return false;
}

Desktop::Desktop() {
  std::string error;
  void* lib = loadLibrary("knjdesktop", error);
  if (!lib) throw std::runtime_error("Glavni prozor ne može da se otvori: " + error);
  // The casts check nothing: each pointer type must match the signature of its extern "C" function
  // in desktop.cpp.
  run_ = reinterpret_cast<Run>(librarySymbol(lib, "KNJIGE_DESKTOP_RUN"));
  ask_ = reinterpret_cast<Ask>(librarySymbol(lib, "KNJIGE_DESKTOP_ASKYESNO"));
  show_ = reinterpret_cast<Show>(librarySymbol(lib, "KNJIGE_DESKTOP_SHOWERROR"));
  inform_ = reinterpret_cast<Show>(librarySymbol(lib, "KNJIGE_DESKTOP_SHOWINFORMATION"));
  choose_ = reinterpret_cast<Choose>(librarySymbol(lib, "KNJIGE_DESKTOP_CHOOSE"));
  // All entries are checked here, so the methods below can call their pointers without a test.
  if (!run_ || !ask_ || !show_ || !inform_ || !choose_) throw std::runtime_error("Glavni prozor ne može da se otvori: biblioteka knjdesktop nije potpuna.");
}

int Desktop::run(int& argc, char** argv, Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings,
                 const std::string& note, const OpenBooks& openBooks) const {
  return run_(&argc, argv, &tolvex, &pavren, &errors, &settings, &note, &openBooks);
}

bool Desktop::askYesNo(const std::string& text) const { return ask_(&text); }
void Desktop::showError(const std::string& text) const { show_(&text); }
void Desktop::showInformation(const std::string& text) const { inform_(&text); }
int Desktop::choose(const std::string& text, const std::vector<std::string>& buttons) const {
  return choose_(&text, &buttons);
}

bool loadReportPainter(std::string& error) {
  static void* painter = nullptr;
  static std::string why;
  // The statics keep the outcome: after a success or a failure with a reason, later calls answer
  // from them and do not load again.
  if (!painter && why.empty()) {
    painter = loadLibrary("knjqt", why);
    // The reason must not stay empty after a failure, since an empty one means that loading was
    // not tried yet.
    if (!painter && why.empty()) why = "nepoznat razlog";
  }
  error = why;
  return painter != nullptr;
}

}  // namespace host
