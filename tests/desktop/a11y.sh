#!/usr/bin/env bash
# The client as a screen reader finds it: its accessible tree over AT-SPI (Qt's bridge on the
# session's accessibility bus), window by window (the login window, each tab, each secondary
# window), where no control may be without a name or share one with another of its window.
# Usage: a11y.sh [build-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [ -z "${ZORVANE_A11Y_BUS:-}" ]; then
  # A session bus of its own, which starts the accessibility bus when Qt asks for it.
  exec env ZORVANE_A11Y_BUS=1 dbus-run-session -- bash "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi
. "$root/scripts/lib/session.sh"
geo="$work/geometry.txt"
. "$root/tests/e2e/drive.sh"

copy_program
start_portal || exit 1
python3 "$root/scripts/lib/set-server.py" "$prog/config.ini" "127.0.0.1:$port"
start_display $((800 + RANDOM % 100)) || exit 1
start_window_manager || exit 1
ZORVANE_GEOMETRY_FILE="$geo" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$prog/zorvane" > "$work/client.log" 2>&1 &
client=$!
pids+=($client)
# Debian's own Python, which has the pyatspi of the package.
named() { /usr/bin/python3 "$root/tests/desktop/a11y.py" zorvane "$@"; }

check "the login window opens" until_true 15 window_shown LoginWindow
check "the login window: every control named, each its own name" named "Zorvane登陆"
check "the sign-in succeeds" first_sign_in
for tab in 0 1 2; do
  click "选择夹#$tab"
  sleep 0.3
  check "tab $tab of the main window" named "Zorvane系统"
done

click '选择夹#0'
click 按钮_电话簿
until_true 5 window_shown PhoneBookWindow
check "the phone book" named "张伟的联系人列表"
click PhoneBookWindow/超级列表框_联系人
key alt+e a
until_true 5 window_shown AddContactWindow
check "the add-contact window" named "添加联系人"
key alt+F4
until_true 5 window_gone AddContactWindow
key alt+F4
until_true 5 window_gone PhoneBookWindow

click '选择夹#2'
click '列表框_转接号码#0'
click 按钮_编辑
until_true 5 window_shown ForwardEditWindow
check "the forwarding-number edit window" named "转接号码修改"
click ForwardEditWindow/按钮2
until_true 5 window_gone ForwardEditWindow

click_at 20 20
key alt+p l
until_true 5 window_shown HistoryWindow
check "the call history" named "通话记录"
key alt+F4
until_true 5 window_gone HistoryWindow
key alt+p t
until_true 5 window_shown TrendWindow
check "the balance over time" named "余额走势"
key alt+F4
until_true 5 window_gone TrendWindow
key alt+p b
until_true 5 window_shown BalanceAlertWindow
check "the balance threshold window" named "余额提醒"
click BalanceAlertWindow/按钮_取消
until_true 5 window_gone BalanceAlertWindow
key alt+p f s
until_true 5 window_shown AskTextWindow
check "the plan name window" named "保存呼转方案"
key Escape
until_true 5 window_gone AskTextWindow
key alt+p f m
until_true 5 window_shown PlansWindow
check "the forwarding plans window" named "管理呼转方案"
click PlansWindow/按钮_关闭
until_true 5 window_gone PlansWindow
key alt+p
until_true 5 grep -q '^menu:检查门户(&K)... ' "$geo"
key k
until_true 5 window_shown SelfTestWindow
until_true 20 grep -q '^text:标签_结论 门户页面' "$geo"
check "the portal check window" named "检查门户"
click SelfTestWindow/按钮_关闭
until_true 5 window_gone SelfTestWindow
key alt+p a
until_true 5 window_shown AboutWindow
check "the about window" named "关于OstrelZorvane"
click AboutWindow/按钮1
until_true 5 window_gone AboutWindow
click 图形按钮1
until_true 5 window_shown SkinWindow
check "the skin window" named ""
echo "a11y: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
