#!/usr/bin/env bash
# Notices through a real notification service (dunst) on a private session bus, on a display
# with no notification area: the low-balance notice arrives there with the program's name, its
# desktop entry and icon and the "充值" button, and the button reaches back into the client.
# Usage: notices.sh [build-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
. "$root/scripts/lib/session.sh"
geo="$work/geometry.txt"
. "$root/tests/e2e/drive.sh"

copy_program
# The browser notes the address it is asked to open.
printf '#!/bin/sh\necho "$1" >> "%s/opened.txt"\n' "$work" > "$work/browser"
chmod +x "$work/browser"
export BROWSER="$work/browser"
start_portal || exit 1
python3 "$root/scripts/lib/set-server.py" "$prog/config.ini" "127.0.0.1:$port"
portal_control "balance 3.20" # below the 5.00 元 the client warns under
start_display $((700 + RANDOM % 100)) || exit 1

# The bus, and on it dunst and a monitor of what is said to it.
dbus-daemon --config-file="$root/tests/support/private-bus.conf" --nofork \
  --print-address=3 3> "$work/bus.address" 2> /dev/null &
pids+=($!)
until_true 5 test -s "$work/bus.address" || { echo "the session bus did not start"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus.address")"
dbus-monitor "interface='org.freedesktop.Notifications'" > "$work/monitor.log" 2>&1 &
pids+=($!)
# Its button is what dunstctl's action presses for the client's notices.
printf '[zorvane]\n    appname = "Zorvane 一号通"\n    action_name = action\n' > "$work/dunstrc"
dunst -config "$work/dunstrc" > "$work/dunst.log" 2>&1 &
pids+=($!)
owned() {
  dbus-send --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2> /dev/null | grep -q true
}
check "dunst runs on the bus" until_true 10 owned

ZORVANE_GEOMETRY_FILE="$geo" "$prog/zorvane" > "$work/client.log" 2>&1 &
client=$!
pids+=($client)
check "the login window opens" until_true 15 window_shown LoginWindow
check "the sign-in succeeds" first_sign_in
notified() { grep -q 'member=Notify' "$work/monitor.log"; }
check "the low balance is told to the notification service" until_true 10 notified
# The Notify call as dbus-monitor shows it, and a line of it.
notice() { sed -n '/member=Notify/,/int32 -1/p' "$work/monitor.log"; }
says() { notice | grep -qxF -- "$1"; }
check "under the program's name" says '   string "Zorvane 一号通"'
check "with its icon" says '   string "com.zorvane.Client"'
check "with the text" bash -c "sed -n '/member=Notify/,/int32 -1/p' '$work/monitor.log' | grep -qF '当前余额 3.20 元，低于提醒金额 5.00 元。'"
check "with the 充值 button" says '      string "充值"'
check "and the desktop entry" bash -c "sed -n '/member=Notify/,/int32 -1/p' '$work/monitor.log' | grep -A1 -F 'string \"desktop-entry\"' | grep -qF 'string \"com.zorvane.Client\"'"
check "nothing shows in a box instead" window_gone QMessageBox
check "dunst shows it" until_true 5 bash -c "[ \"\$(dunstctl count displayed)\" = 1 ]"
import -window root "$build/desktop-screenshots/notice.png" 2> /dev/null || true
dunstctl action 0
check "its button reached the client, which opened the pay page" \
  until_true 8 grep -qsxF "http://127.0.0.1:$port/qarlo/pay.html" "$work/opened.txt"
echo "notices: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
