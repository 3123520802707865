#!/usr/bin/env bash
# Runs every benchmark of a build; one whose ratio is over its limit is run once more (the machines are
# noisy), and fails only when it is over again. Usage: bench/run.sh <build-dir> [benchmark...]
# BV_BENCH_MIN_TIME, when set, is the least time in seconds each Google Benchmark repetition runs for
# (CI passes a short one; the library's own is half a second).
set -euo pipefail
build="$(cd "${1:?usage: bench/run.sh <build-dir> [benchmark...]}" && pwd)"
shift
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in "$(dirname "$0")"/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
failed=()
for name in "${names[@]}"; do
  program="$build/bench/$name"
  if [ ! -x "$program" ]; then echo "bench: $name was not built"; failed+=("$name"); continue; fi
  args=()
  if [ -n "${BV_BENCH_MIN_TIME:-}" ] && [ "$name" != WindowBench ]; then args+=("--benchmark_min_time=$BV_BENCH_MIN_TIME"); fi
  echo "-- $name"
  if "$program" "${args[@]}"; then continue; fi
  echo "-- $name: over its limit; once more"
  "$program" "${args[@]}" || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: over their limits twice: ${failed[*]}"
  exit 1
fi
echo "bench: ${#names[@]} benchmarks within their limits"
