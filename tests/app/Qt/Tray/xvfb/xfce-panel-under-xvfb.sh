#!/usr/bin/env bash
# xfce-panel-under-xvfb.sh APP GRAB CONTRAST COMPANION DATA SCREENSHOTS: the
# tray icon on Xfce's panel, as a person on an Xfce desktop sees it, on a
# light and on a dark GTK theme (Adwaita, Adwaita:dark), on a private X
# server and session bus.
#   - The panel is the first panel of Debian's Xfce layout (26 pixels high,
#     16-pixel icons) with only its status tray, which draws the icon itself.
#   - On each theme the idle and the connected bolt stand out from the panel,
#     and the connected bolt, the state a person looks for, has at least 1.3
#     times the idle bolt's pixels at 3:1 contrast or more.
# Screenshots and the icon 8 times enlarged (xfce-THEME-*.icon.png) go to
# SCREENSHOTS. Ends with status 77 (skipped) when xfce4-panel is not
# installed.
set -euo pipefail
app=$1 grab=$2 measure=$3 companion=$4 data=$5 shots=$6
mkdir -p "$shots"
test_name="xfce panel test"
if ! command -v xfce4-panel >/dev/null; then
  echo "$test_name: xfce4-panel is not installed (scripts/install-deps installs it)"
  exit 77
fi
source "$(dirname "$0")/../../../../support/script-support.sh"
unset ORVANTA_USER_RUNTIME_ROOT SESSION_MANAGER
# No accessibility bus: the panel would start one that outlives the test.
export NO_AT_BRIDGE=1
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
before_cleanup() { exec 4>&- 2>/dev/null || true; }

# The panel reads its layout from xfconfd, which the session bus starts with
# the bus's environment: this folder, so the panel asks no first-run question.
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="16"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
EOF

start_x_server desktop 640x400x24
export DISPLAY=$x_display
watching() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Peer.Ping
}
# The screen is shot until it differs from an earlier shot: the panel draws
# the icon a moment after the item shows it or changes it.
differs_from() {  # differs_from EARLIER NAME: shoots NAME, true when it differs
  "$grab" "$2" && ! cmp -s "$1" "$2"
}

failures=()
for theme in light dark; do
  gtk_theme=Adwaita
  [ "$theme" = dark ] && gtk_theme=Adwaita:dark
  shot="$shots/xfce-$theme"
  rm -f "$shot"-*.png
  # Each theme on a session bus of its own, so that nothing the last panel
  # left (its status tray's watcher, xfconfd) answers for the next.
  start_session_bus
  # No window manager runs here: the panel need not wait for one.
  GTK_THEME=$gtk_theme xfce4-panel --disable-wm-check >"$work/panel-$theme.log" 2>&1 &
  panel_pid=$!
  pids+=("$panel_pid")
  wait_for "the $theme panel's status tray" watching
  sleep 1
  "$grab" "$shot-bare.png"

  port=$(free_port)
  ORVANTA_MCP_PORT=$port "$app" >"$work/app-$theme.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  wait_for "the endpoint" listens "$port"
  wait_for "the idle icon on the $theme panel" differs_from "$shot-bare.png" "$shot-idle.png"
  sleep 1
  "$grab" "$shot-idle.png"

  rm -f "$work/companion.in" && mkfifo "$work/companion.in"
  "$companion" --data "$data" <"$work/companion.in" >"$work/companion-$theme.log" 2>&1 &
  companion_pid=$!
  pids+=("$companion_pid")
  exec 4>"$work/companion.in"
  wait_for "the companion to register" grep -qx registered "$work/companion-$theme.log"
  wait_for "the connected icon on the $theme panel" differs_from "$shot-idle.png" "$shot-connected.png"
  sleep 1
  "$grab" "$shot-connected.png"

  # Measured now, judged at the end, so that both themes are tried either way.
  echo "$test_name: $theme panel:"
  "$measure" --connected-gain 1.3 "$shot-idle.png" "$shot-connected.png" ||
    failures+=("the bolts do not read right on the $theme panel")

  exec 4>&-
  stop "$companion_pid" "the companion"
  stop "$app_pid" "the application"
  stop "$panel_pid" "the panel"
done
[ "${#failures[@]}" -eq 0 ] || fail "${failures[*]}; screenshots in $shots"
echo "$test_name: both bolts read right on the light and the dark panel; screenshots in $shots"
