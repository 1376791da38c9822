// A design of experiments on the stand-in core, run the way the study runs it: a 3x3 design of
// the heatsink example solved by the what-if controller with two solvers at a time (one line per
// finished scenario), its goal values fitted into response surfaces and written as the model
// file the viewer opens.
//
//   study_run_demo <example document folder> <solver program> <work folder> <model file>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "study/model/feature.h"
#include "study/model/numeric_parameter.h"
#include "examples/rsm_demo/viewer_sections.h"
#include "numerics/cmo_optimizer.h"
#include "study/run/demo/standin_harness.h"

namespace {

// The name is used twice: in braces for the feature, as in {Heat Power}, and bare for the
// definition. kind selects the unit kind of the parameter's number.
boost::shared_ptr<CNumericParameter> MakeParameter(const wchar_t* name, int kind) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Heatsink"),
                                 std::wstring(L"{") + name + L"}", L"Heatsink");
  def.Parent = CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"{document}", L"Heatsink");
  def.Name = name;
  def.Type = 7;
  return CNumericParameter::Create(
      def, CNumber(kind, znq_units::MakeUnitsConverter()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 1.0,
      vtMinMaxN);
}


}  // namespace

// Gives the exit code: 0 for a written model file or the help text, 2 for a wrong call, 1 for a
// step that failed. Exceptions pass through to main.
int Run(int argc, char** argv) {
  const bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
  if (help || argc != 5) {
    std::fprintf(help ? stdout : stderr, "usage: study_run_demo <example folder> <solver program> <work folder> <model file>\n");
    if (help) return 0;
    return 2;
  }
  std::error_code missing;
  // The error_code form does not throw, so a missing folder gets this message instead of the
  // exception from the harness's copy.
  if (!std::filesystem::is_directory(argv[1], missing)) {
    std::fprintf(stderr, "study_run_demo: the example folder %s does not exist\n", argv[1]);
    return 1;
  }
  // The harness copies the example into a subfolder and does not create missing parents itself.
  std::filesystem::create_directories(argv[3]);
  // The core and its solver work with absolute paths.
  CoreHarness study(std::filesystem::absolute(argv[1]), std::filesystem::absolute(argv[2]),
                    std::filesystem::absolute(argv[3]), 2);
  // Harness and controller point at each other. Being declared second, the controller is destroyed
  // first, while the harness it refers to still exists.
  CWhatIfAndDoECalculationController controller(&study);
  study.controller = &controller;
  // Power first, then height: RunSolver and the fit below both read the values by these positions.
  study.table.AddParameter(MakeParameter(L"Heat Power", znq_units::kind_power));
  study.table.AddParameter(MakeParameter(L"FinHeight", znq_units::kind_length));
  // Finished compares these names with the ones in the solver's result file, so they must match to
  // the letter.
  const std::vector<std::wstring> goals = {L"Max Temperature (CPU)", L"Thermal Resistance"};
  for (const auto& name : goals)
    study.table.AddGoal(
        CGoal::Create(CNumber(0, znq_units::MakeUnitsConverter()), name.c_str(), name.c_str()));
  const std::vector<double> powers = {5, 10, 15}, heights = {0.015, 0.02, 0.025};
  // Makes nine rows with the height changing fastest: row 1 is (5, 0.015), row 2 is (5, 0.02) and
  // row 4 is (10, 0.015).
  for (double p : powers)
    for (double h : heights) {
      auto s = study.table.NewScenario();
      boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->SetDouble(p);
      boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->SetDouble(h);
      s->runOptions.CPULimit = 1;
      study.table.AddScenario(s);
    }
  // The harness adds the line before calling this, so the first row to end prints "1 of 9". Rows
  // that failed in the solver count as done too.
  study.onProgress = [&](const std::wstring& line) {
    std::printf("scenario finished (%s), %zu of %d done\n", platform::ToUtf8(line).c_str(),
                study.progressLines.size(), study.table.GetScenarioCount());
    std::fflush(stdout);
  };
  controller.Run(3);
  // The core was given this executor, so the pumping here drives the run. The two minutes cover
  // the whole design, not one scenario.
  if (!platform::runtime::Executor::Main().pump_until([&] { return !controller.IsRunning(); },
                                                      std::chrono::minutes(2))) {
    std::fprintf(stderr, "study_run_demo: the design did not finish in time\n");
    return 1;
  }

  const std::vector<std::string> params = {"heat_power", "fin_height"};
  const std::vector<std::string> responses = {"max_temperature", "thermal_resistance"};
  // front and back are the bounds only because both lists are in ascending order: 5 to 15 and
  // 0.015 to 0.025.
  const std::vector<double> lower = {powers.front(), heights.front()},
                            upper = {powers.back(), heights.back()};
  ZOR::CMOOptimizer optimizer;
  // From here rc carries the first code that is not 0, and every later optimiser step up to the
  // fit is skipped once it is set.
  int rc = optimizer.constructDesignSpace(params, lower, upper, {0, 0}, responses);
  // The weights follow the order of responses: only max_temperature counts, thermal_resistance has
  // weight 0.
  if (rc == 0) rc = optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0);  // the coolest design
  std::vector<std::vector<double>> values;
  for (int i = 0; i < study.table.GetScenarioCount() && rc == 0; ++i) {
    auto s = study.table.GetScenario(i);
    // One unsolved row ends the demo, as its goal values would enter the fit as if they were
    // results.
    if (s->status != kSolved) {
      std::fprintf(stderr, "study_run_demo: scenario %d ended with status %d\n", i + 1, s->status);
      return 1;
    }
    const std::vector<double> x = {
        boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->GetDouble(),
        boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->GetDouble()};
    const std::vector<double> y = {s->goalValues[0]->value, s->goalValues[1]->value};
    // Kept in the same order as the runs given to the optimiser, for the viewer sections.
    values.push_back(y);
    rc = optimizer.addRun(x, y);
  }
  std::vector<double> errors(responses.size());
  std::vector<int> types(responses.size());
  if (rc == 0) rc = optimizer.CMOcreateBestRSM(errors, types);
  if (rc != 0) {
    std::fprintf(stderr, "study_run_demo: fitting the goal values failed (code %d)\n", rc);
    return 1;
  }
  // Must come before append_viewer_sections, which completes this same file.
  optimizer.writeModelsForViewing(platform::FromUtf8(argv[4]));
  if (!append_viewer_sections(argv[4], params, lower, upper, responses, values, errors)) {
    std::fprintf(stderr, "study_run_demo: cannot complete the model file %s\n", argv[4]);
    return 1;
  }
  std::printf("model file: %s\n", argv[4]);
  return 0;
}

// Whatever a step throws (a file that cannot be read or written) is said and ends the run with
// exit 1, never with the runtime's abort.
int main(int argc, char** argv) {
  constexpr const char* kProgram = "study_run_demo";
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
}
