#!/usr/bin/env bash
# Sets everything up on a fresh machine, builds and starts the program on its embedded database.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$here"
exec "$here/build/bin/knjige" "$@"
