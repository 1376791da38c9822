// A small design study of the stand-in core's heatsink example, run the way the study runs it:
// heat power and fin height varied over a grid (each a MinMax range), the maximum temperature
// and the thermal resistance as goals, every row solved by a real solver process. Shared by the
// adapters' tests and the demo that run.sh drives.
#pragma once

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "platform/units/units_converter.h"
#include "standin/standin_core.h"
#include "study/model/feature.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"
#include "study/rsm/adapters/core_host_project.h"
#include "study/run/demo/standin_harness.h"

namespace rsm::adapters {

/// The example's maximum temperature in kelvin (its goal expression).
inline double HeatsinkMaxTemperature(double power, double finHeight) {
  return 293.15 + 1.5 * power - 400 * finHeight + 9000 * finHeight * finHeight + 20 * power * finHeight;
}
/// The example's thermal resistance with its document values (conductivity 200, 12 fins, base
/// 0.004 m).
inline double HeatsinkThermalResistance(double finHeight) {
  return 0.5 + 60 / (200 * 12 * finHeight) + 0.004 / 200;
}

/// The study: the harness that runs rows on the core, its what-if controller, and a core of our
/// own that opens the study's copy of the document for the host project.
class HeatsinkDesign {
 public:
  /// Copies the example document into work and sets up a grid of powers x fin heights.
  HeatsinkDesign(const std::filesystem::path& example, const std::filesystem::path& solver,
                 const std::filesystem::path& work, const std::vector<double>& powers,
                 const std::vector<double>& heights, int solvers = 2)
      : work_(work), harness(example, solver, work, solvers), controller(&harness) {
    harness.controller = &controller;
    harness.table.AddParameter(MakeParameter(L"Heat Power", znq_units::kind_power, L"CPU", powers));
    harness.table.AddParameter(MakeParameter(L"FinHeight", znq_units::kind_length, L"Heatsink", heights));
    const std::pair<const wchar_t*, QJUnitsEnum> goals[] = {
        {L"Max Temperature (CPU)", znq_units::kind_temperature},
        {L"Thermal Resistance", znq_units::kind_thermal_resistance}};
    for (const auto& [name, kind] : goals)
      harness.table.AddGoal(CGoal::Create(CNumber(kind, znq_units::MakeUnitsConverter()), name, name));
    for (double p : powers)
      for (double h : heights) {
        auto s = harness.table.NewScenario();
        boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->SetDouble(p);
        boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->SetDouble(h);
        s->runOptions.CPULimit = 1;
        harness.table.AddScenario(s);
      }
  }

  /// Runs every row; false with error when the document did not open, the run did not finish in
  /// time or a row did not solve.
  bool Run(std::string& error, std::chrono::seconds limit = std::chrono::seconds(120)) {
    if (!harness.openError.empty()) {
      error = harness.openError;
      return false;
    }
    controller.Run(3);
    if (!platform::runtime::Executor::Main().pump_until([&] { return !controller.IsRunning(); }, limit)) {
      error = "the design did not finish in time";
      return false;
    }
    for (int i = 0; i < harness.table.GetScenarioCount(); ++i)
      if (harness.table.GetScenario(i)->status != kSolved) {
        error = "scenario " + std::to_string(i + 1) + " ended with status " +
                std::to_string(harness.table.GetScenario(i)->status);
        return false;
      }
    return true;
  }

  /// The host project of the study's document copy, opened on a core of our own (which starts
  /// nothing); null with error when it cannot be opened.
  std::unique_ptr<CoreHostProject> OpenHost(std::string& error) {
    if (!core_) {
      standin::CoreOptions options;
      options.runtime_dir = work_ / "host-runtime";
      core_ = std::make_unique<standin::StandinCore>(options, platform::runtime::Executor::Main());
      document_ = core_->OpenDocument(work_ / "doc", error);
    }
    if (!document_) return nullptr;
    return std::make_unique<CoreHostProject>(document_, document_->Project());
  }

 private:
  static boost::shared_ptr<CNumericParameter> MakeParameter(const wchar_t* name, QJUnitsEnum kind,
                                                            const wchar_t* item,
                                                            const std::vector<double>& grid) {
    CParameterDefinition def;
    def.Feature =
        CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, item), std::wstring(L"{") + name + L"}", item);
    def.Name = name;
    def.Type = 7;
    auto p = CNumericParameter::Create(
        def, CNumber(kind, znq_units::MakeUnitsConverter()),
        {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, grid.front(),
        vtMinMax);
    p->SetVariation(boost::make_shared<CVariationMinMax>(grid.front(), grid.back()));
    return p;
  }

  std::filesystem::path work_;

 public:
  CoreHarness harness;
  CWhatIfAndDoECalculationController controller;

 private:
  std::unique_ptr<standin::StandinCore> core_;
  std::shared_ptr<standin::StandinDocument> document_;
};

}  // namespace rsm::adapters
