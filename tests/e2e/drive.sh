# Shared by the end-to-end run and the installed client's check: drives the client by the
# places of its controls, as a person would. Source it after session.sh and after setting
# "geo" (the geometry report's file) and "work".

passed=0
failed=0
check() { # description, then a command that must succeed
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "  ok    $what"
  else
    failed=$((failed + 1))
    echo "  FAIL  $what"
  fi
}
until_true() { # seconds, command...
  local limit=$(($1 * 10))
  shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
window_shown() { grep -q "^window:$1 " "$geo" 2>/dev/null; }
window_gone() { ! window_shown "$1"; }
rect() { # name -> "x y w h" of its latest place
  local line=""
  until_true 5 grep -q "^$1 " "$geo" || return 1
  line=$(grep "^$1 " "$geo" | head -1)
  echo "${line#* }"
}
click_at() { xdotool mousemove "$1" "$2" click "${3:-1}"; sleep 0.25; }
click() { # name [button]: the centre of the control
  local r
  r=$(rect "$1") || { echo "  (no control $1 on the screen)"; return 1; }
  set -- "$1" "${2:-1}" $r
  click_at $(($3 + $5 / 2)) $(($4 + $6 / 2)) "$2"
}
type_text() { xdotool type --delay 25 -- "$1"; sleep 0.15; }
# Chinese typed through xdotool: it maps each character to a spare key, and the first key of a
# new map can be lost, so the box is read back and typed again until it holds the text. A box
# that has the keyboard is not clicked: a dialog's report may not yet know where the window
# manager put it.
type_chinese() { # control, text
  local _
  for _ in 1 2 3 4; do
    grep -qxF "focus:$1" "$geo" || click "$1" || return 1
    key ctrl+a BackSpace
    local i
    for ((i = 0; i < ${#2}; i++)); do
      xdotool type --delay 120 -- "${2:i:1}"
      sleep 0.2
    done
    until_true 2 grep -qxF "text:$1 $2" "$geo" && return 0
  done
  return 1
}
key() { xdotool key --delay 60 "$@"; sleep 0.25; }
captcha() { sed -n 's/^captcha: //p' "$work/portal.log" | tail -1; }
captchas() {
  local n
  n=$(grep -c '^captcha:' "$work/portal.log" 2>/dev/null)
  echo "${n:-0}"
}

# A copy of the built program in the work folder, without a phone book, with a runtime folder
# and a home of its own.
copy_program() {
  prog="$work/program"
  cp -r "$build/program" "$prog"
  rm -f "$prog/phonebook.dat"
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run" HOME="$work"
}
# Signs in with the stand-in's account once the login window shows a captcha.
first_sign_in() {
  until_true 10 test "$(captchas)" -gt 0 || return 1
  click 编辑框_用户 && type_text "$account"
  click 编辑框_密码 && type_text "$password"
  click 编辑框_验证码 && type_text "$(captcha)"
  click 按钮_登录
  until_true 10 window_gone LoginWindow
}
