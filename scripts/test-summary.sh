#!/usr/bin/env bash
# Reads the JUnit file of a test run (ctest --output-junit) and prints, per database, how many
# cases of the storage suite ran and how they ended, and the counts the multi-user tests report.
set -euo pipefail
results=${1:?upotreba: $0 REZULTATI.xml}
[ -f "$results" ] || { echo "Nema rezultata testova: $results" >&2; exit 1; }

awk '
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    status = $0; sub(/.*status="/, "", status); sub(/".*/, "", status)
    inside = 1; skipped = 0
    if (name ~ /^Backends\/StorageTest\./) {
      backend = name; sub(/^Backends\/StorageTest\.[^\/]*\//, "", backend); sub(/ .*/, "", backend)
      if (!(backend in cases)) order[++n] = backend
      cases[backend]++
      if (status == "run") passed[backend]++
      else if (status == "fail") failed[backend]++
      else notrun[backend]++
    }
  }
  inside && /^multi-user / { counts[++m] = $0 }
  /<\/testcase>/ { inside = 0 }
  END {
    print ""
    print "Storage suite per database:"
    for (i = 1; i <= n; i++) {
      b = order[i]
      printf "  %-12s %3d cases: %3d ran, %3d passed (%d failed; %d not run: database not configured)\n",
             b, cases[b], passed[b] + failed[b], passed[b], failed[b], notrun[b]
    }
    if (m) {
      print "Multi-user tests:"
      for (i = 1; i <= m; i++) print "  " counts[i]
    }
  }
' "$results"
