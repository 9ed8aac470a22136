# Steps of the end-to-end run for the balance readings: the cost of a call in the call history
# and the window 余额走势. Sourced by e2e.sh after the call history's steps.

step "a call between two refreshes that read a fall: its cost in the history, the readings drawn"
click '选择夹#0'
click 按钮_刷新
sleep 1.1 # the call in a second of its own: one shared with a reading is never given a cost
check "the call is told" dial_typed 13900007777
sleep 1.1
portal_control balance 128.20
click 按钮_刷新
check "readings.dat holds the fall" until_true 5 grep -qF "$(printf '\t12820\t60\t12\t')" "$prog/readings.dat"
key alt+p l
check "the history window opens" until_true 5 window_shown HistoryWindow
check "the call cost the fall, 0.30" until_true 5 grep -qxF 'text:超级列表框_通话记录#0/5 0.30' "$geo"
check "an earlier call's cost is not known" grep -qxF 'text:超级列表框_通话记录#1/5 ' "$geo"
shot history-cost
key alt+F4
check "it closes" until_true 5 window_gone HistoryWindow
key alt+p t
check "余额走势 opens from the program menu" until_true 5 window_shown TrendWindow
check "it is centred over the main window by the outer sizes" until_true 3 placed_near TrendWindow MainWindow
shot trend
click '选择夹_走势#1'
check "its table lists the newest reading first" until_true 5 grep -qxF 'text:超级列表框_读数#0/1 128.20' "$geo"
check "and the top-up back from 3.20 as one" grep -qxF 'text:超级列表框_读数#1/4 充值' "$geo"
shot trend-table
click TrendWindow/按钮_关闭
check "关闭 closes it" until_true 5 window_gone TrendWindow
