#!/usr/bin/env bash
# Runs the game's scripted end-to-end runs and checks what each one wrote. Usage:
#   scripts/game-e2e.sh <build-dir> [run...]
# Each run is Tests/EndToEnd/game/<run>.script; its expected files are in Tests/EndToEnd/game/<run>/.
# Every expected file must have been written by the run: a PNG must show the same picture, any other file
# must match to the byte. A screenshot whose name holds "-live" (a screen still animating when it was
# taken) must show the same picture outside the rectangles of its mask, <shot>.mask beside it: the places
# that moved from one play of the run to the next when the mask was made. An executable <run>.check, when present, is run with the run's output folder as
# its argument and its exit status counts too. <run>.env holds extra environment lines (NAME=value);
# BV_E2E_TIMEOUT there sets the run's time limit in seconds (default 180).
# Every run starts with BV_DATE=2026-04-01 unless its .env says otherwise, and with a data folder that
# holds only the files of the folder <run>.data, when there is one (a saved game to open, say).
# With BV_E2E_UPDATE=1 the expected files are replaced by this run's instead, and a run with live shots
# is played BV_E2E_MASKS more times (default 3) to make their masks anew. Where xvfb-run exists, the
# "start" run is driven in a GTK window on a virtual display as well, and must give the same files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/game-e2e.sh <build-dir> [run...]}" && pwd)"
shift
runs_dir="$root/Tests/EndToEnd/game"
game="$build/brenvale"
compare="$build/Tools/Demo/bvpngcmp"
cmake --build "$build" --target brenvale bvpngcmp >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

runs=("$@")
if [ ${#runs[@]} -eq 0 ]; then
  for s in "$runs_dir"/*.script; do runs+=("$(basename "$s" .script)"); done
fi

limit_of() { # <run>: its time limit in seconds
  local line limit=180
  if [ -f "$runs_dir/$1.env" ]; then
    while IFS= read -r line; do
      case "$line" in BV_E2E_TIMEOUT=*) limit="${line#BV_E2E_TIMEOUT=}" ;; esac
    done <"$runs_dir/$1.env"
  fi
  echo "$limit"
}
# The longest runs start first, so that they do not finish alone at the end.
mapfile -t order < <(for name in "${runs[@]}"; do printf '%s\t%s\n' "$(limit_of "$name")" "$name"; done | sort -s -t $'\t' -k1,1nr | cut -f2)

play() { # <run> <folder> <launcher...>: the game must quit by itself, well before the timeout
  local name="$1" dir="$2"; shift 2
  mkdir -p "$dir/data"
  if [ -d "$runs_dir/$name.data" ]; then cp -a "$runs_dir/$name.data/." "$dir/data/"; fi
  local extra=(BV_DATE=2026-04-01)
  if [ -f "$runs_dir/$name.env" ]; then
    while IFS= read -r line; do
      case "$line" in ''|'#'*) ;; *) extra+=("$line") ;; esac
    done <"$runs_dir/$name.env"
  fi
  local status=0 limit
  limit="$(limit_of "$name")"
  env "${extra[@]}" BV_SCRIPT="$runs_dir/$name.script" BV_OUT="$dir" BV_DATA="$dir/data" BV_MUTE=1 \
    timeout "$limit" "$@" "$game" >"$dir/stdout.txt" 2>"$dir/stderr.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "game-e2e ($name): the game ended with status $status"; tail -n 20 "$dir/stderr.txt"; return 1
  fi
}

check() { # <run> <label> <folder>
  local name="$1" label="$2" dir="$3" failed=0 f base
  local expected="$runs_dir/$name"
  if [ -d "$expected" ]; then
    for f in "$expected"/*; do
      [ -f "$f" ] || continue
      base="$(basename "$f")"
      case "$base" in *.mask) continue ;; esac
      if [ ! -f "$dir/$base" ]; then
        echo "game-e2e ($label): $base was not written"; failed=1; continue
      fi
      case "$base" in
        *-live*.png)
          local mask=()
          [ -f "${f%.png}.mask" ] && mask=(--mask "${f%.png}.mask")
          "$compare" "${mask[@]}" "$dir/$base" "$f" >/dev/null || { echo "game-e2e ($label): $base differs outside its mask"; failed=1; } ;;
        *.png) "$compare" "$dir/$base" "$f" >/dev/null || { echo "game-e2e ($label): $base differs"; failed=1; } ;;
        *) diff -u "$f" "$dir/$base" || { echo "game-e2e ($label): $base differs"; failed=1; } ;;
      esac
    done
  fi
  if [ -x "$runs_dir/$name.check" ]; then
    "$runs_dir/$name.check" "$dir" || { echo "game-e2e ($label): its check failed"; failed=1; }
  fi
  if [ "$failed" -ne 0 ]; then
    mkdir -p "$build/game-e2e/$label"
    cp "$dir"/*.png "$dir"/*.txt "$build/game-e2e/$label/" 2>/dev/null || true
    echo "game-e2e ($label): this run's files are in $build/game-e2e/$label"
  fi
  return "$failed"
}

# The headless runs play side by side, a few at a time (each is one game thread, mostly waiting); their
# files are checked in order afterwards.
parallel="${BV_E2E_JOBS:-4}"
declare -A played
pending=()
extra_plays() { # <run>: how many more plays its masks are made from
  if [ "${BV_E2E_UPDATE:-}" = 1 ] && compgen -G "$runs_dir/$1/*-live*.png" >/dev/null; then echo "${BV_E2E_MASKS:-3}"; else echo 0; fi
}
for name in "${order[@]}"; do
  for ((k = 0; k <= $(extra_plays "$name"); k++)); do
    run_dir="$out/$name"
    [ "$k" -gt 0 ] && run_dir="$out/$name.mask$k"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    ( play "$name" "$run_dir" env BV_HEADLESS=1 >"$run_dir.play.txt" 2>&1; echo $? >"$run_dir.status" ) &
  done
  pending+=("$name")
done
wait
for name in "${pending[@]}"; do
  played[$name]="$(cat "$out/$name.status" 2>/dev/null || echo 1)"
  cat "$out/$name.play.txt" 2>/dev/null || true
done

failed=0
for name in "${runs[@]}"; do
  dir="$out/$name"
  if [ "${played[$name]}" != 0 ]; then failed=1; continue; fi
  if [ "${BV_E2E_UPDATE:-}" = 1 ]; then
    mkdir -p "$runs_dir/$name"
    # Refresh the files the run already expects, or take every screenshot and listing of a new run.
    if compgen -G "$runs_dir/$name/*" >/dev/null; then
      for f in "$runs_dir/$name"/*; do [ -f "$dir/$(basename "$f")" ] && cp "$dir/$(basename "$f")" "$f"; done
    else
      cp "$dir"/*.png "$runs_dir/$name/" 2>/dev/null || true
      find "$dir" -maxdepth 1 -name '*.txt' ! -name 'stdout.txt' ! -name 'stderr.txt' -exec cp {} "$runs_dir/$name/" \;
    fi
    # A live shot's mask: every place where another play of the run showed something else.
    for ((k = 1; k <= $(extra_plays "$name"); k++)); do
      if [ "$(cat "$out/$name.mask$k.status" 2>/dev/null || echo 1)" != 0 ]; then
        cat "$out/$name.mask$k.play.txt" 2>/dev/null || true; failed=1
      fi
    done
    for f in "$runs_dir/$name"/*-live*.png; do
      [ -f "$f" ] || continue
      # The places of the mask already made stay in it: a rare move seen once is kept for good (delete the
      # mask to start it afresh after a screen's layout changes).
      mask="${f%.png}.mask"
      {
        echo "# Where $(basename "$f") moved between plays of the run: made by scripts/game-e2e.sh with BV_E2E_UPDATE=1."
        {
          [ -f "$mask" ] && { grep -v '^#' "$mask" || true; }
          for ((k = 1; k <= $(extra_plays "$name"); k++)); do
            other="$out/$name.mask$k/$(basename "$f")"
            if [ -f "$other" ]; then "$compare" --where "$other" "$f"; fi
          done
        } | sort -n -u
      } >"$mask.new"
      mv "$mask.new" "$mask"
    done
    echo "game-e2e ($name): expected files updated"
    continue
  fi
  if ! check "$name" "$name" "$dir"; then
    # A live shot depends on how the game's clock met the script's waits: a run whose only fault is a
    # live shot moved outside its mask plays once more before it counts as failed.
    if compgen -G "$runs_dir/$name/*-live*.png" >/dev/null && [ -z "$(check "$name" "$name" "$dir" 2>&1 | grep -v -e 'differs outside its mask' -e 'files are in' -e '^bvpngcmp:')" ]; then
      echo "game-e2e ($name): only live shots moved; playing it once more"
      rm -rf "$dir"
      if play "$name" "$dir" env BV_HEADLESS=1; then check "$name" "$name-again" "$dir" || failed=1; else failed=1; fi
    else
      failed=1
    fi
  fi
  if [ "$name" = start ]; then
    if command -v xvfb-run >/dev/null; then
      if play "$name" "$dir-windowed" env -u BV_HEADLESS xvfb-run -a; then
        check "$name" "$name-windowed" "$dir-windowed" || failed=1
      else
        failed=1
      fi
    else
      echo "game-e2e: no xvfb-run, so the run in a window is skipped"
    fi
  fi
done
[ "${BV_E2E_UPDATE:-}" = 1 ] && exit "$failed"
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "game-e2e: ${#runs[@]} scripted runs of the game passed"
exit 0
