#!/usr/bin/env bash
# Runs the stand-in solver once on the heatsink document: copies it into a scratch folder,
# writes a run configuration and prints the goal averages.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD_DIR:-$here/../../../build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/heatsink"
cp "$here/standin.json" "$work/heatsink/heatsink.sproj"
cat > "$work/heatsink/heatsink.xmlconfig" <<XML
<standin-run version="1">
  <project file="heatsink.sproj"/>
  <calculation guid="{6B29FC40-CA47-1067-B31D-00DD010662DA}" computer="" port="0" cores="1" closeMonitor="1" reuseBase="" takePrevious="0"/>
  <paths brp="brp_files" events="events.ndjson"/>
</standin-run>
XML
"$build/bin/standin-solver" --config "$work/heatsink/heatsink.xmlconfig" && echo "exit 0"
cat "$work/heatsink/calculation_status.log"
cat "$work/heatsink/project_results.xml"
