#!/usr/bin/env bash
# Runs the game's scripted end-to-end runs and checks what each one wrote. Usage:
#   scripts/game-e2e.sh <build-dir> [run...]
# Each run is Tests/EndToEnd/game/<run>.script; its expected files are in Tests/EndToEnd/game/<run>/.
# The headless runs play on script time: the game's clock moves only while the game waits, as far as the
# script's waits let it, so a run gives the same files on any machine at any load and takes well under
# a second of the machine's time for a minute of the game's. Every expected file must have been written
# by the run and match it exactly: a PNG must show the same picture, any other file must match to the
# byte; a run fails on its first difference. Every shot of the screen area must show the screen's outer
# frame. The game writes nothing on standard error unless <run>/stderr.txt says what. An executable
# <run>.check, when present, is run with the run's output folder as its argument and
# its exit status counts too. <run>.env holds extra environment lines (NAME=value).
# Every run starts with BV_DATE=2026-04-01 unless its .env says otherwise, and with a data folder that
# holds only the files of the folder <run>.data, when there is one (a saved game to open, say).
# With BV_E2E_UPDATE=1 the expected files are replaced by this run's instead, and for every picture that
# changed, the old one, the new one and their difference are laid side by side in
# <build-dir>/game-e2e-changes/<run>/: look at those before committing the new pictures.
# Where xvfb-run exists, the "start" run is driven in a GTK window on a virtual display as well, on the
# host's real clock: it must write the same files, the same listings and whole shots of the screen.
# CTest runs each run as a test of its own (game-e2e.<run>) with BV_E2E_BUILT=1: the build is done already,
# and several builds at once in one folder would trip over each other.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/game-e2e.sh <build-dir> [run...]}" && pwd)"
shift
runs_dir="$root/Tests/EndToEnd/game"
game="$build/brenvale"
compare="$build/Tools/PngCompare/bvpngcmp"
[ "${BV_E2E_BUILT:-}" = 1 ] || cmake --build "$build" --target brenvale bvpngcmp >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

runs=("$@")
if [ ${#runs[@]} -eq 0 ]; then
  for s in "$runs_dir"/*.script; do runs+=("$(basename "$s" .script)"); done
fi

# A run on script time that does not end within this many seconds has hung.
limit=60

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

play() { # <run> <folder> <launcher...>: the game must quit by itself, well before the time limit
  local name="$1" dir="$2"; shift 2
  mkdir -p "$dir/data"
  if [ -d "$runs_dir/$name.data" ]; then cp -a "$runs_dir/$name.data/." "$dir/data/"; fi
  local extra=(BV_DATE=2026-04-01)
  if [ -f "$runs_dir/$name.env" ]; then
    while IFS= read -r line; do
      case "$line" in ''|'#'*) ;; *) extra+=("$line") ;; esac
    done <"$runs_dir/$name.env"
  fi
  local status=0 start
  start="$(now_ms)"
  env "${extra[@]}" BV_SCRIPT="$runs_dir/$name.script" BV_OUT="$dir" BV_DATA="$dir/data" BV_MUTE=1 \
    timeout "$limit" "$@" "$game" >"$dir/stdout.txt" 2>"$dir/stderr.txt" || status=$?
  echo "$(( $(now_ms) - start ))" >"$dir.ms"
  if [ "$status" -ne 0 ]; then
    echo "game-e2e ($name): the game ended with status $status"; tail -n 20 "$dir/stderr.txt"; return 1
  fi
}

check() { # <run> <label> <folder> [real-time]: the first difference fails the run
  local name="$1" label="$2" dir="$3" real_time="${4:-}" failed=0 f base
  local expected="$runs_dir/$name"
  # A run that tells something on standard error says so with an expected stderr.txt, compared below.
  if [ -s "$dir/stderr.txt" ] && [ ! -f "$expected/stderr.txt" ]; then
    echo "game-e2e ($label): the game wrote to its error output:"; head -n 20 "$dir/stderr.txt"; failed=1
  fi
  for f in "$dir"/*.png; do
    [ "$failed" -eq 0 ] && [ -f "$f" ] || break
    "$compare" --frame "$f" || { echo "game-e2e ($label): $(basename "$f") lacks the screen's frame"; failed=1; }
  done
  if [ "$failed" -eq 0 ] && [ -d "$expected" ]; then
    for f in "$expected"/*; do
      [ -f "$f" ] || continue
      base="$(basename "$f")"
      if [ ! -f "$dir/$base" ]; then
        echo "game-e2e ($label): $base was not written"; failed=1; break
      fi
      case "$base" in
        # On the host's clock a shot of the animated title is taken at no fixed moment: it must be there
        # and whole (the frame, above), and the listings must match.
        *.png) [ -n "$real_time" ] && continue
          "$compare" "$dir/$base" "$f" || { echo "game-e2e ($label): $base differs"; failed=1; break; } ;;
        *) diff -u "$f" "$dir/$base" || { echo "game-e2e ($label): $base differs"; failed=1; break; } ;;
      esac
    done
  fi
  if [ "$failed" -eq 0 ] && [ -x "$runs_dir/$name.check" ]; then
    "$runs_dir/$name.check" "$dir" || { echo "game-e2e ($label): its check failed"; failed=1; }
  fi
  if [ "$failed" -ne 0 ]; then
    mkdir -p "$build/game-e2e/$label"
    cp "$dir"/*.png "$dir"/*.txt "$build/game-e2e/$label/" 2>/dev/null || true
    echo "game-e2e ($label): this run's files are in $build/game-e2e/$label"
  fi
  return "$failed"
}

refresh() { # <run> <folder>: the expected files become this run's, and what changed is laid out
  local name="$1" dir="$2" f base changes="$build/game-e2e-changes/$1"
  mkdir -p "$runs_dir/$name"
  rm -rf "$changes"
  # The files the run already expects, or every screenshot and listing of a new run.
  local taken=()
  if compgen -G "$runs_dir/$name/*" >/dev/null; then
    for f in "$runs_dir/$name"/*; do taken+=("$(basename "$f")"); done
  else
    for f in "$dir"/*.png "$dir"/*.txt; do
      base="$(basename "$f")"
      [ -f "$f" ] && [ "$base" != stdout.txt ] && [ "$base" != stderr.txt ] && taken+=("$base")
    done
  fi
  for base in "${taken[@]}"; do
    [ -f "$dir/$base" ] || { echo "game-e2e ($name): $base was not written"; continue; }
    f="$runs_dir/$name/$base"
    if [ -f "$f" ] && cmp -s "$dir/$base" "$f"; then continue; fi
    case "$base" in
      *.png)
        mkdir -p "$changes"
        if [ -f "$f" ]; then
          "$compare" --sheet "$f" "$dir/$base" "$changes/$base"
        else
          cp "$dir/$base" "$changes/$base"
        fi ;;
    esac
    cp "$dir/$base" "$f"
    echo "game-e2e ($name): $base changed"
  done
}

# The headless runs play side by side, one a core; their files are checked in order afterwards.
parallel="${BV_E2E_JOBS:-$(nproc)}"
for name in "${runs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  ( play "$name" "$out/$name" env BV_HEADLESS=1 >"$out/$name.play.txt" 2>&1; echo $? >"$out/$name.status" ) &
done
wait

failed=0
for name in "${runs[@]}"; do
  dir="$out/$name"
  cat "$out/$name.play.txt" 2>/dev/null || true
  if [ "$(cat "$out/$name.status" 2>/dev/null || echo 1)" != 0 ]; then failed=1; continue; fi
  echo "game-e2e ($name): played in $(cat "$dir.ms") ms"
  if [ "${BV_E2E_UPDATE:-}" = 1 ]; then
    refresh "$name" "$dir"
    continue
  fi
  check "$name" "$name" "$dir" || failed=1
  if [ "$name" = start ]; then
    if command -v xvfb-run >/dev/null; then
      if play "$name" "$dir-windowed" env -u BV_HEADLESS xvfb-run -a; then
        check "$name" "$name-windowed" "$dir-windowed" real-time || failed=1
      else
        failed=1
      fi
    else
      echo "game-e2e: no xvfb-run, so the run in a window is skipped"
    fi
  fi
done
if [ "${BV_E2E_UPDATE:-}" = 1 ]; then
  [ -d "$build/game-e2e-changes" ] && echo "game-e2e: the changed pictures, old, new and difference, are in $build/game-e2e-changes"
  exit "$failed"
fi
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "game-e2e: ${#runs[@]} scripted runs of the game passed"
exit 0
