#!/usr/bin/env bash
# Builds everything and runs every test through CTest; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWELL_WERROR=ON >/dev/null
cmake --build "$BUILD_DIR"

# The cluster queue's live tests (label slurm) run against a one-node cluster started here and
# stopped on exit. As root a cluster is expected: if it cannot start, the daemons' logs are
# shown and TARNWELL_CLUSTER_EXPECTED makes those tests fail instead of skipping. Without root
# (a developer's machine) they run against SLURM_CONF when that cluster answers, else skip.
cluster_dir=""
one_node="$PWD/tools/slurm-one-node.sh"
stop_cluster() {
  [ -n "$cluster_dir" ] && SLURM_ONE_NODE_DIR="$cluster_dir" "$one_node" stop || true
}
trap stop_cluster EXIT
trap 'exit 130' INT TERM
if [ -n "${SLURM_CONF:-}" ] && timeout 10 sinfo >/dev/null 2>&1; then
  echo "test.sh: cluster tests use the cluster of SLURM_CONF=$SLURM_CONF"
elif [ "$(id -u)" = 0 ]; then
  # One folder per build tree, so that a run stops what an interrupted run of it left behind.
  cluster_dir=${TMPDIR:-/tmp}/tarnwell-slurm-$(realpath "$BUILD_DIR" | md5sum | cut -c1-10)
  export TARNWELL_CLUSTER_EXPECTED=1
  if cluster_env=$(SLURM_ONE_NODE_DIR="$cluster_dir" "$one_node" start); then
    export SLURM_CONF=${cluster_env#export SLURM_CONF=}
    echo "test.sh: one-node cluster started (SLURM_CONF=$SLURM_CONF)"
  else
    echo "##########################################################################" >&2
    echo "test.sh: WARNING: the one-node cluster did not start; its logs are above." >&2
    echo "test.sh: the cluster tests (label slurm) will fail." >&2
    echo "##########################################################################" >&2
  fi
else
  echo "test.sh: not root and no cluster answers: the cluster tests (label slurm) skip"
fi

# A fresh build tree has no record of how long each test takes, so CTest would start the
# longest ones last and leave a tail with one busy core; seed it from the committed record
# (tools/update-test-costs.sh refreshes that from a run). CTest keeps the record current after.
costs="$BUILD_DIR/Testing/Temporary/CTestCostData.txt"
if [ ! -s "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  { cat tools/test-costs.txt; echo ---; } >"$costs"
fi

cd "$BUILD_DIR"
# Three times as many tests as cores: many of them spend most of their time waiting on the
# processes, sockets and windows they drive, so spare slots keep the cores busy (on two cores the
# suite took 113-128 s with six at once against 145-183 s with four).
ctest --output-on-failure -j"$(( $(nproc) * 3 ))" "$@"
