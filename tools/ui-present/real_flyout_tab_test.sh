#!/bin/bash
# Tab and Shift+Tab on the display's keyboard in the objective function's flyout (xdotool under
# Xvfb): from its table, clicked, through the constraint buttons "+" and "-", "Optimize", OK and
# Cancel in reading order, round to the table, and back.
# Usage: real_flyout_tab_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"'
. "$(dirname "$0")/real_common.sh"

# The presenter prints the focus after each step the test gives on the display; a file the test
# makes after each step is the gate it waits at.
keys=(click Tab Tab Tab Tab Tab Tab shift+Tab)
script=""
for i in "${!keys[@]}"; do script+="wait-file $out/step$i 30000; wait 300; focus; "; done
"$present" --scenario flyout-objective-function --script "${script}" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^Parametric Study$' | head -1) || fail "no flyout window"
eval "$(xdotool getwindowgeometry --shell "$w")"
for i in "${!keys[@]}"; do
  case ${keys[$i]} in
    # The table's top left lies at (10, 27) of the window.
    click) xdotool mousemove $((X + 60)) $((Y + 57)) click 1 ;;
    *) xdotool key "${keys[$i]}" ;;
  esac
  touch "$out/step$i"
  until_true '[ "$(grep -c "^focus " "$out/log")" -gt "$i" ]' || fail "no focus printed after step $i"
done
wait $pid || fail "ui-present ended with $?"
expected='focus TarnwellGrid id=0 ""
focus Button id=46006 ""
focus Button id=46008 ""
focus Button id=46010 "Optimize"
focus Button id=1 ""
focus Button id=2 ""
focus TarnwellGrid id=0 ""
focus Button id=2 ""'
got=$(grep '^focus ' "$out/log")
[ "$got" = "$expected" ] || fail "the focus went
$got
not
$expected"
echo "real input: Tab walked the objective function's flyout"
