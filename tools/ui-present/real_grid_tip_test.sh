#!/bin/bash
# A grid's own tip on the display goes with the mouse, through the X server (xdotool under
# Xvfb): in the check-geometry panel, whose four grids each keep a tip, the message grid's tip
# for a text wider than its column shows while the mouse rests on the cell, and is gone at the
# grid's next cursor check once the mouse has left the window, and once it has moved onto
# another grid of the panel. The check comes every second; the deadlines are generous, for a
# loaded machine, and decide nothing but a failure.
# Usage: real_grid_tip_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='-'
tries=300
. "$(dirname "$0")/real_common.sh"
# The presenter's windows shown on the display: the panel's, and a tip's while one shows.
shown() { xdotool search --all --onlyvisible --pid "$pid" --classname '^ui-present$' 2>/dev/null | wc -l; }

"$present" --scenario check-geometry --script "wait 120000" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^CAD host$' | head -1) || fail "no panel window"
eval "$(xdotool getwindowgeometry --shell "$w")"
until_true '[ "$(shown)" -eq 1 ]' || fail "a tip showed before the mouse moved"
# The message grid's second column: "5 openings: the fluid volume is not closed" on the first
# row, "2 openings: ..." on the second, each wider than the column on one line.
hover() {
  xdotool mousemove $((X + $1 - 8)) $((Y + $2))
  xdotool mousemove $((X + $1)) $((Y + $2))
  until_true '[ "$(shown)" -ge 2 ]' || fail "no tip while the mouse rested on the message at $1,$2"
}

hover 700 92
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT + 150))
until_true '[ "$(shown)" -eq 1 ]' 100 || fail "the grid's tip stayed after the mouse left the window"

hover 700 128
xdotool mousemove $((X + 400)) $((Y + 300))
until_true '[ "$(shown)" -eq 1 ]' 100 || fail "the grid's tip stayed after the mouse went onto another grid"
echo "real input: the grid's tip went with the mouse"
