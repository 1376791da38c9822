#!/usr/bin/env bash
# Builds the tree with sanitizers (g++) in a build folder of its own and runs CTest there. A
# memory error, a leak, undefined behaviour or a data race fails the test that meets it; the
# report names the test and the stack.
#
#   tools/sanitize.sh [ctest args]                  AddressSanitizer + UBSan, whole tree, every test
#   SANITIZE=thread tools/sanitize.sh -L tsan       ThreadSanitizer, the cross-thread tests (label
#                                                   "tsan": cross-thread SendMessage, worker waits,
#                                                   a worker's post waking Qt's dispatcher, COM
#                                                   calls carried to their owner thread)
#
# SANITIZE picks the mode: "address" (the default: address,undefined into build-asan) or
# "thread" (thread into build-tsan). Extra arguments go to ctest (e.g. -R identity). BUILD_DIR
# and JOBS override the build folder and the parallel jobs (3). TARGETS (space separated) builds
# only those targets instead of the whole tree; in thread mode it defaults to the executables of
# the "tsan" tests, since ThreadSanitizer is only asked of them.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
SANITIZE=${SANITIZE:-address}
JOBS=${JOBS:-3}
here=$(pwd)
case "$SANITIZE" in
  address)
    BUILD_DIR=${BUILD_DIR:-build-asan}
    flags=address,undefined
    TARGETS=${TARGETS:-}
    ;;
  thread)
    BUILD_DIR=${BUILD_DIR:-build-tsan}
    flags=thread
    TARGETS=${TARGETS:-platform_winapi_tests platform_gdi_qt_tests platform_com_tests com_test_control brepsa_tests
      standin_skeleton_tests cad_abstraction_tests}
    ;;
  *)
    echo "SANITIZE must be address or thread, not '$SANITIZE'" >&2
    exit 2
    ;;
esac

# Warnings stay warnings: g++ 12's <regex> gives false -Wmaybe-uninitialized under sanitizers.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWELL_WERROR=OFF \
  -DTARNWELL_SANITIZE="$flags" >/dev/null
if [ -n "$TARGETS" ]; then
  # shellcheck disable=SC2086
  cmake --build "$BUILD_DIR" -j"$JOBS" --target $TARGETS
else
  cmake --build "$BUILD_DIR" -j"$JOBS"
fi

# Child processes started by the tests inherit these settings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tools/sanitize-lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tools/sanitize-tsan.supp}
cd "$BUILD_DIR"
ctest --output-on-failure -j"$JOBS" "$@"
