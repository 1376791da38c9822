#!/bin/bash
# Tab and Shift+Tab pressed on the display's keyboard walk the study panel (xdotool under Xvfb):
# from the name box, clicked, to the main toolbar, the tab strip, the scenarios page's toolbar
# row, its table and the open flyout's controls, round to the name box, and back; the name keeps
# its text (no Tab or space typed into it). The flyout's picture buttons ("Create experiments",
# "Optimize") show the focus mark inside their frames while they hold the focus, and only then.
# Usage: real_tab_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"'
. "$(dirname "$0")/real_common.sh"

# The presenter prints the focus after each step the test gives on the display; a file the test
# makes after each step is the gate it waits at.
keys=(click tab tab tab tab tab tab tab tab tab shift+Tab shift+Tab)
script=""
# While each picture button holds the focus (steps 7 and 8), the colours on the top lines of the
# two buttons' marks (4 px inside their frames, at y 165 and 191 of the window): two neighbours,
# one of which the dotted mark covers. Read before the focus is printed, so before the next key.
marks=""
for y in 165 191; do marks+="pixel 631 $y; pixel 632 $y; "; done
for i in "${!keys[@]}"; do
  script+="wait-file $out/step$i 30000; wait 300; "
  case $i in 7 | 8) script+="$marks" ;; esac
  script+="focus; "
done
"$present" --scenario study --script "${script}dump" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^Parametric study$' | head -1) || fail "no study window"
eval "$(xdotool getwindowgeometry --shell "$w")"
for i in "${!keys[@]}"; do
  case ${keys[$i]} in
    # The name box lies at (373, 4) of the panel's toolbar, at the window's client origin (4, 27).
    click) xdotool mousemove $((X + 4 + 373 + 40)) $((Y + 27 + 12)) click 1 ;;
    tab) xdotool key Tab ;;
    *) xdotool key "${keys[$i]}" ;;
  esac
  touch "$out/step$i"
  # The next key once the presenter has printed the focus this one left.
  until_true '[ "$(grep -c "^focus " "$out/log")" -gt "$i" ]' || fail "no focus printed after step $i"
done
wait $pid || fail "ui-present ended with $?"
expected='focus Edit id=41703 "doe-3x3"
focus ToolbarWindow32 id=59392 ""
focus SysTabControl32 id=-1 ""
focus ComboBox id=7100 "1"
focus ToolbarWindow32 id=59392 ""
focus TarnwellGrid id=0 ""
focus Edit id=7140 "10"
focus Button id=7142 "Create experiments"
focus Button id=46004 "Optimize"
focus Edit id=41703 "doe-3x3"
focus Button id=46004 "Optimize"
focus Button id=7142 "Create experiments"'
got=$(grep '^focus ' "$out/log")
[ "$got" = "$expected" ] || fail "the focus went
$got
not
$expected"
grep -q '"Edit" id=41703 "doe-3x3" ' "$out/log" || fail "the name box's text changed"
# "yes" where a mark's line shows a dot (a colour other than the button's face), per read: the
# Create line, the Optimize line, at step 7 then step 8.
dots=$(awk '$1 == "pixel" { dot[n] = dot[n] || ($4 != "#f0f0f0"); if ($2 == 632) { printf "%s ", dot[n] ? "yes" : "no"; n++ } }' "$out/log")
[ "$dots" = "yes no no yes " ] || fail "the picture buttons' focus marks read \"$dots\" (Create, Optimize; at Create then at Optimize), not \"yes no no yes\""
echo "real input: Tab walked the study panel"
