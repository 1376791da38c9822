// Response-surface creation over a study's scenarios.
#include "study/rsm/rsm_creation.h"

#include <memory>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/response_surface.h"
#include "study/rsm/text_helpers.h"

namespace fmu::zor {
namespace {

// Builds a response surface from a study's solved scenarios and prepares parameter lists for the
// FMU side. CreateRsm makes the surface, adds the names, feeds in the accepted rows and calls
// Write; anything thrown on the way becomes code 1 with an otherwise empty outcome. The remaining
// functions sort parameters by featureKind, where 1 and 3 count as inputs, or turn them into
// variables. Indexes refer to the full parameter list, except those from GetInputPositions, which
// count inputs only.
struct create_rsm_exception : std::exception {};

using ParameterList = std::vector<boost::shared_ptr<rsm::CRsmParameter>>;

/// The solved value of parameter index in scenario row.
double GetScenarioRsmValue(const rsm::ScenarioTable& table, std::size_t row, std::uint64_t index) {
  // One missing value ends the whole creation; the row is not skipped.
  const auto v = table.RsmValue(row, index);
  if (!v) throw create_rsm_exception();
  return *v;
}

void AddExperiment(rsm::ResponseSurface& surface, const rsm::RsmRequest& request, const rsm::ScenarioTable& table,
                   std::size_t row) {
  std::vector<double> x, y;
  // The values follow the order of designIndexes, the same order in which MakeResponseSurface adds
  // the names, so value and name match by position.
  for (auto i : request.designIndexes) x.push_back(GetScenarioRsmValue(table, row, i));
  for (auto i : request.responseIndexes) y.push_back(GetScenarioRsmValue(table, row, i));
  // The answer is dropped. If two design indexes share a display name, the second name is refused,
  // each run then has one value too many and is refused as well, and Write answers 3 for want of
  // experiments.
  surface.AddExperiment(x, y);
}

void AddExperiments(rsm::ResponseSurface& surface, const rsm::RsmRequest& request, const rsm::ScenarioTable& table,
                    rsm::RsmOutcome& outcome) {
  // Created even if no row passes, so an empty list means that the filter took nothing and an
  // absent one that there was no filter.
  if (request.filter) outcome.usedRows.emplace();
  for (std::size_t row = 0; row < table.ScenarioCount(); ++row) {
    if (request.filter) {
      // The values of a row turned down are not read, so gaps in it do no harm. If rows 0 and 2 of
      // three pass, usedRows is {0, 2}.
      if (!request.filter(row)) continue;
      outcome.usedRows->push_back(row);
    }
    AddExperiment(surface, request, table, row);
  }
}

std::unique_ptr<rsm::ResponseSurface> MakeResponseSurface(const rsm::RsmRequest& request,
                                                          const rsm::ScenarioTable& table,
                                                          ZOR::CMOOptimizer& optimizer, rsm::RsmOutcome& outcome) {
  // The surface keeps the addresses of outcome.errors and the optimiser, so both must stay in
  // place until Write has run.
  std::unique_ptr<rsm::ResponseSurface> surface(
      rsm::CreateResponseSurface(request.modelFilePath, &outcome.errors, &optimizer));
  if (!surface) throw create_rsm_exception();
  const ParameterList& params = table.RsmParameters();
  auto name = [&](std::uint64_t i) {
    // An index past the list or a null entry ends the creation here, before any row is read.
    if (i >= params.size() || !params[i]) throw create_rsm_exception();
    return UTF8Encode(rsm::RsmDisplayName(*params[i]));
  };
  // The answers of the adders are not looked at: a refusal shows in Write's code.
  for (auto i : request.designIndexes) surface->AddDesignParameter(name(i));
  for (auto i : request.responseIndexes) surface->AddResponseParameter(name(i));
  // Has to follow the adders, since each run is checked against the number of names already there.
  AddExperiments(*surface, request, table, outcome);
  return surface;
}

}  // namespace

rsm::RsmOutcome CreateRsm(const rsm::RsmRequest& request, const rsm::ScenarioTable& table,
                          ZOR::CMOOptimizer& optimizer) {
  rsm::RsmOutcome outcome;
  try {
    std::unique_ptr<rsm::ResponseSurface> surface = MakeResponseSurface(request, table, optimizer, outcome);
    // A code other than 0 is returned without a throw, so the outcome then still carries the used
    // rows and whatever errors were filled in.
    outcome.code = surface->Write(outcome.modelText);
    return outcome;
  } catch (...) {
    // A filter that cannot decide (a missing value) lands here too.
    return rsm::RsmOutcome{1, {}, {}, {}};
  }
}

}  // namespace fmu::zor

namespace rsm {

// Feature "Flow", name "Inlet" and units "kg/s" give "Flow (Inlet) [kg/s]"; without name and units
// it is "Flow [ ]". The surface refuses repeated names, so parameters used together need different
// results here.
std::wstring RsmDisplayName(const CRsmParameter& parameter) {
  const VaristadScenarioRsmDesc desc = parameter.GetRsmDesc();
  std::wstring text = desc.featureName ? desc.featureName(desc.featureKind).str() : std::wstring();
  if (!desc.name.str().empty()) text += L" (" + desc.name.str() + L")";
  text += desc.units.str().empty() ? std::wstring(L" [ ]") : L" [" + desc.units.str() + L"]";
  return text;
}

namespace {

// Serves both variable types, which need only share these field names; the low end of the range
// becomes firstValue and the high end secondValue.
template <typename Variable>
Variable MakeVariable(const CRsmParameter& p) {
  Variable v;
  v.kind = p.featureKind;
  v.displayName = RsmDisplayName(p);
  v.plainName = p.name.str();
  v.firstValue = p.rangeLow;
  v.secondValue = p.rangeHigh;
  return v;
}

}  // namespace

std::vector<fmu::InputVariable> MakeFmuInputs(const std::vector<boost::shared_ptr<CRsmParameter>>& params) {
  std::vector<fmu::InputVariable> out;
  out.reserve(params.size());
  // Entries must not be null here, unlike in the split functions below, which pass over them.
  for (const auto& p : params) out.push_back(MakeVariable<fmu::InputVariable>(*p));
  return out;
}

std::vector<fmu::OutputVariable> MakeFmuOutputs(const std::vector<boost::shared_ptr<CRsmParameter>>& params) {
  std::vector<fmu::OutputVariable> out;
  out.reserve(params.size());
  for (const auto& p : params) out.push_back(MakeVariable<fmu::OutputVariable>(*p));
  return out;
}

namespace {

// Kinds 1 and 3 into inputs, responseKind into responses.
void SplitInputsAndKind(const std::vector<boost::shared_ptr<CRsmParameter>>& params, int responseKind,
                        std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>& responses) {
  inputs.clear();
  responses.clear();
  for (std::size_t i = 0; i < params.size(); ++i) {
    // A null entry counts as kind 0, which puts it in neither list for the kinds asked for here.
    const int k = params[i] ? params[i]->featureKind : 0;
    // Inputs are tested first, so responseKind must be neither 1 nor 3. Kinds 1, 2, 3, 4 with
    // responseKind 2 give inputs {0, 2} and responses {1}.
    if (k == 1 || k == 3)
      inputs.push_back(i);
    else if (k == responseKind)
      responses.push_back(i);
  }
}

}  // namespace

void SplitInputsAndPressureDrops(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                                 std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>& pressureDrops) {
  SplitInputsAndKind(params, 2, inputs, pressureDrops);
}

void SplitInputsAndNetHeatFlow(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                               std::vector<std::uint64_t>& inputs, std::vector<std::uint64_t>& netHeatFlows) {
  SplitInputsAndKind(params, 4, inputs, netHeatFlows);
}

void SplitMassFlowAndEnthalpy(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                              std::vector<std::uint64_t>& massFlows, std::vector<std::uint64_t>& enthalpies) {
  // Both lists start empty, so calling again with the same vectors does not pile up old indexes.
  massFlows.clear();
  enthalpies.clear();
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int k = params[i] ? params[i]->featureKind : 0;
    if (k == 1) massFlows.push_back(i);
    if (k == 3) enthalpies.push_back(i);
  }
}

// Numbers the inputs in list order and leaves out the one at index, which counts in the full list.
// Kinds 1, 2, 3, 1 with index 2 give {0, 2}: the inputs have positions 0, 1 and 2, and the middle
// one is left out. An index that is not an input leaves nothing out.
std::vector<std::uint64_t> GetInputPositions(const std::vector<boost::shared_ptr<CRsmParameter>>& params,
                                             std::size_t index) {
  std::vector<std::uint64_t> out;
  std::uint64_t position = 0;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int k = params[i] ? params[i]->featureKind : 0;
    if (k != 1 && k != 3) continue;
    if (i != index) out.push_back(position);
    // Advanced for the left-out input too, so the later ones keep their true positions.
    ++position;
  }
  return out;
}

// Matches by plain name, not display name, and returns the first entry of kind 1 that has it. That
// may be index itself; -1 means no match or an index past the end.
long FindMassFlowOfArm(const std::vector<boost::shared_ptr<CRsmParameter>>& params, std::size_t index) {
  if (index >= params.size()) return -1;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i]->featureKind == 1 && params[i]->name == params[index]->name) return static_cast<long>(i);
  return -1;
}

}  // namespace rsm
