/*
 * Builds and runs the toolbar of a node panel from a layout: a name box, command buttons and a
 * drop-down for choosing the result node. InitButtons makes the name box, and RebuildButtons lays
 * the buttons out after it, so the box has to exist first for the numbering button to appear. Node
 * names and the result node come through the callbacks of model_, which are tested before use
 * because they may be unset. A result node travels as the command id kResultNodeBase plus its
 * index. Check states are kept in toggles_, apart from the buttons, and so outlast a rebuild.
 */
#include "panels/rom/node_toolbars.h"

#include "common/services/product_settings.h"
#include "panels/host/hooks.h"
#include "panels/host/tabrix_frame.h"
#include "panels/rom/rom_strings.h"
#include "platform/host/menu_handler.h"

namespace rom_panels {

NodeToolbarLayout NetworkToolbarLayout() {
  return NodeToolbarLayout{
      47580, 47581, {{5722, L"IDB_A_ADD_NA_NODE"}, {5723, L"IDB_DB_REMOVE"}},
      {{15105, L"IDB_A_IMPORT_FROM_Q5LAR"}, {15082, L"IDB_DB_EXCEL"}}, false};
}

NodeToolbarLayout PDoFToolbarLayout() {
  return NodeToolbarLayout{
      51477, 51478, {{51488, L"IDB_A_PDOF_ROM"}},
      {{61252, L"IDB_A_CAPACITANCE"}, {61253, L"IDB_A_TEMPERATURE"}}, true};
}

CNodeModelToolbar::CNodeModelToolbar(NodeToolbarLayout layout, bool withOk)
    : CMVToolBarEx(withOk ? 15 : 7), layout_(std::move(layout)) {
  // Without toggles the map stays empty, and the buttons after the result node act as plain
  // commands in RebuildButtons, UpdateCommandUI and ToggleCheck.
  if (layout_.toggles)
    for (const auto& [id, bitmap] : layout_.afterResultButtons) toggles_[id] = false;
}

CNodeModelToolbar::~CNodeModelToolbar() {
  // The registrations were made for the name box's window, so they go before that window is
  // destroyed.
  keyboardRegistrations_.clear();
  if (nameBox_.m_hWnd && ::IsWindow(nameBox_.m_hWnd)) nameBox_.DestroyWindow();
}

BOOL CNodeModelToolbar::GetButtonText(UINT id, mfc::CString& text) {
  const int count = model_.nodeNames ? static_cast<int>(model_.nodeNames().size()) : 0;
  const int c = static_cast<int>(id);
  if (c >= kResultNodeBase && c <= kResultNodeBase + count) {
    // One common text for every result node; the node's name is put on the button itself by
    // RebuildButtons.
    text = RomText(5717).c_str();
    return TRUE;
  }
  if (c == layout_.nameFieldId) {
    text = RomText(c).c_str();
    return TRUE;
  }
  for (const auto& group : {layout_.panelButtons, layout_.afterResultButtons})
    for (const auto& [button, bitmap] : group)
      if (button == c) {
        text = RomText(c).c_str();
        return TRUE;
      }
  if (c == kNumberingCommand) {
    text = RomText(c).c_str();
    return TRUE;
  }
  // Ids that neither the layout nor this class knows are left to the base toolbar.
  return CMVToolBarEx::GetButtonText(id, text);
}

bool CNodeModelToolbar::OwnsWindow(const HWND& window) {
  if (window && window == nameBox_.m_hWnd) return true;
  return CMVToolBarEx::OwnsWindow(window);
}

void CNodeModelToolbar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  // The present style is read and added to, so that the bits set by the base class stay. With
  // mixed buttons only those marked BTNS_SHOWTEXT carry their text beside the picture.
  SendMessage(TB_SETEXTENDEDSTYLE, 0,
              SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
}

void CNodeModelToolbar::InitButtons(const bool& withSystemButtons) {
  // The name box is made only once, and only while the owner has a host feature open.
  if (withSystemButtons && owner && owner->OpenHostFeature() && !nameBox_.m_hWnd) {
    const int width = services::ScaleForDpi(220);
    // Keeps the buttons clear of the name box. At 100% scaling the box runs from 10 to 230 and the
    // first button starts at 234.
    SendMessage(TB_SETINDENT, width + 14);
    RECT r{10, 2, width + 10, 22};
    if (nameBox_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, this,
                        static_cast<UINT>(layout_.nameFieldId))) {
      nameBox_.SetFont(GetFont());
      if (auto* registration = tabrix::RegisterKeyboardInputWindow(nameBox_.m_hWnd))
        keyboardRegistrations_.emplace_back(registration, [](void* p) {
          delete static_cast<tabrix::KeyboardInputRegistration*>(p);
        });
    }
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CNodeModelToolbar::AddTextButton(int id, const wchar_t* bitmap, BYTE style) {
  AddButton(id, style | BTNS_SHOWTEXT, bitmap, nullptr);
  // The text is set by position, so the button has to be added before its index can be asked for.
  const int index = CommandToIndex(static_cast<UINT>(id));
  std::wstring text = RomText(id);
  if (index >= 0) SetButtonText(index, text.c_str());
}

void CNodeModelToolbar::RebuildButtons() {
  // From the last to the first, since deleting a button shifts the ones after it.
  for (int i = static_cast<int>(SendMessage(TB_BUTTONCOUNT)) - 1; i >= 0; --i) SendMessage(TB_DELETEBUTTON, i);
  if (nameBox_.m_hWnd) {
    AddTextButton(kNumberingCommand, L"IDB_PM_NUMBERBMP");
    // Style 1 is BTNS_SEP, a separator; ButtonIds leaves these out.
    AddButton(-1, 1, nullptr, nullptr);
  }
  for (const auto& [id, bitmap] : layout_.panelButtons) AddTextButton(id, bitmap);
  const std::vector<std::wstring> names = model_.nodeNames ? model_.nodeNames() : std::vector<std::wstring>();
  const int current = model_.resultNode ? model_.resultNode() : -1;
  // No drop-down when there is no result node (-1) or when its index lies beyond the present
  // names.
  if (current >= 0 && current < static_cast<int>(names.size())) {
    AddButton(-1, 1, nullptr, nullptr);
    const int id = kResultNodeBase + current;
    AddButton(id, BTNS_WHOLEDROPDOWN | BTNS_SHOWTEXT, L"IDB_A_TEMPERATURE_RESULTS", nullptr);
    if (const int index = CommandToIndex(static_cast<UINT>(id)); index >= 0)
      SetButtonText(index, names[static_cast<std::size_t>(current)].c_str());
  }
  AddButton(-1, 1, nullptr, nullptr);
  for (const auto& [id, bitmap] : layout_.afterResultButtons) AddTextButton(id, bitmap, toggles_.count(id) ? BTNS_CHECK : 0);
  // The buttons are new and start unchecked, so the kept states are sent to them again.
  for (const auto& [id, state] : toggles_) SendMessage(TB_CHECKBUTTON, id, state ? TRUE : FALSE);
  // The width of the bar may have changed with its buttons and texts, so the owner lays its
  // children out again.
  if (owner && owner->m_hWnd) owner->LayoutChildren(false);
}

std::vector<int> CNodeModelToolbar::ButtonIds() const {
  std::vector<int> ids;
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    if (SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)) && !(b.fsStyle & BTNS_SEP)) ids.push_back(b.idCommand);
  }
  return ids;
}

void CNodeModelToolbar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const int id = static_cast<int>(ui->m_nID);
  const int count = model_.nodeNames ? static_cast<int>(model_.nodeNames().size()) : 0;
  // The bar being updated, when the update comes from a toolbar.
  auto* bar = ui->m_pMenu ? nullptr : dynamic_cast<mfc::CToolBar*>(ui->m_pOther);
  if (id >= kResultNodeBase && id <= kResultNodeBase + count) {
    // Toolbar buttons show the result node's check. The result-node menu's items get it again
    // too: the owner's update of the menu it tracks clears every check, mark of the result
    // node included.
    if (bar || ui->m_pMenu) ui->SetCheck(model_.resultNode && id - kResultNodeBase == model_.resultNode() ? 1 : 0);
    return;
  }
  if (const auto it = toggles_.find(id); it != toggles_.end()) {
    if (it->second) {
      ui->SetCheck(1);
    } else if (bar) {
      // The check stays as the owner left it; only the pressed look goes.
      const LRESULT state = bar->SendMessage(TB_GETSTATE, static_cast<WPARAM>(id));
      // TB_GETSTATE answers -1 when the bar has no button with this id.
      if (state != -1)
        bar->SendMessage(TB_SETSTATE, static_cast<WPARAM>(id),
                         MAKELONG(static_cast<BYTE>(state) & static_cast<BYTE>(~TBSTATE_PRESSED), 0));
    }
  }
}

void CNodeModelToolbar::OnDropDown(NMTOOLBARW& notify) {
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  const std::vector<std::wstring> names = model_.nodeNames ? model_.nodeNames() : std::vector<std::wstring>();
  const int current = model_.resultNode ? model_.resultNode() : -1;
  // Item i gets the id kResultNodeBase + i, which is turned back below: choosing the third name
  // returns kResultNodeBase + 2 and sets node 2.
  for (std::size_t i = 0; i < names.size(); ++i)
    menu->AddItem(names[i].c_str(), L"IDB_A_TEMPERATURE_RESULTS", static_cast<UINT>(kResultNodeBase + i),
                  static_cast<int>(i) == current, true, false);
  POINT at{notify.rcButton.left, notify.rcButton.bottom};
  ::ClientToScreen(m_hWnd, &at);
  const UINT chosen = menu->Track(::GetParent(m_hWnd), true, at.x, at.y);
  // Zero means that nothing was chosen; the result node and the buttons stay as they are.
  if (chosen == 0) return;
  if (model_.setResultNode) model_.setResultNode(static_cast<int>(chosen) - kResultNodeBase);
  // The drop-down button carries the node in both its id and its text, so a new choice needs new
  // buttons.
  RebuildButtons();
}

std::wstring CNodeModelToolbar::GetNameText() const {
  if (!nameBox_.m_hWnd) return {};
  // Holds 1023 characters and the terminator; a longer name comes back cut.
  wchar_t text[1024] = {};
  ::GetWindowTextW(nameBox_.m_hWnd, text, 1024);
  return text;
}

void CNodeModelToolbar::SetNameText(const wchar_t* text) {
  // A null text empties the box.
  if (nameBox_.m_hWnd) ::SetWindowTextW(nameBox_.m_hWnd, text ? text : L"");
}

void CNodeModelToolbar::InsertNumberingToken() {
  if (!nameBox_.m_hWnd) return;
  std::wstring text = GetNameText();
  int start = -1, end = -1;
  nameBox_.GetSel(start, end);
  // The token goes in where the selection starts, and selected text is kept, not replaced. The
  // position is held to the text's length, because GetNameText may return less than the box
  // contains.
  std::size_t at = start < 0 ? (text.empty() ? 0 : text.size() - 1) : std::min<std::size_t>(start, text.size());
  text.insert(at, RomText(48));
  SetNameText(text.c_str());
}

// Returns the new state. False also comes back for an id that is not a toggle, so it does not by
// itself mean "switched off".
bool CNodeModelToolbar::ToggleCheck(int id) {
  const auto it = toggles_.find(id);
  if (it == toggles_.end()) return false;
  it->second = !it->second;
  // Without a window only the kept state changes; the next RebuildButtons shows it.
  if (m_hWnd) SendMessage(TB_CHECKBUTTON, id, it->second ? TRUE : FALSE);
  return it->second;
}

}  // namespace rom_panels
