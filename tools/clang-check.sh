#!/usr/bin/env bash
# Keeps the tree compiling with clang as well as g++: configures the clang fuzz build
# (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer instrumentation) with warnings as
# errors, builds every target, then replays every fuzz corpus through the real fuzzer binaries'
# replay drivers. Non-zero when a file does not compile warning-free or a corpus input fails.
#
#   tools/clang-check.sh            build-fuzz, every target, every corpus
#   JOBS=4 tools/clang-check.sh     fewer parallel jobs (default: the number of cores)
#   BUILD_DIR=... tools/clang-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh clang
BUILD_DIR=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
here=$(pwd)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DTARNWELL_WERROR=ON >/dev/null
# The benchmarks are targets too; they compile with the rest.
cmake --build "$BUILD_DIR" -j"$JOBS"
cmake --build "$BUILD_DIR" -j"$JOBS" --target benchmarks

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tools/sanitize-lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$BUILD_DIR"
ctest --output-on-failure -j"$JOBS" -L fuzz
echo "clang-check: every target compiled warning-free with clang and every corpus replayed clean"
