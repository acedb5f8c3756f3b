// The frame every module shares: its own error and settings objects built at load, the host's made
// current by INIT, table errors routed through the current error object, and release by KILL.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"

namespace dormat {

class ModuleFrame {
 public:
  using SiblingInit = void (*)(fw::ErrorClass*, fw::IniClass*);
  using SiblingKill = void (*)();

  // Built when the module loads: the own objects (settings on `iniFile`) become the current ones.
  ModuleFrame(std::string iniFile, const std::vector<std::string_view>& tables, SiblingInit siblingInit = nullptr,
              SiblingKill siblingKill = nullptr);
  ~ModuleFrame();  // unload: the own objects go and the current references are cleared

  // INIT: acts once. A null argument keeps the own object for that role; the sibling module gets
  // the arguments as received.
  void init(fw::ErrorClass* errors, fw::IniClass* settings);
  // KILL: acts once, independent of INIT.
  void kill();

  fw::ErrorClass& errors() { return *errors_; }
  fw::IniClass& settings() { return *settings_; }
  bool initialised() const { return initialised_; }
  bool released() const { return released_; }

 private:
  fw::ErrorClass ownErrors_;
  fw::IniClass ownSettings_;
  fw::ErrorClass* errors_;
  fw::IniClass* settings_;
  const std::vector<std::string_view>& tables_;
  SiblingInit siblingInit_;
  SiblingKill siblingKill_;
  bool initialised_ = false;
  bool released_ = false;
};

}  // namespace dormat
