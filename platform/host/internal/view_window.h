// The window part the product-control stand-ins share: the control's child window, auto-fit
// through a subclass of the parent, the colours, the text colour, the folder, the update
// bracket and the window operations. The drawing and the input are the derived control's.
#pragma once

#include <utility>

#include <boost/any.hpp>
#include <boost/enable_shared_from_this.hpp>

#include "platform/comctl/comctl_basic.h"
#include "platform/gdi/gdi.h"
#include "platform/host/product_views.h"
#include "platform/winapi/fit_child.h"

namespace host::internal {

using namespace znq_controls;

// The window part: the control's child window, auto-fit through a subclass of the parent, the
// colours, the folder. The drawing and the input are the derived control's.
template <class Self, class Interface>
class StandinViewWindow : public Interface, public boost::enable_shared_from_this<Self>, public CZNQAPIBaseClass<Self> {
 public:
  ~StandinViewWindow() override {
    SetAutoFit(false);
    // The derived control is gone already: the window must not reach it while it goes.
    if (HWND w = std::exchange(window_, nullptr); w && IsWindow(w)) {
      SetWindowLongPtrW(w, GWLP_USERDATA, 0);
      DestroyWindow(w);
    }
  }
  long QueryInterface(boost::any& request) override {
    return this->template AnswerQuery<IZNQUnknown, IZNQControlWindow, Interface>(request);
  }
  void SetAutoFit(bool fit) override {
    if (!window_ || fit == fit_) return;
    fit_ = fit;
    platform::winapi::KeepChildFitted(parent_, window_, this, fit);
  }
  void Show(bool show) override {
    if (window_) ShowWindow(window_, show ? SW_SHOW : SW_HIDE);
  }
  void SetColors(int first, int second) override {
    colours_set_ = true;
    first_ = static_cast<COLORREF>(first);
    second_ = static_cast<COLORREF>(second);
    Redraw();
  }
  void SetTextColor(int colour) override {
    text_ = static_cast<COLORREF>(colour);
    Redraw();
  }
  void GetWindow(boost::any& out) override { out = window_; }
  void SetFolder(const wchar_t* folder) override { folder_ = folder ? folder : L""; }
  void Resize(bool repaint) override {
    ++resizes_;
    if (!window_ || !IsWindow(parent_)) return;
    RECT c;
    GetClientRect(parent_, &c);
    MoveWindow(window_, 0, 0, c.right, c.bottom, repaint ? TRUE : FALSE);
  }
  void Repaint() override {
    ++repaints_;
    Redraw();
  }
  HWND Window() const { return window_; }

 protected:
  bool Make(HWND parent, const wchar_t* cls) {
    Register(cls);
    parent_ = parent;
    RECT c;
    GetClientRect(parent, &c);
    window_ = CreateWindowExW(0, cls, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, c.right, c.bottom, parent, nullptr,
                              nullptr, nullptr);
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<Self*>(this)));
    return window_ != nullptr;
  }
  void Redraw() {
    if (window_ && updates_ == 0) InvalidateRect(window_, nullptr, TRUE);
  }
  int resizes_ = 0, repaints_ = 0;  ///< the window operations asked, for tests
  // The background: the two colours top to bottom, or the window colour.
  void PaintBackground(HDC dc, const RECT& r) const {
    if (!colours_set_) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
      return;
    }
    auto channel = [](COLORREF c, int shift) { return static_cast<COLOR16>(((c >> shift) & 0xFF) << 8); };
    TRIVERTEX v[2] = {{r.left, r.top, channel(first_, 0), channel(first_, 8), channel(first_, 16), 0xFF00},
                      {r.right, r.bottom, channel(second_, 0), channel(second_, 8), channel(second_, 16), 0xFF00}};
    GRADIENT_RECT g{0, 1};
    GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
  }
  static Self* From(HWND h) { return reinterpret_cast<Self*>(GetWindowLongPtrW(h, GWLP_USERDATA)); }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Self* self = From(h);
    if (msg == WM_NCDESTROY) {
      if (self) {
        self->SetAutoFit(false);
        self->window_ = nullptr;
      }
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      return DefWindowProcW(h, msg, wp, lp);
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      if (self) {
        self->PaintBackground(dc, r);
        self->Paint(dc, r);
      }
      EndPaint(h, &ps);
      return 0;
    }
    if (self) {
      LRESULT result = 0;
      if (self->Input(msg, wp, lp, &result)) return result;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }

  HWND parent_ = nullptr;
  HWND window_ = nullptr;
  bool fit_ = false;
  bool colours_set_ = false;
  COLORREF first_ = 0, second_ = 0;
  COLORREF text_ = RGB(0, 0, 0);
  std::wstring folder_;
  int updates_ = 0;  ///< update brackets open

 private:
  static void Register(const wchar_t* cls) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = cls;
    RegisterClassExW(&wc);  // fails harmlessly once the class exists
  }
};

/// The window a control is made on: the HWND in `parent` when it is a window, else null.
inline HWND StandinParentOf(const boost::any& parent) {
  const HWND* window = boost::any_cast<HWND>(&parent);
  return window && IsWindow(*window) ? *window : nullptr;
}

}  // namespace host::internal
