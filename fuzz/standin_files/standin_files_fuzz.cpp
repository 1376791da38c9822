// The stand-in core's project, parameter and run files: the first byte picks which file the
// rest is, the others are sound ones. Parameter files are applied to a sound project (all or
// nothing: refused with a reason and the project unchanged, or applied to a project that still
// loads); project definitions, run configurations, support settings and saved states are run by
// the solver engine in a scratch folder, and nothing outside the run's folder may change.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

#include "fileio/project_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/base/json_text.h"
#include "standin/apply_parameters.h"
#include "standin/solver/engine.h"
#include "standin/solver/standin_model.h"

namespace fs = std::filesystem;

namespace {

using fuzz_support::Check;
using fuzz_support::Write;
using fuzz_support::Read;

// A sound project: the heat sink of the examples.
const char* const kProject = R"json({"document":{"name":"Heatsink","configurations":["Default","Tall fins"],"activeConfiguration":"Default","measurementTime":60,"hostProject":"heatsink"},"units":{"system":"SI","display":{"20":"°C"},"digits":{"20":2}},"variables":[{"document":"Heatsink.part","name":"FinCount","kind":72,"value":12}],"dimensions":[{"document":"Heatsink.part","name":"FinHeight","kind":10,"value":0.02,"selected":true},{"document":"Heatsink.part","name":"BaseThickness","kind":10,"value":0.004,"selected":false}],"designTable":[{"name":"FinPitch","kind":10,"value":"0.003"}],"userParameters":[{"name":"Ambient","uuid":"5B0F6C2E-2D1A-4C59-9D43-7B1E5A4C0F11","type":2,"kind":20,"value":293.15,"visible":3,"component":{"name":"Enclosure","uuid":"0A5D1E33-8F2B-4E7C-A1D9-3C6B2F4E5A77"}}],"features":[{"type":1209,"group":"Solid Materials","items":[{"uuid":"9C1E2A44-6B3D-4F1A-8E27-5D4C3B2A1F00","name":"Fins material","parameters":[{"name":"Material","type":1209,"id":"SolidMaterial","kind":0,"value":"7E3A9B51-1C2D-4E6F-8A9B-0C1D2E3F4A5B","valueType":2,"main":true,"visible":3,"prop":"conductivity"}]}]},{"type":300,"group":"Heat Sources","items":[{"uuid":"3F2E1D0C-9B8A-4766-8554-433221100FED","name":"CPU","parameters":[{"name":"Heat Power","type":300,"id":"HeatPower","kind":8,"value":10,"valueType":2,"limits":{"greaterEqual":0,"lessEqual":200},"main":true,"visible":3}]}]}],"materials":{"1209":{"path":"Engineering Database","groups":[{"path":"Metals","materials":[{"name":"Aluminium","uuid":"7E3A9B51-1C2D-4E6F-8A9B-0C1D2E3F4A5B","props":{"conductivity":200}},{"name":"Copper","uuid":"1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9","props":{"conductivity":390}}]}],"materials":[{"name":"Custom alloy","uuid":"2B3C4D5E-6F70-4182-93A4-B5C6D7E8F901","path":"${CONFIGDIR}/custom.mat","props":{"conductivity":150}}]},"1224":{"path":"Radiative Surfaces","materials":[{"name":"Black body","uuid":"4C5D6E7F-8091-42A3-B4C5-D6E7F8091A2B","props":{"emissivity":1}}]},"1225":{"path":"Contact Conductances","materials":[]},"1226":{"path":"Resistance Materials","materials":[]}},"goals":[{"uuid":"A1B2C3D4-0001-4000-8000-000000000001","name":"Max Temperature (CPU)","kind":20,"expr":"293.15 + 1.5*{Heat Power} - 400*{FinHeight} + 9000*{FinHeight}^2 + 20*{Heat Power}*{FinHeight}","history":{"tau":0.05,"v0":293.15}},{"uuid":"A1B2C3D4-0002-4000-8000-000000000002","name":"Thermal Resistance","kind":51,"expr":"0.5 + 60/({conductivity}*{FinCount}*{FinHeight}) + {BaseThickness}/{conductivity}","history":{"tau":0.05,"v0":0}},{"uuid":"A1B2C3D4-0003-4000-8000-000000000003","name":"Junction <RC>","kind":20,"history":{"power":"{Heat Power}","T0":"{Ambient}","stages":[{"R":0.4,"C":0.01},{"R":1.1,"C":0.02}]}}],"computationDomain":[-0.05,0.05,-0.05,0.05,-0.02,0.08],"solver":{"iterations":40,"msPerIteration":0,"startDelayMs":0,"physTimeStep":1.0},"faults":[{"when":"{FinHeight} < 0.012","outcome":"diverged","at":10}],"coreFaults":{"setupStatus":0,"noCalculation":false,"copyFails":false,"applyFails":false,"freeBytes":1099511627776,"prepareRefuses":false}})json";

// The sound run configuration, used for each pick except 2. It names the project file as p.sproj,
// so RunFiles must write the project under that very name beside run.xmlconfig.
const char* const kRunConfig =
    "<?xml version=\"1.0\"?>\n<standin-run>\n  <project file=\"p.sproj\"/>\n"
    "  <calculation guid=\"{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0}\" takePrevious=\"true\"/>\n"
    "  <paths brp=\"brp_files\" events=\"events.ndjson\"/>\n</standin-run>\n";

// A project the harness runs must not sleep: its solver delays are dropped.
std::string WithoutDelays(const std::string& text) {
  // The text is parsed without insisting that it is valid JSON, because for pick 1 it is arbitrary
  // input.
  standin::Json doc = platform::ParseJson<standin::Json>(text, false);
  // Text that is no object, or has no "solver" object, goes back byte for byte, so malformed
  // projects still reach the engine exactly as they came.
  if (!doc.is_object() || !doc.contains("solver") || !doc["solver"].is_object()) return text;
  doc["solver"].erase("startDelayMs");
  doc["solver"].erase("msPerIteration");
  // A project with a solver object reaches the engine as rewritten compact JSON, not as the
  // input's own bytes. Replace is needed because strings may hold invalid UTF-8, which would
  // otherwise make the dump fail.
  return platform::DumpJson(doc, -1, platform::JsonInvalidText::Replace);
}

// Nor may its support settings.
std::string WithoutDelayLines(const std::string& text) {
  // Works on plain lines, since the support settings are not JSON.
  std::istringstream in(text);
  std::string out, line;
  // Only lines that begin with the key are dropped: "startDelayMs=500" goes, "iterations=3" stays.
  // Each kept line gets a line feed, so a last line that had none gains one.
  while (std::getline(in, line))
    if (line.rfind("startDelayMs=", 0) != 0) out += line + '\n';
  return out;
}

// Handles pick 0: the input is a parameter file in the settings format, applied in memory to
// kProject. No engine runs here.
void ApplyParameters(const uint8_t* data, size_t size) {
  ScratchInput input("standin_files_fuzz", data, size);
  if (!input.ok()) return;
  CZNQProjectSettings tree;
  // Text the settings reader refuses ends the run, as there is no tree to apply.
  if (!tree.LoadFromFile(input.wide_name())) return;
  standin::Json doc = platform::ParseJson<standin::Json>(kProject);
  // ApplyParameterTree works on doc in place, so this copy is the only record of the project as it
  // was, and the refusal check below compares against it.
  const standin::Json before = doc;
  std::string error;
  if (!standin::ApplyParameterTree(tree, doc, error)) {
    // A refusal must give a reason and must not leave some parameters applied and others not.
    Check(!error.empty() && doc == before);
    return;
  }
  // The applied project is written as the definition and read again by the core and the solver.
  const standin::Json stored = platform::ParseJson<standin::Json>(
      platform::DumpJson(doc, -1, platform::JsonInvalidText::Replace), false);
  // Values taken from the input end up inside doc, so the dumped text has to be proved parseable
  // before the model is built from it.
  Check(!stored.is_discarded());
  std::string refused;
  Check(standin::StandinModel::FromJson(stored, refused).has_value());
}

// Handles picks 1 to 4: 1 makes the input the project, 2 the run configuration, 3 the support
// settings and 4 a saved state. The run's result is not looked at; what counts is that the engine
// returns and leaves everything beside the run folder alone.
void RunFiles(unsigned pick, const uint8_t* data, size_t size) {
  const ScratchFolder scratch("standin_files_fuzz");
  if (!scratch.ok()) return;
  // The two folders are siblings, so a relative path such as ../outside/keep.txt in an input leads
  // from the run folder to the guarded file.
  const fs::path run = scratch.path() / "run", outside = scratch.path() / "outside";
  std::error_code ec;
  fs::create_directories(run, ec);
  fs::create_directories(outside, ec);
  Write(outside / "keep.txt", "keep");
  const std::string text(reinterpret_cast<const char*>(data), size);
  Write(run / "run.xmlconfig", pick == 2 ? text : kRunConfig);
  // kProject needs no stripping because both of its delays are already 0. Only a project from the
  // input passes through WithoutDelays.
  Write(run / "p.sproj", pick == 1 ? WithoutDelays(text) : kProject);
  // The support settings and the saved state exist only for their own pick; the other picks run
  // without them.
  if (pick == 3) Write(run / "support_config.txt", WithoutDelayLines(text));
  if (pick == 4) Write(run / "r_00002.cpt", text);

  standin::EngineOptions options;
  options.config_path = (run / "run.xmlconfig").string();
  options.fault = std::string();  // the document's scripted faults are the document reader's
  // Keeps each run short; kProject itself asks for 40 iterations.
  options.iterations = 2;
  options.ms_per_iteration = 0;
  standin::EngineControl control;
  // Set before the engine starts, so the request is already there when it first looks at the
  // control.
  control.kill = true;  // nothing may wait
  standin::RunEngine(options, control);

  // Catches a changed guarded file; the count below catches one added beside it.
  Check(Read(outside / "keep.txt") == "keep");
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(outside, ec)) entries += e.exists() ? 1 : 0;
  Check(entries == 1);
  // The scratch folder may hold just "run" and "outside". The listing is not recursive, so
  // whatever the engine creates inside "run" is not counted, while a file dropped next to it makes
  // the count 3 and fails.
  entries = 0;
  for (const auto& e : fs::directory_iterator(scratch.path(), ec)) entries += e.exists() ? 1 : 0;
  Check(entries == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is the selector, so an empty input has nothing to choose with. A single byte is
  // enough and gives an empty file.
  if (size < 1) return 0;
  // For example, a first byte of 7 gives 2, and the rest becomes the run configuration.
  const unsigned pick = data[0] % 5;
  if (pick == 0)
    ApplyParameters(data + 1, size - 1);
  else
    RunFiles(pick, data + 1, size - 1);
  return 0;
}
