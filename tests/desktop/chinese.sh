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

prog="$work/program"
cp -r "$build/program" "$prog"
rm -f "$prog/phonebook.dat"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" HOME="$work"
unset DBUS_SESSION_BUS_ADDRESS
start_portal || exit 1
python3 "$root/scripts/lib/set-server.py" "$prog/config.ini" "127.0.0.1:$port"
start_display $((500 + RANDOM % 100)) || exit 1
# The window manager draws the Chinese titles with the CJK font the client uses.
mkdir -p "$work/.icewm"
echo 'TitleFontNameXft="WenQuanYi Micro Hei:size=10"' > "$work/.icewm/preferences"
icewm > /dev/null 2>&1 &
pids+=($!)
sleep 1
ZORVANE_GEOMETRY_FILE="$geo" "${zh[@]}" "$prog/zorvane" > "$work/client.log" 2>&1 &
client=$!
pids+=($client)

check "the login window opens" until_true 15 window_shown LoginWindow
until_true 10 test "$(captchas)" -gt 0
click 编辑框_用户 && type_text "$account"
click 编辑框_密码 && type_text "$password"
click 编辑框_验证码 && type_text "$(captcha)"
click 按钮_登录
check "the sign-in succeeds" until_true 10 window_gone LoginWindow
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
