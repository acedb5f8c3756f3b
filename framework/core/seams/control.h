// The fault seam's controls, for the tests that make the program's I/O fail (the test build's
// libknjseam; see framework/core/seam.h). A program run with KNJIGE_FAULT_AT=N fails its Nth
// step, with KNJIGE_FAULT_MODE=always every step from the Nth on (a disk that stays full), and
// writes one line per step to the file KNJIGE_FAULT_LOG names: its number, kind, what, and
// "FAIL" for a step that failed.
#pragma once

namespace fw::seam {

// Counts the steps from 0 again; step number `at` (from 1) fails, with `always` every later one too.
void arm(long at, bool always = false);
// Counts the steps from 0 again and fails none.
void disarm();
long steps();     // steps since the last arm() or disarm()
long injected();  // steps failed since then

}  // namespace fw::seam
