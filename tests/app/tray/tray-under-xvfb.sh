#!/usr/bin/env bash
# tray-under-xvfb.sh APP GRAB SCREENSHOTS: starts a private X server and a
# tray host, then the application; right-clicks the tray icon, copies the
# endpoint URL from the menu (read back with xclip while the application
# runs) and quits with the menu's Ctrl+Q.
set -euo pipefail
app=$1 grab=$2 shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "tray test: $*" >&2; [ -f "$work/app.log" ] && cat "$work/app.log" >&2; exit 1; }

wait_for() {  # wait_for WHAT COMMAND...: up to 40 s (a loaded machine is slow)
  local what=$1; shift
  for _ in $(seq 400); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "timed out waiting for $what"
}

# A display of our own; no session bus, so the icon goes to the X tray host.
Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
wait_for "the X server" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM XPC_SERVICE_NAME

trayer --edge top --align left --widthtype request --height 32 --SetDockType true \
  --transparent true --alpha 0 --tint 0x303030 &
pids+=($!)
wait_for "the tray host" xdotool search --class trayer

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
XDG_CONFIG_HOME="$work/config" ORVANTA_MCP_PORT=$port \
  "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_for "the endpoint" bash -c "exec 3<>/dev/tcp/127.0.0.1/$port"
wait_for "the tray icon" xdotool search --onlyvisible --class OrvantaMCPServer
sleep 0.5
"$grab" "$shots/tray-icon.png"

# Finds the icon's window inside the tray host and opens its menu.
open_menu() {
  local icon
  icon=$(xdotool search --onlyvisible --class OrvantaMCPServer | head -1)
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  wait_for "the menu" bash -c "[ \$(xdotool search --onlyvisible --class OrvantaMCPServer | wc -l) -ge 2 ]"
  sleep 0.3
}

open_menu
"$grab" "$shots/menu-open.png"
xdotool key Down Return  # the first command: Copy Endpoint URL
url="http://127.0.0.1:$port/mcp"
wait_for "the URL on the clipboard" bash -c "[ \"\$(xclip -o -selection clipboard)\" = '$url' ]"

open_menu
xdotool key ctrl+q
for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not end the application"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || fail "the application ended with status $status"
if bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null; then fail "the endpoint still listens after quit"; fi
[ -z "$(find "$work/runtime" -type s)" ] || fail "a socket file was left behind"
echo "tray test: icon, menu, copy and quit work; screenshots in $shots"
