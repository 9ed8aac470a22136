#!/usr/bin/env bash
# The client on a session bus (a private one): it owns com.zorvane.Client there and serves
# org.freedesktop.Application and com.zorvane.Client1 on /com/zorvane/Client, and no socket is
# made. gdbus calls each method against the client signed in to the stand-in portal: Dial asks
# first and the stand-in receives the call only after Yes; a program let dial without asking
# dials at once while another is still asked; GetAccount equals the labels; AccountChanged
# arrives after a refresh; Open with a tel: link asks as the link does; a later start hands
# over through the bus; the verbs of the command line answer through it, with their exit
# statuses with the client signed in, not signed in, and not running.
# Usage: bus.sh [build-dir]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
# On a private session bus of its own, which ends with the script.
if [ "${ZORVANE_ON_PRIVATE_BUS:-}" != "$PPID" ]; then
  ZORVANE_ON_PRIVATE_BUS=$$ exec dbus-run-session \
    --config-file="$root/tests/support/private-bus.conf" -- bash "$0" "$build"
fi
. "$root/scripts/lib/session.sh"
geo="$work/geometry.txt"
. "$root/tests/e2e/drive.sh"

copy_program
log="$work/requests.log"
state="$work/state.txt"
start_portal --log-file "$log" --state-file "$state" || exit 1
python3 "$root/scripts/lib/set-server.py" "$prog/config.ini" "127.0.0.1:$port"
start_display $((900 + RANDOM % 100)) || exit 1
start_window_manager || exit 1
dbus-monitor "interface='com.zorvane.Client1'" "interface='org.freedesktop.Application'" \
  > "$work/monitor.log" 2>&1 &
pids+=($!)

in_state() { grep -qF -- "$1" "$state" 2> /dev/null; }
not_in_state() { ! in_state "$1"; }
asked() { until_true 8 grep -qF "text:QMessageBox $1" "$geo"; }
answer() { # key: a box is up; answer it with the key (y, n or Return) and wait until it goes
  until_true 8 window_shown QMessageBox || return 1
  local asked
  asked=$(grep '^text:QMessageBox ' "$geo" | head -1)
  sleep 0.3 # a question ignores an Enter pressed the moment it opens
  key "$1"
  until_true 5 bash -c "! grep -qxF '$asked' '$geo'"
}
told_placed() { asked 拨打成功 && answer Return; }
call() { gdbus call --session --dest com.zorvane.Client --object-path /com/zorvane/Client "$@"; }
zv() { "$prog/zorvane" "$@" > "$work/out" 2> "$work/err"; }
status_is() { # status, arguments...: the verb ends with the status
  local want="$1"
  shift
  zv "$@"
  local rc=$?
  [ "$rc" = "$want" ] || { echo "  ($* ended with $rc: $(cat "$work/err"))"; return 1; }
}
owned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner com.zorvane.Client 2> /dev/null | grep -q true
}
start_client() {
  rm -f "$geo"
  ZORVANE_GEOMETRY_FILE="$geo" "$prog/zorvane" > "$work/client.log" 2>&1 &
  client=$!
  pids+=($client)
  until_true 15 window_shown LoginWindow
}

echo "the client not running:"
for v in --balance --forwarding "--dial 13900000001" --self-test; do
  check "$v ends with 3" status_is 3 $v
done
check "and says so" grep -qF '没有正在运行的客户端' "$work/err"
check "--json prints the error as JSON" bash -c "'$prog/zorvane' --balance --json 2> /dev/null | python3 -c 'import json,sys; assert json.load(sys.stdin)[\"error\"] == \"no-client\"'"
check "--dial without a number is a usage error (2)" status_is 2 --dial

echo "the client started, not signed in:"
check "the login window opens" start_client
check "the client owns com.zorvane.Client once its first window is drawn" until_true 10 owned
check "and makes no socket" bash -c "! ls '$XDG_RUNTIME_DIR'/zorvane-* 2> /dev/null"
introspected() {
  local x
  x=$(gdbus introspect --session --dest com.zorvane.Client --object-path /com/zorvane/Client) || return 1
  for part in 'interface org.freedesktop.Application' 'Activate(in  a{sv} platform_data)' \
    'interface com.zorvane.Client1' 'Dial(in  s number,' 'GetAccount(out a{sv} account)' \
    'GetForwarding(out a{sv} forwarding)' 'SelfTest(out as findings)' 'ListPlans(out a{sv} plans)' \
    'SwitchPlan(in  s name,' 'AccountChanged(a{sv} account)' \
    'SignedInChanged(b signed_in)' 'CallPlaced(s number,'; do
    grep -qF -- "$part" <<< "$x" || { echo "  (no $part)"; return 1; }
  done
}
check "it serves both interfaces" introspected
for v in --balance --forwarding "--dial 13900000001" --self-test; do
  check "$v ends with 4" status_is 4 $v
done
check "GetAccount says NotSignedIn" bash -c "gdbus call --session --dest com.zorvane.Client --object-path /com/zorvane/Client --method com.zorvane.Client1.GetAccount 2>&1 | grep -q NotSignedIn"
later_start() { # arguments: a later start's exit status
  timeout 10 "$prog/zorvane" "$@" > "$work/later.log" 2>&1
}
check "a later start hands over through the bus and ends with 0" later_start
check "with Activate" until_true 5 grep -q 'member=Activate' "$work/monitor.log"
check "no second client runs" test "$(pgrep -c -f "^$prog/zorvane")" = 1

echo "signed in:"
check "the sign-in succeeds" first_sign_in
check "SignedInChanged(true) is sent" until_true 5 grep -A1 -q 'member=SignedInChanged' "$work/monitor.log"
value() { # key of a{sv}: its value as gdbus prints it
  call --method com.zorvane.Client1.GetAccount | grep -o "'$1': <[^>]*>" | sed "s/^'$1': <\(.*\)>$/\1/"
}
label() { sed -n "s/^text:$1 //p" "$geo" | head -1; }
equals_label() { # key, label
  local v l
  v=$(value "$1") l=$(label "$2")
  [ "$v" = "'$l'" ] || { echo "  ($1 is $v, the label $l)"; return 1; }
}
until_true 5 grep -q '^text:标签_余额 .' "$geo"
check "GetAccount's balance is the label's" equals_label balance 标签_余额
check "its name is the greeting's" equals_label name 标签_客户名称
check "its free minutes are the label's" equals_label free-minutes 标签_赠送通话时间
check "its used minutes are the label's" equals_label used-minutes 标签_已用赠送时间
check "with the balance in fen" test "$(value balance-fen)" = 'int64 12850'
check "GetForwarding lists the numbers in order" bash -c "gdbus call --session --dest com.zorvane.Client --object-path /com/zorvane/Client --method com.zorvane.Client1.GetForwarding | grep -qF \"'numbers': <['13812345678', '057187654321']>\""
check "--balance prints the balance and ends with 0" bash -c "'$prog/zorvane' --balance | grep -qx '余额：128.50 元'"
check "--forwarding --json prints the numbers" bash -c "'$prog/zorvane' --forwarding --json | python3 -c 'import json,sys; assert [n[\"number\"] for n in json.load(sys.stdin)[\"numbers\"]] == [\"13812345678\", \"057187654321\"]'"

portal_control "balance 99.00"
click 按钮_刷新
account_changed() { grep -A3 'member=AccountChanged' "$work/monitor.log" | grep -q '99.00 元' ||
  sed -n '/member=AccountChanged/,/member=/p' "$work/monitor.log" | grep -q '99.00 元'; }
check "AccountChanged arrives after a refresh, with the new balance" until_true 8 account_changed
check "and GetAccount has it" until_true 3 bash -c "[ \"\$(gdbus call --session --dest com.zorvane.Client --object-path /com/zorvane/Client --method com.zorvane.Client1.GetAccount | grep -o \"'balance': <'[^']*'>\")\" = \"'balance': <'99.00 元'>\" ]"

echo "Dial:"
call --method com.zorvane.Client1.Dial 13900000003 > "$work/dial1.out" 2>&1 &
check "asks first, naming the program and the number" asked '程序“gdbus”（/usr/bin/gdbus）请求拨打号码 13900000003。 确认拨打？'
check "nothing reached the portal before the answer" not_in_state ">13900000003"
check "Yes answers it" answer y
check "the stand-in received the call" until_true 5 in_state ">13900000003"
check "the outcome is told in the window" told_placed
check "Dial answers placed" until_true 5 grep -qx "('placed',)" "$work/dial1.out"
check "CallPlaced is sent" grep -A2 'member=CallPlaced' "$work/monitor.log" | grep -q 13900000003

call --method com.zorvane.Client1.Dial 13900000004 > "$work/dial2.out" 2>&1 &
check "asked again, with \"以后不再询问此程序\"" until_true 8 grep -q '^选择框_不再询问 ' "$geo"
# The window manager moves the box once it is shown: the check box is reached by the keyboard,
# from the default button No.
sleep 0.3 && key Tab space
check "ticked and answered Yes" answer y
check "placed" until_true 5 in_state ">13900000004"
told_placed
check "the program is kept in the settings" until_true 3 grep -aq '^dialWithoutAsking=/usr/bin/gdbus' "$prog/config.ini"
call --method com.zorvane.Client1.Dial 13900000005 > "$work/dial3.out" 2>&1 &
check "the same program now dials without a question" until_true 5 in_state ">13900000005"
check "only the outcome is told" told_placed
check "Dial answers placed" until_true 5 grep -qx "('placed',)" "$work/dial3.out"
dbus-send --session --print-reply --reply-timeout=60000 --dest=com.zorvane.Client /com/zorvane/Client \
  com.zorvane.Client1.Dial string:13900000006 > "$work/dial4.out" 2>&1 &
check "another program is still asked" asked '程序“dbus-send”'
check "No answers it" answer n
check "Dial answers declined" until_true 5 grep -q 'string "declined"' "$work/dial4.out"
check "and nothing was dialled" not_in_state ">13900000006"
"$prog/zorvane" --dial 13900000007 > "$work/verb-dial.out" 2>&1 &
verb=$!
check "--dial asks as any program's request does" asked '程序“zorvane”'
answer y
verb_placed() { wait "$verb" && grep -q '已拨打 13900000007' "$work/verb-dial.out"; }
check "--dial ends with 0 and prints the outcome" verb_placed
told_placed

echo "Open and a later start:"
call --method org.freedesktop.Application.Open "['tel:+86-571-8877-6655']" '{}' > /dev/null
check "Open with a tel: link asks as the link does" asked '确认拨打链接中的号码 057188776655？'
check "Yes places it" answer y
check "the stand-in received it" until_true 5 in_state ">057188776655"
told_placed
check "a later start with a link ends with 0" later_start 'callto:057100000001'
check "it handed the link over with Open" until_true 5 grep -A3 'member=Open' "$work/monitor.log" | grep -q callto:057100000001
check "the running client asks about it" asked '确认拨打链接中的号码 057100000001？'
answer n
check "No leaves it undialled" not_in_state ">057100000001"

echo "the plans:"
check "ListPlans lists none yet" bash -c "gdbus call --session --dest com.zorvane.Client --object-path /com/zorvane/Client --method com.zorvane.Client1.ListPlans | grep -qF \"'names': <@as []>\""
check "--plan with a name no plan has ends with 1 and says so, asking nobody" \
  bash -c "'$prog/zorvane' --plan 无此方案 --json > '$work/plan.json' 2> /dev/null; test \$? = 1 && grep -qF '\"error\":\"no-such-plan\"' '$work/plan.json' && ! grep -q '^window:QMessageBox' '$geo'"

echo "the self-test:"
check "--self-test finds everything and ends with 0" bash -c "'$prog/zorvane' --self-test | grep -q '都能找到'"
portal_control "fault /views/myzorvane=alter-balance"
: > "$log.mark"
posts_before=$(grep -c ' POST ' "$log")
check "a changed balance marker is named, with status 1" bash -c "'$prog/zorvane' --self-test > '$work/st.out'; test \$? = 1 && grep -qx '帐户页面中找不到“余额”' '$work/st.out'"
check "SelfTest over the bus says the same" bash -c "gdbus call --session --dest com.zorvane.Client --object-path /com/zorvane/Client --method com.zorvane.Client1.SelfTest | grep -qF '帐户页面中找不到“余额”'"
check "nothing was posted" test "$(grep -c ' POST ' "$log")" = "$posts_before"
portal_control "clear-faults"

echo "ended:"
kill "$client"
check "the client ends and gives up its name" until_true 10 bash -c "! gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner com.zorvane.Client | grep -q true"
check "--balance ends with 3 again" status_is 3 --balance
echo "bus: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
