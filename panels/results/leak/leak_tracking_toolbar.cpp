/*
 * Supplies the panel's texts and the toolbar's buttons, and decides when each command is enabled.
 * Command ids double as keys into the text table, so one lookup serves both messages and button
 * texts. The enabled state joins flags stored from outside with the host's window states, read
 * afresh on each query, so a window opening or closing needs no notification here.
 */
#include "panels/results/leak/leak_tracking_toolbar.h"

#include <map>

#include "panels/results/toolbar_text.h"
#include "platform/host/check_geometry.h"

namespace leak_tracking_panel {

std::wstring Text(int id) {
  static const std::map<int, const wchar_t*> texts{
      {232, L"Leak paths"},
      {707, L"The search was stopped before it ended."},
      {13101, L"Inner face"},
      {13102, L"Outer face"},
      {13103, L"Find"},
      {13104, L"No fluid borders the %s: pick a face the fluid touches."},
      {13105, L"No leak: the fluid at the two faces is not connected."},
      {13106, L"The model has no solid body to search."},
      {13603, L"Item"},
      {13605, L"Pick a face for each box, then Find."},
      {13606, L"Pick the inner face and the outer face."},
      {13607, L"Pick the outer face."},
      {13608, L"Pick the inner face."},
      {13609, L"Both faces picked: Find looks for a leak."},
      {13610, L"Leak found: choose a path to show it in the model."},
      {13611, L"Search finished."},
      {13604, L"Find\nFind a leak path between the two faces"},
      {5093, L"Stop\nStop the running search"},
      {5506, L"Lids\nClose the openings with lids"},
      {5507, L"Check\nCheck the geometry"},
  };
  // An unknown id yields an empty string, so callers need no check before using the result.
  const auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : std::wstring(found->second);
}

CLeakTrackingToolBar::CLeakTrackingToolBar() : CMVToolBarEx(7) {}

CLeakTrackingToolBar::~CLeakTrackingToolBar() = default;

void CLeakTrackingToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(kCmdFind, 0, L"IDB_A_FIND", nullptr);
    AddButton(kCmdStop, 0, L"IDB_DB_STOP", nullptr);
    InsertButton(-1, 1);
    AddButton(kCmdLids, 0, L"IDB_DB_LIDS", nullptr);
    AddButton(kCmdCheckGeometry, 0, L"IDB_DB_CHECK_GEOM", nullptr);
    // The product's pictures are outside the system: the buttons name themselves (by command:
    // a button's place can be mistaken for the separator's id).
    for (int id : {kCmdStop, kCmdLids, kCmdCheckGeometry}) SetButtonText(id, results_panel::ButtonLabel(*this, id).c_str());
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CLeakTrackingToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  // Find takes the bare word from 13103, since its own entry, 13604, holds two lines.
  SetButtonText(kCmdFind, Text(13103).c_str());
}

BOOL CLeakTrackingToolBar::GetButtonText(UINT id, mfc::CString& text) {
  // The lookup runs for any id, but its result is used just for the four commands below; the rest
  // go to the base class.
  const std::wstring own = Text(static_cast<int>(id));
  if (id == kCmdFind || id == kCmdStop || id == kCmdLids || id == kCmdCheckGeometry) {
    text = own.c_str();
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

bool CLeakTrackingToolBar::IsCommandEnabled(int id) const {
  // The stored flag comes first: window states can turn a command off, never on. With lids and
  // check geometry both stored on and just the check-geometry window visible, lids stays enabled
  // and check geometry does not.
  if (!states_.IsCommandEnabled(id)) return false;
  if (id == kCmdLids) return !ZNQ_UI::IsAnyPMWindowVisible();
  if (id == kCmdCheckGeometry) return !ZNQ_UI::IsAnyPMWindowVisible() && !ZNQ_UI::IsCheckGeometryWindowVisible();
  return true;
}

void CLeakTrackingToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (ui) ui->Enable(IsCommandEnabled(static_cast<int>(ui->m_nID)));
}

}  // namespace leak_tracking_panel
