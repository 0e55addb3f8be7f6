#!/usr/bin/env bash
# tray-under-xvfb.sh APP GRAB CONTRAST COMPANION DATA SCREENSHOTS COLORS:
# the tray application as a desktop user meets it, on a private X server.
#   - The tray host starts 3 s after the application, and is later restarted
#     with other panel colours: each time the icon appears within 5 s.
#   - Both bolts on a light, a mid-grey and a dark panel, measured from
#     screenshots: each stands out from the panel, and they from each other;
#     the connected one carries more pixels that do.
#   - A tray host that names its text colour on its manager window
#     (_NET_SYSTEM_TRAY_COLORS) gets the icon in that colour alone; one that
#     names none, or names it unreadably, the two tones.
#   - A menu kept open while the companion connects, leaves and moves the
#     port; then the copy command copies the URL shown; Ctrl+Q quits.
#   - One copy per user: the application runs with XDG_RUNTIME_DIR at the
#     user's session folder (a root of the test's own stands in for
#     /run/user); a copy started with it unset quits, and a companion started
#     either way finds the server.
#   - Each unusable window system serves headless and says why once; SIGHUP
#     takes the quit road.
#   - A left click opens the menu at the icon, a second one closes it, a
#     double click leaves one open; Escape closes it; the right click too.
#   - The X server going away takes the socket file and the lock with it.
set -euo pipefail
app=$1 grab=$2 measure=$3 companion=$4 data=$5 shots=$6 tray_colors=$7
mkdir -p "$shots"
test_name="tray test"
source "$(dirname "$0")/../../../../support/script-support.sh"
# No session bus (the status-notifier tray has a test of its own): a bus that
# is merely unset makes libdbus fork dbus-launch, which can hang in a
# sanitized build.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
# The session folder as a login manager makes it, under a root of our own.
export ORVANTA_USER_RUNTIME_ROOT="$work/run-user"
session="$work/run-user/$(id -u)"
mkdir -p "$session" && chmod 700 "$session"
export XDG_RUNTIME_DIR="$session"

# --- Unusable window systems, side by side: each serves headless. ---------
start_x_server desktop 640x400x24
display=$x_display
nobody=:4711  # no server there: each takes the lowest free number
headless_cases=(
  "display-at-nothing|DISPLAY=$nobody"
  "missing-wayland-socket|WAYLAND_DISPLAY=wayland-orvanta-none"
  "xcb-without-display|QT_QPA_PLATFORM=xcb"
)
declare -A headless_pid headless_port
# One of them finds only the settings of an earlier version, kept in the
# companion's folder: it carries the stored port over and listens there.
earlier="$work/earlier-config"
mkdir -p "$earlier/app.orvanta.Orvanta"
for entry in "${headless_cases[@]}"; do
  name=${entry%%|*} setting=${entry#*|}
  mkdir -m 700 "$work/runtime-$name"
  headless_port[$name]=$(free_port)
  port_setting=(ORVANTA_MCP_PORT="${headless_port[$name]}")
  if [ "$name" = xcb-without-display ]; then
    echo "{\"MCPHTTPServerPort\": ${headless_port[$name]}}" >"$earlier/app.orvanta.Orvanta/defaults.json"
    port_setting=(-u ORVANTA_MCP_PORT XDG_CONFIG_HOME="$earlier")
  fi
  env -u DISPLAY "${port_setting[@]}" XDG_RUNTIME_DIR="$work/runtime-$name" "$setting" \
    "$app" >"$work/$name.log" 2>&1 &
  headless_pid[$name]=$!
  pids+=($!)
done
for entry in "${headless_cases[@]}"; do
  name=${entry%%|*}
  wait_for "$name: the endpoint" listens "${headless_port[$name]}"
  wait_for "$name: the local service" test -S "$work/runtime-$name/app.orvanta.Orvanta.MCPService"
  reasons=$(grep -c "No usable window system" "$work/$name.log" || true)
  [ "$reasons" = 1 ] || fail "$name: the reason was logged $reasons times, not once"
done
grep -q "the X display $nobody cannot be opened" "$work/display-at-nothing.log" || fail "display-at-nothing: no reason"
grep -q "nobody answers at the Wayland socket" "$work/missing-wayland-socket.log" || fail "missing-wayland-socket: no reason"
grep -q "DISPLAY is not set" "$work/xcb-without-display.log" || fail "xcb-without-display: no reason"
grep -q "\"MCPHTTPServerPort\": ${headless_port[xcb-without-display]}" \
  "$earlier/app.orvanta.Orvanta.MCPServer/defaults.json" || fail "the stored port was not carried over"
# SIGHUP (the terminal closed) and SIGTERM take the quit road: status 0, socket removed.
kill -HUP "${headless_pid[display-at-nothing]}"
kill -TERM "${headless_pid[missing-wayland-socket]}" "${headless_pid[xcb-without-display]}"
for entry in "${headless_cases[@]}"; do
  name=${entry%%|*}
  ends_with_status "${headless_pid[$name]}" "$name"
  [ -z "$(find "$work/runtime-$name" -type s)" ] || fail "$name: a socket file was left behind"
done
echo "tray test: headless in each unusable case, the reason logged once; SIGHUP quits cleanly"

# --- The desktop: the application first, the tray host 3 s later. ---------
export DISPLAY=$display
port=$(free_port)
ORVANTA_MCP_PORT=$port "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_for "the endpoint" listens "$port"
wait_for "the note that there is no tray" grep -q "offers no tray" "$work/app.log"

tray_pid=
start_tray() {  # start_tray TINT: a tray host whose panel has that colour; the icon within 5 s
  trayer --edge top --align left --widthtype request --height 32 --SetDockType true \
    --transparent true --alpha 0 --tint "$1" &
  tray_pid=$!
  pids+=("$tray_pid")
  wait_for "the tray host" xdotool search --class trayer
  within_5s "the tray icon on the panel $1" xdotool search --onlyvisible --class OrvantaMCPServer
  echo "tray test: icon on the tray host with panel $1"
}
stop_tray() { stop "$tray_pid" "the tray host"; }
icon_window() { xdotool search --onlyvisible --class OrvantaMCPServer | head -1; }
settle() { sleep 1; }  # the icon redrawn before a screenshot

sleep 3
start_tray 0xF0F0F0
[ "$(grep -c "offers no tray" "$work/app.log")" = 1 ] || fail "the missing tray was not logged exactly once"

# The companion of the desktop session and one from a shell without
# XDG_RUNTIME_DIR: each finds the server.
mkfifo "$work/companion.in"
companion_pid=
start_companion() {  # start_companion ENV...: a companion that takes commands on the fifo
  "$@" "$companion" --data "$data" <"$work/companion.in" >"$work/companion.log" 2>&1 &
  companion_pid=$!
  pids+=("$companion_pid")
  exec 4>"$work/companion.in"
  wait_for "the companion to register" grep -qx registered "$work/companion.log"
}
stop_companion() { exec 4>&-; stop "$companion_pid" "the companion"; }

icon_geometry=
shoot_panel() {  # shoot_panel NAME COMPANION-ENV...: both bolts on this panel; the companion stays
  local name=$1; shift
  settle
  "$grab" "$shots/$name-bolt.png"
  start_companion "$@"
  settle
  "$grab" "$shots/$name-bolt.fill.png"
  eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
  [ -n "$icon_geometry" ] || icon_geometry="$X $Y $WIDTH $HEIGHT"
  [ "$X $Y $WIDTH $HEIGHT" = "$icon_geometry" ] || fail "the icon moved on the $name panel"
}
shoot_panel light env -u XDG_RUNTIME_DIR
stop_companion

# The tray host restarted with a mid-grey panel, then with a dark one.
stop_tray
start_tray 0x808080
shoot_panel mid-grey env
stop_companion
stop_tray
start_tray 0x303030
shoot_panel dark env
# Measured now, judged at the end, so that the rest is tried either way.
icon_failures=()
for panel in light mid-grey dark; do
  "$measure" --connected-gain 1.3 "$shots/$panel-bolt.png" "$shots/$panel-bolt.fill.png" $icon_geometry ||
    icon_failures+=("the bolts do not stand out on the $panel panel")
done

# --- One copy per user, whether XDG_RUNTIME_DIR is set or not. -------------
env -u XDG_RUNTIME_DIR ORVANTA_MCP_PORT="$(free_port)" "$app" >"$work/second.log" 2>&1 &
second_pid=$!
pids+=("$second_pid")
ends_with_status "$second_pid" "a second copy without XDG_RUNTIME_DIR"
echo "tray test: a copy without XDG_RUNTIME_DIR quits while one runs"

# --- A menu kept open while the status changes. ---------------------------
menu_open() { [ "$(xdotool search --onlyvisible --class OrvantaMCPServer | wc -l)" -ge 2 ]; }
open_menu() {
  eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  wait_for "the menu" menu_open
  sleep 0.3
}
still_open() { sleep 1; menu_open || fail "the menu closed when $1"; }

open_menu
stop_companion
still_open "the companion left"
start_companion env
still_open "the companion connected"
moved=$(free_port)
echo "port $moved" >&4
wait_for "the move" grep -qx "port $moved didFallBack false" "$work/companion.log"
wait_for "the moved endpoint" listens "$moved"
still_open "the port moved"
"$grab" "$shots/menu-open.png"
xdotool key Down Return  # the first command: Copy Endpoint URL
url="http://127.0.0.1:$moved/mcp"
wait_for "the moved URL on the clipboard" bash -c "[ \"\$(xclip -o -selection clipboard)\" = '$url' ]"
echo "tray test: the menu stayed open through connect, leave and a port move; copy took $url"

# --- The log follows the tray both ways. ----------------------------------
# While the tray host is away the log carries the menu's status row; once the
# icon is back, the log's last word is that it is shown.
stop_tray
wait_for "the log to say the tray went" bash -c "[ \$(grep -c 'offers no tray' '$work/app.log') -ge 2 ]"
wait_for "the status row in the log" bash -c "tail -1 '$work/app.log' | grep -q ' info .*\] Listening on $url\$'"
start_tray 0x303030
within_5s "the log to say the icon is shown again" \
  bash -c "[ \"\$(tail -1 '$work/app.log' | sed 's/^[^]]*\] //')\" = 'The tray icon is shown.' ]"

# --- The colours a tray host names: the icon in its text colour alone. -----
# trayer names none; a host that does (Xfce's) sets twelve 16-bit values on
# its manager window, the text colour first. The icon follows within the
# second the tray is looked at.
"$tray_colors" >"$work/colors.log" 2>&1 || fail "orvanta-tray-colors failed"
manager=$(sed -n 's/^manager //p' "$work/colors.log")
[ "$manager" != none ] && [ -n "$manager" ] || fail "no tray manager window found"
grep -qx "text none" "$work/colors.log" || fail "a colour was read where trayer names none"
icon_colours() {  # icon_colours NAME: a screenshot of the icon, its colours in $work/NAME.colours
  eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
  "$grab" "$shots/$1.png"
  "$tray_colors" "$shots/$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT" >"$work/$1.colours"
}
shows() { icon_colours "$1" && grep -q "^$2 " "$work/$1.colours"; }  # shows NAME COLOUR
xprop -id "$manager" -f _NET_SYSTEM_TRAY_COLORS 32c -set _NET_SYSTEM_TRAY_COLORS \
  "0xeeee,0xeeee,0xecec,0xcccc,0x0000,0x0000,0xf5f5,0x7979,0x0000,0x4e4e,0x9a9a,0x0606"
"$tray_colors" | grep -qx "text #eeeeec" || fail "the named text colour was not read"
within_5s "the icon in the named text colour" shows named-ink '#eeeeec'
! grep -q "^#000000 " "$work/named-ink.colours" || fail "the icon keeps its black tone on a host that names its colour"
xprop -id "$manager" -f _NET_SYSTEM_TRAY_COLORS 32c -set _NET_SYSTEM_TRAY_COLORS "0xeeee,0xeeee,0xecec"
within_5s "the icon in two tones again once the colours are unreadable" shows two-tones '#000000'
echo "tray test: the icon took the text colour the tray host named on $manager, and two tones once it named none"

# --- The primary click: the same menu, opened and closed at the icon. -----
menu_windows() { echo $(( $(xdotool search --onlyvisible --class OrvantaMCPServer | wc -l) - 1 )); }
menu_closed() { [ "$(menu_windows)" -eq 0 ]; }
# Where the icon is, taken while no menu is open (an open menu is a window
# of the same class).
eval "$(xdotool getwindowgeometry --shell "$(icon_window)")"
icon_centre="$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
click_icon() {  # click_icon BUTTON [CLICKS]: clicks 80 ms apart, well within a double click
  xdotool mousemove $icon_centre click --repeat "${2:-1}" --delay 80 "$1"
}
past_double_click() { sleep 0.6; }  # Qt's double-click interval is 400 ms
click_icon 1
wait_for "the menu on a left click" menu_open
sleep 0.3
"$grab" "$shots/menu-left-click.png"
# The rows read back: the copy command of this menu copies the URL its
# status row shows.
echo -n "before the left click" | xclip -selection clipboard
xdotool key Down Return
wait_for "the URL copied from the left-click menu" bash -c "[ \"\$(xclip -o -selection clipboard)\" = '$url' ]"
wait_for "the menu to close after the copy" menu_closed
click_icon 1
wait_for "the menu on a left click" menu_open
past_double_click
click_icon 1
wait_for "the menu to close on a second left click" menu_closed
past_double_click
click_icon 1 2
sleep 1
[ "$(menu_windows)" -eq 1 ] || fail "a double click left $(menu_windows) menus open, not one"
xdotool key Escape
wait_for "Escape to close the menu" menu_closed
click_icon 3
wait_for "the menu on a right click" menu_open
xdotool key Escape
wait_for "Escape to close the right-click menu" menu_closed
past_double_click  # the next click is a click of its own
echo "tray test: a left click opens the menu at the icon, a second closes it, a double click leaves one open"

open_menu
xdotool key ctrl+q
ends_with_status "$app_pid" "Ctrl+Q"
listens "$moved" && fail "the endpoint still listens after quit"
[ -z "$(find "$session" -type s)" ] || fail "a socket file was left behind"
stop_companion
[ "${#icon_failures[@]}" -eq 0 ] || fail "${icon_failures[*]}"
echo "tray test: icon, menu, copy and quit work; screenshots in $shots"

# --- The X server goes away under the running application. ---------------
# This server resets as a bare X server does: the application is its first
# and only client.
start_x_server doomed 320x200x24 -reset
doomed_x=$x_server_pid
doomed_runtime="$work/runtime-doomed"
mkdir -m 700 "$doomed_runtime"
doomed_port=$(free_port)
env DISPLAY="$x_display" XDG_RUNTIME_DIR="$doomed_runtime" \
  ORVANTA_MCP_PORT="$doomed_port" "$app" >"$work/doomed.log" 2>&1 &
doomed_app=$!
pids+=("$doomed_app")
wait_for "the endpoint beside the doomed X server" listens "$doomed_port"
wait_for "the local service beside the doomed X server" test -n "$(find "$doomed_runtime" -type s)"
[ -n "$(find "$doomed_runtime" -path '*.running/*' -type f)" ] || fail "no running-copy lock to watch"
kill "$doomed_x"
for _ in $(seq 100); do kill -0 "$doomed_app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$doomed_app" 2>/dev/null && fail "the application outlived its X server by 10 s"
wait "$doomed_app" || true  # Qt ends it with status 1
[ -z "$(find "$doomed_runtime" -type s)" ] || fail "the socket file outlived the X server"
[ -z "$(find "$doomed_runtime" -path '*.running/*' -type f)" ] || fail "the running-copy lock outlived the X server"
[ "$(grep -c ' error .*The X server went away' "$work/doomed.log")" = 1 ] || fail "the end was not explained once"
echo "tray test: when the X server goes away the socket file and the lock go with the process"
