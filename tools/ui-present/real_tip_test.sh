#!/bin/bash
# A toolbar's tip on the display goes with the mouse, through the X server (xdotool under Xvfb):
# the study panel's "Stop" tip shows while the mouse rests on the tool and is gone once the mouse
# has left the window, and once it has moved from the tool onto the grid. The tip would stay for
# its five seconds otherwise; it must be gone well before.
# Usage: real_tip_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='-'
. "$(dirname "$0")/real_common.sh"
# The presenter's windows shown on the display: the panel's, and a tip's while one shows.
shown() { xdotool search --all --onlyvisible --pid "$pid" --classname '^ui-present$' 2>/dev/null | wc -l; }

"$present" --scenario study --script "wait 60000" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^Parametric study$' | head -1) || fail "no study window"
eval "$(xdotool getwindowgeometry --shell "$w")"
# The "Stop" tool: the second button of the scenarios page's toolbar, at (66, 89) of the window.
stop_x=$((X + 66)) stop_y=$((Y + 89))
hover_stop() {
  xdotool mousemove $((stop_x - 6)) "$stop_y"
  sleep 0.1
  xdotool mousemove "$stop_x" "$stop_y"
  until_true '[ "$(shown)" -ge 2 ]' || fail "no tip while the mouse rested on Stop"
}

hover_stop
xdotool mousemove $((X + WIDTH + 150)) $((Y + HEIGHT + 150))
until_true '[ "$(shown)" -eq 1 ]' 20 || fail "the tip stayed after the mouse left the window"

hover_stop
xdotool mousemove $((X + 200)) $((Y + 200))
until_true '[ "$(shown)" -eq 1 ]' 20 || fail "the tip stayed after the mouse went from Stop to the grid"
echo "real input: the tip went with the mouse"
