/*
 * Draws and drives a trackbar whose thumbs are markers, with a balloon hint and a small value
 * editor beside it. Mouse messages enter through CMultiSlider::WindowProc, change a marker's
 * position, and PlaceMarker turns that into rectangles which hit testing and painting share.
 * Layout must have measured the channel before those rectangles mean anything, so Paint runs it
 * whenever initialised_ is false. A marker made by a click waits in pending_ until the button is
 * released, while dragged_ and hovered_ only point into markers_, which owns the objects. Values,
 * texts and snapping come from the owner, which is told when markers are placed or removed.
 */
#include "animation/multi_slider.h"

#include <algorithm>
#include <cwchar>
#include <cmath>

#include "animation/motiqa_app.h"
#include "identity/pathora.h"

namespace motiqa {
namespace {

constexpr int kColorInfoText = 23, kColorInfoBk = 24;

// Halves go up, also below zero, because of the floor: RoundTo(2.5, 0) gives 3 and RoundTo(-2.5,
// 0) gives -2.
double RoundTo(double v, int decimals) {
  const double f = std::pow(10.0, decimals);
  return std::floor(f * v + 0.5) / f;
}

}  // namespace

// ---- The balloon hint ----

// The shadow's checkerboard and its brush, shared by the bubbles that exist: made by the first
// one created, freed with the last one destroyed.
struct ShadowPattern {
  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;
  int users = 0;
};
// A function-local static, so the pattern is built at the first call and does not depend on the
// order in which globals start.
static ShadowPattern& Shadow() {
  static ShadowPattern pattern;
  return pattern;
}

// The count rises before the test, so only the call that finds it at zero makes the bitmap and
// brush. A failed bitmap leaves the brush null, and the user is counted all the same.
static void TakeShadow() {
  ShadowPattern& p = Shadow();
  if (p.users++ > 0) return;
  const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};  // 1-bit rows, 16-bit aligned
  p.bitmap = ::CreateBitmap(8, 8, 1, 1, rows);
  p.brush = p.bitmap ? ::CreatePatternBrush(p.bitmap) : nullptr;
}

// Call once for each TakeShadow. The zero test keeps a surplus call from driving the count
// negative; the brush goes before the bitmap it was made from, and the reset lets the next bubble
// build a fresh pair.
static void DropShadow() {
  ShadowPattern& p = Shadow();
  if (p.users == 0 || --p.users > 0) return;
  if (p.brush) ::DeleteObject(p.brush);
  if (p.bitmap) ::DeleteObject(p.bitmap);
  p = ShadowPattern{};
}

// Destroying the window may already have given the shadow back through WM_NCDESTROY. holdsShadow_
// tells whether that happened, so one bubble does not release twice.
CBubble::~CBubble() {
  if (m_hWnd) DestroyWindow();
  if (holdsShadow_) DropShadow();
}

// Makes a popup of size zero that stays hidden; Layout sizes it once there is a text. The shadow
// is taken last, so the failure returns leave the shared count alone, and it is taken even when
// this bubble draws none.
BOOL CBubble::Create(mfc::CWnd* owner, bool shadow) {
  shadow_ = shadow;
  const wchar_t* cls = mfc::AfxRegisterWndClass(CS_BYTEALIGNCLIENT | CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                                ::GetSysColorBrush(kColorInfoBk));
  // Looking the class up by name confirms that the registration really took effect before a window
  // is built on it.
  WNDCLASSEXW registered{};
  if (!cls || !::GetClassInfoExW(mfc::AfxGetInstanceHandle(), cls, &registered))
    return FALSE;  // the class could not be registered
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, L"", WS_POPUP, 0, 0, 0, 0, owner && owner->m_hWnd ? owner->m_hWnd : nullptr,
                nullptr))
    return FALSE;
  TakeShadow();
  holdsShadow_ = true;
  return TRUE;
}

// Splits the text at line feeds, measures each line and sizes the window to fit. It needs the
// window, and it must use the same font and spacing as WM_PAINT or the lines will not fit the
// frame.
void CBubble::Layout(const mfc::CString& text) {
  centred_ = true;
  lines_.clear();
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  lineHeight_ = tm.tmHeight + tm.tmExternalLeading;
  extra_ = 0;
  std::wstring all = text.GetString();
  // Each carriage return adds the 5 pixels that WM_PAINT spends on the separator above a line
  // starting with one.
  for (wchar_t c : all)
    if (c == 13) extra_ += 5;
  int width = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = all.find(L'\n', start);
    std::wstring piece = all.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start);
    // A blank stands in for an empty line, so it is measured and drawn like the others and keeps
    // its height.
    if (piece.empty()) piece = L" ";
    SIZE s{};
    ::GetTextExtentPoint32W(dc, piece.c_str(), static_cast<int>(piece.size()), &s);
    width = std::max<int>(width, s.cx);
    lines_.emplace_back(piece.c_str());
    if (nl == std::wstring::npos) break;
    // A text with a line feed is aligned left; only a single line stays centred.
    centred_ = false;
    start = nl + 1;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  RECT w{};
  GetWindowRect(&w);
  int cx = width + 6 * ::GetSystemMetrics(SM_CXBORDER) + 10;
  // With a 1-pixel border, two lines of 13 pixels and one separator the height is 6 + 26 + 5 = 37,
  // and the shadow makes it 42.
  int cy = 6 * ::GetSystemMetrics(SM_CYBORDER) + static_cast<int>(lines_.size()) * lineHeight_ + extra_;
  if (shadow_) cx += 5, cy += 5;
  MoveWindow(w.left, w.top, cx, cy, TRUE);
}

// Layout comes first because keeping the bubble on the screen needs its new size. A repeat of the
// same text and place returns at once, which spares a redraw for each mouse message.
void CBubble::Show(POINT at, const mfc::CString& text) {
  if (text == text_ && at.x == at_.x && at.y == at_.y) return;
  Layout(text);
  SetWindowText(text.GetString());
  RECT w{};
  GetWindowRect(&w);
  int x = at.x, y = at.y;
  const int cx = w.right - w.left, cy = w.bottom - w.top;
  // Pushes the bubble back from the right edge: 100 pixels wide at x = 980 on a 1024-pixel screen,
  // it moves to 924.
  if (x + cx > ::GetSystemMetrics(SM_CXFULLSCREEN)) x = ::GetSystemMetrics(SM_CXFULLSCREEN) - cx;
  if (y + cy > ::GetSystemMetrics(SM_CYFULLSCREEN) - 20) y = ::GetSystemMetrics(SM_CYFULLSCREEN) - 20 - cy;
  ::SetWindowPos(m_hWnd, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
  Invalidate();
  UpdateWindow();
  text_ = text;
  // Keeps the place asked for, not the corrected one, so the next identical request is recognised
  // even when the bubble was pushed back.
  at_ = at;
  ++showCount;
}

void CBubble::Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
  // Clearing the text makes the next Show with the same words and place count as new; otherwise
  // the bubble would stay hidden.
  text_ = L"";
}

LRESULT CBubble::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Claims the erase as done. The paint fills the face itself, and the shadow strip must keep the
  // pixels that are already there for the pattern to darken.
  if (msg == WM_ERASEBKGND) return TRUE;
  // The window can go before the object does, for instance along with its owner window, so the
  // shadow is given back here too.
  if (msg == WM_NCDESTROY && holdsShadow_) {
    holdsShadow_ = false;
    DropShadow();
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT r{};
    GetClientRect(&r);
    // The last 5 pixels to the right and below belong to the shadow; the face and frame use the
    // rest.
    if (shadow_) r.right -= 5, r.bottom -= 5;
    ::FillRect(dc, &r, ::GetSysColorBrush(kColorInfoBk));
    {
      mfc::CDC frame(dc);
      frame.Draw3dRect(r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_3DDKSHADOW));
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(kColorInfoText));
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    const int x = 5;  // the indent is 0
    int y = r.top + 3 * ::GetSystemMetrics(SM_CYBORDER);
    // Works on a copy, because the leading carriage return is cut off below and the stored line
    // needs it again at the next paint.
    for (mfc::CString line : lines_) {
      if (line.GetLength() > 0 && line[0] == L'\r') {
        // A separator above the line: a white rule over a black one.
        HGDIOBJ pen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
        ::MoveToEx(dc, x, y, nullptr);
        ::LineTo(dc, r.right - x, y);
        ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
        ::MoveToEx(dc, x, y + 1, nullptr);
        ::LineTo(dc, r.right - 5, y + 1);
        ::SelectObject(dc, pen);
        line = line.Mid(1);
        y += 5;
      }
      RECT t{x, y, r.right, y + tm.tmHeight + tm.tmExternalLeading};
      ::DrawTextW(dc, line.GetString(), line.GetLength(), &t, DT_SINGLELINE | DT_VCENTER | (centred_ ? DT_CENTER : 0));
      y += lineHeight_;
    }
    if (shadow_) {
      ::SetBkColor(dc, RGB(255, 255, 255));
      // A one-bit pattern takes the text colour for its 0 bits and the background colour for its 1
      // bits. White there lets half of the pixels through unchanged, which gives the checkered
      // look.
      HGDIOBJ brush = ::SelectObject(dc, Shadow().brush);
      ::PatBlt(dc, r.left + 5, r.bottom, r.right - r.left, 5, kRopPatAnd);
      ::PatBlt(dc, r.right, r.top + 5, 5, r.bottom - r.top, kRopPatAnd);
      ::SelectObject(dc, brush);
    }
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  return mfc::CWnd::WindowProc(msg, wp, lp);
}

// ---- The exact-value editor ----

CEditInterval::CEditInterval(CMultiSlider* slider, CMultiSliderOwner* owner, const mfc::CString& t, double low,
                             double high, double v)
    : mfc::CDialog(233), text(t), value(v), slider_(slider), owner_(owner), low_(low), high_(high) {}

BOOL CEditInterval::OnInitDialog() {
  mfc::CDialog::OnInitDialog();
  SetDlgItemText(223, text.GetString());
  return TRUE;
}

// Both checks return without EndDialog, so the editor stays open with the whole text selected for
// retyping. Without an owner no text can be parsed, and every entry is refused.
void CEditInterval::OnOK() {
  mfc::CString typed;
  GetDlgItemText(223, typed);
  double v = 0;
  HWND edit = ::GetDlgItem(m_hWnd, 223);
  if (!owner_ || !owner_->ParseValue(slider_, typed, v)) {
    ::MessageBoxW(m_hWnd, LoadModuleString(201).GetString(), ::PrjName(), MB_OK);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SetFocus(edit);
    return;
  }
  // Both limits are themselves accepted.
  if (v < low_ || v > high_) {
    mfc::CString lowText, highText, message;
    owner_->FormatValue(slider_, low_, lowText);
    owner_->FormatValue(slider_, high_, highText);
    std::wstring format = LoadModuleString(207).GetString();
    // Wide strings are passed below, so each %s must become %ls. Searching on from at + 3 skips
    // the specifier just written: "%s to %s" turns into "%ls to %ls".
    for (std::size_t at = format.find(L"%s"); at != std::wstring::npos; at = format.find(L"%s", at + 3))
      format.replace(at, 2, L"%ls");
    message.Format(format.c_str(), lowText.GetString(), highText.GetString());
    ::MessageBoxW(m_hWnd, message.GetString(), ::PrjName(), MB_OK);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SetFocus(edit);
    return;
  }
  // Set only once the entry has passed, so after IDOK the caller reads a checked value here, and
  // after a cancel the initial one.
  text = typed;
  value = v;
  EndDialog(IDOK);
}

// ---- Mapping ----

int SliderPixelOfPosition(double p, double m, double M, int L, int R) {
  // Guards the divisions; an active channel that has not been measured yet is all zeros and ends
  // here as well.
  if (!(M > m) || R <= L) return L;
  // With a scale of 0 to 100 on pixels 12 to 212, position 25 gives 0.25 * 200 + 12 = 62.
  return static_cast<int>(RoundTo((p - m) / (M - m) * (R - L) + L, 0));
}

double SliderPositionOfPixel(int x, double m, double M, int L, int R) {
  if (!(M > m) || R <= L) return m;
  // On the same scale pixel 62 gives 25.0 and pixel 63 gives 25.5. Pixels outside the channel are
  // not clamped and yield positions beyond the scale, so callers check or clamp the result.
  return RoundTo(double(x - L) / (R - L) * (M - m) + m, 1);
}

int SliderTickStep(double m, double M, int ticks) {
  if (ticks < 2 || !(M > m)) return 0;  // a single tick gives no distance between ticks
  // Rounded to a whole step: 0 to 100 with 8 ticks is 14.29, hence 14. A scale much shorter than
  // its tick count gives 0, and Paint then draws no scale ticks.
  return static_cast<int>((M - m) / (ticks - 1) + 0.5);
}

// ---- The slider ----

CMultiSlider::CMultiSlider(CMultiSliderOwner* owner, int minMarkers, int maxMarkers)
    : owner_(owner), minMarkers_(minMarkers), maxMarkers_(maxMarkers) {}

// The hint window is owned by the slider's window, so it is taken down here before the base class
// goes.
CMultiSlider::~CMultiSlider() {
  if (font_) ::DeleteObject(font_);
  if (m_hWnd) KillTimer(2);
  if (hint_.m_hWnd) hint_.DestroyWindow();
}

// Only notes the new scale. Markers keep their old rectangles, and those outside the range stay in
// the list, until Layout runs at the next paint.
void CMultiSlider::SetScaleRange(double minimum, double maximum) {
  m_ = minimum;
  M_ = maximum;
  initialised_ = false;
}

int CMultiSlider::PixelOf(double p) const { return SliderPixelOfPosition(p, m_, M_, active_.left, active_.right); }
double CMultiSlider::PositionOf(int x) const { return SliderPositionOfPixel(x, m_, M_, active_.left, active_.right); }

// Measures the trackbar, drops markers that are off the scale and places the others. Both
// rectangles are read afresh from the control, so the margins cut below do not add up over
// repeated calls.
void CMultiSlider::Layout() {
  if (!m_hWnd) return;
  GetClientRect(&client_);
  SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel_));
  SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb_));
  channel_.left += (channel_.right - channel_.left) / 10;
  // The second tenth is taken from the width already shortened: a channel from 0 to 200 becomes 20
  // to 182.
  channel_.right -= (channel_.right - channel_.left) / 10;
  tickStep_ = SliderTickStep(m_, M_, static_cast<int>(SendMessage(TBM_GETNUMTICS)));
  active_ = channel_;
  active_.left += 2;
  active_.right -= 2;
  for (auto it = markers_.begin(); it != markers_.end();) {
    CMarker* mk = it->get();
    // Steps on before the marker can be removed, because erasing it would leave the iterator
    // invalid.
    ++it;
    if (mk->position < m_ || mk->position > M_)
      RemoveMarker(mk);
    else
      PlaceMarker(*mk);
  }
  if (!hint_.m_hWnd) hint_.Create(this, true);
  initialised_ = true;
}

// Works out rectangles only; repainting is left to the caller. It must follow each change of a
// position, or clicks and drawing would use the old place.
void CMultiSlider::PlaceMarker(CMarker& mk) {
  const int x = PixelOf(mk.position);
  // From the thumb's top to the channel's bottom, the tips below down to the thumb's bottom (a
  // trackbar whose thumb does not reach past its channel still gives the marker a body).
  const LONG top = std::min(thumb_.top, channel_.top - 4);
  const LONG bottom = std::max<LONG>(thumb_.bottom, channel_.bottom + 6);
  mk.body = RECT{x - 6, top, x + 6, channel_.bottom};
  mk.rightTip = RECT{x, channel_.bottom, x + 6, bottom};
  mk.leftTip = RECT{x - 6, channel_.bottom, x, bottom};
}

// Where markers overlap, the first in the list wins.
CMarker* CMultiSlider::HitTest(POINT p) {
  for (auto& mk : markers_)
    if (::PtInRect(&mk->rightTip, p) || ::PtInRect(&mk->leftTip, p) || ::PtInRect(&mk->body, p)) return mk.get();
  return nullptr;
}

int CMultiSlider::InsertMarkerSorted(std::unique_ptr<CMarker> mk) {
  // The id is passed by reference, so the owner can number a new marker here, before it enters the
  // list. One made by a click still has -1 at this point.
  if (owner_) owner_->OnMarkerPlaced(this, mk->position, mk->id);
  int index = 0;
  auto it = markers_.begin();
  // With markers at 10 and 30, a new one at 20 gets index 1. Another at 30 also gets index 1,
  // since it goes in front of its equal.
  for (; it != markers_.end() && (*it)->position < mk->position; ++it) ++index;
  markers_.insert(it, std::move(mk));
  if (owner_) owner_->OnMarkersChanged();
  return index;
}

// Adds a marker from code and returns false when it lies off the scale. The maximum number of
// markers is tested for clicks, not here.
bool CMultiSlider::AddMarker(double position, int id) {
  // About 0.00000012, so a position that misses an end of the scale through rounding is still
  // taken.
  const double tolerance = std::ldexp(1.0, -23);
  if (position < m_ - tolerance || position > M_ + tolerance) return false;
  auto mk = std::make_unique<CMarker>();
  mk->position = position;
  mk->id = id;
  PlaceMarker(*mk);
  InsertMarkerSorted(std::move(mk));
  if (m_hWnd) Invalidate();
  if (owner_) owner_->OnMarkersChanged();
  return true;
}

int CMultiSlider::GetMarkerPositions(std::vector<double>& out) const {
  out.clear();
  for (const auto& mk : markers_) out.push_back(mk->position);
  return static_cast<int>(out.size());
}

// The owner hears of the removal while the marker still exists. The pointers into the list are
// cleared before the erase, so none is left dangling.
void CMultiSlider::RemoveMarker(CMarker* target) {
  if (hovered_ == target) hovered_ = nullptr;
  int index = 0;
  for (auto it = markers_.begin(); it != markers_.end(); ++it, ++index) {
    if (it->get() != target) continue;
    // Copied because the erase destroys the target, and the id is still needed afterwards.
    const int id = target->id;
    if (owner_) owner_->OnMarkerRemoved(this, index, id);
    if (m_hWnd)
      for (const RECT* r : {&target->body, &target->leftTip, &target->rightTip}) InvalidateRect(r);
    if (dragged_ == target) dragged_ = nullptr;
    markers_.erase(it);
    // Closes the gap in the numbering: of the ids 0, 1 and 2, removing 1 turns 2 into 1.
    for (auto& mk : markers_)
      if (mk->id > id) --mk->id;
    return;
  }
}

void CMultiSlider::FormatLabel(mfc::CString& out, double position, bool withUnit, bool second, int id) {
  if (owner_)
    owner_->FormatPosition(out, this, position, withUnit, second, id);
  else
    out.Format(L"%g", position);
}

void CMultiSlider::Paint(HDC dc) {
  if (!initialised_) Layout();
  ::FillRect(dc, &client_, ::GetSysColorBrush(COLOR_BTNFACE));
  RECT ch = channel_;
  ::FillRect(dc, &ch, ::GetSysColorBrush(COLOR_WINDOW));
  ::DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  if (!font_) {
    LOGFONTW lf{};
    lf.lfHeight = 12;
    std::wcscpy(lf.lfFaceName, L"Arial");
    font_ = ::CreateFontIndirectW(&lf);
  }
  HGDIOBJ oldFont = font_ ? ::SelectObject(dc, font_) : nullptr;
  HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  const int h = client_.bottom - channel_.bottom;
  // Ticks reach halfway down the space under the channel. With the channel ending at 20 and the
  // client at 50, they stop at 35 and a label's lower edge sits at 50.
  const int y1 = static_cast<int>(RoundTo(channel_.bottom + h * 0.5, 0));
  auto tick = [&](double p, int id, bool label) {
    const int x = PixelOf(p);
    ::MoveToEx(dc, x, channel_.bottom, nullptr);
    ::LineTo(dc, x, y1);
    if (!label) return;
    mfc::CString text;
    FormatLabel(text, p, false, false, id);
    SIZE s{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &s);
    ::TextOutW(dc, x - s.cx / 2, y1 + h / 2 - s.cy, text.GetString(), text.GetLength());
  };
  if (tickStep_ > 0)
    for (double p = m_; p <= M_; p += tickStep_) tick(p, -1, p == m_ || p == M_);
  // A marker being dragged has no tick or label, since the hint shows its value meanwhile.
  for (const auto& mk : markers_)
    if (mk.get() != dragged_) tick(mk->position, mk->id, true);
  for (const auto& mk : markers_) {
    RECT b = mk->body, l = mk->leftTip, r = mk->rightTip;
    ::DrawEdge(dc, &b, EDGE_RAISED, BF_MIDDLE | BF_RIGHT | BF_TOPLEFT);
    ::DrawEdge(dc, &l, EDGE_RAISED, BF_MIDDLE | BF_DIAGONAL_ENDTOPLEFT);
    ::DrawEdge(dc, &r, EDGE_RAISED, BF_MIDDLE | BF_DIAGONAL_ENDBOTTOMLEFT);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  if (oldFont) ::SelectObject(dc, oldFont);
}

// Takes hold of a marker or prepares a new one. The base class is not called, so the trackbar's
// own thumb tracking does not start. The capture brings the release here even when it happens
// outside.
void CMultiSlider::OnLButtonDown(POINT p) {
  hint_.Hide();
  if (!::PtInRect(&active_, p)) return;
  dragged_ = HitTest(p);
  if (!dragged_ && static_cast<int>(markers_.size()) < maxMarkers_) {
    // Kept out of the list and unseen until the release confirms it, so the owner does not hear of
    // a click that is given up.
    pending_ = std::make_unique<CMarker>();
    pending_->position = owner_ ? owner_->SnapPosition(PositionOf(p.x)) : PositionOf(p.x);
    PlaceMarker(*pending_);
  }
  ::SetCapture(m_hWnd);
}

void CMultiSlider::OnMouseMove(POINT p) {
  if (dragged_) {
    if (!::PtInRect(&client_, p)) {
      // Outside: letting go removes the marker, which the remove cursor tells.
      hint_.Hide();
      if (static_cast<int>(markers_.size()) > minMarkers_) ::SetCursor(LoadModuleCursor(kCursorRemove));
      return;
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    // Inside the control but off the channel, the marker waits at its last place.
    if (!::PtInRect(&active_, p)) return;
    const double pos = PositionOf(p.x);
    if (pos < m_ || pos > M_) return;
    dragged_->position = owner_ ? owner_->SnapPosition(pos) : pos;
    PlaceMarker(*dragged_);
    Invalidate();
    ShowHintAtCursor(*dragged_);
    return;
  }
  // Hovering over a marker's label area shows its value after a second.
  if (::PtInRect(&hover_, p)) return;
  hover_ = RECT{};
  hovered_ = nullptr;
  for (auto& mk : markers_) {
    const RECT label = LabelRect(*mk);
    if (::PtInRect(&label, p)) {
      hovered_ = mk.get();
      hover_ = label;
      break;
    }
  }
  if (hovered_) {
    ::SetCapture(m_hWnd);
    // The capture just taken also reports moves outside the window, so the hint can be hidden when
    // the mouse leaves.
    SetTimer(2, 1000);
  } else {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    hint_.Hide();
    KillTimer(2);
  }
}

// Finishes a click or a drag. The owner hears of a drag only here, not during the moves.
LRESULT CMultiSlider::OnLButtonUp(POINT p) {
  SetFocus();
  hint_.Hide();
  ::ReleaseCapture();
  const double pos = PositionOf(p.x);
  if (pending_) {
    // The release only confirms; the new marker stands where the button was pressed. Letting go
    // off the channel discards it.
    if (::PtInRect(&channel_, p) && pos >= m_ && pos <= M_) {
      InsertMarkerSorted(std::move(pending_));
      Invalidate();
    }
    pending_.reset();
  } else if (dragged_) {
    if (::PtInRect(&client_, p)) {
      // The client area is wider than the channel, so a release beside the channel is brought to
      // the nearer end before snapping.
      dragged_->position = owner_ ? owner_->SnapPosition(std::clamp(pos, m_, M_)) : std::clamp(pos, m_, M_);
      PlaceMarker(*dragged_);
      if (owner_) {
        owner_->OnMarkerPlaced(this, dragged_->position, dragged_->id);
        owner_->OnMarkersChanged();
      }
      // Also repaints the tick and label that were left out during the drag.
      Invalidate();
    } else if (static_cast<int>(markers_.size()) > minMarkers_) {
      RemoveMarker(dragged_);
      Invalidate();
    }
    dragged_ = nullptr;
  }
  return owner_ ? owner_->OnMouseReleased(this) : 0;
}

void CMultiSlider::ShowHintAtCursor(const CMarker& m) {
  POINT at{};
  ::GetCursorPos(&at);
  // Half a cursor's size away from the hot spot, so the pointer does not cover the text.
  at.x += ::GetSystemMetrics(SM_CXCURSOR) / 2;
  at.y += ::GetSystemMetrics(SM_CYCURSOR) / 2;
  mfc::CString text;
  FormatLabel(text, m.position, true, false, m.id);
  hint_.Show(at, text);
}

// Reaches from the marker's body down over its label, but is only as wide as the body.
RECT CMultiSlider::LabelRect(const CMarker& m) const {
  RECT r = m.body;
  r.bottom = client_.bottom;
  return r;
}

// Edits a marker in the owner's values, not in positions: the start value and limits come from the
// owner, and an accepted value is converted back.
void CMultiSlider::OnRButtonUp(POINT p) {
  hint_.Hide();
  hover_ = RECT{};
  CMarker* mk = ::PtInRect(&active_, p) ? HitTest(p) : nullptr;
  if (!mk || !owner_) return;
  mfc::CString text;
  owner_->FormatPosition(text, this, mk->position, true, false, mk->id);
  INT_PTR result = IDCANCEL;
  double accepted = 0;
  {
    ResourceScope scope;
    CEditInterval editor(this, owner_, text, owner_->GetMinValue(this), owner_->GetMaxValue(this),
                         owner_->PositionToValue(this, mk->position));
    editor.m_pParentWnd = this;
    result = editor.DoModal();
    // Copied out because the editor ends with this block, and the resource scope with it.
    accepted = editor.value;
  }
  if (result == IDOK) {
    mk->position = owner_->ValueToPosition(this, accepted);
    owner_->OnMarkerPlaced(this, mk->position, mk->id);
    PlaceMarker(*mk);
    Invalidate();
    ShowHintAtCursor(*mk);
  }
  // The modal editor kept the toolbars from updating.
  ScheduleCommandUIUpdate();
  owner_->OnMarkersChanged();
}

LRESULT CMultiSlider::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Read for every message, but a point only for the mouse messages that use it.
  const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      // Into a bitmap of the client size first, so the marks do not flicker while dragged;
      // straight onto the window when no bitmap can be made.
      RECT c{};
      GetClientRect(&c);
      HDC mem = ::CreateCompatibleDC(dc);
      // At least one pixel each way, since a client area may be empty.
      HBITMAP bmp = mem ? ::CreateCompatibleBitmap(dc, std::max<int>(1, c.right), std::max<int>(1, c.bottom)) : nullptr;
      if (bmp) {
        HGDIOBJ old = ::SelectObject(mem, bmp);
        Paint(mem);
        ::BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteObject(bmp);
      } else {
        Paint(dc);
      }
      if (mem) ::DeleteDC(mem);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Paint fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnLButtonDown(p); return 0;
    case WM_MOUSEMOVE: {
      const LRESULT r = mfc::CSliderCtrl::WindowProc(msg, wp, lp);
      OnMouseMove(p);
      return r;
    }
    case WM_LBUTTONUP: return OnLButtonUp(p);
    case WM_TIMER:
      if (wp == 2) {
        if (hovered_)
          ShowHintAtCursor(*hovered_);
        else
          hint_.Hide(), hover_ = RECT{};
        // The timer repeats by itself; stopping it makes the hover hint appear once.
        KillTimer(2);
        return 0;
      }
      break;
    case WM_RBUTTONUP: OnRButtonUp(p); break;
    default: break;
  }
  return mfc::CSliderCtrl::WindowProc(msg, wp, lp);
}

}  // namespace motiqa
