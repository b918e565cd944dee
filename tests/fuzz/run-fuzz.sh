#!/bin/sh
# Runs every fuzz target of the clang build in BUILD (default build-fuzz) at
# once, each for FUZZ_SECONDS seconds (default 60) or, when FUZZ_RUNS is not
# 0, for that many executions. Each target starts from the committed seeds
# and keeps what it finds new in BUILD/corpus/<target>; a crash input goes to
# BUILD/findings/. Prints one line per target (executions, rate, result) and
# exits non-zero when any target found something.
set -u
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-0}
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/findings" "$build/logs"
# Absolute, since a target may change its working directory.
build=$(cd "$build" && pwd)
limit="-max_total_time=$seconds"
[ "$runs" != 0 ] && limit="-runs=$runs"

pids=""
for bin in "$build"/tests/*_fuzz; do
  name=$(basename "$bin" _fuzz)
  mkdir -p "$build/corpus/$name"
  # Only the target's own options: libFuzzer's per-target dictionary-free run,
  # inputs up to 4 KiB (the text file target needs room for long lines).
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$bin" $limit -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" \
    "$build/corpus/$name" "$src/corpus/$name" >"$build/logs/$name.log" 2>&1 &
  pids="$pids $!"
done

status=0
for pid in $pids; do
  wait "$pid" || status=1
done

for bin in "$build"/tests/*_fuzz; do
  name=$(basename "$bin" _fuzz)
  log="$build/logs/$name.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if grep -q 'ERROR: libFuzzer\|SUMMARY: \|check failed' "$log"; then
    result="FINDING (see $log)"
  else
    result="no finding"
  fi
  printf '%-12s %12s executions %9s/s  %s\n' "$name" "${execs:-?}" "${rate:-?}" "$result"
done
exit $status
