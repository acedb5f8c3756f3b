// The checks every window resource must pass, as data: containers before what they hold, equates
// used once, every variable, picture, list format, sort key and row field known, every popup item
// mirroring a button of its caption, every button reached by an Alt letter of its own. The
// program's own test runs them over every window.
#pragma once
#include <string>
#include <vector>

#include "framework/ui/resource.h"

namespace fw::ui {

// What is wrong with a window resource, one line per fault; empty when it is sound. Variables,
// tables and keys are looked up through the registered resolvers (binding.h).
std::vector<std::string> resourceFaults(const WindowResource& w);

// The letter Alt presses a caption with ("&ISPIS" -> "I", "VIDI &OBRAČUN" -> "O"), upper case;
// empty when the caption has none.
std::string altLetter(const std::string& caption);

}  // namespace fw::ui
