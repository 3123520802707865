#!/usr/bin/env bash
# Drives the demo and the game in real GTK windows on a virtual display under a small window manager, with
# real X input: clicks, typed keys and Command (Ctrl) chords on two keyboard layouts, a menu chosen with the
# mouse, F10, the clipboard both ways, the cursor over the view, the open panel (with no session bus, and
# not a word on standard error), the close box and SIGTERM, the menu bar's titles legible on the theme's
# background at the display's normal and twice scale, the view at its own size where the display's scale
# leaves no room for twice, and a program whose resource files are missing. Screenshots of the real windows go to <build>/window-e2e.
# Usage: scripts/window-e2e.sh <build-dir>. Needs Xvfb, openbox, xdotool, xclip, setxkbmap, xprop, xwininfo,
# ImageMagick (import, convert, identify) and a C compiler with the X11 and XFixes headers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/window-e2e.sh <build-dir>}" && pwd)"
cmake --build "$build" --target bvdemo brenvale BrenvaleIcons >/dev/null
demo="$build/Tools/Demo/bvdemo"
game="$build/brenvale"
out="$build/window-e2e"
rm -rf "$out"
mkdir -p "$out/data" "$out/shots"
for tool in Xvfb openbox xdotool xclip setxkbmap xprop xwininfo import convert identify cc; do
  command -v "$tool" >/dev/null || { echo "window-e2e: $tool is missing"; exit 1; }
done

e2e_name=window-e2e
e2e_quiet_logs="openbox.err xvfb.err"
source "$root/scripts/window-steps.sh"

# The server picks a free display and writes its number once it accepts clients. The screen holds the game's
# window at twice the scale.
Xvfb -displayfd 1 -screen 0 2200x1500x24 -nolisten tcp >"$out/display" 2>"$out/xvfb.err" &
pids+=("$!")
wait_for 10 test -s "$out/display" || fail "the virtual display did not start"
export DISPLAY=":$(head -n 1 "$out/display")"
unset WAYLAND_DISPLAY BV_HEADLESS BV_SCRIPT
# No session bus, as on a bare X display: the programs keep the file panel's settings in memory themselves,
# without a word on standard error. The light default theme, whatever the caller's, is the one the menu
# bar's check expects.
unset GSETTINGS_BACKEND DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1 GTK_THEME=Adwaita
openbox >"$out/openbox.err" 2>&1 &
pids+=("$!")
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "the window manager did not start"
setxkbmap us

# The cursor image X shows now: width, height and hot spot.
cat >"$out/cursor.c" <<'EOF'
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
int main(void)
{
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    if (!c) return 1;
    printf("%d %d %d %d\n", c->width, c->height, c->xhot, c->yhot);
    return 0;
}
EOF
cc -o "$out/cursor" "$out/cursor.c" -lX11 -lXfixes || fail "cannot build the cursor probe"

clip() { xclip -selection clipboard -o 2>/dev/null; }
clip_has() { clip | grep -qF -- "$1"; }
window_named() { xdotool search --onlyvisible --name "$1" | head -n 1; }
# The client area's top-left on the screen.
origin() { # <window> -> "X Y"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}
# Visible menus and windows of a program, by class: "id x y w h" per line.
popups() { # <class>
  local w
  for w in $(xdotool search --onlyvisible --class "$1"); do
    xwininfo -id "$w" | awk -v id="$w" '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
      /Width:/ {w=$2} /Height:/ {h=$2} /Override Redirect State: yes/ {o=1} END {if (o) print id, x, y, w, h}'
  done
}
class=bvdemo
menu_shown() { popups "$class" | grep -q .; }
no_menu_shown() { ! menu_shown; }
# The left edge of the rightmost menu shown, and whether it is right of a given one.
menu_left() { popups "$class" | sort -k2 -n | tail -n 1 | awk '{print $2}'; }
menu_right_of() { [ "$(menu_left)" -gt "$1" ] 2>/dev/null; }
running() { kill -0 "$1" 2>/dev/null; }
# Waits for a process of this shell to end and sets status to its exit status; 124 when it did not end in time.
ended() { # <pid> <seconds>
  status=124
  wait_for "$2" sh -c "! kill -0 $1 2>/dev/null" || return 0
  status=0
  wait "$1" || status=$?
}
# Clicks the close button at the right end of the window manager's title bar, above the client.
close_box() { # <window>
  local x y w
  read -r x y < <(origin "$1")
  w="$(xwininfo -id "$1" | awk '/Width:/ {print $2}')"
  xdotool mousemove $((x + w - 8)) $((y - 10)) click 1
}
# Starts a program with the data folder and no sound, waits for its window and makes it the active one;
# sets pid and win.
launch() { # <program> <log name> <window title pattern>
  BV_DATA="$out/data" BV_MUTE=1 "$1" >"$out/$2.out" 2>"$out/$2.err" &
  pid=$!
  pids+=("$pid")
  wait_for 20 window_named "$3" || fail "the window of $2 did not appear"
  win="$(window_named "$3")"
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win"
}
# Whether the view below the menu bar shows ink.
view_drawn() { # <window>
  import -window "$1" png:- | convert png:- -gravity south -crop 100%x90%+0+0 -format '%[fx:mean<0.97]' info: | grep -qx 1
}
shot() { import -window "$1" "$out/shots/$2.png" || fail "no screenshot of $2"; }
# Whether a screenshot's menu bar, the rows above the view, has the theme's light background and dark titles
# on it: most of the bar light, a few of its pixels dark, whatever the display's scale.
bar_legible() { # <png>
  local w h bar light dark
  read -r w h < <(identify -format '%w %h' "$1")
  bar=$((h - w * 644 / 1024))
  [ "$bar" -gt 4 ] || return 1
  light="$(convert "$1" -crop "${w}x${bar}+0+0" +repage -colorspace gray -format '%[fx:mean>0.7]' info:)"
  dark="$(convert "$1" -crop "${w}x${bar}+0+0" +repage -colorspace gray -threshold 40% -negate -format '%[fx:mean>0.005 && mean<0.3]' info:)"
  [ "$light" = 1 ] && [ "$dark" = 1 ]
}

# ---- The demo
printf 'A ledger\n' >"$out/data/Ledger.txt"
launch "$demo" demo '^The Brenvale Demo$'
demo_pid=$pid
xprop -id "$win" WM_CLASS | grep -q '"bvdemo", "Bvdemo"' || fail "the demo's window class is $(xprop -id "$win" WM_CLASS)"
read -r wx wy < <(origin "$win")
# The view is the window's bottom 512 by 322 screen pixels at twice the size; the menu bar is above it.
height="$(xwininfo -id "$win" | awk '/Height:/ {print $2}')"
vy=$((wy + height - 644))
bar=$((wy + (vy - wy) / 2))
# A screen point (h, v) of the demo's screen (the view starts at v 20) on the X screen.
at() { echo $((wx + 2 * $1 + 1)) $((vy + 2 * ($2 - 20) + 1)); }

step "a click lands on its screen point, a typed key and Ctrl+C arrive"
# shellcheck disable=SC2046
xdotool mousemove $(at 300 260) click 1
xdotool type A
xdotool key ctrl+c
wait_for 5 clip_has "Key: A   Click: h 276, v 200" || fail "clicked (300, 260) and typed A, the clipboard holds: $(clip)"

step "the cursor over the view is the program's crosshair"
# shellcheck disable=SC2046
xdotool mousemove $(at 200 150)
wait_for 5 sh -c "'$out/cursor' | grep -qx '32 32 14 14'" || fail "the cursor over the view is $("$out/cursor")"

step "F10 opens the menu bar; a menu chosen with the mouse pastes another program's text"
printf 'Trail mix' | xclip -selection clipboard -i
xdotool key F10
wait_for 5 menu_shown || fail "F10 opened no menu"
# The third title, Edit, after the application menu and File: its menu's left edge is the title's.
ex="$(menu_left)"
for _ in 1 2; do
  xdotool key Right
  wait_for 5 menu_right_of "$ex" || fail "Right did not move along the menu bar"
  ex="$(menu_left)"
done
xdotool key Escape Escape
wait_for 5 no_menu_shown || fail "Escape left the menu bar's menus open"
xdotool mousemove $((ex + 12)) "$bar" click 1
wait_for 5 menu_shown || fail "clicking Edit opened no menu"
read -r _ px py pw ph < <(popups "$class" | head -n 1)
# Copy, then Paste: the second of two items.
xdotool mousemove $((px + pw / 3)) $((py + ph * 7 / 10)) click 1
sleep 0.3
xdotool key ctrl+c
wait_for 5 clip_has "Pasted: Trail mix" || fail "Edit > Paste by the mouse, then Ctrl+C: the clipboard holds $(clip)"
shot "$win" demo-pasted
bar_legible "$out/shots/demo-pasted.png" || fail "the demo's menu bar is not dark titles on the theme's light background (demo-pasted.png)"

step "Ctrl chords arrive on a Russian layout"
setxkbmap ru
xdotool key 1
xdotool key ctrl+Cyrillic_es
wait_for 5 clip_has "Key: 1" || { setxkbmap us; fail "Ctrl+C on the Russian layout: the clipboard holds $(clip)"; }
setxkbmap us

step "the open panel opens in the data folder and returns the chosen file"
xdotool key ctrl+o
wait_for 10 window_named '^Open$' || fail "Ctrl+O showed no open panel"
panel="$(window_named '^Open$')"
shot "$panel" demo-open-panel
xdotool windowactivate --sync "$panel" >/dev/null 2>&1 || xdotool windowfocus --sync "$panel"
# The name typed is taken in the folder shown.
xdotool key ctrl+l
xdotool type Ledger.txt
xdotool key Return
wait_for 10 sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Open$')\" ]" || fail "the open panel did not close"
xdotool key ctrl+c
wait_for 5 clip_has "File: Ledger.txt" || fail "opened Ledger.txt, the clipboard holds $(clip)"
shot "$win" demo-opened

step "a close request made while a panel is up is delivered when it closes"
xdotool key ctrl+o
wait_for 10 window_named '^Open$' || fail "Ctrl+O showed no open panel"
panel="$(window_named '^Open$')"
# Moved aside, as a user would, to reach the window's close box below it.
xdotool windowsize "$panel" 600 400 windowmove "$panel" 600 600
sleep 0.3
close_box "$win"
sleep 0.5
running "$demo_pid" || fail "the demo ended while its open panel was up"
[ -n "$(window_named '^Open$')" ] || fail "the open panel went away on a close request"
xdotool windowactivate --sync "$panel" >/dev/null 2>&1 || true
xdotool key Escape
ended "$demo_pid" 10
[ "$status" = 0 ] || fail "the held close request did not end the demo with status 0 (status $status)"
! grep -q "dconf" "$out/demo.err" || fail "the open panel warned of its settings: $(grep -m1 dconf "$out/demo.err")"

step "SIGTERM ends a program that does not act on it (its open panel is up) within a few seconds"
launch "$demo" demo-term '^The Brenvale Demo$'
demo_pid=$pid
xdotool key ctrl+o
wait_for 10 window_named '^Open$' || fail "Ctrl+O showed no open panel"
kill -TERM "$demo_pid"
sleep 1
running "$demo_pid" || fail "the demo ended at once on SIGTERM, with no time to act on it"
ended "$demo_pid" 6
[ "$status" = 0 ] || fail "SIGTERM not acted on did not end the demo with status 0 (status $status)"

# ---- The game
step "the game's window: its class matches the desktop entry and it has the icon"
launch "$game" game '^The Brenvale$'
game_pid=$pid
wm_class="$(sed -n 's/^StartupWMClass=//p' "$root/Resources/Desktop/brenvale.desktop")"
xprop -id "$win" WM_CLASS | grep -q "\"brenvale\", \"$wm_class\"" || fail "the game's window class is $(xprop -id "$win" WM_CLASS), the desktop entry's $wm_class"
# Read whole first: grep stopping at the match would cut xprop off, and the pipe would count as failed.
icons="$(xprop -id "$win" _NET_WM_ICON)"
grep -q 'Icon (48 x 48)' <<<"$icons" || fail "the game's window has no 48 pixel icon"
class=brenvale
xdotool key F10
wait_for 5 menu_shown || fail "F10 opened none of the game's menus"
xdotool key Escape
wait_for 5 no_menu_shown || fail "Escape left the game's menu open"
# The title comes up once the opening tune's time is over.
wait_for 15 view_drawn "$win" || fail "the game's view stayed blank"
shot "$win" game
[ ! -s "$out/game.err" ] || fail "the game wrote to standard error"
bar_legible "$out/shots/game.png" || fail "the game's menu bar is not dark titles on the theme's light background (game.png)"

step "the close box ends the game with status 0"
close_box "$win"
ended "$game_pid" 4
if [ "$status" = 124 ]; then
  # The game did not act on the first request: a second one ends it.
  close_box "$win"
  ended "$game_pid" 4
fi
[ "$status" = 0 ] || fail "the close box did not end the game with status 0 (status $status)"

step "SIGTERM ends the game with status 0 within a few seconds"
launch "$game" game-term '^The Brenvale$'
game_pid=$pid
kill -TERM "$game_pid"
ended "$game_pid" 6
[ "$status" = 0 ] || fail "SIGTERM did not end the game with status 0 (status $status)"

step "at twice the display's scale the game's menu bar is legible too"
GDK_SCALE=2 launch "$game" game-2x '^The Brenvale$'
game_pid=$pid
wait_for 15 view_drawn "$win" || fail "the game's view stayed blank at GDK_SCALE=2"
shot "$win" game-2x
bar_legible "$out/shots/game-2x.png" || fail "at GDK_SCALE=2 the game's menu bar is not dark titles on the theme's light background (game-2x.png)"
kill -TERM "$game_pid"
ended "$game_pid" 6
[ "$status" = 0 ] || fail "SIGTERM did not end the game at GDK_SCALE=2 with status 0 (status $status)"

step "where the monitor cannot hold the window at twice the size, the view is shown at its own size"
# At a desktop scale of 3 the 2200 by 1500 screen is 733 by 500 points: the window is 512 points wide.
GDK_SCALE=3 launch "$game" game-3x '^The Brenvale$'
game_pid=$pid
wait_for 15 view_drawn "$win" || fail "the game's view stayed blank at GDK_SCALE=3"
shot "$win" game-3x
size3="$(identify -format '%w %h' "$out/shots/game-3x.png")"
w3="${size3% *}"
h3="${size3#* }"
[ "$w3" = 1536 ] || fail "at GDK_SCALE=3 the window is $w3 pixels wide, not the view's 512 points at 3"
[ "$h3" -le 1500 ] || fail "at GDK_SCALE=3 the window is $h3 pixels tall, more than the screen"
kill -TERM "$game_pid"
ended "$game_pid" 6
[ "$status" = 0 ] || fail "SIGTERM did not end the game at GDK_SCALE=3 with status 0 (status $status)"

step "a program without its resource files says why and ends with status 1"
lone="$out/lone"
mkdir -p "$lone"
cp "$demo" "$lone/bvdemo"
BV_MUTE=1 "$lone/bvdemo" >"$out/lone.out" 2>"$out/lone.err" &
lone_pid=$!
pids+=("$lone_pid")
wait_for 15 window_named 'cannot start' || fail "the program without resource files showed no message"
msg="$(window_named 'cannot start')"
shot "$msg" missing-resources
grep -q "System.rsrc: no such file" "$out/lone.err" || fail "the reason is not on standard error"
xdotool windowactivate --sync "$msg" >/dev/null 2>&1 || true
xdotool key Escape
ended "$lone_pid" 10
[ "$status" = 1 ] || fail "the program without resource files ended with status $status"
: >"$out/lone.err"

echo "window-e2e: the demo and the game behave in real windows; screenshots in $out/shots"
