// What the study hands the compare panel: its compare parameters with their values and the
// scenarios that have each value, the panel's two interfaces the study controller calls, and
// the scenario entries of a compared feature whose visibility the parameter filter sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/comparer.h"

struct ZNQ_ComparePS_ParameterValue {
  int row = -1;
  bool selected = false;
  std::wstring text;
  std::vector<std::wstring> scenarios;  // the scenarios that have this value
  bool operator==(const ZNQ_ComparePS_ParameterValue&) const = default;
};

struct ZNQ_ComparePS_Parameter {
  int row = -1;
  int number = 0;
  std::wstring name, displayName;
  std::vector<ZNQ_ComparePS_ParameterValue> values;
  bool operator==(const ZNQ_ComparePS_Parameter&) const = default;
};

using ComparePSDefinition = std::vector<ZNQ_ComparePS_Parameter>;

/// The compare frame as the study controller drives it.
class IZNQParametricStudyCompareDefinition {
 public:
  virtual ~IZNQParametricStudyCompareDefinition() = default;
  virtual long SetDefinition(const ComparePSDefinition& definition) = 0;
  virtual void Refresh() = 0;
  virtual void ScheduleUpdate() = 0;
  virtual void Compare() = 0;
};

/// What the study panel's frame hands out of its embedded compare frame.
class IZNQParametricStudyCompareTab {
 public:
  virtual ~IZNQParametricStudyCompareTab() = default;
  virtual IZNQParametricStudyCompareDefinition* GetFrame() = 0;
};

// The scenario entries of a compared feature and their visibility are the comparer's.
using znq_compare::CompareScenarioEntry;
using znq_compare::IZNQCompareScenarios;
using znq_compare::IZNQScenarioVisibility;
