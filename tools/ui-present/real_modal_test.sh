#!/bin/bash
# A modal window opened by a person's click stays on the display while its controls are used
# (xdotool under Xvfb): on the save-image panel "Save settings" opens the "Save As" chooser; it
# shows on the display, stays while its file-type list is dropped and closed again, and goes
# with its Cancel, the panel enabled again. The presenter's script only waits meanwhile: the
# chooser is the person's to answer.
# Usage: real_modal_test.sh PRESENT   (run on a display of its own; needs xdotool)
log_filter='^ *"\(tooltips_class32\|ComboLBox\)'
. "$(dirname "$0")/real_common.sh"
chooser() { xdotool search --all --onlyvisible --pid "$pid" --name '^Save As$' 2>/dev/null | head -1; }
shown() { xdotool search --all --onlyvisible --pid "$pid" --classname '^ui-present$' 2>/dev/null | wc -l; }

"$present" --scenario results-save-image --script "wait-file $out/done 60000; dump" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^CAD host$' | head -1) || fail "no host window"
# The panel is ready once its toolbar shows its buttons: the first click may come before.
sleep 1
eval "$(xdotool getwindowgeometry --shell "$w")"
# "Save settings" on the panel's toolbar, at (840, 40) of the host window.
xdotool mousemove $((X + 840)) $((Y + 40)) click 1
until_true '[ -n "$(chooser)" ]' || fail "the chooser did not show on the display"
c=$(chooser)
eval "$(xdotool getwindowgeometry --shell "$c")"
[ "$WIDTH" -gt 300 ] && [ "$HEIGHT" -gt 300 ] || fail "the chooser shows at ${WIDTH}x${HEIGHT}"
# Its file-type drop button, at (340, 269) of the chooser: the list drops over it.
xdotool mousemove $((X + 340)) $((Y + 269)) click 1
until_true '[ "$(shown)" -ge 3 ]' || fail "the file-type list did not drop"
[ -n "$(chooser)" ] || fail "the chooser went when its list dropped"
xdotool key Escape
until_true '[ "$(shown)" -eq 2 ]' || fail "the file-type list did not close"
sleep 0.5
[ -n "$(chooser)" ] || fail "the chooser went when its list closed"
# Its Cancel, at (313, 305) of the chooser.
xdotool mousemove $((X + 313)) $((Y + 305)) click 1
until_true '[ -z "$(chooser)" ]' || fail "the chooser's Cancel did not close it"
touch "$out/done"
wait $pid || fail "ui-present ended with $?"
grep -q '"Save As"' "$out/log" && fail "the chooser is still in the window layer"
grep -q '"TarnwellFakeCadHost" "CAD host" (0,0,1024,768) visible enabled' "$out/log" || fail "the host window is not enabled again"
echo "real input: the chooser stayed on the display while it was used"
