#!/usr/bin/env bash
# Builds the Debian package, checks that apt can satisfy what it depends on, installs it into a
# throw-away root with dpkg and runs the installed program from an unrelated folder: its help, the
# demo books in the user's work folder, a printed report. Everything it makes is removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deb=$("$here/scripts/package.sh" | tail -n 1)
echo "paket: $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "GREŠKA: $*" >&2
  exit 1
}

# What the package says of itself.
control=$(dpkg-deb --field "$deb")
for field in "Package: knjige" "Depends:" "fonts-liberation2" "libqt6widgets6" "libqrencode4" "libsqlite3-0"; do
  grep -q "$field" <<<"$control" || fail "u opisu paketa nema „$field“"
done
# Debian's own checks: lintian finds no error and no warning, the desktop entry and the AppStream
# description are valid, and every binary carries Debian's hardening.
echo "== lintian =="
lintian --fail-on error,warning --display-level ">=warning" "$deb" || fail "lintian javlja greške ili upozorenja"
echo "lintian: bez grešaka i upozorenja"
echo "== desktop-file-validate =="
desktop-file-validate "$here/packaging/knjige.desktop" || fail "prečica nije ispravna"
echo "desktop-file-validate: ispravno"
if command -v appstreamcli >/dev/null; then
  echo "== appstreamcli validate =="
  appstreamcli validate --no-net --explain "$here/packaging/example.knjige.Knjige.metainfo.xml" || fail "opis za prodavnice programa nije ispravan"
fi
echo "== hardening-check =="
unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked"
# Every binary is position-independent, stack-protected, with read-only relocations and immediate
# binding. Debian 12's dpkg-buildflags gives no control-flow protection, so that check is left out;
# fortified functions are asked of the libraries whose copying has sizes the compiler knows (in the
# others libstdc++'s copies have none, so hardening-check finds only unprotected calls although
# they were built with the same _FORTIFY_SOURCE).
binaries=$(find "$unpacked/usr" -type f \( -name knjige -o -name '*.so' \) | sort)
# shellcheck disable=SC2086
hardening-check --nocfprotection --nofortify --quiet $binaries || fail "neki program nije izgrađen sa Debianovom zaštitom"
for lib in libknjframework libdormat libknjhost libknjqt libtolvex libpavren; do
  hardening-check --nocfprotection "$(grep "/$lib.so$" <<<"$binaries")" | grep -q 'Fortify Source functions: yes' ||
    fail "$lib.so nije izgrađen sa zaštićenim funkcijama (_FORTIFY_SOURCE)"
done
hardening-check --nocfprotection $binaries | grep -E '^/|: (yes|no|unknown)' | sed "s|$unpacked||" | grep -v 'ignored' || true
echo "hardening-check: $(wc -l <<<"$binaries") datoteka, sve zaštićene"

# apt finds everything the package depends on (simulated: nothing is installed on this machine).
apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; fail "apt ne može da zadovolji zavisnosti paketa"; }

# A root of its own: dpkg's database there knows no other package, so dependencies are the
# machine's (checked above), not the root's.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root -i "$deb" \
  >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg nije instalirao paket"; }
[ -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post|pre')" ] || fail "paket ima skripte održavanja"
libs=$(dpkg-deb --contents "$deb" | grep -o '\./usr/lib/[^ ]*/knjige/$' | sed 's|^\./||') || fail "paket nema svoju fasciklu biblioteka"
for f in usr/bin/knjige "$libs"libtolvex.so "$libs"libpavren.so "$libs"libknjqt.so "$libs"libknjdesktop.so "$libs"libknjhost.so \
         usr/share/knjige/statutory-rates-demo.csv usr/share/knjige/qt_sr_Latn.qm usr/share/applications/knjige.desktop \
         usr/share/icons/hicolor/scalable/apps/knjige.svg usr/share/man/man1/knjige.1.gz usr/share/doc/knjige/copyright \
         usr/share/doc/knjige/changelog.gz usr/share/metainfo/example.knjige.Knjige.metainfo.xml; do
  [ -e "$root/$f" ] || fail "paket nije instalirao $f"
done
grep -q '^Categories=Office;Finance;' "$root/usr/share/applications/knjige.desktop" || fail "prečica nije u meniju Office/Finance"
zcat "$root/usr/share/man/man1/knjige.1.gz" | grep -q '^\.TH KNJIGE 1' || fail "uputstvo nije stranica priručnika"
# The installed program takes its libraries from its own root, none from the build tree.
if ldd "$root/usr/bin/knjige" | grep -E "not found|$here/build"; then fail "program ne nalazi svoje biblioteke u paketu"; fi

# Run as a user would, from a folder of their own, without a display.
user="$scratch/korisnik"
mkdir -p "$user/home" "$user/radna"
run() { (cd "$user/radna" && env -i PATH=/usr/bin:/bin HOME="$user/home" LANG=C.UTF-8 TZ=Europe/Belgrade "$root/usr/bin/knjige" "$@"); }
run --help | grep -q '^  knjige rates' || fail "knjige --help ne navodi komande"
[ "$(run --version)" = "knjige $(dpkg-deb --field "$deb" Version)" ] || fail "knjige --version ne ispisuje verziju paketa"
run demo >"$scratch/demo.log" || { cat "$scratch/demo.log"; fail "knjige demo nije uspeo"; }
# The demo's rates hold every row of the installed table of statutory rates (and the demo's own).
rates=$(grep -v '^#' "$root/usr/share/knjige/statutory-rates-demo.csv" | tail -n +2 | grep -c .)
kstope=$(sed -n 's/^KSTOPE  *\([0-9][0-9]*\)$/\1/p' "$scratch/demo.log")
[ -n "$kstope" ] && [ "$kstope" -ge "$rates" ] || { cat "$scratch/demo.log"; fail "demo knjige nemaju zakonske stope"; }
[ -f "$user/home/.local/share/knjige/knjige.db" ] || fail "demo knjige nisu u radnoj fascikli korisnika"
run print IspisVirmanav --series 1 --pdf nalozi.pdf >/dev/null || fail "knjige print nije upisao izveštaj"
[ -s "$user/radna/nalozi.pdf" ] || fail "izveštaj nije u fascikli iz koje je program pokrenut"
run >"$scratch/pregled.log" 2>&1 || fail "knjige bez prikaza nije ispisao pregled knjiga"
echo "paket je instaliran u privremeni koren i radi: $(dpkg-deb --field "$deb" Version)"
