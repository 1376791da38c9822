/*
 * Finds toolbar buttons by their command id and reads or changes their text and visibility, mostly
 * by messages to the bar's window. HideButton, IsButtonHidden and ButtonCommands test for that
 * window first, so before it exists they do nothing, answer false or return an empty list.
 */
#include "panels/results/toolbar_text.h"

#include "panels/host/mv_toolbar.h"
#include "panels/results/results_help.h"

namespace results_panel {

std::wstring ButtonLabel(CMVToolBarEx& bar, int command) {
  mfc::CString tip;
  std::wstring text;
  if (bar.GetButtonText(static_cast<UINT>(command), tip)) text = tip.GetString();
  // A tip "Stop\nEnds the run" gives "Stop"; one that starts with the line break is cut to
  // nothing, so the id's digits are returned.
  if (const auto end = text.find(L'\n'); end != std::wstring::npos) text.resize(end);
  return text.empty() ? std::to_wstring(command) : text;
}

void ShowButtonText(CMVToolBarEx& bar, int command, const std::wstring& text) {
  if (!bar.m_hWnd) return;
  const int index = bar.CommandToIndex(static_cast<UINT>(command));
  if (index >= 0) bar.SetButtonText(index, text.c_str());
}

void HideButton(CMVToolBarEx& bar, int command, bool hide) {
  if (bar.m_hWnd) bar.SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(command), hide ? TRUE : FALSE);
}

bool IsButtonHidden(CMVToolBarEx& bar, int command) {
  return bar.m_hWnd && bar.SendMessage(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(command)) != 0;
}

std::vector<int> ButtonCommands(CMVToolBarEx& bar, bool hidden) {
  std::vector<int> out;
  if (!bar.m_hWnd) return out;
  const int count = static_cast<int>(bar.SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    // The struct starts uninitialised, so its fields may be read only after the message succeeds.
    if (!bar.SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b))) continue;
    if (b.fsStyle & BTNS_SEP) continue;
    if (!hidden && (b.fsState & TBSTATE_HIDDEN)) continue;
    out.push_back(b.idCommand);
  }
  return out;
}

}  // namespace results_panel
