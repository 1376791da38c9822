#!/bin/bash
# The splitter between the host's view and its task pane dragged with the display's mouse
# (xdotool under Xvfb): the pane follows the mouse, and the panel in it is laid out again to the
# pane's new width at each step.
# Usage: real_splitter_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"\(tooltips_class32\|ComboLBox\)'
. "$(dirname "$0")/real_common.sh"

"$present" --scenario results-surfaces --script "wait-file $out/dragged 60000; wait 300; dump" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^CAD host$' | head -1) || fail "no host window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$w")"
# The pane starts at 380 of the host's client area (at 4, 27 of the window); the splitter is the
# four pixels left of it. Taken 2 pixels into it and moved 320 pixels right, in steps.
x0=$((X + 4 + 378)) y0=$((Y + 27 + 300))
xdotool mousemove "$x0" "$y0" mousedown 1
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((x0 + 40 * step)) "$y0"; sleep 0.05; done
xdotool mouseup 1
touch "$out/dragged"
wait $pid || fail "ui-present ended with $?"
grep -q '"TarnwellFakeCadHost" id=0 "view" (0,0,696,737)' "$out/log" || fail "the view did not give up the width"
grep -q '"TarnwellFakeCadHost" id=0 "task pane" (700,0,1016,737)' "$out/log" || fail "the pane did not follow the mouse"
grep -q '"TarnwellFakeCadHost" id=0 "Results" (0,0,316,737)' "$out/log" || fail "the panel's site did not take the pane's width"
grep -A1 '"Results" (0,0,316,737)' "$out/log" | tail -1 | grep -q '(0,0,316,737)' ||
  fail "the panel was not laid out to the pane's width"
echo "real input: the splitter moved the pane's edge"
