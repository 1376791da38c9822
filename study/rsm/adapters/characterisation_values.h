// The response-surface values of a solved characterisation scenario, evaluated from the solved
// values of its arms (the solver's "project_results.xml") and written into the scenario's value
// list, as the study execution does when a scenario's arm results arrive.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "study/rsm/results_xml.h"
#include "study/run/scenario.h"

namespace rsm::adapters {

/// The solved arms of one run as the source a scenario's response-surface values are evaluated
/// from (`CScenario::SetRsmSource`).
std::shared_ptr<IRsmResultSource> MakeArmResultsSource(const boost::shared_ptr<MorVANT::Data>& results);

/// Keeps the run's arms as the scenario's source (`CScenario::SetRsmSource`) and writes every
/// value of the scenario's response-surface list by the kind of its parameter:
/// kinds 1 to 3 for the arm named like the parameter, kinds 4 and 5 for the whole component; each
/// written value is marked solved, a value of another kind is left as it is. Without a reference
/// name or without flow arms only the source is kept (and true answered). All or nothing: when an arm is
/// missing or a quantity cannot be computed (a zero area, viscosity or density), no value changes,
/// the answer is false and why (if given) says what failed.
bool EvaluateRsmValues(CScenario& scenario, const boost::shared_ptr<MorVANT::Data>& results,
                       const CZNQString& reference, const std::vector<CZNQString>& flowArms,
                       std::string* why = nullptr);

/// The same from a results file; false when the file cannot be read or holds no arm.
bool EvaluateRsmValuesFromFile(CScenario& scenario, const std::filesystem::path& resultsFile,
                               const CZNQString& reference, const std::vector<CZNQString>& flowArms,
                               std::string* why = nullptr);

}  // namespace rsm::adapters
