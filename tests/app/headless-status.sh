#!/usr/bin/env bash
# headless-status.sh APP: with no menu to show it, the log carries the
# menu's status row: where the endpoint listens, or why it does not.
#   - On a free port: "Listening on http://127.0.0.1:<port>/mcp", info level.
#   - With the configured port taken and 8723 free: first the endpoint's
#     info line that 8723 is tried instead, then "Listening on
#     http://127.0.0.1:8723/mcp". 8723 must be free then: the test waits
#     for that.
#   - With 8723 taken and no other port configured: the failure, error level.
#     The test takes 8723 itself when it is free (ctest gives it the port
#     alone); when someone else holds it already, theirs serves as well.
#   - "Starting…" and the connection count are never written.
#   - When the local socket cannot be opened, the reason goes to standard
#     error, no endpoint is started, and the process ends with status 1.
set -euo pipefail
app=$1
test_name="headless status"
source "$(dirname "$0")/../support/script-support.sh"
unset DISPLAY ORVANTA_MCP_PORT
status_lines() {  # status_lines LOG: the shell's lines, "<level> <message>"
  sed -n 's/^[^ ]* \([a-z]*\) [^ ]* \[OrvantaMCPServerApp\] /\1 /p' "$1" | grep -v "No usable window system"
}
log_lines() {  # log_lines LOG: every record, "<level> [<category>] <message>"
  sed -n 's/^[^ ]* \([a-z]*\) [^ ]* \(\[[A-Za-z]*\]\) /\1 \2 /p' "$1" | grep -v "No usable window system"
}
hold() {  # hold NAME PORT: a listener of the test's own on PORT (0: a free one); its port in $work/NAME.port
  python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); print(s.getsockname()[1], flush=True)
time.sleep(300)' "$2" >"$work/$1.port" 2>&1 &
  pids+=($!)
  wait_for "port $2 to be held" grep -qx '[0-9][0-9]*' "$work/$1.port"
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

eight_seven_two_three_free() { ! listens 8723; }
wait_for "port 8723 to be free (another process listens there)" eight_seven_two_three_free
hold configured 0
configured=$(cat "$work/configured.port")
headless fallback ORVANTA_MCP_PORT="$configured"
fallback_pid=$last_pid
wait_for "the status in the log" grep -q "Listening on" "$work/fallback.log"
expected="info [MCPHTTPServer] Port $configured is already in use: trying port 8723 instead.
info [OrvantaMCPServerApp] Listening on http://127.0.0.1:8723/mcp"
[ "$(log_lines "$work/fallback.log")" = "$expected" ] ||
  fail "configured port taken: the log says $(log_lines "$work/fallback.log")"
kill -TERM "$fallback_pid"
ends_with_status "$fallback_pid" "configured port taken"
echo "headless status: with the configured port taken the log says 8723 is tried instead"

if ! listens 8723; then
  hold eight-seven-two-three 8723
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

# A runtime folder so deep that the socket's path does not fit a socket
# address: the local service cannot start.
deep=unopenable-$(printf 'd%.0s' {1..110})
port=$(free_port)
headless "$deep" ORVANTA_MCP_PORT="$port"
ends_with_status "$last_pid" "socket cannot be opened" 1
grep -qx "The socket path .* is longer than the 107 bytes a socket address holds." "$work/$deep.log" ||
  fail "socket cannot be opened: no reason on standard error"
listens "$port" && fail "socket cannot be opened: an endpoint listens on $port"
echo "headless status: a local socket that cannot be opened ends the process with status 1 and says why"
