#!/usr/bin/env bash
# command-line.sh APP VERSION: the program asked about itself, as a person
# would, with no display, each time in an empty home and runtime folder of
# its own and with a free port configured:
#   - --help and -h: status 0 within 2 s, the usage on standard output,
#     naming ORVANTA_MCP_PORT;
#   - --version and -v: status 0 within 2 s, "OrvantaMCPServer VERSION";
#   - --nonsense and a stray argument: status 2 within 2 s, one line saying
#     what was not understood, then the usage, on standard error;
#   - each time nothing listens afterwards and both folders stay empty.
#   - Qt's options are let through: with -platform offscreen the program
#     runs on that platform and serves, and quits cleanly; so it does with
#     -name x and with -title x beside it.
#   - -platform "xcb;offscreen" with a DISPLAY nobody answers at: the program
#     serves on offscreen, Qt never tries the display (no line of Qt's about
#     it), and SIGTERM ends it with status 0.
set -euo pipefail
app=$1 version=$2
test_name="command line"
source "$(dirname "$0")/../support/script-support.sh"
unset DISPLAY XDG_CONFIG_HOME ORVANTA_MCP_PORT
# No session bus: a bus that is merely unset makes libdbus fork dbus-launch.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# fresh NAME: an empty home and runtime folder, and a free port, for NAME.
fresh() {
  home="$work/home-$1" runtime="$work/runtime-$1"
  mkdir -m 700 "$home" "$runtime"
  port=$(free_port)
}
# ask NAME STATUS ARGUMENT...: the program's answer, within 2 s and with
# STATUS; its output in $work/NAME-stdout.log and $work/NAME-stderr.log.
ask() {
  local name=$1 expected=$2 status=0
  shift 2
  fresh "$name"
  env HOME="$home" XDG_RUNTIME_DIR="$runtime" ORVANTA_MCP_PORT="$port" timeout 2 "$app" "$@" \
    >"$work/$name-stdout.log" 2>"$work/$name-stderr.log" || status=$?
  [ "$status" -ne 124 ] || fail "$name: no answer within 2 s"
  [ "$status" -eq "$expected" ] || fail "$name: status $status, not $expected"
  ! listens "$port" || fail "$name: something listens on port $port"
  [ -z "$(find "$home" "$runtime" -mindepth 1)" ] || fail "$name: wrote $(find "$home" "$runtime" -mindepth 1)"
}
# says NAME STREAM EXPECTED: the stream holds exactly EXPECTED.
says() {
  [ "$(cat "$work/$1-$2.log")" = "$3" ] || fail "$1: $2 is not as expected"
}

for option in --help -h; do
  ask "help$option" 0 "$option"
  grep -q '^Usage: orvanta-mcp-server \[OPTION\]\.\.\.$' "$work/help$option-stdout.log" || fail "$option: no usage"
  grep -q ORVANTA_MCP_PORT "$work/help$option-stdout.log" || fail "$option: ORVANTA_MCP_PORT is not named"
  says "help$option" stderr ""
done
echo "command line: --help and -h print the usage"

for option in --version -v; do
  ask "version$option" 0 "$option"
  says "version$option" stdout "OrvantaMCPServer $version"
  says "version$option" stderr ""
done
echo "command line: --version and -v print the version"

usage=$(sed -n '/^Usage:/p; /^Options:/,/^$/p' "$work/help--help-stdout.log" | sed '$d')
ask nonsense 2 --nonsense
says nonsense stderr "orvanta-mcp-server: Unknown option 'nonsense'.
$usage"
says nonsense stdout ""
ask stray 2 stray
says stray stderr "orvanta-mcp-server: Unexpected argument 'stray'.
$usage"
echo "command line: an unknown option or a stray argument ends with status 2 and the usage"

serves_or_ended() { gone "$1" || listens "$2"; }  # serves_or_ended PID PORT
# runs_on_a_window_system NAME [VARIABLE=VALUE]... -- ARGUMENT...: the
# program started with these in a fresh home serves on its port and looks
# for a tray, which it does only with a window system (none is named unless
# the arguments name one); SIGTERM then ends it with status 0. Its log in
# $work/NAME.log.
runs_on_a_window_system() {
  local name=$1 variables=() pid
  shift
  while [ "$1" != -- ]; do variables+=("$1"); shift; done
  shift
  fresh "$name"
  env HOME="$home" XDG_RUNTIME_DIR="$runtime" ORVANTA_MCP_PORT="$port" "${variables[@]}" "$app" "$@" \
    >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for "$name: the endpoint on port $port" serves_or_ended "$pid" "$port"
  if gone "$pid"; then
    local status=0
    wait "$pid" || status=$?
    fail "$name: ended with status $status before it served"
  fi
  wait_for "$name: the tray's absence in the log" grep -q "The desktop offers no tray" "$work/$name.log"
  grep -q "No usable window system" "$work/$name.log" && fail "$name: served headless"
  kill -TERM "$pid"
  ends_with_status "$pid" "$name"
}

runs_on_a_window_system qt-option -- -platform offscreen
echo "command line: -platform offscreen is Qt's: the program runs on it"

runs_on_a_window_system name-option -- -name x -platform offscreen
runs_on_a_window_system title-option -- -title x -platform offscreen
echo "command line: -name and -title are Qt's: the program runs with them"

runs_on_a_window_system dead-display DISPLAY=:4711 -- -platform "xcb;offscreen"
grep -Eq "qt\.qpa\.xcb|could not connect to display|Could not load the Qt platform plugin" "$work/dead-display.log" &&
  fail "-platform \"xcb;offscreen\": Qt tried the display nobody answers at"
echo "command line: -platform \"xcb;offscreen\" with a display nobody answers at serves on offscreen"
