// The ROM export toolbar: kind and mode menus, run and stop, the name box and the folder commands.
#include <algorithm>

#include "common/services/product_settings.h"
#include "panels/host/tabrix_frame.h"
#include "panels/rom/export_frame.h"
#include "panels/rom/panel_helpers.h"
#include "panels/rom/rom_strings.h"
#include "platform/host/menu_handler.h"

namespace rom_panels {

namespace {
// Set while a refused name is being reported: the message box takes the focus and would raise
// the name box's kill-focus notification again.
bool g_inNameCheck = false;
}  // namespace

// A kind outside 0 to 3 gives an empty text, so a button set from it carries no caption.
std::wstring RomKindName(int kind) {
  switch (kind) {
    case 0: return L"Thermal Netlist";
    case 1: return L"BCI-ROM";
    case 2: return L"M-ROM";
    case 3: return L"PDoF-ROM";
    default: return L"";
  }
}

const wchar_t* RomKindBitmap(int kind) {
  switch (kind) {
    case 0: return L"IDB_A_THERMAL_NETLIST";
    case 1: return L"IDB_A_BCIROM";
    // Kinds 2 and 3 share one picture, so in the menu and on the button the name alone tells them
    // apart.
    case 2: case 3: return L"IDB_A_MROM";
    default: return nullptr;
  }
}

const wchar_t* RomModeBitmap(int mode) {
  switch (mode) {
    case 0: return L"IDB_A_STATIONARY";
    case 1: return L"IDB_A_TIME_DEPENDENT";
    default: return nullptr;
  }
}

std::wstring RomModeName(int mode) {
  switch (mode) {
    case 0: return RomText(61362);
    case 1: return RomText(16182);
    default: return L"";
  }
}

// Reads the selection flags and the kind afresh, so the text follows the manager's present state.
// Kind 1 with output 0 alone gives string 12124 and the path; kind 1 with output 2 alone gives
// string 12328, the path and " VHDL-AMS"; kind 0 with both formats gives string 12124 and the path
// ending in ".*".
std::wstring ExportNameTooltip(IZNQExportROMManager& manager) {
  bool outputs[3], formats[2];
  for (int i = 0; i < 3; ++i) outputs[i] = manager.IsOutputSelected(i);
  for (int i = 0; i < 2; ++i) formats[i] = manager.IsNetlistFormatSelected(i);
  int kind = 0;
  manager.GetKind(kind);
  const int outputCount = static_cast<int>(std::count(outputs, outputs + 3, true));
  const int formatCount = static_cast<int>(std::count(formats, formats + 2, true));
  bool extension = false;
  if (kind == 0 && formatCount == 1) extension = true;
  if (kind == 1 && outputCount == 1 && outputs[0]) extension = true;
  if (kind == 3) extension = true;
  const bool several = kind == 0 && formatCount > 1;  // every netlist format has an extension
  const bool many = (kind == 0 && formatCount > 1) || (kind == 1 && outputCount > 1);
  CZNQString path;
  manager.GetOutputPath(path);
  std::wstring text = RomText(extension || several ? 12124 : 12328) + L"\n" + path.str();
  if (!many && kind == 1 && !outputs[0] && !outputs[1] && outputs[2]) text += L" VHDL-AMS";
  if (several) text += L".*";
  return text;
}

CExportROMToolBar::~CExportROMToolBar() {
  // The handle can outlast the window, since a parent destroys its children with itself; IsWindow
  // keeps DestroyWindow from being called on a window already gone.
  if (m_nameBox.m_hWnd && ::IsWindow(m_nameBox.m_hWnd)) m_nameBox.DestroyWindow();
}

// Looked up anew at each call rather than stored. The result is null without an owner or a stack,
// or when panel 0 is of another type, so callers test it before use.
CExportROMFrame* CExportROMToolBar::Frame() const {
  return owner && owner->Stack() ? dynamic_cast<CExportROMFrame*>(owner->Stack()->GetPanel(0)) : nullptr;
}

void CExportROMToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    // With mixed buttons, a caption is drawn beside the picture just for buttons that have
    // BTNS_SHOWTEXT. The present style is read and extended, because the message replaces the
    // whole style.
    SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_MIXEDBUTTONS);
    AddButton(kKindCommand, BTNS_WHOLEDROPDOWN | BTNS_SHOWTEXT, L"", nullptr);
    AddButton(kModeCommand, BTNS_WHOLEDROPDOWN | BTNS_SHOWTEXT, L"", nullptr);
    AddButton(-1, 1, nullptr, nullptr);
    for (const auto& [id, bitmap] : {std::pair{5501, L"IDB_DB_PLAY"}, std::pair{5093, L"IDB_DB_STOP"}}) {
      AddButton(id, BTNS_SHOWTEXT, bitmap, nullptr);
      SetButtonText(CommandToIndex(static_cast<UINT>(id)), RomText(id).c_str());
    }
    // The name box's place: a separator of its width after stop.
    TBBUTTON place;
    place.idCommand = kNameBox;
    place.fsStyle = BTNS_SEP;
    place.fsState = TBSTATE_ENABLED;
    // For a separator, iBitmap is its width in pixels, not a picture number. The same 260 is the
    // upper limit that RepositionControls uses for the box.
    place.iBitmap = services::ScaleForDpi(260);
    place.iString = -1;
    SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&place));
    for (const auto& [id, bitmap] : {std::pair{5150, L"IDB_A_SAVE_SETTINGS"}, std::pair{5143, L"IDB_A_OPEN_FOLDER"}}) {
      AddButton(id, BTNS_SHOWTEXT, bitmap, nullptr);
      SetButtonText(CommandToIndex(static_cast<UINT>(id)), RomText(id).c_str());
    }
    AddButton(-1, 1, nullptr, nullptr);
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

// Needs the kNameBox separator from InitButtons: the edit box is created over that button's
// rectangle. If the command is not on the bar the index is negative, and RepositionControls then
// leaves the layout to the base class.
void CExportROMToolBar::AddSystemButtons() {
  CMVToolBarEx::AddSystemButtons();
  SendMessage(TB_SETEXTENDEDSTYLE, 0, SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_DRAWDDARROWS);
  // The separator after stop is the name box's place.
  m_nameBoxIndex = CommandToIndex(kNameBox);
  RECT r{};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(m_nameBoxIndex), reinterpret_cast<LPARAM>(&r));
  if (m_nameBox.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, this, kNameBox))
    m_nameBox.SetFont(GetFont());
  // The box stays on the bar when the buttons go behind the overflow button: behind it, no one
  // could reach the name.
  SendMessage(TB_KEEPBUTTON, kNameBox, TRUE);
}

void CExportROMToolBar::OnCreated() {
  UpdateKindButton();
  UpdateModeButton();
}

void CExportROMToolBar::RepositionControls() {
  // Layout can be asked for before AddSystemButtons has made the box; until then the base layout
  // is enough.
  if (!m_nameBox.m_hWnd || m_nameBoxIndex < 0) {
    CMVToolBarEx::RepositionControls();
    return;
  }
  // In a narrow pane the name box gives up width first, down to a usable minimum, so that it
  // and its neighbours stay clear of the system buttons and the progress strip keeps room for
  // its text; then the buttons go behind the overflow button, the name box staying on the bar;
  // last the name box narrows further, down to its least width, so that the strip still says
  // how the export stands.
  RECT client{};
  GetClientRect(&client);
  const int height = client.bottom - client.top;
  int others = 0;
  const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
    // The name box is left out of the sum because its width is what is being worked out; hidden
    // buttons take no room.
    if (i == m_nameBoxIndex || (b.fsState & TBSTATE_HIDDEN)) continue;
    RECT r{};
    SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    others += r.right - r.left;
  }
  // System buttons are counted as squares of the bar's height. With a client width of 900, height
  // 30, three system buttons, a strip minimum of 120 and 500 for the other buttons, room is 900 -
  // 90 - 120 - 500 = 190.
  const int room = client.right - height * SystemButtonCount() - ProgressMinWidth() - others;
  const int least = services::ScaleForDpi(kNameBoxLeastWidth);
  // room can be negative in a narrow pane; the clamp then gives the minimum width.
  int width = std::clamp(room, services::ScaleForDpi(kNameBoxMinWidth), services::ScaleForDpi(260));
  SetNameBoxWidth(width);
  // The base layout has to run before the strip is measured, because the strip's shown width
  // depends on the box width just set.
  CMVToolBarEx::RepositionControls();
  if (HWND strip = ProgressWindow()) {
    RECT shown{};
    ::GetWindowRect(strip, &shown);
    // A shortfall of up to 4 pixels is tolerated. With a minimum of 120 and a strip shown 80 wide,
    // missing is 36, so a box of 150 shrinks to 114, or to least if that is larger.
    const int missing = ProgressMinWidth() - 4 - (shown.right - shown.left);
    if (missing > 0 && width > least) {
      width = std::max(least, width - missing);
      SetNameBoxWidth(width);
      CMVToolBarEx::RepositionControls();
    }
  }
  // An overflowed button has no place on the bar, so the edit box would otherwise stay where it
  // last stood, over other buttons.
  if (SendMessage(TB_ISOVERFLOWED, kNameBox)) {
    m_nameBox.ShowWindow(SW_HIDE);
    return;
  }
  RECT r{};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(m_nameBoxIndex), reinterpret_cast<LPARAM>(&r));
  // The box sits one pixel inside its separator: a place from 300 to 500 gives a box at 301 that
  // is 198 wide.
  m_nameBox.MoveWindow(r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, TRUE);
  // Shown without activation, so a new layout does not pull the focus into the name box.
  m_nameBox.ShowWindow(SW_SHOWNA);
}

void CExportROMToolBar::SetNameBoxWidth(int width) {
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_SIZE;
  SendMessage(TB_GETBUTTONINFOW, kNameBox, reinterpret_cast<LPARAM>(&info));
  // An unchanged width is not written again, which spares the toolbar a needless new layout.
  if (info.cx == width) return;
  info.dwMask = TBIF_SIZE;
  info.cx = static_cast<WORD>(width);
  SendMessage(TB_SETBUTTONINFOW, kNameBox, reinterpret_cast<LPARAM>(&info));
}

// The null test matters: before the box exists its handle is null too, and a null window would
// compare equal to it.
bool CExportROMToolBar::OwnsWindow(const HWND& window) {
  return (window && window == m_nameBox.m_hWnd) || CMVToolBarEx::OwnsWindow(window);
}

BOOL CExportROMToolBar::GetButtonText(UINT id, mfc::CString& text) {
  CExportROMFrame* frame = Frame();
  switch (id) {
    case kNameBox:
      // Without a manager the text stays as the caller passed it, yet the request still counts as
      // answered.
      if (frame && frame->Manager()) text = ExportNameTooltip(*frame->Manager()).c_str();
      return TRUE;
    // Save and run have tooltips of their own (41059 and 255); the commands in the shared case
    // below use the string with their own number.
    case 5150: text = RomText(41059).c_str(); return TRUE;
    case 5501: text = RomText(255).c_str(); return TRUE;
    case 5093: case 5143: case kKindCommand: case kModeCommand: text = RomText(static_cast<int>(id)).c_str(); return TRUE;
    default: return CMVToolBarEx::GetButtonText(id, text);
  }
}

// Overwrites the box with the name the manager holds, so typed text that was not stored is lost
// here.
void CExportROMToolBar::Refresh() {
  CExportROMFrame* frame = Frame();
  if (!frame || !frame->Manager()) return;
  CZNQString name;
  frame->Manager()->GetName(name);
  if (m_nameBox.m_hWnd) ::SetWindowTextW(m_nameBox.m_hWnd, name.c_str());
  frame->ShowOutputFolder();
}

void CExportROMToolBar::UpdateKindButton() {
  CExportROMFrame* frame = Frame();
  if (!frame || !frame->Manager()) return;
  int kind = 0;
  frame->Manager()->GetKind(kind);
  SetButtonText(kKindCommand, RomKindName(kind).c_str());
  SetButtonBitmap(kKindCommand, RomKindBitmap(kind));
  // Kind 3 has no choice of mode. OnDropDown tests the enabled state, so disabling the button also
  // keeps its menu shut.
  SendMessage(TB_ENABLEBUTTON, kModeCommand, kind != 3);
  Refresh();
  frame->UpdateKindRows();
  // The new caption can change the button's width, and with it the room left for the name box.
  RepositionControls();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CExportROMToolBar::UpdateModeButton() {
  CExportROMFrame* frame = Frame();
  if (!frame || !frame->Manager()) return;
  int mode = 0;
  frame->Manager()->GetMode(mode);
  // The button shows the mode in force, its picture and its name.
  SetButtonText(kModeCommand, RomModeName(mode).c_str());
  SetButtonBitmap(kModeCommand, RomModeBitmap(mode));
  RepositionControls();
}

void CExportROMToolBar::OnDropDown(NMTOOLBARW& notify) {
  CExportROMFrame* frame = Frame();
  if (!frame || !frame->Manager() || !SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(notify.iItem))) return;
  auto menu = znq_controls::CreateMenu();
  if (!menu) return;
  POINT at{notify.rcButton.left, notify.rcButton.bottom};
  ::ClientToScreen(m_hWnd, &at);
  auto& manager = *frame->Manager();
  if (notify.iItem == kKindCommand) {
    int kind = 0;
    manager.GetKind(kind);
    // Menu ids start one above the command, which keeps 0 free for "nothing chosen". They are
    // built from the kind and not from the menu position, so a kind left out does not shift the
    // others: kind 2 is kKindCommand + 3, which decodes below to 2.
    for (int i = 0; i < 4; ++i)
      if (manager.IsKindAvailable(i))
        menu->AddItem(RomKindName(i).c_str(), RomKindBitmap(i), static_cast<UINT>(kKindCommand + i + 1), i == kind, true,
                      false);
    const UINT chosen = menu->Track(::GetParent(m_hWnd), true, at.x, at.y);
    if (chosen == 0) return;
    manager.SetKind(static_cast<int>(chosen) - kKindCommand - 1);
    UpdateKindButton();
  } else if (notify.iItem == kModeCommand) {
    int mode = 0;
    manager.GetMode(mode);
    for (int i = 0; i < 2; ++i)
      menu->AddItem(RomModeName(i).c_str(), RomModeBitmap(i), static_cast<UINT>(kModeCommand + i + 1), i == mode, true,
                    false);
    const UINT chosen = menu->Track(::GetParent(m_hWnd), true, at.x, at.y);
    if (chosen == 0) return;
    manager.SetMode(static_cast<int>(chosen) - kModeCommand - 1);
    UpdateModeButton();
  }
}

bool CExportROMToolBar::ValidateName() {
  CExportROMFrame* frame = Frame();
  // Longer text is cut to 1023 characters and the terminator; without a box the empty text is what
  // gets checked.
  wchar_t text[1024] = {};
  if (m_nameBox.m_hWnd) ::GetWindowTextW(m_nameBox.m_hWnd, text, 1024);
  if (!IsValidExportName(text)) {
    // The box takes the focus from the name box: its kill-focus must not report it again.
    ScopedValueGuard guard(g_inNameCheck, true);
    ShowProductMessage(RomText(18229), kBoxExclamation);
    if (m_nameBox.m_hWnd) {
      // The whole refused name is selected, so that typing replaces it.
      m_nameBox.SetSel(0, -1);
      ::SetFocus(m_nameBox.m_hWnd);
    }
    return false;
  }
  // Without a manager a valid name is stored nowhere, but the result is still true.
  if (frame && frame->Manager()) {
    frame->Manager()->SetName(text);
    frame->ShowOutputFolder();
  }
  return true;
}

void CExportROMToolBar::OnNameBoxKillFocus() {
  if (g_inNameCheck) return;
  ScopedValueGuard guard(g_inNameCheck, true);
  // After a valid name the box is rewritten from the manager; a refused one stays as typed, ready
  // to be corrected.
  if (ValidateName()) Refresh();
}

LRESULT CExportROMToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The high word tells the notifications of the box apart; the others, such as text changes, go
  // on to the base class.
  if (msg == WM_COMMAND && LOWORD(wp) == kNameBox && HIWORD(wp) == EN_KILLFOCUS) {
    OnNameBoxKillFocus();
    return 0;
  }
  return CMVToolBarEx::WindowProc(msg, wp, lp);
}

}  // namespace rom_panels
