#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the program need.
# Works as root or through sudo; does nothing when every package is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsqlite3-dev sqlite3 unixodbc-dev odbcinst libsqliteodbc tdsodbc
  postgresql odbc-postgresql libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils fonts-liberation2
  libqrencode-dev zbar-tools
  dpkg-dev file lintian desktop-file-utils devscripts appstream
  libxlsxwriter-dev python3-openpyxl
  qt6-base-dev qt6-l10n-tools qt6-translations-l10n xvfb xauth
  qt6-virtualkeyboard-plugin qml6-module-qtquick qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtqml-workerscript qml6-module-qt-labs-folderlistmodel
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "Nedostaju paketi (${missing[*]}), a za instalaciju su potrebna administratorska prava (root ili sudo)." >&2
  exit 1
fi

echo "Instaliram: ${missing[*]}"
# The tests need only PostgreSQL's programs and start a private server of their own: the default
# server that the packages would make and start on a new machine is not made.
if [[ " ${missing[*]} " == *" postgresql "* ]] && [ ! -d /etc/postgresql-common ]; then
  "${run[@]}" mkdir -p /etc/postgresql-common/createcluster.d
  echo "create_main_cluster = false" | "${run[@]}" tee /etc/postgresql-common/createcluster.d/knjige-tests.conf >/dev/null
fi
"${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
