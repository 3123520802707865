#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program. Until the game exists that is the
# resource listing tool, on the given resource files or else on the demo file the build writes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target rsrclist rsrc-fixtures
if [ $# -eq 0 ]; then
  set -- "$build/fixtures/Demo.rsrc"
fi
exec "$build/Tools/ResourceList/rsrclist" "$@"
