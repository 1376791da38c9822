// The chart host controls: the display chart and the parameter chart, each hosting a chart of
// the product's control library on its window.
#include "controls/chart_host.h"

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <string>
#include <cstring>
#include <vector>

#include "controls/control_base.h"
#include "controls/controls.h"
#include "controls/controls_internal.h"
#include "controls/internal/control_ids.h"
#include "platform/core/product_ui_style.h"

// Each control is one shared class, ChartHostCtrl, whose flag, fixed at construction, picks which
// chart it makes, which pointer holds it and which dispatch table scripts see. CreateParts builds
// and styles the chart once a window exists; resizing, drawing and the dispatch members then reach
// it through Window() or the pointer itself. A chart that was not made leaves its pointer null, so
// those paths test for null and do nothing. The display chart can be handed out to callers in a
// counted COM handle, while the parameter chart is fed arrays and axis names.
class IZNQUIUnitsConverter;

namespace widgora {
namespace {

// A COM object that shares ownership of the chart, so a caller can keep using the chart after the
// control has dropped its own pointer.
class ChartHandle final : public IWidgoraChartHandle {
 public:
  explicit ChartHandle(boost::shared_ptr<znq_controls::IZNQChartCtrl> chart) : chart_(std::move(chart)) {
    // Paired with the decrement in the destructor, so the module's count includes each handle
    // still alive.
    ++ModuleObjectCount();
  }
  ~ChartHandle() { --ModuleObjectCount(); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IWidgoraChartHandle::kIid) {
      *ppv = static_cast<IWidgoraChartHandle*>(this);
      // The pointer handed out carries its own reference, which the caller must release.
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The new count is kept in a local because refs_ is gone once the object deletes itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  boost::shared_ptr<znq_controls::IZNQChartCtrl> Chart() override { return chart_; }

 private:
  // Starts at one: the creator owns that first reference, and GetChart passes it to the caller's
  // variant without another AddRef.
  std::atomic<ULONG> refs_{1};
  boost::shared_ptr<znq_controls::IZNQChartCtrl> chart_;
};

// The values of a one-dimensional array of 8-byte doubles held by value; empty when the variant
// holds no such array or its data cannot be locked.
znq_shared_array<double> VariantToDoubleArray(const VARIANT& v) {
  znq_shared_array<double> out;
  if (!(v.vt & VT_ARRAY) || (v.vt & VT_BYREF) || !v.parray) return out;
  SAFEARRAY* a = v.parray;
  // Elements of another size would be read past the array's data.
  if (SafeArrayGetDim(a) != 1 || SafeArrayGetElemsize(a) != sizeof(double)) return out;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(a, &data)) || !data) return out;
  // With one dimension checked above, bound 0 holds the whole count. The lower bound plays no
  // part, since the copy starts at the first stored element: an array indexed 1 to 3 gives three
  // values at 0 to 2.
  const ULONG count = a->rgsabound[0].cElements;
  out.resize(count);
  if (count) std::memcpy(out.data(), data, count * sizeof(double));
  SafeArrayUnaccessData(a);
  return out;
}

// The display chart's two colours: white, or under UI colour mode 2 the style's colours 100 and
// 101 when its flag 68 is set, else its colour 99 for both.
void DisplayChartColours(COLORREF& first, COLORREF& second) {
  // White is set first, so every early return and every failed colour lookup leaves a usable
  // value.
  first = second = 0xFFFFFF;
  if (GetUIColorMode() != 2) return;
  const auto style = platform::core::ProductUIStyle();
  if (!style) return;
  bool split = false;
  style->GetFlag(68, split);
  int a = 0, b = 0;
  // Each colour falls back by itself: if 100 is found as 0x112233 and 101 is not, the result is
  // 0x112233 and white.
  if (split) {
    if (style->GetColor(100, a)) first = static_cast<COLORREF>(a);
    if (style->GetColor(101, b)) second = static_cast<COLORREF>(b);
  } else if (style->GetColor(99, a)) {
    first = second = static_cast<COLORREF>(a);
  }
}

// What the hosted chart holds now, as one line of text, for the module's tests.
std::wstring Hex(std::uint32_t v, int digits) {
  wchar_t text[16];
  // The width is a minimum, padded with zeros: 0xFF with 6 digits gives 0000FF, while a value
  // needing 8 digits keeps all 8, which still fits the buffer.
  std::swprintf(text, 16, L"%0*X", digits, v);
  return text;
}
template <class T>
std::wstring Joined(const std::vector<T>& values) {
  // Values are separated by semicolons and printed with %g, so 1 and 2.5 give "1;2.5". That format
  // keeps six significant digits, so 1234567 reads as 1.23457e+06.
  std::wstring out;
  for (const T& v : values) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%g", static_cast<double>(v));
    out += (out.empty() ? L"" : L";") + std::wstring(text);
  }
  return out;
}

class ChartHostCtrl : public WidgoraControl {
 public:
  ChartHostCtrl(const ControlIdentity& id, bool display) : WidgoraControl(id), display_(display) {}
  const platform::com::DispatchTable* DispatchMembers() const override;
  /// The hosted chart's window part (either chart).
  znq_controls::IZNQControlWindow* Window() const {
    // Null until CreateParts has made the chart, so callers must test the result.
    if (display_) return chart_.get();
    return param_.get();
  }

  // At most one of these two pointers is set, the one display_ selects.
  boost::shared_ptr<znq_controls::IZNQChartCtrl> chart_;
  boost::shared_ptr<znq_controls::IZNQXLParamChartCtrl> param_;
  static HRESULT EnabledMember(void* self, WORD f, DISPPARAMS* p, VARIANT* r);
  static HRESULT StateMember(void* self, WORD f, DISPPARAMS* p, VARIANT* r);
  static HRESULT ShowMember(void* self, WORD f, DISPPARAMS* p, VARIANT* r);

 protected:
  bool CreateParts() override {
    // Success is reported even without a window or a chart: the control then lives on with nothing
    // hosted.
    if (!::IsWindow(m_hWnd)) return true;
    if (display_) {
      chart_ = znq_controls::CreateChartCtrl(boost::any(m_hWnd),
                                             boost::any(boost::shared_ptr<IZNQUIUnitsConverter>()));
      if (!chart_) return true;
      chart_->Resize(true);
      chart_->SetChartOption(false);
      COLORREF first = 0, second = 0;
      DisplayChartColours(first, second);
      chart_->SetColors(static_cast<int>(first), static_cast<int>(second));
      chart_->Show(true);
      return true;
    }
    param_ = znq_controls::CreateXLParamChartCtrl(boost::any(m_hWnd));
    if (!param_) return true;
    param_->SetGridLines(true);
    param_->SetMarkers(false);
    const int mode = GetUIColorMode();
    if (mode == 1 || mode == 2) {
      param_->SetBackground(0x00FFFFFF);
      param_->SetPlotFill(false, 0xFFFFFF);
    } else if (mode == 3 || mode == 7) {
      param_->SetBackground(0xFFFFFFFF);
      param_->SetPlotFill(true, 0xFFFFFF);
    } else {
      // The ambient colour may be a system colour index, so it is translated to a plain RGB value
      // first. That leaves the top byte zero, and the background sets it: 0x00F0F0F0 becomes
      // 0xFFF0F0F0, while the plot fill takes the colour as it is.
      const COLORREF c = TranslateColor(AmbientBackColor());
      param_->SetBackground(0xFF000000u | c);
      param_->SetPlotFill(true, c);
    }
    param_->Show(true);
    return true;
  }
  // The new size is not passed on; the chart is only told to resize.
  void LayoutParts(int, int) override {
    if (auto* w = Window()) w->Resize(true);
  }
  void OnDraw(mfc::CDC* dc, const mfc::CRect& bounds) override {
    // Only in these four modes is the hosted chart asked to repaint; the base class draws in every
    // mode.
    const int mode = GetUIColorMode();
    if (mode == 1 || mode == 2 || mode == 3 || mode == 7)
      if (auto* w = Window()) w->Repaint();
    WidgoraControl::OnDraw(dc, bounds);
  }
  bool display_;
};

// The window handle is tested first, so a control without a window reads as disabled.
HRESULT ChartHostCtrl::EnabledMember(void* self, WORD f, DISPPARAMS*, VARIANT* r) {
  auto* c = ControlOf<ChartHostCtrl>(self);
  // Writing is accepted and changes nothing.
  if (f & DISPATCH_PROPERTYGET) RetBool(r, c->m_hWnd && ::IsWindowEnabled(c->m_hWnd));
  return S_OK;
}

HRESULT ChartHostCtrl::ShowMember(void* self, WORD, DISPPARAMS* p, VARIANT*) {
  // The value stays 0 if no argument is read, which hides the chart. Any nonzero value shows it,
  // as it must, because a COM true is -1 and not 1.
  long v = 0;
  DispLong(p, 0, &v);
  if (auto* w = ControlOf<ChartHostCtrl>(self)->Window()) w->Show(v != 0);
  return S_OK;
}

// Builds the text from whichever chart exists; with neither, the result is an empty string.
HRESULT ChartHostCtrl::StateMember(void* self, WORD, DISPPARAMS*, VARIANT* r) {
  auto* c = ControlOf<ChartHostCtrl>(self);
  std::wstring text;
  if (c->chart_) {
    const host::ChartState st = host::ChartStateOf(*c->chart_);
    text = L"legend=" + std::to_wstring(st.legend) + L" shown=" + std::to_wstring(st.shown) +
           L" resizes=" + std::to_wstring(host::ChartResizes(*c->chart_)) + L" repaints=" +
           std::to_wstring(host::ChartRepaints(*c->chart_)) + L" colours=" + Hex(st.first, 6) + L"," +
           Hex(st.second, 6);
  } else if (c->param_) {
    const host::ParamChartState st = host::ParamChartStateOf(*c->param_);
    std::wstring calls;
    // Call names are widened one character at a time and joined with commas.
    for (const auto& call : st.calls) calls += (calls.empty() ? L"" : L",") + std::wstring(call.begin(), call.end());
    text = L"calls=" + calls + L" grid=" + std::to_wstring(st.gridLines) + L" markers=" +
           std::to_wstring(st.markers) + L" background=" + Hex(st.background, 8) + L" fill=" +
           std::to_wstring(st.fill) + L"," + Hex(st.fillColour, 6) + L" shown=" + std::to_wstring(st.shown) +
           L" data=" + std::to_wstring(st.dataCalls) + L" x=" + Joined(st.x) + L" y=" + Joined(st.y) +
           L" types=" + Joined(st.types) + L" values=" + Joined(st.values) + L" units=" +
           std::to_wstring(st.xUnit) + L"," + std::to_wstring(st.yUnit) + L" names=" + st.xName + L"|" + st.yName +
           L" repaints=" + std::to_wstring(st.repaints) + L" resizes=" + std::to_wstring(st.resizes);
  }
  RetText(r, text);
  return S_OK;
}

// The tables are static because callers receive a bare pointer to them; all controls of a kind
// share one. Member 3 means GetChart in one table and SetData in the other, so the two must not be
// mixed.
const platform::com::DispatchTable* ChartHostCtrl::DispatchMembers() const {
  using C = ChartHostCtrl;
  static const platform::com::DispatchTable display{
      {1, L"Enabled", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, &EnabledMember, {VT_BOOL}},
      {2, L"Show", DISPATCH_METHOD, &ShowMember, {VT_VOID, {{VT_BOOL, L"bReadOnly"}}}},
      {3, L"GetChart", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(self);
         VARIANT* out = nullptr;
         // COM stores arguments last to first, so the first declared one sits at cArgs - 1.
         if (p->cArgs > 0 && (p->rgvarg[p->cArgs - 1].vt & VT_BYREF)) out = p->rgvarg[p->cArgs - 1].pvarVal;
         if (!out) return RetBool(r, false), S_OK;
         // Releases whatever the caller's variant held before it is overwritten.
         VariantClear(out);
         out->vt = VT_UNKNOWN;
         // A counted handle instead of a bare address: the chart lives while the handle does.
         // Without a chart the address handed out is null.
         out->punkVal = c->chart_ ? new ChartHandle(c->chart_) : nullptr;
         // True means the variant was written, even when the chart in it is null.
         return RetBool(r, true), S_OK;
       },
       {VT_BOOL, {{VT_VARIANT | VT_BYREF, L"chart"}}}},
      // For tests: what the hosted chart was given.
      {120, L"TestChartState", DISPATCH_PROPERTYGET, &StateMember},
  };
  static const platform::com::DispatchTable param{
      {1, L"Enabled", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, &EnabledMember, {VT_BOOL}},
      {2, L"Show", DISPATCH_METHOD, &ShowMember, {VT_VOID, {{VT_BOOL, L"bReadOnly"}}}},
      {3, L"SetData", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(self);
         if (p->cArgs < 4 || !c->param_) return S_OK;
         // With four arguments, x is at index 3 and y at index 1 of the reversed array. DispLong
         // counts from the front instead, so the units are read as 1 and 3.
         const VARIANT& x = p->rgvarg[p->cArgs - 1];
         const VARIANT& y = p->rgvarg[p->cArgs - 3];
         // An empty variant keeps the curve already shown, whereas an argument that is not a
         // fitting array becomes an empty list and is still passed to SetData.
         if (x.vt == VT_EMPTY || y.vt == VT_EMPTY) return S_OK;
         long xUnit = 0, yUnit = 0;
         DispLong(p, 1, &xUnit);
         DispLong(p, 3, &yUnit);
         const znq_shared_array<double> xs = VariantToDoubleArray(x), ys = VariantToDoubleArray(y);
         // Every point a plain point of the curve, with the value 1.
         const znq_shared_array<znq_controls::DesignTableItemType> types(xs.size(),
                                                                         znq_controls::kDesignTableItemPoint);
         const znq_shared_array<double> values(xs.size(), 1.0);
         c->param_->SetData(xs, static_cast<int>(xUnit), ys, static_cast<int>(yUnit), types, values);
         c->param_->Repaint();
         return S_OK;
       },
       {VT_VOID, {{VT_VARIANT, L"x"}, {VT_I4, L"x_unit"}, {VT_VARIANT, L"y"}, {VT_I4, L"y_unit"}}}},
      {4, L"SetTooltipText", DISPATCH_METHOD, [](void*, WORD, DISPPARAMS*, VARIANT*) -> HRESULT { return S_OK; },
       {VT_VOID, {{VT_BSTR, L"tip"}}}},
      {5, L"SetAxisNames", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         std::wstring a, b;
         DispText(p, 0, &a);
         DispText(p, 1, &b);
         // Names given before the chart exists are dropped, not kept for later.
         if (auto& chart = ControlOf<C>(self)->param_) chart->SetAxisNames(a, b);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"name_x"}, {VT_BSTR, L"name_y"}}}},
      {120, L"TestChartState", DISPATCH_PROPERTYGET, &StateMember},
  };
  return display_ ? &display : &param;
}

// The two final classes add only their class and event ids and the flag that selects the chart.
class DisplayChartCtrl final : public ChartHostCtrl {
 public:
  DisplayChartCtrl() : ChartHostCtrl({&clsid::kDisplayChartCtrl, &iid::kDisplayChartCtrlEvents, L""}, true) {}
};
class XLParamChartCtrl final : public ChartHostCtrl {
 public:
  XLParamChartCtrl() : ChartHostCtrl({&clsid::kXLParamChartCtrl, &iid::kXLParamChartCtrlEvents, L""}, false) {}
};

}  // namespace

HRESULT CreateDisplayChart(IUnknown* outer, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<DisplayChartCtrl>(outer, riid, ppv);
}
HRESULT CreateXLParamChart(IUnknown* outer, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<XLParamChartCtrl>(outer, riid, ppv);
}

}  // namespace widgora
