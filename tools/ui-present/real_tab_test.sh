#!/bin/bash
# Tab and Shift+Tab pressed on the display's keyboard walk the study panel (xdotool under Xvfb):
# from the name box, clicked, to the main toolbar, the tab strip, the scenarios page's toolbar
# row, its table and the open flyout's controls, round to the name box, and back; the name keeps
# its text (no Tab or space typed into it).
# Usage: real_tab_test.sh PRESENT   (run on a display of its own; needs xdotool)
set -u
present=$1
out=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$out/log" ] && grep -v '^ *"' "$out/log" >&2; exit 1; }
# Waits up to 20 s for a shell condition.
until_true() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.1; done; return 1; }

# The presenter prints the focus after each step the test gives on the display; a file the test
# makes after each step is the gate it waits at.
keys=(click tab tab tab tab tab tab tab tab tab shift+Tab shift+Tab)
script=""
for i in "${!keys[@]}"; do script+="wait-file $out/step$i 30000; wait 300; focus; "; done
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
echo "real input: Tab walked the study panel"
