#!/usr/bin/env bash
# Configures and builds the program in build/ (or $BUILD_DIR), with extra CMake options from $CMAKE_ARGS.
# As many compilers run at once as there are processors, and no more than the free memory holds
# (about 1.5 GB each at the most, for the sanitizer builds): a busy machine builds slower rather than
# running out of memory.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
jobs=$(nproc)
if available=$(awk '/^MemAvailable:/ {print int($2 / 1500000)}' /proc/meminfo 2>/dev/null) && [ -n "$available" ]; then
  [ "$available" -lt 1 ] && available=1
  [ "$available" -lt "$jobs" ] && jobs=$available
fi
cmake -S "$here" -B "$build" -G Ninja ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs"
