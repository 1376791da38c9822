#!/bin/bash
# A person's keys in the range flyout of a parameter, through the X server (xdotool under Xvfb):
# the hint picture shows; Tab reaches every control of the flyout (its three fields, OK, Cancel
# and the four mode buttons) and comes round; a text that is no value, confirmed with Enter, is
# marked invalid in its field and the flyout stays; a maximum beyond the parameter's limit (2 m),
# confirmed with Enter once the minimum has a value again, is refused with the flyout's message,
# and the flyout stays. After each refusal the focus is back in the refused field, so the next
# keys typed reach it.
# Usage: real_flyout_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"'
. "$(dirname "$0")/real_common.sh"

# Each step the test gives on the display is followed by what the presenter reports of it; a
# file the test makes after the step is the gate the presenter waits at, and the report's line
# the gate the test waits at.
steps=(min tab tab tab tab tab tab tab tab tab word max limit answer retype)
reports=("focus; pixel 160 396" focus focus focus focus focus focus focus focus focus "focus; pixel 60 97" focus focus focus "focus; dump")
script=""
for i in "${!steps[@]}"; do script+="wait-file $out/step$i 30000; wait 300; ${reports[$i]}; echo-step $i; "; done
"$present" --scenario flyout-edit-parameter --script "${script}" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^Parametric Study$' | head -1) || fail "no flyout window"
eval "$(xdotool getwindowgeometry --shell "$w")"
# The minimum and maximum fields' middles in the window: (150, 97) and (150, 125).
for i in "${!steps[@]}"; do
  case ${steps[$i]} in
    min) xdotool mousemove $((X + 150)) $((Y + 97)) click 1 ;;
    tab) xdotool key Tab ;;
    word) xdotool key ctrl+a; xdotool type --delay 30 abc; xdotool key Return ;;
    # The minimum given a value again, then the maximum.
    max) xdotool mousemove $((X + 150)) $((Y + 97)) click 1; xdotool key ctrl+a; xdotool type --delay 30 0
      xdotool mousemove $((X + 150)) $((Y + 125)) click 1 ;;
    limit) xdotool key ctrl+a; xdotool type --delay 30 5; xdotool key Return ;;
    answer)
      until_true 'grep -q "^ui-present: message box: " "$out/log"' || fail "no message for the refused maximum"
      xdotool key Return ;;
    retype) xdotool key ctrl+a; xdotool type --delay 30 1.5 ;;
  esac
  touch "$out/step$i"
  until_true 'grep -q "^step $i\$" "$out/log"' || fail "the presenter did not report step $i"
done
wait $pid || fail "ui-present ended with $?"
expected='focus Edit id=6398 "0.0000 m"
focus Edit id=6398 "1.0000 m"
focus Edit id=6398 "0.2500 m"
focus Button id=1 ""
focus Button id=2 ""
focus Button id=23 ""
focus Button id=24 ""
focus Button id=25 ""
focus Button id=26 ""
focus Edit id=6398 "0.0000 m"
focus Edit id=6398 "abc"
focus Edit id=6398 "1.0000 m"
focus Button id=1 "OK"
focus Edit id=6398 "5.0000 m"
focus Edit id=6398 "1.5"'
got=$(grep '^focus ' "$out/log")
[ "$got" = "$expected" ] || fail "the focus went
$got
not
$expected"
# The hint's picture (the range's tile) below the fields, not the hint's white.
grep -q '^pixel 160 396 #ffffff$' "$out/log" && fail "the hint picture is not shown"
grep -q '^pixel 160 396 ' "$out/log" || fail "no colour read at the hint"
# The field's invalid mark: the background colour (254, 217, 192).
grep -q '^pixel 60 97 #fed9c0$' "$out/log" || fail "the refused text was not marked invalid"
grep -q '^ui-present: message box: A value of this variation is not allowed for the parameter\.$' "$out/log" ||
  fail "the refused maximum did not get the flyout's message"
grep -q '"#32770" id=0 "" (0,0,320,429) visible' "$out/log" || fail "the flyout did not stay open"
echo "real input: the flyout's Tab order, its invalid mark and its refusal"
