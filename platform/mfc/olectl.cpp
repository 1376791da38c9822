// COleControl and the control module.
#include "platform/mfc/olectl.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/com/stream.h"
#include "platform/winapi/module.h"

namespace mfc {

namespace pc = platform::com;

// One counter serves every control and every class factory made here, and CanUnloadNow reads it.
// RegistrationOf also uses this function's address to find the module's own file.
std::atomic<long>& ControlModuleLocks() {
  static std::atomic<long> locks{0};
  return locks;
}

// ---- Property exchange ----
namespace {
// Setting vt before the read tells the bag which type is wanted; a value that comes back as
// another type counts as missing. The variant is initialised first, so callers can clear it
// whether or not the read worked.
BOOL ReadAs(CPropExchange* px, const wchar_t* name, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  out->vt = vt;
  return SUCCEEDED(px->Bag()->Read(name, out, nullptr)) && out->vt == vt;
}

// Takes over the variant's contents: they are cleared whether or not the bag accepts them, which
// frees the BSTR that PX_String allocates.
BOOL Write(CPropExchange* px, const wchar_t* name, VARIANT& v) {
  const BOOL ok = SUCCEEDED(px->Bag()->Write(name, &v));
  VariantClear(&v);
  return ok;
}
}  // namespace

// The pattern of the PX_ functions: loading falls back to def and still returns TRUE, while saving
// ignores def and returns the bag's answer.
BOOL PX_Long(CPropExchange* px, const wchar_t* name, LONG& value, LONG def) {
  VARIANT v;
  if (px->IsLoading()) {
    value = ReadAs(px, name, VT_I4, &v) ? v.lVal : def;
    VariantClear(&v);
    return TRUE;
  }
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return Write(px, name, v);
}

BOOL PX_Bool(CPropExchange* px, const wchar_t* name, BOOL& value, BOOL def) {
  VARIANT v;
  if (px->IsLoading()) {
    // VARIANT_TRUE is -1, so the comparison turns it into the 1 that BOOL code compares with.
    value = ReadAs(px, name, VT_BOOL, &v) ? (v.boolVal != 0) : def;
    VariantClear(&v);
    return TRUE;
  }
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : 0;
  return Write(px, name, v);
}

BOOL PX_Double(CPropExchange* px, const wchar_t* name, double& value, double def) {
  VARIANT v;
  if (px->IsLoading()) {
    value = ReadAs(px, name, VT_R8, &v) ? v.dblVal : def;
    VariantClear(&v);
    return TRUE;
  }
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return Write(px, name, v);
}

BOOL PX_String(CPropExchange* px, const wchar_t* name, CString& value, const wchar_t* def) {
  VARIANT v;
  if (px->IsLoading()) {
    // A null BSTR is a valid empty string, so it gives L"" and not the default. The CString has
    // its own copy before VariantClear frees the BSTR.
    value = ReadAs(px, name, VT_BSTR, &v) ? CString(v.bstrVal ? v.bstrVal : L"") : CString(def);
    VariantClear(&v);
    return TRUE;
  }
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(value);
  return Write(px, name, v);
}

// Colours travel as signed 32-bit values: 0x80000005 is stored as -2147483643 and casts back to
// the same bits. The caller's value is assigned only when loading.
BOOL PX_Color(CPropExchange* px, const wchar_t* name, OLE_COLOR& value, OLE_COLOR def) {
  LONG l = static_cast<LONG>(value);
  const BOOL ok = PX_Long(px, name, l, static_cast<LONG>(def));
  if (px->IsLoading()) value = static_cast<OLE_COLOR>(l);
  return ok;
}

// ---- COleControl ----
BEGIN_MESSAGE_MAP(COleControl, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {
// The handlers cast self straight to COleControl*, so whoever invokes this table must pass exactly
// that pointer type as void*.
const pc::DispatchTable& StockMembers() {
  static const pc::DispatchTable table{
      {DISPID_BACKCOLOR, L"BackColor", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* self, WORD flags, DISPPARAMS* params, VARIANT* result) -> HRESULT {
         auto* c = static_cast<COleControl*>(self);
         if (flags & DISPATCH_PROPERTYGET) {
           if (result) {
             result->vt = VT_I4;
             result->lVal = static_cast<LONG>(c->GetBackColor());
           }
           return S_OK;
         }
         // The conversion goes into a local variant, so the caller's argument stays unchanged. A
         // VT_I4 result owns nothing and needs no clearing.
         VARIANT v;
         VariantInit(&v);
         const HRESULT hr = VariantChangeType(&v, pc::PutValue(params), 0, VT_I4);
         if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
         c->SetBackColor(static_cast<OLE_COLOR>(v.lVal));
         return S_OK;
       }},
      {DISPID_ENABLED, L"Enabled", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* self, WORD flags, DISPPARAMS* params, VARIANT* result) -> HRESULT {
         auto* c = static_cast<COleControl*>(self);
         if (flags & DISPATCH_PROPERTYGET) {
           if (result) {
             result->vt = VT_BOOL;
             result->boolVal = c->GetEnabled() ? VARIANT_TRUE : 0;
           }
           return S_OK;
         }
         VARIANT v;
         VariantInit(&v);
         if (FAILED(VariantChangeType(&v, pc::PutValue(params), 0, VT_BOOL))) return DISP_E_TYPEMISMATCH;
         c->SetEnabled(v.boolVal != 0);
         return S_OK;
       }},
      {DISPID_HWND, L"hWnd", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* result) -> HRESULT {
         if (result) {
           result->vt = VT_I8;
           result->llVal = reinterpret_cast<LONGLONG>(static_cast<COleControl*>(self)->m_hWnd);
         }
         return S_OK;
       }},
  };
  return table;
}
}  // namespace

// Runs the rest of a member on the control's owner thread when called from another one.
#define OLECTL_ON_OWNER(call)                                                                    \
  if (!OnOwnerThread()) [[unlikely]]                                                             \
    return pc::CallInApartment(owner_, [&]() -> HRESULT { return call; });                       \
  do {                                                                                           \
  } while (0)

// The constructing thread becomes the owner for the object's whole life. The reference count
// starts at 0, so a creator must AddRef before anything can call Release, as CreateControlObject
// does.
COleControl::COleControl() : owner_(pc::CurrentApartment()) {
  events_ = pc::ConnectionPoint::Create(this, IID_IDispatch);  // replaced once EventIID is known
  pc::CountObject(+1);
  ++ControlModuleLocks();
}

// Sinks are disconnected and the site is dropped before the window goes, so messages sent during
// DestroyWindow find no site to ask. The derived part is already gone here, so virtual calls reach
// only the COleControl versions. Both counters undo the constructor's increments.
COleControl::~COleControl() {
  if (events_) events_->UnadviseAll();
  if (site_) site_->Release();
  site_ = nullptr;
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  pc::CountObject(-1);
  --ControlModuleLocks();
}

// Each cast selects a different base subobject, so the pointers differ in value. IUnknown must
// give the same pointer each time, since COM clients compare it to tell objects apart; here it is
// the IDispatch one. IPersist is a base of two of the interfaces, so one path has to be named.
HRESULT COleControl::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IDispatch::kIid)) *ppv = static_cast<IDispatch*>(this);
  else if (IsEqualIID(iid, IOleObject::kIid)) *ppv = static_cast<IOleObject*>(this);
  else if (IsEqualIID(iid, IOleInPlaceObject::kIid) || IsEqualIID(iid, IOleWindow::kIid))
    *ppv = static_cast<IOleInPlaceObject*>(this);
  else if (IsEqualIID(iid, IOleControl::kIid)) *ppv = static_cast<IOleControl*>(this);
  else if (IsEqualIID(iid, IPersistPropertyBag::kIid)) *ppv = static_cast<IPersistPropertyBag*>(this);
  else if (IsEqualIID(iid, IPersistStreamInit::kIid) || IsEqualIID(iid, IPersist::kIid))
    *ppv = static_cast<IPersistStreamInit*>(this);
  else if (IsEqualIID(iid, IConnectionPointContainer::kIid)) *ppv = static_cast<IConnectionPointContainer*>(this);
  else if (IsEqualIID(iid, IProvideClassInfo2::kIid) || IsEqualIID(iid, IProvideClassInfo::kIid))
    *ppv = static_cast<IProvideClassInfo2*>(this);
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG COleControl::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG COleControl::Release() {
  // The new count is kept in a local: once it has been decremented, another thread's Release may
  // destroy the object, so refs_ must not be read again.
  const long r = --refs_;
  if (r != 0) return static_cast<ULONG>(r);
  // The control and its window go on the owner thread; when that thread has ended there is
  // nobody else to do it.
  if (OnOwnerThread() || pc::CallInApartment(owner_, [this] {
                           delete this;
                           return S_OK;
                         }) == RPC_E_DISCONNECTED)
    delete this;
  return 0;
}

bool COleControl::OnOwnerThread() const { return pc::IsCurrentApartment(owner_); }

// ---- Dispatch ----
HRESULT COleControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  // Zero says there is no type information, so callers must resolve names through GetIDsOfNames.
  return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return TYPE_E_ELEMENTNOTFOUND;
}

// The control's own table is asked first. The stock table gets its turn only when the member name
// itself, names[0], is unknown. If the member is found but an argument name is not, ids[0] is
// valid and the own table's error is returned as it is.
HRESULT COleControl::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // On another thread this line returns the result of the same call repeated on the owner thread,
  // where the test passes and the rest runs. The arguments are captured by reference, so they must
  // stay alive until that call returns.
  OLECTL_ON_OWNER(GetIDsOfNames(riid, names, count, lcid, ids));
  if (const auto* own = DispatchMembers()) {
    const HRESULT hr = own->GetIDsOfNames(names, count, ids);
    if (hr != DISP_E_UNKNOWNNAME || ids[0] != DISPID_UNKNOWN) return hr;
  }
  return StockMembers().GetIDsOfNames(names, count, ids);
}

HRESULT COleControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* excep, UINT* arg_err) {
  if (OnOwnerThread()) [[likely]]
    return InvokeHere(id, flags, params, result, excep, arg_err);
  return pc::CallInApartment(owner_, [&] { return InvokeHere(id, flags, params, result, excep, arg_err); });
}

HRESULT COleControl::InvokeHere(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                                UINT* arg_err) {
  // Handlers can rely on a non-null params; a caller that passes null gets an empty argument list.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (!params) params = &none;
  // The void* has to be made from a COleControl*, because the handlers and ControlOf cast back to
  // that type. With this many bases, a pointer to another one would have a different address.
  void* self = static_cast<COleControl*>(this);
  // A method of the control may release it: keep it alive for the call.
  AddRef();
  HRESULT hr = DISP_E_MEMBERNOTFOUND;
  try {
    // The own table wins: a control that lists a stock DISPID such as -501 replaces the stock
    // member. An id in neither table leaves DISP_E_MEMBERNOTFOUND.
    const auto* own = DispatchMembers();
    if (own && own->Find(id)) hr = own->Invoke(self, id, flags, params, result, excep, arg_err);
    else if (StockMembers().Find(id)) hr = StockMembers().Invoke(self, id, flags, params, result, excep, arg_err);
  } catch (const std::exception&) {
    // A C++ exception must not cross a COM interface, so it becomes an HRESULT here.
    hr = DISP_E_EXCEPTION;
  }
  // This may be the last reference and delete the object; only the local hr is used afterwards.
  Release();
  return hr;
}

// ---- Stock properties and services ----
void COleControl::SetBackColor(OLE_COLOR c) {
  // An unchanged value must neither mark the control modified nor repaint it. The new colour is
  // stored before the hook runs, so overrides see it through GetBackColor.
  if (back_color_ == c) return;
  back_color_ = c;
  SetModifiedFlag();
  OnBackColorChanged();
}

void COleControl::SetEnabled(BOOL on) {
  // Normalising makes the comparison below work for any non-zero input: with enabled_ at 1, a call
  // with 2 becomes 1 and returns without marking the control modified.
  on = on ? TRUE : FALSE;
  if (enabled_ == on) return;
  enabled_ = on;
  SetModifiedFlag();
  // Without a window the state is only remembered; DoVerbHere applies it when it creates one.
  if (m_hWnd) EnableWindow(on);
  OnEnabledChanged();
}

COLORREF COleControl::TranslateColor(OLE_COLOR c) {
  COLORREF out = 0;
  return SUCCEEDED(OleTranslateColor(c, nullptr, &out)) ? out : 0;
}

// Each failing step, from no site to a value that does not convert to VT_I4, leaves the default
// colour in place. The container's variant can be of any type and is cleared; the converted one is
// a plain integer.
OLE_COLOR COleControl::AmbientBackColor() {
  OLE_COLOR colour = 0x80000005;
  if (!site_) return colour;
  IDispatch* d = nullptr;
  if (SUCCEEDED(site_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) && d) {
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(pc::InvokeByDispid(d, DISPID_AMBIENT_BACKCOLOR, DISPATCH_PROPERTYGET, nullptr, 0, &v))) {
      VARIANT i4;
      VariantInit(&i4);
      if (SUCCEEDED(VariantChangeType(&i4, &v, 0, VT_I4))) colour = static_cast<OLE_COLOR>(i4.lVal);
    }
    VariantClear(&v);
    d->Release();
  }
  return colour;
}

BOOL COleControl::SetControlSize(int cx, int cy) {
  const int dpi = platform::winapi::LogPixels();
  // HIMETRIC has 2540 units to the inch, and MulDiv rounds to nearest: at 96 dpi, 96 pixels give
  // 2540 and 100 pixels give 2646.
  extent_.cx = ::MulDiv(cx, 2540, dpi);
  extent_.cy = ::MulDiv(cy, 2540, dpi);
  if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The extent is one of the saved properties, so a new size makes the control dirty.
  SetModifiedFlag();
  return TRUE;
}

HRESULT COleControl::FireEvent(DISPID id, std::initializer_list<_variant_t> args) {
  // Sinks hear the control's events on its owner thread, whoever fires them.
  OLECTL_ON_OWNER(FireEvent(id, args));
  // Events fired while frozen are dropped, not queued; S_FALSE lets the caller tell this from
  // delivery.
  if (frozen_ > 0) return S_FALSE;
  // These are shallow copies: strings and objects still belong to args, which outlives the call.
  // The list must not be cleared, or they would be freed twice.
  std::vector<VARIANT> list;
  for (const _variant_t& a : args) list.push_back(static_cast<const VARIANT&>(a));
  return events_->Fire(id, list.data(), static_cast<UINT>(list.size()));
}

// RegistrationOf writes the same five bits to the registry, so a change here needs the same change
// there. OLEMISC_SETCLIENTSITEFIRST matters to loading: DoPropExchange and InitNew ask the site
// for its ambient colour, so the site has to be set before them.
DWORD COleControl::MiscStatus() const {
  return OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
         OLEMISC_RECOMPOSEONRESIZE;
}

void COleControl::OnDraw(CDC* dc, const CRect& bounds) { dc->FillSolidRect(bounds, TranslateColor(back_color_)); }

LRESULT COleControl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Zero means the message is not a reflected one and takes the normal route.
  const UINT reflected = ::OcmToMessage(msg);
  if (reflected == 0) [[likely]]
    return CWnd::WindowProc(msg, wp, lp);
  LRESULT r = 0;
  if (OnWndMsg(msg, wp, lp, &r)) return r;
  if (ReflectChildNotify(reflected, wp, lp, &r)) return r;
  return DefWindowProc(msg, wp, lp);
}

// OnEraseBkgnd reports the background as erased without painting it, so OnDraw must cover the
// whole client area or old pixels stay visible.
void COleControl::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(r);
  OnDraw(&dc, r);
}

// ---- IOleObject ----
HRESULT COleControl::SetClientSite(IOleClientSite* site) {
  OLECTL_ON_OWNER(SetClientSite(site));
  // The new site is referenced before the old one is released, so setting the same site again
  // cannot destroy it in between.
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  // DISPID_UNKNOWN tells the control that any ambient property may have changed, as is the case
  // with a new container.
  if (site_) OnAmbientPropertyChanged(DISPID_UNKNOWN);
  return S_OK;
}

HRESULT COleControl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = site_;
  // The caller gets its own reference and must release it. With no site the result is still S_OK
  // and the pointer is null.
  if (site_) site_->AddRef();
  return S_OK;
}

HRESULT COleControl::Close(DWORD save_option) {
  OLECTL_ON_OWNER(Close(save_option));
  // Only the window goes; the object lives on until its last Release. PostNcDestroy is empty so
  // that destroying the window does not delete it.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  return S_OK;
}

HRESULT COleControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT position) {
  OLECTL_ON_OWNER(DoVerbHere(verb, site, parent, position));
  return DoVerbHere(verb, site, parent, position);
}

HRESULT COleControl::DoVerbHere(LONG verb, IOleClientSite* site, HWND parent, LPCRECT position) {
  // A site passed with the verb replaces the current one before the verb runs, so the ambient
  // values are those of the new container.
  if (site && site != site_) SetClientSite(site);
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE: {
      // The first activation creates the window, which needs a parent; later ones move it, if a
      // position is given, and show it.
      if (!m_hWnd) {
        if (!parent) return E_INVALIDARG;
        const CRect r = position ? CRect(*position) : CRect(0, 0, 100, 50);
        if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top, r.Width(),
                      r.Height(), parent, nullptr))
          return E_FAIL;
        // Catches up with a SetEnabled or a load that happened before there was a window.
        if (!enabled_) EnableWindow(FALSE);
        const int dpi = platform::winapi::LogPixels();
        // The extent follows the size the window was given: the 100 by 50 default at 96 dpi gives
        // 2646 by 1323.
        extent_.cx = ::MulDiv(r.Width(), 2540, dpi);
        extent_.cy = ::MulDiv(r.Height(), 2540, dpi);
      } else if (position) {
        SetObjectRects(position, position);
      }
      ShowWindow(SW_SHOW);
      return S_OK;
    }
    case OLEIVERB_HIDE:
      if (m_hWnd) ShowWindow(SW_HIDE);
      return S_OK;
    case OLEIVERB_PROPERTIES: {
      // The pages' templates are in this control's module.
      AFX_MANAGE_STATE(AfxGetStaticModuleState());
      if (PropertyPages().empty()) return E_NOTIMPL;
      OnProperties(parent);
      // The verb succeeds however the sheet was closed; OK and Cancel are not told apart here.
      return S_OK;
    }
    default:
      return E_NOTIMPL;
  }
}

HRESULT COleControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

HRESULT COleControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
  if (!size) return E_POINTER;
  OLECTL_ON_OWNER(SetExtent(aspect, size));
  extent_ = *size;
  // The inverse of SetControlSize: 2646 at 96 dpi gives 100 pixels again. Without a window only
  // the extent is kept.
  if (m_hWnd) {
    const int dpi = platform::winapi::LogPixels();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, ::MulDiv(size->cx, dpi, 2540), ::MulDiv(size->cy, dpi, 2540),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return S_OK;
}

HRESULT COleControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

HRESULT COleControl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = MiscStatus();
  return S_OK;
}

// ---- IOleInPlaceObject and IOleControl ----
HRESULT COleControl::GetWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = m_hWnd;
  // Before activation there is no window: the caller gets a null handle and E_FAIL.
  return m_hWnd ? S_OK : E_FAIL;
}

HRESULT COleControl::SetObjectRects(LPCRECT position, LPCRECT clip) {
  if (!position) return E_POINTER;
  OLECTL_ON_OWNER(SetObjectRects(position, clip));
  // Before the window exists the call succeeds without effect; the position comes again with the
  // activating verb. The clip rectangle is not used.
  if (m_hWnd) MoveWindow(*position);
  return S_OK;
}

HRESULT COleControl::OnAmbientPropertyChange(DISPID id) {
  OLECTL_ON_OWNER(OnAmbientPropertyChange(id));
  OnAmbientPropertyChanged(id);
  return S_OK;
}

HRESULT COleControl::FreezeEvents(BOOL freeze) {
  OLECTL_ON_OWNER(FreezeEvents(freeze));
  // Freezes nest: after two freezes and one unfreeze the count is 1 and events are still dropped.
  // An extra unfreeze stays at 0, so the next freeze still works.
  frozen_ = std::max(0, frozen_ + (freeze ? 1 : -1));
  return S_OK;
}

// ---- Persistence ----
HRESULT COleControl::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = ControlClassID();
  return S_OK;
}

void COleControl::DoPropExchange(CPropExchange* px) {
  // The version is exchanged first and put into px, so that overrides calling this base first, and
  // Exchange afterwards, can see which version the data have. Data without one count as the
  // current version.
  LONG version = px->GetVersion();
  PX_Long(px, L"_Version", version, kControlPersistVersion);
  px->SetVersion(version);
  // Without a saved colour the control takes its container's ambient back colour.
  PX_Color(px, L"BackColor", back_color_, px->IsLoading() ? AmbientBackColor() : back_color_);
  // Members are exchanged directly and not through the setters, so a load runs no change hooks;
  // Exchange brings the window up to date afterwards.
  PX_Bool(px, L"Enabled", enabled_, TRUE);
  // The current extent is the default, so data without a size leave the control as large as it
  // was.
  LONG cx = extent_.cx, cy = extent_.cy;
  PX_Long(px, L"_ExtentX", cx, extent_.cx);
  PX_Long(px, L"_ExtentY", cy, extent_.cy);
  extent_ = {cx, cy};
}

// Property bags and streams both end up here, so DoPropExchange describes a control's saved state
// for either format. Versions keep the major number in the high word: with 0x00010000 understood,
// 0x00010005 loads and 0x00020000 is refused.
HRESULT COleControl::Exchange(IPropertyBag* bag, bool loading) {
  CPropExchange px(bag, loading);
  try {
    DoPropExchange(&px);
  } catch (const std::exception&) {
    return E_FAIL;
  }
  // Data of a newer major version than this control understands are refused.
  if (loading && (px.GetVersion() >> 16) > (kControlPersistVersion >> 16)) return E_FAIL;
  if (loading) {
    if (m_hWnd) {
      EnableWindow(enabled_);
      InvalidateControl();
    }
    // A freshly loaded control matches its saved data. After a save the flag is left to the
    // callers, who know whether clear_dirty was asked for.
    SetModifiedFlag(FALSE);
  }
  return S_OK;
}

HRESULT COleControl::InitNew() {
  OLECTL_ON_OWNER(InitNew());
  back_color_ = AmbientBackColor();
  // The flag is cleared after this hook, so a control that uses its setters to reset itself does
  // not start out modified.
  OnResetState();
  SetModifiedFlag(FALSE);
  return S_OK;
}

HRESULT COleControl::Load(IPropertyBag* bag, IErrorLog* log) {
  if (!bag) return E_POINTER;
  OLECTL_ON_OWNER(Load(bag, log));
  return Exchange(bag, true);
}

// save_all makes no difference: the PX_ functions write each value, even one equal to its default.
HRESULT COleControl::Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) {
  if (!bag) return E_POINTER;
  OLECTL_ON_OWNER(Save(bag, clear_dirty, save_all));
  const HRESULT hr = Exchange(bag, false);
  if (SUCCEEDED(hr) && clear_dirty) SetModifiedFlag(FALSE);
  return hr;
}

// The stream is read into a property map and served from a temporary bag, so loading then runs as
// from a container's own bag.
HRESULT COleControl::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  OLECTL_ON_OWNER(Load(stream));
  pc::PropertyMap props;
  std::string error;
  HRESULT hr = pc::LoadPropertyStream(stream, &props, &error);
  if (FAILED(hr)) return hr;
  IPropertyBag* bag = nullptr;
  hr = pc::CreatePropertyBag(props, &bag);
  if (FAILED(hr)) return hr;
  hr = Exchange(bag, true);
  bag->Release();
  return hr;
}

// The reverse of loading: the control writes into an empty bag, whose contents then go to the
// stream. Nothing reaches the stream unless the exchange succeeded, and the dirty flag is cleared
// only after the stream was written.
HRESULT COleControl::Save(IStream* stream, BOOL clear_dirty) {
  if (!stream) return E_POINTER;
  OLECTL_ON_OWNER(Save(stream, clear_dirty));
  IPropertyBag* bag = nullptr;
  HRESULT hr = pc::CreatePropertyBag({}, &bag);
  if (FAILED(hr)) return hr;
  hr = Exchange(bag, false);
  pc::PropertyMap written;
  if (SUCCEEDED(hr)) hr = pc::BagProperties(bag, &written);
  bag->Release();
  if (SUCCEEDED(hr)) hr = pc::SavePropertyStream(written, stream);
  if (SUCCEEDED(hr) && clear_dirty) SetModifiedFlag(FALSE);
  return hr;
}

HRESULT COleControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  return E_NOTIMPL;
}

// ---- Connection points and class info ----
HRESULT COleControl::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT COleControl::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Both interface ids lead to the same connection point, so a sink that only knows IDispatch can
  // also listen.
  if (!IsEqualIID(iid, EventIID()) && !IsEqualIID(iid, IID_IDispatch)) return CONNECT_E_NOCONNECTION;
  *out = events_->Point();
  return S_OK;
}

HRESULT COleControl::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// Since GetClassInfo offers no type information, this is how a container learns the event
// interface id to pass to FindConnectionPoint.
HRESULT COleControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = EventIID();
  return S_OK;
}

// ---- The control module ----
HRESULT COleControlModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (const auto& c : classes_) {
    if (!IsEqualCLSID(*c.clsid, clsid)) continue;
    IClassFactory* f = nullptr;
    HRESULT hr = pc::CreateClassFactory(c.create, &ControlModuleLocks(), &f);
    if (FAILED(hr)) return hr;
    hr = f->QueryInterface(riid, ppv);
    // Drops the creation reference: on success the caller's pointer keeps the factory alive, and
    // on failure the factory goes.
    f->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT COleControlModule::CanUnloadNow() const { return ControlModuleLocks().load() == 0 ? S_OK : S_FALSE; }

pc::ClassRegistration COleControlModule::RegistrationOf(const OleControlClass& cls) const {
  pc::ClassRegistration r;
  r.clsid = *cls.clsid;
  r.type_name = cls.type_name;
  r.prog_id = cls.prog_id;
  // A final dot followed by a digit is cut off with the rest: "Module.Class.1" becomes
  // "Module.Class". "Module.Class" has a letter after its last dot and stays whole, as does a name
  // without a dot.
  std::wstring vi = cls.prog_id;
  const auto dot = vi.find_last_of(L'.');
  if (dot != std::wstring::npos && dot + 1 < vi.size() && std::iswdigit(vi[dot + 1])) vi.resize(dot);
  r.version_independent_prog_id = vi;
  // The server is the file this module was loaded from.
  Dl_info info{};
  // dladdr names the loaded file that contains an address; a function of this module gives the
  // module and not the program that loaded it. The path is made absolute because readers of the
  // registration may run in another directory. If the lookup fails, module_path stays empty.
  if (dladdr(reinterpret_cast<const void*>(&ControlModuleLocks), &info) && info.dli_fname) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(info.dli_fname, ec);
    r.module_path = platform::WidePath(ec ? std::filesystem::path(info.dli_fname) : full);
  }
  // Matches the code above: each control belongs to the thread that made it, and calls from others
  // are sent there.
  r.threading_model = L"Apartment";
  r.control = true;
  r.has_misc_status = true;
  r.misc_status = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                  OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
  r.version = L"1.0";
  r.verbs = {{L"0", L"&Properties...,0,2"}};
  return r;
}

HRESULT COleControlModule::RegisterServer() {
  pc::SelfRegistration steps;
  // reg chooses between writing and removing the keys. The first class that fails ends the loop,
  // and this callback does not undo the classes before it.
  steps.object_map = [this](bool reg) -> HRESULT {
    for (const auto& c : classes_) {
      const HRESULT hr = reg ? pc::RegisterClassKeys(RegistrationOf(c)) : pc::UnregisterClassKeys(RegistrationOf(c));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  };
  return pc::RunRegisterServer(steps);
}

HRESULT COleControlModule::UnregisterServer() {
  pc::SelfRegistration steps;
  steps.object_map = [this](bool reg) -> HRESULT {
    for (const auto& c : classes_) {
      const HRESULT hr = reg ? pc::RegisterClassKeys(RegistrationOf(c)) : pc::UnregisterClassKeys(RegistrationOf(c));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  };
  return pc::RunUnregisterServer(steps);
}

}  // namespace mfc

namespace mfc {

namespace {
// Returns a reference to the slot itself, so that disabling can empty it and the next enabling can
// fill it again.
std::unique_ptr<pc::ControlContainer>& ModuleContainer() {
  static std::unique_ptr<pc::ControlContainer> c;
  return c;
}
}  // namespace

pc::ControlContainer* AfxEnableControlContainer() {
  auto& c = ModuleContainer();
  if (c) return c.get();
  c = std::make_unique<pc::ControlContainer>();
  c->SetEventHandler([](HWND site, const pc::RecordedEvent& e) {
    // The event goes to the dialog (or window) that holds the control, through its map.
    CWnd* owner = CWnd::FromHandlePermanent(::GetParent(site));
    // A parent window without a CWnd of its own has no message map, so the event is dropped.
    if (!owner) return;
    // The low word holds the DISPID's low 16 bits and the high word the event marker. DISPID -600
    // becomes 0xFDA8, and ON_EVENT masks its entry the same way, so negative ids match too.
    const int code = static_cast<int>(MAKELONG(static_cast<WORD>(e.id & 0xFFFF), static_cast<WORD>(kEventSinkMessage)));
    // The const_cast only fits the parameter's type: the ON_EVENT thunk casts back to a const
    // vector. The arguments are lent for the duration of this call.
    owner->OnCmdMsg(static_cast<UINT>(e.control_id), code, const_cast<std::vector<_variant_t>*>(&e.args), nullptr);
  });
  return c.get();
}

void AfxDisableControlContainer() { ModuleContainer().reset(); }

}  // namespace mfc

namespace mfc {

BOOL CWnd::CreateControl(const wchar_t* cls, const wchar_t*, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // An object that already has a window is refused, since attaching another would lose the first
  // handle.
  if (!parent || m_hWnd) return FALSE;
  HWND site = AfxEnableControlContainer()->CreateControl(parent->m_hWnd, static_cast<int>(id), cls ? cls : L"", rect,
                                                         {});
  if (!site) return FALSE;
  if (!(style & WS_VISIBLE)) ::ShowWindow(site, SW_HIDE);
  return Attach(site);
}

// The HRESULT comes back as a long for the caller to test. The dispatch pointer is a reference of
// our own and is released after the call.
long CWnd::InvokeHelper(long dispid, WORD flags, VARIANT* result, const VARIANT* args, UINT count) {
  IDispatch* d = AfxEnableControlContainer()->DispatchOf(m_hWnd);
  if (!d) return E_NOINTERFACE;
  const HRESULT hr = pc::InvokeByDispid(d, dispid, flags, args, count, result);
  d->Release();
  return hr;
}

}  // namespace mfc

namespace mfc {

// The caller owns the page; OnProperties puts it into a unique_ptr at once.
COlePropertyPage* COleControl::MakePropertyPage(UINT id) { return new COlePropertyPage(id); }

BOOL COleControl::OnProperties(HWND parent) {
  const std::vector<UINT> ids = PropertyPages();
  if (ids.empty()) return FALSE;
  CWnd owner(parent);
  CPropertySheet sheet((TypeName() + L" Properties").GetString(), parent ? &owner : nullptr);
  // The sheet is given plain pointers, so this vector has to keep the pages alive until DoModal
  // returns.
  std::vector<std::unique_ptr<COlePropertyPage>> pages;
  IDispatch* self = static_cast<IDispatch*>(this);
  for (UINT id : ids) {
    pages.emplace_back(MakePropertyPage(id));
    pages.back()->SetObjects({self});
    sheet.AddPage(pages.back().get());
  }
  AddRef();  // the sheet may outlive a container's release of the control
  const INT_PTR r = sheet.DoModal();
  // The wrapper sits on a window that belongs to the container; emptying the handle keeps its
  // destructor away from that window.
  owner.m_hWnd = nullptr;
  // The pages hold references to the control and give them up first. The Release that follows may
  // then delete the control, so only the local r is used after it.
  pages.clear();
  Release();
  return r == IDOK;
}

COlePropertyPage::~COlePropertyPage() {
  for (IDispatch* d : objects_) d->Release();
}

void COlePropertyPage::SetObjects(const std::vector<IDispatch*>& objects) {
  for (IDispatch* d : objects_) d->Release();
  objects_ = objects;
  for (IDispatch* d : objects_) d->AddRef();
}

// out stays VT_EMPTY when there is no object, the read fails or the value does not convert; the
// DDP_ functions then leave their member alone. The first object speaks for all, whereas Flush
// writes to each. The caller clears out.
void COlePropertyPage::ReadProperty(const wchar_t* name, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  if (objects_.empty()) return;
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(pc::InvokeByName(objects_.front(), name, DISPATCH_PROPERTYGET, nullptr, 0, &v)))
    VariantChangeType(out, &v, 0, vt);
  VariantClear(&v);
}

void COlePropertyPage::QueueWrite(const wchar_t* name, std::function<_variant_t()> value) {
  pending_.emplace_back(name, std::move(value));
}

// The queue is moved out before any property is set, so a write queued meanwhile does not disturb
// this loop, and a second Apply repeats nothing. Each value is computed once, so all objects
// receive the same one.
void COlePropertyPage::Flush() {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [name, value] : pending) {
    const _variant_t v = value();
    for (IDispatch* d : objects_)
      pc::InvokeByName(d, name.c_str(), DISPATCH_PROPERTYPUT, &static_cast<const VARIANT&>(v), 1, nullptr);
  }
}

BOOL COlePropertyPage::OnKillActive() {
  // UpdateData queues the writes again through the DDP_ functions; without the clear, leaving the
  // page twice would queue each of them twice. FALSE, on failed validation, keeps the page active.
  pending_.clear();
  if (!UpdateData(TRUE)) return FALSE;
  return TRUE;
}

BOOL COlePropertyPage::OnApply() {
  // Writes what OnKillActive queued; the dialog's controls are not read again here.
  Flush();
  return TRUE;
}

namespace {
// Gives null for a dialog that is not a COlePropertyPage, and the DDP_ functions then do nothing.
COlePropertyPage* PageOf(CDataExchange* dx) { return dynamic_cast<COlePropertyPage*>(dx->m_pDlgWnd); }
}  // namespace

void DDP_Text(CDataExchange* dx, int, LONG& member, const wchar_t* property) {
  COlePropertyPage* page = PageOf(dx);
  if (!page) return;
  if (dx->m_bSaveAndValidate) {
    // The member is captured by reference and read in Flush, so a DDP_ line works before or after
    // its DDX_ line. The member must therefore live as long as the queue, as a field of the page
    // does.
    page->QueueWrite(property, [&member] { return _variant_t(static_cast<long>(member)); });
  } else {
    VARIANT v;
    page->ReadProperty(property, VT_I4, &v);
    if (v.vt == VT_I4) member = v.lVal;
    VariantClear(&v);
  }
}

void DDP_Text(CDataExchange* dx, int, CString& member, const wchar_t* property) {
  COlePropertyPage* page = PageOf(dx);
  if (!page) return;
  if (dx->m_bSaveAndValidate) {
    page->QueueWrite(property, [&member] { return _variant_t(member.GetString()); });
  } else {
    VARIANT v;
    page->ReadProperty(property, VT_BSTR, &v);
    if (v.vt == VT_BSTR) member = CString(v.bstrVal ? v.bstrVal : L"");
    VariantClear(&v);
  }
}

void DDP_Check(CDataExchange* dx, int, int& member, const wchar_t* property) {
  COlePropertyPage* page = PageOf(dx);
  if (!page) return;
  if (dx->m_bSaveAndValidate) {
    // Any non-zero state is written as true, so a check box in its third state, 2, counts as
    // checked. Reading gives back only 0 or 1.
    page->QueueWrite(property, [&member] { return _variant_t(member != 0); });
  } else {
    VARIANT v;
    page->ReadProperty(property, VT_BOOL, &v);
    if (v.vt == VT_BOOL) member = v.boolVal ? 1 : 0;
    VariantClear(&v);
  }
}

}  // namespace mfc
#undef OLECTL_ON_OWNER
