#!/usr/bin/env bash
# The client as a real process under Xvfb against a minimal Qt window showing one line of
# Chinese text: the time from the start until the login window is mapped and until it is first
# drawn, and the resident memory one second after that. The two start alternately in one X
# server (no window manager), several times each, against the stand-in portal; medians are
# compared.
# Usage: startup_xvfb.sh [build-dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-11}"
. "$root/scripts/lib/session.sh"

prog="$work/program"
cp -r "$build/program" "$prog"
rm -f "$prog/phonebook.dat"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
unset DBUS_SESSION_BUS_ADDRESS
start_portal
python3 "$root/scripts/lib/set-server.py" "$prog/config.ini" "127.0.0.1:$port"
start_display $((400 + RANDOM % 100))

watch="$build/bench/xwatch"
client() { rm -f "$work/run"/zorvane-*; "$watch" "Zorvane登陆" "$prog/zorvane"; }
minimal() { "$watch" "最小窗口" "$build/bench/bench_minimal_window"; }

# One start of each first: the banner is downloaded then, and the files are in the page cache.
client > /dev/null
minimal > /dev/null
for _ in $(seq "$runs"); do
  client >> "$work/client.txt"
  minimal >> "$work/minimal.txt"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() { # what, ours, reference, unit, goal
  awk -v what="$1" -v a="$2" -v b="$3" -v unit="$4" -v goal="$5" 'BEGIN {
    r = a / b
    printf "%-52s ours %10.1f %s  reference %10.1f %s  ratio %.3f  (goal <= %.2f: %s)\n",
      what, a, unit, b, unit, r, goal, (r <= goal) ? "met" : "MISSED" }'
}
column() { cut -d' ' -f"$1" "$2" | median; }
echo "Xvfb, $runs starts each, medians"
report "start to the login window mapped vs a minimal window" "$(column 1 "$work/client.txt")" \
  "$(column 1 "$work/minimal.txt")" ms 1.15
report "start to the login window drawn vs a minimal window" "$(column 2 "$work/client.txt")" \
  "$(column 2 "$work/minimal.txt")" ms 1.15
report "resident memory 1 s after it is drawn vs a minimal" "$(column 3 "$work/client.txt" | awk '{ print $1 / 1024 }')" \
  "$(column 3 "$work/minimal.txt" | awk '{ print $1 / 1024 }')" MiB 1.25
