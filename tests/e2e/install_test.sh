#!/bin/sh
# "make install" into a scratch DESTDIR: the installed door runs stripped, its manual page
# renders without a warning and names the guide where it was installed, and "make uninstall"
# takes away exactly what was installed, the directories install made among it.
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

! readelf --sections "$root/bin/zendaro" | grep -q '\.symtab' || fail "the door is not stripped"

version=$(cd "$dest" && "$root/bin/zendaro" --version)
[ "$version" = "Zendaro 1.0" ] || fail "installed --version printed '$version'"

page=$(LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings=all,mac -l \
         "$root/share/man/man6/zendaro.6" 2>"$dest/man-warnings")
[ ! -s "$dest/man-warnings" ] || fail "man warns: $(cat "$dest/man-warnings")"
for heading in NAME SYNOPSIS DESCRIPTION FILES SETTINGS SIGNALS "EXIT STATUS" EXAMPLES; do
  printf '%s\n' "$page" | grep -q "^$heading\$" || fail "the page has no $heading section"
done
! grep -q PREFIX "$root/share/man/man6/zendaro.6" || fail "the page names PREFIX literally"
printf '%s\n' "$page" | grep -q "$prefix/share/doc/zendaro/SYSOP.md" ||
  fail "the page does not name $prefix/share/doc/zendaro/SYSOP.md"

# A second install over the first changes nothing of what uninstall will take.
make -s --no-print-directory install DESTDIR="$dest" PREFIX="$prefix" BUILD="$build" >/dev/null

make -s --no-print-directory uninstall DESTDIR="$dest" PREFIX="$prefix" >/dev/null
left=$(cd "$dest" && find . ! -type d ! -name man-warnings | sort)
[ "$left" = "./usr/local/bin/other-program" ] || fail "uninstall left or took: $left"
# Only the directories that were there before install stay: bin, made above, and what
# leads to it.
dirs=$(cd "$dest" && find . -type d | sort | tr '\n' ' ')
[ "$dirs" = ". ./usr ./usr/local ./usr/local/bin " ] || fail "uninstall left directories: $dirs"
echo "install test: installed, ran --version, rendered the page, uninstalled"
