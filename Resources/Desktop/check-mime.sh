#!/usr/bin/env bash
# Checks that the desktop names the game's files by their contents with the file types of brenvale-mime.xml:
# a saved journey, the configuration file the game writes, and files that only look like them.
# Usage: check-mime.sh <brenvale-mime.xml> <brenvale program> <a saved journey>
set -euo pipefail
xml="$1" game="$2" journey="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/share/mime/packages" "$tmp/files"
cp "$xml" "$tmp/share/mime/packages/brenvale.xml"
# The desktop's own types, so a file of neither kind is named as it would be there.
[ -f /usr/share/mime/packages/freedesktop.org.xml ] && cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/share/mime/packages/"
XDG_DATA_DIRS="$tmp/share" update-mime-database "$tmp/share/mime"

printf 'wait 0.5\nquit\n' >"$tmp/quit.script"
BV_HEADLESS=1 BV_SCRIPT="$tmp/quit.script" BV_DATA="$tmp/data" BV_MUTE=1 BV_OUT="$tmp" "$game" >/dev/null
cp "$tmp/data/Brenvale Configuration" "$tmp/files/Settings"
cp "$journey" "$tmp/files/Journey"
# Version 2 of the journey's layout is not this game's.
{ head -c 4 "$journey"; printf '\000\002'; tail -c +7 "$journey"; } >"$tmp/files/Newer"
printf 'Flour, 200 lb\n' >"$tmp/files/Notes"

status=0
check() { # <file> <type>
  local info type icon
  info="$(XDG_DATA_DIRS="$tmp/share" XDG_DATA_HOME="$tmp/none" gio info -a standard::content-type,standard::icon "$1" 2>/dev/null)"
  type="$(sed -n 's/^ *standard::content-type: //p' <<<"$info")"
  icon="$(sed -n 's/^ *standard::icon: //p' <<<"$info")"
  if [ "$type" != "$2" ]; then
    echo "check-mime: $(basename "$1") is named $type, not $2"
    status=1
  elif [[ "$2" == application/x-brenvale-* && "$icon" != brenvale,* ]]; then
    echo "check-mime: $(basename "$1") shows the icons $icon, not the game's"
    status=1
  fi
}
check "$tmp/files/Journey" application/x-brenvale-journey
check "$tmp/files/Settings" application/x-brenvale-configuration
check "$tmp/data/Brenvale Configuration" application/x-brenvale-configuration
check "$tmp/files/Newer" application/octet-stream
check "$tmp/files/Notes" text/plain
exit "$status"
