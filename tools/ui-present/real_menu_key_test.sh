#!/bin/bash
# F10 on the display's keyboard takes Numaro's sheet to its menu bar (xdotool under Xvfb): the
# first menu drops; Left and Right go on to the bar's neighbouring menus, round its ends; Right on
# an item with a submenu opens it, Left there closes it back, Right on a plain item goes on to the
# next menu of the bar; Alt and a menu's access key open that menu, from where Left goes on too;
# Escape closes the menu.
# Usage: real_menu_key_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"\(tooltips_class32\|ComboLBox\)'
. "$(dirname "$0")/real_common.sh"
shown() { xdotool search --all --onlyvisible --pid "$pid" --classname '^ui-present$' 2>/dev/null | wc -l; }
# The left edges of the menus on the display (every shown window but the sheet's), ascending.
menus() {
  for id in $(xdotool search --all --onlyvisible --pid "$pid" --classname '^ui-present$' 2>/dev/null); do
    [ "$id" = "$w" ] && continue
    (eval "$(xdotool getwindowgeometry --shell "$id")"; echo "$X")
  done | sort -n | tr '\n' ' ' | sed 's/ $//'
}
# Waits for exactly one menu on the display, at $1 when given; prints its left edge.
one_menu_at() {
  local want=${1:-} m
  for _ in $(seq 200); do
    m=$(menus)
    if [ -n "$m" ] && [ "${m// /}" = "$m" ] && { [ -z "$want" ] || [ "$m" = "$want" ]; }; then
      sleep 0.2  # settled: the same one a moment later
      [ "$(menus)" = "$m" ] && { echo "$m"; return 0; }
    fi
    sleep 0.1
  done
  return 1
}
key() { xdotool key "$1"; sleep 0.15; }

"$present" --scenario calculator --script "wait-file $out/done 60000; dump" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name 'Numaro$' | head -1) || fail "no Numaro window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$w")"
# The sheet has the keyboard after a click in it.
xdotool mousemove $((X + 300)) $((Y + 200)) click 1
sleep 0.3
xdotool key F10
until_true '[ "$(shown)" -ge 2 ]' || fail "F10 did not open the menu bar's first menu"
file=$(one_menu_at) || fail "F10 did not leave one menu open: $(menus)"

# The bar's menus: File, Edit, Insert, Sheet, Units, View, Help.
key Right
edit=$(one_menu_at) || fail "Right did not leave one menu open: $(menus)"
[ "$edit" -gt "$file" ] || fail "Right did not open the next menu of the bar (File at $file, then $edit)"
key Right
insert=$(one_menu_at) || fail "Right from Edit: $(menus)"
[ "$insert" -gt "$edit" ] || fail "Right did not open Insert (Edit at $edit, then $insert)"
# Insert: "New formula...", a separator, then the formula groups, each with a submenu.
key Down
key Down
key Right
until_true '[ "$(shown)" -eq 3 ]' || fail "Right on a formula group did not open its submenu: $(menus)"
key Left
one_menu_at "$insert" >/dev/null || fail "Left in a submenu did not close it back to Insert: $(menus)"
key Right
until_true '[ "$(shown)" -eq 3 ]' || fail "Right on the formula group again did not open its submenu"
key Down
key Right  # a formula: no submenu, so the bar's next menu
sheet=$(one_menu_at) || fail "Right on a plain item of a submenu did not go on to the next menu: $(menus)"
[ "$sheet" -gt "$insert" ] || fail "Right on a plain item did not open Sheet (Insert at $insert, then $sheet)"
key Left
one_menu_at "$insert" >/dev/null || fail "Left did not go back to Insert: $(menus)"
key Left
key Left
one_menu_at "$file" >/dev/null || fail "Left twice more did not go back to File: $(menus)"
key Left
help=$(one_menu_at) || fail "Left on File: $(menus)"
[ "$help" -gt "$sheet" ] || fail "Left on the first menu did not go round to the last (Help at $help)"
key Right
one_menu_at "$file" >/dev/null || fail "Right on the last menu did not go round to the first: $(menus)"
key Escape
until_true '[ "$(shown)" -eq 1 ]' || fail "Escape did not close the menu"

# Alt+E opens Edit; Left there goes on to File.
xdotool key alt+e
one_menu_at "$edit" >/dev/null || fail "Alt+E did not open Edit: $(menus)"
key Left
one_menu_at "$file" >/dev/null || fail "Left in the menu Alt+E opened did not go on to File: $(menus)"
key Escape
until_true '[ "$(shown)" -eq 1 ]' || fail "Escape did not close the menu"
touch "$out/done"
wait $pid || fail "ui-present ended with $?"
echo "real input: F10 and Alt+E reached the menu bar; Left and Right went across its menus"
