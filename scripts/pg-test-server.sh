#!/usr/bin/env bash
# A private PostgreSQL server for the tests: a new cluster in a temporary folder, reached only
# through a local socket in that folder (no network address), with a password made for this run.
#
#   eval "$(scripts/pg-test-server.sh start)"   starts it and sets KNJIGE_TEST_PG (the ODBC
#                                               connection string), KNJIGE_TEST_PG_PASSWORD,
#                                               KNJIGE_TEST_PG_DIR and ODBCSYSINI (the driver
#                                               manager's settings for the run)
#   scripts/pg-test-server.sh stop "$KNJIGE_TEST_PG_DIR"   stops it and removes the folder
#
# Run as root, the server runs as the system user of the PostgreSQL packages ("postgres").
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL nije instaliran (paket postgresql); pokrenite scripts/install-deps.sh." >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
  local dir=$1
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 ||
      as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

start() {
  local dir password port=5432
  dir=$(mktemp -d "${TMPDIR:-/tmp}/knjige-pg.XXXXXX")
  trap 'stop "$dir"' ERR
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  (umask 077; printf '%s\n' "$password" >"$dir/pw")
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pw"
  as_server "$bindir/initdb" -D "$dir/data" -U knjige --pwfile="$dir/pw" -A scram-sha-256 -E UTF8 \
    --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; false; }
  rm -f "$dir/pw"
  # Test data only: durability is traded for speed; connections through the folder's socket only.
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=$port -c max_connections=300 \
        -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c lc_messages=C" \
    start >/dev/null || { cat "$dir/server.log" >&2; false; }
  PGPASSWORD=$password "$bindir/psql" -X -q -h "$dir" -p $port -U knjige -d postgres \
    -c "CREATE DATABASE knjige_test" >/dev/null
  # The driver manager's settings for the run: a copy of the system's whose PostgreSQL driver
  # entries do not ask for a log file of every process in the temporary folder (Debian's do).
  local sys drivers
  sys=$(odbcinst -j 2>/dev/null | sed -n 's/^SYSTEM DATA SOURCES\.*: \(.*\)\/odbc\.ini$/\1/p')
  drivers=$(odbcinst -j 2>/dev/null | sed -n 's/^DRIVERS\.*: //p')
  mkdir -p "$dir/odbc"
  if [ -f "$drivers" ]; then
    sed 's/^\([[:space:]]*CommLog[[:space:]]*=\).*/\10/' "$drivers" >"$dir/odbc/odbcinst.ini"
  else
    # An ODBCSYSINI left over from a server stopped before points at a folder that is gone.
    echo "upozorenje: nema podešavanja ODBC upravljača ($drivers); veze preko ODBC-a neće raditi" >&2
  fi
  [ -n "$sys" ] && [ -f "$sys/odbc.ini" ] && cp "$sys/odbc.ini" "$dir/odbc/odbc.ini"
  trap - ERR
  printf "export ODBCSYSINI='%s'\n" "$dir/odbc"
  printf "export KNJIGE_TEST_PG_DIR='%s'\n" "$dir"
  printf "export KNJIGE_TEST_PG='Driver=PostgreSQL ANSI;Servername=%s;Port=%s;Database=knjige_test;Username=knjige'\n" \
    "$dir" "$port"
  printf "export KNJIGE_TEST_PG_PASSWORD='%s'\n" "$password"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) echo "upotreba: $0 start | stop FASCIKLA" >&2; exit 2 ;;
esac
