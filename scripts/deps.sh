#!/usr/bin/env bash
# Installs the Debian packages the build needs, and any named as arguments (CI's own), only those that are
# missing (through sudo unless root).
# The fonts are those the pictures' SVG sources letter their words in.
# When another package manager holds the package lock (unattended upgrades on a fresh desktop, an update
# manager) it waits for it, at most BV_LOCK_WAIT seconds (300), saying so, before giving up.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libgtk-3-dev libsdl2-dev librsvg2-dev librsvg2-bin libssl-dev shared-mime-info libglib2.0-bin
  fonts-dejavu-core fonts-urw-base35
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
lock_wait="${BV_LOCK_WAIT:-300}"
deadline=$(($(date +%s) + lock_wait))

# apt-get with its arguments, tried again while the lock is held by another program, until the deadline.
apt() {
  local output status locked told=""
  while :; do
    status=0
    output="$($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=5 "$@" 2>&1)" || status=$?
    locked=""
    [ "$status" -ne 0 ] && grep -qE "Could not get lock|Unable to lock|Unable to acquire the dpkg" <<<"$output" && locked=1
    if [ -z "$locked" ] || [ "$(date +%s)" -ge "$deadline" ]; then
      [ -n "$output" ] && printf '%s\n' "$output"
      [ -n "$locked" ] && echo "The package lock was still held after $lock_wait seconds; run this again once the other package manager has finished." >&2
      return "$status"
    fi
    if [ -z "$told" ]; then
      told=1
      echo "Another package manager holds the package lock; waiting for it (at most $lock_wait seconds)..."
      grep -m1 -E "held by process" <<<"$output" || true
    fi
    sleep 5
  done
}

apt update -qq
apt install -y -qq --no-install-recommends "${missing[@]}"
