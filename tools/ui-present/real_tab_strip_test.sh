#!/bin/bash
# The study panel's tab strip in a narrow pane (260 and 320 px, xdotool under Xvfb): the tab
# chosen while the pane was wide (the scenarios page) is wholly in view once the pane narrows;
# a click on it and Right on the display's keyboard walk the selection to the last tab and Left
# back to the first, the strip scrolling so that each newly selected tab is whole between its
# left end and its scroll arrows; and a page the program chooses (the script's "tab Plots", as
# the frame's own choice) scrolls into view as well.
# Usage: real_tab_strip_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"'
. "$(dirname "$0")/real_common.sh"

# The tabs printed at step N: "index left right room selected|shown", one a line.
tabs_at() {
  awk -v step="$1" '/^step /{n++; next} n == step && /^tab / {
    split($3, l, "="); split($4, r, "="); split($5, m, "="); print $2, l[2], r[2], m[2], $6 }' "$out/log"
}
# The selected tab at step N is the expected one and lies wholly in its strip's room.
check_step() {
  local step=$1 expect=$2 what=$3 line index left right room
  line=$(tabs_at "$step" | awk '$5 == "selected"')
  [ -n "$line" ] || fail "$width px, $what: no tab selected"
  read -r index left right room _ <<<"$line"
  [ "$index" = "$expect" ] || fail "$width px, $what: tab $index selected, not $expect"
  [ "$left" -ge 0 ] && [ "$right" -le "$room" ] ||
    fail "$width px, $what: the selected tab $index lies at $left..$right, outside 0..$room"
}

for width in 260 320; do
  # Step 0 as the panel shows; then a click on the selected tab, Right to the last tab (the
  # seventh) and Left past the first; the last step is the program's choice of the plots page.
  keys=(click Right Right Right Right Left Left Left Left Left Left)
  script="wait 300; tabs; echo-step 0; "
  for i in "${!keys[@]}"; do script+="wait-file $out/step$((i + 1)) 30000; wait 200; tabs; echo-step $((i + 1)); "; done
  script+="tab Plots; tabs; echo-step $((${#keys[@]} + 1)); grab $out/plots-$width.png"
  rm -f "$out"/step* "$out/log"
  "$present" --scenario study --pane-width "$width" --script "$script" >"$out/log" 2>&1 &
  pid=$!
  w=$(xdotool search --sync --onlyvisible --name '^Parametric study$' | head -1) || fail "no study window"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  until_true 'grep -q "^step 0$" "$out/log"' || fail "$width px: the presenter printed no tabs"
  check_step 0 2 "as the panel shows"
  count=$(tabs_at 0 | wc -l)
  [ "$count" -ge 6 ] || fail "$width px: only $count tabs"
  last=$((count - 1))
  # The strip's row lies at y 68 of the window; its tabs' x from the strip's left at x 4.
  read -r _ left right _ <<<"$(tabs_at 0 | awk '$5 == "selected"')"
  expect=2
  for i in "${!keys[@]}"; do
    case ${keys[$i]} in
      click) xdotool mousemove $((X + 4 + (left + right) / 2)) $((Y + 68)) click 1 ;;
      Right) xdotool key Right; expect=$((expect < last ? expect + 1 : last)) ;;
      Left) xdotool key Left; expect=$((expect > 0 ? expect - 1 : 0)) ;;
    esac
    touch "$out/step$((i + 1))"
    until_true "grep -q '^step $((i + 1))$' '$out/log'" || fail "$width px: no tabs printed after step $((i + 1))"
    check_step $((i + 1)) "$expect" "after ${keys[$i]} (step $((i + 1)))"
  done
  [ "$expect" = 0 ] || fail "$width px: the keys did not come back to the first tab"
  wait $pid || fail "$width px: ui-present ended with $?"
  check_step $((${#keys[@]} + 1)) 3 "the program's choice of the plots page"
done
echo "real input: the study panel's current tab stays in view at 260 and 320 px"
