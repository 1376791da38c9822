#!/bin/bash
# Runs a command on an X server of its own (Xvfb): the server chooses a free display number
# itself and says which once it takes connections, so runs started together never race for one
# number, and a loaded machine only makes the start slower. The server goes when the command
# ends. Exits with the command's status; 1 with the reason when no server starts.
# Usage: private-xvfb.sh [-a] [-s SERVER-ARGS] COMMAND [ARG...]   (-a, a free number, is what
# it always does: taken so that a test written for the shared wrapper runs here unchanged)
set -u
usage() { echo "usage: private-xvfb.sh [-a] [-s SERVER-ARGS] COMMAND [ARG...]"; }
server_args="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    -a | --auto-servernum) shift ;;
    -s | --server-args) [ $# -ge 2 ] || { usage >&2; exit 2; }; server_args=$2; shift 2 ;;
    --) shift; break ;;
    -*) usage >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { usage >&2; exit 2; }
command -v Xvfb >/dev/null 2>&1 || { echo "private-xvfb.sh: Xvfb is not installed" >&2; exit 1; }
work=$(mktemp -d) || exit 1
server=
finish() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT
# The number comes on descriptor 3 when the server is ready; a start that fails ends the server.
# shellcheck disable=SC2086
Xvfb -displayfd 3 $server_args -nolisten tcp 3>"$work/display" 2>"$work/log" &
server=$!
number=
for _ in $(seq 1200); do  # two minutes at most: a loaded machine starts it late, never this late
  if read -r number <"$work/display" 2>/dev/null && [ -n "$number" ]; then break; fi
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "private-xvfb.sh: Xvfb did not start: $(tail -n 3 "$work/log" | tr '\n' ' ')" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
exit "$status"
