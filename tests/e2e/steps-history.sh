# Steps of the end-to-end run for the call history and the balance watch; sourced by e2e.sh.

calls_to() { grep -o ">$1," "$state" 2>/dev/null | wc -l; }
dial_typed() { # number: typed into the callee box and dialled, the outcome answered
  click 编辑框_被叫号码 && key ctrl+a && type_text "$1"
  click 按钮_拨打
  answer_box
}

step "place two calls and redial one from the call history"
click '选择夹#0'
check "the first call is told" dial_typed 13900005555
check "the second call is told" dial_typed 13900006666
check "the portal set up both" until_true 5 bash -c "grep -qF '>13900005555,' '$state' && grep -qF '>13900006666,' '$state'"
check "callhistory.dat keeps every call placed" test "$(grep -c . "$prog/callhistory.dat")" -ge 5
check "with the phone book's name of the contact called" \
  grep -qF "$(printf '\t13700000001\t\xd5\xc5\xc8\xfd\taccepted')" "$prog/callhistory.dat"
click 编辑框_被叫号码 3
check "the callee box's menu offers the history" until_true 5 grep -q '^menu:通话记录 ' "$geo"
click menu:通话记录
check "the history window opens" until_true 5 window_shown HistoryWindow
check "it is centred over the main window by the outer sizes" until_true 3 placed_near HistoryWindow MainWindow
check "it lists the calls" until_true 5 grep -q '^超级列表框_通话记录#4 ' "$geo"
shot history
dclick '超级列表框_通话记录#1'
check "choosing a call closes the window" until_true 5 window_gone HistoryWindow
check "its number is in the callee box" until_true 5 callee_is 13900005555
check "nothing was dialled by the choice" test "$(calls_to 13900005555)" = 1
click 按钮_拨打
check "the redial is told" answer_box
check "the portal saw the redial" until_true 5 test "$(calls_to 13900005555)" = 2

step "set the balance warning, then fall below it"
key alt+p b
check "the threshold window opens" until_true 5 window_shown BalanceAlertWindow
shot threshold
click BalanceAlertWindow/编辑框_提醒金额 && key ctrl+a && type_text abc
click BalanceAlertWindow/按钮_确定
check "anything but an amount is refused, saying why" until_true 8 grep -qF 'text:QMessageBox 请输入金额' "$geo"
check "it is answered" answer_box
check "nothing was written" bash -c "! grep -aqi '^lowBalance=' '$prog/config.ini'"
click BalanceAlertWindow/编辑框_提醒金额 && key ctrl+a && type_text 4.5
key Return
check "the threshold window closes" until_true 5 window_gone BalanceAlertWindow
check "the threshold is in config.ini" grep -aq '^lowBalance=4.50' "$prog/config.ini"
check "the balance is not below it yet" until_true 5 grep -q '^color:标签_余额 #000000' "$geo"
portal_control balance 3.20
click 按钮_刷新
check "the balance label turns red" until_true 5 grep -q '^color:标签_余额 #d01010' "$geo"
check "the notification tells the balance and the pay page" until_true 8 grep -qF \
  "text:QBalloonTip 余额不足 当前余额 3.20 元，低于提醒金额 4.50 元。 请及时充值：http://127.0.0.1:$port/qarlo/pay.html" "$geo"
shot notification
click window:QBalloonTip
check "a click puts the notification away" until_true 5 window_gone QBalloonTip
click 按钮_刷新
sleep 1.5
check "a second refresh below tells nothing again" window_gone QBalloonTip
portal_control balance 128.50
click 按钮_刷新
check "the label is black again once the balance is back up" until_true 5 grep -q '^color:标签_余额 #000000' "$geo"
