// A control module with one control, a gauge: Value (1, persisted; setting it fires
// ValueChanged (1) with the new value), Reset (2), Caption (3, persisted), the stock
// properties, a click event, and self-registration.
#include "platform/mfc/olectl.h"
#include "platform/mfc/tests/test_control.h"
#include "mfc_test_control_res.h"

namespace {

using namespace mfc;
namespace pc = platform::com;

// The gauge's property page. Its two members stand between the control's properties and the page's
// fields: DDP_Text ties a member to a property by name, DDX_Text ties it to the field. For each
// field the DDP call precedes the DDX call, which is the order MFC asks for.
class GaugePage : public COlePropertyPage {
 public:
  GaugePage() : COlePropertyPage(IDD_GAUGE_PAGE) {}
  LONG value = 0;
  CString caption;
  void DoDataExchange(CDataExchange* dx) override {
    DDP_Text(dx, IDC_PAGE_VALUE, value, L"Value");
    DDX_Text(dx, IDC_PAGE_VALUE, value);
    DDP_Text(dx, IDC_PAGE_CAPTION, caption, L"Caption");
    DDX_Text(dx, IDC_PAGE_CAPTION, caption);
  }
};

// The gauge itself. Calls arrive through the dispatch table, mouse input and reflected
// notifications through the message map, and saved state through DoPropExchange. Changes of the
// value made by a caller meet in SetValue, which is what keeps the event, the modified flag and
// the repaint together.
class Gauge : public COleControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {IDD_GAUGE_PAGE}; }
  COlePropertyPage* MakePropertyPage(UINT) override { return new GaugePage; }
  CString TypeName() const override { return L"Tarnwell test gauge"; }
  LONG value = 0;
  CString caption = L"Gauge";
  const CLSID& ControlClassID() const override { return test_control::kClsid; }
  const IID& EventIID() const override { return test_control::kEvents; }
  const pc::DispatchTable* DispatchMembers() const override {
    // One table shared by all gauges, so its handlers capture nothing and find their object
    // through the self pointer.
    static const pc::DispatchTable table{
        {test_control::kDispValue, L"Value", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
         [](void* self, WORD flags, DISPPARAMS* params, VARIANT* result) -> HRESULT {
           auto* g = ControlOf<Gauge>(self);
           if (flags & DISPATCH_PROPERTYGET) {
             // A caller may leave out the result; the get still succeeds.
             if (result) {
               result->vt = VT_I4;
               result->lVal = g->value;
             }
             return S_OK;
           }
           VARIANT v;
           VariantInit(&v);
           // Converts what the caller passed, so the text "12" is accepted as 12. If that fails,
           // the gauge keeps its old value and no event is fired.
           if (FAILED(VariantChangeType(&v, pc::PutValue(params), 0, VT_I4))) return DISP_E_TYPEMISMATCH;
           g->SetValue(v.lVal);
           return S_OK;
         }},
        {test_control::kDispReset, L"Reset", DISPATCH_METHOD,
         [](void* self, WORD, DISPPARAMS*, VARIANT*) -> HRESULT {
           ControlOf<Gauge>(self)->SetValue(0);
           return S_OK;
         }},
        {test_control::kDispCaption, L"Caption", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
         [](void* self, WORD flags, DISPPARAMS* params, VARIANT* result) -> HRESULT {
           auto* g = ControlOf<Gauge>(self);
           if (flags & DISPATCH_PROPERTYGET) {
             if (result) {
               result->vt = VT_BSTR;
               // A fresh copy, which the caller has to free, usually with VariantClear.
               result->bstrVal = SysAllocString(g->caption);
             }
             return S_OK;
           }
           VARIANT v;
           VariantInit(&v);
           if (FAILED(VariantChangeType(&v, pc::PutValue(params), 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
           // A null BSTR is a valid empty string. The text is copied into the caption before
           // VariantClear frees it.
           g->caption = v.bstrVal ? v.bstrVal : L"";
           VariantClear(&v);
           g->InvalidateControl();
           return S_OK;
         }},
        {test_control::kDispNotify, L"Notify", DISPATCH_METHOD,
         [](void* self, WORD, DISPPARAMS*, VARIANT* result) -> HRESULT {
           auto* g = ControlOf<Gauge>(self);
           // The messages are sent only if the caller takes the answer.
           if (result) {
             result->vt = VT_BSTR;
             result->bstrVal = SysAllocString(g->TellParent());
           }
           return S_OK;
         }},
    };
    return &table;
  }
  // What the container reflected back, through the reflection entries and an OCM_ entry.
  int clicks = 0;
  // Like clicks, this adds up over the life of the control, so a second Notify would report 2.
  int draws = 0;
  void OnReflectedClick() { ++clicks; }
  // 7 is an arbitrary answer other than 0, so the sender can tell the control's own reply from the
  // default one.
  void OnReflectedNotify(NMHDR* hdr, LRESULT* result) { *result = hdr->code == NM_CLICK ? 7 : 0; }
  LRESULT OnOcmDrawItem(WPARAM, LPARAM lp) {
    // The comparison adds 1 or 0: the message counts only if the structure still names this window
    // after its trip through the parent.
    draws += reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem == m_hWnd;
    return TRUE;
  }
  // Answers for the button colour only; a null brush for other types means the control makes no
  // choice.
  HBRUSH CtlColor(HDC, UINT type) { return type == WM_CTLCOLORBTN ? GetSysColorBrush(COLOR_BTNFACE) : nullptr; }
  // Plays the part of a common control reporting to its parent. SendMessage returns after the
  // message has been handled, so the reflected handlers have updated the counters by the time the
  // text is formatted.
  CString TellParent() {
    HWND parent = ::GetParent(m_hWnd);
    const int id = GetDlgCtrlID();
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(id), NM_CLICK};
    const LRESULT notify = ::SendMessageW(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(id);
    dis.hwndItem = m_hWnd;
    ::SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    const LRESULT brush = ::SendMessageW(parent, WM_CTLCOLORBTN, 0, reinterpret_cast<LPARAM>(m_hWnd));
    // The one message without a handler in the gauge, to show what an unhandled reflection
    // returns.
    const LRESULT scroll = ::SendMessageW(parent, WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(m_hWnd));
    CString out;
    out.Format(L"click %d, notify %ld, draw %d, colour %d, scroll %ld", clicks, static_cast<long>(notify), draws,
               brush == reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)) ? 1 : 0, static_cast<long>(scroll));
    return out;
  }
  // An unchanged value returns early, so going from 0 to 12 and then putting 12 again fires one
  // event. The new value is stored before the event, so a handler that reads Value sees it, and
  // the event comes last because its handler may do anything, even close the control.
  void SetValue(LONG v) {
    if (v == value) return;
    value = v;
    SetModifiedFlag();
    InvalidateControl();
    FireEvent(test_control::kEventValueChanged, {_variant_t(static_cast<long>(v))});
  }
  // Serves both loading and saving. The base class goes first with the stock properties. The last
  // arguments are the defaults for a property missing from the data. Loading writes the members
  // directly and so fires no ValueChanged.
  void DoPropExchange(CPropExchange* px) override {
    COleControl::DoPropExchange(px);
    PX_Long(px, L"Value", value, 0);
    PX_String(px, L"Caption", caption, L"Gauge");
  }
  void OnDraw(CDC* dc, const CRect& bounds) override {
    dc->FillSolidRect(bounds, TranslateColor(GetBackColor()));
    CRect bar = bounds;
    // The bar is the value as a percentage of the width, limited to 0 to 100: at 196 pixels a
    // value of 33 gives 196 * 33 / 100 = 64 and 150 fills the whole width. Only the drawing is
    // limited; the text below shows the value as stored.
    bar.right = bar.left + bounds.Width() * std::clamp<LONG>(value, 0, 100) / 100;
    dc->FillSolidRect(bar, RGB(40, 120, 200));
    CString text;
    text.Format(L"%ls: %ld", caption.GetString(), static_cast<long>(value));
    CRect r = bounds;
    // Lets the background and the bar show through behind the text, which is drawn last for that
    // reason.
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  void OnLButtonDown(UINT, CPoint p) {
    // Passes the click position as the two arguments. Nothing follows this call, so a handler that
    // destroys the control leaves no later step here that would use it.
    FireEvent(DISPID_CLICK, {_variant_t(static_cast<long>(p.x)), _variant_t(static_cast<long>(p.y))});
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Gauge, COleControl)
  ON_WM_LBUTTONDOWN()
  ON_CONTROL_REFLECT(BN_CLICKED, &Gauge::OnReflectedClick)
  ON_NOTIFY_REFLECT(NM_CLICK, &Gauge::OnReflectedNotify)
  ON_MESSAGE(OCM_DRAWITEM, &Gauge::OnOcmDrawItem)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

COleControlModule& Module() {
  // Built on the first call, whichever entry point makes it, and kept for as long as the module is
  // loaded.
  static COleControlModule m = [] {
    COleControlModule mod;
    // One entry ties the class id, the ProgID and the display name to the function that makes a
    // Gauge. Another control in this module would need an entry of its own.
    mod.Add({&test_control::kClsid, test_control::kProgId, L"Tarnwell test gauge", &CreateControlObject<Gauge>});
    return mod;
  }();
  return m;
}

}  // namespace

// C linkage keeps the plain names that GetProcAddress is asked for, and default visibility keeps
// them exported even if the module is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  // Makes this module's MFC state current until the function returns, so resources are looked up
  // here and not in the calling program. The registration entry points do the same.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Module().GetClassObject(clsid, riid, ppv);
}
EXPORT HRESULT DllCanUnloadNow() { return Module().CanUnloadNow(); }
EXPORT HRESULT DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Module().RegisterServer();
}
EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return Module().UnregisterServer();
}
