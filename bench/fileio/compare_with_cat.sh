#!/usr/bin/env bash
# Runs the result-file benchmarks; cat reading the same files runs in the same program, in
# alternating rounds with ours, and the ratios are printed at the end.
# Usage: bench/fileio/compare_with_cat.sh [build-folder] [benchmark options...]
set -euo pipefail
BUILD=${1:-build}
shift || true
exec "$BUILD/bin/fileio_bench" --benchmark_min_time=1 "$@"
