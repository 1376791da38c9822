// The response-surface values of a solved characterisation scenario.
#include "study/rsm/adapters/characterisation_values.h"
#include "platform/base/text.h"

#include <optional>
#include <stdexcept>

#include "study/rsm/solved_boundary_conditions.h"

namespace rsm::adapters {

bool EvaluateRsmValues(CScenario& scenario, const boost::shared_ptr<MorVANT::Data>& results,
                       const CZNQString& reference, const std::vector<CZNQString>& flowArms,
                       std::string* why) {
  if (reference.empty() || flowArms.empty() || !scenario.rsmValues) return true;
  auto& values = scenario.rsmValues->values;
  std::vector<std::optional<double>> answers(values.size());
  try {
    const SolvedBondaryConditions conditions(results, reference, flowArms);
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (!values[k]) continue;
      const CZNQString name = values[k]->GetParameterName();
      switch (values[k]->GetFeatureKind()) {
        case 1:
          answers[k] = conditions.DimensionlessMassFlow(name);
          break;
        case 2:
          answers[k] = conditions.DimensionlessPressureDrop(name);
          break;
        case 3:
          answers[k] = conditions.DeltaTotalEnthalpy(name);
          break;
        case 4:
          answers[k] = conditions.NetHeatFlow();
          break;
        case 5:
          answers[k] = conditions.PositiveHeatFlow();
          break;
        default:
          break;
      }
    }
  } catch (const std::out_of_range&) {
    if (why) *why = "an arm of the component has no results";
    return false;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!answers[k]) continue;
    values[k]->value = *answers[k];
    values[k]->state = 1;
  }
  return true;
}

bool EvaluateRsmValuesFromFile(CScenario& scenario, const std::filesystem::path& resultsFile,
                               const CZNQString& reference, const std::vector<CZNQString>& flowArms,
                               std::string* why) {
  if (reference.empty() || flowArms.empty()) return true;
  boost::shared_ptr<MorVANT::Data> results;
  ReadProjectResults(CZNQString(platform::WidePath(resultsFile).c_str()), results);
  if (!results || results->arms.empty()) {
    if (why) *why = "the results file holds no arm";
    return false;
  }
  return EvaluateRsmValues(scenario, results, reference, flowArms, why);
}

}  // namespace rsm::adapters
