#!/bin/sh
# "make install" into a scratch DESTDIR: the installed door runs, its manual page renders
# without a warning, and "make uninstall" takes away exactly what was installed.
#   sh tests/e2e/install_test.sh BUILD
set -eu
build=${1:-build}
dest=$(mktemp -d /tmp/zendaro-install-XXXXXX)
trap 'rm -rf "$dest"' EXIT
prefix=/usr/local
root=$dest$prefix
fail() { echo "install test: $*" >&2; exit 1; }

# Something of somebody else's in a shared directory: uninstall must leave it alone.
mkdir -p "$root/bin"
echo other > "$root/bin/other-program"

make -s --no-print-directory install DESTDIR="$dest" PREFIX="$prefix" BUILD="$build" >/dev/null
for f in bin/zendaro share/man/man6/zendaro.6 share/doc/zendaro/SYSOP.md \
         share/zendaro/sample/ZENDARO share/zendaro/sample/ZENDARO.INI \
         share/zendaro/sample/ZENDARO.INS share/zendaro/sample/make-drop-file.sh; do
  [ -f "$root/$f" ] || fail "$f was not installed"
done
[ -x "$root/bin/zendaro" ] || fail "the installed door is not executable"
[ -x "$root/share/zendaro/sample/make-drop-file.sh" ] || fail "make-drop-file.sh not executable"

version=$(cd "$dest" && "$root/bin/zendaro" --version)
[ "$version" = "Zendaro 1.0" ] || fail "installed --version printed '$version'"

page=$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings=all,mac -l \
         "$root/share/man/man6/zendaro.6" 2>"$dest/man-warnings")
[ ! -s "$dest/man-warnings" ] || fail "man warns: $(cat "$dest/man-warnings")"
for heading in NAME SYNOPSIS DESCRIPTION FILES SETTINGS SIGNALS "EXIT STATUS" EXAMPLES; do
  printf '%s\n' "$page" | grep -q "^$heading\$" || fail "the page has no $heading section"
done

make -s --no-print-directory uninstall DESTDIR="$dest" PREFIX="$prefix" >/dev/null
left=$(cd "$dest" && find . ! -type d ! -name man-warnings | sort)
[ "$left" = "./usr/local/bin/other-program" ] || fail "uninstall left or took: $left"
for d in share/zendaro share/doc/zendaro; do
  [ ! -e "$root/$d" ] || fail "uninstall left $d"
done
echo "install test: installed, ran --version, rendered the page, uninstalled"
