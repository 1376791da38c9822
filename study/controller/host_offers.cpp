// Offers of host parameters and goals.
#include "study/controller/host_offers.h"

#include <algorithm>

#include "study/controller/view_state.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/parameter.h"
#include "study/model/variation.h"

namespace fs = std::filesystem;

namespace {

// Narrows what the host sent to what the mode admits and the study lacks, and turns the rest into
// an offer: candidates, a message id, or one parameter to add at once. Each Request function
// checks for a block, runs the host request with its reader, then passes the result to the
// matching Offer function; a block or a failed request returns early. Null list entries are
// skipped, and candidates keep the order in which they were read. The study lists are only read,
// but OfferImport may change a candidate it is about to offer.
constexpr int kMaterialType = 1209;

bool IsMaterialPropertyType(int type) { return type >= 1395 && type <= 1400; }

// Exactly one side must be 1209: 1209 with 1397 matches in either order, while 1209 with 1209 or
// 1395 with 1396 does not.
bool MaterialPair(int a, int b) {
  return (a == kMaterialType && IsMaterialPropertyType(b)) ||
         (b == kMaterialType && IsMaterialPropertyType(a));
}

// Covers the missing feature here, so callers can compare names without a null check of their own.
CZNQString FeatureName(const CParameter& parameter) {
  return parameter.Feature ? parameter.Feature->Name : CZNQString();
}

bool Admitted(VaristadMode mode, const CParameter& parameter) {
  return IsParameterAllowed(mode, parameter.IsPresent(), parameter.IsReal());
}

}  // namespace

bool IsParameterInStudy(const CParameter& candidate, const OfferParameterList& study) {
  return std::any_of(study.begin(), study.end(), [&](const auto& p) {
    if (!p) return false;
    if (p->IsEqual(candidate)) return true;
    // A study parameter of type 1209 thus also holds back a candidate of type 1396 on the same
    // feature, though the two are not equal. Groups are left out of this rule only; the equality
    // test above still applies to them.
    return !p->IsGroup() && FeatureName(*p) == FeatureName(candidate) &&
           MaterialPair(p->Type, candidate.Type);
  });
}

bool IsGoalInStudy(const CGoal& candidate, const OfferGoalList& study) {
  return std::any_of(study.begin(), study.end(), [&](const auto& g) { return g && g->IsSameId(candidate); });
}

int ParameterOfferBlock(VaristadMode mode, const OfferParameterList& study) {
  return mode == modeGoalOptimization && !study.empty() ? offer_text::kGoalOptimizationHasParameter : 0;
}

ParameterOffer OfferHostParameters(VaristadMode mode, const OfferParameterList& read,
                                   const OfferParameterList& study, bool cadVariables) {
  ParameterOffer offer;
  offer.several = mode != modeGoalOptimization;
  bool someInStudy = false;
  for (const auto& parameter : read) {
    // The mode is checked before the study, so a parameter the mode does not admit never sets
    // someInStudy.
    if (!parameter || !Admitted(mode, *parameter)) continue;
    if (IsParameterInStudy(*parameter, study)) {
      someInStudy = true;
      continue;
    }
    offer.candidates.push_back(parameter);
  }
  // Example: two CAD variables, one not admitted and one already in the study, give
  // kAllAlreadyInStudy; the same pair read from a design table gives kNothingNew.
  if (offer.candidates.empty())
    offer.messageId = cadVariables && someInStudy ? offer_text::kAllAlreadyInStudy : offer_text::kNothingNew;
  return offer;
}

OfferParameterList SelectedDimensionParameters(VaristadMode mode, const OfferParameterList& read,
                                               const OfferParameterList& study,
                                               const std::function<void(const CParameter&)>& alreadyInStudy) {
  OfferParameterList out;
  for (const auto& parameter : read) {
    if (!parameter || !Admitted(mode, *parameter)) continue;
    if (IsParameterInStudy(*parameter, study)) {
      // The callback is optional; without it the parameter is left out silently.
      if (alreadyInStudy) alreadyInStudy(*parameter);
      continue;
    }
    out.push_back(parameter);
  }
  return out;
}

ParameterOffer OfferImport(VaristadMode mode, const OfferParameterList& read,
                           const std::set<boost::shared_ptr<CParameter>>& marked, bool named,
                           const znq_shared_array<CZNQString>& names, const OfferParameterList& study) {
  ParameterOffer offer;
  offer.several = mode != modeGoalOptimization;
  offer.collapsed = !named;
  // The whole marked set is copied before any filtering, so preChecked may hold parameters that
  // are not among the candidates.
  if (named) offer.preChecked = marked;
  bool someInStudy = false;
  for (const auto& parameter : read) {
    if (!parameter) continue;
    // Runs ahead of the study check, so parameters outside the requested names cannot influence
    // which message an empty offer gets.
    if (named && std::find(names.begin(), names.end(), FeatureName(*parameter)) == names.end()) continue;
    if (!Admitted(mode, *parameter)) continue;
    if (IsParameterInStudy(*parameter, study)) {
      someInStudy = true;
      continue;
    }
    offer.candidates.push_back(parameter);
  }
  if (offer.candidates.empty()) {
    offer.messageId = someInStudy ? offer_text::kAllAlreadyInStudy : offer_text::kNothingNew;
    return offer;
  }
  // Both counts matter: two names with one match still lead to a flyout, and so does one name
  // whose feature yields two candidates.
  if (named && names.size() == 1 && offer.candidates.size() == 1) {
    const auto& only = offer.candidates.front();
    // The candidate is shared with the read list, so the change is seen there too. Candidates that
    // go to a flyout keep their variation kind.
    if (mode == modeCalibration && only->Type == 504) only->ChangeVariationKind(vtConst);
    offer.addDirectly = true;
  }
  return offer;
}

int GoalOfferBlock(int tab, bool hasTargetGoal) {
  return tab == tabCriteria && hasTargetGoal ? offer_text::kTargetGoalExists : 0;
}

GoalOffer OfferGoals(int tab, const OfferGoalList& read, const OfferGoalList& study) {
  GoalOffer offer;
  offer.several = tab != tabCriteria;
  for (const auto& goal : read) {
    if (!goal) continue;
    // On the criteria tab the study is not consulted, so a goal already in it stays a candidate.
    if (tab != tabCriteria && IsGoalInStudy(*goal, study)) continue;
    offer.candidates.push_back(goal);
  }
  if (offer.candidates.empty()) offer.messageId = offer_text::kNothingNew;
  return offer;
}

ParameterOffer RequestHostParameterOffer(CHostDataReader& reader, HostDataContext& context, bool cadVariables,
                                         const OfferParameterList& study, HostRequestResult& request) {
  ParameterOffer offer;
  // Clears the result of an earlier call, because a block returns before RunHostRequest assigns a
  // new one.
  request = {};
  // The assignment inside the condition is intended: it stores the id in the offer and tests it in
  // one step.
  if ((offer.messageId = ParameterOfferBlock(context.mode, study)) != 0) return offer;
  OfferParameterList read;
  const int code = cadVariables ? host_request::kVariables : host_request::kDesignTable;
  // The callback runs before RunHostRequest returns, and the file is removed on that return, so
  // everything needed later must be in the read list by then.
  request = RunHostRequest(reader, context, L"PSIN", code, [&](const fs::path& file) {
    return cadVariables ? reader.ReadHostVariables(file, read) : reader.ReadHostDesignTable(file, read);
  });
  // The message id is still 0 here, so a caller must look at request to tell a failure from an
  // offer.
  if (!request.ok()) return offer;
  return OfferHostParameters(context.mode, read, study, cadVariables);
}

ParameterOffer RequestImportOffer(CHostDataReader& reader, HostDataContext& context, bool named,
                                  const znq_shared_array<CZNQString>& names, const OfferParameterList& study,
                                  HostRequestResult& request) {
  ParameterOffer offer;
  request = {};
  if ((offer.messageId = ParameterOfferBlock(context.mode, study)) != 0) return offer;
  OfferParameterList read;
  std::set<boost::shared_ptr<CParameter>> marked;
  // The two bits combine to 2049, so one request and one file serve both kinds, and a single
  // reader call fills both read and marked.
  request = RunHostRequest(
      reader, context, L"PSIN", host_request::kUserParameters | host_request::kFeatureParameters,
      [&](const fs::path& file) { return reader.ReadHostParameterFile(file, read, marked); });
  if (!request.ok()) return offer;
  return OfferImport(context.mode, read, marked, named, names, study);
}

GoalOffer RequestGoalOffer(CHostDataReader& reader, HostDataContext& context, int tab,
                           const OfferGoalList& study, bool hasTargetGoal, HostRequestResult& request) {
  GoalOffer offer;
  request = {};
  if ((offer.messageId = GoalOfferBlock(tab, hasTargetGoal)) != 0) return offer;
  OfferGoalList read;
  request = RunHostRequest(reader, context, L"PSIN", host_request::kGoals,
                           [&](const fs::path& file) { return reader.ReadHostGoals(file, read); });
  if (!request.ok()) return offer;
  return OfferGoals(tab, read, study);
}
