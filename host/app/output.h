// What a command prints on its standard output reaches it, or the command says that it did not:
// every command ends through here, so a full disk or a closed pipe behind `> file` is told and
// the exit code is 1, never 0 over a cut listing.
#pragma once
#include <ostream>
#include <string>

namespace host {

// Makes std::cout write straight to standard output, keeping the reason of a failed write for
// outputWritten(). The program calls it first thing.
void useCheckedStandardOutput();

// Flushes `out` and tells whether everything printed to it was written. False, with the reason
// said on standard error in Serbian, when it was not.
bool outputWritten(std::ostream& out);

// The exit code of a command that printed to `out`: `rc`, or 1 when its output was not written.
int checkedOutput(std::ostream& out, int rc);

// A text from the books as a listing prints it: control characters shown, never sent to the
// terminal (fw::printable).
std::string shown(const std::string& text);

}  // namespace host
