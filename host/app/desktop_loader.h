// The program's desktop, in a library of its own (libknjdesktop.so) that is loaded only to open
// the main window, and the report painter (libknjqt.so) that `print` loads for its PDF files:
// the batch commands never load the desktop toolkit.
#pragma once
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "host/app/desktop/desktop.h"

namespace host {

class Module;

// Whether windows can be shown: a display, or a Qt platform chosen by QT_QPA_PLATFORM.
bool displayAvailable();

// The desktop library, loaded from the program's folder (or the package's library folder) when
// this is made; throws std::runtime_error with a Serbian message when it cannot be. It stays
// loaded to the end of the program.
class Desktop {
 public:
  Desktop();
  // As runDesktop() (host/app/desktop/desktop.h).
  int run(int& argc, char** argv, Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings,
          const std::string& note, const OpenBooks& openBooks) const;
  bool askYesNo(const std::string& text) const;
  void showError(const std::string& text) const;
  void showInformation(const std::string& text) const;
  int choose(const std::string& text, const std::vector<std::string>& buttons) const;

 private:
  using Run = int (*)(int*, char**, Module*, Module*, fw::ErrorClass*, fw::IniClass*, const std::string*, const OpenBooks*);
  using Ask = bool (*)(const std::string*);
  using Show = void (*)(const std::string*);
  using Choose = int (*)(const std::string*, const std::vector<std::string>*);
  Run run_ = nullptr;
  Ask ask_ = nullptr;
  Show show_ = nullptr, inform_ = nullptr;
  Choose choose_ = nullptr;
};

// Loads the report painter once, which registers the PDF writers of the reports as it loads; false
// with the reason in `error` when it cannot be loaded.
bool loadReportPainter(std::string& error);

}  // namespace host
