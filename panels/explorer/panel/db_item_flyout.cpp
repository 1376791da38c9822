/*
 * Runs a child dialog with a tree and a combo, and turns their selection messages into calls of
 * two replaceable handlers. MaterialSelector owns the dialog, creates its window from a template
 * built in memory, and passes size changes on to it. The handlers are looked up when a message
 * arrives, so they can be set or replaced after the window exists. SetRect has no effect until
 * Create has succeeded.
 */
#include "panels/explorer/panel/db_item_flyout.h"

#include "panels/host/window_text.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/comctl/comctl_views.h"

namespace ComponentExplorer::Flyout {

namespace tpl = ParametricStudy::Flyout::templates;

CMaterialSelectorDlg::CMaterialSelectorDlg(MaterialSelector& owner) : ControlDialog(owner) {
  onCommand = [this](int id, int code) {
    if (id != kCombo || code != CBN_SELCHANGE) return false;
    // Passes -1 when nothing is selected.
    if (comboSelection) comboSelection(static_cast<int>(::SendMessageW(Combo(), CB_GETCURSEL, 0, 0)));
    return true;
  };
  onNotify = [this](NMHDR* header, LRESULT*) {
    if (!header || static_cast<int>(header->idFrom) != kTree || header->code != TVN_SELCHANGED) return false;
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
    if (treeSelection) treeSelection(reinterpret_cast<std::intptr_t>(change->itemNew.hItem));
    return true;
  };
}

CMaterialSelectorDlg::~CMaterialSelectorDlg() {
  // Done while the members still exist, because messages sent during destruction can still reach
  // the handlers.
  if (m_hWnd) DestroyWindow();
  treeSelection = nullptr;
  comboSelection = nullptr;
}

BOOL CMaterialSelectorDlg::OnInitDialog() {
  const BOOL result = ControlDialog::OnInitDialog();
  // The controls use the font without owning it, so it is a member and lives as long as the
  // dialog.
  if (CreateSystemUIFont(m_font)) {
    const auto font = reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font));
    ::SendMessageW(Tree(), WM_SETFONT, font, TRUE);
    ::SendMessageW(Combo(), WM_SETFONT, font, TRUE);
  }
  ShowWindow(SW_SHOW);
  return result;
}

void CMaterialSelectorDlg::Layout() {
  if (!m_hWnd) return;
  RECT c{};
  GetClientRect(&c);
  RECT combo{};
  ::GetWindowRect(Combo(), &combo);
  // Screen coordinates, of which only the difference is used. In a client area 150 high with a
  // combo of 24, the tree runs from 5 to 116 and the combo from 121 to 145.
  const int h = combo.bottom - combo.top;
  const int w = c.right - c.left;
  ::SendMessageW(Combo(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(w), 0);
  ::MoveWindow(Tree(), c.left, c.top + 5, w, c.bottom - c.top - h - 15, TRUE);
  ::MoveWindow(Combo(), c.left, c.bottom - h - 5, w, h, TRUE);
}

MaterialSelector::MaterialSelector() : m_dialog(*this) {}

MaterialSelector::~MaterialSelector() {
  if (m_dialog.m_hWnd) m_dialog.DestroyWindow();
}

bool MaterialSelector::Create(ParametricStudy::Flyout::Content* parent) {
  auto t = tpl::Child({
      tpl::Item(CMaterialSelectorDlg::kTree, WC_TREEVIEWW, L"",
                TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER),
      tpl::Item(CMaterialSelectorDlg::kCombo, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP),
  });
  // On failure m_parent stays unset and the base class is not called.
  if (!m_dialog.Make(t, parent)) return false;
  m_parent = parent;
  return Control::Create(parent);
}

void MaterialSelector::SetRect(const RECT& r) {
  if (!m_dialog.m_hWnd) return;
  // The margins take 14 off the width and 12 off the height, so the 162 from GetHeight leave 150
  // for the dialog. Layout comes second because it reads the new client area.
  m_dialog.MoveWindow(r.left + 7, r.top + 6, r.right - r.left - 14, r.bottom - r.top - 12);
  m_dialog.Layout();
}

}  // namespace ComponentExplorer::Flyout
