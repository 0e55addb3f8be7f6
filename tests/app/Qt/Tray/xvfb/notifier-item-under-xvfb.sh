#!/usr/bin/env bash
# notifier-item-under-xvfb.sh APP GRAB COMPANION WATCHER DATA SCREENSHOTS: the
# tray item on a desktop whose panel speaks the status-notifier protocol, on a
# private X server and a private session bus, with the test's own watcher as
# the panel.
#   - With no watcher the item docks in the X11 tray host (trayer).
#   - A watcher started 3 s after the application gets the item within 5 s,
#     and the X11 icon goes; a watcher that restarts gets it again.
#   - With the status-notifier tray the only one, the log says within 5 s of
#     the watcher's restart that the icon is shown again.
#   - The item is a menu, names its bolt from the icon theme beside the
#     program (the file is there) with our pictures beside it, says what the
#     icon shows (IconAccessibleDesc), and its menu lists the rows, follows
#     the companion connecting, copies the URL and quits on the host's clicks.
#   - A left click (Activate) opens the application's own menu in an X11
#     session (screenshot menu-activate.png), and nothing in a Wayland session.
set -euo pipefail
app=$1 grab=$2 companion=$3 watcher=$4 data=$5 shots=$6
mkdir -p "$shots"
test_name="notifier item test"
source "$(dirname "$0")/../../../../support/script-support.sh"
before_cleanup() { exec 5>&- 6>&- 2>/dev/null || true; }

start_desktop
trayer --edge top --align left --widthtype request --height 32 --SetDockType true --tint 0xF0F0F0 &
tray_pid=$!
pids+=("$tray_pid")
wait_for "the X11 tray host" xdotool search --class trayer
windows() { xdotool search --onlyvisible --class OrvantaMCPServer 2>/dev/null | wc -l; }
shown_on_x11() { [ "$(windows)" -ge 1 ]; }
not_on_x11() { [ "$(windows)" -eq 0 ]; }
stop_tray() { stop "$tray_pid" "the X11 tray host"; }

# The panel: the watcher reads commands from a fifo and answers in its log.
watcher_pid=
watcher_log=
start_watcher() {  # start_watcher LOG
  watcher_log=$1
  rm -f "$work/watcher.in" && mkfifo "$work/watcher.in"
  "$watcher" <"$work/watcher.in" >"$watcher_log" 2>&1 &
  watcher_pid=$!
  pids+=("$watcher_pid")
  exec 5>"$work/watcher.in"
  wait_for "the watcher" grep -qx watching "$watcher_log"
}
stop_watcher() { exec 5>&-; stop "$watcher_pid" "the watcher"; }
ask() {  # ask COMMAND PATTERN: sends the command; the answer matching PATTERN is printed
  local before
  before=$(wc -l <"$watcher_log")
  echo "$1" >&5
  wait_for "an answer to '$1'" bash -c "tail -n +$((before + 1)) '$watcher_log' | grep -q -- '$2'"
  tail -n +$((before + 1)) "$watcher_log" | grep -- "$2" | head -1
}

# --- No watcher: the X11 tray host shows the icon. --------------------------
port=$(free_port)
url="http://127.0.0.1:$port/mcp"
ORVANTA_MCP_PORT=$port "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
wait_for "the endpoint" listens "$port"
wait_for "the icon in the X11 tray" shown_on_x11
echo "notifier item test: without a watcher the icon docks in the X11 tray"

# --- A watcher 3 s later gets the item; the X11 icon goes. ------------------
sleep 3
start_watcher "$work/watcher.log"
within_5s "the item registered with a late watcher" grep -q "^item " "$work/watcher.log"
wait_for "the X11 icon gone" not_on_x11
echo "notifier item test: a watcher started 3 s late got the item, and the X11 icon went"

expect() {  # expect COMMAND ANSWER
  local answer
  answer=$(ask "$1" "^${1#get }=\|^layout\|^no ")
  [ "$answer" = "$2" ] || fail "'$1' answered '$answer', not '$2'"
}
# The bolt by name, found in the theme beside the program.
expect_icon() {  # expect_icon NAME DESCRIPTION
  local theme="$(cd "$(dirname "$app")" && pwd)/icons"
  expect "get IconThemePath" "IconThemePath=$theme"
  expect "get IconName" "IconName=app.orvanta.Orvanta.MCPServer-$1-symbolic"
  [ -f "$theme/hicolor/scalable/status/app.orvanta.Orvanta.MCPServer-$1-symbolic.svg" ] || fail "no file for $1"
  expect "get IconAccessibleDesc" "IconAccessibleDesc=$2"
}
expect "get ItemIsMenu" "ItemIsMenu=true"
expect_icon bolt "OrvantaMCPServer: Idle"
expect "get Category" "Category=ApplicationStatus"
expect "get Id" "Id=OrvantaMCPServer"
expect "get Title" "Title=OrvantaMCPServer"
expect "get Status" "Status=Active"
idle=$(ask "get IconPixmap" "^IconPixmap=")
for size in 16x16 22x22 24x24 32x32 48x48 64x64; do
  [[ "$idle" == *" $size/"* || "$idle" == "IconPixmap=$size/"* ]] || fail "no $size picture: $idle"
done
layout=$(ask layout "^layout")
version_row=${layout#layout }
version_row=${version_row%% |*}
[[ "$version_row" == "OrvantaMCPServer "*" (disabled)" ]] || fail "the first row reads '$version_row'"
expected="layout $version_row | --- | Idle (disabled) | --- | Listening on $url (disabled) | Copy Endpoint URL | --- | Quit OrvantaMCPServer"
[ "$layout" = "$expected" ] || fail "the menu reads '$layout', not '$expected'"
echo "notifier item test: ItemIsMenu, the idle bolt by name and its description, the five rows read back"

# --- The companion connects: the menu and the icon follow. -----------------
mkfifo "$work/companion.in"
"$companion" --data "$data" <"$work/companion.in" >"$work/companion.log" 2>&1 &
companion_pid=$!
pids+=("$companion_pid")
exec 6>"$work/companion.in"
wait_for "the companion to register" grep -qx registered "$work/companion.log"
wait_for "a menu signal" grep -q "^signal \(LayoutUpdated\|ItemsPropertiesUpdated\)" "$work/watcher.log"
wait_for "the new icon signal" grep -qx "signal NewIcon" "$work/watcher.log"
expect layout "${expected/Idle/Connected (1)}"
connected=$(ask "get IconPixmap" "^IconPixmap=")
[ "$connected" != "$idle" ] || fail "the pictures are the same with and without a companion"
expect_icon bolt-fill "OrvantaMCPServer: Connected (1)"
echo "notifier item test: the menu read Connected (1) after a signal, and the pictures, the name and the description changed"

# --- The host's clicks. -----------------------------------------------------
expect_said() { ask "$1" "^$2" >/dev/null; }
expect_said "click Copy Endpoint URL" "clicked Copy Endpoint URL"
wait_for "the URL on the clipboard" bash -c "[ \"\$(xclip -o -selection clipboard)\" = '$url' ]"
echo "notifier item test: Copy Endpoint URL put $url on the clipboard"
xdotool mousemove 200 200  # the menu opens at the pointer
expect_said activate activated
wait_for "the menu opened by Activate" shown_on_x11
sleep 0.3
"$grab" "$shots/menu-activate.png"
xdotool key Escape
wait_for "the menu closed by Escape" not_on_x11
echo "notifier item test: Activate opens the application's menu in an X11 session"

# --- The watcher restarts: the X11 icon stands in, then the item is back. --
stop_watcher
wait_for "the X11 icon back while no watcher runs" shown_on_x11
start_watcher "$work/watcher-again.log"
within_5s "the item registered with the restarted watcher" grep -q "^item " "$work/watcher-again.log"
wait_for "the X11 icon gone again" not_on_x11
# Qt's own status-notifier item never joins ours.
items=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.ListNames | grep -c "org.kde.StatusNotifierItem-" || true)
[ "$items" = 1 ] || fail "$items status-notifier items are on the bus, not one"
[ "$(grep -c "^item " "$work/watcher-again.log")" = 1 ] || fail "the restarted watcher got more than one item"
echo "notifier item test: a restarted watcher got the item back, and only ours"

# --- The watcher restarts with no X11 tray host: the log follows. ----------
stop_tray
trays_gone=$(grep -c "offers no tray" "$work/app.log" || true)
stop_watcher
wait_for "the log to say the tray went" bash -c "[ \$(grep -c 'offers no tray' '$work/app.log') -gt $trays_gone ]"
start_watcher "$work/watcher-alone.log"
within_5s "the log to end with the icon shown after the watcher restarted" \
  bash -c "tail -1 '$work/app.log' | grep -q '\] The tray icon is shown\.\$'"
wait_for "the item registered with the watcher" grep -q "^item " "$work/watcher-alone.log"
echo "notifier item test: with no other tray the log says the icon is shown again when the watcher restarts"

expect_said "click Quit OrvantaMCPServer" "clicked Quit OrvantaMCPServer"
ends_with_status "$app_pid" "Quit from the host's menu"
listens "$port" && fail "the endpoint still listens after quit"
echo "notifier item test: Quit from the host's menu ended the application with status 0"

# --- A Wayland session, the application on XWayland: Activate opens nothing.
WAYLAND_DISPLAY=wayland-orvanta-none QT_QPA_PLATFORM=xcb ORVANTA_MCP_PORT=$(free_port) "$app" \
  >"$work/wayland-session.log" 2>&1 &
wayland_app=$!
pids+=("$wayland_app")
wait_for "the item of the Wayland session" bash -c "[ \"\$(grep -c '^item ' '$watcher_log')\" -ge 2 ]"
expect_said activate activated
sleep 1
not_on_x11 || fail "Activate opened a window in a Wayland session"
kill -TERM "$wayland_app"
ends_with_status "$wayland_app" "SIGTERM in a Wayland session"
echo "notifier item test: Activate opens nothing of the application's own in a Wayland session"
