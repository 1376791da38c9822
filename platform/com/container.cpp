// The control container: site windows, client sites with ambient properties, persisted
// properties applied at creation, and events recorded by DISPID.
#include "platform/com/container.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/com/font.h"
#include "platform/com/internal/util.h"
#include "platform/resources/templates.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/winapi.h"

namespace platform::com {

// Hosts controls in child windows. CreateControl makes the control, wraps it in a Site, gives the
// Site a window and then connects client site, properties, events and activation. The window's
// user data points to the Site, and the window keeps the Site's first reference. SiteProc passes
// sizes and reflected notifications down to the control, while events come back through the Site's
// sink to ContainerAccess::Record. Once the window exists, teardown goes through WM_DESTROY,
// whether the container, a failed creation or the parent window starts it.
struct ControlContainer::Site final : IOleClientSite, IDispatch {
  // Starts at 1 for the reference that WM_DESTROY gives up, or CreateControl itself when no window
  // could be made.
  std::atomic<long> ref{1};
  ControlContainer* owner = nullptr;
  HWND hwnd = nullptr;
  int id = 0;
  // Owns the reference from CoCreateInstance until Close, and is null afterwards, so users of the
  // site test it first.
  IUnknown* control = nullptr;
  EventSink events;
  bool closed = false;

  Site() { CountObject(+1); }
  ~Site() { CountObject(-1); }

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // IUnknown is inherited through both interfaces. Answering it through IOleClientSite each time
    // keeps one identity pointer for the object, as COM requires.
    if (iid == IID_IUnknown || iid == IOleClientSite::kIid) {
      *ppv = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++ref); }
  ULONG Release() override {
    // The new count is kept in a local because ref is gone once the object has deleted itself.
    const long r = --ref;
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  // IOleClientSite
  HRESULT SaveObject() override { return S_OK; }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IDispatch: the ambient properties a dialog offers its controls.
  HRESULT GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    // Ambient properties are reachable by DISPID alone, so each name is answered with
    // DISPID_UNKNOWN.
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    // A bit test rather than an equality, so a call that combines DISPATCH_METHOD with
    // DISPATCH_PROPERTYGET is still served.
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    VARIANT v;
    VariantInit(&v);
    switch (id) {
      case DISPID_AMBIENT_USERMODE:
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_TRUE;
        break;
      case DISPID_AMBIENT_UIDEAD:
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_FALSE;
        break;
      case DISPID_AMBIENT_LOCALEID:
        v.vt = VT_I4;
        v.lVal = 0x0409;
        break;
      case DISPID_AMBIENT_BACKCOLOR:
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(0x8000000Fu);
        break;
      case DISPID_AMBIENT_FORECOLOR:
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(0x80000012u);
        break;
      case DISPID_AMBIENT_DISPLAYNAME:
        v.vt = VT_BSTR;
        // Built from the control id: site 12 answers "Control12".
        v.bstrVal = SysAllocString((L"Control" + std::to_wstring(this->id)).c_str());
        break;
      case DISPID_AMBIENT_FONT: {
        v.vt = VT_DISPATCH;
        const HRESULT hr =
            OleCreateFontIndirect(nullptr, IID_IDispatch, reinterpret_cast<void**>(&v.pdispVal));
        if (FAILED(hr)) return hr;
        break;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // The plain copy hands the string or font reference in v over to the caller, who must clear
    // it. With no result wanted, v still owns it and is cleared here.
    if (result) {
      *result = v;
    } else {
      VariantClear(&v);
    }
    return S_OK;
  }

  // Ends the control's life in this site (once).
  void Close() {
    if (closed) return;
    // Set before any outside call, so a nested Close during the control's shutdown returns at
    // once.
    closed = true;
    // Disconnecting first keeps events fired during the shutdown out of the container's record.
    events.Unadvise();
    if (control) {
      IOleObject* ole = nullptr;
      if (SUCCEEDED(control->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole)))) {
        ole->Close(OLECLOSE_NOSAVE);
        // Takes the site pointer back from the control. A control normally holds a reference to
        // its client site, and the two would otherwise keep each other alive.
        ole->SetClientSite(nullptr);
        ole->Release();
      }
      IUnknown* c = control;
      // Cleared before the release, so code that runs during the control's destruction finds no
      // control here.
      control = nullptr;
      c->Release();
    }
  }
};

// The container's friend, through which the free window procedure and the event lambda reach its
// private members.
struct ContainerAccess {
  static void Forget(ControlContainer* c, ControlContainer::Site* s) {
    auto& v = c->sites_;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
  }
  static void Record(ControlContainer* c, ControlContainer::Site* s, DISPID id,
                     const std::vector<VARIANT>& args) {
    RecordedEvent e;
    e.control_id = s->id;
    e.id = id;
    for (const auto& a : args) e.args.emplace_back(a);
    c->events_.push_back(e);
    if (c->handler_) {
      auto h = c->handler_;  // the handler may replace itself
      // The handler gets the local e, not the element in events_, so it may call ClearEvents
      // without losing the event it is reading.
      h(s->hwnd, e);
    }
  }
};

namespace {

LRESULT CALLBACK SiteProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Null while CreateWindowExW is still running, since CreateControl stores the pointer
  // afterwards, and null again once WM_DESTROY has begun. Site-dependent cases must test it.
  auto* site = reinterpret_cast<ControlContainer::Site*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_SIZE:
      if (site && site->control) {
        IOleInPlaceObject* ip = nullptr;
        if (SUCCEEDED(
                site->control->QueryInterface(IOleInPlaceObject::kIid, reinterpret_cast<void**>(&ip)))) {
          // The low word is the width and the high word the height: lp 0x00640140 gives a
          // rectangle 320 wide and 100 high, starting at the site's own origin.
          RECT r{0, 0, static_cast<LONG>(lp & 0xFFFF), static_cast<LONG>((lp >> 16) & 0xFFFF)};
          ip->SetObjectRects(&r, &r);
          ip->Release();
        }
      }
      return 0;
    case WM_COMMAND:
      // Menu and accelerator commands (no control window) are not the control's notifications.
      if (lp == 0) return DefWindowProcW(h, msg, wp, lp);
      [[fallthrough]];
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case 0x002D:  // WM_DELETEITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0039:  // WM_COMPAREITEM
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // The site's only child is the control's window: whatever it tells its parent goes back to
      // it as the OCM_ message, and its answer is the answer.
      HWND control = GetWindow(h, GW_CHILD);
      if (!control) return DefWindowProcW(h, msg, wp, lp);
      const LRESULT r = SendMessageW(control, OCM__BASE + msg, wp, lp);
      // Zero means the control supplied no brush, so the default procedure picks one. For the
      // other messages zero is a valid answer and is returned as it is.
      if (r == 0 && msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return DefWindowProcW(h, msg, wp, lp);
      return r;
    }
    case WM_DESTROY:
      if (site) {
        // Order matters here: detach the window so later messages find no site, leave sites_ so
        // lookups miss it, shut the control down, and only then drop the window's reference, which
        // may delete the site.
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        if (site->owner) ContainerAccess::Forget(site->owner, site);
        site->Close();
        site->Release();
      }
      return 0;
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

void EnsureSiteClass() {
  // One registration serves all containers in the process, even when they are constructed on
  // several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &SiteProc;
    wc.lpszClassName = kControlSiteClass;
    RegisterClassExW(&wc);
  });
}

HRESULT ResolveClass(std::wstring_view cls, CLSID* clsid) {
  std::wstring text(cls);
  // The folded copy is used just to recognise the prefix in any letter case; the class name is cut
  // from the original text.
  const std::wstring folded = internal::Fold(text);
  if (folded.rfind(L"progid:", 0) == 0) {
    text = text.substr(7);
  } else if (folded.rfind(L"clsid:", 0) == 0) {
    text = text.substr(6);
    // Braces are optional after the prefix: "clsid:X" becomes "{X}", the form CLSIDFromString
    // expects. A bare "clsid:" stays empty and is refused below.
    if (!text.empty() && text.front() != L'{') text = L"{" + text + L"}";
  }
  if (text.empty()) return CO_E_CLASSSTRING;
  return CLSIDFromString(text.c_str(), clsid);
}

}  // namespace

ControlContainer::ControlContainer() {
  EnsureSiteClass();
  platform::winapi::SetControlFactory([this](HWND dialog, const platform::resources::ControlTemplate& c,
                                             RECT px) -> HWND {
    PropertyMap props;
    std::string error;
    // Properties are parsed before anything is created, so malformed ones need no cleanup.
    if (FAILED(PropertiesFromJson(c.props, &props, &error))) {
      platform::WriteProductLog(platform::kLogFailure, "control " + std::to_string(c.id) + ": " + error);
      return nullptr;
    }
    HRESULT hr = S_OK;
    HWND site = CreateControl(dialog, c.id, c.cls, px, props, &hr);
    if (!site) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
      platform::WriteProductLog(platform::kLogFailure, "control " + std::to_string(c.id) + " (\"" +
                                                           platform::ToUtf8(c.cls) + "\") not made: " + code);
    }
    return site;
  });
}

ControlContainer::~ControlContainer() {
  // The factory lambda captures this, so it is removed before the container's members go away.
  platform::winapi::SetControlFactory(nullptr);
  // Iterates over a copy, because each Close removes its site from sites_ through WM_DESTROY.
  auto sites = sites_;
  for (Site* s : sites) Close(s->hwnd);
}

HWND ControlContainer::CreateControl(HWND parent, int id, std::wstring_view cls, const RECT& rect,
                                     const PropertyMap& props, HRESULT* hr_out) {
  HRESULT dummy;
  // Binds to a local when the caller passed no hr_out, so the steps below can store their result
  // unconditionally.
  HRESULT& hr = hr_out ? *hr_out : dummy;
  CLSID clsid;
  hr = ResolveClass(cls, &clsid);
  if (FAILED(hr)) return nullptr;
  IUnknown* control = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                        reinterpret_cast<void**>(&control));
  if (FAILED(hr)) return nullptr;

  auto* site = new Site();
  site->owner = this;
  site->id = id;
  site->control = control;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  site->hwnd =
      CreateWindowExW(0, kControlSiteClass, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, w, h, parent,
                      reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  // Without a window there will be no WM_DESTROY, so the site is closed and released by hand.
  if (!site->hwnd) {
    site->Close();
    site->Release();
    hr = E_FAIL;
    return nullptr;
  }
  SetWindowLongPtrW(site->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site));
  sites_.push_back(site);

  IOleObject* ole = nullptr;
  control->QueryInterface(IOleObject::kIid, reinterpret_cast<void**>(&ole));
  DWORD misc = 0;
  if (ole) ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
  // Controls with this flag need their ambient properties while loading, so they get the site
  // before their properties. Others get it after loading succeeds; misc stays 0 when there is no
  // status to read.
  if (ole && (misc & OLEMISC_SETCLIENTSITEFIRST)) ole->SetClientSite(site);

  // Persisted properties, or a fresh start.
  if (props.size()) {
    hr = ApplyProperties(control, props);
  } else {
    // Initialisation takes the place of loading, never follows it. A control without this
    // interface needs neither and counts as successful.
    IPersistStreamInit* psi = nullptr;
    hr = S_OK;
    if (SUCCEEDED(control->QueryInterface(IPersistStreamInit::kIid, reinterpret_cast<void**>(&psi)))) {
      hr = psi->InitNew();
      psi->Release();
    }
  }
  if (SUCCEEDED(hr) && ole && !(misc & OLEMISC_SETCLIENTSITEFIRST)) hr = ole->SetClientSite(site);

  // Events by DISPID from the control's default event interface.
  if (SUCCEEDED(hr)) {
    // Events are optional: a control without class info or a default source interface is still
    // hosted. Connecting before activation lets events fired during activation be recorded.
    IProvideClassInfo2* pci = nullptr;
    if (SUCCEEDED(control->QueryInterface(IProvideClassInfo2::kIid, reinterpret_cast<void**>(&pci)))) {
      GUID source{};
      if (SUCCEEDED(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source))) {
        site->events.OnAny([this, site](DISPID d, const std::vector<VARIANT>& args) {
          site->AddRef();  // the event may destroy the site
          ContainerAccess::Record(this, site, d, args);
          site->Release();
        });
        site->events.Advise(control, source);
      }
      pci->Release();
    }
  }
  if (SUCCEEDED(hr) && ole) {
    // Relative to the site window, not the parent: a rect of {10, 20, 110, 60} places the site at
    // 10, 20 and the control at {0, 0, 100, 40} inside it.
    RECT pos{0, 0, w, h};
    hr = ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, site->hwnd, &pos);
  }
  if (ole) ole->Release();
  if (FAILED(hr)) {
    // WM_DESTROY now does the whole cleanup, including the release of the control and of the site.
    DestroyWindow(site->hwnd);
    return nullptr;
  }
  return site->hwnd;
}

IUnknown* ControlContainer::ControlOf(HWND site) const {
  for (Site* s : sites_)
    if (s->hwnd == site && s->control) {
      s->control->AddRef();
      return s->control;
    }
  return nullptr;
}

IDispatch* ControlContainer::DispatchOf(HWND site) const {
  IUnknown* u = ControlOf(site);
  if (!u) return nullptr;
  IDispatch* d = nullptr;
  u->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
  // Drops the reference ControlOf added; d carries its own, or is null when the control has no
  // IDispatch.
  u->Release();
  return d;
}

std::vector<HWND> ControlContainer::Sites() const {
  std::vector<HWND> out;
  for (Site* s : sites_) out.push_back(s->hwnd);
  return out;
}

void ControlContainer::Close(HWND site) {
  for (Site* s : sites_)
    if (s->hwnd == site) {
      DestroyWindow(site);  // WM_DESTROY closes and forgets the site
      // Must leave the loop now: Forget has changed sites_, which invalidates its iterators.
      return;
    }
}

}  // namespace platform::com
