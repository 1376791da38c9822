#!/bin/bash
# The image settings dialog opened by a person's clicks on the display (xdotool under Xvfb): on
# the save-image panel "Save settings", then the chooser's OK. Its width and height fields show as
# fields: each has a frame between the dialog's face and its white, not a bare white patch.
# Usage: real_image_settings_test.sh PRESENT   (run under xvfb-run; needs xdotool)
log_filter='^ *"\|^pixel'
. "$(dirname "$0")/real_common.sh"
shown() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -1; }

# Columns of pixels down through the two fields (x 470 and 600 of the host window, where the
# dialog opens at 384, 27), from the dialog's face below the size list into the fields' white.
columns=""
for x in 470 600; do for y in $(seq 110 125); do columns+="pixel $x $y; "; done; done
cd "$out" || exit 1
"$present" --scenario results-save-image --script "wait-file $out/open 60000; wait 300; ${columns}echo-step 0; wait-file $out/done 60000" >"$out/log" 2>&1 &
pid=$!
w=$(xdotool search --sync --onlyvisible --name '^CAD host$' | head -1) || fail "no host window"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$w")"
hx=$X hy=$Y
# "Save settings" on the panel's toolbar, at (840, 40) of the host window.
xdotool mousemove $((hx + 840)) $((hy + 40)) click 1
until_true '[ -n "$(shown "Save As")" ]' || fail "the chooser did not show"
eval "$(xdotool getwindowgeometry --shell "$(shown "Save As")")"
# The chooser's OK, at (232, 305) of the chooser.
xdotool mousemove $((X + 232)) $((Y + 305)) click 1
until_true '[ -n "$(shown "Image settings")" ]' || fail "the image settings did not show"
eval "$(xdotool getwindowgeometry --shell "$(shown "Image settings")")"
[ $((X - hx)) -eq 384 ] && [ $((Y - hy)) -eq 27 ] || fail "the image settings opened at $((X - hx)),$((Y - hy)) of the host"
touch "$out/open"
until_true 'grep -q "^step 0$" "$out/log"' || fail "the presenter did not read the fields"
xdotool key Escape
until_true '[ -z "$(shown "Image settings")" ]' || fail "Escape did not close the image settings"
touch "$out/done"
wait $pid || fail "ui-present ended with $?"
for x in 470 600; do
  # The colour just above the field's first white pixel: its frame, not the dialog's face.
  above=$(awk -v x="$x" '$1 == "pixel" && $2 == x { if ($4 == "#ffffff") { print prev; exit } prev = $4 }' "$out/log")
  [ -n "$above" ] || fail "no white field read at x $x"
  [ "$above" != "#f0f0f0" ] || fail "the field at x $x has no frame: the dialog's face meets its white"
done
echo "real input: the image settings' size fields are framed"
