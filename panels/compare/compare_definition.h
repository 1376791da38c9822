// What the study hands the compare panel: its compare parameters with their values and the
// scenarios that have each value, the panel's two interfaces the study controller calls, and
// the scenario entries of a compared feature whose visibility the parameter filter sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ZNQ_ComparePS_ParameterValue {
  int row = -1;
  bool selected = false;
  std::wstring text;
  std::vector<std::wstring> scenarios;  // the scenarios that have this value
};

struct ZNQ_ComparePS_Parameter {
  int row = -1;
  int number = 0;
  std::wstring name, displayName;
  std::vector<ZNQ_ComparePS_ParameterValue> values;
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

/// Whether one scenario of a compared feature is shown.
class IZNQScenarioVisibility {
 public:
  virtual ~IZNQScenarioVisibility() = default;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

/// A scenario of a compared feature; `visibility` null when the comparer cannot hide it.
struct CompareScenarioEntry {
  std::wstring name;
  std::shared_ptr<IZNQScenarioVisibility> visibility;
};

/// A compared feature that lists its scenarios (the comparer's feature object may offer it).
class IZNQCompareScenarios {
 public:
  virtual ~IZNQCompareScenarios() = default;
  virtual std::vector<CompareScenarioEntry> GetScenarioEntries() = 0;
};
