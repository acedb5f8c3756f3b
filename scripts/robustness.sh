#!/usr/bin/env bash
# The long runs of CI for one build: a million inputs each for the fuzz runs of the picture parser
# and the filter language, and the number of faults the fault-injection suite injected (it runs
# among the tests, which write the numbers to <build>/fault-suite/).
set -euo pipefail
build=${1:?build folder}
inputs=${FUZZ_INPUTS:-1000000}
"$build/bin/fuzz_picture" "$inputs"
"$build/bin/fuzz_filter" "$inputs"
if ls "$build"/fault-suite/*.txt >/dev/null 2>&1; then
  cat "$build"/fault-suite/*.txt
  awk -F': ' '{ n += $NF } END { print "Ubačene greške ukupno: " n }' "$build"/fault-suite/*.txt
else
  echo "Nema izveštaja o ubačenim greškama u $build/fault-suite (testovi nisu pokrenuti?)" >&2
  exit 1
fi
