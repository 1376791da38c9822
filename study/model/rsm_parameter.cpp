// Response-surface parameters, their values and the design space of existing runs.
#include "study/model/rsm_parameter.h"

#include <string>

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "study/model/module_strings.h"
#include "study/model/study_context.h"
#include "numerics/design_space.h"

namespace rsm {

CZNQString GetRsmFeatureName(ZNQ_RsmFeature kind) {
  switch (kind) {
    case 1:
      return LoadModuleString(study_strings::kRsmFeature1);
    case 2:
      return LoadModuleString(study_strings::kRsmFeature2);
    case 3:
      return LoadModuleString(study_strings::kRsmFeature3);
    case 4:
      return LoadModuleString(study_strings::kRsmFeature4);
    default:
      return {};
  }
}

VaristadScenarioRsmDesc CRsmParameter::GetRsmDesc() const {
  VaristadScenarioRsmDesc desc;
  desc.name = name;
  desc.featureKind = featureKind;
  number.GetUnitsText(desc.units);
  desc.featureName = &GetRsmFeatureName;
  return desc;
}

bool CRsmParameter::Save(CStudySaver& saver, CZNQProjectSettings& node) const {
  number.SaveUnits(saver, node);
  node.SetStringValue(L"BoundaryConditionName", name);
  node.SetInt(L"Feature", featureKind);
  return true;
}

VaristadGoalValue CRsmValue::GetText() const {
  VaristadGoalValue out;
  if (state != 1) {
    out.text = L"?";
    return out;
  }
  out.status = 0;
  if (const auto parameter = m_parameter.lock())
    parameter->number.FormatValue(value, false, out.text);
  else
    out.text = L"?";
  return out;
}

boost::optional<double> CRsmValue::GetDisplayValue() const {
  const auto parameter = m_parameter.lock();
  if (state == 0 || !parameter) return boost::none;
  double v = value;
  parameter->number.ToDisplayUnits(v);
  return v;
}

int CRsmValue::GetFeatureKind() const {
  const auto parameter = m_parameter.lock();
  return parameter ? parameter->featureKind : 0;
}

bool CRsmValue::IsFeatureKind5() const {
  const auto parameter = m_parameter.lock();
  return parameter && parameter->featureKind == 5;
}

CZNQString CRsmValue::GetParameterName() const {
  const auto parameter = m_parameter.lock();
  return parameter ? parameter->name : CZNQString();
}

}  // namespace rsm

boost::shared_ptr<rsm::CRsmParameter> MakeRsmParameter(const CNumber& number, const CZNQString& name,
                                                       ZNQ_RsmFeature kind) {
  return boost::make_shared<rsm::CRsmParameter>(number, name, kind);
}

boost::shared_ptr<rsm::CRsmParameter> LoadRsmParameter(CStudyLoader& loader,
                                                       const CZNQProjectSettings& node) {
  CNumber number;
  if (!loader.LoadNumberUnits(node, number)) return {};
  CZNQString name;
  int kind = 0;
  if (!loader.Check(node.GetString(L"BoundaryConditionName", name))) return {};
  if (!loader.Check(node.GetInt(L"Feature", kind))) return {};
  return MakeRsmParameter(number, name, kind);
}

CRunDesignSpace::CRunDesignSpace(const std::vector<std::pair<double, double>>& bounds, int runCount,
                                 const RunValues& runValues)
    : m_count(static_cast<int>(bounds.size())) {
  std::vector<std::string> names;
  std::vector<double> lower, upper;
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    names.push_back("p" + std::to_string(i));
    lower.push_back(bounds[i].first);
    upper.push_back(bounds[i].second);
  }
  m_space = std::make_shared<ZOR::DesignSpace>(names, lower, upper, std::vector<int>(bounds.size(), 0),
                                               std::vector<std::string>());
  for (int run = 0; run < runCount; ++run) {
    std::vector<double> values;
    runValues(run, values);  // an empty function throws std::bad_function_call
    values.resize(bounds.size());
    m_space->addRun(values, {});
  }
}
