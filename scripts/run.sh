#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: in a GTK window when a display is there (DISPLAY or
# WAYLAND_DISPLAY), else headless with a short script that takes a screenshot and the menu listing
# (BV_HEADLESS=1 asks for that run anyway).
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
cmake --build "$build" --parallel "$(nproc)" --target brenvale
out="$root/out/game"
# The game makes its data folder itself, private to the player (0700).
mkdir -p "$out"
if [ -z "${BV_HEADLESS+set}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "The Brenvale runs in a window; its files go to $out/data. Quit with Ctrl-Q or the window's close box."
  BV_DATA="$out/data" exec "$build/brenvale"
fi
cat >"$out/run.script" <<'SCRIPT'
wait 1
shot game.png
menudump menus.txt
quit
SCRIPT
BV_HEADLESS=1 BV_SCRIPT="$out/run.script" BV_OUT="$out" BV_DATA="$out/data" BV_MUTE=1 "$build/brenvale"
echo "The Brenvale ran headless with $out/run.script."
echo "Screenshot: $out/game.png"
echo "Menu listing: $out/menus.txt"
