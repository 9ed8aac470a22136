# Steps of the end-to-end run: what the client says when the portal signed the person out or
# does not answer, and how it shows that it waits. Sourced by e2e.sh.

not_busy() { ! grep -qx 'cursor:busy' "$geo" && ! grep -qx 'disabled:按钮_刷新' "$geo"; }

step "the sign-in lapses: the next operation says so and opens the login window"
portal_control expire
click '选择夹#2'
settings_sent=$(grep -c 'method=setting' "$log")
n=$(captchas)
click 按钮_提交设置参数
check "the message says the sign-in lapsed" until_true 8 grep -qxF 'text:QMessageBox 登录已超时，请重新登录' "$geo"
check "it is answered" answer_box
check "the login window opens" until_true 5 window_shown LoginWindow
check "with the account that signed in filled in" until_true 3 grep -qxF "text:编辑框_用户 $account" "$geo"
shot login-again
check "signing in again succeeds" sign_in "$n" newpass9
check "the options were not sent again by themselves" test "$(grep -c 'method=setting' "$log")" -eq $((settings_sent + 1))

step "a stalled portal: 刷新显示 shows that it waits, then says why it failed"
click '选择夹#0'
portal_control "fault /views/myzorvane=stall"
click 按钮_刷新
check "the button is disabled while the request waits" until_true 5 grep -qx 'disabled:按钮_刷新' "$geo"
check "the cursor shows that the client is busy" until_true 3 grep -qx 'cursor:busy' "$geo"
shot waiting
check "after the time-out the failure is told with its kind" \
  until_true 30 grep -qxF 'text:QMessageBox 刷新失败，未能读取帐户信息 原因：服务器响应超时' "$geo"
check "it is answered" answer_box
check "the button and the cursor are back" until_true 3 not_busy
portal_control clear-faults

step "a refresh that waits ends from the menu bar's 取消"
portal_control "fault /views/myzorvane=stall"
click 按钮_刷新
check "it waits" until_true 5 grep -qx 'cursor:busy' "$geo"
shot cancel-offered
key alt+x
check "the wait ends at once" until_true 3 not_busy
check "and says nothing" bash -c "sleep 0.5; ! grep -q '^window:QMessageBox ' '$geo'"
portal_control clear-faults

step "no browser is set up: 主页 says so and shows the address"
key alt+p h
check "the message gives the address" \
  until_true 8 grep -qxF "text:QMessageBox 无法打开浏览器，请复制下面的地址，在浏览器中打开： http://127.0.0.1:$port/" "$geo"
check "it is answered" answer_box
