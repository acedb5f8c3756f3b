/*
 * Switches a module between its own error and settings objects and the host's, pointing its
 * tables' error reports at the current one and undoing that on unload.
 */
#include "host/dormat/module_frame.h"

#include "host/dormat/tables.h"

namespace dormat {

// The table list is kept by reference, so the caller's vector must outlive the frame.
ModuleFrame::ModuleFrame(std::string iniFile, const std::vector<std::string_view>& tables, SiblingInit siblingInit,
                         SiblingKill siblingKill)
    : ownErrors_(ownErrors().sink()),
      ownSettings_(std::move(iniFile)),
      errors_(&ownErrors_),
      settings_(&ownSettings_),
      tables_(tables),
      siblingInit_(siblingInit),
      siblingKill_(siblingKill) {}

ModuleFrame::~ModuleFrame() {
  // Tables that report through an object of this module go back to the data module's own.
  replaceErrors(errors_, &ownErrors_, &ownErrors());
  errors_ = nullptr;
  settings_ = nullptr;
}

// The flag is set before the sibling is called, so a sibling that calls back returns at once.
void ModuleFrame::init(fw::ErrorClass* errors, fw::IniClass* settings) {
  if (initialised_) return;
  initialised_ = true;
  if (errors) errors_ = errors;
  if (settings) settings_ = settings;
  for (std::string_view name : tables_)
    if (fw::FileManager* fm = fileManager(name)) fm->setErrors(errors_);
  if (siblingInit_) siblingInit_(errors, settings);
}

void ModuleFrame::kill() {
  if (released_) return;
  released_ = true;
  if (siblingKill_) siblingKill_();
}

}  // namespace dormat
