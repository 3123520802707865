# What the real-window runs share, sourced once they have set `e2e_name` (their name in what they say) and
# `out` (their folder): the programs they start (pids) end with them, a step is said, a failure shows what
# the programs wrote on standard error (but the logs named in e2e_quiet_logs), and a command is retried
# until it succeeds.
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
# Says what failed and shows what the programs wrote on standard error.
fail() {
  echo "$e2e_name: $*"
  local f
  for f in "$out"/*.err; do
    case " ${e2e_quiet_logs:-} " in *" $(basename "$f") "*) continue ;; esac
    if [ -s "$f" ]; then echo "--- $f"; tail -n 20 "$f"; fi
  done
  exit 1
}
step() { echo "$e2e_name: $*"; }

# Retries a command every tenth of a second until it succeeds or the seconds run out.
wait_for() { # <seconds> <command...>
  local tries=$(($1 * 10)); shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
