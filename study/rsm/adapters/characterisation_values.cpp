// The response-surface values of a solved characterisation scenario.
#include "study/rsm/adapters/characterisation_values.h"
#include "platform/base/text.h"

#include <optional>
#include <stdexcept>

#include "study/rsm/solved_boundary_conditions.h"

namespace rsm::adapters {

namespace {

// One run's request over its solved arms.
class ArmResultsRequest : public IRsmResultRequest {
 public:
  ArmResultsRequest(const boost::shared_ptr<MorVANT::Data>& results, const CZNQString& reference,
                    const std::vector<CZNQString>& arms)
      : m_conditions(results, reference, arms) {}
  // Only kinds 1 and 2 are told apart; every other kind falls to the enthalpy difference, so a new
  // per-arm kind needs its own case here.
  double GetQuantity(const CZNQString& arm, ZNQ_RsmFeature kind) const override {
    switch (kind) {
      case 1:
        return m_conditions.DimensionlessMassFlow(arm);
      case 2:
        return m_conditions.DimensionlessPressureDrop(arm);
      default:
        return m_conditions.DeltaTotalEnthalpy(arm);
    }
  }
  double GetNetHeatFlow() const override { return m_conditions.NetHeatFlow(); }
  double GetHeatInput() const override { return m_conditions.PositiveHeatFlow(); }

 private:
  SolvedBondaryConditions m_conditions;
};

// Shares ownership of the results, so they stay alive while the source does, even after the caller
// drops its pointer. Each request builds its own boundary conditions from them for the given
// reference and arms.
class ArmResultsSource : public IRsmResultSource {
 public:
  explicit ArmResultsSource(boost::shared_ptr<MorVANT::Data> results) : m_results(std::move(results)) {}
  std::unique_ptr<IRsmResultRequest> MakeRequest(const CZNQString& reference,
                                                 const std::vector<CZNQString>& arms) const override {
    return std::make_unique<ArmResultsRequest>(m_results, reference, arms);
  }

 private:
  boost::shared_ptr<MorVANT::Data> m_results;
};

}  // namespace

std::shared_ptr<IRsmResultSource> MakeArmResultsSource(const boost::shared_ptr<MorVANT::Data>& results) {
  return std::make_shared<ArmResultsSource>(results);
}

bool EvaluateRsmValues(CScenario& scenario, const boost::shared_ptr<MorVANT::Data>& results,
                       const CZNQString& reference, const std::vector<CZNQString>& flowArms,
                       std::string* why) {
  try {
    // The evaluation happens inside this call, and its failures arrive as exceptions, which are
    // turned into false and a reason here. On success why is left untouched.
    scenario.SetRsmSource(MakeArmResultsSource(results), reference, flowArms);
  } catch (const std::out_of_range&) {
    if (why) *why = "an arm of the component has no results";
    return false;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
  return true;
}

bool EvaluateRsmValuesFromFile(CScenario& scenario, const std::filesystem::path& resultsFile,
                               const CZNQString& reference, const std::vector<CZNQString>& flowArms,
                               std::string* why) {
  // With nothing to evaluate, the answer is true before the file is opened, so a missing file is
  // no failure here and the scenario is not touched.
  if (reference.empty() || flowArms.empty()) return true;
  boost::shared_ptr<MorVANT::Data> results;
  ReadProjectResults(CZNQString(platform::WidePath(resultsFile).c_str()), results);
  // A null result and one without arms are treated alike and share one message; the check also
  // protects the dereference of results.
  if (!results || results->arms.empty()) {
    if (why) *why = "the results file holds no arm";
    return false;
  }
  return EvaluateRsmValues(scenario, results, reference, flowArms, why);
}

}  // namespace rsm::adapters
