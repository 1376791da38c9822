#!/bin/bash
# A text typed on the display's keyboard into a free cell of Numaro's sheet (xdotool under Xvfb)
# that wraps in its column makes its row taller once Enter ends the edit: its second line shows
# instead of being cut by the next row. The rows' edges are read down the row-number column,
# where the grid's lines are its darker grey.
# Usage: real_cell_wrap_test.sh PRESENT   (run under xvfb-run; needs xdotool)
log_filter='^ *"\|^pixel'
. "$(dirname "$0")/real_common.sh"

# The column of pixels at x 25 of the window, from y 255 to 340: the ninth row and those below.
column=""
for y in $(seq 255 340); do column+="pixel 25 $y; "; done
"$present" --scenario calculator --script "wait-file $out/before 30000; wait 300; ${column}echo-step 0; wait-file $out/typed 30000; wait 300; ${column}echo-step 1" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name 'Numaro$' | head -1) || fail "no Numaro window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$w")"
touch "$out/before"
until_true 'grep -q "^step 0$" "$out/log"' || fail "the presenter did not read the rows before typing"
# The ninth row's formula cell, at (120, 277) of the window: free, one line high.
xdotool mousemove $((X + 120)) $((Y + 277)) click 1
sleep 0.3
xdotool type --delay 30 'a*b/(c+d)-{e}[f]^2 % 3.5e-3 ° µ ü ,;:'"'"'"!?<>=&|~@#$'
xdotool key Return
touch "$out/typed"
until_true 'grep -q "^step 1$" "$out/log"' || fail "the presenter did not read the rows after typing"
wait $pid || fail "ui-present ended with $?"
# The y of each grid line (#808080) read before (step 0) and after (step 1).
lines() { awk -v step="$1" '/^step /{n++} /^pixel 25 / && n == step && $4 == "#808080" {print $3}' "$out/log" | tr '\n' ' '; }
before=($(lines 0)) after=($(lines 1))
[ "${#before[@]}" -ge 2 ] && [ "${#after[@]}" -ge 2 ] || fail "no grid lines read: before ${before[*]}, after ${after[*]}"
[ "${before[0]}" = "${after[0]}" ] || fail "the ninth row's top moved from ${before[0]} to ${after[0]}"
h0=$((before[1] - before[0])) h1=$((after[1] - after[0]))
[ "$h1" -ge $((h0 + 10)) ] || fail "the ninth row stayed ${h1} px high (was ${h0} px) with its text wrapped"
echo "real input: the row grew to its wrapped text (${h0} px to ${h1} px)"
