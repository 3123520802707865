#!/usr/bin/env bash
# Runs the demo headless with the end-to-end script and compares its screenshot, menu listing and output
# with the expected files in Tests/EndToEnd/. Usage: scripts/e2e.sh <build-dir>
# With BV_E2E_UPDATE=1 the expected files are replaced by this run's instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/e2e.sh <build-dir>}" && pwd)"
expected="$root/Tests/EndToEnd"
demo="$build/Tools/Demo/bvdemo"
compare="$build/Tools/Demo/bvpngcmp"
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

failed=0
[ -f "$out/demo.png" ] || { echo "e2e: no screenshot written"; failed=1; }
[ -f "$out/demo.png" ] && { "$compare" "$out/demo.png" "$expected/demo-expected.png" || failed=1; }
diff -u "$expected/demo-menus.txt" "$out/menus.txt" || { echo "e2e: the menu listing differs"; failed=1; }
diff -u "$expected/demo-stdout.txt" "$out/stdout.txt" || { echo "e2e: the script's output differs"; failed=1; }
if [ "$failed" -ne 0 ]; then
  cp "$out/demo.png" "$build/e2e-demo.png" 2>/dev/null && echo "e2e: this run's screenshot is in $build/e2e-demo.png"
  exit 1
fi
echo "e2e: demo screenshot, menu listing and output match"
