#!/usr/bin/env bash
# Runs the game headless with Tests/EndToEnd/game.script, which quits through the File menu, and compares
# its first screen and menu listing with the expected files. Usage: scripts/game-e2e.sh <build-dir>
# With BV_E2E_UPDATE=1 the expected files are replaced by this run's instead. Where xvfb-run exists, the
# same script then drives the game in a GTK window on a virtual display, which must give the same files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/game-e2e.sh <build-dir>}" && pwd)"
expected="$root/Tests/EndToEnd"
game="$build/brenvale"
compare="$build/Tools/Demo/bvpngcmp"
cmake --build "$build" --target brenvale bvpngcmp >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() { # <folder> <env...>: the game must quit by itself, well before the timeout
  local dir="$1"; shift
  mkdir -p "$dir/data"
  local status=0
  env "$@" BV_SCRIPT="$expected/game.script" BV_OUT="$dir" BV_DATA="$dir/data" BV_MUTE=1 \
    timeout 30 "${launcher[@]}" "$game" >"$dir/stdout.txt" 2>"$dir/stderr.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "game-e2e: the game ended with status $status"; cat "$dir/stderr.txt"; return 1
  fi
}

check() { # <run name> <folder>
  local dir="$2" failed=0
  [ -f "$dir/game.png" ] || { echo "game-e2e ($1): no screenshot written"; return 1; }
  "$compare" "$dir/game.png" "$expected/game-expected.png" || failed=1
  diff -u "$expected/game-menus.txt" "$dir/game-menus.txt" || { echo "game-e2e ($1): the menu listing differs"; failed=1; }
  if [ "$failed" -ne 0 ]; then
    cp "$dir/game.png" "$build/game-e2e-$1.png" && echo "game-e2e ($1): this run's screenshot is in $build/game-e2e-$1.png"
  fi
  return "$failed"
}

launcher=()
run "$out" BV_HEADLESS=1
if [ "${BV_E2E_UPDATE:-}" = 1 ]; then
  cp "$out/game.png" "$expected/game-expected.png"
  cp "$out/game-menus.txt" "$expected/game-menus.txt"
  echo "game-e2e: expected files updated in $expected"
  exit 0
fi
failed=0
check headless "$out" || failed=1
if command -v xvfb-run >/dev/null; then
  launcher=(xvfb-run -a)
  if run "$out/windowed" -u BV_HEADLESS; then check windowed "$out/windowed" || failed=1; else failed=1; fi
else
  echo "game-e2e: no xvfb-run, so the run in a window is skipped"
fi
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "game-e2e: the game started, showed its screen and menus, and quit"
exit 0
