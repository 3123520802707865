#!/usr/bin/env bash
# Writes a filmstrip sheet of each action scene, at 1x and 2x, into OUT (filmstrip.sh GAME PNGTOOL OUT): the
# game runs headless under each scene's script here (the raft run, a crossing with a mishap, a hunt), over
# the saved journey its end-to-end run starts from, and the PNG tool (bvpngcmp --strip) lays out the frames
# it shoots.
# The runs play on script time, so the sheets are the same every time and can be compared like shots.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
strip_tool="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
out="$3"
runs="$here/../../Tests/EndToEnd/game"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# scene, saved journey, the scene's rectangle in the window (left top width height)
strip() {
  local scene=$1 journey=$2
  shift 2
  local dir="$work/$scene"
  mkdir -p "$dir/data"
  cp -a "$runs/$journey.data/." "$dir/data/"
  BV_HEADLESS=1 BV_MUTE=1 BV_DATE=2026-04-01 BV_SCRIPT="$here/$scene.script" BV_OUT="$dir" BV_DATA="$dir/data" \
    "$game" >"$dir/stdout.txt" 2>"$dir/stderr.txt" || { cat "$dir/stderr.txt" >&2; return 1; }
  local frames=("$dir"/frame-*.png)
  [ -e "${frames[0]}" ] || { echo "filmstrip.sh: the $scene run shot no frames" >&2; return 1; }
  "$strip_tool" --strip "$out/$scene.png" 1 "$@" "${frames[@]}"
  "$strip_tool" --strip "$out/$scene-2x.png" 2 "$@" "${frames[@]}"
}

strip raft raft-run 9 9 494 304 &
strip crossing river-ford 64 9 262 155 &
strip hunt hunt-trail 9 9 494 304 &
status=0
for job in $(jobs -p); do wait "$job" || status=1; done
exit $status
