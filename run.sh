#!/usr/bin/env bash
# Builds the system and runs its main road as far as it is built.
set -euo pipefail
cd "$(dirname "$0")"
# The programs' private runtime folder (Qt wants one) when the session gives none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tarnwell-run-XXXXXX")
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
./tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR"
if [ -x "$BUILD_DIR/bin/pathora_host" ]; then
  "$BUILD_DIR/bin/pathora_host" "$BUILD_DIR/bin/libPathora.so"
fi
# The batch main job: the 3x3 design of experiments on a copy of the heatsink document, two
# solvers at a time, its response surfaces fitted into surface.dat and its table written as a
# workbook; then the viewer on that surface (a window with a display, else a picture under Xvfb).
if [ -x "$BUILD_DIR/bin/study-batch" ]; then
  batch_dir="$BUILD_DIR/study-batch"
  rm -rf "$batch_dir" && mkdir -p "$batch_dir"
  cp -r examples/standin/heatsink "$batch_dir/doc"
  cp examples/studies/doe-3x3.qjps "$batch_dir/doe-3x3.qjps"
  if "$BUILD_DIR/bin/study-batch" run --document "$batch_dir/doc" --study "$batch_dir/doe-3x3.qjps" \
       --max-solvers 2 --surface --workbook "$batch_dir/doe-3x3.xlsx" --report "$batch_dir/run.txt" \
       > "$batch_dir/summary.json"; then
    echo "run.sh: study-batch solved the design; summary in $batch_dir/summary.json, workbook $batch_dir/doe-3x3.xlsx"
    surface="$batch_dir/doc/heatsink/study/surface.dat"
    if [ -n "${DISPLAY:-}" ]; then
      "$BUILD_DIR/bin/Plenaro" 3D "$surface" || true
    elif command -v xvfb-run >/dev/null 2>&1; then
      xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bin/Plenaro" 3D "$surface" \
        --screenshot "$batch_dir/surface.png" >/dev/null &&
        echo "run.sh: the study's surfaces drawn to $batch_dir/surface.png" ||
        echo "run.sh: the viewer could not draw the study's surfaces" >&2
    fi
    # The study's scenario table through the office writer: a workbook with a chart and a short
    # report with the table and an embedded chart.
    if [ -x "$BUILD_DIR/bin/tabulon-export" ]; then
      "$BUILD_DIR/bin/tabulon-export" "$batch_dir/doe-3x3.xlsx" "$BUILD_DIR/heatsink-study.xlsx" \
        "$BUILD_DIR/heatsink-study.docx" ||
        echo "run.sh: the office writer could not export the study's table" >&2
    fi
  else
    echo "run.sh: study-batch did not solve the design (exit $?)" >&2
  fi
fi
# A characterization of the heatsink's inlet: its rows solved, the component's response surfaces
# fitted and the component exported as an FMU package, with its experiment file beside it.
if [ -x "$BUILD_DIR/bin/study-batch" ]; then
  char_dir="$BUILD_DIR/study-batch-characterise"
  rm -rf "$char_dir" && mkdir -p "$char_dir"
  cp -r examples/standin/heatsink-component "$char_dir/doc"
  cp examples/studies/characterise-inlet.qjps "$char_dir/characterise-inlet.qjps"
  if "$BUILD_DIR/bin/study-batch" run --document "$char_dir/doc" --study "$char_dir/characterise-inlet.qjps" \
       --fmu "$char_dir/inlet.fmu" --experiments "$char_dir/inlet-experiments.xml" > "$char_dir/summary.json"; then
    echo "run.sh: study-batch characterized the inlet; component in $char_dir/inlet.fmu"
  else
    echo "run.sh: study-batch did not characterize the inlet (exit $?)" >&2
  fi
fi
# The FMU panel over the characterized study's project: the system exports the project the study
# ran as an FMI 2.0 co-simulation FMU (its parameters as inputs, its goals as outputs), the panel
# imports that FMU on a co-simulation feature with links to a goal, a constant and a parameter,
# and the host's picture is written. The study's own package (study-batch --fmu) is an FMI 1.0
# model-exchange FMU, which the co-simulation panel refuses as not FMI 2.0; it is named here.
if [ -x "$BUILD_DIR/bin/ui-host" ] && [ -f "$BUILD_DIR/bin/libTabrix.so" ] && [ -f "${char_dir:-}/doc/standin.json" ]; then
  mkdir -p "$BUILD_DIR/ui-host"
  fmu_script="$BUILD_DIR/ui-host/fmu.script"
  printf 'fmu %s FMU\nplace 0 0 1024 768\nfind FMU\n' "$char_dir/doc/standin.json" > "$fmu_script"
  if QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-host" --script "$fmu_script" \
       --picture "$BUILD_DIR/ui-host/fmu-panel.png" >/dev/null; then
    echo "run.sh: the FMU panel with the study project's own FMU imported drawn to $BUILD_DIR/ui-host/fmu-panel.png" \
      "(the study's package $char_dir/inlet.fmu is FMI 1.0 model exchange)"
  else
    echo "run.sh: ui-host could not show the FMU panel" >&2
  fi
fi
# A study's road: a 3x3 design of the heatsink example run by the what-if controller on the
# stand-in core with two solvers at a time (one line per finished scenario); its goals fitted
# over its parameters through the response-surface code, shown in the viewer through the viewer
# runner (which writes the viewer's model file into the build folder, where the viewer's settings
# file lands beside it) and exported as an FMU into the build folder. With a display the viewer
# stays open until it is closed; without one it runs under Xvfb for a few seconds. Without the
# core, the closed-form demo stands in.
mkdir -p "$BUILD_DIR/viewer-demo"
rm -f "$BUILD_DIR/heatsink.fmu" "$BUILD_DIR/heatsink.modelDescription.xml"
study_shown=
if [ -x "$BUILD_DIR/bin/rsm_study_demo" ] && [ -x "$BUILD_DIR/bin/standin-solver" ]; then
  study_wrap=()
  study_viewer=(--no-viewer)
  if [ -n "${DISPLAY:-}" ]; then
    study_viewer=(--viewer-seconds 0)
  elif command -v xvfb-run >/dev/null 2>&1; then
    study_wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
    study_viewer=(--viewer-seconds 3)
  fi
  rm -rf "$BUILD_DIR/viewer-demo/study"
  if "${study_wrap[@]}" "$BUILD_DIR/bin/rsm_study_demo" examples/standin/heatsink "$BUILD_DIR/bin/standin-solver" \
    "$BUILD_DIR/viewer-demo/study" "$BUILD_DIR/viewer-demo" "$BUILD_DIR/heatsink.fmu" "${study_viewer[@]}"; then
    study_shown=1
  fi
fi
if [ -n "$study_shown" ]; then
  :
elif [ -x "$BUILD_DIR/bin/study_run_demo" ] && [ -x "$BUILD_DIR/bin/standin-solver" ] &&
  rm -rf "$BUILD_DIR/viewer-demo/study" &&
  "$BUILD_DIR/bin/study_run_demo" examples/standin/heatsink "$BUILD_DIR/bin/standin-solver" \
    "$BUILD_DIR/viewer-demo/study" "$BUILD_DIR/viewer-demo/rsmresults.dat"; then
  :
elif [ -x "$BUILD_DIR/bin/rsm_demo" ] && "$BUILD_DIR/bin/rsm_demo" "$BUILD_DIR/viewer-demo/rsmresults.dat"; then
  :
else
  cp examples/models/surface.dat "$BUILD_DIR/viewer-demo/rsmresults.dat"
fi
# The response-surface viewer on that model: a window when a display is present (unless the
# study's viewer was shown already), else a screenshot under the build folder.
if [ -x "$BUILD_DIR/bin/Plenaro" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    [ -n "$study_shown" ] || "$BUILD_DIR/bin/Plenaro" 3D "$BUILD_DIR/viewer-demo/rsmresults.dat"
  elif command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/bin/Plenaro" 3D "$BUILD_DIR/viewer-demo/rsmresults.dat" \
      --screenshot "$BUILD_DIR/plenaro-screenshot.png" &&
      echo "run.sh: viewer screenshot written to $BUILD_DIR/plenaro-screenshot.png" ||
      echo "run.sh: the viewer could not write its screenshot" >&2
  fi
fi
# A remote calculation through the dispatcher: a dispatcher on a free loopback port, one
# stand-in solver run launched through it, its results fetched back, the dispatcher stopped.
if [ -x "$BUILD_DIR/bin/dispatcher" ] && [ -x "$BUILD_DIR/bin/dispatcher_client" ]; then
  demo_dir=$(mktemp -d)
  PathForStandAloneResults="$demo_dir" PortForStandAloneSolver=0 \
    solver_program="$PWD/$BUILD_DIR/bin/dispatcher_stand_in_solver" TARNWELL_LOG_FILE="$demo_dir/dispatcher.log" \
    TARNWELL_REGISTRY_DIR="$demo_dir/registry" "$BUILD_DIR/bin/dispatcher" > "$demo_dir/stdout" 2>&1 &
  demo_pid=$!
  for _ in $(seq 50); do grep -q ' port ' "$demo_dir/stdout" 2>/dev/null && break; sleep 0.1; done
  demo_port=$(awk '/ port /{print $5}' "$demo_dir/stdout")
  demo_client=$(cat /proc/sys/kernel/random/uuid)
  if "$BUILD_DIR/bin/dispatcher_client" --port "$demo_port" run "$demo_client" --now \
       solver /host:127.0.0.1 "/port:$demo_port" /seconds:1; then
    for _ in $(seq 100); do [ -f "$demo_dir/$demo_client/done" ] && break; sleep 0.1; done
    "$BUILD_DIR/bin/dispatcher_client" --port "$demo_port" get "$demo_client/result.txt" "$BUILD_DIR/remote-result.txt" &&
      echo "run.sh: remote result fetched to $BUILD_DIR/remote-result.txt"
  fi
  kill -TERM "$demo_pid" && wait "$demo_pid" || true
  rm -rf "$demo_dir"
fi
# The calculation queue: the heatsink project queued twice in a Calvora, once run here through
# the stand-in core and once on a dispatcher on loopback, which starts the stand-in solver with
# the inputs the core uploaded; its results come back through the queue's copier. Where each
# landed is printed.
if [ -x "$BUILD_DIR/bin/calvora-demo" ] && [ -x "$BUILD_DIR/bin/dispatcher" ] && [ -x "$BUILD_DIR/bin/standin-solver" ]; then
  queue_dir=$(mktemp -d)
  rm -rf "$BUILD_DIR/calvora-demo"
  mkdir -p "$queue_dir/results" "$queue_dir/run" && chmod 700 "$queue_dir/run"
  PathForStandAloneResults="$queue_dir/results" PortForStandAloneSolver=0 link_timeout=1 \
    solver_program="$PWD/$BUILD_DIR/bin/standin-solver" \
    TARNWELL_LOG_FILE="$queue_dir/dispatcher.log" TARNWELL_REGISTRY_DIR="$queue_dir/registry" \
    "$BUILD_DIR/bin/dispatcher" > "$queue_dir/stdout" 2>&1 &
  queue_pid=$!
  for _ in $(seq 50); do grep -q ' port ' "$queue_dir/stdout" 2>/dev/null && break; sleep 0.1; done
  queue_port=$(awk '/ port /{print $5}' "$queue_dir/stdout")
  XDG_RUNTIME_DIR="$queue_dir/run" TMPDIR="$queue_dir" "$BUILD_DIR/bin/calvora-demo" examples/standin/heatsink \
    "$BUILD_DIR/calvora-demo" "$queue_port" ||
    echo "run.sh: the calculation queue's demonstration failed" >&2
  kill -TERM "$queue_pid" && wait "$queue_pid" || true
  rm -rf "$queue_dir"
fi
# The same through a cluster, only when one answers (SLURM_CONF, or the system's controller): a
# dispatcher in run mode 4 submits the heatsink calculation of the stand-in solver as a batch job
# and follows it to its end; the goal averages are printed from the job's results.
if [ -x "$BUILD_DIR/bin/dispatcher" ] && [ -x "$BUILD_DIR/bin/dispatcher_client" ] &&
  [ -x "$BUILD_DIR/bin/standin-solver" ] && command -v sbatch >/dev/null 2>&1 &&
  timeout 10 sinfo --noheader >/dev/null 2>&1; then
  demo_dir=$(mktemp -d)
  chmod 755 "$demo_dir"
  mkdir -p "$demo_dir/heatsink"
  cp examples/standin/heatsink/standin.json "$demo_dir/heatsink/heatsink.sproj"
  cat > "$demo_dir/heatsink/heatsink.xmlconfig" <<XML
<standin-run version="1">
  <project file="heatsink.sproj"/>
  <calculation guid="{6B29FC40-CA47-1067-B31D-00DD010662DA}" computer="" port="0" cores="1" closeMonitor="1" reuseBase="" takePrevious="0"/>
  <paths brp="brp_files" events="events.ndjson"/>
</standin-run>
XML
  PathForStandAloneResults="$demo_dir" PortForStandAloneSolver=0 run_mode=4 cluster_user="$(id -un)" \
    solver_program="$PWD/$BUILD_DIR/bin/standin-solver" \
    TARNWELL_LOG_FILE="$demo_dir/dispatcher.log" TARNWELL_REGISTRY_DIR="$demo_dir/registry" \
    "$BUILD_DIR/bin/dispatcher" > "$demo_dir/stdout" 2>&1 &
  demo_pid=$!
  for _ in $(seq 50); do grep -q ' port ' "$demo_dir/stdout" 2>/dev/null && break; sleep 0.1; done
  demo_port=$(awk '/ port /{print $5}' "$demo_dir/stdout")
  demo_client=$(cat /proc/sys/kernel/random/uuid)
  if [ -n "$demo_port" ] && "$BUILD_DIR/bin/dispatcher_client" --port "$demo_port" run "$demo_client" \
       --config "$demo_dir/heatsink/heatsink.xmlconfig" >/dev/null; then
    # Queued, then running, then gone from the dispatcher once the job has ended (at most 3 min).
    for _ in $(seq 360); do
      state=$("$BUILD_DIR/bin/dispatcher_client" --port "$demo_port" state "$demo_client" 2>/dev/null || echo unknown)
      [ "$state" = unknown ] && break
      sleep 0.5
    done
    job=$(sed -n 's/.*job \([0-9]*\) submitted successfully.*/\1/p' "$demo_dir/dispatcher.log" | head -n 1)
    if [ -f "$demo_dir/heatsink/project_results.xml" ]; then
      echo "run.sh: the heatsink calculation ran as cluster job $job ($(cat "$demo_dir/heatsink/calculation_status.log")); goal averages:"
      if command -v xmlstarlet >/dev/null 2>&1; then
        xmlstarlet sel -T -t -m //Goal -o '  ' -v Name -o ' = ' -v AverageValue -n "$demo_dir/heatsink/project_results.xml"
      else
        cat "$demo_dir/heatsink/project_results.xml"
      fi
    else
      echo "run.sh: the heatsink calculation through the cluster gave no results (job ${job:-not submitted})" >&2
      tail -n 5 "$demo_dir/dispatcher.log" >&2 || true
    fi
  else
    echo "run.sh: the dispatcher could not submit to the cluster" >&2
    tail -n 5 "$demo_dir/dispatcher.log" >&2 || true
  fi
  kill -TERM "$demo_pid" && wait "$demo_pid" || true
  rm -rf "$demo_dir"
fi
# A study whose rows run on another computer: the example study names a dispatcher on loopback,
# which here submits every row as a job of the cluster (only when one answers); the rows'
# results come back, and where each row ran is printed.
if [ -x "$BUILD_DIR/bin/dispatcher" ] && [ -x "$BUILD_DIR/bin/study-batch" ] &&
  [ -x "$BUILD_DIR/bin/standin-solver" ] && command -v sbatch >/dev/null 2>&1 &&
  timeout 10 sinfo --noheader >/dev/null 2>&1; then
  rows_dir=$(mktemp -d)
  chmod 755 "$rows_dir"
  mkdir -p "$rows_dir/results"
  cp -r examples/standin/heatsink "$rows_dir/doc"
  PathForStandAloneResults="$rows_dir/results" PortForStandAloneSolver=0 run_mode=4 cluster_user="$(id -un)" \
    solver_program="$PWD/$BUILD_DIR/bin/standin-solver" TARNWELL_REGISTRY_DIR="$rows_dir/registry" \
    "$BUILD_DIR/bin/dispatcher" > "$rows_dir/stdout" 2>&1 &
  rows_pid=$!
  for _ in $(seq 50); do grep -q ' port ' "$rows_dir/stdout" 2>/dev/null && break; sleep 0.1; done
  rows_port=$(awk '/ port /{print $5}' "$rows_dir/stdout")
  sed "s|<Port value=\"30951\"/>|<Port value=\"$rows_port\"/>|" examples/studies/doe-3x3-remote.qjps > "$rows_dir/remote.qjps"
  if [ -n "$rows_port" ] && "$BUILD_DIR/bin/study-batch" run --document "$rows_dir/doc" --study "$rows_dir/remote.qjps" \
       --max-solvers 3 > "$rows_dir/summary.json" 2> "$rows_dir/errors.txt"; then
    echo "run.sh: the remote design ran on the cluster:"
    python3 -c 'import json,sys
for r in json.load(open(sys.argv[1]))["rows"]:
    c = r.get("computer", {})
    print("  row %d: %s on %s:%s, job %s" % (r["row"], r["statusText"], c.get("name"), c.get("port"), c.get("jobId")))' \
      "$rows_dir/summary.json" 2>/dev/null || cat "$rows_dir/summary.json"
  else
    echo "run.sh: the remote design on the cluster failed" >&2
    tail -n 5 "$rows_dir/errors.txt" >&2 || true
  fi
  kill -TERM "$rows_pid" && wait "$rows_pid" || true
  rm -rf "$rows_dir"
fi
# The study's FMU: its model description checked against the FMI 1.0 schema when the schemas
# are beside the tree.
if [ -f "$BUILD_DIR/heatsink.modelDescription.xml" ] && command -v xmllint >/dev/null 2>&1; then
  for schema in ../shared/fmi-schemas ../../shared/fmi-schemas; do
    if [ -f "$schema/fmi1/fmiModelDescription.xsd" ]; then
      xmllint --noout --schema "$schema/fmi1/fmiModelDescription.xsd" "$BUILD_DIR/heatsink.modelDescription.xml"
      break
    fi
  done
fi
# Kelvane on a heated rod: the network handed over, the reduced-order model generated and saved
# (with its matrices, netlist and solver input template), solved steady and transient into csv and
# JSON with a solver log beside each result, and written as netlists and a VHDL model.
if [ -x "$BUILD_DIR/bin/kelvane_rod" ]; then
  rm -rf "$BUILD_DIR/kelvane-rod"
  "$BUILD_DIR/bin/kelvane_rod" "$BUILD_DIR/kelvane-rod" examples/rom/rod-transient.json 2>/dev/null | grep '^kelvane_rod:' ||
    echo "run.sh: the rod's reduced-order model failed; see the solver logs under $BUILD_DIR/kelvane-rod" >&2
fi
# The plot tests over the example folder: images drawn, five tests run, the summary from the log.
# The example is made to show both outcomes: three tests pass, and two fail on purpose (the bar
# chart's second bar changed colour), their reports under the results folders.
if [ -x "$BUILD_DIR/bin/imgauge_example" ]; then
  rm -rf "$BUILD_DIR/plottest-demo"
  cp -r examples/plottest "$BUILD_DIR/plottest-demo"
  if TARNWELL_LOG_FILE="$BUILD_DIR/plottest-demo/tarnwell.log" QT_QPA_PLATFORM=offscreen \
    "$BUILD_DIR/bin/imgauge_example" "$BUILD_DIR/plottest-demo" --run >/dev/null; then
    summary=$(grep -o 'Was launched.*' "$BUILD_DIR/plottest-demo/tarnwell.log" || true)
    echo "run.sh: the example plot tests: ${summary:-no summary in the log}"
    echo "run.sh:   (the example's two failures are deliberate: its bar chart differs from its reference;" \
      "reports under $BUILD_DIR/plottest-demo)"
  else
    echo "run.sh: the example plot tests could not run" >&2
  fi
fi
# The solver monitor of a running heatsink calculation (Qt Widgets, offscreen): the command
# bar, the goal table, the log and a goals plot while the stand-in solver still runs.
if [ -x "$BUILD_DIR/bin/panelor-monitor-demo" ]; then
  monitor_doc=$(mktemp -d)
  cp examples/standin/heatsink/standin.json "$monitor_doc/" &&
    QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/panelor-monitor-demo" --doc "$monitor_doc" \
      --picture "$BUILD_DIR/ui-host/solver-monitor.png" 2>/dev/null &&
    echo "run.sh: the solver monitor of a running heatsink calculation drawn to $BUILD_DIR/ui-host/solver-monitor.png" ||
    echo "run.sh: the solver monitor could not be drawn" >&2
  rm -rf "$monitor_doc"
fi
# The window layer's demo dialog, made from its template, and its frame window, drawn headless
# with their tree dumps.
if [ -x "$BUILD_DIR/bin/ui-snapshot" ]; then
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario demo-dialog --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the demo dialog" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario network-panel --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the network panel with its imported compact model" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario frame-window --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the frame window" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario grid-demo --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the grid demo" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario mfc-demo --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the MFC demo frame" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario calculator --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the calculator" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario calculator-units --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the calculator's unit systems" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario calculator-picker --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the calculator's formula picker" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario calculator-material --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the calculator's material dialog" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario host-probe --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the CAD host with the probe panel" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario host-views --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the CAD host with its chart and thumbnails" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario navigator --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the step navigator" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario control-gallery --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the control gallery" >&2
  # The study flyouts of the heatsink example, opened by the study controller's own commands.
  for flyout in flyout-add-parameter flyout-add-goal flyout-study-options flyout-objective-function flyout-edit-parameter; do
    QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario "$flyout" --out "$BUILD_DIR/ui-snapshot" ||
      echo "run.sh: ui-snapshot could not draw $flyout" >&2
  done
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario compare-panel --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the compare panel" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario compare-panel-charts --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the compare panel's charts" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-panel --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the study panel" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-target-value --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the target-value wizard" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-lists --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the study panel's parameter list" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-panel-flyout --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the study panel with its flyout" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-calibration --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the calibration page" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-plots --out "$BUILD_DIR/ui-snapshot" || echo "run.sh: ui-snapshot could not draw the plots page" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-design-points --out "$BUILD_DIR/ui-snapshot" || echo "run.sh: ui-snapshot could not draw the goal plot over a design point" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario study-panel-narrow --out "$BUILD_DIR/ui-snapshot" ||
    echo "run.sh: ui-snapshot could not draw the study panel in a narrow pane" >&2
fi
# The panel host in the stand-in CAD host: the heatsink example's 3x3 design opened by the study
# module in the study panel in the task pane, run there and its rows solved; and the compare
# panel of two calculated configurations of the example.
if [ -x "$BUILD_DIR/bin/ui-host" ] && [ -f "$BUILD_DIR/bin/libTabrix.so" ]; then
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-host" --script tools/ui-host/study.script \
    --picture "$BUILD_DIR/ui-host/study-panel.png" >/dev/null &&
    echo "run.sh: the CAD host with the study panel drawn to $BUILD_DIR/ui-host/study-panel.png" ||
    echo "run.sh: ui-host could not show the study panel" >&2
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-host" --script tools/ui-host/compare.script \
    --picture "$BUILD_DIR/ui-host/compare-panel.png" >/dev/null &&
    echo "run.sh: the CAD host with the compare panel drawn to $BUILD_DIR/ui-host/compare-panel.png" ||
    echo "run.sh: ui-host could not show the compare panel" >&2
fi
# The results panels after the heatsink example is solved by the stand-in solver: the
# point-parameter panel with two points chosen in the 3D view, and the XY plot of the temperature
# along the base's sketch line, each drawn to a picture.
if [ -x "$BUILD_DIR/bin/ui-snapshot" ]; then
  mkdir -p "$BUILD_DIR/results-panels"
  for kind in points xy; do
    QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-snapshot" --scenario "results-$kind" \
      --out "$BUILD_DIR/results-panels" >/dev/null 2>&1 &&
      echo "run.sh: the $kind results panel drawn to $BUILD_DIR/results-panels/results-$kind.png" ||
      echo "run.sh: ui-snapshot could not draw the $kind results panel" >&2
  done
fi
# An equation goal of the solved heatsink: written in the equation-goal panel (a goal from the
# project's tree, an operator from the buttons, a user parameter), applied to the project, and
# its value after the solve.
if [ -x "$BUILD_DIR/bin/eqgoal-demo" ]; then
  goal=$(QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/eqgoal-demo" examples/standin/heatsink 2>/dev/null) &&
    echo "run.sh: $goal" ||
    echo "run.sh: the equation goal of the heatsink could not be written or evaluated" >&2
fi
# The component explorer over the stand-in core's heatsink: the CAD host with the panel drawn,
# and the explorer's table written as a workbook.
if [ -x "$BUILD_DIR/bin/ui-host" ] && [ -f "$BUILD_DIR/bin/libTabrix.so" ]; then
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/ui-host" --script panels/explorer/panel/explorer.script \
    --picture "$BUILD_DIR/ui-host/component-explorer.png" >/dev/null &&
    echo "run.sh: the CAD host with the component explorer drawn to $BUILD_DIR/ui-host/component-explorer.png" ||
    echo "run.sh: ui-host could not show the component explorer" >&2
fi
if [ -x "$BUILD_DIR/bin/explorer-export" ]; then
  mkdir -p "$BUILD_DIR/explorer"
  table=$(QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/explorer-export" "$BUILD_DIR/explorer/heatsink-components.xlsx" 2>/dev/null) &&
    echo "run.sh: the component explorer's table of the heatsink written to $table" ||
    echo "run.sh: the component explorer's table could not be written" >&2
fi
# The orbital view of an example orbit, drawn offscreen to a picture.
if [ -x "$BUILD_DIR/bin/orbitelle-picture" ]; then
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/orbitelle-picture" "$BUILD_DIR/orbit.png" 2>/dev/null &&
    echo "run.sh: the orbital view drawn to $BUILD_DIR/orbit.png" ||
    echo "run.sh: the orbital view could not be drawn" >&2
fi
# The animation view records the heatsink animation through its Record button; the written file's
# frame count is read back (and by ImageMagick's identify when it is there).
if [ -x "$BUILD_DIR/bin/motiqa-record" ]; then
  mkdir -p "$BUILD_DIR/animation-run"
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/motiqa-record" "$BUILD_DIR/animation-run/heat-up.gif" 2000 10 2>/dev/null ||
    echo "run.sh: the animation could not be recorded" >&2
  if command -v identify >/dev/null && [ -f "$BUILD_DIR/animation-run/heat-up.gif" ]; then
    echo "run.sh: identify counts $(identify "$BUILD_DIR/animation-run/heat-up.gif" | wc -l) frames in $BUILD_DIR/animation-run/heat-up.gif"
  fi
fi
# The calculation-control options record: the heatsink calculation runs its full length, then a
# goal-convergence condition is set in the project's record and the solver stops on it.
if [ -x "$BUILD_DIR/bin/stabivo-record" ] && [ -x "$BUILD_DIR/bin/standin-solver" ]; then
  cco_dir=$(mktemp -d)
  mkdir -p "$cco_dir/heatsink"
  cp examples/standin/heatsink/standin.json "$cco_dir/heatsink/heatsink.sproj"
  cat > "$cco_dir/heatsink/heatsink.xmlconfig" <<XML
<standin-run version="1">
  <project file="heatsink.sproj"/>
  <calculation guid="{0E6A1D2C-5B3F-4C7A-9E21-7D4B8C6F1A30}" computer="" port="0" cores="1" closeMonitor="1" reuseBase="" takePrevious="0"/>
  <paths brp="brp_files" events="events.ndjson"/>
</standin-run>
XML
  last_step() { find "$cco_dir/heatsink" -maxdepth 1 -name 'r_*.cpt' | sed 's/.*r_0*\([0-9]*\)\.cpt/\1/' | sort -n | tail -n 1; }
  if "$BUILD_DIR/bin/standin-solver" --config "$cco_dir/heatsink/heatsink.xmlconfig"; then
    echo "run.sh: without finishing conditions the heatsink calculation ran $(last_step) iterations"
  fi
  rm -f "$cco_dir/heatsink"/r_*.cpt
  echo "run.sh: the project's calculation-control options record now says:"
  "$BUILD_DIR/bin/stabivo-record" "$cco_dir/heatsink/heatsink.cco" \
    --goal A1B2C3D4-0001-4000-8000-000000000001 0.001 --interval 5 --iterations 200 | sed 's/^/  /'
  if "$BUILD_DIR/bin/standin-solver" --config "$cco_dir/heatsink/heatsink.xmlconfig"; then
    echo "run.sh: with them it stopped after $(last_step) iterations: $(grep 'finishing condition' "$cco_dir/heatsink/brp_files/solver.log")"
  else
    echo "run.sh: the heatsink calculation with finishing conditions failed" >&2
  fi
  rm -rf "$cco_dir"
fi
# The CAD-to-1D conversion of the T example: its walls in the stand-in CAD host, the fluid
# volume, the skeleton, the network and its export archive, whose contents are listed.
if [ -x "$BUILD_DIR/bin/cad1d-convert" ]; then
  cad1d_dir="$BUILD_DIR/cad1d"
  rm -rf "$cad1d_dir" && mkdir -p "$cad1d_dir"
  if "$BUILD_DIR/bin/cad1d-convert" examples/cad1d/t_junction.json "$cad1d_dir/t_junction.cad2yk" |
       sed 's/^/  /'; then
    echo "run.sh: the T converted to $cad1d_dir/t_junction.cad2yk, which holds:"
    unzip -l "$cad1d_dir/t_junction.cad2yk" | sed 's/^/  /'
  else
    echo "run.sh: the T could not be converted" >&2
  fi
  # The same conversion through the CAD-to-1D panel in the host's task pane, drawn.
  if [ -x "$BUILD_DIR/bin/ui-host" ]; then
    ui_host_bin="$(cd "$BUILD_DIR/bin" && pwd)/ui-host"
    panel_script="$PWD/tools/ui-host/cad1d_panel.script"
    if (cd "$cad1d_dir" && QT_QPA_PLATFORM=offscreen "$ui_host_bin" --headless \
          --script "$panel_script" --picture cad1d-panel.png) |
         sed 's/^/  /'; then
      echo "run.sh: the CAD-to-1D panel after converting the T is drawn in $cad1d_dir/cad1d-panel.png"
    else
      echo "run.sh: the CAD-to-1D panel could not be drawn" >&2
    fi
  fi
fi
