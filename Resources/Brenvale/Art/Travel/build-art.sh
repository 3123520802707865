#!/usr/bin/env bash
# Rewrites the trail map's dot lists (Map.r) and the trail line of the map picture (map.svg) from the
# landmark places in trail.py, so the dots always follow the picture.
set -euo pipefail
cd "$(dirname "$0")"
python3 trail.py
python3 - <<'PY'
s = open('map.svg.in').read()
s = s.replace('@TRAIL@', open('trail-line.svg.part').read()).replace('@PLACES@', open('trail-places.svg.part').read())
open('map.svg', 'w').write(s)
PY
rm -f trail-line.svg.part trail-places.svg.part
