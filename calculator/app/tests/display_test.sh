#!/usr/bin/env bash
# Numaro on a display (run inside xvfb-run with a 1024x768 screen): the main window shows,
# maximised over the display's whole work area, and a click on its caption's close button ends
# the program cleanly.
set -euo pipefail
numaro=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
unset TARNWELL_HEADLESS QT_QPA_PLATFORM
HOME="$work" TMPDIR="$work" "$numaro" > "$work/out" 2>&1 &
pid=$!
if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Untitled - Numaro$' | head -n 1); then
  echo "no Numaro window appeared on the display"; cat "$work/out"; exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "Numaro's window: ${WIDTH}x${HEIGHT} at $X,$Y"
if [ "$WIDTH" != 1024 ] || [ "$HEIGHT" != 768 ]; then
  echo "the window is not maximised over the 1024x768 display"; exit 1
fi
# The close button sits at the caption's right end.
xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1
if ! timeout 30 tail --pid="$pid" -f /dev/null; then
  echo "Numaro did not end after its close button was clicked"; cat "$work/out"; exit 1
fi
wait "$pid" && rc=0 || rc=$?
[ "$rc" = 0 ] || { echo "Numaro ended with $rc"; cat "$work/out"; exit 1; }
if grep -q "XDG_RUNTIME_DIR" "$work/out"; then
  echo "Qt complained about the runtime folder:"; cat "$work/out"; exit 1
fi
# A sheet named on the command line is not opened: the window is the empty sheet's, and the
# program keeps running.
"$numaro" "${2:?the sheet file}" > "$work/out2" 2>&1 &
pid=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Untitled - Numaro$' > /dev/null; then
  echo "no window of the empty sheet appeared"; cat "$work/out2"; exit 1
fi
grep -q "is not opened" "$work/out2" || { echo "the sheet's not being opened was not said"; cat "$work/out2"; exit 1; }
kill -0 "$pid" || { echo "Numaro ended"; exit 1; }
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "the sheet named on the command line was not opened"
