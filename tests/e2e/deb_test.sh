#!/bin/sh
# The Debian package as a SysOp meets it: lintian finds no error and no warning, dpkg -i
# installs it, the installed door answers --version and lists a scratch door directory's
# player file, and dpkg -r takes away every file it brought.
#   sh tests/e2e/deb_test.sh DEB_DIR
set -eu
dir=${1:-build/deb}
fail() { echo "deb test: $*" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi

deb=$(ls "$dir"/zendaro_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no zendaro_*.deb in $dir (make deb)"
case $(basename "$deb") in
  zendaro_*-1_"$(dpkg --print-architecture)".deb) ;;
  *) fail "unexpected package name $(basename "$deb")" ;;
esac

# Errors and warnings fail; the informational tags are shown for the record. The debug
# symbols' package is looked at beside the package it belongs to.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" \
  "$dir"/zendaro-dbgsym_*.deb || fail "lintian found errors or warnings"

# What the package holds: the stripped door, the manual page, the guide and the sample.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/zendaro ./usr/share/man/man6/zendaro.6.gz ./usr/share/doc/zendaro/SYSOP.md \
         ./usr/share/doc/zendaro/copyright ./usr/share/zendaro/sample/ZENDARO \
         ./usr/share/zendaro/sample/ZENDARO.INI ./usr/share/zendaro/sample/ZENDARO.INS \
         ./usr/share/zendaro/sample/make-drop-file.sh; do
  printf '%s\n' "$contents" | grep -qx "$f" || fail "the package lacks $f"
done
scratch=$(mktemp -d /tmp/zendaro-deb-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/unpacked"
file -b "$scratch/unpacked/usr/bin/zendaro" | grep -q ', stripped' || fail "the door is not stripped"

if dpkg-query -W -f='${Status}' zendaro 2>/dev/null | grep -q ' installed$'; then
  fail "a zendaro package is installed already; remove it before this test"
fi
$SUDO dpkg -i "$deb" >/dev/null
files=$(dpkg -L zendaro)
trap 'rm -rf "$scratch"; $SUDO dpkg -r zendaro >/dev/null 2>&1 || true' EXIT

version=$(cd "$scratch" && /usr/bin/zendaro --version)
[ "$version" = "Zendaro 1.0" ] || fail "installed --version printed '$version'"

# A door directory from the installed sample with two players: ANN LEE $100 and BOB RAY $-60
# (36-byte records: two names of 15, the balance as a little-endian single, stop total, flag).
door="$scratch/door"
mkdir "$door"
cp /usr/share/zendaro/sample/ZENDARO* "$door/"
record() { printf '%-15s%-15s' "$1" "$2"; printf "$3"; printf '5y'; }
{ record ANN LEE '\000\000\310\102'; record BOB RAY '\000\000\160\302'; } > "$door/ZENUSERS"
listing=$(cd "$door" && /usr/bin/zendaro --players)
printf '%s\n' "$listing" | grep -q 'ANN LEE.* 100 ' || fail "the listing lacks ANN LEE: $listing"
printf '%s\n' "$listing" | grep -q 'BOB RAY.*-60 ' || fail "the listing lacks BOB RAY: $listing"
printf '%s\n' "$listing" | grep -qx '2 players in ZENUSERS' || fail "the listing's count: $listing"

$SUDO dpkg -r zendaro >/dev/null
trap 'rm -rf "$scratch"' EXIT
status=$(dpkg-query -W -f='${Status}' zendaro 2>/dev/null || true)
case $status in
  ""|*not-installed) ;;
  *) fail "after dpkg -r the package is '$status'" ;;
esac
left=""
for f in $files; do
  [ -d "$f" ] && continue
  [ -e "$f" ] || [ -L "$f" ] && left="$left $f"
done
[ -z "$left" ] || fail "dpkg -r left:$left"
for d in /usr/share/zendaro /usr/share/doc/zendaro; do
  [ ! -e "$d" ] || fail "dpkg -r left $d"
done
echo "deb test: lintian clean, installed, ran --version and --players, removed leaving nothing"
