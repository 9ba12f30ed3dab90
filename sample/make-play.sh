#!/bin/sh
# Builds a scratch door directory from the samples and starts a local visit in this terminal.
set -e
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$2
mkdir -p "$dir"
cd "$dir"
"$binary" PCBOARD.SYS
