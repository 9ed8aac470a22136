# Shared by run.sh and the end-to-end run: a work folder cleaned up at exit, the stand-in
# portal, a virtual display. Source it after setting "build".

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the stand-in portal with the given options; sets port, account and password.
# portal_control then tells it what to do while it runs (see docs/devportal.md).
start_portal() {
  mkfifo "$work/control"
  exec 9<>"$work/control"
  "$build/devportal/zorvane-devportal" --port 0 --control "$work/control" "$@" > "$work/portal.log" &
  pids+=($!)
  for _ in $(seq 100); do grep -q '^password:' "$work/portal.log" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^port: //p' "$work/portal.log")
  account=$(sed -n 's/^account: //p' "$work/portal.log")
  password=$(sed -n 's/^password: //p' "$work/portal.log")
  [ -n "$port" ] || { echo "the stand-in portal did not start" >&2; return 1; }
}

# One command for the running stand-in ("fault PREFIX=MODE", "clear-faults", "expire",
# "balance AMOUNT"); returns once it has been carried out.
portal_control() {
  local n
  n=$(grep -c '^control: ' "$work/portal.log")
  echo "$*" >&9
  for _ in $(seq 50); do
    [ "$(grep -c '^control: ' "$work/portal.log")" -gt "$n" ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts Xvfb on a free display from the given number on, and exports DISPLAY. A display
# another run took meanwhile ends our Xvfb: the next number is tried. Without -noreset the
# server resets when its last client (the readiness probe) leaves, and refuses the next one
# for that moment.
start_display() {
  local n="$1" xvfb tries
  for tries in 1 2 3 4 5; do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
    xvfb=$!
    pids+=($xvfb)
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      kill -0 "$xvfb" 2>/dev/null || break
      xdpyinfo > /dev/null 2>&1 && kill -0 "$xvfb" 2>/dev/null && return 0
      sleep 0.1
    done
    n=$((n + 1))
  done
  echo "Xvfb did not start" >&2
  return 1
}

# Starts icewm on the display and waits until it manages windows. It draws the Chinese window
# titles with the CJK font the client uses, brings windows forward and closes them on Alt+F4.
start_window_manager() {
  mkdir -p "$work/.icewm"
  echo 'TitleFontNameXft="WenQuanYi Micro Hei:size=10"' > "$work/.icewm/preferences"
  HOME="$work" icewm > "$work/wm.log" 2>&1 &
  pids+=($!)
  local _
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "the window manager did not start" >&2
  return 1
}
