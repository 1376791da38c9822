#include "study/run/rsm_lists.h"

#include <boost/make_shared.hpp>

#include "study/fileio/project_settings.h"
#include "study/model/study_context.h"

namespace rsm {

bool CRsmValueList::Save(CStudySaver&, CZNQProjectSettings& node) const {
  std::vector<CZNQProjectSettings> children;
  children.reserve(values.size());
  for (const auto& value : values) {
    CZNQProjectSettings child;
    child.SetInt(L"Solved", value ? value->state : 0);
    child.SetDoubleValue(L"Value", value ? value->value : 0.0);
    children.push_back(std::move(child));
  }
  node.SetChildList(L"RsmValue", children);
  return true;
}

void CRsmValueList::Reset() {
  for (auto& value : values) {
    if (!value) continue;
    value->state = 0;
    value->value = 0;
  }
}

boost::optional<double> CRsmValueList::GetValue(std::size_t k) const {
  if (k >= values.size() || !values[k] || values[k]->state == 0) return boost::none;
  return values[k]->value;
}

znq_shared_array<VaristadGoalValue> CRsmValueList::GetRowItems() const {
  std::vector<VaristadGoalValue> items;
  for (const auto& value : values)
    if (value && !value->IsFeatureKind5()) items.push_back(value->GetText());
  return znq_shared_array<VaristadGoalValue>(items.begin(), items.end());
}

boost::shared_ptr<CRsmValueList> LoadRsmValueList(CStudyLoader&, const CZNQProjectSettings& node) {
  auto list = boost::make_shared<CRsmValueList>();
  std::vector<CZNQProjectSettings> children;
  node.GetChildren(L"RsmValue", children);
  for (const auto& child : children) {
    auto value = boost::make_shared<CRsmValue>(boost::shared_ptr<CRsmParameter>());
    int state = 0;
    if (child.GetInt(L"Solved", state)) value->state = state;
    double v = 0;
    if (child.GetDouble(L"Value", v)) value->value = v;
    list->values.push_back(value);
  }
  return list;
}

boost::shared_ptr<CRsmValueList> CRsmParameterList::CreateValues() const {
  auto list = boost::make_shared<CRsmValueList>();
  for (const auto& parameter : parameters) list->values.push_back(boost::make_shared<CRsmValue>(parameter));
  return list;
}

}  // namespace rsm
