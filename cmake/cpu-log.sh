#!/bin/sh
# Compiler launcher for TARNWELL_CPU_LOG: runs one compilation (through the compiler cache, when
# there is one) and appends its CPU seconds (user, system), its peak memory in KiB and the file
# it writes to the log named first. CPU seconds, unlike a build log's wall times, hardly move
# with what else the machine runs.
log=$1
shift
out=
prev=
for arg in "$@"; do
  [ "$prev" = -o ] && out=$arg
  prev=$arg
done
exec /usr/bin/time -a -o "$log" -f "%U %S %M $out" "$@"
