# Sourced by the tray's test scripts, which name themselves in `test_name`
# first: a private work folder that goes at exit together with every process
# the script started (listed in `pids`), and the waits, X servers and session
# bus the scripts share. A script that must do more at exit defines
# `before_cleanup`.
work=$(mktemp -d)
# The program starts here as a person starts it by hand, on no window system
# the test has not chosen.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM XPC_SERVICE_NAME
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
gone() { ! kill -0 "$1" 2>/dev/null; }
ends_with_status() {  # ends_with_status PID WHAT [STATUS]: the process ends by itself, with STATUS (0)
  local pid=$1 what=$2 expected=${3:-0} status=0
  wait_for "$what: the application to end" gone "$pid"
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "$what: the application ended with status $status, not $expected"
}
stop() {  # stop PID WHAT: SIGTERM, then the process gone
  kill "$1" 2>/dev/null || true
  wait_for "$2 to end on SIGTERM" gone "$1"
  wait "$1" 2>/dev/null || true
}

# A private X server or session bus announces itself by writing one line (the
# display number, the bus address) to the file it is given.
has_line() { local line; IFS= read -r line <"$1"; }
x_display=
x_server_pid=
start_x_server() {  # start_x_server NAME SIZE [XVFB-OPTION...]: sets x_display and x_server_pid
  # The server does not reset when its last client leaves: a reset drops every
  # client still connecting, and the scripts' own short clients (each xdotool
  # and xclip) come and go all the time. A tray host started just before one
  # of them left was turned away with "cannot open display". A -reset among
  # the options asks for the reset all the same.
  local name=$1 size=$2; shift 2
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset "$@" \
    3>"$work/$name.display" 2>"$work/$name-x-server.log" &
  x_server_pid=$!
  pids+=("$x_server_pid")
  wait_for "the X server '$name' to start" has_line "$work/$name.display"
  x_display=":$(cat "$work/$name.display")"
}
start_session_bus() {  # start_session_bus: a private session bus, exported in DBUS_SESSION_BUS_ADDRESS
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus-daemon.log" &
  pids+=($!)
  wait_for "the session bus" has_line "$work/bus"
  DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}
start_desktop() {  # start_desktop: a runtime folder, an X server (DISPLAY) and a session bus of the test's own
  unset ORVANTA_USER_RUNTIME_ROOT
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  start_x_server desktop 640x400x24
  export DISPLAY=$x_display
  start_session_bus
}
