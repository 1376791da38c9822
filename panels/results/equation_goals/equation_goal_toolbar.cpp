/*
 * Combines command buttons with two child windows, a name field and a units list, that lie over
 * the bar beside a zero-width separator. InitButtons creates the windows and records the
 * separator's index and rectangle, which RepositionControls uses to fit them between the buttons
 * and the system buttons. states_ links EnableCommand, which writes it, to UpdateCommandUI, which
 * passes it to the buttons. The accessors can be called before the windows exist and then do
 * nothing or return an empty result.
 */
#include "panels/results/equation_goals/equation_goal_toolbar.h"

#include <algorithm>

#include "panels/host/hooks.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "panels/results/toolbar_text.h"

namespace equation_goal_panel {

namespace {

// Widens the dropped list of a combo box to its widest item (at least the box's own width),
// with room for the edges and, when the items do not all fit, the scroll bar.
void WidenDroppedList(HWND combo) {
  if (!::IsWindow(combo)) return;
  HDC dc = ::GetDC(combo);
  // Text extents depend on the font selected in the device context, so the combo box's own font is
  // needed for correct widths. The old font goes back before the context is released.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  RECT client{};
  ::GetClientRect(combo, &client);
  int widest = 0;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
    // Skips empty items and the negative result of a failed query.
    if (length <= 0) continue;
    // CB_GETLBTEXT also writes a terminating null, which the reported length leaves out; hence the
    // extra character.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
    widest = std::max(widest, static_cast<int>(extent.cx));
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(combo, dc);
  // With a widest item of 180, an average character of 7 and a box of 220, the larger of 187 and
  // 220 is taken; edges of 2 pixels make it 224.
  int width = std::max<int>(widest + metrics.tmAveCharWidth, client.right - client.left) + 2 * ::GetSystemMetrics(SM_CXEDGE);
  const int itemHeight = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  RECT dropped{};
  ::SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  if (count * itemHeight > dropped.bottom - dropped.top) width += ::GetSystemMetrics(SM_CXVSCROLL);
  ::SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

}  // namespace

// The listed commands start enabled. A command without an entry in states_ also counts as enabled
// in IsCommandEnabled.
CEquationGoalToolBar::CEquationGoalToolBar(bool flag) : CMVToolBarEx(flag ? 7 : 15) {
  for (int id : {kCmdInsertGoal, kCmdInsertParameter, kCmdInsertCadVariable, kCmdInsertDimension, kCmdInsertArea, kCmdUndo})
    states_[id] = true;
}

CEquationGoalToolBar::~CEquationGoalToolBar() {
  // The keyboard registrations refer to the two windows, so they end before the windows are
  // destroyed.
  keyboard_.clear();
  if (units_.m_hWnd) units_.DestroyWindow();
  if (name_.m_hWnd) name_.DestroyWindow();
}

BOOL CEquationGoalToolBar::GetButtonText(UINT id, mfc::CString& text) {
  switch (id) {
    case kCmdClose:
      text = Text(41332).c_str();
      return 1;
    case kNameEdit:
      text = Text(41321).c_str();
      return 1;
    // The text is the label followed by the entry now shown, so it changes with the selection.
    // Before the list exists it is the label alone.
    case kUnitsList: {
      std::wstring shown;
      if (units_.m_hWnd) {
        wchar_t buffer[256] = {};
        ::GetWindowTextW(units_.m_hWnd, buffer, 256);
        shown = buffer;
      }
      text = (Text(41322) + shown).c_str();
      return 1;
    }
    default:
      return CMVToolBarEx::GetButtonText(id, text);
  }
}

bool CEquationGoalToolBar::OwnsWindow(const HWND& window) {
  // The null test comes first because a control not yet created has a null handle and would
  // otherwise match a null window.
  if (window && (window == name_.m_hWnd || window == units_.m_hWnd)) return true;
  return CMVToolBarEx::OwnsWindow(window);
}

SIZE& CEquationGoalToolBar::GetRequiredSize(SIZE& size) {
  CMVToolBarEx::GetRequiredSize(size);
  // The base class fills in the size first; the addition covers the 460 pixels that the two
  // controls span at full width.
  size.cx += 600;
  return size;
}

void CEquationGoalToolBar::UpdateCommandUI(mfc::CCmdUI* ui) {
  if (!ui) return;
  const auto found = states_.find(static_cast<int>(ui->m_nID));
  // Commands missing from the map are left in the state they have.
  if (found != states_.end()) ui->Enable(found->second);
}

void CEquationGoalToolBar::InitButtons(const bool& withSystemButtons) {
  if (withSystemButtons) {
    AddButton(kCmdInsertGoal, 0, L"IDB_DB_GOAL", nullptr);
    AddButton(kCmdInsertParameter, 0, L"IDB_DB_OPEN", nullptr);
    AddButton(kCmdInsertCadVariable, 0, L"IDB_A_CAD_VARIABLE", nullptr);
    AddButton(kCmdUndo, 0, L"IDB_A_UNDO", nullptr);
    // The product's pictures are outside the system: the buttons show their short names.
    for (int id : {kCmdInsertGoal, kCmdInsertParameter, kCmdInsertCadVariable, kCmdUndo})
      results_panel::ShowButtonText(*this, id, results_panel::ButtonLabel(*this, id));
    AddTextButton(kCmdPlaceholder, 0);
    // The index has to be found now: the change below sets the command id to -1, after which the
    // separator can no longer be looked up by its command. placeholder_ keeps it for later
    // layouts.
    const int index = CommandToIndex(kCmdPlaceholder);
    if (index >= 0) {
      TBBUTTONINFOW info{};
      info.cbSize = sizeof info;
      info.dwMask = TBIF_STYLE | TBIF_COMMAND | TBIF_SIZE | TBIF_BYINDEX;
      info.fsStyle = BTNS_SEP;
      info.idCommand = -1;
      info.cx = 0;
      SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
      RECT r{};
      SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
      // RepositionControls takes the top and bottom of both controls from this rectangle.
      place_ = r;
      placeholder_ = index;
      name_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, RECT{r.left + 10, r.top + 2, r.left + 230, r.bottom - 1},
                   this, kNameEdit);
      // The height of a combo box includes its dropped list, hence the 99 extra pixels below the
      // bar. With r.left at 100, the name field spans 110 to 330 and this list 340 to 560.
      units_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                    RECT{r.left + 240, r.top + 1, r.left + 460, r.bottom + 99}, this, kUnitsList);
      const auto font = SendMessage(WM_GETFONT, 0, 0);
      if (name_.m_hWnd) name_.SendMessage(WM_SETFONT, static_cast<WPARAM>(font), TRUE);
      if (units_.m_hWnd) units_.SendMessage(WM_SETFONT, static_cast<WPARAM>(font), TRUE);
      if (units_.m_hWnd) keyboard_.emplace_back(tabrix::RegisterKeyboardInputWindow(units_.m_hWnd));
      if (name_.m_hWnd) keyboard_.emplace_back(tabrix::RegisterKeyboardInputWindow(name_.m_hWnd));
    }
  }
  CMVToolBarEx::InitButtons(withSystemButtons);
}

void CEquationGoalToolBar::RepositionControls() {
  CMVToolBarEx::RepositionControls();
  if (!m_hWnd || !name_.m_hWnd || !units_.m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  const int h = client.bottom - client.top;
  // With a bar 900 wide, 30 high and two system buttons, limit is 840. Controls starting from 300
  // need 760 and get their full width. At 700 the limit is 640, and each control gets (640 - 300 -
  // 20) / 2 = 160.
  const int limit = client.right - h * SystemButtonCount();
  // The buttons leave the two controls their least width beside the system buttons; what does
  // not fit goes behind the overflow button.
  SendMessage(TB_SETENDMARGIN, static_cast<WPARAM>(h * SystemButtonCount() + 2 * (kGap + kLeastControlWidth)));
  // The placeholder's left edge, L; behind the overflow button it keeps its old place, and the
  // controls follow the buttons the bar shows.
  int left = ShownButtonsRight();
  RECT placeholder{};
  if (placeholder_ >= 0 &&
      SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(placeholder_), reinterpret_cast<LPARAM>(&placeholder)))
    left = std::min<int>(left, placeholder.left);
  const int top = place_.top, bottom = place_.bottom;
  if (left + 460 <= limit) {
    // Room for the controls' own places.
    name_.MoveWindow(left + 10, top + 2, 220, bottom - 1 - (top + 2), TRUE);
    units_.MoveWindow(left + 240, top + 1, 220, bottom + 99 - (top + 1), TRUE);
    // SW_SHOWNA shows a window without activating it, so a new layout does not take the focus from
    // where the user is typing.
    name_.ShowWindow(SW_SHOWNA);
    units_.ShowWindow(SW_SHOWNA);
    return;
  }
  // Narrower: both share what lies between the buttons and the system buttons, each after its
  // 10-pixel gap; below the least width they are hidden rather than cut.
  const int width = (limit - left - 2 * kGap) / 2;
  // A negative width, when the buttons reach past the limit, also fails this test and hides both
  // controls.
  const bool shown = width >= kLeastControlWidth;
  if (shown) {
    name_.MoveWindow(left + kGap, top + 2, width, bottom - 1 - (top + 2), TRUE);
    units_.MoveWindow(left + 2 * kGap + width, top + 1, width, bottom + 99 - (top + 1), TRUE);
  }
  name_.ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
  units_.ShowWindow(shown ? SW_SHOWNA : SW_HIDE);
}

// Changes only the table; the button follows at its next UpdateCommandUI.
void CEquationGoalToolBar::EnableCommand(int id, bool enabled) { states_[id] = enabled; }

bool CEquationGoalToolBar::IsCommandEnabled(int id) const {
  const auto found = states_.find(id);
  return found == states_.end() || found->second;
}

void CEquationGoalToolBar::SetGoalName(const wchar_t* text, bool editable) {
  if (!name_.m_hWnd) return;
  ::SetWindowTextW(name_.m_hWnd, text ? text : L"");
  if (!editable) name_.SendMessage(EM_SETREADONLY, TRUE, 0);
}

std::wstring CEquationGoalToolBar::GetGoalName() const {
  if (!name_.m_hWnd) return {};
  // Holds up to 511 characters and the terminating null; a longer name is cut there.
  wchar_t buffer[512] = {};
  ::GetWindowTextW(name_.m_hWnd, buffer, 512);
  return buffer;
}

void CEquationGoalToolBar::FillCombo(const std::vector<std::wstring>& items, int selection) {
  if (!units_.m_hWnd) return;
  // The entries must stay in the caller's order, since the frame turns a position into a quantity
  // id by index.
  units_.ModifyStyle(CBS_SORT, 0);
  for (const auto& item : items) units_.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // Follows the additions because it measures the items in the list, and calls append to those
  // already there.
  WidenDroppedList(units_.m_hWnd);
  units_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

// CB_ERR (-1) stands for a missing window as well as for no selection; ApplyGoal treats both as no
// units.
int CEquationGoalToolBar::GetComboSelection() const {
  return units_.m_hWnd ? static_cast<int>(::SendMessageW(units_.m_hWnd, CB_GETCURSEL, 0, 0)) : CB_ERR;
}

void CEquationGoalToolBar::SetComboSelection(int position) {
  if (units_.m_hWnd) units_.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

}  // namespace equation_goal_panel
