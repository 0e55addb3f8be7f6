#!/usr/bin/env bash
# The whole road as one benchmark server: orvanta-mcp-server without a
# display, with the companion fixture answering from a rules file over the
# local service, in private folders.
#
#     bench/app-road.sh --app PATH --companion PATH --port N --data FILE
#
# Prints the endpoint URL as its first line once the companion has
# registered (port 0 picks a free one) and runs until SIGTERM or SIGINT,
# which it passes on to both.
set -euo pipefail

app='' companion='' port='' data=''
while [ $# -gt 0 ]; do
  case $1 in
    --app) app=$2 ;;
    --companion) companion=$2 ;;
    --port) port=$2 ;;
    --data) data=$2 ;;
    *) echo "usage: app-road.sh --app PATH --companion PATH --port N --data FILE" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$app" ] && [ -n "$companion" ] && [ -n "$port" ] && [ -n "$data" ] || { echo "app-road.sh: missing option" >&2; exit 2; }
if [ "$port" = 0 ]; then
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
fi

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap 'stop; exit 0' TERM INT
trap stop EXIT

export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" ORVANTA_MCP_PORT="$port"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XPC_SERVICE_NAME
"$app" &
pids+=($!)
"$companion" --data "$data" </dev/null >"$work/companion.out" &
pids+=($!)

for _ in $(seq 400); do
  if grep -qx registered "$work/companion.out" && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "http://127.0.0.1:$port/mcp"
    wait
    exit 0
  fi
  sleep 0.05
done
echo "app-road.sh: the application or the companion did not come up" >&2
exit 1
