#!/usr/bin/env bash
# Builds the system and runs its main road as far as it is built.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR"
if [ -x "$BUILD_DIR/bin/pathora_host" ]; then
  "$BUILD_DIR/bin/pathora_host" "$BUILD_DIR/bin/libPathora.so"
fi
# A study's road: a 3x3 design of the heatsink example run by the what-if controller on the
# stand-in core with two solvers at a time (one line per finished scenario), the goal values
# fitted into response surfaces and written as the model file (in the build folder, where the
# viewer's settings file may land beside it). Without the core, the closed-form demo stands in.
mkdir -p "$BUILD_DIR/viewer-demo"
if [ -x "$BUILD_DIR/bin/study_run_demo" ] && [ -x "$BUILD_DIR/bin/standin-solver" ] &&
  rm -rf "$BUILD_DIR/viewer-demo/study" &&
  "$BUILD_DIR/bin/study_run_demo" examples/standin/heatsink "$BUILD_DIR/bin/standin-solver" \
    "$BUILD_DIR/viewer-demo/study" "$BUILD_DIR/viewer-demo/rsmresults.dat"; then
  :
elif [ -x "$BUILD_DIR/bin/rsm_demo" ] && "$BUILD_DIR/bin/rsm_demo" "$BUILD_DIR/viewer-demo/rsmresults.dat"; then
  :
else
  cp examples/models/surface.dat "$BUILD_DIR/viewer-demo/rsmresults.dat"
fi
# The response-surface viewer on that model: a window when a display is present, else a
# screenshot under the build folder.
if [ -x "$BUILD_DIR/bin/Plenaro" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    "$BUILD_DIR/bin/Plenaro" 3D "$BUILD_DIR/viewer-demo/rsmresults.dat"
  elif command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bin/Plenaro" 3D "$BUILD_DIR/viewer-demo/rsmresults.dat" \
      --screenshot "$BUILD_DIR/plenaro-screenshot.png" &&
      echo "run.sh: viewer screenshot written to $BUILD_DIR/plenaro-screenshot.png" ||
      echo "run.sh: the viewer could not write its screenshot" >&2
  fi
fi
