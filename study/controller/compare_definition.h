// The compare-projects tree the study hands its compare panel (each study parameter, its
// distinct values and the scenarios that have each value), and the panel's two interfaces the
// controller calls.
#pragma once

#include <string>
#include <vector>

struct ZNQ_ComparePS_ParameterValue {
  int row = -1;  ///< the value's row in the panel's filter grid; -1 from the controller
  bool selected = false;
  std::wstring text;
  std::vector<std::wstring> scenarios;  ///< identities of the scenarios with this value, in row order
  bool operator==(const ZNQ_ComparePS_ParameterValue&) const = default;
};

struct ZNQ_ComparePS_Parameter {
  int row = -1;  ///< the parameter's row in the panel's filter grid; -1 from the controller
  int number = 0;
  std::wstring name;
  std::wstring displayName;  ///< the name with units, which also makes parameters distinct
  std::vector<ZNQ_ComparePS_ParameterValue> values;  ///< in order of first appearance
  bool operator==(const ZNQ_ComparePS_Parameter&) const = default;
};

using ComparePSDefinition = std::vector<ZNQ_ComparePS_Parameter>;

/// The embedded compare panel as the study controller drives it.
class IZNQParametricStudyCompareDefinition {
 public:
  virtual ~IZNQParametricStudyCompareDefinition() = default;
  /// 0: keeps the tree; the panel's parameter filters are built again from it.
  virtual long SetDefinition(const ComparePSDefinition& definition) = 0;
  virtual void Refresh() = 0;
  /// A delayed update, when a compare session exists.
  virtual void ScheduleUpdate() = 0;
  virtual void Compare() = 0;
};

/// What the study panel's frame hands out of its embedded compare panel.
class IZNQParametricStudyCompareTab {
 public:
  virtual ~IZNQParametricStudyCompareTab() = default;
  virtual IZNQParametricStudyCompareDefinition* GetFrame() = 0;
};
