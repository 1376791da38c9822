#include "navigator/wayfold_ctrl.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "Wayfold_res.h"
#include "navigator/nav_dlg.h"
#include "navigator/wayfold.h"
#include "platform/base/text.h"
#include "platform/com/registration.h"
#include "platform/com/typelib.h"
#include "platform/mfc/afx.h"

namespace wayfold {

namespace pc = platform::com;
using mfc::CString;

namespace {

// ---- Automation arguments ----

HRESULT WfLong(DISPPARAMS* p, UINT i, LONG* out) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT hr = pc::GetDispatchArg(p, i, VT_I4, &v);
  if (FAILED(hr)) return hr;
  *out = v.lVal;
  return S_OK;
}

HRESULT WfText(DISPPARAMS* p, UINT i, CString* out) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT hr = pc::GetDispatchArg(p, i, VT_BSTR, &v);
  if (FAILED(hr)) return hr;
  *out = v.bstrVal ? v.bstrVal : L"";
  VariantClear(&v);
  return S_OK;
}

// The row text of Insert comes by reference; a null reference, or a null text, is an empty text.
HRESULT WfTextRef(DISPPARAMS* p, UINT i, CString* out) {
  const UINT positional = p->cArgs - p->cNamedArgs;
  if (i >= positional) return DISP_E_PARAMNOTFOUND;
  const VARIANT& arg = p->rgvarg[p->cArgs - 1 - i];
  if (arg.vt == (VT_BSTR | VT_BYREF)) {
    *out = (arg.pbstrVal && *arg.pbstrVal) ? *arg.pbstrVal : L"";
    return S_OK;
  }
  if (arg.vt == VT_EMPTY || arg.vt == VT_NULL || (arg.vt & VT_BYREF && !arg.byref)) {
    out->Empty();
    return S_OK;
  }
  return WfText(p, i, out);
}

CWayfoldCtrl* WfSelf(void* self) { return mfc::COleControl::ControlOf<CWayfoldCtrl>(self); }

HRESULT WfInsert(void* self, WORD, DISPPARAMS* p, VARIANT*) {
  LONG row = 0, step = 0;
  CString icons[4], title;
  HRESULT hr = WfLong(p, 0, &row);
  for (UINT i = 0; SUCCEEDED(hr) && i < 4; ++i) hr = WfText(p, i + 1, &icons[i]);
  if (SUCCEEDED(hr)) hr = WfTextRef(p, 5, &title);
  if (SUCCEEDED(hr)) hr = WfLong(p, 6, &step);
  if (FAILED(hr)) return hr;
  if (row < -1) return E_INVALIDARG;
  if (CNavDlg* dlg = WfSelf(self)->Panel()) dlg->InsertRow(row, icons, title, step);
  return S_OK;
}

HRESULT WfDelete(void* self, WORD, DISPPARAMS* p, VARIANT* result) {
  LONG row = 0;
  if (const HRESULT hr = WfLong(p, 0, &row); FAILED(hr)) return hr;
  if (row < 0) return E_INVALIDARG;
  CNavDlg* dlg = WfSelf(self)->Panel();
  const bool done = dlg && dlg->DeleteRow(row);
  if (result) {
    result->vt = VT_BOOL;
    result->boolVal = done ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return S_OK;
}

HRESULT WfSetState(void* self, WORD, DISPPARAMS* p, VARIANT* result) {
  LONG row = 0, state = 0;
  HRESULT hr = WfLong(p, 0, &row);
  if (SUCCEEDED(hr)) hr = WfLong(p, 1, &state);
  if (FAILED(hr)) return hr;
  if (row < 0) return E_INVALIDARG;
  if (CNavDlg* dlg = WfSelf(self)->Panel()) dlg->SetRowState(row, state);
  if (result) {
    result->vt = VT_I4;
    result->lVal = 0;
  }
  return S_OK;
}

HRESULT WfSetText(void* self, WORD, DISPPARAMS* p, VARIANT*) {
  LONG step = 0;
  CString text;
  HRESULT hr = WfLong(p, 0, &step);
  if (SUCCEEDED(hr)) hr = WfText(p, 1, &text);
  if (FAILED(hr)) return hr;
  if (CNavDlg* dlg = WfSelf(self)->Panel()) dlg->SetStepText(step, text);
  return S_OK;
}

HRESULT WfSetEnable(void* self, WORD, DISPPARAMS* p, VARIANT*) {
  VARIANT v;
  VariantInit(&v);
  if (const HRESULT hr = pc::GetDispatchArg(p, 0, VT_BOOL, &v); FAILED(hr)) return hr;
  if (CNavDlg* dlg = WfSelf(self)->Panel()) dlg->m_bEnable = v.boolVal != VARIANT_FALSE ? 1 : 0;
  return S_OK;
}

HRESULT WfStepToRow(void* self, WORD, DISPPARAMS* p, VARIANT* result) {
  LONG step = 0;
  if (const HRESULT hr = WfLong(p, 0, &step); FAILED(hr)) return hr;
  CNavDlg* dlg = WfSelf(self)->Panel();
  if (result) {
    result->vt = VT_I4;
    result->lVal = dlg ? dlg->StepToRow(step) : -1;
  }
  return S_OK;
}

HRESULT WfSetTitle(void* self, WORD, DISPPARAMS* p, VARIANT*) {
  CString text;
  if (const HRESULT hr = WfText(p, 0, &text); FAILED(hr)) return hr;
  if (CNavDlg* dlg = WfSelf(self)->Panel()) dlg->SetTitle(text);
  return S_OK;
}

// Pictures of no size would give rows of no height (or a negative one): such a size is refused.
HRESULT WfSetCAD(void* self, WORD, DISPPARAMS* p, VARIANT*) {
  LONG size = 0;
  if (const HRESULT hr = WfLong(p, 0, &size); FAILED(hr)) return hr;
  if (size < 1 || size > 4096) return E_INVALIDARG;
  if (CNavDlg* dlg = WfSelf(self)->Panel()) dlg->SetBitmapsSize(size);
  return S_OK;
}

HRESULT WfAboutBox(void* self, WORD, DISPPARAMS*, VARIANT*) {
  WfSelf(self)->AboutBox();
  return S_OK;
}

// ---- The type library ----

pc::TypeMember WfMember(DISPID id, const wchar_t* name, VARTYPE result, std::vector<pc::TypeParam> params) {
  pc::TypeMember m;
  m.id = id;
  m.name = name;
  m.kind = DISPATCH_METHOD;
  m.result = result;
  m.params = std::move(params);
  return m;
}

pc::TypeLibData WfTypeLibrary() {
  using P = pc::TypeParam;
  pc::TypeLibData lib;
  lib.libid = kLibId;
  lib.major = 1;
  lib.minor = 0;
  lib.name = L"WAYFOLDLib";
  lib.doc = L"Wayfold 1.0";
  lib.help_file = wayfold::kHelpFile;
  pc::TypeData disp;
  disp.guid = kDispIid;
  disp.name = L"_DWayfold";
  disp.kind = TKIND_DISPATCH;
  disp.doc = L"Dispatch interface for Wayfold Control";
  disp.members = {
      WfMember(kDispInsert, L"Insert", VT_EMPTY,
       {P{L"lRow", VT_I4}, P{L"bszIcon1", VT_BSTR}, P{L"bszIcon2", VT_BSTR}, P{L"bszIcon3", VT_BSTR},
        P{L"bszIcon4", VT_BSTR}, P{L"bszTitle", static_cast<VARTYPE>(VT_BSTR | VT_BYREF)}, P{L"IDStep", VT_I4}}),
      WfMember(kDispDelete, L"Delete", VT_BOOL, {P{L"lRow", VT_I4}}),
      WfMember(kDispSetState, L"SetState", VT_I4, {P{L"lRow", VT_I4}, P{L"lState", VT_I4}}),
      WfMember(kDispSetText, L"SetText", VT_EMPTY, {P{L"lindex", VT_I4}, P{L"szText", VT_BSTR}}),
      WfMember(kDispSetEnable, L"SetEnable", VT_EMPTY, {P{L"bValue", VT_BOOL}}),
      WfMember(kDispStepToRow, L"StepToRow", VT_I4, {P{L"lStep", VT_I4}}),
      WfMember(kDispSetTitle, L"SetTitle", VT_EMPTY, {P{L"szText", VT_BSTR}}),
      WfMember(kDispSetCAD, L"SetCAD", VT_EMPTY, {P{L"lCAD", VT_I4}}),
      WfMember(kDispAboutBox, L"AboutBox", VT_EMPTY, {}),
  };
  pc::TypeData events;
  events.guid = kEventsIid;
  events.name = L"_DWayfoldEvents";
  events.kind = TKIND_DISPATCH;
  events.doc = L"Event interface for Wayfold Control";
  events.members = {
      WfMember(kEventSelectStep, L"SelectStep", VT_EMPTY, {P{L"lRow", VT_I4}}),
      WfMember(kEventKnobButton, L"KnobButton", VT_EMPTY, {P{L"bKnob", VT_BOOL}}),
      WfMember(kEventShowHelp, L"ShowHelp", VT_EMPTY, {}),
  };
  pc::TypeData cls;
  cls.guid = kClsid;
  cls.name = L"Wayfold";
  cls.kind = TKIND_COCLASS;
  cls.doc = L"Wayfold Control";
  cls.implemented = {{kDispIid, IMPLTYPEFLAG_FDEFAULT}, {kEventsIid, IMPLTYPEFLAG_FDEFAULT | 0x2}};
  lib.types = {disp, events, cls};
  return lib;
}

const std::vector<std::uint8_t>& WfTypeLibraryBytes() {
  static const std::vector<std::uint8_t> bytes = pc::SaveTypeLibBytes(WfTypeLibrary());
  return bytes;
}

// ---- The module ----

mfc::COleControlModule& WfModule() {
  static mfc::COleControlModule m = [] {
    mfc::COleControlModule mod;
    mod.Add({&kClsid, kProgId, L"Wayfold Control", &mfc::CreateControlObject<CWayfoldCtrl>});
    return mod;
  }();
  return m;
}

std::wstring WfModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&WfModule), &info) || !info.dli_fname) return {};
  std::error_code ec;
  const auto full = std::filesystem::absolute(info.dli_fname, ec);
  return platform::WidePath(ec ? std::filesystem::path(info.dli_fname) : full);
}

CString WfString(UINT id) {
  wchar_t buf[256] = {};
  ::LoadStringW(mfc::AfxGetResourceHandle(), id, buf, 256);
  return buf;
}

std::vector<pc::ClassRegistration> WfRegistrations() {
  const std::wstring path = WfModulePath();
  pc::ClassRegistration ctrl = WfModule().RegistrationOf(WfModule().Classes().front());
  ctrl.type_name = WfString(1).str();
  ctrl.typelib = kLibId;
  ctrl.toolbox_bitmap = path + L", 1";
  ctrl.misc_status = 0x20191;
  pc::ClassRegistration page;
  page.clsid = kPageClsid;
  page.type_name = WfString(2).str();
  page.prog_id = kPageProgId;
  page.module_path = path;
  return {ctrl, page};
}

}  // namespace

// ---- The control ----

BEGIN_MESSAGE_MAP(CWayfoldCtrl, mfc::COleControl)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CWayfoldCtrl::CWayfoldCtrl() = default;

CWayfoldCtrl::~CWayfoldCtrl() {
  if (m_pDlg) m_pDlg->m_pCtrl = nullptr;
}

const CLSID& CWayfoldCtrl::ControlClassID() const { return kClsid; }
const IID& CWayfoldCtrl::EventIID() const { return kEventsIid; }

const pc::DispatchTable* CWayfoldCtrl::DispatchMembers() const {
  static const pc::DispatchTable table{
      {kDispInsert, L"Insert", DISPATCH_METHOD, &WfInsert},
      {kDispDelete, L"Delete", DISPATCH_METHOD, &WfDelete},
      {kDispSetState, L"SetState", DISPATCH_METHOD, &WfSetState},
      {kDispSetText, L"SetText", DISPATCH_METHOD, &WfSetText},
      {kDispSetEnable, L"SetEnable", DISPATCH_METHOD, &WfSetEnable},
      {kDispStepToRow, L"StepToRow", DISPATCH_METHOD, &WfStepToRow},
      {kDispSetTitle, L"SetTitle", DISPATCH_METHOD, &WfSetTitle},
      {kDispSetCAD, L"SetBitmapsSize", DISPATCH_METHOD, &WfSetCAD},
      {kDispSetCAD, L"SetCAD", DISPATCH_METHOD, &WfSetCAD},
      {kDispAboutBox, L"AboutBox", DISPATCH_METHOD, &WfAboutBox},
  };
  return &table;
}

void CWayfoldCtrl::DoPropExchange(mfc::CPropExchange* px) {
  // No properties of its own: the version, then the framework's part.
  px->SetVersion(mfc::kControlPersistVersion);
  mfc::COleControl::DoPropExchange(px);
}

std::vector<UINT> CWayfoldCtrl::PropertyPages() const { return {IDD_PROPPAGE_WAYFOLD}; }

mfc::COlePropertyPage* CWayfoldCtrl::MakePropertyPage(UINT id) { return new mfc::COlePropertyPage(id); }

CString CWayfoldCtrl::TypeName() const {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  return WfString(1);
}

int CWayfoldCtrl::OnCreate(CREATESTRUCTW* cs) {
  if (mfc::COleControl::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto* dlg = new CNavDlg(this);
  if (!dlg->Create(IDD_NAVDLG, this)) {
    delete dlg;
    return 0;
  }
  m_pDlg = dlg;
  // The panel spans the control; its rows span the title.
  mfc::CRect client;
  GetClientRect(&client);
  mfc::CRect r;
  dlg->GetWindowRect(&r);
  dlg->SetWindowPos(nullptr, 0, 0, client.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  dlg->ShowWindow(SW_SHOW);
  return 0;
}

void CWayfoldCtrl::OnSize(UINT type, int cx, int cy) {
  mfc::COleControl::OnSize(type, cx, cy);
  if (!m_pDlg || !m_pDlg->m_hWnd) return;
  mfc::CRect r;
  m_pDlg->GetWindowRect(&r);
  m_pDlg->SetWindowPos(nullptr, 0, 0, cx, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_pDlg->m_title.m_hWnd) {
    mfc::CRect inside;
    m_pDlg->GetClientRect(&inside);
    mfc::CRect t;
    m_pDlg->m_title.GetWindowRect(&t);
    m_pDlg->m_title.SetWindowPos(nullptr, 0, 0, inside.Width(), t.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CWayfoldCtrl::FireSelectStep(int step_id) { FireEvent(kEventSelectStep, {_variant_t(static_cast<long>(step_id))}); }

void CWayfoldCtrl::FireShowHelp() { FireEvent(kEventShowHelp); }

void CWayfoldCtrl::AboutBox() {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  mfc::CDialog about(IDD_ABOUTBOX_WAYFOLD, this);
  about.DoModal();
}

}  // namespace wayfold

// ---- Entry points ----

#define WAYFOLD_EXPORT extern "C" __attribute__((visibility("default")))

using wayfold::WfModule;

WAYFOLD_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  return WfModule().GetClassObject(clsid, riid, ppv);
}

WAYFOLD_EXPORT HRESULT DllCanUnloadNow() { return WfModule().CanUnloadNow(); }

WAYFOLD_EXPORT HRESULT DllRegisterServer() {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  ITypeLib* lib = nullptr;
  if (FAILED(platform::com::CreateTypeLib(wayfold::WfTypeLibrary(), &lib))) return SELFREG_E_TYPELIB;
  const std::wstring path = wayfold::WfModulePath();
  const HRESULT tl = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  if (FAILED(tl)) return SELFREG_E_TYPELIB;
  for (const auto& r : wayfold::WfRegistrations())
    if (FAILED(platform::com::RegisterClassKeys(r))) return SELFREG_E_CLASS;
  return S_OK;
}

WAYFOLD_EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (FAILED(UnRegisterTypeLib(wayfold::kLibId, 1, 0, 0, SYS_WIN64))) return SELFREG_E_TYPELIB;
  for (const auto& r : wayfold::WfRegistrations())
    if (FAILED(platform::com::UnregisterClassKeys(r))) return SELFREG_E_CLASS;
  return S_OK;
}

/// The type library in its file form: the module is its own type library file.
WAYFOLD_EXPORT const unsigned char* TarnwellTypeLibraryData(std::size_t* size) {
  const auto& bytes = wayfold::WfTypeLibraryBytes();
  if (size) *size = bytes.size();
  return bytes.data();
}

WAYFOLD_EXPORT void WayfoldSetBitmapsModule(HMODULE module) { wayfold::SetBitmapsResDLL(module); }
