// Experiment generation and the characterization status.
#include "study/controller/experiments.h"

#include <cmath>
#include <string>

#include "study/controller/scenario_count.h"
#include "study/model/module_strings.h"
#include "study/model/param_value.h"
#include "study/model/parameter.h"
#include "numerics/design_space.h"
#include "study/run/scenario_table.h"

namespace {

constexpr int kReadyText = 236;

bool IsMinMax(const boost::shared_ptr<CParameter>& parameter) {
  return parameter && parameter->GetVariationKind() == vtMinMax;
}

double DoubleOf(const ParamValuePtr& value) {
  const auto* numeric = dynamic_cast<const CNumericParamValue*>(value.get());
  return numeric ? numeric->GetDouble() : 0.0;
}

}  // namespace

bool LatinHypercubeDesigner(const std::vector<ExperimentRange>& ranges,
                            const std::vector<std::vector<double>>& existing, int count,
                            std::vector<std::vector<double>>& designs) {
  designs.clear();
  if (count < 1) return false;
  if (ranges.empty()) {
    designs.assign(static_cast<std::size_t>(count), {});
    return true;
  }
  std::vector<std::string> names;
  std::vector<double> lower, upper;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const ExperimentRange& r = ranges[i];
    if (!std::isfinite(r.minimum) || !std::isfinite(r.maximum) || r.minimum > r.maximum) return false;
    names.push_back("x" + std::to_string(i));
    lower.push_back(r.minimum);
    upper.push_back(r.maximum);
  }
  ZOR::DesignSpace space(names, lower, upper, std::vector<int>(ranges.size(), 0), {});
  for (const auto& point : existing)
    if (point.size() == ranges.size()) space.addRun(point, {});
  std::vector<std::vector<double>> made;
  if (space.generateDoE(count, made) != 0 || made.size() != static_cast<std::size_t>(count)) return false;
  designs = std::move(made);
  return true;
}

std::vector<ExperimentRange> CharacterizationRanges(const CScenarioTable& table) {
  std::vector<ExperimentRange> ranges;
  for (int i = 0; i < table.GetParameterCount(); ++i) {
    const auto parameter = table.GetParameter(i);
    if (!IsMinMax(parameter)) continue;
    ExperimentRange range;
    if (const auto variation = parameter->CloneVariation()) {
      const auto values = variation->GetValues();
      if (values.size() >= 2) range = {values[0], values[1]};
    }
    ranges.push_back(range);
  }
  return ranges;
}

std::vector<double> CharacterizationRowValues(const CScenarioTable& table, int row) {
  std::vector<double> values;
  const auto scenario = table.GetScenario(row);
  if (!scenario) return values;
  for (int i = 0; i < table.GetParameterCount(); ++i)
    if (IsMinMax(table.GetParameter(i))) values.push_back(DoubleOf(scenario->GetParameterValue(i)));
  return values;
}

ExperimentGeneration GenerateExperiments(VaristadMode mode, CScenarioTable& table, int count,
                                         const ExperimentDesigner& designer,
                                         const std::function<void(int count)>& generateDoE) {
  ExperimentGeneration result;
  if (count < 1) {
    result.ok = false;
    result.why = L"The number of experiments must be at least 1.";
    return result;
  }
  const auto rows = static_cast<std::uint64_t>(table.GetScenarioCount());
  if (rows + static_cast<std::uint64_t>(count) > kMaxScenarioCount) {
    result.ok = false;
    result.why = L"A study holds at most " + std::to_wstring(kMaxScenarioCount) + L" scenarios; " +
                 std::to_wstring(count) + L" more experiments would exceed that.";
    return result;
  }
  if (mode != modeCharacterization) {
    if (generateDoE) generateDoE(count);
    return result;
  }

  const auto ranges = CharacterizationRanges(table);
  std::vector<std::vector<double>> existing;
  for (int row = 0; row < table.GetScenarioCount(); ++row)
    existing.push_back(CharacterizationRowValues(table, row));
  std::vector<std::vector<double>> designs;
  if (!designer || !designer(ranges, existing, count, designs)) {
    result.ok = false;
    result.why = L"No design of experiments could be made over the ranges of the parameters.";
    return result;
  }
  for (const auto& design : designs) {
    if (design.size() != ranges.size()) {
      result.ok = false;
      result.why = L"The design of experiments does not match the parameters.";
      return result;
    }
    CScenario::ParameterValues values;
    std::size_t next = 0;
    for (int i = 0; i < table.GetParameterCount(); ++i) {
      const auto parameter = table.GetParameter(i);
      ParamValuePtr value;
      if (IsMinMax(parameter)) {
        value = parameter->NewValue();
        if (auto* numeric = dynamic_cast<CNumericParamValue*>(value.get())) numeric->SetDouble(design[next]);
        ++next;
      } else if (parameter) {
        const ParamValueArray first = parameter->GetValues();
        value = first.empty() ? parameter->NewValue() : first[0];
      }
      values.push_back(value);
    }
    const auto scenario = table.CreateScenario(values);
    const int before = table.GetScenarioCount();
    if (scenario) table.AddScenario(scenario);
    if (table.GetScenarioCount() == before) {
      result.ok = false;
      result.why = L"The scenario table did not take experiment " + std::to_wstring(result.added + 1) + L".";
      return result;
    }
    ++result.added;
  }
  return result;
}

bool GetCharacterizationStatus(int armsCode, const std::function<CZNQString(int code)>& errorText,
                               CZNQString& text) {
  const CZNQString error = errorText ? errorText(armsCode) : CZNQString();
  if (!error.IsEmpty()) {
    text = error;
    return false;
  }
  text = LoadModuleString(kReadyText);
  if (text.IsEmpty()) text = L"Ready";
  return true;
}
