// A trivial control, built as an in-process server: dispatch by DISPID and name, events by
// DISPID, persisted properties, a window of its own, registration through every step of
// self-registration. The COM tests load it as the registry store names it.
#include <string>

#include "platform/com/atl.h"
#include "platform/com/control.h"
#include "platform/com/persist.h"
#include "platform/com/tests/trivial_control.h"
#include "platform/com/typelib.h"
#include "platform/winapi/winapi.h"

using namespace platform::com;
using namespace comtest;

// The C linkage keeps the names unmangled, so dlsym can find DllRegisterServer by its plain name;
// default visibility keeps them exported even if the module is built with hidden symbols.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const wchar_t* kWindowClass = L"TarnwellTrivialControl";

// Adds no methods to IDispatch, just an IID of its own, so one vtable answers for both in the
// interface map.
struct ITrivial : IDispatch {
  static constexpr IID kIid = kTrivialIid;
};

LRESULT CALLBACK ControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(h, msg, wp, lp);
}

// The window class lives as long as the module: it names a procedure inside it, and the module
// is unloaded when it can be (CoFreeUnusedLibraries) and loaded again later.
struct WindowClass {
  bool registered = false;
  // A failed registration leaves the flag false, so the next activation tries again.
  void Ensure() {
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ControlProc;
    wc.lpszClassName = kWindowClass;
    registered = RegisterClassExW(&wc) != 0;
  }
  // Runs when the module is unloaded. Without it the class would go on pointing at code that is no
  // longer mapped, and the reloaded module could not register the name again.
  ~WindowClass() {
    if (registered) UnregisterClassW(kWindowClass, nullptr);
  }
} g_window_class;

// The state is a caption, a number, a window and a client site. Dispatch calls and both
// persistence interfaces work on the first two; DoVerb creates the window and Close gives up
// window and site. The object can be used without ever being activated, so code that touches the
// window checks for null first.
class TrivialControl : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<TrivialControl, &kTrivialClsid>,
                       public IDispatchImpl<TrivialControl, ITrivial>,
                       public IConnectionPointContainerImpl<TrivialControl>,
                       public IOleObject,
                       public IOleInPlaceObject,
                       public IPersistPropertyBag,
                       public IPersistStreamInit,
                       public IProvideClassInfo2 {
 public:
  // The two-argument entries name the base to go through: IDispatch is answered by the ITrivial
  // part, IOleWindow by IOleInPlaceObject and IProvideClassInfo by IProvideClassInfo2.
  BEGIN_COM_MAP(TrivialControl)
  COM_INTERFACE_ENTRY(ITrivial)
  COM_INTERFACE_ENTRY2(IDispatch, ITrivial)
  COM_INTERFACE_ENTRY(IConnectionPointContainer)
  COM_INTERFACE_ENTRY(IOleObject)
  COM_INTERFACE_ENTRY(IOleInPlaceObject)
  COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObject)
  COM_INTERFACE_ENTRY(IPersistPropertyBag)
  COM_INTERFACE_ENTRY(IPersistStreamInit)
  COM_INTERFACE_ENTRY(IProvideClassInfo2)
  COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
  END_COM_MAP()

  TrivialControl() { InitConnectionPoints({kEventsIid}); }
  // Covers a host that drops its last reference without calling Close: the window and the site
  // reference still go with the object.
  void FinalRelease() {
    CloseConnectionPoints();
    Close(OLECLOSE_NOSAVE);
  }

  // One table serves all instances, so the handlers capture nothing and get their object through
  // the void pointer. DISPIDs, names and kinds here have to agree with those in Library(), which
  // callers see as type information.
  static const DispatchTable& DispatchMembers() {
    static const DispatchTable table{
        {kDispCaption, L"Caption", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = static_cast<TrivialControl*>(s);
           // The get flag is tested first, so a call carrying both get and put flags is a read. A
           // caller that passes no result variable still gets S_OK.
           if (f & DISPATCH_PROPERTYGET) {
             if (r) {
               r->vt = VT_BSTR;
               r->bstrVal = SysAllocString(c->caption_.c_str());
             }
             return S_OK;
           }
           VARIANT v;
           VariantInit(&v);
           const VARIANT* in = PutValue(p);
           // Converts into a local VARIANT, which leaves the caller's argument as it was; the
           // number 5 arrives as the text "5". A failed conversion returns before the caption
           // changes.
           if (!in || FAILED(VariantChangeType(&v, in, 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
           c->caption_.assign(v.bstrVal, SysStringLen(v.bstrVal));
           VariantClear(&v);
           // Before activation there is no window to update; DoVerb passes the stored caption when
           // it creates one.
           if (c->hwnd_) SetWindowTextW(c->hwnd_, c->caption_.c_str());
           return S_OK;
         }},
        {kDispValue, L"Value", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = static_cast<TrivialControl*>(s);
           if (f & DISPATCH_PROPERTYGET) {
             if (r) {
               r->vt = VT_I4;
               r->lVal = c->value_;
             }
             return S_OK;
           }
           VARIANT v;
           VariantInit(&v);
           const VARIANT* in = PutValue(p);
           // The text "12" is stored as 12. A VT_I4 owns no memory, so unlike the caption's copy
           // this one needs no VariantClear.
           if (!in || FAILED(VariantChangeType(&v, in, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
           c->value_ = v.lVal;
           return S_OK;
         }},
        {kDispBump, L"Bump", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = static_cast<TrivialControl*>(s);
           if (p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
           VARIANT by;
           VariantInit(&by);
           if (FAILED(GetDispatchArg(p, 0, VT_I4, &by))) return DISP_E_TYPEMISMATCH;
           // With value_ at 5, Bump(3) stores 8, returns 8 and fires Changed with 8. The state and
           // the result are set before the event goes out, so a sink that reads Value sees the new
           // number, and both stand even if FireEvent returns an error.
           c->value_ += by.lVal;
           if (r) {
             r->vt = VT_I4;
             r->lVal = c->value_;
           }
           VARIANT arg;
           VariantInit(&arg);
           arg.vt = VT_I4;
           arg.lVal = c->value_;
           return c->FireEvent(kEventsIid, kEventChanged, &arg, 1);
         }},
        {kDispClick, L"Click", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT*) -> HRESULT {
           // Sends two fixed VT_I4 arguments, matching the count and types that Library() declares
           // for Clicked.
           VARIANT args[2];
           VariantInit(&args[0]);
           VariantInit(&args[1]);
           args[0].vt = args[1].vt = VT_I4;
           args[0].lVal = 10;
           args[1].lVal = 20;
           return static_cast<TrivialControl*>(s)->FireEvent(kEventsIid, kEventClicked, args, 2);
         }},
    };
    return table;
  }

  // IOleObject
  HRESULT SetClientSite(IOleClientSite* site) override {
    // The new site is referenced before the old one is released. If the host passes the same site
    // again, the other order could destroy it in between. Null just clears the site.
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }
  HRESULT GetClientSite(IOleClientSite** site) override {
    if (!site) return E_POINTER;
    // The reference added here belongs to the caller. With no site set the call still succeeds and
    // hands back null.
    if (site_) site_->AddRef();
    *site = site_;
    return S_OK;
  }
  // Nothing is saved, whatever option is passed. Both members are nulled after being given up, so
  // a repeated call does nothing; InPlaceDeactivate and FinalRelease rely on that.
  HRESULT Close(DWORD) override {
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    if (site_) site_->Release();
    site_ = nullptr;
    return S_OK;
  }
  HRESULT DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT pos) override {
    // The three accepted verbs do the same thing: make the child window if there is none.
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_PRIMARY)
      return E_NOTIMPL;
    // A second activation keeps the existing window and ignores the new parent and position;
    // SetObjectRects is the way to move it.
    if (hwnd_) return S_OK;
    g_window_class.Ensure();
    // The rectangle holds edges, while CreateWindowExW wants a size: left 10 and right 110 give a
    // width of 100. Without a rectangle the window is 100 by 20 at the parent's origin.
    const RECT r = pos ? *pos : RECT{0, 0, 100, 20};
    hwnd_ = CreateWindowExW(0, kWindowClass, caption_.c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    return hwnd_ ? S_OK : E_FAIL;
  }
  HRESULT GetUserClassID(CLSID* clsid) override { return GetClassID(clsid); }
  HRESULT SetExtent(DWORD, SIZEL*) override { return S_OK; }
  // The size is constant, because SetExtent accepts a new one without storing it. Extents are in
  // hundredths of a millimetre, so this is 25.4 by 5.08 mm.
  HRESULT GetExtent(DWORD, SIZEL* s) override {
    if (s) *s = SIZE{2540, 508};
    return S_OK;
  }
  // ControlClass() writes the same number to the registry as misc_status; change the two together,
  // so that hosts get one answer from either place.
  HRESULT GetMiscStatus(DWORD, DWORD* status) override {
    if (!status) return E_POINTER;
    *status = 0x20191;
    return S_OK;
  }
  // IOleInPlaceObject
  HRESULT GetWindow(HWND* h) override {
    if (!h) return E_POINTER;
    *h = hwnd_;
    // Before activation and after Close the handle is null and the call fails.
    return hwnd_ ? S_OK : E_FAIL;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return Close(OLECLOSE_NOSAVE); }
  HRESULT UIDeactivate() override { return S_OK; }
  // The clip rectangle is ignored. Without a window the position is dropped, not kept for a later
  // activation, which takes its own from DoVerb.
  HRESULT SetObjectRects(LPCRECT pos, LPCRECT) override {
    if (hwnd_ && pos)
      MoveWindow(hwnd_, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
  }
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
  // Persistence (both interfaces share GetClassID through IPersist).
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = kTrivialClsid;
    return S_OK;
  }
  // Sets the same defaults as the member initialisers, so a reused object starts like a new one.
  HRESULT InitNew() override {
    caption_ = L"Trivial";
    value_ = 0;
    return S_OK;
  }
  HRESULT Load(IPropertyBag* bag, IErrorLog*) override {
    VARIANT v;
    VariantInit(&v);
    // The type set beforehand tells the bag which type is wanted. A property that cannot be read
    // leaves its member as it was, and the load still succeeds.
    v.vt = VT_BSTR;
    if (SUCCEEDED(bag->Read(L"Caption", &v, nullptr))) caption_.assign(v.bstrVal, SysStringLen(v.bstrVal));
    // Frees the string and empties the VARIANT before it is reused for the number; setting vt
    // straight away would lose the string.
    VariantClear(&v);
    v.vt = VT_I4;
    if (SUCCEEDED(bag->Read(L"Value", &v, nullptr))) value_ = v.lVal;
    return S_OK;
  }
  // Both flags are ignored: caption and value are written even when they equal the defaults, and
  // there is no dirty state to clear.
  HRESULT Save(IPropertyBag* bag, BOOL, BOOL) override {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(caption_.c_str());
    bag->Write(L"Caption", &v);
    VariantClear(&v);
    v.vt = VT_I4;
    v.lVal = value_;
    return bag->Write(L"Value", &v);
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override {
    PropertyMap props;
    // The stream is decoded into a map and then read through the property bag overload, so both
    // formats share the same names and the same treatment of absent properties. A stream that
    // cannot be decoded returns here, before any member changes.
    const HRESULT hr = LoadPropertyStream(stream, &props, nullptr);
    if (FAILED(hr)) return hr;
    IPropertyBag* bag = nullptr;
    CreatePropertyBag(props, &bag);
    Load(bag, nullptr);
    bag->Release();
    return S_OK;
  }
  HRESULT Save(IStream* stream, BOOL) override {
    PropertyMap props;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(caption_.c_str());
    // The names must stay the ones the bag overload of Load asks for, or saved streams would no
    // longer restore their values.
    props.Set(L"Caption", v);
    VariantClear(&v);
    v.vt = VT_I4;
    v.lVal = value_;
    props.Set(L"Value", v);
    return SavePropertyStream(props, stream);
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    if (size) size->QuadPart = 4096;
    return S_OK;
  }
  // IProvideClassInfo2
  HRESULT GetClassInfo(ITypeInfo** info) override {
    // Looks up the coclass, while GetTypeInfo below looks up the interface. Both ask for library
    // version 1.0 and so depend on RegisterLibrary having run.
    return GetRegisteredTypeInfo(kLibid, 1, 0, kTrivialClsid, info);
  }
  HRESULT GetGUID(DWORD kind, GUID* guid) override {
    if (!guid) return E_POINTER;
    // The default event interface is the one kind supported; its IID is also the one the
    // constructor opens a connection point for.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = kEventsIid;
    return S_OK;
  }
  // Type information comes from the registered library.
  HRESULT GetTypeInfoCount(UINT* n) override {
    if (!n) return E_POINTER;
    *n = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    // Cleared before the index check, so a caller that passes a bad index finds null and not an
    // old pointer.
    if (info) *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return GetRegisteredTypeInfo(kLibid, 1, 0, kTrivialIid, info);
  }

 private:
  std::wstring caption_ = L"Trivial";
  LONG value_ = 0;
  // Null until DoVerb succeeds, and null again after Close.
  HWND hwnd_ = nullptr;
  // Holds a counted reference, released by Close or when SetClientSite replaces it.
  IOleClientSite* site_ = nullptr;
};

// A second class, registered through the object map's registry script.
class Helper : public CComObjectRootEx<CComMultiThreadModel>,
               public CComCoClass<Helper, &kHelperClsid>,
               public IDispatchImpl<Helper> {
 public:
  // In the script below NoRemove keeps the CLSID key, which other classes share, when this class
  // is unregistered, while ForceRemove clears the class's own key before writing it anew. The
  // CLSID is spelled out there as text, so a change to kHelperClsid has to be repeated in both
  // places.
  BEGIN_COM_MAP(Helper)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()
  DECLARE_REGISTRY_SCRIPT(
      L"HKCR\n"
      L"{\n"
      L"  TarnwellTest.Helper.1 = s 'Trivial helper'\n"
      L"  {\n"
      L"    CLSID = s '{6E0A4C32-52B7-4F0D-9A61-3C2711D48E05}'\n"
      L"  }\n"
      L"  NoRemove CLSID\n"
      L"  {\n"
      L"    ForceRemove {6E0A4C32-52B7-4F0D-9A61-3C2711D48E05} = s 'Trivial helper'\n"
      L"    {\n"
      L"      ProgID = s 'TarnwellTest.Helper.1'\n"
      L"      InprocServer32 = s '%MODULE%'\n"
      L"      {\n"
      L"        val ThreadingModel = s 'Both'\n"
      L"      }\n"
      L"    }\n"
      L"  }\n"
      L"}\n")
  static const DispatchTable& DispatchMembers() {
    // A table without members. Naming the list type picks the initializer-list constructor; bare
    // braces would prefer a default constructor if there is one.
    static const DispatchTable table(std::initializer_list<DispatchEntry>{});
    return table;
  }
};

// These entries form the object map behind ThisModule(), used for class objects and for
// UpdateRegistry. TrivialControl declares no registry script; its keys come from ControlClass().
OBJECT_ENTRY_AUTO(kTrivialClsid, TrivialControl)
OBJECT_ENTRY_AUTO(kHelperClsid, Helper)

// The module's own registry script: its AppID.
constexpr const wchar_t* kModuleScript =
    L"HKCR\n"
    L"{\n"
    L"  NoRemove AppID\n"
    L"  {\n"
    L"    '%APPID%' = s 'Trivial'\n"
    L"  }\n"
    L"}\n";

// Describes in data what the classes above do in code: the dispatch interface, the event interface
// and the coclass joining them. Nothing ties the two together, so a member added to
// DispatchMembers has to be added here as well to show up in type information.
TypeLibData Library() {
  TypeLibData lib;
  lib.libid = kLibid;
  lib.name = L"TrivialLib";
  TypeData itf;
  itf.guid = kTrivialIid;
  itf.name = L"ITrivial";
  itf.members = {{kDispCaption, L"Caption", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VT_BSTR, {}, L"", 0},
                 {kDispValue, L"Value", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VT_I4, {}, L"", 0},
                 {kDispBump, L"Bump", DISPATCH_METHOD, VT_I4, {{L"by", VT_I4}}, L"", 0},
                 {kDispClick, L"Click", DISPATCH_METHOD, VT_EMPTY, {}, L"", 0}};
  TypeData events;
  events.guid = kEventsIid;
  events.name = L"_TrivialEvents";
  events.members = {
      {kEventChanged, L"Changed", DISPATCH_METHOD, VT_EMPTY, {{L"value", VT_I4}}, L"", 0},
      {kEventClicked, L"Clicked", DISPATCH_METHOD, VT_EMPTY, {{L"x", VT_I4}, {L"y", VT_I4}}, L"", 0}};
  TypeData coclass;
  coclass.guid = kTrivialClsid;
  coclass.name = L"Trivial";
  coclass.kind = TKIND_COCLASS;
  // The source flag marks the second interface as one the control calls and does not implement;
  // with the default flag it names the same interface that GetGUID returns.
  coclass.implemented = {{kTrivialIid, IMPLTYPEFLAG_FDEFAULT},
                         {kEventsIid, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  lib.types = {itf, events, coclass};
  return lib;
}

// Registering and unregistering both build their description here, so the keys removed are worked
// out from the same data as the keys written.
ClassRegistration ControlClass() {
  ClassRegistration r;
  r.clsid = kTrivialClsid;
  r.type_name = L"Trivial Control";
  r.prog_id = L"TarnwellTest.Trivial.1";
  r.version_independent_prog_id = L"TarnwellTest.Trivial";
  r.module_path = ThisModulePath();
  r.control = true;
  r.misc_status = 0x20191;
  r.toolbox_bitmap = ThisModulePath() + L", 1";
  r.typelib = kLibid;
  r.version = L"1.0";
  return r;
}

HRESULT RegisterLibrary() {
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLib(ThisModulePath().c_str(), &lib);
  if (FAILED(hr)) return hr;
  hr = RegisterTypeLib(lib, ThisModulePath().c_str(), nullptr);
  // Released whether or not the registration succeeded; hr already holds the result.
  lib->Release();
  return hr;
}

// Just collects the steps as callbacks; RunRegisterServer and RunUnregisterServer decide which of
// them run and in what order.
SelfRegistration Steps() {
  SelfRegistration s;
  s.register_type_library = RegisterLibrary;
  // Version 1.0 must match the one that GetClassInfo and GetTypeInfo ask for.
  s.unregister_type_library = [] { return UnRegisterTypeLib(kLibid, 1, 0, 0, SYS_WIN64); };
  s.register_factories = [] { return RegisterClassKeys(ControlClass()); };
  s.unregister_factories = [] { return UnregisterClassKeys(ControlClass()); };
  s.script = [](bool reg) {
    Registrar r;
    // The replacement has to be added before the script runs, since the script names its key by
    // the %APPID% placeholder. Removal needs it too, to find the same key.
    r.AddReplacement(L"APPID", platform::GuidToString(kAppId));
    return reg ? r.StringRegister(kModuleScript) : r.StringUnregister(kModuleScript);
  };
  s.object_map = [](bool reg) {
    HRESULT hr = ThisModule().UpdateRegistry(reg, ThisModulePath());
    // Unregistration ends here, because removing the type library has its own step above. On
    // registration a failed object map also stops before the library.
    if (FAILED(hr) || !reg) return hr;
    return RegisterLibrary();
  };
  return s;
}

}  // namespace

TEST_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return ThisModule().GetClassObject(clsid, riid, ppv);
}
TEST_EXPORT HRESULT DllCanUnloadNow() { return ThisModule().CanUnloadNow(); }
TEST_EXPORT HRESULT DllRegisterServer() { return RunRegisterServer(Steps()); }
TEST_EXPORT HRESULT DllUnregisterServer() { return RunUnregisterServer(Steps()); }
TEST_EXPORT const unsigned char* TarnwellTypeLibraryData(std::size_t* size) {
  // Built on the first call and kept in a static, so the returned pointer stays valid after the
  // call for as long as the module is loaded. The caller must not free it, and must pass a valid
  // size pointer, which is written without a check.
  static const std::vector<std::uint8_t> bytes = SaveTypeLibBytes(Library());
  *size = bytes.size();
  return bytes.data();
}
