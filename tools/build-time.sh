#!/usr/bin/env bash
# Measures what CI pays: a cold full build and test of a fresh clone on two cores, with an empty
# compiler cache of its own. Prints the minutes for the build and for the tests, the CPU time of
# the build, the heaviest compilations and targets (CPU seconds of each compilation, which the
# build logs through cmake/cpu-log.sh) and the slowest links.
#
#   tools/build-time.sh                 HEAD of this repository
#   REF=<commit> tools/build-time.sh    another commit (e.g. one before a change, to compare)
#   CORES=0-3 tools/build-time.sh       other cores (taskset list; default 0,1)
#   KEEP=1 tools/build-time.sh          keep the clone and its build folder (printed)
#   CMAKE_ARGS="-DTARNWELL_UNITY=OFF -DTARNWELL_LINE_TABLES=OFF -DTARNWELL_LINKER=default" \
#     tools/build-time.sh                 the same tree without the build-cost measures
#
# Other work on the machine inflates the wall-clock figures; the CPU seconds (user+sys) of the
# build move much less, so compare those when the machine is not quiet. The load average at the
# start and the end is printed beside the figures, and so is the time of one fixed compilation
# (the machine probe) that tells a slower machine from a costlier tree.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
REF=${REF:-HEAD}
CORES=${CORES:-0,1}
command -v taskset >/dev/null || { echo "build-time: taskset is missing (util-linux)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-build-time.XXXXXX")
cleanup() { [ "${KEEP:-0}" = 1 ] && echo "build-time: kept $work" || rm -rf "$work"; }
trap cleanup EXIT

git clone -q --no-hardlinks "$here" "$work/src"
git -C "$work/src" checkout -q --detach "$(git -C "$here" rev-parse "$REF")"
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"

load() { cut -d' ' -f1-3 /proc/loadavg; }
# The machine's own speed drifts (a shared virtual machine: the same tree has cost 1.3x more CPU
# hours apart, nothing else running): one fixed compilation that does not depend on the tree,
# timed at the start and the end, puts figures of different runs side by side.
cat >"$work/probe.cpp" <<'PROBE'
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
std::map<std::string, std::vector<std::string>> Split(const std::string& text) {
  std::map<std::string, std::vector<std::string>> out;
  const std::regex field(R"(([a-z]+)=([^;]*);?)");
  for (std::sregex_iterator i(text.begin(), text.end(), field), end; i != end; ++i) {
    std::istringstream words((*i)[2].str());
    for (std::string w; words >> w;) out[(*i)[1].str()].push_back(w);
  }
  return out;
}
PROBE
probe() {
  local best="" t0 t1 took
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    taskset -c "${CORES%%[,-]*}" c++ -std=c++20 -O2 -c "$work/probe.cpp" -o "$work/probe.o"
    t1=$(date +%s.%N)
    took=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  rm -f "$work/probe.o"
  printf "%.2f" "$best"
}
load_start=$(load)
cd "$work/src"
./tools/install-deps.sh
probe_start=$(probe)

# The same configuration and build as test.sh, timed on its own.
t0=$(date +%s.%N)
/usr/bin/time -f "%U %S" -o "$work/build.cpu" \
  taskset -c "$CORES" bash -c 'cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWELL_WERROR=ON -DTARNWELL_CPU_LOG="'"$work/cpu.log"'" '"${CMAKE_ARGS:-}"' >/dev/null &&
               cmake --build build' >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
t1=$(date +%s.%N)
# Then test.sh itself, as CI runs it; its build step finds nothing left to do.
set +e
taskset -c "$CORES" ./test.sh >"$work/test.log" 2>&1
test_rc=$?
set -e
t2=$(date +%s.%N)
load_end=$(load)
probe_end=$(probe)

read -r cpu_user cpu_sys <"$work/build.cpu"
steps=$(awk 'NR>1' build/.ninja_log | wc -l)
compiles=$(awk 'NR>1 && $4 ~ /\.(o|gch)$/' build/.ninja_log | wc -l)
links=$(awk 'NR>1 && ($4 ~ /^bin\// || $4 ~ /\.(so|a)$/)' build/.ninja_log | wc -l)
compile_cpu=$(awk '{s += $1 + $2} END {printf "%.0f", s}' "$work/cpu.log")
echo
echo "== heaviest compilations (CPU s, user+sys)"
# (|| true: head closes the pipe early, which pipefail would take for a failure.)
awk '{printf "%8.1f  %s\n", $1 + $2, $4}' "$work/cpu.log" | sort -rn | head -20 || true
echo "== heaviest targets (CPU s of their compilations, compilations)"
awk '{t = $4; sub(/\.dir\/.*/, "", t); sub(/.*\//, "", t); s[t] += $1 + $2; n[t]++}
     END {for (t in s) printf "%8.1f %4d  %s\n", s[t], n[t], t}' "$work/cpu.log" | sort -rn | head -20 || true
echo "== slowest links (s)"
awk 'NR>1 && ($4 ~ /^bin\// || $4 ~ /\.(so|a)$/) {printf "%8.1f  %s\n", ($2-$1)/1000, $4}' build/.ninja_log | sort -rn | head -8 || true
"$here/tools/header-cost.py" build --top 15 || true
echo "== slowest tests (s)"
grep -E "Test +#" "$work/test.log" | sed -E 's/.*Test +#[0-9]+: ([^ .]+) .* ([0-9.]+) sec$/\2  \1/' | sort -rn | head -10 || true
echo
echo "commit $(git rev-parse --short HEAD), cores $CORES, load at start $load_start, at end $load_end"
echo "machine probe (one fixed compilation, best of 3): $probe_start s at start, $probe_end s at end"
echo "build steps $steps ($compiles compilations, $links links); build CPU $(echo "$cpu_user + $cpu_sys" | bc) s (user $cpu_user s, sys $cpu_sys s; compilations $compile_cpu s)"
printf "build: %.1f min\n" "$(echo "($t1 - $t0) / 60" | bc -l)"
printf "tests: %.1f min\n" "$(echo "($t2 - $t1) / 60" | bc -l)"
printf "total: %.1f min\n" "$(echo "($t2 - $t0) / 60" | bc -l)"
if [ "$test_rc" != 0 ]; then
  echo "build-time: the tests failed (exit $test_rc); the end of their log:" >&2
  tail -40 "$work/test.log" >&2
  exit "$test_rc"
fi
