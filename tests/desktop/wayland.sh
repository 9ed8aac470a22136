#!/usr/bin/env bash
# The client under a Wayland compositor (sway, headless, no GPU): the login window comes up in
# front of the main window with the keyboard, takes typed keys and signs in against the
# stand-in portal; a later start hands over the launcher's activation token and the running
# client's window comes forward with it.
# Usage: wayland.sh [build-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
. "$root/scripts/lib/session.sh"
geo="$work/geometry.txt"
. "$root/tests/e2e/drive.sh"
shots="$build/desktop-screenshots"
mkdir -p "$shots"

prog="$work/program"
cp -r "$build/program" "$prog"
rm -f "$prog/phonebook.dat"
start_portal --log-file "$work/requests.log" || exit 1
python3 "$root/scripts/lib/set-server.py" "$prog/config.ini" "127.0.0.1:$port"

# sway refuses to run as root: as root it runs as nobody, in a runtime folder of nobody's.
swayrun="$work/sway"
mkdir -m 700 "$swayrun"
as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 711 "$work" # nobody passes through to its own folder
  chown nobody "$swayrun"
  as_compositor=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
fi
printf 'output HEADLESS-1 resolution 1024x768\nfocus_on_window_activation focus\n' > "$work/sway.conf"
chmod 644 "$work/sway.conf"
env -i PATH="$PATH" HOME="$swayrun" XDG_RUNTIME_DIR="$swayrun" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as_compositor[@]}" \
  sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
pids+=($!)
until_true 10 bash -c "ls '$swayrun'/wayland-* '$swayrun'/sway-ipc.* > /dev/null 2>&1" || {
  cat "$work/sway.log"
  echo "sway did not start"
  exit 1
}
export WAYLAND_DISPLAY="$(ls "$swayrun"/wayland-? | head -1)"
export SWAYSOCK="$(ls "$swayrun"/sway-ipc.* | head -1)"
export QT_QPA_PLATFORM=wayland
unset DISPLAY DBUS_SESSION_BUS_ADDRESS
# The client's own runtime folder: its socket for the hand-over.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

# The window sway has given the keyboard, by its title.
focused() {
  swaymsg -t get_tree 2> /dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("focused"): print(n.get("name") or ""); return True
    return any(walk(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
walk(json.load(sys.stdin))'
}
focused_is() { [ "$(focused)" = "$1" ]; }
shot() { grim "$shots/wayland-$1.png" 2> /dev/null || true; }
# Keys for wtype (text, or -k KEY). Each wtype brings a keyboard of its own, and this Qt drops
# the first key after a new keyboard's layout arrives: a Shift goes first.
keys() {
  wtype -k Shift_L -d 20 "$@"
  sleep 0.3
}

ZORVANE_GEOMETRY_FILE="$geo" "$prog/zorvane" > "$work/client.log" 2>&1 &
client=$!
pids+=($client)

echo "the first start:"
check "the login window comes up" until_true 15 window_shown LoginWindow
check "the main window is up behind it" until_true 5 window_shown MainWindow
check "the login window has the keyboard" until_true 5 focused_is "Zorvane登陆"
until_true 10 test "$(captchas)" -gt 0
check "the account box has the focus" until_true 3 grep -qx 'focus:LoginWindow/编辑框_用户' "$geo"
shot login
keys "$account"
keys -k Tab
keys "$password"
keys -k Tab
keys "$(captcha)"
check "the account went into the account box" until_true 3 grep -qxF "text:编辑框_用户 $account" "$geo"
check "and the captcha into its box" until_true 3 grep -qxF "text:编辑框_验证码 $(captcha)" "$geo"
keys -k Return
check "the sign-in succeeds and the login window closes" until_true 10 window_gone LoginWindow
check "the portal saw what was typed" \
  grep -qF "j_username=$account&j_password=$password&j_captcha_response=" "$work/requests.log"
check "the main window has the keyboard" until_true 5 focused_is "Zorvane系统-127.0.0.1:$port"
check "in the callee box" until_true 3 grep -qx 'focus:MainWindow/编辑框_被叫号码' "$geo"
shot signed-in

echo "a later start from the menu, with the launcher's activation token:"
swaymsg -q workspace 2
check "another workspace is in front" until_true 3 focused_is 2
token=$(python3 "$root/tests/desktop/activation-token.py" com.zorvane.Client)
check "the launcher got a token" test -n "$token"
XDG_ACTIVATION_TOKEN="$token" "$prog/zorvane" > "$work/second.log" 2>&1
check "the later start handed over and ended with 0" test $? -eq 0
check "the main window came forward with the keyboard" until_true 5 focused_is "Zorvane系统-127.0.0.1:$port"
shot handed-over
echo "wayland: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
