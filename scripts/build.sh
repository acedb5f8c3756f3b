#!/usr/bin/env bash
# Configures and builds the program in build/ (or $BUILD_DIR), with extra CMake options from $CMAKE_ARGS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
