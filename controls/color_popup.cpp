/*
 * Runs a pop-up palette in which one object lives exactly as long as its window. Open creates the
 * window, ties the object to it, measures the layout, adds tips, marks the starting colour and
 * takes the mouse capture. Proc then passes messages to Handle, where the pointer and the arrow
 * keys move hot_ through SetHotCell, and Finish reports to the owner and destroys the window,
 * which deletes the object. The two boxes have negative codes that serve as cell indexes, so
 * layout, painting and navigation share one numbering.
 */
#include "controls/color_popup.h"

#include <algorithm>

#include "controls/internal/dpi.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/winapi.h"

namespace widgora {
namespace {

constexpr const wchar_t* kPopupClass = L"WidgoraColorPopup";
// Goes up once a window exists and down in WM_NCDESTROY, so the count follows windows rather than
// constructor calls.
int g_live_popups = 0;

// Red sits in the low byte, so Rgb(153, 51, 0) is 0x00003399. The top byte stays zero, which keeps
// every cell distinct from kClrDefault.
constexpr COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
// The order is row by row with eight cells to a row, not the five per line written here: entry 8,
// Rgb(139, 0, 0), starts the second row.
constexpr COLORREF kCells[40] = {
    Rgb(0, 0, 0),       Rgb(153, 51, 0),    Rgb(51, 51, 0),     Rgb(0, 51, 0),      Rgb(0, 51, 102),
    Rgb(0, 0, 128),     Rgb(51, 51, 153),   Rgb(51, 51, 51),    Rgb(139, 0, 0),     Rgb(255, 104, 32),
    Rgb(139, 139, 0),   Rgb(0, 147, 0),     Rgb(56, 142, 142),  Rgb(0, 0, 255),     Rgb(123, 123, 192),
    Rgb(102, 102, 102), Rgb(255, 0, 0),     Rgb(255, 173, 91),  Rgb(50, 205, 50),   Rgb(60, 179, 113),
    Rgb(127, 255, 212), Rgb(125, 158, 192), Rgb(128, 0, 128),   Rgb(127, 127, 127), Rgb(255, 192, 203),
    Rgb(255, 215, 0),   Rgb(255, 255, 0),   Rgb(0, 255, 0),     Rgb(64, 224, 208),  Rgb(192, 255, 255),
    Rgb(72, 0, 72),     Rgb(192, 192, 192), Rgb(255, 228, 225), Rgb(210, 180, 140), Rgb(255, 255, 224),
    Rgb(152, 251, 152), Rgb(175, 238, 238), Rgb(104, 131, 139), Rgb(230, 230, 250), Rgb(255, 255, 255)};

// A failed registration leaves done false, so the next Open tries again. The class procedure only
// forwards to the default one, because messages sent during creation arrive before an object is
// attached; Open swaps in Proc afterwards.
bool EnsurePopupClass() {
  static bool done = false;
  if (done) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcW(h, m, w, l); };
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kPopupClass;
  done = RegisterClassExW(&wc) != 0;
  return done;
}

/// Moves the rectangle into the work area of the monitor under its top-left corner; a
/// rectangle larger than the area ends flush with its right and bottom edges.
void FitPopupIntoWorkArea(RECT& r) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  RECT work{};
  if (GetMonitorInfoW(MonitorFromPoint(POINT{r.left, r.top}, MONITOR_DEFAULTTONEAREST), &mi))
    work = mi.rcWork;
  else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
    return;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (r.left < work.left) OffsetRect(&r, work.left - r.left, 0);
  if (r.top < work.top) OffsetRect(&r, 0, work.top - r.top);
  // These two checks run last and so win over the left and top ones. With a work area ending at
  // 1000, a popup 164 wide at 950 would end at 1114 and moves left by 114 to 836.
  if (r.left + w > work.right) OffsetRect(&r, work.right - (r.left + w), 0);
  if (r.top + h > work.bottom) OffsetRect(&r, 0, work.bottom - (r.top + h));
}

}  // namespace

CColorPopup::CColorPopup(COLORREF initial, HWND owner, std::wstring defaultText, std::wstring customText)
    : default_text_(std::move(defaultText)),
      custom_text_(std::move(customText)),
      initial_(initial),
      chosen_(initial),
      owner_(owner) {
  box_ = ScaleForDpi(20);
  m_ = GetSystemMetrics(SM_CXEDGE);
  // PaintCell insets the swatch by m_ + 1 on each side, leaving box_ - 2 * m_ - 2 pixels. This
  // floor keeps that at 5 or more: with m_ = 2 the smallest box is 11, and 11 - 6 = 5.
  if (box_ - 2 * m_ - 2 < 5) box_ = 2 * m_ + 7;
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  // If the metrics can't be read, font_ stays null, and measuring and painting both use the font
  // already in the device context.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) font_ = CreateFontIndirectW(&ncm.lfMessageFont);
}
CColorPopup::~CColorPopup() {
  if (font_) DeleteObject(font_);
}

COLORREF CColorPopup::CellColor(int i) { return i >= 0 && i < kCount ? kCells[i] : kClrDefault; }

int CColorPopup::LiveCount() { return g_live_popups; }

CColorPopup* CColorPopup::FromWindow(HWND h) {
  // Comparing the window procedure proves that the user data holds a CColorPopup pointer before it
  // is cast; another window may keep anything there.
  if (!h || !IsWindow(h) || GetWindowLongPtrW(h, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&CColorPopup::Proc))
    return nullptr;
  return reinterpret_cast<CColorPopup*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

HWND CColorPopup::Open(POINT at, COLORREF initial, HWND owner, const wchar_t* defaultText,
                       const wchar_t* customText) {
  EnsurePopupClass();
  // An owner that is not a window gets no popup (the platform refuses such a creation).
  if (owner && !IsWindow(owner)) return nullptr;
  auto* p = new CColorPopup(initial, owner, defaultText ? defaultText : L"", customText ? customText : L"");
  p->hwnd_ = CreateWindowExW(0, kPopupClass, L"", WS_POPUP | WS_VISIBLE, at.x, at.y, 100, 100, owner, nullptr,
                             nullptr, nullptr);
  if (!p->hwnd_) {
    // Its object would otherwise go only with a window it never got.
    delete p;
    return nullptr;
  }
  ++g_live_popups;
  // The pointer must be stored before Proc is installed, since Proc finds its object through it.
  // ComputeLayout then has to precede AddCellTips, because the cell rectangles depend on the
  // height of the default box.
  SetWindowLongPtrW(p->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  SetWindowLongPtrW(p->hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CColorPopup::Proc));
  p->ComputeLayout();
  p->AddCellTips();
  p->MarkInitialCell(initial);
  SetCapture(p->hwnd_);
  return p->hwnd_;
}

// Sizes the window from its parts, top to bottom: default box, colour grid, custom box. The 100 x
// 100 size given at creation is only a placeholder, but the window's top-left corner is kept as
// the starting point.
void CColorPopup::ComputeLayout() {
  int tw = 0, th = 0;
  if (HasDefault() || HasCustom()) {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
    for (const std::wstring* t : {&default_text_, &custom_text_}) {
      if (t->empty()) continue;
      SIZE s{};
      GetTextExtentPoint32W(dc, t->c_str(), static_cast<int>(t->size()), &s);
      tw = std::max(tw, static_cast<int>(s.cx));
      th = std::max(th, static_cast<int>(s.cy));
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // The widest and tallest text sets the size for both boxes. With m_ = 2 and text 15 high, th
    // becomes 15 + 8 + 2 = 25.
    tw += 2 * m_;
    th += 4 * m_ + 2;
  }
  rows_ = (kCount + kColumns - 1) / kColumns;
  RECT wr{};
  GetWindowRect(hwnd_, &wr);
  // The grid alone, with a margin on each side: box_ = 20 and m_ = 2 give 164 x 104.
  RECT r{wr.left, wr.top, wr.left + 2 * m_ + kColumns * box_, wr.top + 2 * m_ + rows_ * box_};
  if (HasDefault()) {
    if (r.right - r.left < tw) r.right = r.left + tw;
    // With th = 25 and m_ = 2 this box runs from y = 2 to 29, and the window grows by 31, from 104
    // to 135. CellRect moves the cells down by the box height plus one margin, here 29.
    default_rect_ = RECT{m_, m_, r.right - r.left - m_, th + 2 * m_};
    r.bottom += th + 3 * m_;
    tw = r.right - r.left - 2 * m_;
  }
  if (HasCustom()) {
    if (r.right - r.left < tw) r.right = r.left + tw;
    // The custom box starts at the height reached so far, below the grid and any default box.
    // Continuing the example, it spans 135 to 162 and the window ends at 166.
    const int h = r.bottom - r.top;
    custom_rect_ = RECT{m_, h, r.right - r.left - m_, h + m_ + th};
    r.bottom += th + 3 * m_;
  }
  FitPopupIntoWorkArea(r);
  if (owner_) {
    RECT o{};
    GetWindowRect(owner_, &o);
    // A wider owner pushes the popup right by the difference: an owner 200 wide and a popup 164
    // wide give a shift of 36. Opened at the owner's left edge, and not moved by the fit, the
    // popup then lines up with its right edge.
    const int wider = (o.right - o.left) - (r.right - r.left);
    if (wider > 0) OffsetRect(&r, wider, 0);
  }
  MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CColorPopup::AddCellTips() {
  // The tip window is owned by the popup, so the system destroys it along with the popup. The
  // tools don't subclass the window, which is why Proc has to relay mouse messages to it.
  tips_ = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", 0, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
  if (!tips_) return;  // the popup works without tips
  static wchar_t empty_name[] = L"";  // every cell's name is empty
  for (int i = 0; i < kCount; ++i) {
    RECT r{};
    if (!CellRect(i, &r)) continue;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd_;
    ti.uId = 1;
    ti.rect = r;
    ti.lpszText = empty_name;
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

// Converts an index to client coordinates. With box_ = 20, m_ = 2 and no default box, cell 10 is
// column 2, row 1, so its corner is (42, 22). An index outside the grid returns false and leaves
// out untouched, while a box code returns its stored rectangle even if that box isn't shown.
bool CColorPopup::CellRect(int index, RECT* out) const {
  if (index == kCustomBox) {
    *out = custom_rect_;
    return true;
  }
  if (index == kDefaultBox) {
    *out = default_rect_;
    return true;
  }
  if (index < 0 || index >= kCount) return false;
  const int c = index % kColumns, r = index / kColumns;
  int top = r * box_ + m_;
  if (HasDefault()) top += (default_rect_.bottom - default_rect_.top) + m_;
  const int left = c * box_ + m_;
  *out = RECT{left, top, left + box_, top + box_};
  return true;
}

// A shown box returns its own code as its row, and ColumnOf does the same for the column. CellAt
// accepts that code in either position, so a box survives the trip from index to row and column
// and back.
int CColorPopup::RowOf(int index) const {
  if (index == kCustomBox) return HasCustom() ? kCustomBox : kNoCell;
  if (index == kDefaultBox) return HasDefault() ? kDefaultBox : kNoCell;
  if (index < 0 || index >= kCount) return kNoCell;
  return index / kColumns;
}
int CColorPopup::ColumnOf(int index) const {
  if (index == kCustomBox) return HasCustom() ? kCustomBox : kNoCell;
  if (index == kDefaultBox) return HasDefault() ? kDefaultBox : kNoCell;
  if (index < 0 || index >= kCount) return kNoCell;
  return index % kColumns;
}
int CColorPopup::CellAt(int row, int column) const {
  if ((row == kCustomBox || column == kCustomBox) && HasCustom()) return kCustomBox;
  if ((row == kDefaultBox || column == kDefaultBox) && HasDefault()) return kDefaultBox;
  // A box code for a box that isn't shown also ends here, since the codes are negative.
  if (row < 0 || column < 0 || row >= rows_ || column >= kColumns) return kNoCell;
  const int i = row * kColumns + column;
  return i < kCount ? i : kNoCell;
}

// Picks the cell drawn as the current choice; the first match wins. A colour that isn't in the
// table is credited to the custom box if there is one. kClrDefault without a default box takes the
// same path, as it matches no cell.
void CColorPopup::MarkInitialCell(COLORREF c) {
  if (c == kClrDefault && HasDefault()) {
    chosen_cell_ = kDefaultBox;
    return;
  }
  for (int i = 0; i < kCount; ++i)
    if (kCells[i] == c) {
      chosen_cell_ = i;
      return;
    }
  chosen_cell_ = HasCustom() ? kCustomBox : kNoCell;
}

void CColorPopup::SetHotCell(int index) {
  HDC dc = GetDC(hwnd_);
  if (hot_ >= 0 || hot_ == kCustomBox || hot_ == kDefaultBox) {
    const int old = hot_;
    // PaintCell reads hot_ to choose its look, so hot_ is cleared before the old cell is redrawn;
    // otherwise that cell would be painted raised again.
    hot_ = kNoCell;
    PaintCell(dc, old);
  }
  hot_ = index;
  PaintCell(dc, index);
  ReleaseDC(hwnd_, dc);
  // Only the default box is announced to the owner while the pointer moves. A colour cell just
  // updates chosen_, and the custom box leaves it alone because its colour comes from the dialog
  // in Finish.
  if (hot_ == kDefaultBox) {
    chosen_ = kClrDefault;
    if (IsWindow(owner_)) SendMessageW(owner_, WM_COLORPICK_CHANGED, kClrDefault, 0);
  } else if (hot_ >= 0) {
    chosen_ = kCells[hot_];
  }
}

// Ends the popup with an accept or a cancel, sending the colour as the message's first parameter.
// Accepting before anything was hot returns the initial colour, since chosen_ starts there. The
// object is normally gone on return, so callers must leave without touching a member.
void CColorPopup::Finish(UINT message) {
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (message == WM_COLORPICK_CANCELLED) chosen_ = initial_;
  if (message == WM_COLORPICK_ACCEPTED && hot_ == kCustomBox) {
    // While this is set, Proc doesn't take the capture back from the dialog, and a nested Finish
    // reports to the owner without destroying the window that owns the dialog.
    dialog_open_ = 1;
    // Being static, the dialog's custom colours carry over from one popup to the next until the
    // process ends.
    static COLORREF custom_colours[16] = {};
    CHOOSECOLORW cc{};
    cc.hwndOwner = hwnd_;
    cc.rgbResult = initial_;
    cc.lpCustColors = custom_colours;
    cc.Flags = CC_FULLOPEN | CC_ANYCOLOR;
    if (ChooseColorW(&cc)) {
      chosen_ = cc.rgbResult;
    } else {
      message = WM_COLORPICK_CANCELLED;
      chosen_ = initial_;
    }
    dialog_open_ = 0;
  }
  HWND self = hwnd_;
  if (IsWindow(owner_)) SendMessageW(owner_, message, chosen_, 0);
  // A deactivation while the dialog ran reported a cancel; the first call still closes.
  if (dialog_open_ || !IsWindow(self)) return;
  DestroyWindow(self);  // deletes this
}

void CColorPopup::PaintCell(HDC dc, int index) {
  RECT r{};
  if (index == kCustomBox) {
    if (!HasCustom()) return;
    r = custom_rect_;
    // The strip left above the box holds a separator made of one shadow line and one highlight
    // line; the text is centred in what remains.
    r.top += 2 * m_;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const int w = (custom_rect_.right - custom_rect_.left) - 4 * m_;
    RECT line{custom_rect_.left + 2 * m_, custom_rect_.top, custom_rect_.left + 2 * m_ + w, custom_rect_.top + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    OffsetRect(&line, 0, 1);
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner,
             GetSysColorBrush(chosen_cell_ == kCustomBox && hot_ != kCustomBox ? COLOR_3DLIGHT : COLOR_BTNFACE));
    if (hot_ == kCustomBox) DrawEdge(dc, &inner, BDR_RAISEDINNER, BF_RECT);
  } else if (index == kDefaultBox) {
    if (!HasDefault()) return;
    r = default_rect_;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner,
             GetSysColorBrush(chosen_cell_ == kDefaultBox && hot_ != kDefaultBox ? COLOR_3DLIGHT : COLOR_BTNFACE));
    RECT frame = inner;
    InflateRect(&frame, -2 * m_, -2 * m_);
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    if (hot_ == kDefaultBox)
      DrawEdge(dc, &inner, BDR_RAISEDINNER, BF_RECT);
    else if (chosen_cell_ == kDefaultBox)
      DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT);
  } else {
    if (!CellRect(index, &r)) return;
    // Hot takes precedence over chosen: a hot cell is raised on the plain face colour, and the
    // chosen one is sunken on a highlight only while it isn't hot.
    FillRect(dc, &r,
             GetSysColorBrush(chosen_cell_ == index && hot_ != index ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    if (hot_ == index)
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    else if (chosen_cell_ == index)
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    RECT swatch = r;
    InflateRect(&swatch, -(m_ + 1), -(m_ + 1));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HBRUSH brush = CreateSolidBrush(kCells[index]);
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
    Rectangle(dc, swatch.left, swatch.top, swatch.right, swatch.bottom);
    // The old pen and brush go back first, because GDI objects must not be deleted while selected
    // into a device context.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
    return;
  }
  // The box's text, centred on one line.
  HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const std::wstring& text = index == kCustomBox ? custom_text_ : default_text_;
  DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) SelectObject(dc, old);
}

// Moves the hot cell in a ring through the grid and whichever boxes are shown. With both boxes,
// Down from cell 34 (row 4, column 2) leaves the grid and lands on the custom box, then the
// default box, then cell 0. With nothing hot, row and column are both -1, so Down and Right prefer
// the custom box, and Up and Left the default box.
void CColorPopup::OnKey(UINT vk) {
  int row = RowOf(hot_), col = ColumnOf(hot_);
  const int last_row = RowOf(kCount - 1), last_col = ColumnOf(kCount - 1);
  auto to = [&](int r, int c) {
    row = r;
    col = c;
  };
  auto first_box_or = [&](int primary, int secondary, bool last) {
    // The first of the two boxes that is shown, else (0, 0) or the last cell.
    for (int b : {primary, secondary})
      if ((b == kCustomBox && HasCustom()) || (b == kDefaultBox && HasDefault())) return to(b, b);
    if (last) to(last_row, last_col); else to(0, 0);
  };
  const bool on_default = hot_ == kDefaultBox && HasDefault(), on_custom = hot_ == kCustomBox && HasCustom();
  switch (vk) {
    case VK_DOWN:
      if (on_default) to(0, 0);
      else if (on_custom) HasDefault() ? to(kDefaultBox, kDefaultBox) : to(0, 0);
      else {
        ++row;
        if (CellAt(row, col) < 0) first_box_or(kCustomBox, kDefaultBox, false);
      }
      break;
    case VK_UP:
      if (on_default) HasCustom() ? to(kCustomBox, kCustomBox) : to(last_row, last_col);
      else if (on_custom) to(last_row, last_col);
      else if (row > 0) --row;
      else first_box_or(kDefaultBox, kCustomBox, true);
      break;
    case VK_RIGHT:
      if (on_default) to(0, 0);
      else if (on_custom) HasDefault() ? to(kDefaultBox, kDefaultBox) : to(0, 0);
      else {
        // Right runs on to the next row, so cell 7 leads to cell 8; after cell 39 the row is 5,
        // which CellAt rejects, and the move leaves the grid.
        if (col < kColumns - 1) ++col; else { col = 0; ++row; }
        if (CellAt(row, col) < 0) first_box_or(kCustomBox, kDefaultBox, false);
      }
      break;
    case VK_LEFT:
      if (on_default) HasCustom() ? to(kCustomBox, kCustomBox) : to(last_row, last_col);
      else if (on_custom) to(last_row, last_col);
      else if (col > 0) --col;
      else if (row > 0) { --row; col = kColumns - 1; }
      else first_box_or(kDefaultBox, kCustomBox, true);
      break;
    default:
      return;
  }
  const int cell = CellAt(row, col);
  if (cell >= 0 || cell == kCustomBox || cell == kDefaultBox) SetHotCell(cell);
}

LRESULT CALLBACK CColorPopup::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* p = reinterpret_cast<CColorPopup*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!p) return DefWindowProcW(h, msg, wp, lp);
  // This is the window's last message, so the object is freed here however the window was
  // destroyed. The pointer is cleared first, so that a later message falls through to default
  // handling.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    --g_live_popups;
    delete p;
    return DefWindowProcW(h, msg, wp, lp);
  }
  // Mouse messages feed the cell tips; the popup keeps the capture while it is open.
  if (p->tips_ && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    MSG m{h, msg, wp, lp, 0, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}};
    SendMessageW(p->tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    if (GetCapture() != h && !p->dialog_open_) SetCapture(h);
  }
  return p->Handle(msg, wp, lp);
}

LRESULT CColorPopup::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client;
      GetClientRect(hwnd_, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      if (HasDefault()) PaintCell(dc, kDefaultBox);
      for (int i = 0; i < kCount; ++i) PaintCell(dc, i);
      if (HasCustom()) PaintCell(dc, kCustomBox);
      // The border is drawn last so that no cell paints over it.
      DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lp) - m_;
      int y = GET_Y_LPARAM(lp) - m_;
      const POINT pt{x, y};
      int cell;
      if (HasCustom() && PtInRect(&custom_rect_, pt)) {
        cell = kCustomBox;
      } else if (HasDefault() && PtInRect(&default_rect_, pt)) {
        cell = kDefaultBox;
      } else {
        if (HasDefault()) y -= default_rect_.bottom - default_rect_.top;
        // Integer division finds the cell: without a default box, with box_ = 20 and m_ = 2, the
        // point (45, 30) gives 43 / 20 = 2 and 28 / 20 = 1, which is cell 10.
        cell = CellAt(y / box_, x / box_);
        // Off the grid the last hot cell stays hot, so nothing is redrawn.
        if (cell < 0 || cell >= kCount) cell = hot_;
      }
      if (cell != hot_) SetHotCell(cell);
      return DefWindowProcW(hwnd_, msg, wp, lp);
    }
    case WM_LBUTTONUP: {
      // Default handling comes first because Finish may destroy the window and this object.
      DefWindowProcW(hwnd_, msg, wp, lp);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(hwnd_, &p);
      RECT wr{};
      GetWindowRect(hwnd_, &wr);
      // The capture also delivers releases outside the window, and those cancel. A release
      // anywhere inside accepts the hot cell, even over the border.
      Finish(PtInRect(&wr, p) ? WM_COLORPICK_ACCEPTED : WM_COLORPICK_CANCELLED);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_RETURN || wp == VK_SPACE) {
        Finish(WM_COLORPICK_ACCEPTED);
        return 0;
      }
      if (wp == VK_ESCAPE) {
        chosen_ = initial_;
        Finish(WM_COLORPICK_CANCELLED);
        return 0;
      }
      OnKey(static_cast<UINT>(wp));
      return DefWindowProcW(hwnd_, msg, wp, lp);
    case WM_KILLFOCUS:
      DefWindowProcW(hwnd_, msg, wp, lp);
      if (GetCapture() == hwnd_) ReleaseCapture();  // the popup stays open
      return 0;
    case WM_ACTIVATEAPP:
      DefWindowProcW(hwnd_, msg, wp, lp);
      // A zero wp means another application is being activated, which cancels the popup.
      if (!wp) Finish(WM_COLORPICK_CANCELLED);
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

}  // namespace widgora
