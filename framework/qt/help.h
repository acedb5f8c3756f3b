// The short help of a window (F1): its title, what it is for and its keys, in a small dialog.
#pragma once
#include <string>

#include "framework/ui/window.h"

class QWidget;

namespace fw::qt {

// Shows the help over `parent` until the user closes it (Enter or Esc).
void showHelp(QWidget* parent, const std::string& title, const std::string& text);

// What a window of the runtime shows on F1: its resource's help, or, for a window without one,
// the keys that every list or form takes.
std::string helpOf(const ui::Window& w);

}  // namespace fw::qt
