// The add-parameter flyout: the candidates as a tree of host groups, features and parameters,
// the show-similar shortcut, and the two exclusion rules the host's parameter types impose.
#include <tuple>

#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/model/feature.h"
#include "study/model/param_value.h"
#include "study/model/parameter.h"

namespace {

constexpr int kAddParamStatusText = 238;
// Host parameter types the exclusion rules compare (the host's codes).
constexpr int kHostTypeAlone = 1209;
constexpr int kHostTypeRangeFirst = 1395;
constexpr int kHostTypeRangeLast = 1400;
constexpr int kHostTypeConstInCalibration = 504;

// Both ends count, so 1395 and 1400 themselves are in range.
bool AddParamInRange(int type) { return type >= kHostTypeRangeFirst && type <= kHostTypeRangeLast; }

/// Groups by their own order; an empty group before any other.
struct AddParamGroupLess {
  bool operator()(const boost::shared_ptr<CGroup>& a, const boost::shared_ptr<CGroup>& b) const {
    // The maps need a strict order: two empty groups compare as equal and an empty one precedes a
    // set one, so the dereference below does not see a null pointer.
    if (!a || !b) return !a && b;
    return *a < *b;
  }
};

/// Features by group, then name.
struct AddParamFeatureLess {
  bool operator()(const boost::shared_ptr<CFeature>& a, const boost::shared_ptr<CFeature>& b) const {
    if (!a || !b) return !a && b;
    AddParamGroupLess groups;
    // The group is compared both ways before the name counts. Two feature objects with equal group
    // and name are therefore one map key and share one tree node.
    if (groups(a->group, b->group)) return true;
    if (groups(b->group, a->group)) return false;
    return a->Name < b->Name;
  }
};

/// The key under which parameters count as similar: their new value, their feature's group,
/// their host type.
struct AddParamSimilarKey {
  boost::shared_ptr<CParamValue> value;
  boost::shared_ptr<CGroup> group;
  int type = 0;
};

// Orders by value, then group, then type. Two keys without a value fall through to the group
// comparison, and if just one lacks it, that alone decides, so IsLess is not called on a missing
// value.
struct AddParamSimilarLess {
  bool operator()(const AddParamSimilarKey& a, const AddParamSimilarKey& b) const {
    if (a.value && b.value) {
      if (a.value->IsLess(*b.value)) return true;
      if (b.value->IsLess(*a.value)) return false;
    } else if (a.value || b.value) {
      return !a.value;
    }
    AddParamGroupLess groups;
    if (groups(a.group, b.group)) return true;
    if (groups(b.group, a.group)) return false;
    return a.type < b.type;
  }
};

}  // namespace

CAddParamFlyoutDlg::CAddParamFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                       const std::vector<boost::shared_ptr<CParameter>>& candidates,
                                       const std::set<boost::shared_ptr<CParameter>>& preChecked, bool collapse,
                                       bool several)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneInput, false),
      m_controller(controller),
      m_several(several) {
  if (!m_controller) return;
  // The edit and the lock taken here are given back in the destructor, which tests the same
  // controller pointer, so the calls stay paired.
  m_controller->BeginFlyoutEdit();
  m_controller->LockAddParameter();
  m_controller->SetStatusText(FlyoutText(kAddParamStatusText).c_str());
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) {
    pane->AddParamSelector(m_selector, 0);
    pane->AddButton(flyout_ids::kShowSimilarButton, flyout_ids::kShowSimilarBitmap,
                    FlyoutText(flyout_ids::kShowSimilarButton).c_str(), 0);
    // Hidden until OnSelectionChanged meets a selected item with at least one similar partner.
    pane->ShowButton(flyout_ids::kShowSimilarButton, false);
    AddConnection(pane->ConnectButtonClicked(flyout_ids::kShowSimilarButton, [this] { OnShowSimilar(); }));
  }
  if (!m_selector) return;
  FillSelector(candidates, preChecked);
  if (collapse) m_selector->RestoreExpandState();
  // Connected after FillSelector, so the checks it sets for preChecked do not reach
  // OnCheckChanged, which in single mode would clear the other checks.
  AddConnection(m_selector->ConnectCheckChanged([this](std::uint32_t item) { OnCheckChanged(item); }));
  AddConnection(m_selector->ConnectSelectionChanged([this](std::uint32_t item) { OnSelectionChanged(item); }));
}

CAddParamFlyoutDlg::~CAddParamFlyoutDlg() {
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) pane->ShowButton(flyout_ids::kShowSimilarButton, false);
  if (!m_controller) return;
  m_controller->EndFlyoutEdit();
  m_controller->UnlockAddParameter();
  m_controller->OnRunFinished();
}

// Builds the tree in one pass: the group node, then the feature node, then the parameter beneath
// the deepest one found. m_items leads from a tree item back to its parameter, and m_similar from
// an item to the items with an equal key.
void CAddParamFlyoutDlg::FillSelector(const std::vector<boost::shared_ptr<CParameter>>& candidates,
                                      const std::set<boost::shared_ptr<CParameter>>& preChecked) {
  std::map<boost::shared_ptr<CGroup>, std::uint32_t, AddParamGroupLess> groups;
  std::map<boost::shared_ptr<CFeature>, std::uint32_t, AddParamFeatureLess> features;
  std::map<AddParamSimilarKey, std::set<std::uint32_t>, AddParamSimilarLess> similar;
  for (const auto& parameter : candidates) {
    if (!parameter) continue;
    const boost::shared_ptr<CFeature>& feature = parameter->Parent ? parameter->Parent : parameter->Feature;
    // Zero is the top level. A parameter with neither group nor feature stays there, and a group
    // with an empty name gets no node, so its features land there as well.
    std::uint32_t parent = 0;
    const boost::shared_ptr<CGroup> group = feature ? feature->group : nullptr;
    if (group) {
      const auto found = groups.find(group);
      if (found != groups.end()) {
        parent = found->second;
      } else if (!group->Name.IsEmpty()) {
        std::uint32_t id = 0;
        if (m_selector->AddItem(group->Name.c_str(), 0, id) != 0) return;
        groups.emplace(group, id);
        parent = id;
      }
    }
    if (feature) {
      const auto found = features.find(feature);
      if (found != features.end()) {
        parent = found->second;
      } else {
        std::uint32_t id = 0;
        if (m_selector->AddItem(feature->Name.c_str(), parent, id) != 0) return;
        features.emplace(feature, id);
        parent = id;
      }
    }
    std::uint32_t id = 0;
    if (m_selector->AddItem(parameter->Name.c_str(), parent, id) != 0) return;
    // Matched by shared ownership, not by name, so preChecked has to hold the same parameter
    // objects as candidates.
    if (preChecked.count(parameter)) m_selector->SetCheck(id, true);
    m_items[id] = parameter;
    AddParamSimilarKey key;
    key.value = parameter->NewValue();
    key.group = parameter->Feature ? parameter->Feature->group : nullptr;
    key.type = parameter->Type;
    similar[key].insert(id);
  }
  m_selector->RequestLayout();
  // A member's set includes the member itself. Items 4, 7 and 9 with one key all map to {4, 7, 9},
  // while an item without a partner maps to a set of one.
  for (const auto& [key, members] : similar)
    for (const std::uint32_t member : members) m_similar[member] = members;
}

bool CAddParamFlyoutDlg::IsChecked(std::uint32_t item) const {
  bool checked = false;
  return m_selector && m_selector->GetCheck(item, checked) == 0 && checked;
}

void CAddParamFlyoutDlg::OnCheckChanged(std::uint32_t item) {
  // A change of checks ends the state left by OnShowSimilar, so Apply then adds the parameters
  // without combining them.
  m_similarShown = false;
  if (m_several || !IsChecked(item)) return;
  for (const auto& [id, parameter] : m_items)
    if (id != item) m_selector->SetCheck(id, false);
}

void CAddParamFlyoutDlg::OnSelectionChanged(std::uint32_t item) {
  if (!m_selector) return;
  m_similarShown = false;
  const auto similar = m_similar.find(item);
  const bool showSimilar = m_controller->GetStudyMode() == modeWhatIf && similar != m_similar.end() &&
                           similar->second.size() >= 2;
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) pane->ShowButton(flyout_ids::kShowSimilarButton, showSimilar);
  const auto selected = m_items.find(item);
  if (selected != m_items.end() && IsChecked(item)) {
    const CParameter& chosen = *selected->second;
    const CZNQString featureName = chosen.Feature ? chosen.Feature->Name : CZNQString();
    for (const auto& [id, parameter] : m_items) {
      if (id == item) continue;
      const CZNQString otherFeature = parameter->Feature ? parameter->Feature->Name : CZNQString();
      if (otherFeature != featureName) continue;
      // The rule works in both directions within one feature name: selecting a checked parameter
      // of type 1209 unchecks those of types 1395 to 1400, and selecting a checked 1397 unchecks
      // the 1209.
      const bool excluded = (chosen.Type == kHostTypeAlone && AddParamInRange(parameter->Type)) ||
                            (AddParamInRange(chosen.Type) && parameter->Type == kHostTypeAlone);
      if (excluded) m_selector->SetCheck(id, false);
    }
  }
  // Kept for OnShowSimilar, whose button click brings no item of its own.
  m_current = item;
}

void CAddParamFlyoutDlg::OnShowSimilar() {
  // The sign is tested before the cast below, which would turn a negative value into a large item
  // id.
  if (!m_selector || m_current < 0) return;
  const auto similar = m_similar.find(static_cast<std::uint32_t>(m_current));
  if (similar == m_similar.end()) return;
  for (const std::uint32_t id : similar->second) m_selector->SetCheck(id, true);
  // Set after the loop, since a check-changed event raised by SetCheck would reset the flag in
  // OnCheckChanged.
  m_similarShown = true;
}

// Succeeds with one or more checked parameters, or with exactly one in single mode.
bool CAddParamFlyoutDlg::Apply(CZNQString&) {
  if (!m_selector) return false;
  std::vector<boost::shared_ptr<CParameter>> chosen;
  for (const auto& [id, parameter] : m_items) {
    if (!IsChecked(id)) continue;
    if (m_controller->GetStudyMode() == modeCalibration && parameter->Type == kHostTypeConstInCalibration)
      parameter->ChangeVariationKind(vtConst);
    chosen.push_back(parameter);
  }
  if (chosen.empty() || (!m_several && chosen.size() != 1)) return false;
  // Grouping reads the similar-shown flag, which adding may not change.
  const bool group = m_similarShown;
  m_controller->AddParameters(chosen);
  if (group) m_controller->CombineParameterSet(chosen);
  return true;
}
