#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds and runs every test: the storage suites and the
# suites of the books also on a private PostgreSQL server that this script starts on a local
# socket and stops at the end, also when a test fails. Prints what each database ran.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
export TZ=Europe/Belgrade LC_ALL=C.UTF-8
build=${BUILD_DIR:-$here/build}

eval "$("$here/scripts/pg-test-server.sh" start)"
trap '"$here/scripts/pg-test-server.sh" stop "$KNJIGE_TEST_PG_DIR"' EXIT
trap 'exit 130' INT TERM

results="$build/test-results.xml"
status=0
# The results keep what each test printed (the multi-user counts), not only its first kilobyte.
ctest --test-dir "$build" --output-on-failure --output-junit "$results" --test-output-size-passed 65536 \
  -j "$(nproc)" "$@" || status=$?
"$here/scripts/test-summary.sh" "$results" || true
exit $status
