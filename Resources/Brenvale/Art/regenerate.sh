#!/usr/bin/env bash
# Writes every generated picture again from the script beside it: the hunting animals and scenery, the trail
# map (with the map's dot lists in Map.r), the rivers' landmark picture, the raft run's banks and water, the
# crossing's frames (with the legends' oxen), and the sounds (Sounds/make-sounds.py). Run it (or
# `cmake --build build --target art`) after changing one of the scripts.
# With --check it writes them into a copy of Resources/Brenvale instead, and fails, naming the files, when a
# committed file is not what its script writes.
set -euo pipefail
art="$(cd "$(dirname "$0")" && pwd)"

generate() {
  python3 "$1/Hunt/animals.py"
  python3 "$1/Hunt/scenery.py"
  bash "$1/Travel/build-art.sh"
  python3 "$1/Travel/landmarks/river.py"
  python3 "$1/Raft/make-bank.py"
  python3 "$1/River/river.py"
  python3 "$1/../Sounds/make-sounds.py"
}

if [ "${1:-}" = --check ]; then
  copy="$(mktemp -d)"
  trap 'rm -rf "$copy"' EXIT
  cp -a "$art/.." "$copy/Brenvale"
  generate "$copy/Brenvale/Art" >/dev/null
  if ! diff -rq "$art/.." "$copy/Brenvale"; then
    echo "regenerate.sh: the files above differ from what their scripts write; run Art/regenerate.sh and commit"
    exit 1
  fi
  echo "regenerate.sh: every generated file is as its script writes it"
else
  generate "$art"
fi
