// The flyout toolbar and the picture names of the variation kinds.
#include <algorithm>

#include <boost/signals2/signal.hpp>

#include "common/services/product_settings.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/flyout/flyout_pictures.h"
#include "panels/flyout/flyout_tips.h"
#include "study/controller/flyouts/flyout_connection.h"

namespace ParametricStudy::Flyout {

namespace {
constexpr UINT kToolbarId = 0xE800;
}

// The kind is the index into the table, so the entries must keep their order and the upper bound
// 25 must follow the table's length. Kinds 19 and 24 share one picture.
CZNQString GetVariationBitmapName(int kind) {
  static const wchar_t* const names[] = {
      L"IDB_A_PS_MIN",           L"IDB_A_PS_MAX",           L"IDB_A_PS_NUMBER",
      L"IDB_A_PS_STEP",          L"IDB_A_PS_STEP_PLUS",     L"IDB_A_PS_STEP_MINUS",
      L"IDB_A_PS_NUMBER2",       L"IDB_A_PS_GOAL_DEVIATION", L"IDB_A_PS_GOAL_TARGET",
      L"IDB_A_PS_CENTER",        L"IDB_A_PS_CONSTRAINT_MIN", L"IDB_A_PS_CONSTRAINT_MAX",
      L"IDB_PM_FAN_INLET",       L"IDB_PM_FAN_OUTLET",      L"IDB_A_PS_SORT",
      L"IDB_A_EDIT_PARAM",       L"IDB_A_PS_VT_MINMAXN",    L"IDB_A_PS_VT_MINMAXSTEP",
      L"IDB_A_PS_VT_STEPOUT",    L"IDB_A_PS_VT_MINMAX",     L"IDB_A_PS_LOWERBOUND",
      L"IDB_A_PS_UPPERBOUND",    L"IDB_PM_STD_LABEL_SELECTCOMPONENT", L"",
      L"IDB_A_PS_VT_MINMAX",     L"IDB_DB_REGION"};
  if (kind < 0 || kind > 25) return CZNQString();
  return CZNQString(names[kind]);
}

// Centres picture and caption as one block when they fit, else starts at the left margin and lets
// the caption take the rest. For an item of 100 x 30 with m 4, s 20, t 40 and e 14, the block is
// 60 of 92 pixels wide, the offset is 16, the picture starts at 16, 5 and the text spans 40 to 80.
// With t 90 the offset is 0, the picture starts at 4 and the text spans 24 to 96.
IconButtonLayout LayOutIconButton(const RECT& item, int m, int s, int t, int e) {
  const RECT inner{item.left + m, item.top + m, item.right - m, item.bottom - m};
  const int W = inner.right - inner.left;
  const int H = inner.bottom - inner.top;
  const int B = s + t;
  IconButtonLayout out{};
  const int offset = B < W ? (W - B) / 2 : 0;
  out.picture = POINT{B < W ? offset : inner.left, m + (H - s) / 2};
  out.text = RECT{m + s + offset, m + (H - e) / 2, inner.right - offset, m + (H - e) / 2 + e};
  return out;
}

ButtonWithIcon::ButtonWithIcon() : m_margin(::GetSystemMetrics(SM_CXFRAME)) {}

ButtonWithIcon::~ButtonWithIcon() {
  if (m_picture) ::DeleteObject(m_picture);
}

void ButtonWithIcon::SetIcon(const wchar_t* bitmapName) {
  HBITMAP picture = LoadFlyoutPicture(bitmapName);
  // A name that loads nothing keeps the current picture; the old bitmap is deleted once its
  // replacement exists.
  if (!picture) return;
  if (m_picture) ::DeleteObject(m_picture);
  m_picture = picture;
  BITMAP info{};
  ::GetObjectW(m_picture, sizeof(info), &info);
  // The height serves as both width and height when the picture is drawn, so pictures are taken to
  // be square.
  m_size = info.bmHeight;
  if (m_hWnd) SetButtonStyle((GetStyle() & ~0xBu) | BS_OWNERDRAW, TRUE);
}

void ButtonWithIcon::DrawItem(LPDRAWITEMSTRUCT item) {
  HDC dc = item->hDC;
  RECT frame = item->rcItem;
  ::DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
  const mfc::CString text = GetWindowText();
  // The caption is measured in the DC given for drawing, and the size is kept for later draws
  // while m_measured stands.
  if (!m_measured) {
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, text.GetString(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    m_text = SIZE{r.right - r.left, r.bottom - r.top};
    m_measured = true;
  }
  const IconButtonLayout layout = LayOutIconButton(item->rcItem, m_margin, m_size, m_text.cx, m_text.cy);
  if (m_picture) {
    // White is the transparent colour here, matching the white background that flyout pictures are
    // loaded on.
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_picture);
    ::TransparentBlt(dc, layout.picture.x, layout.picture.y, m_size, m_size, memory, 0, 0, m_size, m_size,
                     RGB(255, 255, 255));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  RECT textRect = layout.text;
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, text.GetString(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The keyboard's focus is marked inside the raised edge, as on every push button; not while
  // the window hides its focus cues (a person who only used the mouse).
  if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_NOFOCUSRECT)) {
    RECT mark = item->rcItem;
    ::InflateRect(&mark, -4, -4);
    ::DrawFocusRect(dc, &mark);
  }
}

struct CFlyoutToolbar::Clicked {
  boost::signals2::signal<void(VaristadButton)> signal;
};

CFlyoutToolbar::CFlyoutToolbar(mfc::CWnd* parent)
    : m_height(FlyoutImageSize().cy + 4), m_clicked(std::make_unique<Clicked>()) {
  // Its buttons are in the flyout's Tab order.
  CreateEx(WS_EX_CONTROLPARENT, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, mfc::CRect(0, 0, 10, m_height),
           parent, kToolbarId);
}

CFlyoutToolbar::~CFlyoutToolbar() {
  // Handlers are cut off first so that none runs while the buttons go. The bitmaps are deleted
  // last because the buttons display them without owning them.
  m_clicked->signal.disconnect_all_slots();
  if (m_tip) ::DestroyWindow(m_tip);
  for (auto& [id, button] : m_buttons)
    if (button && button->m_hWnd) button->DestroyWindow();
  if (m_hWnd) DestroyWindow();
  for (HBITMAP picture : m_pictures) ::DeleteObject(picture);
}

// Creates the button, files it under its command and lays the bar out again. The window gets a
// caption when no picture was loaded; a picture button has its text in the tip alone. Adding a
// command a second time destroys the earlier button but leaves its id in the list, which
// RepositionControls allows for.
long CFlyoutToolbar::AddButton(int iconKind, int command, const wchar_t* tooltip, unsigned style, bool rightAligned) {
  const SIZE size = FlyoutImageSize();
  auto button = std::make_shared<mfc::CButton>();
  const CZNQString name = GetVariationBitmapName(iconKind);
  HBITMAP picture = name.IsEmpty() ? nullptr : LoadFlyoutPicture(name.c_str());
  // Check buttons keep their state themselves; push buttons only report.
  const DWORD kind = style == 2 ? BS_AUTOCHECKBOX | BS_PUSHLIKE : BS_PUSHBUTTON;
  button->Create(picture ? L"" : (tooltip ? tooltip : L""),
                 kind | WS_CHILD | WS_VISIBLE | WS_TABSTOP | (picture ? BS_BITMAP : 0), mfc::CRect(0, 0, size.cx + 2, size.cy + 2),
                 this, static_cast<UINT>(command));
  if (picture) {
    // BM_SETIMAGE does not hand over ownership, so the bitmap is recorded here for the destructor.
    m_pictures.push_back(picture);
    button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    // Drops the width of an earlier caption button under the same command, so that this one is
    // laid out as a square.
    m_widths.erase(command);
  } else {
    // A caption is never cut: the button is as wide as its whole text.
    m_widths[command] = MeasureFlyoutText(m_hWnd, tooltip) + 12;
  }
  if (tooltip && *tooltip) {
    m_tips[command] = tooltip;
    SetFlyoutTip(m_tip, m_hWnd, button->m_hWnd, tooltip);
  }
  const auto earlier = m_buttons.find(command);
  if (earlier != m_buttons.end() && earlier->second && earlier->second->m_hWnd) earlier->second->DestroyWindow();
  m_buttons[command] = button;
  (rightAligned ? m_rightIds : m_leftIds).push_back(command);
  RepositionControls();
  return 0;
}

mfc::CButton* CFlyoutToolbar::Button(int command) const {
  const auto found = m_buttons.find(command);
  return found == m_buttons.end() ? nullptr : found->second.get();
}

long CFlyoutToolbar::SetButtonChecked(int command, bool checked) {
  mfc::CButton* button = Button(command);
  if (!button || !button->m_hWnd) return 0;
  m_checked[command] = checked;
  button->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
  button->Invalidate();
  return 0;
}

bool CFlyoutToolbar::IsChecked(int command) const {
  mfc::CButton* button = Button(command);
  // The state is read from the window and not from m_checked, because a check button also changes
  // when the user clicks it.
  return button && button->m_hWnd && button->GetCheck() == BST_CHECKED;
}

FlyoutConnection CFlyoutToolbar::ConnectButtonClicked(const std::function<void(VaristadButton)>& handler) {
  return MakeFlyoutConnection(m_clicked->signal.connect(handler));
}

void CFlyoutToolbar::RepositionControls() {
  if (!m_hWnd) return;
  RECT r{};
  GetClientRect(&r);
  // The bar's height is the side of a square button; a caption button is wider when its text needs
  // it.
  const int d = r.bottom - r.top;
  // An id added twice keeps only its latest button, which goes to the place of its latest entry.
  auto place = [&](const std::vector<int>& ids, bool right) {
    int x = right ? r.right : r.left;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Looks for the same id further on. For the ids 5, 7, 5 the first 5 is skipped and the
      // button is placed after 7.
      const bool latest = std::find(ids.begin() + static_cast<long>(i) + 1, ids.end(), ids[i]) == ids.end();
      mfc::CButton* button = Button(ids[i]);
      if (!latest || !button || !button->m_hWnd) continue;
      const auto wide = m_widths.find(ids[i]);
      const int w = wide == m_widths.end() ? d : std::max(d, wide->second);
      // Right-hand buttons are placed from the edge inwards, so the first one added is the
      // rightmost. With an edge at 200 and a width of 24, the first starts at 176 and the second
      // at 152.
      if (right) x -= w;
      button->MoveWindow(x, r.top, w, d);
      if (!right) x += w;
    }
  };
  place(m_leftIds, false);
  place(m_rightIds, true);
}

BOOL CFlyoutToolbar::OnCommand(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp);
  // Commands of the bar's own buttons end here as a signal; any other id goes on to the base
  // class.
  if (m_buttons.count(id)) {
    ++m_dispatching;
    m_clicked->signal(static_cast<VaristadButton>(id));
    --m_dispatching;
    return TRUE;
  }
  return mfc::CWnd::OnCommand(wp, lp);
}

}  // namespace ParametricStudy::Flyout
