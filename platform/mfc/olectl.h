// ActiveX controls on the MFC-like layer: COleControl is a window of the layer that is also a
// COM object a container hosts: dispatch by DISPID and by name over the control's table plus
// the stock properties (BackColor -501, Enabled -514, hWnd -515), events fired by DISPID
// through its connection point, property persistence (property bag and property stream,
// version 1.0), extent in HIMETRIC, the misc-status bits and the Properties verb.
// COleControlModule is a control module's class objects and self-registration.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/atl.h"
#include "platform/com/comptr.h"
#include "platform/com/connection.h"
#include "platform/com/container.h"
#include "platform/com/control.h"
#include "platform/com/persist.h"
#include "platform/mfc/propsheet.h"
#include "platform/mfc/wnd.h"

namespace mfc {

/// The persistence format's version: major 1, minor 0.
inline constexpr LONG kControlPersistVersion = 0x00010000;

/// One exchange of a control's persisted properties with a property bag.
class CPropExchange {
 public:
  CPropExchange(IPropertyBag* bag, bool loading) : bag_(bag), loading_(loading) {}
  bool IsLoading() const { return loading_; }
  IPropertyBag* Bag() const { return bag_; }
  /// The version the data were written with (loading), or the one written (saving).
  LONG GetVersion() const { return version_; }
  void SetVersion(LONG v) { version_ = v; }

 private:
  IPropertyBag* bag_;
  bool loading_;
  LONG version_ = kControlPersistVersion;
};

/// Each PX_ function reads (loading: the default when the property is missing or does not
/// convert) or writes one property; FALSE when the bag refused it.
BOOL PX_Long(CPropExchange* px, const wchar_t* name, LONG& value, LONG def);
BOOL PX_Bool(CPropExchange* px, const wchar_t* name, BOOL& value, BOOL def);
BOOL PX_Double(CPropExchange* px, const wchar_t* name, double& value, double def);
BOOL PX_String(CPropExchange* px, const wchar_t* name, CString& value, const wchar_t* def);
BOOL PX_Color(CPropExchange* px, const wchar_t* name, OLE_COLOR& value, OLE_COLOR def);

class COleControl : public CWnd,
                    public IDispatch,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IOleControl,
                    public IPersistPropertyBag,
                    public IPersistStreamInit,
                    public IConnectionPointContainer,
                    public IProvideClassInfo2 {
 public:
  COleControl();
  ~COleControl() override;

  // ---- What a control class gives ----
  virtual const CLSID& ControlClassID() const = 0;
  /// The control's outgoing dispatch interface (its events).
  virtual const IID& EventIID() const = 0;
  /// The control's own members; handlers get the COleControl* as self (see ControlOf).
  virtual const platform::com::DispatchTable* DispatchMembers() const { return nullptr; }
  /// Reads or writes the control's own properties (call the base for the stock ones).
  virtual void DoPropExchange(CPropExchange* px);
  virtual void OnDraw(CDC* dc, const CRect& bounds);
  virtual DWORD MiscStatus() const;
  /// The templates of the control's property pages (in its module's resources); none: the
  /// Properties verb is not offered.
  virtual std::vector<UINT> PropertyPages() const { return {}; }
  /// Makes the page object for a template (the default: a plain COlePropertyPage).
  virtual class COlePropertyPage* MakePropertyPage(UINT id);
  /// The Properties verb: the pages in a sheet titled "<type name> Properties", run through
  /// the modal driver. FALSE when the control has no pages.
  virtual BOOL OnProperties(HWND parent);
  /// The readable name the Properties sheet's title starts with.
  virtual CString TypeName() const { return L"Control"; }
  virtual void OnAmbientPropertyChanged(DISPID id) { (void)id; }
  virtual void OnBackColorChanged() { InvalidateControl(); }
  virtual void OnEnabledChanged() {}
  virtual void OnResetState() {}

  // ---- Services for control classes ----
  /// Fires event id with args in the caller's order; dropped while events are frozen.
  HRESULT FireEvent(DISPID id, std::initializer_list<_variant_t> args = {});
  OLE_COLOR GetBackColor() const { return back_color_; }
  void SetBackColor(OLE_COLOR c);
  BOOL GetEnabled() const { return enabled_; }
  void SetEnabled(BOOL on);
  /// OLE_COLOR to COLORREF (system colours resolved).
  static COLORREF TranslateColor(OLE_COLOR c);
  /// The container's ambient back colour (the window colour when it gives none).
  OLE_COLOR AmbientBackColor();
  /// Size in pixels; kept as the extent in HIMETRIC.
  BOOL SetControlSize(int cx, int cy);
  SIZEL GetExtentHimetric() const { return extent_; }
  void InvalidateControl() {
    if (m_hWnd) Invalidate();
  }
  void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified; }
  BOOL IsModified() const { return modified_; }
  IOleClientSite* ClientSite() const { return site_; }
  int FrozenEvents() const { return frozen_; }
  /// True on the thread that made the control. Calls through the control's interfaces from
  /// any other thread run there (as cross-thread sends), and fail with RPC_E_DISCONNECTED
  /// once that thread has ended.
  bool OnOwnerThread() const;
  const platform::com::ApartmentRef& OwnerApartment() const { return owner_; }
  /// The control a dispatch handler's self stands for.
  template <class T>
  static T* ControlOf(void* self) {
    return static_cast<T*>(static_cast<COleControl*>(self));
  }

  // ---- IUnknown ----
  HRESULT QueryInterface(REFIID iid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // ---- IDispatch ----
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excep, UINT* arg_err) override;
  // ---- IOleObject ----
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetClientSite(IOleClientSite** site) override;
  HRESULT Close(DWORD save_option) override;
  HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT position) override;
  HRESULT GetUserClassID(CLSID* clsid) override;
  HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  // ---- IOleInPlaceObject ----
  HRESULT GetWindow(HWND* hwnd) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override { return S_OK; }
  HRESULT UIDeactivate() override { return S_OK; }
  HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
  // ---- IOleControl ----
  HRESULT OnAmbientPropertyChange(DISPID id) override;
  HRESULT FreezeEvents(BOOL freeze) override;
  // ---- Persistence ----
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT InitNew() override;
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) override;
  HRESULT IsDirty() override { return modified_ ? S_OK : S_FALSE; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clear_dirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  // ---- IConnectionPointContainer ----
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;
  // ---- IProvideClassInfo2 ----
  HRESULT GetClassInfo(ITypeInfo** info) override;
  HRESULT GetGUID(DWORD kind, GUID* guid) override;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  /// The window belongs to the COM object: it is not deleted with the window.
  void PostNcDestroy() override {}
  /// OCM_ messages (the container reflecting the control's own notifications) go first to
  /// explicit entries for them (ON_MESSAGE(OCM_COMMAND, ...)), then to the control's
  /// reflection entries (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT, ON_WM_CTLCOLOR_REFLECT, ...),
  /// as if the control's parent had reflected them.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  HRESULT Exchange(IPropertyBag* bag, bool loading);
  HRESULT InvokeHere(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* arg_err);
  HRESULT DoVerbHere(LONG verb, IOleClientSite* site, HWND parent, LPCRECT position);
  platform::com::ApartmentRef owner_;
  std::atomic<long> refs_{0};
  IOleClientSite* site_ = nullptr;
  std::shared_ptr<platform::com::ConnectionPoint> events_;
  OLE_COLOR back_color_ = 0x80000005;  // the window colour
  BOOL enabled_ = TRUE;
  SIZEL extent_{2540, 2540};
  BOOL modified_ = FALSE;
  int frozen_ = 0;
  DECLARE_MESSAGE_MAP()
};

/// A property page of a control: a dialog page whose controls are bound to the control's
/// properties by name (DDP_ functions next to the DDX_ ones in DoDataExchange).
class COlePropertyPage : public CPropertyPage {
 public:
  explicit COlePropertyPage(UINT id) : CPropertyPage(id) {}
  ~COlePropertyPage() override;
  /// The objects the page edits (AddRef'd; released with the page).
  void SetObjects(const std::vector<IDispatch*>& objects);
  const std::vector<IDispatch*>& GetObjects() const { return objects_; }
  BOOL OnKillActive() override;
  BOOL OnApply() override;
  /// Called by the DDP_ functions: on loading, the property's value is read now; on saving,
  /// the write waits until the exchange has updated the member.
  void ReadProperty(const wchar_t* name, VARTYPE vt, VARIANT* out);
  void QueueWrite(const wchar_t* name, std::function<_variant_t()> value);

 private:
  void Flush();
  std::vector<IDispatch*> objects_;
  std::vector<std::pair<std::wstring, std::function<_variant_t()>>> pending_;
};

void DDP_Text(CDataExchange* dx, int id, LONG& member, const wchar_t* property);
void DDP_Text(CDataExchange* dx, int id, CString& member, const wchar_t* property);
void DDP_Check(CDataExchange* dx, int id, int& member, const wchar_t* property);

/// One control class of a control module.
struct OleControlClass {
  const CLSID* clsid;
  const wchar_t* prog_id;       ///< "Module.Class.1"
  const wchar_t* type_name;     ///< the class's readable name
  platform::com::CreatorFn create;
};

/// A control object made for a class factory: a new T asked for riid.
template <class T>
HRESULT CreateControlObject(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* c = new T;
  c->AddRef();
  const HRESULT hr = c->QueryInterface(riid, ppv);
  c->Release();
  return hr;
}

/// A control module: the class objects of its controls, whether it may be unloaded, and its
/// self-registration (exact keys below the classes root, in the platform's step order).
class COleControlModule {
 public:
  void Add(const OleControlClass& cls) { classes_.push_back(cls); }
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
  HRESULT CanUnloadNow() const;
  HRESULT RegisterServer();
  HRESULT UnregisterServer();
  /// What registering one class writes (the module's own file as its server).
  platform::com::ClassRegistration RegistrationOf(const OleControlClass& cls) const;
  const std::vector<OleControlClass>& Classes() const { return classes_; }

 private:
  std::vector<OleControlClass> classes_;
};

/// The module's live control objects and locks.
std::atomic<long>& ControlModuleLocks();

/// Lets this module's dialogs host controls: template controls of class "progid:..." or
/// "clsid:{...}" are made by the module's control container, which routes each control's events
/// to the dialog's ON_EVENT entries. Returns the container (made on the first call).
platform::com::ControlContainer* AfxEnableControlContainer();
/// Ends hosting (the container and its controls go); the next Enable makes a new one.
void AfxDisableControlContainer();

/// The message code of event-sink entries in a message map.
inline constexpr UINT kEventSinkMessage = 0xFFFE;

}  // namespace mfc

/// An event of the hosted control id with the given DISPID; fn(const std::vector<_variant_t>&).
#define ON_EVENT(id, dispid, memberFxn)                                                                  \
  {::mfc::kEventSinkMessage, static_cast<UINT>(dispid) & 0xFFFF, static_cast<UINT>(id), static_cast<UINT>(id), \
   MFC_THUNK((_self->*(memberFxn))(*static_cast<const std::vector<_variant_t>*>(_extra)); return TRUE;)},

namespace mfc {

}  // namespace mfc
