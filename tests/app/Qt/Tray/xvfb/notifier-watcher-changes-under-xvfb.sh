#!/usr/bin/env bash
# notifier-watcher-changes-under-xvfb.sh APP WATCHER: the tray item when the
# status-notifier watcher refuses it, never answers, or passes its name on,
# on a private X server and session bus, with the test's own watchers as the
# panel.
#   - A watcher that never answers the item's registration: within 6 s of the
#     start the log says that no tray shows the icon and gives the status row;
#     its late yes shows the icon.
#   - A watcher refuses the item: the log says so and gives the status row, as
#     without a tray, and never says that the icon is shown.
#   - The watcher's name passes straight to a watcher queued for it: the new
#     owner gets the item within 5 s, from a watcher that refused it and from
#     one that took it; the log says the icon is shown once one took it.
#   - The icon shown in an X11 tray host (trayer), a refusing watcher comes:
#     the icon is shown in the X11 tray again, and no status-notifier item is
#     left on the bus.
set -euo pipefail
app=$1 watcher=$2
test_name="notifier watcher changes test"
source "$(dirname "$0")/../../../../support/script-support.sh"

start_desktop

# Each watcher reads its commands from a fifo of its own and answers in its
# log, both named after it.
declare -A watcher_input watcher_pid
start_watcher() {  # start_watcher NAME [OPTION...]: answers in $work/NAME.log
  local name=$1 input
  shift
  mkfifo "$work/$name.in"
  "$watcher" "$@" <"$work/$name.in" >"$work/$name.log" 2>&1 &
  watcher_pid[$name]=$!
  pids+=($!)
  exec {input}>"$work/$name.in"
  watcher_input[$name]=$input
}
tell() { echo "$2" >&"${watcher_input[$1]}"; }  # tell NAME COMMAND
said_by() { grep -q -- "$2" "$work/$1.log"; }   # said_by NAME PATTERN
# The application's messages, without their time, level and category.
messages() { sed 's/^[^]]*\] //' "$work/$1.log"; }
logged() { messages "$1" | grep -qxF -- "$2"; }  # logged LOG MESSAGE
count_logged() { messages "$1" | grep -cxF -- "$2" || true; }
shown_on_x11() { [ "$(xdotool search --onlyvisible --class OrvantaMCPServer 2>/dev/null | wc -l)" -ge 1 ]; }
notifier_items() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ListNames |
    grep -c "org.kde.StatusNotifierItem-" || true
}
start_app() {  # start_app LOG PORT: sets app_pid
  ORVANTA_MCP_PORT=$2 "$app" >"$work/$1.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  wait_for "the endpoint on port $2" listens "$2"
}

# When the application logged MESSAGE, in seconds since its first record.
seconds_to() {  # seconds_to LOG MESSAGE
  local first line
  first=$(head -1 "$work/$1.log" | cut -d' ' -f1)
  line=$(grep -F -- "$2" "$work/$1.log" | head -1 | cut -d' ' -f1)
  echo "$(( ($(date -d "$line" +%s%3N) - $(date -d "$first" +%s%3N)) / 1000 ))"
}

# --- A watcher that never answers: bounded, and a late yes still counts. ----
start_watcher silent --silent
wait_for "the silent watcher to own the name" said_by silent "^watching$"
port=$(free_port)
started=$(date +%s%N)
start_app app-silent "$port"
wait_for "the silent watcher to leave the item unanswered" said_by silent "^silent org.kde.StatusNotifierItem-"
wait_for "the log to say no tray shows the icon" \
  logged app-silent "No tray shows the icon: serving without a menu until a tray takes it."
wait_for "the status row in the log" logged app-silent "Listening on http://127.0.0.1:$port/mcp"
echo "notifier watcher changes test: a silent watcher left the status row in the log" \
  "$(( ($(date +%s%N) - started) / 1000000 )) ms after the start"
within=$(seconds_to app-silent "No tray shows the icon")
[ "$within" -lt 6 ] || fail "the log said no tray shows the icon only $within s after the application's first record"
grep -q "error .*The tray has not answered the tray item's registration within 3 s" "$work/app-silent.log" ||
  fail "the log does not say why the icon is not shown"
tell silent answer
wait_for "the late answer" said_by silent "^item "
wait_for "the log to say the icon is shown after the late yes" logged app-silent "The tray icon is shown."
kill -TERM "$app_pid"
ends_with_status "$app_pid" "SIGTERM after a late yes"
kill "${watcher_pid[silent]}"
wait_for "the silent watcher to end" gone "${watcher_pid[silent]}"
echo "notifier watcher changes test: a silent watcher counted as none within 6 s, and its late yes showed the icon"

# --- A watcher that refuses the item: the log stands in for the menu. -------
start_watcher refusing --refuse
wait_for "the refusing watcher to own the name" said_by refusing "^watching$"
port=$(free_port)
start_app app "$port"
wait_for "the refusing watcher to refuse the item" said_by refusing "^refused org.kde.StatusNotifierItem-"
wait_for "the refusal in the log" grep -q "error .*The tray did not take the tray item" "$work/app.log"
wait_for "the status row in the log" logged app "Listening on http://127.0.0.1:$port/mcp"
logged app "No tray shows the icon: serving without a menu until a tray takes it." ||
  fail "the log does not say that no tray shows the icon"
! logged app "The tray icon is shown." || fail "the log says the icon is shown, though the watcher refused it"
echo "notifier watcher changes test: a refused item left the status row in the log, and no word of an icon shown"

# --- The name passes from the refusing watcher to one that takes the item. --
start_watcher taking --queue
wait_for "the taking watcher to queue for the name" said_by taking "^queued$"
tell refusing release
wait_for "the refusing watcher to let go of the name" said_by refusing "^released$"
within_5s "the item registered with the watcher that took the name over" said_by taking "^item "
wait_for "the log to say the icon is shown" logged app "The tray icon is shown."
logged app "The status-notifier watcher passed to a new owner: the tray item is offered to it." ||
  fail "the log does not say that the watcher changed hands"
echo "notifier watcher changes test: a watcher that took the refusing one's name got the item"

# --- The name passes on again, from a watcher that had taken the item. ------
start_watcher next --queue
wait_for "the next watcher to queue for the name" said_by next "^queued$"
tell taking release
wait_for "the taking watcher to let go of the name" said_by taking "^released$"
within_5s "the item registered with the next owner of the name" said_by next "^item "
[ "$(count_logged app "The tray icon is shown.")" = 1 ] || fail "the icon was said to be shown more than once"
kill -TERM "$app_pid"
ends_with_status "$app_pid" "SIGTERM"
echo "notifier watcher changes test: the next owner of the name got the item too"

# --- The icon in an X11 tray host; a refusing watcher comes later. ----------
kill "${watcher_pid[next]}"
trayer --edge top --align left --widthtype request --height 32 --SetDockType true --tint 0xF0F0F0 &
pids+=($!)
wait_for "the X11 tray host" xdotool search --class trayer
port=$(free_port)
start_app app-x11 "$port"
wait_for "the icon in the X11 tray" shown_on_x11
wait_for "the log to say the icon is shown" logged app-x11 "The tray icon is shown."
start_watcher refusing-later --refuse
wait_for "the later watcher to refuse the item" said_by refusing-later "^refused "
wait_for "the log to say the icon is back in the X11 tray" logged app-x11 "The tray icon is shown in the X11 tray instead."
wait_for "the icon back in the X11 tray" shown_on_x11
[ "$(notifier_items)" = 0 ] || fail "a status-notifier item is on the bus beside the X11 icon"
[ "$(grep -c "^refused " "$work/refusing-later.log")" = 1 ] || fail "the watcher was offered more than one item"
[ "$(count_logged app-x11 "The tray icon is shown.")" = 1 ] || fail "the icon was said to be shown after the refusal"
kill -TERM "$app_pid"
ends_with_status "$app_pid" "SIGTERM with the icon in the X11 tray"
echo "notifier watcher changes test: refused by a later watcher, the icon went back to the X11 tray, alone"
