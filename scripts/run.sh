#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program. Until the game exists that is the demo: in a
# GTK window when a display is there (DISPLAY or WAYLAND_DISPLAY), else headless with a short script that
# clicks, types, chooses a menu item and takes a screenshot (BV_HEADLESS=1 asks for that run anyway).
# With arguments it lists the given resource files instead (the resource listing tool).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" --parallel "$(nproc)" --target rsrclist
  exec "$build/Tools/ResourceList/rsrclist" "$@"
fi
cmake --build "$build" --parallel "$(nproc)" --target bvdemo
out="$root/out/demo"
mkdir -p "$out/data"
if [ -z "${BV_HEADLESS+set}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "The demo runs in a window; its files go to $out/data. Quit with Ctrl-Q or the window's close box."
  BV_DATA="$out/data" exec "$build/Tools/Demo/bvdemo"
fi
cat >"$out/run.script" <<'SCRIPT'
wait 0.5
click 300 260
type Hi
key cmd-g
menu 130 1
shot demo.png
menudump menus.txt
quit
SCRIPT
BV_HEADLESS=1 BV_SCRIPT="$out/run.script" BV_OUT="$out" BV_DATA="$out/data" BV_MUTE=1 "$build/Tools/Demo/bvdemo"
echo "The demo ran headless with $out/run.script."
echo "Screenshot: $out/demo.png"
echo "Menu listing: $out/menus.txt"
