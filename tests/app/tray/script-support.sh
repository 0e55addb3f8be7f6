# Sourced by the tray's test scripts, which name themselves in `test_name`
# first: a private work folder that goes at exit together with every process
# the script started (listed in `pids`), and the waits the scripts share. A
# script that must do more at exit defines `before_cleanup`.
work=$(mktemp -d)
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() {
  if declare -F before_cleanup >/dev/null; then before_cleanup; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$test_name: $*" >&2
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }; done
  exit 1
}
wait_for() {  # wait_for WHAT COMMAND...: up to 40 s (a loaded machine is slow)
  local what=$1; shift
  for _ in $(seq 400); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "timed out waiting for $what"
}
within_5s() {  # within_5s WHAT COMMAND...
  local what=$1; shift
  for _ in $(seq 50); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "$what did not happen within 5 s"
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listens() { bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null; }
ends_with_status() {  # ends_with_status PID WHAT [STATUS]: the process ends by itself, with STATUS (0)
  local pid=$1 what=$2 expected=${3:-0} status=0
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$what: the application did not end"
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "$what: the application ended with status $status, not $expected"
}
