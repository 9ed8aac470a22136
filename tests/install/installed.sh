#!/usr/bin/env bash
# The package and the installed client: builds the .deb and runs lintian on it, installs the
# project into a scratch root, validates the desktop entry, the metadata and the manual page,
# asks the command line for its help and version, then runs the installed client under Xvfb
# with HOME and the XDG folders in a scratch folder: an earlier version's files move to their
# places (and stay in use where they cannot), it signs in with "记住密码" ticked, "开机时启动"
# writes and removes the autostart entry, "退出(&Q)" leaves no socket, and nothing was written
# under the install root.
# Usage: installed.sh [build-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
. "$root/scripts/lib/session.sh"
geo="$work/geometry.txt"
. "$root/tests/e2e/drive.sh"
id=$(sed -n 's/.*kApplicationId = "\([^"]*\)".*/\1/p' "$root/store/names.h")

echo "package:"
rm -f "$build"/zorvane_*.deb # one of an earlier version would be taken for this one
(cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(readlink -f "$(ls "$build"/zorvane_*.deb | head -1)")
echo "  $deb"
dpkg-deb -f "$deb" Depends | sed 's/^/  /'
dest="$work/root"
DESTDIR="$dest" cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
installed_files() { (cd "$dest" && find . -type f | sort); }
check "the package holds what the install rules install" \
  diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort) <(installed_files)
check "its dependencies resolve on this system" apt-get install -s -qq "$deb"
lint() { lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; return 1; }; }
check "lintian finds no error and no warning" lint
check "the desktop entry is valid" desktop-file-validate "$dest/usr/share/applications/$id.desktop"
metadata() {
  appstreamcli validate --pedantic --no-net --no-color "$dest/usr/share/metainfo/$id.metainfo.xml" > "$work/as.log" 2>&1 &&
    ! grep -q '^[EW]:' "$work/as.log" || { cat "$work/as.log"; return 1; }
}
check "the metadata is valid, with no warning even pedantically" metadata
manual() {
  MANWIDTH=80 man --warnings -E UTF-8 -l "$dest/usr/share/man/man1/zorvane.1.gz" > "$work/man.txt" 2> "$work/man.err" &&
    test ! -s "$work/man.err" && grep -q 'EXIT STATUS' "$work/man.txt"
}
check "the manual page renders without a warning" manual
# The command line answers without a display and without a running client.
zv() { env -u DISPLAY -u WAYLAND_DISPLAY "$dest/usr/bin/zorvane" "$@" > "$work/out" 2> "$work/err"; }
version=$(dpkg-deb -f "$deb" Version)
usage() { zv "$1" && grep -q -- --version "$work/out" && test ! -s "$work/err"; }
version_is() { zv "$1" && test "$(cat "$work/out")" = "zorvane $version" && test ! -s "$work/err"; }
refused() {
  zv --frobnicate
  [ $? = 2 ] && grep -q -- --frobnicate "$work/err" && test ! -s "$work/out"
}
for o in -h --help; do check "$o prints the usage and exits 0" usage $o; done
for o in -v --version; do check "$o prints the version and exits 0" version_is $o; done
check "an unknown option is refused on standard error with status 2" refused
check "the desktop entry dials tel: and callto: links" \
  grep -qx 'MimeType=x-scheme-handler/tel;x-scheme-handler/callto;' "$dest/usr/share/applications/$id.desktop"
for f in scalable/apps/$id.svg 48x48/apps/$id.png 256x256/apps/$id.png; do
  check "the icon $f" test -s "$dest/usr/share/icons/hicolor/$f"
done
snapshot() { (cd "$dest" && find . -printf '%p %s %m %T@\n' | sort); }
snapshot > "$work/before.txt"

echo "the installed client, signed in with the password remembered:"
home="$work/home"
mkdir -p "$home"
use_home() {
  home="$1"
  mkdir -p "$home"
  export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state"
  user_config="$XDG_CONFIG_HOME/zorvane/config.ini"
}
use_home "$home"
unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS # the socket's own folder; no keyring: the scramble
start_portal || exit 1
start_display $((300 + RANDOM % 100)) || exit 1
start_window_manager || exit 1
socket="/tmp/zorvane-$(id -u)/zorvane-${DISPLAY//:/_}.socket"

# What an earlier version left in the config folder: a phone book of two contacts and a call
# history of two calls, in GBK.
leave_earlier_files() {
  mkdir -p "$XDG_CONFIG_HOME/zorvane"
  printf '[\xd5\xc5\xc8\xfd]\r\nphonenumber=13700000001\r\nQQ=10001\r\n[Li]\r\nphonenumber=13700000002\r\n' \
    > "$XDG_CONFIG_HOME/zorvane/phonebook.dat"
  printf '2026-01-02 03:04:05\t13900000001\t13700000001\t\xd5\xc5\xc8\xfd\taccepted\n%s\n' \
    "$(printf '2026-01-02 03:05:06\t13900000001\t13700000002\tLi\trefused')" > "$XDG_CONFIG_HOME/zorvane/callhistory.dat"
  cp "$XDG_CONFIG_HOME/zorvane/phonebook.dat" "$work/book.expected"
  cp "$XDG_CONFIG_HOME/zorvane/callhistory.dat" "$work/history.expected"
  # A user's own "server" points the installed client at the stand-in.
  python3 "$root/scripts/lib/set-server.py" "$user_config" "127.0.0.1:$port"
}
start_client() { # [remember]: signs in, with "记住密码" ticked when asked
  local n
  n=$(captchas)
  rm -f "$geo"
  ZORVANE_GEOMETRY_FILE="$geo" "$dest/usr/bin/zorvane" > "$work/client.log" 2>&1 &
  client=$!
  pids+=($client)
  check "the login window opens" until_true 15 window_shown LoginWindow
  until_true 10 test "$(captchas)" -gt "$n"
  click 编辑框_用户 && key ctrl+a && type_text "$account"
  click 编辑框_密码 && type_text "$password"
  click 编辑框_验证码 && type_text "$(captcha)"
  [ "${1:-}" = remember ] && click 选择框_记住密码
  import -window root "$build/installed-login.png" 2> /dev/null || true
  click 按钮_登录
  check "the sign-in succeeds" until_true 10 window_gone LoginWindow
  check "the main window shows" until_true 5 window_shown MainWindow
}
program_menu() { # item: the main window's menu "程序(&P)" is open, by its key, with the item
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name 'Zorvane系统' | head -1)" 2> /dev/null
  sleep 0.3
  key alt+p
  until_true 5 grep -q "^menu:$1 " "$geo"
}
lists() { # window, list, rows, command...: what the command opens lists exactly that many rows
  local window="$1" list="$2" rows="$3"
  shift 3
  "$@" && until_true 5 window_shown "$window" || return 1
  until_true 5 grep -q "^$list#$((rows - 1)) " "$geo" && ! grep -q "^$list#$rows " "$geo"
  local listed=$?
  key alt+F4
  until_true 5 window_gone "$window" && return $listed
}
open_history() { program_menu '通话记录(&L)' && key l; }
the_client_lists_the_earlier_files() {
  check "the phone book window lists the earlier contacts" lists PhoneBookWindow 超级列表框_联系人 2 click 按钮_电话簿
  check "the history window lists the earlier calls" lists HistoryWindow 超级列表框_通话记录 2 open_history
}
quit() {
  program_menu '退出(&Q)' && key q
  until_true 10 bash -c "! kill -0 $client 2> /dev/null"
}
toggle_autostart() { program_menu 开机时启动 && click menu:开机时启动; }

leave_earlier_files
start_client remember
check "the earlier phone book moved to the data folder" \
  bash -c "cmp -s '$work/book.expected' '$XDG_DATA_HOME/zorvane/phonebook.dat' && test ! -e '$XDG_CONFIG_HOME/zorvane/phonebook.dat'"
check "the earlier call history moved to the state folder" \
  bash -c "cmp -s '$work/history.expected' '$XDG_STATE_HOME/zorvane/callhistory.dat' && test ! -e '$XDG_CONFIG_HOME/zorvane/callhistory.dat'"
the_client_lists_the_earlier_files
setting() { grep -a "^$1=" "$user_config" | tr -d '\r'; }
check "the sign-in is remembered in the XDG folder" test "$(setting selected)" = "selected=1"
check "with the account" test "$(setting user)" = "user=$account"
check "and the password, scrambled, as no keyring runs" grep -aqE '^pass=[A-Za-z0-9]{2,}' "$user_config"
check "the folder is the user's alone (0700)" test "$(stat -c %a "$XDG_CONFIG_HOME/zorvane")" = 700
check "the file is the user's alone (0600)" test "$(stat -c %a "$user_config")" = 600
check "the banner is in the XDG cache" test -f "$XDG_CACHE_HOME/zorvane/gonggao.png"
check "the user's skins folder is there" test -d "$XDG_DATA_HOME/zorvane/Skins"
check "the data and state folders are the user's alone (0700)" \
  test "$(stat -c %a "$XDG_DATA_HOME/zorvane" "$XDG_STATE_HOME/zorvane")" = "$(printf '700\n700')"
check "the installation's texts stay out of the user's file" bash -c "! grep -aqi '^\[about\]' '$user_config'"
click 按钮_1 # the key click's sound module loads at the first click
modules="$dest/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/zorvane"
check "its modules load from the installation's private folder" \
  until_true 5 bash -c "grep -q '$modules/zvsound.so' /proc/$client/maps && grep -q '$modules/Skin.so' /proc/$client/maps"
entry="$XDG_CONFIG_HOME/autostart/$id.desktop"
wrote() {
  program_menu 开机时启动 || return 1
  import -window root "$build/installed-menu.png" 2> /dev/null || true
  click menu:开机时启动 && until_true 5 test -f "$entry"
}
removed() { toggle_autostart && until_true 5 test ! -e "$entry"; }
check "\"开机时启动\" writes an autostart entry" wrote
check "a valid one that starts this client, not hidden" \
  bash -c "desktop-file-validate '$entry' && grep -qx 'Exec=$dest/usr/bin/zorvane' '$entry' && ! grep -q '^Hidden' '$entry'"
check "and removes it again" removed
check "\"退出(&Q)\" ends the client" quit
check "and leaves no socket or lock" bash -c "! ls '$socket'* 2> /dev/null"
snapshot > "$work/after.txt"
check "nothing was written under the install root" diff "$work/before.txt" "$work/after.txt"

echo "the installed client, when the earlier files cannot move:"
use_home "$work/home2"
leave_earlier_files
# Root may write any folder: a file where the data and state folders belong stops the move.
mkdir -p "$XDG_DATA_HOME" "$XDG_STATE_HOME"
echo blocked > "$XDG_DATA_HOME/zorvane"
echo blocked > "$XDG_STATE_HOME/zorvane"
start_client
the_client_lists_the_earlier_files
check "the earlier files stay where they were, whole" \
  bash -c "cmp -s '$work/book.expected' '$XDG_CONFIG_HOME/zorvane/phonebook.dat' && cmp -s '$work/history.expected' '$XDG_CONFIG_HOME/zorvane/callhistory.dat'"
check "nothing went anywhere else" bash -c "test \"\$(cat '$XDG_DATA_HOME/zorvane' '$XDG_STATE_HOME/zorvane')\" = \"\$(printf 'blocked\nblocked')\""
check "the client quits" quit

# A portable copy unpacked by an administrator: root's folder, 0755, run by another user. It
# uses its own config.ini ("about", "server") and modules, read only, and keeps the person's
# files in the person's XDG folders.
readonly_copy() {
  local ro="$work/ro-program" h="$work/ro-home" saved_geo="$geo" ok=0
  rm -rf "$ro" "$h"
  cp -r "$build/program" "$ro"
  rm -f "$ro/phonebook.dat" "$ro/callhistory.dat" "$ro/Skins/gonggao.png"
  python3 "$root/scripts/lib/set-server.py" "$ro/config.ini" "127.0.0.1:$port"
  chmod -R u+rwX,go+rX,go-w "$ro"
  chmod 755 "$work"
  mkdir -p "$h" && chown 65534 "$h"
  geo="$h/geometry.txt"
  local ver
  ver=$(grep -a '^ver=' "$ro/config.ini" | tr -d '\r' | cut -d= -f2)
  (cd "$ro" && find . -printf '%p %s %m %T@\n' | sort) > "$work/ro-before.txt"
  local n
  n=$(captchas)
  setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME \
    -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME="$h" DISPLAY="$DISPLAY" \
    ZORVANE_GEOMETRY_FILE="$geo" "$ro/zorvane" > "$work/ro-client.log" 2>&1 &
  client=$!
  pids+=($client)
  until_true 15 window_shown LoginWindow || ok=1
  until_true 3 grep -qxF "text:标签_版本号 $ver" "$geo" || { echo "  (the version label is not $ver)"; ok=1; }
  until_true 10 test "$(captchas)" -gt "$n" || { echo "  (no captcha from the copy's portal)"; ok=1; }
  grep -q "$ro/Skin.so" "/proc/$client/maps" || { echo "  (the skin library is not the copy's)"; ok=1; }
  click 编辑框_用户 && key ctrl+a && type_text "$account"
  click 编辑框_密码 && type_text "$password"
  click 编辑框_验证码 && type_text "$(captcha)"
  click 选择框_记住密码
  click 按钮_登录
  until_true 10 window_gone LoginWindow || { echo "  (the sign-in did not succeed)"; ok=1; }
  until_true 5 grep -aq "^user=$account" "$h/.config/zorvane/config.ini" ||
    { echo "  (the sign-in is not remembered in the person's config folder)"; ok=1; }
  quit || ok=1
  (cd "$ro" && find . -printf '%p %s %m %T@\n' | sort) > "$work/ro-after.txt"
  diff "$work/ro-before.txt" "$work/ro-after.txt" > /dev/null || { echo "  (the copy's folder changed)"; ok=1; }
  geo="$saved_geo"
  rm -rf /tmp/zorvane-65534
  return $ok
}
if [ "$(id -u)" -eq 0 ]; then
  echo "a portable copy in a folder the person cannot write to:"
  check "it uses its own hosts, version and skin library, and keeps the person's files in the XDG folders" readonly_copy
fi

# The client keeps its memory from other processes of the user: not dumpable, so its /proc
# files are root's. As root every process's are, so a client run as nobody shows it.
not_dumpable() {
  [ -e /tmp/zorvane-65534 ] || made_nobody_folder=1
  if [ "$(id -u)" -ne 0 ]; then
    ZORVANE_GEOMETRY_FILE="$geo" "$dest/usr/bin/zorvane" -platform offscreen > /dev/null 2>&1 &
  else
    local h="$work/nobody"
    mkdir -p "$h" && chown 65534 "$h" && chmod 755 "$work"
    setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR HOME="$h" XDG_CONFIG_HOME="$h" \
      XDG_DATA_HOME="$h" XDG_STATE_HOME="$h" XDG_CACHE_HOME="$h" DISPLAY=:none \
      "$dest/usr/bin/zorvane" -platform offscreen > /dev/null 2>&1 &
  fi
  local p=$! ok=1
  pids+=($p)
  until_true 10 bash -c "test \"\$(stat -c %u /proc/$p/status)\" = 0 && grep -q '^Name:.*zorvane' /proc/$p/status" && ok=0
  kill "$p" 2> /dev/null
  wait "$p" 2> /dev/null
  [ "${made_nobody_folder:-0}" = 1 ] && rm -rf /tmp/zorvane-65534
  return $ok
}
check "the client's memory cannot be read by the user's other processes" not_dumpable

# A desktop that starts the client through D-Bus (DBusActivatable) asks the session bus for its
# name: the package's service file starts it, here with the scratch root in place of /usr.
check "the package's D-Bus service file starts the client for its name" \
  grep -qx "Exec=/usr/bin/zorvane --gapplication-service" "$dest/usr/share/dbus-1/services/$id.service"
activated() {
  local services="$work/services" conf="$work/activation.conf"
  mkdir -p "$services"
  sed "s|^Exec=/usr/|Exec=$dest/usr/|" "$dest/usr/share/dbus-1/services/$id.service" > "$services/$id.service"
  sed "s|</busconfig>|  <servicedir>$services</servicedir>\n</busconfig>|" \
    "$root/tests/support/private-bus.conf" > "$conf"
  rm -f "$geo"
  ZORVANE_GEOMETRY_FILE="$geo" geo="$geo" dbus-run-session --config-file="$conf" -- bash -c '
    . "$1"
    gdbus call --session --dest "$2" --object-path /com/zorvane/Client \
      --method org.freedesktop.Application.Activate "{}" > /dev/null || exit 1
    pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$2" | sed "s/^(uint32 \([0-9]*\),)$/\1/")
    until_true 15 window_shown LoginWindow
    shown=$?
    kill "$pid"
    until_true 10 bash -c "! kill -0 $pid 2> /dev/null"
    exit $shown' activated "$root/tests/e2e/drive.sh" "$id" > "$work/activation.log" 2>&1
}
check "D-Bus activation of the installed client opens its login window" activated

# On a machine that is there to be changed (CI), the package goes into the system itself with
# apt-get and out again with nothing left behind.
if [ "${ZORVANE_SYSTEM_INSTALL:-0}" = 1 ] && ! dpkg-query -W zorvane > /dev/null 2>&1; then
  echo "the package in the system:"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  apt() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq "$@" >> "$work/apt.log" 2>&1 || { cat "$work/apt.log"; return 1; }; }
  check "apt-get installs it" apt install "$deb"
  check "the menu has its entry" test -f "/usr/share/applications/$id.desktop"
  check "every library it needs is there" bash -c "test -f /usr/share/zorvane/config.ini && ! ldd /usr/bin/zorvane /usr/lib/*/zorvane/*.so | grep -q 'not found'"
  check "apt-get removes it" apt purge zorvane
  left() { dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | while read -r f; do [ -e "$f" ] && echo "$f"; done; }
  check "nothing of it is left" test -z "$(left)"
fi
echo "install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
