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
