/*
 * Keeps two lists in step: the parameter list, and value lists in which entry k is the value of
 * parameter k. CreateValues sets up that pairing, Evaluate fills the values from one run's
 * results, and a state of 0 marks a value as unsolved. LoadRsmValueList builds fresh values from
 * the parameters the loader already holds and then overlays the stored numbers, so the parameters
 * must be read first. Kind 5 is left out of what the table shows but stays in the lists, because
 * the heat balance check divides the runs by it.
 */
#include "study/run/rsm_lists.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/study_context.h"

namespace rsm {

namespace {

// Kind 3 counts as an input here and as an output in GetOutputParameters, so the two selections
// overlap.
bool IsInput(int kind) { return kind == 1 || kind == 3; }

}  // namespace

bool CRsmValueList::Save(CStudySaver&, CZNQProjectSettings& node) const {
  std::vector<CZNQProjectSettings> children;
  children.reserve(values.size());
  for (const auto& value : values) {
    CZNQProjectSettings child;
    // An empty entry is written as an unsolved zero instead of being skipped, because loading
    // compares the number of nodes with the number of parameters.
    child.SetInt(L"Solved", value ? value->state : 0);
    child.SetDoubleValue(L"Value", value ? value->value : 0.0);
    children.push_back(std::move(child));
  }
  node.m_children[L"RsmValue"] = std::move(children);
  return true;
}

void CRsmValueList::Reset() {
  for (auto& value : values) {
    if (!value) continue;
    value->state = 0;
    value->value = 0;
  }
}

void CRsmValueList::Evaluate(const IRsmResultRequest& request) {
  for (auto& value : values) {
    if (!value) continue;
    const int kind = value->GetFeatureKind();
    if (kind >= 1 && kind <= 3)
      value->value = request.GetQuantity(value->GetParameterName(), kind);
    else if (kind == 4)
      value->value = request.GetNetHeatFlow();
    else if (kind == 5)
      value->value = request.GetHeatInput();
    else
      continue;  // its parameter is gone
    // Set only after the request has answered: if it throws, this entry keeps its earlier state,
    // while the entries before it are already filled.
    value->state = 1;
  }
}

boost::optional<double> CRsmValueList::GetValue(std::size_t k) const {
  if (k >= values.size() || !values[k] || values[k]->state == 0) return boost::none;
  return values[k]->value;
}

// Positions among the shown values are not indices into values: with kinds 1, 5, 4 the shown
// positions 0 and 1 are entries 0 and 2.
void CRsmValueList::ForEachShown(const std::function<void(const boost::shared_ptr<CRsmValue>&)>& f) const {
  for (const auto& value : values)
    if (value && !value->IsFeatureKind5()) f(value);
}

znq_shared_array<VaristadGoalValue> CRsmValueList::GetRowItems() const {
  std::vector<VaristadGoalValue> items;
  ForEachShown([&](const auto& value) { items.push_back(value->GetText()); });
  return znq_shared_array<VaristadGoalValue>(items.begin(), items.end());
}

// Unsolved values stay in the result as empty ones, so its positions match those of GetRowItems.
std::vector<boost::optional<double>> CRsmValueList::GetDisplayValues() const {
  std::vector<boost::optional<double>> out;
  ForEachShown([&](const auto& value) { out.push_back(value->GetDisplayValue()); });
  return out;
}

// Unsolved inputs are dropped, not left as gaps, so the result can be shorter than the list of
// input parameters. Compare the sizes before pairing the two by position.
std::vector<double> CRsmValueList::GetSolvedInputValues() const {
  std::vector<double> out;
  for (const auto& value : values)
    if (value && IsInput(value->GetFeatureKind()) && value->state != 0) out.push_back(value->value);
  return out;
}

boost::shared_ptr<CRsmValueList> LoadRsmValueList(CStudyLoader& loader, const CZNQProjectSettings& node) {
  auto list = boost::make_shared<CRsmValueList>();
  const auto* parameters = loader.GetRsmParameters();
  if (!parameters) return list;
  CRsmParameterList made;
  // Only the pointers are copied, so the new values are made for the study's own parameter
  // objects.
  made.parameters = *parameters;
  auto values = made.CreateValues()->values;
  static const std::vector<CZNQProjectSettings> kNone;
  const auto found = node.m_children.find(L"RsmValue");
  const auto& nodes = found == node.m_children.end() ? kNone : found->second;
  // A missing child list counts as zero nodes, which fits only a study without parameters; with
  // two parameters, 0 against 2 gives the empty list.
  if (!loader.CheckWarning(nodes.size() == values.size())) return list;
  for (std::size_t k = 0; k < values.size(); ++k) {
    int state = 0;
    bool ok = loader.Check(nodes[k].GetInt(L"Solved", state));
    if (ok) {
      values[k]->state = state;
      ok = loader.Check(nodes[k].GetDouble(L"Value", values[k]->value));
    }
    if (!loader.CheckWarning(ok)) return list;
  }
  // The numbers were read into the local vector and are handed over only here, so an early return
  // above leaves the list empty.
  list->values = std::move(values);
  return list;
}

void CRsmParameterList::Add(const boost::shared_ptr<CRsmParameter>& p) {
  // GetRsmDescs and the queries by kind dereference entries without a check, so an empty pointer
  // must not enter the list.
  if (p) parameters.push_back(p);
}

void CRsmParameterList::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  std::vector<CZNQProjectSettings> nodes;
  nodes.reserve(parameters.size());
  for (const auto& p : parameters) {
    CZNQProjectSettings child;
    if (p) p->Save(saver, child);
    nodes.push_back(std::move(child));
  }
  node.m_children[L"RsmParameters"] = std::move(nodes);
}

boost::shared_ptr<CRsmValueList> CRsmParameterList::CreateValues() const {
  auto list = boost::make_shared<CRsmValueList>();
  list->values.reserve(parameters.size());
  for (const auto& parameter : parameters) list->values.push_back(boost::make_shared<CRsmValue>(parameter));
  return list;
}

std::vector<VaristadScenarioRsmDesc> CRsmParameterList::GetRsmDescs() const {
  std::vector<VaristadScenarioRsmDesc> out;
  for (const auto& p : parameters) out.push_back(p->GetRsmDesc());
  return out;
}

znq_shared_array<VaristadScenarioRsmDesc> CRsmParameterList::GetShownRsmDescs() const {
  std::vector<VaristadScenarioRsmDesc> out;
  ForEachShown([&](const auto& p) { out.push_back(p->GetRsmDesc()); });
  return znq_shared_array<VaristadScenarioRsmDesc>(out.begin(), out.end());
}

std::vector<boost::shared_ptr<CRsmParameter>> CRsmParameterList::GetShownParameters() const {
  std::vector<boost::shared_ptr<CRsmParameter>> out;
  ForEachShown([&](const auto& p) { out.push_back(p); });
  return out;
}

void CRsmParameterList::ForEachShown(
    const std::function<void(const boost::shared_ptr<CRsmParameter>&)>& f) const {
  for (const auto& p : parameters)
    if (p->featureKind != 5) f(p);
}

std::vector<boost::shared_ptr<CRsmParameter>> CRsmParameterList::GetInputParameters() const {
  std::vector<boost::shared_ptr<CRsmParameter>> out;
  for (const auto& p : parameters)
    if (IsInput(p->featureKind)) out.push_back(p);
  return out;
}

std::vector<boost::shared_ptr<CRsmParameter>> CRsmParameterList::GetOutputParameters() const {
  std::vector<boost::shared_ptr<CRsmParameter>> out;
  for (const auto& p : parameters)
    if (p->featureKind >= 2 && p->featureKind <= 4) out.push_back(p);
  return out;
}

std::wstring CRsmParameterList::GetName(std::size_t index) const {
  return index < parameters.size() ? parameters[index]->name.str() : std::wstring();
}

namespace {

// Splits the list into two sets of indices into the full list. The first test wins, so a kind that
// meets both conditions lands in first only. Kinds 1, 5, 2, 3 with IsInput and secondKind 2 give
// first {0, 3} and second {2}.
void Collect(const std::vector<boost::shared_ptr<CRsmParameter>>& list, std::vector<std::size_t>& first,
             const std::function<bool(int)>& isFirst, std::vector<std::size_t>& second, int secondKind) {
  first.clear();
  second.clear();
  first.reserve(list.size());
  second.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int kind = list[i]->featureKind;
    if (isFirst(kind))
      first.push_back(i);
    else if (kind == secondKind)
      second.push_back(i);
  }
}

}  // namespace

void CRsmParameterList::GetKind1And3Indices(Indices& kind1, Indices& kind3) const {
  Collect(
      parameters, kind1, [](int k) { return k == 1; }, kind3, 3);
}

void CRsmParameterList::GetInputAndKind2Indices(Indices& inputs, Indices& kind2) const {
  Collect(parameters, inputs, IsInput, kind2, 2);
}

void CRsmParameterList::GetInputAndKind4Indices(Indices& inputs, Indices& kind4) const {
  Collect(parameters, inputs, IsInput, kind4, 4);
}

// The excluded parameter still uses up its number, so the later inputs keep theirs: kinds 1, 2, 3,
// 1 with excluded 2 give {0, 2}. An excluded index of another kind removes nothing, so excluded 0
// gives {0, 1, 2}.
CRsmParameterList::Indices CRsmParameterList::GetInputPositions(std::size_t excluded) const {
  Indices out;
  std::size_t number = 0;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int kind = parameters[i]->featureKind;
    if (!IsInput(kind)) continue;
    if (!(i == excluded && kind == 3)) out.push_back(number);
    ++number;
  }
  return out;
}

// The search covers the whole list, so a kind-1 parameter can find itself, or an earlier one of
// the same name.
std::int64_t CRsmParameterList::FindKind1ByName(std::size_t index) const {
  if (index >= parameters.size()) return -1;
  const auto& name = parameters[index]->name;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i]->GetRsmDesc().featureKind == 1 && parameters[i]->name == name)
      return static_cast<std::int64_t>(i);
  return -1;
}

void CRsmParameterList::UpdateRanges(const ValuesOf& valuesOf) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto v = valuesOf(i);
    auto& p = *parameters[i];
    if (v.empty()) {
      p.rangeLow = std::numeric_limits<double>::lowest();
      p.rangeHigh = std::numeric_limits<double>::max();
    } else {
      // minmax_element returns end iterators for an empty range, which must not be dereferenced;
      // hence the separate branch above.
      const auto [low, high] = std::minmax_element(v.begin(), v.end());
      p.rangeLow = *low;
      p.rangeHigh = *high;
    }
  }
}

// Entry k of both value vectors must come from the same run; differing sizes cannot be paired and
// give false. With a threshold of 0.005 and a heat input of 200 the limit is 1, so a net flow of
// -1.2 is an imbalance and 0.8 is not. If a kind occurs twice, the last parameter of that kind
// counts.
bool CRsmParameterList::HasHeatFlowImbalance(const ValuesOf& valuesOf) const {
  std::vector<double> reference, net;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i]->featureKind == 5) reference = valuesOf(i);
    if (parameters[i]->featureKind == 4) net = valuesOf(i);
  }
  if (reference.size() != net.size()) return false;
  const double threshold = GetNetHeatFlowThreshold();
  for (std::size_t k = 0; k < reference.size(); ++k) {
    if (reference[k] == 0) continue;
    if (std::fabs(net[k]) > threshold * reference[k]) return true;
  }
  return false;
}

double CRsmParameterList::GetNetHeatFlowThreshold() {
  const char* text = getenv("QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD");
  if (!text) return 0.005;
  // The C locale whatever the process's numeric locale is at this moment.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // The locale matters because one with a decimal comma would stop reading "0.01" at the point and
  // give 0. A threshold of 0 makes a nonzero net flow an imbalance wherever the heat input is
  // positive.
  return strtod_l(text, nullptr, c);
}

boost::shared_ptr<CRsmParameterList> LoadRsmParameters(CStudyLoader& loader,
                                                       const CZNQProjectSettings& node) {
  auto list = boost::make_shared<CRsmParameterList>();
  const auto found = node.m_children.find(L"RsmParameters");
  if (!loader.Check(found != node.m_children.end())) return list;
  for (const auto& child : found->second) list->Add(LoadRsmParameter(loader, child));
  return list;
}

}  // namespace rsm
