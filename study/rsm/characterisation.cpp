// Response surfaces of a component characterisation.
#include "study/rsm/characterisation.h"
#include "platform/base/text.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/rsm_strings.h"
#include "study/rsm/text_helpers.h"

namespace fmu {
namespace {

// Fits every surface of a run first and judges the outcomes afterwards. CreateResponseSurface
// makes a builder for a single call; its Execute stops if a pressure-drop text is already stored,
// otherwise Run does the fits inside the host's task. CollectResults then passes the outcomes to
// the Take methods, which move texts and errors into members or return a code that ends the
// collection. StoreResults is the one step here that writes to the table's surface, and it runs
// only on code 0, so a partly collected run is dropped with the builder.
struct enthalpy_outcome {
  std::size_t index;
  rsm::RsmOutcome outcome;
};

// Good for one Execute: errors_ and definitions_ are only appended to and are moved out at the
// end. It keeps references to the callbacks and the table, so both must outlive it.
class ResponseSurfaceBuilder {
 public:
  ResponseSurfaceBuilder(ICreateResponseSurfaceCallbacks& callbacks, rsm::ScenarioTable& table)
      : callbacks_(callbacks), table_(table), params_(table.RsmParameters()) {}

  void Execute() {
    // A stored pressure-drop text serves as the mark that a characterisation exists; the enthalpy
    // and net-heat-flow parts are not looked at.
    if (!table_.Surface().pressureDropText.empty()) {
      callbacks_.ShowMessage(RsmString(rsm_strings::kCharacterisationExists), 0);
      return;
    }
    // Starts as a failure code, so a host that returns without running the task leads to the
    // failure message and nothing is stored.
    int code = 5;
    // Capturing the local by reference relies on RunTask being synchronous: code must be set
    // before the next line reads it.
    callbacks_.RunTask([&](Progress* progress) { code = Run(progress); });
    if (code == 0) StoreResults();
    switch (code) {
      case 0:
        callbacks_.ShowMessage(RsmString(rsm_strings::kCharacterisationDone), 0);
        break;
      case 1:
        callbacks_.ShowMessage(RsmString(rsm_strings::kCharacterisationMissingValue), 16);
        break;
      case 2:
      case 5:
        callbacks_.ShowMessage(RsmString(rsm_strings::kCharacterisationFailed), 16);
        break;
      default:
        callbacks_.ShowMessage(RsmString(rsm_strings::kCharacterisationFailed), 16);
        break;
    }
  }

 private:
  // Gives an empty string when there is no study folder, and the callers put that into
  // modelFilePath as it is.
  std::wstring MakeStudyFilePath(const std::wstring& name) {
    std::wstring folder;
    if (!callbacks_.GetStudyFolder(folder)) return {};
    return platform::WidePath(platform::PathFromWide(folder) / platform::PathFromWide(name));
  }

  // Each fit gets an optimizer of its own, so no optimizer state passes from one surface to the
  // next.
  rsm::RsmOutcome Fit(const rsm::RsmRequest& request) {
    ZOR::CMOOptimizer optimizer;
    return fmu::zor::CreateRsm(request, table_, optimizer);
  }

  // All fits run even when an early one fails, because their codes are first looked at in
  // CollectResults. The progress pointer may be null, hence the test before each use.
  int Run(Progress* progress) {
    if (progress) {
      progress->SetText(RsmString(rsm_strings::kCharacterisationProgress));
      progress->SetPosition(50);
    }
    rsm::RsmOutcome pressureOutcome = CreatePressureDropRsm();
    if (progress) progress->SetPosition(75);
    std::vector<enthalpy_outcome> enthalpyOutcomes = CreateEnthalpyRsms();
    if (progress) progress->SetPosition(90);
    rsm::RsmOutcome netOutcome = CreateNetHeatFlowRsm();
    return CollectResults(pressureOutcome, enthalpyOutcomes, netOutcome);
  }

  rsm::RsmOutcome CreatePressureDropRsm() {
    rsm::RsmRequest pressure;
    pressure.modelFilePath = MakeStudyFilePath(L"rsmresults.dat");
    rsm::SplitInputsAndPressureDrops(params_, pressure.designIndexes, pressure.responseIndexes);
    return Fit(pressure);
  }

  // Every enthalpy parameter gets its own fit. The outcomes keep the order of the enthalpy list,
  // which later fixes the order of the definitions and of their errors.
  std::vector<enthalpy_outcome> CreateEnthalpyRsms() {
    std::vector<std::uint64_t> massFlows, enthalpies;
    rsm::SplitMassFlowAndEnthalpy(params_, massFlows, enthalpies);
    std::vector<enthalpy_outcome> outcomes;
    for (auto index : enthalpies) outcomes.push_back(CreateEnthalpyRsm(index, massFlows, enthalpies));
    return outcomes;
  }

  /// Accepts a scenario whose value of the mass-flow parameter is above 0; throws without a value.
  std::function<bool(std::size_t)> HasPositiveMassFlow(long massFlow) const {
    // The index is captured by value because the filter is called after this method has returned;
    // the captured builder must still be alive then.
    return [this, massFlow](std::size_t row) {
      // Tested before the cast below, which would turn -1 into a huge column index. The throw
      // comes when a row is filtered, not when the filter is made.
      if (massFlow < 0) throw std::runtime_error("no mass flow of the arm");
      const auto v = table_.RsmValue(row, static_cast<std::size_t>(massFlow));
      if (!v) throw std::runtime_error("no mass flow value");
      return *v > 0;
    };
  }

  // The design holds all mass flows plus the enthalpies of the other arms. With mass flows {0, 1},
  // enthalpies {2, 3, 4} and index 3, the design is {0, 1, 2, 4} and the response {3}.
  enthalpy_outcome CreateEnthalpyRsm(std::size_t index, const std::vector<std::uint64_t>& massFlows,
                                     const std::vector<std::uint64_t>& enthalpies) {
    rsm::RsmRequest r;
    r.modelFilePath = MakeStudyFilePath(MakeDeltaEnthalpyRsmFileName(params_[index]->name.str()));
    r.designIndexes = massFlows;
    for (auto e : enthalpies)
      if (e != index) r.designIndexes.push_back(e);
    r.responseIndexes = {index};
    r.filter = HasPositiveMassFlow(rsm::FindMassFlowOfArm(params_, index));
    return {index, Fit(r)};
  }

  rsm::RsmOutcome CreateNetHeatFlowRsm() {
    rsm::RsmRequest net;
    net.modelFilePath = MakeStudyFilePath(MakeNetHeatFlowRsmFileName());
    rsm::SplitInputsAndNetHeatFlow(params_, net.designIndexes, net.responseIndexes);
    rsm::RsmOutcome netOutcome;
    // Codes 5 and 4 are set here without a fit, for no net-heat-flow response and for no
    // significant flow. TakeNetHeatFlowResult accepts both as a run without this surface.
    if (net.responseIndexes.empty())
      netOutcome.code = 5;
    else if (!HasSignificantNetHeatFlow(table_))
      netOutcome.code = 4;
    else
      netOutcome = Fit(net);
    return netOutcome;
  }

  int CollectResults(rsm::RsmOutcome& pressure, std::vector<enthalpy_outcome>& enthalpies,
                     rsm::RsmOutcome& net) {
    // The first code that a Take method returns as non-zero ends the collection. The call order
    // also sets the layout of errors_: pressure drops, then enthalpies, then net heat flow.
    if (const int code = TakePressureDropResult(pressure)) return code;
    for (auto& e : enthalpies)
      if (const int code = TakeEnthalpyResult(e)) return code;
    return TakeNetHeatFlowResult(net);
  }

  int TakePressureDropResult(rsm::RsmOutcome& pressure) {
    if (pressure.code != 0) return pressure.code;
    for (double e : pressure.errors) errors_.emplace_back(e);
    pressureText_ = std::move(pressure.modelText);
    return 0;
  }

  // Code 3 does not fail the run: it adds an empty error and still a definition, so errors and
  // definitions stay in step. With two pressure drops and three arms, the second at code 3,
  // errors_ holds two values, a value, an empty entry and a value, before the net-heat-flow entry.
  int TakeEnthalpyResult(enthalpy_outcome& e) {
    if (e.outcome.code == 0)
      errors_.emplace_back(e.outcome.errors.empty() ? 0.0 : e.outcome.errors.front());
    else if (e.outcome.code == 3)
      errors_.emplace_back();
    else
      return e.outcome.code;
    rsm::EnthalpyResponseSurfaceDefinition d;
    d.name = params_[e.index]->name.str();
    d.modelText = std::move(e.outcome.modelText);
    d.inputPositions = rsm::GetInputPositions(params_, e.index);
    if (e.outcome.usedRows) d.scenarioRows = *e.outcome.usedRows;
    definitions_.push_back(std::move(d));
    return 0;
  }

  // Adds exactly one entry whenever it returns 0, so the last element of errors_ belongs to the
  // net heat flow even when netText_ stays empty.
  int TakeNetHeatFlowResult(rsm::RsmOutcome& net) {
    if (net.code == 0) {
      errors_.emplace_back(net.errors.empty() ? 0.0 : net.errors.front());
      netText_ = std::move(net.modelText);
    } else if (net.code == 4 || net.code == 5) {
      errors_.emplace_back();
    } else {
      return net.code;
    }
    return 0;
  }

  // The members are moved from, so they hold nothing useful afterwards. The controller is told
  // last, when all parts of the surface are in place.
  void StoreResults() {
    auto& s = table_.Surface();
    s.pressureDropText = std::move(pressureText_);
    s.enthalpyDefinitions = std::move(definitions_);
    s.netHeatFlowText = std::move(netText_);
    s.SetErrors(fmu::proj::ResponseSurface::ErrorArray(std::move(errors_)));
    callbacks_.OnResponseSurfaceUpdated();
  }

  ICreateResponseSurfaceCallbacks& callbacks_;
  rsm::ScenarioTable& table_;
  const std::vector<boost::shared_ptr<rsm::CRsmParameter>>& params_;
  std::vector<boost::optional<double>> errors_;
  std::string pressureText_, netText_;
  std::vector<rsm::EnthalpyResponseSurfaceDefinition> definitions_;
};

}  // namespace

// The environment text replaces the default through strtod, which yields 0 for text that does not
// start with a number. By default a scale of 2000 gives a limit of about 10, so a flow of -12
// counts, as its magnitude is compared.
bool HasSignificantNetHeatFlow(const rsm::ScenarioTable& table) {
  double threshold = 0.005;
  if (const char* text = std::getenv("QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD"))
    threshold = std::strtod(text, nullptr);
  const auto& params = table.RsmParameters();
  long net = -1, scale = -1;
  for (std::size_t i = 0; i < params.size(); ++i) {
    // The first parameter of each kind wins; later ones of the same kind are ignored.
    if (params[i]->featureKind == 4 && net < 0) net = static_cast<long>(i);
    if (params[i]->featureKind == 5 && scale < 0) scale = static_cast<long>(i);
  }
  if (net < 0 || scale < 0) return false;
  for (std::size_t row = 0; row < table.ScenarioCount(); ++row) {
    const auto q = table.RsmValue(row, static_cast<std::size_t>(net));
    const auto s = table.RsmValue(row, static_cast<std::size_t>(scale));
    // A scenario lacking either value is skipped rather than treated as zero, and one significant
    // scenario is enough.
    if (q && s && *s != 0 && std::fabs(*q) > threshold * *s) return true;
  }
  return false;
}

void CreateResponseSurface(ICreateResponseSurfaceCallbacks& callbacks, rsm::ScenarioTable& table) {
  ResponseSurfaceBuilder(callbacks, table).Execute();
}

}  // namespace fmu
