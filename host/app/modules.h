// Loading the modules by file name and finding their exports by name.
#pragma once
#include <memory>
#include <string>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "host/dormat/procedures.h"

namespace host {

class Module {
 public:
  // Loads lib<name>.so from the program's folder, or from the package's library folder of an
  // installed program; throws std::runtime_error with a Serbian message.
  explicit Module(const std::string& name);
  ~Module();  // unloads
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& name() const { return name_; }
  void* symbol(const std::string& exportName) const;  // null when the module has no such export
  template <class F>
  F function(const std::string& exportName) const {
    return reinterpret_cast<F>(symbol(exportName));
  }
  // Calls <NAME>_INIT with the host's objects and <NAME>_KILL.
  void init(fw::ErrorClass* errors, fw::IniClass* settings);
  void kill();
  // Calls an exported procedure without arguments; false when there is none of that name.
  bool call(const std::string& exportName) const;
  // The module's table of its procedures (<NAME>_PROCEDURES), or that of a module it loads
  // (`owner` "MERDAL"); a module without one cannot be offered (std::runtime_error).
  const dormat::Procedures& procedures(const std::string& owner = {}) const;

 private:
  std::string name_;
  void* handle_ = nullptr;
};

// The folder the running program was started from.
std::string programFolder();
// Loads lib<name>.so of the program (beside it, or in the package's library folder) to stay for
// the rest of the program; null with the reason in `error` when it cannot be loaded.
void* loadLibrary(const std::string& name, std::string& error);
void* librarySymbol(void* library, const char* name);
// A file the program ships (the demo's rate table): beside the program in the build tree, in the
// package's data folder once installed.
std::string dataFile(const std::string& name);

}  // namespace host
