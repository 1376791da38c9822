// The chart host controls and the chart they host.
#include "controls/chart_host.h"

#include <algorithm>
#include <atomic>

#include "controls/control_base.h"
#include "controls/controls.h"
#include "controls/controls_internal.h"
#include "controls/internal/control_ids.h"
#include "platform/gdi/gdi.h"

namespace widgora {
namespace {

int g_live_charts = 0;
constexpr const wchar_t* kChartClass = L"WidgoraChart";

void EnsureChartClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcW(h, m, w, l); };
  wc.lpszClassName = kChartClass;
  done = RegisterClassExW(&wc) != 0;
}

}  // namespace

ChartWindow::ChartWindow(HWND parent) : parent_(parent) {
  EnsureChartClass();
  ++g_live_charts;
  hwnd_ = ::CreateWindowExW(0, kChartClass, L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChartWindow::Proc));
  }
}

ChartWindow::~ChartWindow() {
  --g_live_charts;
  if (hwnd_ && ::IsWindow(hwnd_)) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

int ChartWindow::LiveCount() { return g_live_charts; }
void ChartWindow::Show(bool on) {
  if (hwnd_) ::ShowWindow(hwnd_, on ? SW_SHOW : SW_HIDE);
}
void ChartWindow::Resize() {
  if (!hwnd_ || !::IsWindow(parent_)) return;
  RECT r{};
  ::GetClientRect(parent_, &r);
  ::MoveWindow(hwnd_, 0, 0, r.right, r.bottom, TRUE);
}
void ChartWindow::SetColors(COLORREF top, COLORREF bottom) {
  top_ = top;
  bottom_ = bottom;
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
}
void ChartWindow::SetData(std::vector<double> x, std::vector<double> y) {
  x_ = std::move(x);
  y_ = std::move(y);
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
}
void ChartWindow::SetAxisNames(std::wstring x, std::wstring y) {
  x_name_ = std::move(x);
  y_name_ = std::move(y);
}

LRESULT CALLBACK ChartWindow::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<ChartWindow*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!c) return DefWindowProcW(h, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    c->hwnd_ = nullptr;
    ::SetWindowLongPtrW(h, GWLP_USERDATA, 0);
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    ::GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(c->top_);
    FillRect(dc, &r, b);
    DeleteObject(b);
    const std::size_t n = std::min(c->x_.size(), c->y_.size());
    if (n >= 2) {
      const auto [xmin, xmax] = std::minmax_element(c->x_.begin(), c->x_.begin() + static_cast<long>(n));
      const auto [ymin, ymax] = std::minmax_element(c->y_.begin(), c->y_.begin() + static_cast<long>(n));
      const double dx = *xmax - *xmin, dy = *ymax - *ymin;
      const int w = r.right - 20, hh = r.bottom - 20;
      HPEN pen = CreatePen(PS_SOLID, 2, RGB(40, 90, 200));
      HGDIOBJ old = SelectObject(dc, pen);
      for (std::size_t i = 0; i < n; ++i) {
        const int px = 10 + (dx > 0 ? static_cast<int>((c->x_[i] - *xmin) / dx * w) : 0);
        const int py = 10 + hh - (dy > 0 ? static_cast<int>((c->y_[i] - *ymin) / dy * hh) : hh / 2);
        if (i == 0)
          MoveToEx(dc, px, py, nullptr);
        else
          LineTo(dc, px, py);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

namespace {

class ChartHandle final : public IWidgoraChartHandle {
 public:
  explicit ChartHandle(std::shared_ptr<ChartWindow> chart) : chart_(std::move(chart)) {
    ++ModuleObjectCount();
  }
  ~ChartHandle() { --ModuleObjectCount(); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IWidgoraChartHandle::kIid) {
      *ppv = static_cast<IWidgoraChartHandle*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HWND ChartWindowHandle() override { return chart_->hwnd(); }
  void SetAxisNames(const wchar_t* x, const wchar_t* y) override {
    chart_->SetAxisNames(x ? x : L"", y ? y : L"");
  }
  int LiveCharts() override { return ChartWindow::LiveCount(); }
  void SetData(const double* x, const double* y, int count) override {
    if (!x || !y || count <= 0) {
      chart_->SetData({}, {});
      return;
    }
    chart_->SetData(std::vector<double>(x, x + count), std::vector<double>(y, y + count));
  }

 private:
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<ChartWindow> chart_;
};

bool ReadDoubles(const VARIANT& v, std::vector<double>* out) {
  const VARIANT* p = (v.vt & VT_BYREF) ? v.pvarVal : &v;
  if (!p || !(p->vt & VT_ARRAY) || !p->parray) return false;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(p->parray, 1, &lo);
  SafeArrayGetUBound(p->parray, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    double d = 0;
    if ((p->vt & VT_TYPEMASK) == VT_R8) {
      SafeArrayGetElement(p->parray, &i, &d);
    } else if ((p->vt & VT_TYPEMASK) == VT_VARIANT) {
      VARIANT e, x;
      VariantInit(&e);
      VariantInit(&x);
      SafeArrayGetElement(p->parray, &i, &e);
      if (SUCCEEDED(VariantChangeType(&x, &e, 0, VT_R8))) d = x.dblVal;
      VariantClear(&e);
    }
    out->push_back(d);
  }
  return true;
}

class ChartHostCtrl : public WidgoraControl {
 public:
  ChartHostCtrl(const ControlIdentity& id, bool display) : WidgoraControl(id), display_(display) {}
  std::shared_ptr<ChartWindow> chart_;
  const platform::com::DispatchTable* DispatchMembers() const override;

 protected:
  bool CreateParts() override {
    chart_ = std::make_shared<ChartWindow>(m_hWnd);
    chart_->Resize();
    const int mode = GetUIColorMode();
    if (display_) {
      chart_->SetColors(0xFFFFFF, 0xFFFFFF);
    } else if (mode == 1 || mode == 2 || mode == 3 || mode == 7) {
      chart_->SetColors(0xFFFFFF, 0xFFFFFF);
    } else {
      const COLORREF c = TranslateColor(AmbientBackColor());
      chart_->SetColors(c, c);
    }
    chart_->Show(true);
    return true;
  }
  void LayoutParts(int, int) override {
    if (chart_) chart_->Resize();
  }
  bool display_;
};

const platform::com::DispatchTable* ChartHostCtrl::DispatchMembers() const {
  using C = ChartHostCtrl;
  static const platform::com::DispatchTable display{
      {1, L"Enabled", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* self, WORD f, DISPPARAMS*, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         if (f & DISPATCH_PROPERTYGET) RetBool(r, c->m_hWnd && ::IsWindowEnabled(c->m_hWnd));
         return S_OK;
       },
       {VT_BOOL}},
      {2, L"Show", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long v = 0;
         DispLong(p, 0, &v);
         if (auto& ch = ControlOf<C>(self)->chart_) ch->Show(v != 0);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"bReadOnly"}}}},
      {3, L"GetChart", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         VARIANT* out = nullptr;
         if (p->cArgs > 0 && (p->rgvarg[p->cArgs - 1].vt & VT_BYREF)) out = p->rgvarg[p->cArgs - 1].pvarVal;
         if (!out || !c->chart_) return RetBool(r, false), S_OK;
         // A counted handle instead of a bare address: the chart lives while the handle does.
         VariantClear(out);
         out->vt = VT_UNKNOWN;
         out->punkVal = new ChartHandle(c->chart_);
         return RetBool(r, true), S_OK;
       },
       {VT_BOOL, {{VT_VARIANT | VT_BYREF, L"chart"}}}},
  };
  static const platform::com::DispatchTable param{
      {1, L"Enabled", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* self, WORD f, DISPPARAMS*, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         if (f & DISPATCH_PROPERTYGET) RetBool(r, c->m_hWnd && ::IsWindowEnabled(c->m_hWnd));
         return S_OK;
       },
       {VT_BOOL}},
      {2, L"Show", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long v = 0;
         DispLong(p, 0, &v);
         if (auto& ch = ControlOf<C>(self)->chart_) ch->Show(v != 0);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"bReadOnly"}}}},
      {3, L"SetData", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(self);
         if (p->cArgs < 4 || !c->chart_) return S_OK;
         const VARIANT& x = p->rgvarg[p->cArgs - 1];
         const VARIANT& y = p->rgvarg[p->cArgs - 3];
         if (x.vt == VT_EMPTY || y.vt == VT_EMPTY) return S_OK;
         std::vector<double> xs, ys;
         if (!ReadDoubles(x, &xs) || !ReadDoubles(y, &ys)) return S_OK;
         c->chart_->SetData(std::move(xs), std::move(ys));
         return S_OK;
       },
       {VT_VOID, {{VT_VARIANT, L"x"}, {VT_I4, L"x_unit"}, {VT_VARIANT, L"y"}, {VT_I4, L"y_unit"}}}},
      {4, L"SetTooltipText", DISPATCH_METHOD,
       [](void*, WORD, DISPPARAMS*, VARIANT*) -> HRESULT { return S_OK; },
         {VT_VOID, {{VT_BSTR, L"tip"}}}},
      {5, L"SetAxisNames", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         std::wstring a, b;
         DispText(p, 0, &a);
         DispText(p, 1, &b);
         if (auto& ch = ControlOf<C>(self)->chart_) ch->SetAxisNames(a, b);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"name_x"}, {VT_BSTR, L"name_y"}}}},
  };
  return display_ ? &display : &param;
}

class DisplayChartCtrl final : public ChartHostCtrl {
 public:
  DisplayChartCtrl() : ChartHostCtrl({&clsid::kDisplayChartCtrl, &iid::kDisplayChartCtrlEvents, L""}, true) {}
};
class XLParamChartCtrl final : public ChartHostCtrl {
 public:
  XLParamChartCtrl()
      : ChartHostCtrl({&clsid::kXLParamChartCtrl, &iid::kXLParamChartCtrlEvents, L""}, false) {}
};

}  // namespace

HRESULT CreateDisplayChart(IUnknown* outer, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<DisplayChartCtrl>(outer, riid, ppv);
}
HRESULT CreateXLParamChart(IUnknown* outer, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<XLParamChartCtrl>(outer, riid, ppv);
}

}  // namespace widgora
