#!/bin/bash
# F10 on the display's keyboard takes Numaro's sheet to its menu bar (xdotool under Xvfb): the
# first menu drops; Escape closes it again.
# Usage: real_menu_key_test.sh PRESENT   (run on a display of its own; needs xdotool)
set -u
present=$1
out=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$out/log" ] && grep -v '^ *"\(tooltips_class32\|ComboLBox\)' "$out/log" >&2; exit 1; }
until_true() { for _ in $(seq 200); do eval "$1" && return 0; sleep 0.1; done; return 1; }
shown() { xdotool search --all --onlyvisible --pid "$pid" --classname '^ui-present$' 2>/dev/null | wc -l; }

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
xdotool key Escape
until_true '[ "$(shown)" -eq 1 ]' || fail "Escape did not close the menu"
touch "$out/done"
wait $pid || fail "ui-present ended with $?"
echo "real input: F10 reached the menu bar"
