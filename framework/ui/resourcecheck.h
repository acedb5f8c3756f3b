// The checks every window resource must pass, as data: containers before what they hold, equates
// used once, every variable, picture, list format, sort key and row field known, every popup item
// mirroring a button of its caption. The program's own test runs them over every window.
#pragma once
#include <string>
#include <vector>

#include "framework/ui/resource.h"

namespace fw::ui {

// What is wrong with a window resource, one line per fault; empty when it is sound. Variables,
// tables and keys are looked up through the registered resolvers (binding.h).
std::vector<std::string> resourceFaults(const WindowResource& w);

}  // namespace fw::ui
