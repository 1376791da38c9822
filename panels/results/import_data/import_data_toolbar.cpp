/*
 * Fills the panel's command bar and turns flags held here into button states. Outside code sets
 * the running flag and the per-command states, and UpdateCommandUI reads them on each update
 * request. A click on a kind's button goes another way: WindowProc flips that kind's inclusion
 * flag and has the frame update its column widths, and the next update shows the new flag.
 */
#include "panels/results/import_data/import_data_toolbar.h"

#include <map>

#include "panels/results/import_data/import_data_frame.h"
#include "panels/results/toolbar_text.h"
#include "platform/comctl/comctl_views.h"

namespace import_data_panel {

std::wstring Text(int id) {
  // Built once, on the first call, and only read afterwards. In entries with a line break, a short
  // name comes before it and a longer description after it.
  static const std::map<int, const wchar_t*> texts{
      {127, L"Value"},
      {397, L"Component"},
      {428, L"PCB"},
      {12104, L"Material"},
      {31200, L"Close\nClose the panel"},
      {32500, L"Import"},
      {32501, L"Find"},
      {32502, L"All"},
      {32503, L"Volume source"},
      {32504, L"Messages"},
      {32506, L"Property"},
      {32509, L"Searching the model for data..."},
      {32510, L"Search stopped"},
      {32511, L"No data found in the model"},
      {32512, L"Select a cell with data to see it here"},
      {32515, L"Search finished"},
      {32516, L"Importing the checked data..."},
      {32517, L"Import finished"},
      {32518, L"Import stopped"},
      {41018, L"The model holds no data to import"},
      {41019, L"A material and a PCB definition cannot both be imported for one component."},
      {41053, L"Details"},
      {41054, L"The value cannot be read"},
      {41056, L"Import this data"},
      {kCmdImport, L"Import\nImport the checked data into the project"},
      {kCmdFind, L"Find\nSearch the model for data again"},
      {kCmdStop, L"Stop\nStop the search or the import"},
      {kCmdMaterial, L"Materials\nShow or hide the materials"},
      {kCmdSource, L"Sources\nShow or hide the volume sources"},
      {kCmdPcb, L"PCB\nShow or hide the PCB definitions"},
  };
  const auto found = texts.find(id);
  return found == texts.end() ? std::wstring() : std::wstring(found->second);
}

// The frame is borrowed: the destructor drops the host reference but never deletes the frame.
// threeKinds_ is settled here once, while InitButtons asks the host again.
CImportDataFromModelToolBar::CImportDataFromModelToolBar(const boost::shared_ptr<IZNQUIImportDataFromModel>& host,
                                                         CImportDataFromModelFrame* frame)
    : CMVToolBarEx(7), host_(host), frame_(frame) {
  znq_shared_array<int> kinds;
  if (host_) host_->GetKinds(kinds);
  threeKinds_ = kinds.size() == 3;
}

CImportDataFromModelToolBar::~CImportDataFromModelToolBar() {
  host_.reset();
  states_.clear();
  inclusion_.clear();
}

int CImportDataFromModelToolBar::KindToCommand(int kind) {
  switch (kind) {
    case 0: return kCmdMaterial;
    case 1: return kCmdSource;
    case 2: return kCmdPcb;
    default: return 0;
  }
}

// Zero is also the answer for any unrelated id: kCmdImport gives 0, the same as kCmdMaterial.
// Callers must first check that the id is a kind's command, as UpdateCommandUI does.
int CImportDataFromModelToolBar::CommandToKind(int id) {
  if (id == kCmdSource) return 1;
  if (id == kCmdPcb) return 2;
  return 0;
}

void CImportDataFromModelToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(kCmdImport, 0, L"IDB_DB_ACTIVE_PROJECT", L"IDB_A_ICON_APPLY");
    SetButtonText(kCmdImport, Text(32500).c_str());
    AddButton(kCmdFind, 0, L"IDB_DB_DISP_GEOMETRY", L"IDB_A_ICON_APPLY");
    SetButtonText(kCmdFind, Text(32501).c_str());
    AddButton(kCmdStop, 0, L"IDB_DB_STOP", nullptr);
    znq_shared_array<int> kinds;
    if (host_) host_->GetKinds(kinds);
    if (kinds.size() == 3) {
      InsertButton(-1, 1);
      AddButton(kCmdMaterial, 0, L"IDB_DB_MAT_COND", nullptr);
      AddButton(kCmdSource, 0, L"IDB_DB_VOLSOURCE", nullptr);
      AddButton(kCmdPcb, 0, L"IDB_DB_PCB", nullptr);
    }
    // The product's pictures are outside the system: the picture-only buttons name themselves.
    for (int id : {kCmdStop, kCmdMaterial, kCmdSource, kCmdPcb})
      if (CommandToIndex(static_cast<UINT>(id)) >= 0)
        results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CImportDataFromModelToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  SetButtonText(kCmdImport, Text(32500).c_str());
  SetButtonText(kCmdFind, Text(32501).c_str());
}

BOOL CImportDataFromModelToolBar::GetButtonText(UINT id, mfc::CString& text) {
  if (id == 5091) {
    text = Text(31200).c_str();
    return TRUE;
  }
  const std::wstring own = Text(static_cast<int>(id));
  // Both tests must pass, or the base class answers: 41053 has a text but lies outside the range,
  // while 41020 lies inside it but has no text.
  if (!own.empty() && id >= 41013 && id <= 41021) {
    text = own.c_str();
    return TRUE;
  }
  return CMVToolBarEx::GetButtonText(id, text);
}

void CImportDataFromModelToolBar::UpdateKindCheck(mfc::CCmdUI* ui) {
  const int kind = CommandToKind(static_cast<int>(ui->m_nID));
  // Included adds a missing kind as excluded, so after the first update HasInclusion is true for
  // it.
  if (Included(kind)) {
    ui->SetCheck(1);
    return;
  }
  // An excluded kind's button must not stay pressed from the click that toggled it.
  const int index = m_hWnd ? CommandToIndex(ui->m_nID) : -1;
  if (index >= 0) {
    const auto state = static_cast<BYTE>(SendMessage(TB_GETSTATE, ui->m_nID, 0));
    // Only the pressed bit is cleared: a state of 0x06, enabled and pressed, becomes 0x04.
    SendMessage(TB_SETSTATE, ui->m_nID, static_cast<LPARAM>(state & ~TBSTATE_PRESSED));
  }
}

void CImportDataFromModelToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const int id = static_cast<int>(ui->m_nID);
  // A run overrides everything below: only Stop is enabled, and stored states and check marks wait
  // until it ends.
  if (running_) {
    ui->Enable(id == kCmdStop ? TRUE : FALSE);
    return;
  }
  if (const auto found = states_.find(id); found != states_.end()) ui->Enable(found->second != 0 ? TRUE : FALSE);
  // These two lines come after the stored state so that they win over it: when idle, Stop is off
  // and Find is on whatever SetCommandState recorded.
  if (id == kCmdStop) ui->Enable(FALSE);
  if (id == kCmdFind) ui->Enable(TRUE);
  if (id == kCmdMaterial || id == kCmdSource || id == kCmdPcb) UpdateKindCheck(ui);
}

LRESULT CImportDataFromModelToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONUP && m_hWnd && ::IsWindowVisible(m_hWnd)) {
    // The casts to short keep the sign: with the mouse captured, a release left of the bar can
    // arrive as 0xFFFF, which must read as -1, not 65535.
    POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    const int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)));
    // TB_HITTEST gives a negative result off the buttons or on a separator. Dropping it here also
    // keeps it from matching the negative index of a kind button that is not on the bar.
    if (index >= 0) {
      for (int kind = 0; kind < 3; ++kind) {
        if (CommandToIndex(static_cast<UINT>(KindToCommand(kind))) != index) continue;
        Included(kind) = !Included(kind);
        if (frame_) frame_->UpdateColumnWidths();
      }
    }
  }
  // The base still gets the message after a toggle, so normal button handling goes on with the
  // flag already flipped.
  return CMVToolBarEx::WindowProc(msg, wp, lp);
}

}  // namespace import_data_panel
