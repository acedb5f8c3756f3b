#!/usr/bin/env bash
# Runs the benchmarks of the server path on a private PostgreSQL server (started for the run on a
# local socket and stopped at the end): the program through ODBC against the same statements
# through libpq.
#
#   scripts/bench-postgresql.sh                       the engine, the take-over and the batch, one after the other
#   scripts/bench-postgresql.sh engine [ARGS]         bench_engine, e.g. --changes=20000
#   scripts/bench-postgresql.sh takeover [ARGS]       bench_takeover, e.g. --postings=100000
#   scripts/bench-postgresql.sh server [ARGS]         bench_server: compute --all and the export, e.g. --calculations=5000
#   scripts/bench-postgresql.sh --changes=20000 ...   bench_engine with these arguments
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
case "${1:-}" in
  engine | takeover | server) benches=("$1"); shift ;;
  "") benches=(engine takeover server) ;;
  *) benches=(engine) ;;
esac
for b in "${benches[@]}"; do
  [ -x "$build/bin/bench_$b" ] || { echo "Nema $build/bin/bench_$b: pokrenite scripts/build.sh." >&2; exit 1; }
done
eval "$("$here/scripts/pg-test-server.sh" start)"
trap '"$here/scripts/pg-test-server.sh" stop "$KNJIGE_TEST_PG_DIR"' EXIT
trap 'exit 130' INT TERM
for b in "${benches[@]}"; do
  "$build/bin/bench_$b" --db=postgresql "$@"
done
