#!/usr/bin/env bash
# Draws the trail map (map.svg) and writes its dot lists (Map.r) from the places, rivers and hills in
# trail.py, so the dots always lie on the drawn trail.
set -euo pipefail
cd "$(dirname "$0")"
python3 trail.py
python3 - <<'PY'
s = open('map.svg.in').read()
s = s.replace('@INK@', open('map-ink.svg.part').read().rstrip('\n'))
open('map.svg', 'w').write(s)
PY
rm -f map-ink.svg.part
