#!/bin/sh
# Sets up a scratch door directory from the samples and starts a local visit in this terminal.
#   sh sample/make-play.sh BINARY DIR
# The configuration, settings and instructions are copied when missing (edit them in DIR to try
# other settings); the drop file is made fresh for every play; the player file, the game log and
# the bulletins stay from play to play. ZENDARO_CALLER="FIRST LAST" plays as someone else.
set -e
samples=$(cd "$(dirname "$0")" && pwd)
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=${2:-play}

if [ ! -x "$binary" ]; then
  echo "make-play: $binary has not been built" >&2
  exit 1
fi
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "make-play: a local visit needs a terminal" >&2
  exit 1
fi

mkdir -p "$dir"
for f in ZENDARO ZENDARO.INI ZENDARO.INS; do
  [ -e "$dir/$f" ] || cp "$samples/$f" "$dir/$f"
done
set -f  # the caller's name is split into words, never globbed
sh "$samples/make-drop-file.sh" "$dir/PCBOARD.SYS" ${ZENDARO_CALLER:-SAMPLE PLAYER}

cd "$dir"
exec "$binary" PCBOARD.SYS
