// The batch commands of the host program.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "framework/core/errors.h"

namespace host {

class Module;

// knjige compute (N... | --all) [--csv]: recomputes calculations through OBRACUNKAM and prints
// their interest lines and totals. Returns the exit code.
int computeCommand(const Module& tolvex, fw::ErrorClass& errors, const std::vector<std::string>& args,
                   std::ostream& out);

}  // namespace host
