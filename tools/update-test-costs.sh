#!/usr/bin/env bash
# Refreshes tools/test-costs.txt (the test durations test.sh seeds into a fresh build tree, so
# that CTest starts the longest tests first) from a build tree's own record of its last runs.
#   tools/update-test-costs.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
record=${1:-$here/build}/Testing/Temporary/CTestCostData.txt
[ -s "$record" ] || { echo "update-test-costs: no record at $record: run ctest there first" >&2; exit 1; }
awk '/^---/ {exit} NF == 3 {printf "%s 1 %.1f\n", $1, $3}' "$record" | LC_ALL=C sort >"$here/tools/test-costs.txt"
echo "update-test-costs: $(wc -l <"$here/tools/test-costs.txt") tests"
