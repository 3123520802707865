#!/usr/bin/env bash
# Runs the demo headless with the end-to-end script and compares its screenshot, menu listing and output
# with the expected files in Tests/EndToEnd/. Usage: scripts/e2e.sh <build-dir>
# With BV_E2E_UPDATE=1 the expected files are replaced by this run's instead. Where xvfb-run exists, the
# same script then drives the demo in a GTK window on a virtual display, which must give the same files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/e2e.sh <build-dir>}" && pwd)"
expected="$root/Tests/EndToEnd"
demo="$build/Tools/Demo/bvdemo"
compare="$build/Tools/PngCompare/bvpngcmp"
cmake --build "$build" --target bvdemo bvpngcmp >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/data"
status=0
BV_HEADLESS= BV_SCRIPT="$expected/demo.script" BV_OUT="$out" BV_DATA="$out/data" BV_MUTE=1 \
  timeout 60 "$demo" >"$out/stdout.txt" 2>"$out/stderr.txt" || status=$?
if [ "$status" -ne 0 ]; then
  echo "e2e: the demo ended with status $status"; cat "$out/stderr.txt"; exit 1
fi

if [ "${BV_E2E_UPDATE:-}" = 1 ]; then
  cp "$out/demo.png" "$expected/demo-expected.png"
  cp "$out/menus.txt" "$expected/demo-menus.txt"
  cp "$out/stdout.txt" "$expected/demo-stdout.txt"
  echo "e2e: expected files updated in $expected"
  exit 0
fi

check() { # <run name> <folder>
  local dir="$2" failed=0
  [ -f "$dir/demo.png" ] || { echo "e2e ($1): no screenshot written"; return 1; }
  "$compare" "$dir/demo.png" "$expected/demo-expected.png" || failed=1
  diff -u "$expected/demo-menus.txt" "$dir/menus.txt" || { echo "e2e ($1): the menu listing differs"; failed=1; }
  diff -u "$expected/demo-stdout.txt" "$dir/stdout.txt" || { echo "e2e ($1): the script's output differs"; failed=1; }
  if [ "$failed" -ne 0 ]; then
    cp "$dir/demo.png" "$build/e2e-demo-$1.png" && echo "e2e ($1): this run's screenshot is in $build/e2e-demo-$1.png"
  fi
  return "$failed"
}

failed=0
check headless "$out" || failed=1
if command -v xvfb-run >/dev/null; then
  win="$out/windowed"
  mkdir -p "$win/data"
  status=0
  env -u BV_HEADLESS BV_SCRIPT="$expected/demo.script" BV_OUT="$win" BV_DATA="$win/data" BV_MUTE=1 \
    timeout 60 xvfb-run -a "$demo" >"$win/stdout.txt" 2>"$win/stderr.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "e2e: the demo in a window ended with status $status"; cat "$win/stderr.txt"; failed=1
  else
    check windowed "$win" || failed=1
  fi
else
  echo "e2e: no xvfb-run, so the run in a window is skipped"
fi
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "e2e: demo screenshot, menu listing and output match"
exit 0
