#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer (g++) in a build
# folder of its own and runs the full CTest suite there. A memory error, a leak or undefined
# behaviour fails the test that meets it; the report names the test and the stack.
# Extra arguments go to ctest (e.g. tools/sanitize.sh -R identity); BUILD_DIR and JOBS override
# the build folder (build-asan) and the parallel jobs (3).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-3}
here=$(pwd)

# Warnings stay warnings: g++ 12's <regex> gives false -Wmaybe-uninitialized under sanitizers.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWELL_WERROR=OFF \
  -DTARNWELL_SANITIZE=address,undefined >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"

# Child processes started by the tests inherit these settings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tools/sanitize-lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$BUILD_DIR"
ctest --output-on-failure -j"$JOBS" "$@"
