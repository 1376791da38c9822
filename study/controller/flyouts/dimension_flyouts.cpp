// The add-dimension flyout, which follows the host's selection, and the design-table flyout.
#include "study/controller/flyouts/flyout_connection.h"
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/model/parameter.h"

namespace {
constexpr int kAddDimensionStatusText = 238;
}

// ---------------------------------------------------------------------------------------------
// Dimensions of the host's selection

CAddDimensionFlyoutDlg::CAddDimensionFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title, bool several)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneInput, false),
      m_controller(controller),
      m_several(several) {
  if (!m_controller) return;
  m_controller->BeginFlyoutEdit();
  m_controller->LockAddDimension();
  m_controller->SetStatusText(FlyoutText(kAddDimensionStatusText).c_str());
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) {
    pane->SetBackgroundColor(1);
    if (pane->AddSelectionBox(m_box, 1) != 0 || !m_box) {
      // Without a box the constructor stops before connecting to the host, and the other methods
      // return on the empty m_box; the destructor still ends the edit begun above.
      m_box.reset();
      return;
    }
    m_box->Activate(false);
    AddConnection(m_box->ConnectItemsRemoved([this] { OnItemsChanged(); }));
  }
  AddConnection(MakeFlyoutConnection(m_controller->ConnectHostSelectionChanged([this] { OnHostSelectionChanged(); })));
  // Takes in dimensions that were already selected before the flyout opened, for which no change
  // event would arrive.
  OnHostSelectionChanged();
}

CAddDimensionFlyoutDlg::~CAddDimensionFlyoutDlg() {
  if (!m_controller) return;
  m_controller->EndFlyoutEdit();
  m_controller->UnlockAddDimension();
  m_controller->OnRunFinished();
}

// Adds the selected dimensions that are not listed yet, compared by IsEqual rather than by
// pointer. In single mode the first new one replaces the listed one: with A listed and A and B
// selected, A is skipped, B takes its place and the loop ends.
void CAddDimensionFlyoutDlg::OnHostSelectionChanged() {
  if (!m_box) return;
  std::vector<boost::shared_ptr<CParameter>> candidates;
  m_controller->GetSelectedDimensionParameters(candidates);
  for (const auto& candidate : candidates) {
    if (!candidate) continue;
    bool listed = false;
    for (const auto& [id, parameter] : m_entries) listed = listed || parameter->IsEqual(*candidate);
    if (listed) continue;
    if (!m_several && !m_entries.empty()) {
      m_box->ResetContent();
      m_entries.clear();
    }
    int id = 0;
    if (m_box->AddItem(candidate->Name.c_str(), &id) != 0) return;
    m_entries[id] = candidate;
    if (!m_several) return;
  }
}

// Drops the entries whose ids the box no longer holds. Without this a removed dimension would
// still count as listed, and selecting it again in the host would not bring it back.
void CAddDimensionFlyoutDlg::OnItemsChanged() {
  if (!m_box) return;
  znq_shared_array<int> ids;
  if (m_box->GetItems(ids) != 0) return;
  std::map<int, boost::shared_ptr<CParameter>> kept;
  for (const int id : ids) {
    const auto found = m_entries.find(id);
    if (found != m_entries.end()) kept.insert(*found);
  }
  m_entries.swap(kept);
}

bool CAddDimensionFlyoutDlg::Apply(CZNQString&) {
  if (!m_box) return false;
  znq_shared_array<int> ids;
  if (m_box->GetItems(ids) != 0) return false;
  std::vector<boost::shared_ptr<CParameter>> chosen;
  // The ids come from the box, so the parameters are added in the order it returns them, and ids
  // without an entry are passed over.
  for (const int id : ids) {
    const auto found = m_entries.find(id);
    if (found != m_entries.end()) chosen.push_back(found->second);
  }
  if (chosen.empty() || (!m_several && chosen.size() != 1)) return false;
  m_controller->AddParameters(chosen);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Design-table parameters

CAddDesignTableParamFlyoutDlg::CAddDesignTableParamFlyoutDlg(CParametricStudyDlg* controller, const wchar_t* title,
                                                             const std::vector<boost::shared_ptr<CParameter>>& candidates,
                                                             bool several)
    : CFlyoutDlg(controller ? &controller->GetFlyoutHost() : nullptr, title, paneInput, false),
      m_controller(controller),
      m_several(several) {
  if (!m_controller) return;
  // The edit and the lock begun here are ended in the destructor.
  m_controller->BeginFlyoutEdit();
  m_controller->LockAddDesignTableParameter();
  m_controller->SetStatusText(FlyoutText(kAddDimensionStatusText).c_str());
  // The result is not looked at; an empty m_selector tells that there is no tree to fill.
  if (IZNQParametricStudyFlyout* pane = GetFlyout()) pane->AddParamSelector(m_selector, 1);
  if (!m_selector) return;
  for (const auto& candidate : candidates) {
    std::uint32_t id = 0;
    // The list is flat, with its items at the top level. An empty or refused candidate is passed
    // over and the rest are still added, unlike FillSelector in the add-parameter flyout, which
    // stops at a refusal.
    if (candidate && m_selector->AddItem(candidate->Name.c_str(), 0, id) == 0) m_entries[id] = candidate;
  }
  m_selector->RequestLayout();
  AddConnection(m_selector->ConnectCheckChanged([this](std::uint32_t item) { OnCheckChanged(item); }));
}

CAddDesignTableParamFlyoutDlg::~CAddDesignTableParamFlyoutDlg() {
  if (!m_controller) return;
  m_controller->EndFlyoutEdit();
  m_controller->UnlockAddDesignTableParameter();
  m_controller->OnRunFinished();
}

// In single mode checking one item clears the others; an uncheck event returns early, so it does
// not disturb the remaining items.
void CAddDesignTableParamFlyoutDlg::OnCheckChanged(std::uint32_t item) {
  if (!m_selector || m_several) return;
  bool checked = false;
  if (m_selector->GetCheck(item, checked) != 0 || !checked) return;
  for (const auto& [id, parameter] : m_entries)
    if (id != item) m_selector->SetCheck(id, false);
}

bool CAddDesignTableParamFlyoutDlg::Apply(CZNQString&) {
  if (!m_selector) return false;
  std::vector<boost::shared_ptr<CParameter>> chosen;
  for (const auto& [id, parameter] : m_entries) {
    bool checked = false;
    if (m_selector->GetCheck(id, checked) == 0 && checked) chosen.push_back(parameter);
  }
  // Several checks in single mode are refused rather than cut down to one.
  if (chosen.empty() || (!m_several && chosen.size() != 1)) return false;
  m_controller->AddParameters(chosen);
  return true;
}
