#!/bin/bash
# The calculation options dialog's OK clicked on the display (xdotool under Xvfb): its note
# shows in a box captioned with the product's name, the name filled into its text; Enter
# answers it.
# Usage: real_options_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"\(tooltips_class32\|ComboLBox\)'
. "$(dirname "$0")/real_common.sh"
box() { xdotool search --all --onlyvisible --pid "$pid" --name '^Tarnwell$' 2>/dev/null | head -1; }

"$present" --scenario calculation-options --script "wait-file $out/done 60000; dump" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^Calculation control options$' | head -1) || fail "no options dialog"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$w")"
# OK, at (452, 65) of the dialog.
xdotool mousemove $((X + 452)) $((Y + 65)) click 1
until_true '[ -n "$(box)" ]' || fail "no box captioned with the product's name on the display"
grep -q '^ui-present: message box: Tarnwell keeps these options for the next calculation of this project (Tarnwell[^)]*)\.$' "$out/log" ||
  fail "the note does not name the product"
xdotool key Return
until_true '[ -z "$(box)" ]' || fail "Enter did not answer the box"
touch "$out/done"
wait $pid || fail "ui-present ended with $?"
grep -q '"__PRODUCT_NAME' "$out/log" && fail "a text still holds the product name's placeholder"
echo "real input: the options' note is the product's"
