// What the controller offers from the host's data: the host parameters, CAD variables,
// design-table entries and goals that may still be added to the study (for the add flyouts),
// the parameters of the host's selection, and the import of host parameters the product core
// names. Each decision is a pure function of what was read and what the study holds; the
// runners add the host request in front of it.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/controller/host_requests.h"

class CGoal;
class CParameter;

/// Texts the offers answer with.
namespace offer_text {
inline constexpr int kNothingNew = 14091;
inline constexpr int kAllAlreadyInStudy = 32318;
inline constexpr int kAlreadyInStudy = 32313;
inline constexpr int kGoalOptimizationHasParameter = 41422;
inline constexpr int kTargetGoalExists = 41423;
}  // namespace offer_text

using OfferParameterList = std::vector<boost::shared_ptr<CParameter>>;
using OfferGoalList = std::vector<boost::shared_ptr<CGoal>>;

/// A parameter is in the study when a study parameter equals it, or when a study parameter
/// that is not a group has the same feature name and the two host types pair the material
/// type 1209 with one of 1395 to 1400 (either way round).
bool IsParameterInStudy(const CParameter& candidate, const OfferParameterList& study);
/// A goal is in the study when a study goal has its identity.
bool IsGoalInStudy(const CGoal& candidate, const OfferGoalList& study);

/// What an offer ends in: a message (text id, 0 for none), parameters to add at once, or a
/// flyout over the candidates.
struct ParameterOffer {
  int messageId = 0;
  OfferParameterList candidates;
  /// Add the single candidate without a flyout.
  bool addDirectly = false;
  /// Pre-checked candidates (the host's marked ones), whether the tree starts collapsed and
  /// whether several may be chosen (not in goal optimisation).
  std::set<boost::shared_ptr<CParameter>> preChecked;
  bool collapsed = true;
  bool several = true;
};

/// Before any request: in goal optimisation with a parameter in the study every parameter offer
/// answers this message; 0 otherwise.
int ParameterOfferBlock(VaristadMode mode, const OfferParameterList& study);

/// CAD variables (cadVariables) or design-table entries read from the host: those the mode
/// admits and the study lacks. None: 32318 when CAD variables were all in the study already,
/// else 14091.
ParameterOffer OfferHostParameters(VaristadMode mode, const OfferParameterList& read,
                                   const OfferParameterList& study, bool cadVariables);

/// The host's selection: admitted parameters the study lacks; each one in the study already is
/// reported through alreadyInStudy (once per parameter).
OfferParameterList SelectedDimensionParameters(VaristadMode mode, const OfferParameterList& read,
                                               const OfferParameterList& study,
                                               const std::function<void(const CParameter&)>& alreadyInStudy);

/// The import of host parameters. Named: only parameters whose feature name is one of names;
/// one name and one candidate is added at once (in a calibration study a calibrated-type
/// candidate becomes constant first). Otherwise a flyout, the host's marked parameters
/// pre-checked when named, expanded when named.
ParameterOffer OfferImport(VaristadMode mode, const OfferParameterList& read,
                           const std::set<boost::shared_ptr<CParameter>>& marked, bool named,
                           const znq_shared_array<CZNQString>& names, const OfferParameterList& study);

/// Goals for the output tab (1) or the criteria tab (3).
struct GoalOffer {
  int messageId = 0;
  OfferGoalList candidates;
  bool several = true;
};

/// Before any request: the criteria tab with a target goal answers 41423; 0 otherwise.
int GoalOfferBlock(int tab, bool hasTargetGoal);
/// Output tab: the goals the study lacks; criteria tab: every goal read. None: 14091.
GoalOffer OfferGoals(int tab, const OfferGoalList& read, const OfferGoalList& study);

/// The runners: the block check, the host request (prefix "PSIN"), the reader, the decision.
/// A block or an empty offer gives its message; a failed request gives nothing and the reason.
ParameterOffer RequestHostParameterOffer(CHostDataReader& reader, HostDataContext& context, bool cadVariables,
                                         const OfferParameterList& study, HostRequestResult& request);
ParameterOffer RequestImportOffer(CHostDataReader& reader, HostDataContext& context, bool named,
                                  const znq_shared_array<CZNQString>& names, const OfferParameterList& study,
                                  HostRequestResult& request);
GoalOffer RequestGoalOffer(CHostDataReader& reader, HostDataContext& context, int tab,
                           const OfferGoalList& study, bool hasTargetGoal, HostRequestResult& request);
