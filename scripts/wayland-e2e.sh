#!/usr/bin/env bash
# Runs the game in a real window under a Wayland compositor (weston's headless backend, pixman renderer),
# as GTK draws natively there: a screenshot of the compositor's output shows the window's menu bar legible
# on the theme's background, the view whole within its outer frame and crisp at the display's normal and
# twice scale, and at its own size on an output too small for twice; a compositor without a keyboard or pointer makes the game write nothing on standard error;
# and the title's idle cost in the window is held against the same title's on an X display (Xvfb) in the
# same run: at most 1.5 times it. Screenshots go to <build>/wayland-e2e.
# Usage: scripts/wayland-e2e.sh <build-dir>. Needs weston (10 or later) with weston-screenshooter, Xvfb and
# ImageMagick; as root it installs the Debian packages weston, xvfb, xauth and imagemagick when missing.
set -euo pipefail
build="$(cd "${1:?usage: scripts/wayland-e2e.sh <build-dir>}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"

# As root the compositor's packages come in through deps.sh, which waits out another package manager.
[ "$(id -u)" = 0 ] && "$here/deps.sh" weston xvfb xauth imagemagick
for tool in weston weston-screenshooter Xvfb convert identify; do
  command -v "$tool" >/dev/null || { echo "wayland-e2e: $tool is missing"; exit 1; }
done

cmake --build "$build" --target brenvale BrenvaleIcons >/dev/null
game="$build/brenvale"
out="$build/wayland-e2e"
rm -rf "$out"
mkdir -p "$out/data" "$out/shots" "$out/runtime"
chmod 700 "$out/runtime"

e2e_name=wayland-e2e
source "$here/window-steps.sh"
running() { kill -0 "$1" 2>/dev/null; }

unset DISPLAY WAYLAND_DISPLAY BV_HEADLESS BV_SCRIPT
export XDG_RUNTIME_DIR="$out/runtime" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_THEME=Adwaita
# A plain background and no panel: only the game's window shows on the compositor's output.
cat >"$out/weston.ini" <<'EOF'
[core]
idle-time=0
[shell]
background-color=0xff3060a0
panel-position=none
locking=false
EOF

# The compositor at a scale, on a socket of its own, with an output of 1300 by 900 points (or the given
# size in points); sets WAYLAND_DISPLAY.
compositor() { # <scale> [<width> <height>]
  local socket="bv-wayland-$1-${2:-1300}"
  # The debug flag lets the screenshooter take the output.
  weston --backend=headless-backend.so --use-pixman --width="${2:-1300}" --height="${3:-900}" --scale="$1" \
    --socket="$socket" --config="$out/weston.ini" --debug >"$out/weston-$1-${2:-1300}.log" 2>&1 &
  pids+=("$!")
  weston_pid=$!
  wait_for 10 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start (weston-$1-${2:-1300}.log)"
  export WAYLAND_DISPLAY="$socket"
}
# Starts the game in the compositor's window; sets pid.
launch() { # <log name> [VAR=value...]
  local name="$1"; shift
  env "$@" GDK_BACKEND=wayland BV_DATA="$out/data" BV_MUTE=1 "$game" >"$out/$name.out" 2>"$out/$name.err" &
  pid=$!
  pids+=("$pid")
}
# The compositor's whole output.
screenshot() { # <png>
  local dir
  dir="$(mktemp -d "$out/shot.XXXX")"
  (cd "$dir" && timeout 10 weston-screenshooter >/dev/null 2>&1) || { rm -rf "$dir"; return 1; }
  mv "$dir"/*.png "$1" 2>/dev/null || { rm -rf "$dir"; return 1; }
  rm -rf "$dir"
}
# The view's place in a screenshot, "W H X Y": the bounding box of the pure black and white pixels, which
# only the view has (the theme's greys, the shadows and the background are neither).
view_box() { # <png>
  convert "$1" -fill red -opaque black -fill red -opaque white -fill blue +opaque red -format '%@\n' info: | tr 'x+' '  '
}
# Whether the view shows the title: the expected size, and ink on it.
title_shown() { # <png> <width> <height>
  sleep 0.5
  screenshot "$1" || return 1
  local w h x y
  read -r w h x y < <(view_box "$1")
  [ "$w" = "$2" ] && [ "$h" = "$3" ] || return 1
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -format '%[fx:mean<0.97]' info: | grep -qx 1
}
# The checks of one screenshot at a scale: the bar above the view light with darker titles on it (a window
# without a seat is never focused, so its titles are the theme's unfocused grey), the view's outer frame
# drawn on all four sides, and every screen pixel a square of one colour.
check_shot() { # <png> <screen pixels a view pixel> <name>
  local png="$1" f="$2" w h x y bar light dark
  read -r w h x y < <(view_box "$png")
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage "$out/shots/$3-view.png"
  bar=$((10 * f))
  [ "$y" -gt "$bar" ] || fail "no room above the view for the menu bar ($3)"
  convert "$png" -crop "${w}x${bar}+${x}+$((y - bar))" +repage "$out/shots/$3-bar.png"
  light="$(convert "$out/shots/$3-bar.png" -colorspace gray -format '%[fx:mean>0.7]' info:)"
  dark="$(convert "$out/shots/$3-bar.png" -colorspace gray -threshold 60% -negate -format '%[fx:mean>0.005 && mean<0.3]' info:)"
  [ "$light" = 1 ] && [ "$dark" = 1 ] || fail "the menu bar is not titles on the theme's light background ($3-bar.png)"
  # The game's border strips: the two outermost screen pixels of each side of the view hold black.
  local side t=$((2 * f))
  for side in "${w}x${t}+0+0" "${w}x${t}+0+$((h - t))" "${t}x${h}+0+0" "${t}x${h}+$((w - t))+0"; do
    convert "$out/shots/$3-view.png" -crop "$side" +repage -format '%[fx:mean<0.9]' info: | grep -qx 1 \
      || fail "the view's outer frame is missing on a side ($3-view.png, $side)"
  done
  # Sampled down to one pixel a screen pixel and back up, the view is unchanged: no pixel is blurred.
  local moved
  moved="$(convert "$out/shots/$3-view.png" \( +clone -sample "$((w / f))x$((h / f))!" -sample "${w}x${h}!" \) \
    -metric AE -compare -format '%[distortion]' info: 2>/dev/null || true)"
  [ "$moved" = 0 ] || fail "the view is not crisp at $f device pixels a screen pixel ($moved pixels differ, $3-view.png)"
}

# CPU ticks of a process over some seconds.
cpu_over() { # <pid> <seconds>
  local t0 t1
  t0="$(awk '{print $14 + $15}' "/proc/$1/stat")"
  sleep "$2"
  t1="$(awk '{print $14 + $15}' "/proc/$1/stat")"
  echo $((t1 - t0))
}
# Seconds the title is left before its idle is measured (the opening tune ends within three), and measured.
settle=6
measure=10

step "under weston at scale 1: the window, its menu bar and the title draw, with nothing on standard error"
compositor 1
launch game
wait_for 20 title_shown "$out/shots/game.png" 1024 644 || fail "the title did not show in a 1024 by 644 view (game.png)"
check_shot "$out/shots/game.png" 2 game
step "the title's idle cost under Wayland"
sleep "$settle"
running "$pid" || fail "the game ended"
wayland_cpu="$(cpu_over "$pid" "$measure")"
[ ! -s "$out/game.err" ] || fail "the game wrote to standard error without a seat"
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true

step "under weston at twice the scale: the view is crisp at four device pixels a screen pixel"
compositor 2
launch game-2x GDK_SCALE=2
wait_for 20 title_shown "$out/shots/game-2x.png" 2048 1288 || fail "the title did not show in a 2048 by 1288 view (game-2x.png)"
check_shot "$out/shots/game-2x.png" 4 game-2x
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true

step "at twice the scale on a screen too small for the window at twice the size, the view is shown at its own size"
# An output of 650 by 450 points, 1300 by 900 pixels: the view's 512 by 322 points fit, twice that does not.
compositor 2 650 450
launch game-small GDK_SCALE=2
wait_for 20 title_shown "$out/shots/game-small.png" 1024 644 || fail "the title did not show in a 1024 by 644 view (game-small.png)"
check_shot "$out/shots/game-small.png" 2 game-small
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
unset WAYLAND_DISPLAY

step "the same title's idle cost on an X display"
Xvfb -displayfd 1 -screen 0 1400x1000x24 -nolisten tcp >"$out/display" 2>"$out/xvfb.log" &
pids+=("$!")
wait_for 10 test -s "$out/display" || fail "Xvfb did not start"
DISPLAY=":$(head -n 1 "$out/display")" BV_DATA="$out/data" BV_MUTE=1 "$game" >"$out/game-x.out" 2>"$out/game-x.err" &
pid=$!
pids+=("$pid")
sleep $((settle + 3))
running "$pid" || fail "the game ended on X"
x_cpu="$(cpu_over "$pid" "$measure")"
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true

# Ticks are hundredths of a second: a few of them either way is the clock's grain, not a cost.
echo "wayland-e2e: the title idles at ${wayland_cpu} ticks of CPU in ${measure} s under Wayland, ${x_cpu} on X"
[ $((wayland_cpu * 2)) -le $((x_cpu * 3 + 6)) ] || fail "the title's idle under Wayland (${wayland_cpu} ticks) is over 1.5 times X's (${x_cpu})"
echo "wayland-e2e: the game behaves in a real window under Wayland; screenshots in $out/shots"
