#!/bin/bash
# A person's mouse and keyboard on the presenter's study scene, through the X server (xdotool
# under Xvfb): typing reaches the study's name box, the frame's corner sizes the window, and the
# title bar's X closes it, ending the program, as the panel's own close button does.
# Usage: real_input_test.sh PRESENT   (run on a display of its own; needs xdotool)
. "$(dirname "$0")/real_common.sh"
window() { xdotool search --sync --onlyvisible --name '^Parametric study$' | head -1; }
geometry() { xdotool getwindowgeometry --shell "$1" | tr '\n' ' '; }

# Typing into the name box, read back by the script's dump once the typing is over (a gate: on a
# loaded machine the typing may take longer than any fixed wait). The name box lies at (373, 4)
# of the panel's toolbar, which starts at the window's client origin (4, 27).
"$present" --scenario study --script "wait-file $out/typed 120000; wait 300; dump" >"$out/log" 2>&1 &
w=$(window) || fail "no study window"
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + 4 + 373 + 40)) $((Y + 27 + 12)) click 1
xdotool key ctrl+a
xdotool type --delay 30 'fins (x2)'
touch "$out/typed"
until_true 'grep -q "\"Edit\" id=41703" "$out/log"' || fail "the script did not dump"
wait
grep -q '"Edit" id=41703 "fins (x2)"' "$out/log" || fail "the name box did not get the typed text"

# The frame's corner sizes the window; the title bar's X ends the program.
"$present" --scenario study >"$out/log" 2>&1 &
pid=$!
w=$(window) || fail "no study window"
eval "$(xdotool getwindowgeometry --shell "$w")"
w0=$WIDTH h0=$HEIGHT
xdotool mousemove $((X + WIDTH - 2)) $((Y + HEIGHT - 2)) mousedown 1
for step in 1 2 3 4; do xdotool mousemove $((X + WIDTH - 2 + 25 * step)) $((Y + HEIGHT - 2 + 20 * step)); sleep 0.05; done
xdotool mouseup 1
until_true 'eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$WIDTH" -ge $((w0 + 90)) ] && [ "$HEIGHT" -ge $((h0 + 70)) ]' ||
  fail "dragging the corner left the window at ${WIDTH}x${HEIGHT} (was ${w0}x${h0})"
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + WIDTH - 16)) $((Y + 14)) click 1
until_true '! kill -0 $pid 2>/dev/null' || fail "the title bar's X did not close the window"
wait $pid || fail "ui-present ended with $? after the X"

# The panel's close button, the right end of its toolbar (878, 13 of the toolbar at 2, 2 of the
# client area).
"$present" --scenario study >"$out/log" 2>&1 &
pid=$!
w=$(window) || fail "no study window"
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + 4 + 2 + 878)) $((Y + 27 + 2 + 11)) click 1
until_true '! kill -0 $pid 2>/dev/null' || fail "the panel's close button did not close the window"
wait $pid || fail "ui-present ended with $? after the panel's close button"
echo "real input: typed, sized and closed"
