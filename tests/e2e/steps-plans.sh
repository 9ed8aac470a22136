# Steps of the end-to-end run for the forwarding plans: two saved, switched to through the menu,
# the tray's menu and a later start, each checked in the stand-in's state. Sourced by e2e.sh
# after the tray step (it uses tray_icon).

forwards_now() { sed -n 's/^forwards=//p' "$state"; }
settings_now() { sed -n 's/^settings=//p' "$state"; }
plan_label_is() { grep -qxF "text:标签_呼转方案 $1" "$geo"; }
to_main() { xdotool windowactivate --sync "$(xdotool search --onlyvisible --name 'Zorvane系统' | head -1)" 2>/dev/null || true; }
save_plan() { # name: through 程序 → 呼转方案 → 保存当前设置为方案...
  to_main
  key alt+p f s
  until_true 5 window_shown AskTextWindow || return 1
  type_chinese 编辑框_输入 "$1" || return 1
  key Return
  until_true 5 window_gone AskTextWindow
}
switch_asked() { # the question and the outcome, both answered with their default button
  until_true 8 grep -qF 'text:QMessageBox 切换到呼转方案' "$geo" || return 1
  shot question
  sleep 0.3 # a question ignores an Enter pressed the moment it opens
  key Return
  # The outcome's box may take the question's place before the two are seen apart.
  until_true 20 grep -qF 'text:QMessageBox 已切换到呼转方案' "$geo" || return 1
  answer_box
}

step "save the forwarding as the plan 家里, change it, save that as 公司"
click '选择夹#2'
home_forwards=$(forwards_now)
home_settings=$(settings_now)
check "the first plan is saved" save_plan 家里
check "the plan file holds it" until_true 5 grep -aqF "name=$(gbk 家里)" "$prog/forwardplans.dat"
click 编辑框_转接号码 && key ctrl+a && type_text 13900007777
click 编辑框_备注 && key ctrl+a && type_text office
click 按钮_转接
check "the add is confirmed" answer_box
click 组合框_转接类型
sleep 0.4
key Down Return
click 按钮_提交设置参数
check "the options are confirmed" answer_box
office_forwards=$(forwards_now)
office_settings=$(settings_now)
check "the portal holds something else now" test "$office_forwards$office_settings" != "$home_forwards$home_settings"
check "the second plan is saved" save_plan 公司
shot plans-saved

step "switch to 家里 through the menu"
to_main
key alt+p f
check "the menu lists both plans" until_true 5 bash -c "grep -q '^menu:方案:家里 ' '$geo' && grep -q '^menu:方案:公司 ' '$geo'"
shot plans-menu
click 'menu:方案:家里'
check "the switch asks first, then says it is done" switch_asked
check "the portal holds the numbers of 家里 again" until_true 5 test "$(forwards_now)" = "$home_forwards"
check "and its options" test "$(settings_now)" = "$home_settings"
click '选择夹#1'
check "the account tab shows the plan in force" until_true 5 plan_label_is 家里
shot plan-home

step "switch to 公司 through the tray's menu"
icon=$(until_true 5 tray_icon && tray_icon)
if [ -n "$icon" ]; then
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  click_at $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) 3
fi
check "the tray pops up the program menu" until_true 5 grep -q '^menu:呼转方案(&F) ' "$geo"
click 'menu:呼转方案(&F)'
check "with the plans" until_true 5 grep -q '^menu:方案:公司 ' "$geo"
shot plans-tray
click 'menu:方案:公司'
check "the switch asks first, then says it is done" switch_asked
check "the portal holds the numbers of 公司" until_true 5 test "$(forwards_now)" = "$office_forwards"
check "and its options" test "$(settings_now)" = "$office_settings"
check "the account tab shows it" until_true 5 plan_label_is 公司

step "--plan asks the running client, which asks the person, and prints the outcome"
"$prog/zorvane" --plan 家里 > "$work/plan.out" 2>&1 &
plan_verb=$!
check "the switch asks first, then says it is done" switch_asked
check "--plan ends with 0 once switched, and says so" \
  bash -c "timeout 10 tail --pid=$plan_verb -f /dev/null; grep -q '已切换到呼转方案“家里”' '$work/plan.out'"
wait "$plan_verb"
check "its exit status is 0" test $? = 0
check "the portal holds the numbers of 家里" until_true 5 test "$(forwards_now)" = "$home_forwards"
check "no second window opened" test "$(main_windows)" = 1

step "the plans window lists both plans"
to_main
key alt+p f m
check "the plans window opens" until_true 5 window_shown PlansWindow
check "with both plans" until_true 5 bash -c "grep -q '^列表框_方案#1 ' '$geo'"
shot plans-window
click PlansWindow/按钮_关闭
check "and closes" until_true 5 window_gone PlansWindow
