#!/usr/bin/env bash
# Qt's own texts in Chinese: under LANG=zh_CN.UTF-8 the client loads Qt's translation, and the
# import dialog (its caption, its filters, its buttons) and the edit boxes' menu read Chinese.
# Screenshots of both are saved to look at.
# Usage: chinese.sh [build-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
. "$root/scripts/lib/session.sh"
geo="$work/geometry.txt"
. "$root/tests/e2e/drive.sh"
shots="$build/desktop-screenshots"
mkdir -p "$shots"
shot() { import -window root "$shots/chinese-$1.png" 2> /dev/null || true; }

# The locale, made in the work folder where the system has none.
if ! locale -a 2> /dev/null | grep -qix 'zh_CN.utf8'; then
  mkdir -p "$work/locale"
  localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" || {
    echo "the zh_CN.UTF-8 locale cannot be made (package locales)"
    exit 1
  }
  zh_path="$work/locale"
fi
# Only the client runs in Chinese.
zh=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=zh_CN.UTF-8 ${zh_path:+LOCPATH="$zh_path"})

copy_program
unset DBUS_SESSION_BUS_ADDRESS
start_portal || exit 1
python3 "$root/scripts/lib/set-server.py" "$prog/config.ini" "127.0.0.1:$port"
start_display $((500 + RANDOM % 100)) || exit 1
start_window_manager || exit 1
ZORVANE_GEOMETRY_FILE="$geo" "${zh[@]}" "$prog/zorvane" > "$work/client.log" 2>&1 &
client=$!
pids+=($client)

check "the login window opens" until_true 15 window_shown LoginWindow
check "the sign-in succeeds" first_sign_in
check "Qt's Chinese translation is loaded" grep -q 'qtbase_zh_CN.qm' "/proc/$client/maps"

click 编辑框_被叫号码 3
sleep 0.5
shot edit-menu
key Escape

click 按钮_电话簿
until_true 5 window_shown PhoneBookWindow
click PhoneBookWindow/超级列表框_联系人
key alt+e s
until_true 8 window_shown QMessageBox && key Return
check "the import dialog opens" until_true 8 window_shown QFileDialog
check "with its caption" until_true 3 bash -c "xdotool search --onlyvisible --name '^导入联系人$' > /dev/null"
check "its buttons read Chinese" until_true 3 grep -qE '^text:buttonBox .*打开.* .*取消' "$geo"
sleep 0.5
shot import-dialog
key Escape
check "it closes" until_true 5 window_gone QFileDialog
echo "screenshots: $shots"
echo "chinese: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
