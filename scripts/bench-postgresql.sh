#!/usr/bin/env bash
# Runs the engine benchmark on a private PostgreSQL server (started for the run on a local socket
# and stopped at the end): the program through ODBC against the same statements through libpq.
# Arguments go to bench_engine, e.g. --changes=20000.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
[ -x "$build/bin/bench_engine" ] || { echo "Nema $build/bin/bench_engine: pokrenite scripts/build.sh." >&2; exit 1; }
eval "$("$here/scripts/pg-test-server.sh" start)"
trap '"$here/scripts/pg-test-server.sh" stop "$KNJIGE_TEST_PG_DIR"' EXIT
trap 'exit 130' INT TERM
"$build/bin/bench_engine" --db=postgresql "$@"
