#!/usr/bin/env bash
# ui-host on a display (run inside xvfb-run): the CAD host with the probe panel in its task pane
# shows as a window; Alt+F4 on it ends the program cleanly.
set -euo pipefail
host=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
unset TARNWELL_HEADLESS QT_QPA_PLATFORM
HOME="$work" TMPDIR="$work" "$host" > "$work/out" 2>&1 &
pid=$!
if ! window=$(timeout 30 xdotool search --sync --onlyvisible --name '^CAD host$' | head -n 1); then
  echo "no host window appeared on the display"; cat "$work/out"; exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "the host's window: ${WIDTH}x${HEIGHT} at $X,$Y"
# A click in its caption gives it the keyboard, then Alt+F4.
xdotool mousemove $((X + 200)) $((Y + 10)) click 1
xdotool key alt+F4
if ! timeout 30 tail --pid="$pid" -f /dev/null; then
  echo "ui-host did not end on Alt+F4"; cat "$work/out"; exit 1
fi
wait "$pid" && rc=0 || rc=$?
[ "$rc" = 0 ] || { echo "ui-host ended with $rc"; cat "$work/out"; exit 1; }
grep -q "CreateSite" "$work/out" || { echo "the host printed no container calls"; cat "$work/out"; exit 1; }
