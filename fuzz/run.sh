#!/bin/sh
# Runs every fuzz target for SECONDS seconds each on a scratch copy of its seed corpus
# (fuzz/corpus/NAME), after replaying the inputs that once crashed it (fuzz/regressions/NAME).
# Prints the executions and the corpus size reached per target; fails on any crash, leak,
# sanitizer report or time-out, keeping the input under BUILD/crashes/.
#   sh fuzz/run.sh BUILD SECONDS
set -u
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
status=0
mkdir -p "$build/crashes"
for target in "$build"/fuzz_*; do
  case $target in *.log) continue ;; esac
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  scratch=$(mktemp -d)
  cp "$here/corpus/$name"/* "$scratch"/ 2>/dev/null
  if [ -d "$here/regressions/$name" ] && [ -n "$(ls "$here/regressions/$name")" ]; then
    if ! "$target" -runs=0 "$here/regressions/$name"/* >"$build/fuzz_$name.regressions.log" 2>&1; then
      echo "fuzz $name: a regression input fails again (see $build/fuzz_$name.regressions.log)"
      status=1
    fi
  fi
  if "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/crashes/$name-" "$scratch" >"$build/fuzz_$name.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz_$name.log")
    echo "fuzz $name: $runs executions, corpus $(ls "$scratch" | wc -l) inputs ($(ls "$here/corpus/$name" | wc -l) seeds)"
  else
    echo "fuzz $name: FAILED (see $build/fuzz_$name.log; input under $build/crashes/)"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
