#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
export TZ=Europe/Belgrade LC_ALL=C.UTF-8
ctest --test-dir "${BUILD_DIR:-$here/build}" --output-on-failure -j "$(nproc)" "$@"
