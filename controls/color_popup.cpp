#include "controls/color_popup.h"

#include "platform/gdi/gdi.h"
#include "platform/winapi/winapi.h"

namespace widgora {
namespace {

constexpr int kBox = 18, kMargin = 2, kCols = 8, kRows = 5, kDefaultBoxHeight = 20;
constexpr const wchar_t* kPopupClass = L"WidgoraColorPopup";
int g_live_popups = 0;

constexpr COLORREF Rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
constexpr COLORREF kCells[40] = {
    Rgb(0, 0, 0),       Rgb(165, 42, 0),    Rgb(0, 64, 64),     Rgb(0, 85, 0),      Rgb(0, 0, 94),
    Rgb(0, 0, 139),     Rgb(75, 0, 130),    Rgb(40, 40, 40),    Rgb(139, 0, 0),     Rgb(255, 104, 32),
    Rgb(139, 139, 0),   Rgb(0, 147, 0),     Rgb(56, 142, 142),  Rgb(0, 0, 255),     Rgb(123, 123, 192),
    Rgb(102, 102, 102), Rgb(255, 0, 0),     Rgb(255, 173, 91),  Rgb(50, 205, 50),   Rgb(60, 179, 113),
    Rgb(127, 255, 212), Rgb(125, 158, 192), Rgb(128, 0, 128),   Rgb(127, 127, 127), Rgb(255, 192, 203),
    Rgb(255, 215, 0),   Rgb(255, 255, 0),   Rgb(0, 255, 0),     Rgb(64, 224, 208),  Rgb(192, 255, 255),
    Rgb(72, 0, 72),     Rgb(192, 192, 192), Rgb(255, 228, 225), Rgb(210, 180, 140), Rgb(255, 255, 224),
    Rgb(152, 251, 152), Rgb(175, 238, 238), Rgb(104, 131, 139), Rgb(230, 230, 250), Rgb(255, 255, 255)};

bool EnsurePopupClass() {
  static bool done = false;
  if (done) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcW(h, m, w, l); };
  wc.lpszClassName = kPopupClass;
  done = RegisterClassExW(&wc) != 0;
  return done;
}

}  // namespace

CColorPopup::CColorPopup(COLORREF initial, HWND owner, std::wstring defaultText)
    : owner_(owner), initial_(initial), default_text_(std::move(defaultText)) {}
CColorPopup::~CColorPopup() = default;

COLORREF CColorPopup::CellColor(int i) { return i >= 0 && i < 40 ? kCells[i] : kClrDefault; }

RECT CColorPopup::CellRect(int i, bool withDefaultBox) {
  const int top = kMargin + (withDefaultBox ? kDefaultBoxHeight + kMargin : 0);
  const int r = i / kCols, c = i % kCols;
  return RECT{kMargin + c * kBox, top + r * kBox, kMargin + (c + 1) * kBox, top + (r + 1) * kBox};
}

int CColorPopup::LiveCount() { return g_live_popups; }

HWND CColorPopup::Open(POINT at, COLORREF initial, HWND owner, const wchar_t* defaultText) {
  EnsurePopupClass();
  auto* p = new CColorPopup(initial, owner, defaultText ? defaultText : L"");
  const bool def = !p->default_text_.empty();
  const int w = 2 * kMargin + kCols * kBox;
  const int h = 2 * kMargin + kRows * kBox + (def ? kDefaultBoxHeight + kMargin : 0);
  // An owner that is not a window gets no popup (the platform refuses such a creation).
  if (owner && !IsWindow(owner)) {
    delete p;
    return nullptr;
  }
  p->hwnd_ = CreateWindowExW(0, kPopupClass, L"", WS_POPUP | WS_VISIBLE | WS_BORDER, at.x, at.y, w + 2, h + 2,
                             owner, nullptr, nullptr, nullptr);
  if (!p->hwnd_) {
    // Its object would otherwise go only with a window it never got.
    delete p;
    return nullptr;
  }
  ++g_live_popups;
  SetWindowLongPtrW(p->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  SetWindowLongPtrW(p->hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CColorPopup::Proc));
  SetCapture(p->hwnd_);
  return p->hwnd_;
}

int CColorPopup::CellAt(POINT pt) const {
  const bool def = !default_text_.empty();
  if (def && pt.y >= kMargin && pt.y < kMargin + kDefaultBoxHeight && pt.x >= kMargin &&
      pt.x < kMargin + kCols * kBox)
    return -3;
  for (int i = 0; i < 40; ++i) {
    const RECT r = CellRect(i, def);
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

void CColorPopup::Finish(bool accepted, COLORREF colour) {
  if (finished_) return;
  finished_ = true;
  ReleaseCapture();
  HWND owner = owner_;
  const COLORREF initial = initial_;
  DestroyWindow(hwnd_);  // deletes this
  if (IsWindow(owner))
    SendMessageW(owner, accepted ? WM_COLORPICK_ACCEPTED : WM_COLORPICK_CANCELLED,
                 accepted ? colour : initial, 0);
}

LRESULT CALLBACK CColorPopup::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* p = reinterpret_cast<CColorPopup*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!p) return DefWindowProcW(h, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    --g_live_popups;
    delete p;
    return DefWindowProcW(h, msg, wp, lp);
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
      const bool def = !default_text_.empty();
      if (def) {
        RECT box{kMargin, kMargin, kMargin + kCols * kBox, kMargin + kDefaultBoxHeight};
        DrawEdge(dc, &box, hot_ == -3 ? EDGE_SUNKEN : EDGE_ETCHED, BF_RECT);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, default_text_.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      for (int i = 0; i < 40; ++i) {
        RECT r = CellRect(i, def);
        if (i == hot_) DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        InflateRect(&r, -3, -3);
        HBRUSH b = CreateSolidBrush(kCells[i]);
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int cell = CellAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (cell != hot_) {
        hot_ = cell;
        InvalidateRect(hwnd_, nullptr, FALSE);
        if (cell == -3 && IsWindow(owner_)) SendMessageW(owner_, WM_COLORPICK_CHANGED, kClrDefault, 0);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int cell = CellAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (cell >= 0)
        Finish(true, kCells[cell]);
      else if (cell == -3)
        Finish(true, kClrDefault);
      else
        Finish(false, initial_);
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE)
        Finish(false, initial_);
      else if ((wp == VK_RETURN || wp == VK_SPACE) && hot_ >= 0)
        Finish(true, kCells[hot_]);
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

}  // namespace widgora
