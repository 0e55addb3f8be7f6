#!/usr/bin/env bash
# headless-status.sh APP: with no menu to show it, the log carries the
# menu's status row: where the endpoint listens, or why it does not.
#   - On a free port: "Listening on http://127.0.0.1:<port>/mcp", info level.
#   - With 8723 taken and no other port configured: the failure, error level.
#     The test takes 8723 itself when it is free (ctest gives it the port
#     alone); when someone else holds it already, theirs serves as well.
#   - "Starting…" and the connection count are never written.
set -euo pipefail
app=$1
test_name="headless status"
source "$(dirname "$0")/script-support.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XPC_SERVICE_NAME ORVANTA_MCP_PORT
status_lines() {  # status_lines LOG: the shell's lines, "<level> <message>"
  sed -n 's/^[^ ]* \([a-z]*\) [^ ]* \[OrvantaMCPServerApp\] /\1 /p' "$1" | grep -v "No usable window system"
}
headless() {  # headless NAME ENV...: the application without a window system
  mkdir -m 700 "$work/runtime-$1"
  env XDG_RUNTIME_DIR="$work/runtime-$1" "${@:2}" "$app" >"$work/$1.log" 2>&1 &
  pids+=($!)
  last_pid=$!
}

port=$(free_port)
headless free-port ORVANTA_MCP_PORT="$port"
free_pid=$last_pid
wait_for "the endpoint" listens "$port"
wait_for "the status in the log" grep -q "Listening on" "$work/free-port.log"
[ "$(status_lines "$work/free-port.log")" = "info Listening on http://127.0.0.1:$port/mcp" ] ||
  fail "free port: the log says $(status_lines "$work/free-port.log")"
kill -TERM "$free_pid"
ends_with_status "$free_pid" "free port"
echo "headless status: on a free port the log says where the endpoint listens"

if ! listens 8723; then
  python3 -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 8723)); s.listen(); print("holding", flush=True); time.sleep(300)' \
    >"$work/holder.out" 2>&1 &
  pids+=($!)
  wait_for "8723 to be held" grep -qx holding "$work/holder.out"
fi
headless taken
taken_pid=$last_pid
wait_for "the failure in the log" grep -q " error " "$work/taken.log"
[ "$(status_lines "$work/taken.log")" = "error Port 8723 is already in use by another process." ] ||
  fail "8723 taken: the log says $(status_lines "$work/taken.log")"
grep -q "Starting" "$work/taken.log" && fail "8723 taken: the start was logged"
kill -TERM "$taken_pid"
ends_with_status "$taken_pid" "8723 taken"
echo "headless status: with 8723 taken the log says why no endpoint listens"
