// The item checks of a validation against the host's data: host-bound parameters against the
// host's parameter file, goals against the host's goals, dimensions and design-table entries
// against the host's current values; each marks its items valid or not, re-sends their rows
// and collects the missing ones. And the whole validation request built on them, which never
// answers "valid" when the host's data could not be had.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_string.h"
#include "study/controller/host_requests.h"

class CGoal;
class CParameter;

using StudyParameterList = std::vector<boost::shared_ptr<CParameter>>;
using StudyGoalList = std::vector<boost::shared_ptr<CGoal>>;
/// Re-sends the row of the item at an index of the list checked.
using ResendRow = std::function<void(int index)>;

/// What a parameter stands for in the host: 1 a CAD-model value (dimension or variable), 2 a
/// design-table entry, otherwise its host type (a feature parameter).
int TargetKindOf(const CParameter& parameter);
/// The feature text a missing parameter is reported with: its parent's name, else its feature's.
CZNQString FeatureTextOf(const CParameter& parameter);

/// Host-bound parameters (not groups, host type not -1) against the parameters of the host's
/// parameter file. A parameter is found when a host parameter equals it, or when only its
/// feature or only its identifier changed (same group, host type and name); then it takes the
/// host's feature, parent and identifier. A found parameter takes the host's current value.
void CheckParametersAgainstFile(const StudyParameterList& study, const StudyParameterList& host,
                                CValidationProblems& problems, const ResendRow& resend);

/// Goals against the host's goals: found by identity or by name; a goal found by one of them
/// takes the host goal's identity and name.
void CheckGoalsAgainstHost(const StudyGoalList& study, const StudyGoalList& host,
                           CValidationProblems& problems, const ResendRow& resend);

/// Looks a dimension or variable up by document and name, and a design-table entry by name.
using ModelValueLookup =
    std::function<std::optional<double>(const std::wstring& document, const std::wstring& name)>;
using DesignValueLookup = std::function<std::optional<double>(const std::wstring& name)>;

/// Dimensions and variables (target kind 1) through modelValue, when checkModelValues is set,
/// and design-table entries (target kind 2) through designValue. Found ones take the value.
void CheckModelValues(const StudyParameterList& study, bool checkModelValues,
                      const ModelValueLookup& modelValue, const DesignValueLookup& designValue,
                      CValidationProblems& problems, const ResendRow& resend);

/// Rows of the items marked invalid, last first (the order to remove them in).
std::vector<int> InvalidParameterRows(const StudyParameterList& list);
std::vector<int> InvalidGoalRows(const StudyGoalList& list);

/// One list pair the validation checks: the study definition's or the scenario table's.
struct ValidationSubject {
  StudyParameterList parameters;
  ResendRow resendParameter;
  StudyGoalList goals;
  ResendRow resendGoal;
};

/// What a validation calls back into the controller. Every hook may be empty.
struct ValidationHooks {
  ModelValueLookup modelValue;
  DesignValueLookup designTableValue;
  /// The compare session's missing features: each is added as a missing goal.
  std::function<void(CValidationProblems& problems)> collectMissingCompareFeatures;
  std::function<void(const CZNQString& text)> setStatusText;
  /// The normal status line again (no problem found).
  std::function<void()> rebuildStatusLine;
  std::function<void()> refreshScenarioRows;
  /// The Yes/No question before a run.
  std::function<ZNQMessageBoxResults_e(const CZNQString& text)> ask;
  /// After Yes: removes the invalid items, refreshes the compare session, rebuilds the table.
  std::function<void()> removeInvalid;
};

/// The validation request ("PSVALIDATE", code 3083). 0 at once when busy (a run, or a project
/// being made from a scenario). When the host's data cannot be had or read: 3 with the reason
/// in report (never 0). Otherwise the checks run on the definition, then the table; 0 when
/// nothing is missing; 3 with the report when not for a run; for a run the question decides.
long RunValidation(bool busy, CHostDataReader& reader, HostDataContext& context,
                   const ValidationSubject& definition, const ValidationSubject& table,
                   const ValidationHooks& hooks, bool forRun, CZNQString& report);
