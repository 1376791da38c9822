// The flyout dialog, its header, content and hint, and the control base.
#include "panels/flyout/flyout_dialog.h"

#include <algorithm>

#include <boost/signals2/signal.hpp>

#include "common/services/product_settings.h"
#include "panels/flyout/flyout_pictures.h"
#include "panels/flyout/flyout_tips.h"
#include "study/controller/flyouts/flyout_connection.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy::Flyout {

namespace {

constexpr int kHeaderId = 0xFFFF;
// This id shares the WM_COMMAND id space with the bottom buttons, and OnCommand tells them apart
// by number alone, so a bottom button needs a different one.
constexpr int kCheckBoxId = 6;
/// Line steps of the content's scroll bar.
constexpr int kScrollLine = 14;

// Each call makes a new font that belongs to the caller, and Control and Header delete theirs in
// their destructors. The result is null when the metrics can't be read, so users test the handle
// before selecting or deleting it.
HFONT MakeSystemUIFont() {
  NONCLIENTMETRICSW metrics{};
  // SystemParametersInfoW uses cbSize to tell which layout of the structure it is given, so it
  // must be set before the call.
  metrics.cbSize = sizeof(metrics);
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

/// The content's least height: room for the two arrows of its scroll bar.
int MinimumContentHeight() {
  static const int minimum = 2 * ::GetSystemMetrics(SM_CYVSCROLL) + 2;
  return minimum;
}

platform::resources::DialogTemplate FlyoutTemplate() {
  platform::resources::DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT | WS_CLIPCHILDREN;
  // WS_EX_CONTROLPARENT lets Tab navigation descend into the flyout's own children when the flyout
  // is itself a child window. The content window carries the same style for its controls.
  t.exstyle = WS_EX_CONTROLPARENT;
  t.font_face = L"MS Shell Dlg";
  t.font_size = 8;
  t.cx = 200;
  t.cy = 200;
  return t;
}

}  // namespace

COLORREF ColorOfKind(int kind) {
  switch (kind) {
    case 1:
      return ::GetSysColor(COLOR_BTNFACE);
    // The system colour is read at the time of the call. Contents and headers keep the resulting
    // value, so a later change of system colours shows only after the kind is set again.
    case 2:
      return RGB(255, 255, 224);
    default:
      return RGB(255, 255, 255);
  }
}

COLORREF HeaderTextColor(COLORREF band) {
  // Luma in thousandths, kept in integers. The header's own light blue (luma 196) keeps its white
  // title; only a band lighter than 200 (the button face, light yellow, white) takes black.
  const int luma = 299 * GetRValue(band) + 587 * GetGValue(band) + 114 * GetBValue(band);
  return luma > 200 * 1000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

const wchar_t* HintBitmapName(int kind) {
  static const wchar_t* const names[] = {L"IDB_PIC_HINT_DISCRETE", L"IDB_PIC_HINT_MINMAXSTEP",
                                         L"IDB_PIC_HINT_MINMAXN",  L"IDB_PIC_HINT_STEPOUT",
                                         L"IDB_PIC_HINT_MINMAX",   L"IDB_PIC_HINT_VANTOR_RANGE"};
  // Kinds count from 1 and the array from 0: kind 4 gives names[3], the STEPOUT picture. Kinds 0
  // and 7 fall outside the range and give null, which SetHint takes as a request for no picture.
  return kind >= 1 && kind <= 6 ? names[kind - 1] : nullptr;
}

int RowHeight() {
  // The scaled height is computed on the first call and then kept for the life of the process.
  static const int row = services::ScaleForDpi(22);
  return row;
}

// ---------------------------------------------------------------------------------------------
// Control

Control::Control() : m_font(MakeSystemUIFont()) {}

Control::~Control() {
  // By now the derived part of the control is gone, so its virtual methods must not be called any
  // more. RemoveControl takes the pointer off the list before it measures or places anything. It
  // also runs for a control whose Create stored the content but which was then refused; removing
  // an absent pointer changes nothing.
  if (m_content) m_content->RemoveControl(this);
  if (m_font) ::DeleteObject(m_font);
}

bool Control::Create(Content* content) {
  m_content = content;
  return true;
}

// When there is no content, out is left untouched, so callers must test the result before they use
// the colour.
bool Control::GetBackgroundColor(COLORREF& out) const {
  if (!m_content) return false;
  out = m_content->BackgroundColor();
  return true;
}

IZNQParametricStudyEventsHandler* Control::GetEventsHandler() const {
  return m_content ? m_content->GetEventsHandler() : nullptr;
}

void Control::RequestLayout() {
  if (!m_content) return;
  m_content->UpdateScroll();
  // UpdateScroll places the controls only when the scroll bar appears or goes, or the position
  // changes. A control that merely grew within the free space needs this explicit call.
  m_content->PlaceControls();
}

// ---------------------------------------------------------------------------------------------
// Hint

BEGIN_MESSAGE_MAP(Hint, mfc::CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

Hint::~Hint() {
  if (m_picture) ::DeleteObject(m_picture);
}

void Hint::SetPicture(HBITMAP picture) {
  // The hint owns its picture, so the old one is deleted before the new handle is stored. Passing
  // null leaves no picture and a size of zero, which makes Content::HintHeight return 0.
  if (m_picture) ::DeleteObject(m_picture);
  m_picture = picture;
  m_width = m_height = 0;
  if (m_picture) {
    BITMAP info{};
    ::GetObjectW(m_picture, sizeof(info), &info);
    m_width = info.bmWidth;
    m_height = info.bmHeight;
  }
  if (m_hWnd) Invalidate();
}

void Hint::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT clip{};
  ::GetClipBox(dc, &clip);
  HBRUSH background = ::CreateSolidBrush(m_owner.BackgroundColor());
  ::FillRect(dc, &clip, background);
  RECT client{};
  GetClientRect(&client);
  // The frame starts 7 pixels in from the window's edge and leaves at least 15 pixels around the
  // picture. For a picture 100 high, HintHeight gives a window of 146, so v is max(132, 130) = 132
  // and the picture's top lies at (132 - 100) / 2 + 7 = 23.
  const int w = std::max(static_cast<int>(client.right) - 14, m_width + 30);
  const int v = std::max(static_cast<int>(client.bottom) - 14, m_height + 30);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // The background brush fills the frame's inside as well. Both old objects go back into the
  // device context before the pen and brush are deleted, since GDI objects must not be deleted
  // while selected.
  HGDIOBJ oldBrush = ::SelectObject(dc, background);
  ::Rectangle(dc, 7, 7, 7 + w, 7 + v);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  if (m_picture) {
    // White pixels of the picture are treated as transparent, so the content's background colour
    // shows through them.
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_picture);
    ::TransparentBlt(dc, (w - m_width) / 2 + 7, (v - m_height) / 2 + 7, m_width, m_height, memory, 0, 0, m_width,
                     m_height, RGB(255, 255, 255));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  ::DeleteObject(pen);
  ::DeleteObject(background);
  ::EndPaint(m_hWnd, &ps);
}

// ---------------------------------------------------------------------------------------------
// Content

BEGIN_MESSAGE_MAP(Content, mfc::CWnd)
  ON_WM_VSCROLL()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

Content::Content(Dialog& owner) : m_owner(owner), m_hint(*this) {
  // The brush is made in the body because m_color is declared after m_brush and has its value only
  // once all members are initialised.
  m_brush = ::CreateSolidBrush(m_color);
}

Content::~Content() {
  // Controls that outlive the dialog must not reach back into it.
  for (Control* control : m_controls) control->m_content = nullptr;
  // With the list empty and the back pointers cleared, destroying the windows below can't lead to
  // calls into controls.
  m_controls.clear();
  if (m_hint.m_hWnd) m_hint.DestroyWindow();
  if (m_hWnd) DestroyWindow();
  if (m_brush) ::DeleteObject(m_brush);
}

bool Content::CreateWindows(mfc::CWnd* parent) {
  if (!CreateEx(WS_EX_CONTROLPARENT, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER,
                mfc::CRect(0, 0, 0, 0), parent, static_cast<UINT>(-1)))
    return false;
  // The hint window starts hidden and SetHint shows it once a picture is loaded. Its creation
  // doesn't affect the result, which is why other methods test m_hint.m_hWnd before moving or
  // showing it.
  m_hint.Create(nullptr, L"", WS_CHILD, mfc::CRect(0, 0, 10, 10), this, static_cast<UINT>(-1));
  return true;
}

IZNQParametricStudyEventsHandler* Content::GetEventsHandler() { return m_owner.GetEventsHandler(); }

bool Content::AddControl(Control* control) {
  if (!control) return false;
  // An exclusive control must be the only one. Since it can enter only an empty list and blocks
  // whatever follows, looking at the last entry is enough to find it.
  if (!m_controls.empty() && (control->IsExclusive() || m_controls.back()->IsExclusive())) return false;
  if (!control->Create(this)) return false;
  if (FlyoutPaneManipulator* pane = m_owner.Pane()) {
    const int width = pane->GetFlyoutPaneWidth();
    const int needed = control->GetMinPaneWidth();
    if (width < needed) {
      // The pane's width is saved only when the first control causes the widening. With a pane of
      // 180 and a first control that needs 240, 180 is remembered and RemoveControl restores it
      // when the last control leaves. Widening for later controls doesn't overwrite the saved
      // value.
      if (m_controls.empty()) {
        m_rememberedWidth = width;
        m_widthRemembered = true;
      }
      pane->SetFlyoutPaneWidth(needed);
    }
  }
  // Create may be overridden, so the back pointer is set here whether or not the override called
  // the base. The control's destructor relies on it to leave the list; the content holds plain
  // pointers and doesn't own its controls.
  control->m_content = this;
  m_controls.push_back(control);
  UpdateScroll();
  PlaceControls();
  return true;
}

void Content::RemoveControl(Control* control) {
  // This must come first: when called from a control's destructor, the layout below would
  // otherwise call GetHeight on a half-destroyed object.
  m_controls.remove(control);
  if (m_controls.empty() && m_widthRemembered) {
    if (FlyoutPaneManipulator* pane = m_owner.Pane()) pane->SetFlyoutPaneWidth(m_rememberedWidth);
    m_widthRemembered = false;
  }
  UpdateScroll();
  PlaceControls();
}

// The 46 extra pixels hold the frame drawn by Hint::OnPaint: 14 for the outer margins, 30 for the
// least space inside it, and 2 to spare.
int Content::HintHeight() const { return m_hint.HasPicture() ? m_hint.PictureHeight() + 46 : 0; }

int Content::GetTotalHeight() {
  int total = HintHeight();
  for (Control* control : m_controls) total += control->GetHeight();
  return total;
}

// Recomputes the scroll state from the current client height and the summed heights of controls
// and hint. It must run after any change of either, and it doesn't call PlaceControls unless the
// scroll bar or the position changed.
void Content::UpdateScroll() {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  const int total = GetTotalHeight();
  const int excess = total - static_cast<int>(client.bottom - client.top);
  const bool wasShown = m_scrollShown;
  const int oldPosition = m_position;
  if (excess > 0) {
    m_scrollShown = true;
    // When the content shrinks, the old position may lie beyond the new end, so it is pulled back
    // to the last valid one.
    m_position = std::min(m_position, excess);
    m_maximum = excess;
    m_page = total;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // With a total of 500 in a client height of 400, excess is 100, so nMax is 600 and nPage 500.
    // Windows lets the thumb go up to nMax - nPage + 1 = 101, and OnVScroll clamps that to
    // m_maximum, 100.
    info.nMax = total + excess;
    info.nPage = static_cast<UINT>(total);
    info.nPos = m_position;
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  } else {
    m_position = 0;
    m_maximum = 0;
    m_scrollShown = false;
  }
  if (wasShown != m_scrollShown) {
    ::ShowScrollBar(m_hWnd, SB_VERT, m_scrollShown);
    // Showing or hiding the bar changes the client width, so the controls are placed again with
    // the width that is left.
    PlaceControls();
  } else if (oldPosition != m_position) {
    PlaceControls();
  }
}

void Content::PlaceControls() {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const int hint = HintHeight();
  int y = 0;
  const bool alone = m_controls.size() == 1;
  for (Control* control : m_controls) {
    int h = control->GetHeight();
    // A single control is stretched over the space above the hint: at height 400 with a hint of
    // 146, a control asking for 150 gets 254. Two or more controls keep the heights they ask for.
    if (alone) h = std::max(h, height - hint);
    // Positions are shifted up by the scroll position, so controls scrolled out of view get
    // negative coordinates.
    control->SetRect(RECT{0, y - m_position, width, y - m_position + h});
    y += h;
  }
  if (m_hint.m_hWnd) {
    // The hint sits at the bottom while there is room, and directly under the last control
    // otherwise. With height 400, controls of 80 and 70 and a hint of 146, 296 is less than 400,
    // so its top is 254.
    const int top = y + hint >= height ? y : height - hint;
    m_hint.MoveWindow(0, top - m_position, width, hint);
    m_hint.Invalidate();
  }
}

void Content::SetBackgroundColor(int kind) {
  m_color = ColorOfKind(kind);
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(m_color);
  if (m_hWnd) Invalidate();
}

void Content::SetHint(int kind) {
  const wchar_t* name = HintBitmapName(kind);
  // An unknown kind or a picture that can't be loaded both end as null, which removes the present
  // hint. The picture must be set before the layout below, because HintHeight depends on it.
  m_hint.SetPicture(name ? LoadFlyoutPicture(name) : nullptr);
  if (m_hint.m_hWnd) m_hint.ShowWindow(m_hint.HasPicture() ? SW_SHOW : SW_HIDE);
  UpdateScroll();
  PlaceControls();
}

void Content::OnVScroll(UINT code, UINT position, HWND) {
  int next = m_position;
  switch (code) {
    case SB_LINEUP:
      next -= kScrollLine;
      break;
    case SB_LINEDOWN:
      next += kScrollLine;
      break;
    case SB_PAGEUP:
      // m_page is the total height, which is larger than the excess whenever the client has any
      // height, so a page step is clamped to the top or the end.
      next -= m_page;
      break;
    case SB_PAGEDOWN:
      next += m_page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      next = static_cast<int>(position);
      break;
    case SB_TOP:
      next = 0;
      break;
    case SB_BOTTOM:
      next = m_maximum;
      break;
    default:
      Default();
      return;
  }
  // std::clamp needs an upper bound not below the lower one. UpdateScroll guarantees this by
  // setting m_maximum to a positive excess or to 0.
  next = std::clamp(next, 0, m_maximum);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = next;
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  if (next != m_position) {
    m_position = next;
    PlaceControls();
  }
  Default();
}

void Content::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  GetClientRect(&client);
  ::FillRect(dc, &client, m_brush);
  ::EndPaint(m_hWnd, &ps);
}

BOOL Content::OnEraseBkgnd(HDC dc) {
  RECT clip{};
  ::GetClipBox(dc, &clip);
  ::FillRect(dc, &clip, m_brush);
  // TRUE tells Windows that the background has been erased here.
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Header

Header::Header() : m_font(MakeSystemUIFont()) { m_brush = ::CreateSolidBrush(m_color); }

Header::~Header() {
  if (m_hWnd) DestroyWindow();
  if (m_brush) ::DeleteObject(m_brush);
  if (m_font) ::DeleteObject(m_font);
}

void Header::SetColor(COLORREF color) {
  m_color = color;
  if (m_brush) ::DeleteObject(m_brush);
  // Brush and m_color must change together: Draw fills with the brush but picks the text colour
  // from m_color.
  m_brush = ::CreateSolidBrush(color);
  if (m_hWnd) Invalidate();
}

BOOL Header::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // An owner-drawn static sends WM_DRAWITEM to its parent, and MFC reflects it back to this
  // method. Returning TRUE marks it as handled, so the parent doesn't process it as well.
  if (msg == WM_DRAWITEM) {
    Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return TRUE;
  }
  return mfc::CStatic::OnChildNotify(msg, wp, lp, result);
}

void Header::Draw(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  ::FillRect(dc, &item.rcItem, m_brush);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, HeaderTextColor(m_color));
  HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
  const mfc::CString text = GetWindowText();
  // DT_CALCRECT shrinks this copy to the size of the text while keeping its top left corner. The
  // offset then centres it: a band of 22 and text of 15 give (22 - 15) / 2 = 3 pixels from the
  // top.
  RECT measured = item.rcItem;
  ::DrawTextW(dc, text.GetString(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  const int itemHeight = item.rcItem.bottom - item.rcItem.top;
  const int textHeight = measured.bottom - measured.top;
  ::OffsetRect(&measured, 5, (itemHeight - textHeight) / 2);
  ::DrawTextW(dc, text.GetString(), -1, &measured, DT_SINGLELINE);
  if (old) ::SelectObject(dc, old);
}

// ---------------------------------------------------------------------------------------------
// Dialog

struct Dialog::ButtonClicked {
  boost::signals2::signal<void()> signal;
};

// The content receives this dialog while m_pane, declared later, isn't set yet. That works because
// Content's constructor only stores the reference and asks for Pane() later, in AddControl. Target
// and pane are not owned and must outlive the flyout.
Dialog::Dialog(EventsHandler* target, FlyoutPaneManipulator* pane)
    : m_target(target), m_content(*this), m_pane(pane) {}

Dialog::~Dialog() {
  if (m_tips) ::DestroyWindow(m_tips);
  // A handler may destroy the dialog from inside its own click. OnCommand then still holds a
  // shared pointer to the running signal, so clearing the map doesn't end it early.
  m_clicked.clear();
  m_leftIds.clear();
  m_rightIds.clear();
  for (auto& [id, button] : m_buttons)
    if (button->m_hWnd) button->DestroyWindow();
  m_buttons.clear();
  if (m_toolbar && m_toolbar->m_hWnd) m_toolbar->DestroyWindow();
  m_toolbar.reset();
  for (auto& old : m_retiredToolbars)
    if (old->m_hWnd) old->DestroyWindow();
  m_retiredToolbars.clear();
  if (m_checkBox.m_hWnd) m_checkBox.DestroyWindow();
  if (m_hWnd) DestroyWindow();
  // BM_SETIMAGE doesn't pass ownership to a button, so the pictures are deleted here, after the
  // windows that showed them are gone.
  for (HBITMAP picture : m_pictures) ::DeleteObject(picture);
}

bool Dialog::Create(mfc::CWnd* parent) {
  // CreateIndirect runs OnInitDialog before it returns, so the header and content exist by the
  // time the window is shown. The template lacks WS_VISIBLE, hence the explicit ShowWindow.
  if (!CreateIndirect(FlyoutTemplate(), parent)) return false;
  ShowWindow(SW_SHOW);
  return true;
}

BOOL Dialog::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  if (m_hWnd)
    m_header.Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, mfc::CRect(0, 0, 10, 10), this, kHeaderId);
  m_content.CreateWindows(this);
  m_content.PlaceControls();
  return TRUE;
}

BOOL Dialog::OnCommand(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp);
  const auto found = m_clicked.find(id);
  // A bottom button answered from the keyboard (Enter for OK) while a field still has the
  // focus: the button takes the focus first, as a click gives it, so that the field's editing
  // ends (a value it refuses is marked) before the button acts.
  HWND field = nullptr, taker = nullptr;
  // An id can be connected without being a bottom button, the check box's for instance, so both
  // maps are consulted before the focus is moved.
  if (found != m_clicked.end() && HIWORD(wp) == BN_CLICKED && m_buttons.count(id)) {
    mfc::CButton* button = Button(id);
    HWND focus = ::GetFocus();
    if (button && button->m_hWnd && focus && focus != button->m_hWnd && ::IsChild(m_content.m_hWnd, focus) &&
        button->IsWindowVisible() && button->IsWindowEnabled()) {
      ::SetFocus(button->m_hWnd);
      field = focus;
      taker = button->m_hWnd;
    }
  }
  if (found != m_clicked.end()) {
    // The handle is copied to a local because members can't be read once the signal has run.
    const HWND self = m_hWnd;
    // The signal stays alive while it runs, also when a slot replaces or drops it.
    const std::shared_ptr<ButtonClicked> clicked = found->second;
    clicked->signal();
    // The action left the flyout open (a value refused, its message answered): the field that
    // had the focus gets it back, or the next keys would go to the button and be lost. Only
    // handles are read here: the action may have closed the flyout and freed this object. A
    // message box, once answered, leaves the focus with the window that holds the flyout; a
    // focus the action gave to some other window stays there.
    const HWND now = ::GetFocus();
    const bool ours = now == taker || !now || now == self || ::IsChild(now, self);
    if (field && ours && ::IsWindow(self) && ::IsWindowVisible(self) && ::IsWindow(field) &&
        ::IsChild(self, field) && ::IsWindowVisible(field) && ::IsWindowEnabled(field))
      ::SetFocus(field);
    return TRUE;
  }
  // Ids without a connected handler go to the base class, which deals with the dialog's standard
  // commands.
  mfc::CDialog::OnCommand(wp, lp);
  return TRUE;
}

IZNQParametricStudyEventsHandler* Dialog::GetEventsHandler() {
  return m_target ? m_target->GetEventsHandler() : nullptr;
}

long Dialog::ShowPane(bool show) {
  if (m_pane) m_pane->ShowFlyoutPane(show);
  return 0;
}

long Dialog::SetTitle(const wchar_t* title) {
  // The flyout's methods report status by number: here 0 is success, 3 a header window that
  // doesn't exist, and 11 a null title. The window is tested first, so a null title without a
  // header gives 3.
  if (!m_header.m_hWnd) return 3;
  if (!title) return 11;
  m_header.SetWindowText(title);
  m_header.Invalidate();
  return 0;
}

long Dialog::SetHeaderColor(int kind) {
  if (!m_header.m_hWnd) return 3;
  m_header.SetColor(ColorOfKind(kind));
  return 0;
}

long Dialog::SetHint(int kind) {
  m_content.SetHint(kind);
  return 0;
}

long Dialog::SetBackgroundColor(int kind) {
  m_content.SetBackgroundColor(kind);
  return 0;
}

long Dialog::SetBorder(bool on) {
  if (m_content.m_hWnd) m_content.ModifyStyle(on ? 0 : WS_BORDER, on ? WS_BORDER : 0);
  return 0;
}

long Dialog::CreateToolbar(boost::shared_ptr<IZNQParametricStudyFlyoutToolbar>& out) {
  auto toolbar = boost::make_shared<CFlyoutToolbar>(this);
  // The new toolbar is made and checked before the old one is retired, so a failure leaves the
  // present toolbar in place and out unchanged.
  if (!toolbar->m_hWnd) return 3;
  RetireToolbar();
  m_toolbar = toolbar;
  out = toolbar;
  // LayoutFlyout gives room only to a visible toolbar, so it must be shown first.
  m_toolbar->ShowWindow(SW_SHOW);
  LayoutFlyout();
  return 0;
}

long Dialog::RemoveToolbar() {
  RetireToolbar();
  LayoutFlyout();
  return 0;
}

void Dialog::RetireToolbar() {
  // A kind button's click closes the editor that owns the toolbar and opens the next one, all
  // inside the toolbar's own command: it must outlive that call.
  std::erase_if(m_retiredToolbars, [](const auto& old) { return !old->Dispatching(); });
  if (!m_toolbar) return;
  // The caller of CreateToolbar may still hold its pointer, and then the window survives the reset
  // below; hiding it takes it off the flyout in any case.
  if (m_toolbar->m_hWnd) m_toolbar->ShowWindow(SW_HIDE);
  // A toolbar in the middle of a click is parked until a later call finds it no longer
  // dispatching, or until the dialog is destroyed.
  if (m_toolbar->Dispatching()) m_retiredToolbars.push_back(m_toolbar);
  m_toolbar.reset();
}

mfc::CButton* Dialog::Button(int id) const {
  const auto found = m_buttons.find(id);
  return found == m_buttons.end() ? nullptr : found->second.get();
}

long Dialog::AddButton(int id, const wchar_t* bitmap, const wchar_t* tooltip, bool rightAligned) {
  // Adding a known id doesn't make a second button: a tooltip that is given replaces the old one,
  // everything else stays, and 4 is returned.
  if (m_buttons.count(id)) {
    if (tooltip) {
      m_tooltips[id] = tooltip;
      if (mfc::CButton* known = Button(id)) SetFlyoutTip(m_tips, m_hWnd, known->m_hWnd, tooltip);
    }
    return 4;
  }
  auto button = std::make_shared<mfc::CButton>();
  const SIZE size = FlyoutImageSize();
  // Without the product's picture the button shows a caption: OK, Cancel or its tooltip.
  HBITMAP picture = bitmap ? LoadFlyoutPicture(bitmap) : nullptr;
  const wchar_t* caption = picture ? L"" : id == 1 ? L"OK" : id == 2 ? L"Cancel" : (tooltip ? tooltip : L"");
  // A caption button is as wide as its text plus 16, but not narrower than a picture button. With
  // a picture size of 16 and text of 30 that gives max(18, 46) = 46.
  const int width = picture ? size.cx + 2 : std::max<int>(size.cx + 2, MeasureFlyoutText(m_hWnd, caption) + 16);
  if (!button->Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | (picture ? BS_BITMAP : 0),
                      mfc::CRect(0, 0, width, size.cy + 2), this, static_cast<UINT>(id)))
    return 3;
  button->SetFont(GetFont());
  if (picture) {
    m_pictures.push_back(picture);
    button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
  }
  // Every bottom button names itself in a tip: its tooltip, else its caption.
  const std::wstring tip = tooltip && *tooltip ? tooltip : (id == 1 ? L"OK" : id == 2 ? L"Cancel" : L"");
  if (!tip.empty()) SetFlyoutTip(m_tips, m_hWnd, button->m_hWnd, tip);
  if (tooltip) m_tooltips[id] = tooltip;
  // The button must be in the map and in one of the id lists before LayoutFlyout runs, because the
  // layout walks the lists and looks each id up in the map.
  m_buttons[id] = button;
  (rightAligned ? m_rightIds : m_leftIds).push_back(id);
  LayoutFlyout();
  return 0;
}

long Dialog::ShowButton(int id, bool show) {
  mfc::CButton* button = Button(id);
  if (!button || !button->m_hWnd) return 0;
  button->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // Only showing a button triggers a layout; after hiding one, its neighbours keep their places
  // until the next layout.
  if (show) LayoutFlyout();
  return 0;
}

FlyoutConnection Dialog::ConnectButtonClicked(int id, const std::function<void()>& handler) {
  auto clicked = std::make_shared<ButtonClicked>();
  // Each id has one signal, and connecting again replaces it, so the latest handler is the one
  // that runs. The button need not exist yet.
  m_clicked[id] = clicked;
  return MakeFlyoutConnection(clicked->signal.connect(handler));
}

// Stacks header, toolbar, content and bottom row from the top, with free as the height left for
// the content. At H = 400 with a header of 22, a toolbar of 24 and buttons of 26, free is 400 - 22
// - 30 - 32 = 316. The content covers 52 to 368 and the buttons start at 371, which leaves 3
// pixels above and below them.
void Dialog::LayoutFlyout(bool) {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  const int W = client.right - client.left;
  const int H = client.bottom - client.top;
  const int m = MinimumContentHeight();
  int free = H;
  int h = 0;
  if (m_header.m_hWnd) {
    h = services::ScaleForDpi(22);
    free -= h;
    m_header.MoveWindow(5, 0, std::max(W - 10, 0), h);
  }
  int b = 0;
  if (m_toolbar && m_toolbar->m_hWnd && m_toolbar->IsWindowVisible()) {
    const int t = m_toolbar->ButtonHeight();
    m_toolbar->MoveWindow(3, h + 3, std::max(W - 6, 0), t);
    b = t + 6;
    free -= b;
    // The buttons are sized from the toolbar, so they are placed after it has been moved.
    m_toolbar->LayoutButtons();
  }
  if (!m_buttons.empty()) {
    RECT first{};
    // Any button will do for the row height, since AddButton gives them all the same one.
    m_buttons.begin()->second->GetWindowRect(&first);
    const int r = first.bottom - first.top;
    free -= r + 6;
    // When the window is too low, the content keeps its minimum height m and the bottom row moves
    // down past the window's edge.
    const int y = h + b + 3 + std::max(free, m);
    int x = 5;
    for (int id : m_leftIds) {
      mfc::CButton* button = Button(id);
      if (!button || !button->m_hWnd || !button->IsWindowVisible()) continue;
      RECT own{};
      button->GetWindowRect(&own);
      button->MoveWindow(x, y, own.right - own.left, own.bottom - own.top);
      x += own.right - own.left;
    }
    int right = W - 5;
    // Right-aligned buttons are placed from the right edge inwards, so the first one added ends up
    // rightmost.
    for (int id : m_rightIds) {
      mfc::CButton* button = Button(id);
      if (!button || !button->m_hWnd || !button->IsWindowVisible()) continue;
      RECT own{};
      button->GetWindowRect(&own);
      const int width = own.right - own.left;
      button->MoveWindow(right - width, y, width, own.bottom - own.top);
      right -= width;
    }
    if (m_checkBox.m_hWnd) {
      // The check box takes what the left-aligned buttons leave of the bottom row.
      m_checkBox.MoveWindow(x + 5, y, std::max(right - x - 10, 0), r);
    }
  } else if (m_checkBox.m_hWnd) {
    m_checkBox.MoveWindow(5, h + b + 3 + std::max(free - RowHeight() - 6, m), std::max(W - 10, 0), RowHeight());
  }
  // The content must have its new size before UpdateScroll, which measures the client area.
  m_content.MoveWindow(5, h + b, std::max(W - 10, 0), std::max(free, m));
  m_content.UpdateScroll();
  m_content.PlaceControls();
  SetReadingTabOrder();
}

void Dialog::SetReadingTabOrder() {
  // Tab reads the flyout as a person does: the toolbar's mode buttons, the content's controls,
  // the check box, then the bottom row's buttons from left to right (OK before Cancel).
  std::vector<HWND> order;
  if (m_toolbar && m_toolbar->m_hWnd) order.push_back(m_toolbar->m_hWnd);
  if (m_content.m_hWnd) order.push_back(m_content.m_hWnd);
  if (m_checkBox.m_hWnd) order.push_back(m_checkBox.m_hWnd);
  for (int id : m_leftIds)
    if (mfc::CButton* button = Button(id); button && button->m_hWnd) order.push_back(button->m_hWnd);
  // The right-hand ids are stored from right to left, so they are read backwards: Cancel (2) added
  // before OK (1) is stored as 2, 1 and visited as 1, 2.
  for (auto it = m_rightIds.rbegin(); it != m_rightIds.rend(); ++it)
    if (mfc::CButton* button = Button(*it); button && button->m_hWnd) order.push_back(button->m_hWnd);
  // Tab order among sibling windows follows their z-order. Each window is put directly behind the
  // previous one, starting after the header.
  HWND after = m_header.m_hWnd ? m_header.m_hWnd : HWND_TOP;
  for (HWND w : order) {
    ::SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = w;
  }
}

void Dialog::ShowCheckBox(bool show, const wchar_t* text, bool checked) {
  if (!m_checkBox.m_hWnd) {
    // The box is created hidden and without a size; the ShowWindow and LayoutFlyout calls below
    // make it visible and place it. If creation fails, nothing else is done and IsCheckBoxChecked
    // returns false.
    if (!m_checkBox.Create(L"", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, mfc::CRect(0, 0, 0, 0), this, kCheckBoxId)) return;
    m_checkBox.SetFont(GetFont(), TRUE);
  }
  m_checkBox.ShowWindow(show ? SW_SHOW : SW_HIDE);
  m_checkBox.SetWindowText(text ? text : L"");
  m_checkBox.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
  LayoutFlyout();
}

bool Dialog::IsCheckBoxChecked() const { return m_checkBox.m_hWnd && m_checkBox.GetCheck() == BST_CHECKED; }

bool Dialog::IsToolbarWindow(const MSG* msg) const {
  // Only messages addressed to the toolbar window itself match, not those for its buttons.
  return msg && m_toolbar && m_toolbar->m_hWnd && msg->hwnd == m_toolbar->m_hWnd;
}

HBITMAP ReplaceBitmapColor(HBITMAP bitmap, COLORREF from, COLORREF to, HDC dc) {
  if (!bitmap) return nullptr;
  HDC memory = ::CreateCompatibleDC(dc);
  if (!memory) return nullptr;
  // A bitmap that is selected into dc cannot be read: a 1 x 1 stands in meanwhile.
  HBITMAP standIn = dc ? ::CreateBitmap(1, 1, 1, 1, nullptr) : nullptr;
  HGDIOBJ wasSelected = standIn ? ::SelectObject(dc, standIn) : nullptr;
  if (standIn && wasSelected != bitmap) {
    // Something else was selected: it goes back at once.
    ::SelectObject(dc, wasSelected);
    ::DeleteObject(standIn);
    standIn = nullptr;
  }
  BITMAP info{};
  ::GetObjectW(bitmap, sizeof info, &info);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = info.bmWidth;
  // A negative height makes the rows run from top to bottom.
  bmi.bmiHeader.biHeight = -info.bmHeight;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP copy = info.bmWidth > 0 && info.bmHeight > 0
                     ? ::CreateDIBSection(memory, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0)
                     : nullptr;
  if (copy && bits) {
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(info.bmHeight), bits, &bmi, DIB_RGB_COLORS);
    // 32-bit pixels are blue, green, red, unused.
    const std::uint32_t key = (GetRValue(from) << 16) | (GetGValue(from) << 8) | GetBValue(from);
    // COLORREF keeps red in the lowest byte while the pixels keep blue there, so the bytes are
    // reordered: RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 as a pixel.
    const std::uint32_t with = (GetRValue(to) << 16) | (GetGValue(to) << 8) | GetBValue(to);
    auto* p = static_cast<std::uint32_t*>(bits);
    for (long i = 0, n = static_cast<long>(info.bmWidth) * info.bmHeight; i < n; ++i)
      if ((p[i] & 0xFFFFFFu) == key) p[i] = (p[i] & 0xFF000000u) | with;
  }
  if (standIn) {
    ::SelectObject(dc, wasSelected);
    ::DeleteObject(standIn);
  }
  ::DeleteDC(memory);
  // The result is also null when the source has no size or the copy can't be created.
  return copy;
}

}  // namespace ParametricStudy::Flyout
