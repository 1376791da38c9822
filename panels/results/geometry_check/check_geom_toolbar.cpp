/*
 * Builds a toolbar's command buttons, supplies their captions from one id-to-text table, and
 * decides whether each command may be used now. SetCommandEnabled only records a flag;
 * IsCommandEnabled combines that flag with the presence of a companion and with the host windows
 * open at that moment. UpdateCommandUI passes the answer on, so a window opening or closing
 * changes the next update without any new flag.
 */
#include "panels/results/geometry_check/check_geom_toolbar.h"

#include <map>

#include "panels/results/toolbar_text.h"

namespace check_geometry_panel {

std::wstring Text(int id) {
  // Built once, on the first call. Command entries hold two lines: the short name before the line
  // break is what the button shows.
  static const std::map<int, const wchar_t*> texts{
      {213, L"started"},
      {229, L"Checking:"},
      {230, L"Check finished"},
      {233, L"Writing the results"},
      {722, L"Item"},
      {723, L"OK"},
      {726, L"Check"},
      {727, L"solids and fluid volumes"},
      {728, L"solids"},
      {5503, L"Select a row to show it in the model"},
      {11030, L"Show"},
      {31193, L"All items"},
      {31194, L"Solid bodies"},
      {31195, L"Openings"},
      {31196, L"Message"},
      {31197, L"Findings"},
      {31199, L"Report"},
      {31202, L"Geometry check"},
      {31208, L"Group"},
      {5061, L"OK\nAccept the check's results"},
      {5093, L"Stop\nStop the running check"},
      {5507, L"Check\nCheck the geometry"},
      {5506, L"Lids\nClose the openings with lids"},
      {13614, L"Leaks\nFind where the fluid leaks out"},
  };
  const auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : std::wstring(found->second);
}

CCheckGeomResultsToolBar::CCheckGeomResultsToolBar(boost::shared_ptr<IZNQUnknown> companion,
                                                   boost::shared_ptr<IZNQUICheckGeomResults> results)
    : CMVToolBarEx(35), companion_(std::move(companion)), results_(std::move(results)) {}

CCheckGeomResultsToolBar::~CCheckGeomResultsToolBar() = default;

void CCheckGeomResultsToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(kCmdAccept, 0, L"IDB_DB_OK", nullptr);
    AddButton(kCmdStop, 0, L"IDB_DB_STOP", nullptr);
    InsertButton(-1, 1);
    AddButton(kCmdCheckGeometry, 0, L"IDB_DB_CHECK_GEOM", nullptr);
    AddButton(kCmdLids, 0, L"IDB_DB_LIDS", nullptr);
    AddButton(kCmdLeakTracking, 0, L"IDB_DB_LEAK_TRACKING", nullptr);
    // Each button names itself beside its picture, set by command id: a button's place is no
    // command, and the separator takes a place of its own.
    for (int id : {kCmdStop, kCmdCheckGeometry, kCmdLids, kCmdLeakTracking})
      SetButtonText(id, results_panel::ButtonLabel(*this, id).c_str());
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CCheckGeomResultsToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  // InitButtons leaves OK out of its caption loop; entry 723 is the bare word, whereas 5061
  // carries a second line.
  SetButtonText(kCmdAccept, Text(723).c_str());
}

BOOL CCheckGeomResultsToolBar::GetButtonText(UINT id, mfc::CString& text) {
  const std::wstring own = Text(static_cast<int>(id));
  // The ids are listed because a non-empty lookup proves nothing: 5503 is both kCmdPin and a row
  // hint in the table, so pin must go to the base class.
  if (id == kCmdAccept || id == kCmdStop || id == kCmdCheckGeometry || id == kCmdLids || id == kCmdLeakTracking) {
    text = own.c_str();
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CCheckGeomResultsToolBar::SetCommandEnabled(int id, bool enabled) { states_[id] = enabled; }

bool CCheckGeomResultsToolBar::IsCommandEnabled(int id) {
  if (companion_ && (id == kCmdAccept || id == kCmdLeakTracking)) {
    const auto found = states_.find(id);
    // No flag yet means enabled, whatever windows are open.
    if (found == states_.end()) return true;
    if (!found->second) return false;
    return id == kCmdLeakTracking ? !ZNQ_UI::IsLeakTrackingWindowVisible() : !ZNQ_UI::IsAnyPMWindowVisible();
  }
  // Here a missing flag counts as disabled: operator[] inserts false, so both commands stay off
  // until SetCommandEnabled turns them on.
  if (id == kCmdLids || id == kCmdCheckGeometry) return states_[id] && !ZNQ_UI::IsAnyPMWindowVisible();
  // Without a companion, OK and leak tracking also end here, so OK flagged true stays enabled
  // while a PM window is visible.
  const auto found = states_.find(id);
  return found == states_.end() || found->second;
}

void CCheckGeomResultsToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui) ui->Enable(IsCommandEnabled(static_cast<int>(ui->m_nID)));
}

}  // namespace check_geometry_panel
