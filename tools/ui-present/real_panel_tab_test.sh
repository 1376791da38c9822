#!/bin/bash
# Tab and Shift+Tab pressed on the display's keyboard walk the host's panels (xdotool under Xvfb):
# in the compare panel, the surfaces panel and the component explorer, from a table, clicked, the
# walk reaches the panel's toolbar (and the box on it), the tab strip and the page's tables, round
# and back. In the compare panel the toolbar and the tab strip show the focus mark while they hold
# the focus, and only then.
# Usage: real_panel_tab_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"'
. "$(dirname "$0")/real_common.sh"

keys=(click Tab Tab Tab Tab shift+Tab shift+Tab shift+Tab)
# walk SCENARIO X Y READS EXPECTED: the keys given in SCENARIO, the click at (X, Y) of the host's
# window (a table's header); READS (presenter commands) run after each key, before the focus is
# printed; the focus printed must be EXPECTED.
walk() {
  local scenario=$1 x=$2 y=$3 reads=$4 expected=$5 script="" i
  rm -f "$out"/step* "$out/log"
  for i in "${!keys[@]}"; do script+="wait-file $out/step$i 30000; wait 300; $reads focus; "; done
  "$present" --scenario "$scenario" --script "$script" >"$out/log" 2>&1 &
  local pid=$!
  local w
  w=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^CAD host$' | head -1) || fail "$scenario: no host window"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$w")"
  for i in "${!keys[@]}"; do
    case ${keys[$i]} in
      click) xdotool mousemove $((X + x)) $((Y + y)) click 1 ;;
      *) xdotool key "${keys[$i]}" ;;
    esac
    touch "$out/step$i"
    until_true '[ "$(grep -c "^focus " "$out/log")" -gt "$i" ]' || fail "$scenario: no focus printed after step $i"
  done
  wait $pid || fail "$scenario: ui-present ended with $?"
  local got
  got=$(grep '^focus ' "$out/log")
  [ "$got" = "$expected" ] || fail "$scenario: the focus went
$got
not
$expected"
}

grid='focus TarnwellGrid id=0 ""'
bar='focus ToolbarWindow32 id=59392 ""'
strip='focus SysTabControl32 id=-1 ""'
# The compare panel's marks: the first line of the toolbar's (around "Compare", y 31) and of the
# tab strip's (around "Definition", y 61), two neighbours each, one of which a dotted mark covers.
marks="pixel 712 31; pixel 713 31; pixel 707 61; pixel 708 61;"
walk compare-panel-definition 740 95 "$marks" "$grid
$grid
$bar
$strip
$grid
$strip
$bar
$grid"
# Per step: T where the toolbar's mark shows, S where the strip's does.
shown=$(awk '$1 == "pixel" { dot = dot || ($4 != "#f0f0f0"); k++
  if (k % 2 == 0) { s = s ((k % 4 == 2) ? (dot ? "T" : "") : (dot ? "S" : "")); dot = 0 }
  if (k % 4 == 0) { printf "%s ", s == "" ? "-" : s; s = "" } }' "$out/log")
[ "$shown" = "- - T S - S T - " ] || fail "compare-panel-definition: the focus marks read \"$shown\", not \"- - T S - S T - \""
walk results-surfaces 420 66 "" "$grid
$grid
$bar
$grid
$grid
$grid
$bar
$grid"
walk component-explorer 730 66 "" "$grid
$grid
focus ComboBox id=61536 \"\"
$bar
$grid
$bar
focus ComboBox id=61536 \"\"
$grid"
echo "real input: Tab walked the compare, surfaces and explorer panels"
