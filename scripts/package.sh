#!/usr/bin/env bash
# Builds the Debian package of the program (knjige_VERSION_ARCH.deb) with CPack in build/package
# (or $BUILD_DIR/package) and prints its path. Installing it: sudo apt install ./knjige_*.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja ${CMAKE_ARGS:-} >/dev/null
# Only what the package holds: the program pulls in its libraries, modules and manual page.
cmake --build "$build" -j "$(nproc)" --target knjige
rm -f "$build"/package/knjige_*.deb
if ! (cd "$build" && cpack -G DEB -C "$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' CMakeCache.txt)" >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log" >&2
  exit 1
fi
deb=$(ls "$build"/package/knjige_*.deb)
echo "$deb"
