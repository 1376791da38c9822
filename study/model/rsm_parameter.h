// Response-surface parameters of a characterisation study (quantities of the component's
// boundary conditions and of the component as a whole), their per-scenario values and the
// builder that hands a study's existing runs to the numerics' design space.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "study/model/number.h"
#include "study/model/solvable_value.h"

class CStudyLoader;
class CStudySaver;
class CZNQProjectSettings;
namespace ZOR {
class DesignSpace;
}

/// Feature kind of a response-surface parameter (1 to 5).
using ZNQ_RsmFeature = int;

/// Name, kind, units and the kind-name function of a parameter, for the scenario table.
struct VaristadScenarioRsmDesc {
  CZNQString name;
  ZNQ_RsmFeature featureKind = 0;
  CZNQString units;
  std::function<CZNQString(ZNQ_RsmFeature)> featureName;
};

namespace rsm {

/// Display name of a feature kind (empty for kind 5 and unknown kinds).
CZNQString GetRsmFeatureName(ZNQ_RsmFeature kind);

/// A quantity of the response surface.
class CRsmParameter {
 public:
  CRsmParameter(const CNumber& number, const CZNQString& name, ZNQ_RsmFeature kind)
      : number(number), name(name), featureKind(kind) {}
  VaristadScenarioRsmDesc GetRsmDesc() const;
  /// Units, "BoundaryConditionName" and "Feature"; always true.
  bool Save(CStudySaver& saver, CZNQProjectSettings& node) const;

  CNumber number;
  CZNQString name;
  ZNQ_RsmFeature featureKind;
  double rangeLow = 0;
  double rangeHigh = 0;
};

/// A parameter's value in one scenario.
class CRsmValue : public CSolvableValue<double> {
 public:
  explicit CRsmValue(const boost::shared_ptr<CRsmParameter>& parameter) : m_parameter(parameter) {}
  VaristadGoalValue GetText() const override;
  /// The value in display units; empty when unsolved or the parameter is gone.
  boost::optional<double> GetDisplayValue() const;
  int GetFeatureKind() const;
  bool IsFeatureKind5() const;
  CZNQString GetParameterName() const;

 private:
  boost::weak_ptr<CRsmParameter> m_parameter;
};

}  // namespace rsm

boost::shared_ptr<rsm::CRsmParameter> MakeRsmParameter(const CNumber& number, const CZNQString& name,
                                                       ZNQ_RsmFeature kind);
/// Units, "BoundaryConditionName" and "Feature", each required; empty otherwise.
boost::shared_ptr<rsm::CRsmParameter> LoadRsmParameter(CStudyLoader& loader, const CZNQProjectSettings& node);

/// The design space of a characterisation study's existing runs: parameters "p0", "p1", ...
/// with the given bounds, one run per index filled by the run-values function.
class CRunDesignSpace {
 public:
  using RunValues = std::function<void(int run, std::vector<double>& values)>;
  /// Throws std::bad_function_call when runs are asked for without a run-values function.
  CRunDesignSpace(const std::vector<std::pair<double, double>>& bounds, int runCount,
                  const RunValues& runValues);
  const std::shared_ptr<ZOR::DesignSpace>& GetDesignSpace() const { return m_space; }
  int GetParameterCount() const { return m_count; }

 private:
  std::shared_ptr<ZOR::DesignSpace> m_space;
  int m_count = 0;
};
