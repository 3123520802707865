#!/usr/bin/env bash
# Until the resource compiler reads SVG itself: renders the travel pictures to one-bit PNGs beside their
# sources with a converter given as $SVG2PNG (in.svg out.png width height method [id]).
set -euo pipefail
cd "$(dirname "$0")"
python3 trail.py
python3 - <<'PY'
s = open('map.svg.in').read()
s = s.replace('@TRAIL@', open('trail-line.svg.part').read()).replace('@PLACES@', open('trail-places.svg.part').read())
open('map.svg', 'w').write(s)
PY
conv="${SVG2PNG:?set SVG2PNG}"
"$conv" map.svg png/map.png 262 119 ordered
