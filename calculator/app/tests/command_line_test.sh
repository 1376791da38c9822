#!/usr/bin/env bash
# Numaro's command line without a display: --help answers on standard output and does nothing
# else, an unknown option gives the usage on standard error (exit 2), a sheet named is not
# opened and that is said, and without a display the program says how to get
# one (exit 1) instead of ending in the toolkit's abort.
set -uo pipefail
numaro=$1
sheet=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME="$work/home" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
fail=0
matches() {  # file pattern ("-": the file is empty)
  if [ "$2" = - ]; then [ ! -s "$1" ]; else grep -qE "$2" "$1"; fi
}
check() {  # name expected-exit stdout-pattern stderr-pattern -- args...
  local name=$1 code=$2 out=$3 err=$4; shift 5
  "$numaro" "$@" > "$work/out" 2> "$work/err"
  local rc=$?
  if [ "$rc" != "$code" ] || ! matches "$work/out" "$out" || ! matches "$work/err" "$err"; then
    echo "FAIL $name: exit $rc (expected $code)"; echo "  stdout: $(cat "$work/out")"; echo "  stderr: $(cat "$work/err")"
    fail=1
  fi
}
check help 0 '^Usage: Numaro' - -- --help
check help-after-file 0 '^Usage: Numaro' - -- "$sheet" --help
check unknown 2 - 'unknown option --bogus' -- --bogus
grep -q '^Usage: Numaro' "$work/err" || { echo "FAIL unknown: no usage on standard error"; fail=1; }
# A sheet named on the command line is never opened (the calculator starts on an empty sheet):
# that is said, and here, without a display, the program then ends as without one.
check missing 1 - 'nothing\.qjc is not opened: the calculator starts on an empty sheet' -- nothing.qjc
mkdir folder.qjc
check folder 1 - 'folder\.qjc is not opened' -- folder.qjc
printf 'not a sheet' > damaged.qjc
check damaged 1 - 'damaged\.qjc is not opened' -- damaged.qjc
grep -q 'no display' "$work/err" || { echo "FAIL damaged: no word of the missing display"; fail=1; }
check two-files 2 - 'a sheet file given twice' -- "$sheet" "$sheet"
check no-display 1 - '^Numaro: no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen to draw off screen$' --
check no-display-sheet 1 - '^Numaro: no display: set DISPLAY' -- "$sheet"
left=$(find "$work" -mindepth 1 -not -path "$work/home*" -not -path "$work/tmp*" -not -name out -not -name err \
  -not -name folder.qjc -not -name damaged.qjc | head -n 5)
[ -z "$left" ] || { echo "FAIL: files written: $left"; fail=1; }
[ -z "$(ls -A "$HOME")" ] || { echo "FAIL: the profile was written: $(ls -A "$HOME")"; fail=1; }
[ "$fail" = 0 ] && echo "Numaro command line: passed"
exit "$fail"
