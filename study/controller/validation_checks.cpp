// Validation item checks and the validation request.
#include "study/controller/validation_checks.h"

#include <algorithm>
#include <set>

#include "study/controller/controller_strings.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"
#include "study/model/parameter.h"

namespace fs = std::filesystem;

namespace {

// The kinds of host data asked for in one request. Keep it in step with the reads in
// RunValidation, which give up on the whole file when parameters, goals, variables or dimensions
// cannot be read.
constexpr int kValidateCode = host_request::kUserParameters | host_request::kVariables |
                              host_request::kGoals | host_request::kDimensions |
                              host_request::kFeatureParameters;

// A missing feature counts as having no group. Two parameters without a group are in the same one;
// a group on one side only is a difference.
bool SameGroup(const boost::shared_ptr<CFeature>& a, const boost::shared_ptr<CFeature>& b) {
  const auto ga = a ? a->group : nullptr;
  const auto gb = b ? b->group : nullptr;
  if (!ga || !gb) return !ga && !gb;
  return *ga == *gb;
}

bool SameFeature(const boost::shared_ptr<CFeature>& a, const boost::shared_ptr<CFeature>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// A host parameter that is the study parameter with only its feature or only its identifier
// changed.
bool RenamedOnce(const CParameter& study, const CParameter& host) {
  if (study.Type != host.Type || study.Name != host.Name || !SameGroup(study.Feature, host.Feature))
    return false;
  // True when exactly one of the two still matches. Same feature with another identifier gives
  // true != false, a rename; when both changed, false != false rejects the host parameter as a
  // different one.
  return SameFeature(study.Feature, host.Feature) != (study.ID == host.ID);
}

// Sets the flag InvalidParameterRows later reads. A missing parameter is reported with the name
// and feature the study still holds, since nothing was taken over from the host.
void MarkFound(CParameter& parameter, bool found, CValidationProblems& problems) {
  parameter.SetPresent(found);
  if (!found) problems.AddMissingParameter(parameter.Name, FeatureTextOf(parameter));
}

// Any id other than the two handled gets the combined text, so the status line has a message for
// every problem.
CZNQString StatusText(int id) {
  switch (id) {
    case 32290:
      return ControllerTextOr(id, L"Some parameters of the study are missing in the project.");
    case 32291:
      return ControllerTextOr(id, L"Some goals of the study are missing in the project.");
    default:
      return ControllerTextOr(id, L"Some parameters and goals of the study are missing in the project.");
  }
}

}  // namespace

int TargetKindOf(const CParameter& parameter) {
  // The group's content type is looked at before the parameter's own Type. The conditional yields
  // a temporary, which the const reference keeps alive to the end of the function.
  const auto& group = parameter.Feature ? parameter.Feature->group : nullptr;
  if (group && group->ContentType == GROUP_MODEL_VALUES) return 1;
  if (group && group->ContentType == GROUP_DESIGN_TABLE) return 2;
  return parameter.Type;
}

CZNQString FeatureTextOf(const CParameter& parameter) {
  // A parent with an empty name falls through to the feature; with neither, the text is empty.
  if (parameter.Parent && !parameter.Parent->Name.IsEmpty()) return parameter.Parent->Name;
  return parameter.Feature ? parameter.Feature->Name : CZNQString();
}

void CheckParametersAgainstFile(const StudyParameterList& study, const StudyParameterList& host,
                                CValidationProblems& problems, const ResendRow& resend) {
  for (std::size_t i = 0; i < study.size(); ++i) {
    CParameter* parameter = study[i].get();
    // Skipped items keep the present flag they had, are not reported and get no row sent.
    if (!parameter || parameter->IsGroup() || parameter->Type == -1) continue;
    // The whole host list is searched for an equal parameter before a renamed one is accepted. In
    // a single pass, a host parameter with one change could be taken although the equal one stands
    // further down.
    auto match =
        std::find_if(host.begin(), host.end(), [&](const auto& h) { return h && parameter->IsEqual(*h); });
    if (match == host.end())
      match = std::find_if(host.begin(), host.end(),
                           [&](const auto& h) { return h && RenamedOnce(*parameter, *h); });
    const bool found = match != host.end();
    if (found) {
      const auto& h = *match;
      // After a match by RenamedOnce these can differ from the study's, so the study follows the
      // host's change. Name, Type and group need no copy there, as that match requires them equal.
      parameter->Feature = h->Feature;
      parameter->Parent = h->Parent;
      parameter->ID = h->ID;
      // Without a host value the study's value stays, and the parameter still counts as found.
      if (const auto value = h->NewValue()) parameter->AssignValue(value);
    }
    MarkFound(*parameter, found, problems);
    // Sent after the flag and the value are set, so that the row goes out with the result of this
    // check.
    if (resend) resend(static_cast<int>(i));
  }
}

void CheckGoalsAgainstHost(const StudyGoalList& study, const StudyGoalList& host,
                           CValidationProblems& problems, const ResendRow& resend) {
  for (std::size_t i = 0; i < study.size(); ++i) {
    CGoal* goal = study[i].get();
    if (!goal) continue;
    // Identity goes before name: a goal renamed in the host is still found, even if another host
    // goal now bears its old name.
    auto match =
        std::find_if(host.begin(), host.end(), [&](const auto& h) { return h && goal->IsSameId(*h); });
    if (match == host.end())
      match = std::find_if(host.begin(), host.end(),
                           [&](const auto& h) { return h && h->GetName() == goal->GetName(); });
    const bool found = match != host.end();
    if (found) {
      // Both are copied because either search may have matched: a match by identity can bring a
      // new name, a match by name a new identity.
      goal->SetIdentity((*match)->GetIdentity());
      goal->SetName((*match)->GetName());
    } else {
      problems.AddMissingGoal(goal->GetName());
    }
    goal->present = found;
    if (resend) resend(static_cast<int>(i));
  }
}

// A parameter counts as missing when its lookup gives no value, which includes an empty lookup
// function. For kinds 1 and 2 the flag set here replaces the one from CheckParametersAgainstFile,
// which RunValidation runs first.
void CheckModelValues(const StudyParameterList& study, bool checkModelValues,
                      const ModelValueLookup& modelValue, const DesignValueLookup& designValue,
                      CValidationProblems& problems, const ResendRow& resend) {
  for (std::size_t i = 0; i < study.size(); ++i) {
    CParameter* parameter = study[i].get();
    if (!parameter || parameter->IsGroup()) continue;
    const int kind = TargetKindOf(*parameter);
    std::optional<double> value;
    if (kind == 1) {
      // Skipped, not marked missing: the rows keep their flag when the caller has no model values
      // to check against.
      if (!checkModelValues) continue;
      const std::wstring document = parameter->Feature ? parameter->Feature->UUID.c_str() : L"";
      if (modelValue) value = modelValue(document, parameter->Name.c_str());
    } else if (kind == 2) {
      if (designValue) value = designValue(parameter->Name.c_str());
    } else {
      continue;
    }
    // An item that is not a CNumericParameter is still marked found; only the value is not stored.
    if (value)
      if (auto* numeric = dynamic_cast<CNumericParameter*>(parameter)) numeric->SetCurrentValue(*value);
    MarkFound(*parameter, value.has_value(), problems);
    if (resend) resend(static_cast<int>(i));
  }
}

std::vector<int> InvalidParameterRows(const StudyParameterList& list) {
  std::vector<int> rows;
  // Counting down keeps the remaining indices valid during removal: with rows 1 and 4 invalid,
  // taking out 4 first leaves 1 in place, while taking out 1 first would shift 4 to 3. The index
  // is signed so that the loop can end below 0.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[i] && !list[i]->IsPresent()) rows.push_back(i);
  return rows;
}

std::vector<int> InvalidGoalRows(const StudyGoalList& list) {
  std::vector<int> rows;
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[i] && !list[i]->present) rows.push_back(i);
  return rows;
}

// All checks add to one problem collection, so the status text, the report and the question cover
// the definition and the table together. The host lists are local and serve this one comparison.
long RunValidation(bool busy, CHostDataReader& reader, HostDataContext& context,
                   const ValidationSubject& definition, const ValidationSubject& table,
                   const ValidationHooks& hooks, bool forRun, CZNQString& report) {
  // The report is left as the caller passed it.
  if (busy) return study_result::kDone;

  StudyParameterList fileParameters, variables, dimensions;
  std::set<boost::shared_ptr<CParameter>> mains;
  StudyGoalList hostGoals;
  const HostRequestResult request =
      RunHostRequest(reader, context, L"PSVALIDATE", kValidateCode, [&](const fs::path& file) {
        if (!reader.ReadHostParameterFile(file, fileParameters, mains)) return false;
        if (!reader.ReadHostGoals(file, hostGoals)) return false;
        if (!reader.ReadHostVariables(file, variables)) return false;
        if (!reader.ReadHostDimensions(file, dimensions)) return false;
        reader.ReadComputationDomain(file);  // false only when the file carries none
        return true;
      });
  if (!request.ok()) {
    // The study could not be compared with the project: that is not a valid study.
    report = ValidationRequestFailedReport(request);
    return study_result::kFailed;
  }
  // Variables and dimensions are read only for this test; their current values come through
  // hooks.modelValue.
  const bool hasModelValues = !variables.empty() || !dimensions.empty();

  CValidationProblems problems;
  const ValidationSubject* subjects[] = {&definition, &table};
  for (const auto* s : subjects)
    CheckParametersAgainstFile(s->parameters, fileParameters, problems, s->resendParameter);
  for (const auto* s : subjects) CheckGoalsAgainstHost(s->goals, hostGoals, problems, s->resendGoal);
  // Has to come before problems.Any() below, or missing compare features would not reach the
  // status text.
  if (hooks.collectMissingCompareFeatures) hooks.collectMissingCompareFeatures(problems);
  for (const auto* s : subjects)
    CheckModelValues(s->parameters, hasModelValues, hooks.modelValue, hooks.designTableValue, problems,
                     s->resendParameter);

  if (problems.Any()) {
    if (hooks.setStatusText) hooks.setStatusText(StatusText(problems.StatusTextId()));
  } else if (hooks.rebuildStatusLine) {
    hooks.rebuildStatusLine();
  }
  // Runs with or without problems, and before FinishValidation, so the scenario rows are up to
  // date when the question of a run is asked.
  if (hooks.refreshScenarioRows) hooks.refreshScenarioRows();
  return FinishValidation(problems, forRun, report, hooks.ask, hooks.removeInvalid);
}
