#!/usr/bin/env bash
# Times reading and identifying 200 result files, then a plain cat of the same files
# (the bandwidth limit), both with the files in the page cache.
# Usage: bench/fileio/compare_with_cat.sh [build-folder]
set -euo pipefail
BUILD=${1:-build}
BIN="$BUILD/bin/fileio_bench"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
FILEIO_BENCH_DIR="$DIR" "$BIN" --benchmark_min_time=1 --benchmark_counters_tabular=true
cat "$DIR"/*.cpt > /dev/null  # warm the cache
best=""
for i in 1 2 3 4 5; do
  start=$(date +%s%N)
  cat "$DIR"/*.cpt > /dev/null
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
total=$(du -cb "$DIR"/*.cpt | tail -1 | cut -f1)
echo "cat of the same $(ls "$DIR"/*.cpt | wc -l) files ($((total / 1048576)) MiB): best of 5: ${best} ms"
