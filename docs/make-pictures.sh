#!/usr/bin/env bash
# Pictures of the screen-mode programs as they look in an 80 x 25 terminal:
# each program runs in a tmux window of that size, on a tmux server of the
# script's own, is given its input as typed keys, and once it shows what it
# should, the window is captured with its colours and drawn as SVG by
# screen-to-svg.py.
#
#   docs/make-pictures.sh [BUILD [OUT]]
#
# BUILD is the build folder holding the programs (default: build), OUT the
# folder for the pictures (default: docs/pictures). Needs tmux and python3.
set -euo pipefail

docs=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
mkdir -p "${2:-$docs/pictures}"
out=$(cd "${2:-$docs/pictures}" && pwd)

state=$(mktemp -d)
# Each picture has a tmux server of its own: a server whose last session
# has ended is still going away for a moment, and a client that starts the
# next session on its socket then reaches it and fails.
picture=0
tmux_() { tmux -u -f /dev/null -S "$state/tmux$picture.sock" "$@"; }
cleanup() {
  for socket in "$state"/tmux*.sock; do
    tmux -S "$socket" kill-server 2>/dev/null || true
  done
  rm -rf "$state"
}
trap cleanup EXIT

# Polls the window every 20 ms until the command "$@" holds; gives up after
# 30 seconds.
wait_until() {
  local deadline=$((SECONDS + 30))
  until "$@"; do
    if ((SECONDS > deadline)); then
      echo "make-pictures: timed out waiting for: $*" >&2
      tmux_ capture-pane -p -t pictures >&2 || true
      exit 1
    fi
    sleep 0.02
  done
}
screen_shows() { tmux_ capture-pane -p -t pictures | grep -qF -- "$1"; }
program_ended() { [ -e "$state/ended" ]; }

# start DIRECTORY COMMAND: runs COMMAND in DIRECTORY in a fresh window, which
# keeps the screen as the program leaves it; `capture NAME` draws the window
# as NAME.svg and closes it.
start() {
  picture=$((picture + 1))
  rm -f "$state/ended"
  tmux_ new-session -d -s pictures -x 80 -y 25 -c "$1" -e LANG=C.UTF-8 \
    "$2; touch '$state/ended'; exec sleep 3600"
}
# -N keeps the blanks at the rows' ends, which a status row paints in its
# own colours.
capture() {
  tmux_ capture-pane -e -N -p -t pictures | python3 "$docs/screen-to-svg.py" 80 25 > "$out/$1.svg"
  tmux_ kill-server
  echo "$out/$1.svg"
}

work=$(mktemp -d -p "$state")

# queens: a board of 6, its four placements, and the request for a key.
start "$work" "$build/queens/queens"
wait_until screen_shows "znamená konec):"
tmux_ send-keys -t pictures 6 Enter
wait_until screen_shows "stiskni klávesu..."
capture queens

# runmerge: the file before and after sorting; the program has ended.
start "$work" "$build/runmerge/runmerge"
wait_until program_ended
capture runmerge

# depsort on the two sample files.
cp "$docs/samples/order.dta" "$work/TOPO.DTA"
start "$work" "$build/depsort/depsort"
wait_until program_ended
capture depsort

cp "$docs/samples/cycle.dta" "$work/TOPO.DTA"
start "$work" "$build/depsort/depsort"
wait_until program_ended
capture depsort-cycle

# life: seed 0's random board after 30 generations, paused.
start "$work" "$build/life/life 0"
wait_until screen_shows "generace 0"
tmux_ send-keys -t pictures z
for _ in $(seq 30); do tmux_ send-keys -t pictures n; done
wait_until screen_shows "generace 30"
capture life
