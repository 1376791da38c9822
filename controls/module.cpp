// Widgora's module: the class objects of its controls and property pages and of the grid class,
// self-registration into the classes root in the module's step order, DllCanUnloadNow, the
// UI colour mode, and the load and unload hooks.
#include <dlfcn.h>

#include <cwctype>
#include <filesystem>
#include <string>

#include "controls/controls.h"
#include "controls/export.h"
#include "controls/internal/grid_rot.h"
#include "controls/internal/typelib_data.h"
#include "controls/module_classes.h"
#include "controls/relay.h"
#include "platform/base/text.h"
#include "platform/com/com.h"
#include "platform/com/registration.h"
#include "platform/com/typelib.h"
#include "platform/flexgrid/grid.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/olectl.h"
#include "platform/system/system.h"

namespace pc = platform::com;

namespace widgora {
namespace {

// Takes the address of this very function, so dladdr names the shared object that holds it and not
// the program that loaded it. The name can be relative to the current directory, hence the
// absolute form; if that conversion fails the name is used as found. An empty result means dladdr
// found nothing.
std::wstring ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ModulePath), &info) && info.dli_fname) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(info.dli_fname, ec);
    return platform::WidePath(ec ? std::filesystem::path(info.dli_fname) : full);
  }
  return L"";
}

// The type library is looked for in the module's own directory. With an empty module path this is
// the bare file name, which resolves against the current directory.
std::wstring TypeLibPath() {
  std::filesystem::path p(platform::ToUtf8(ModulePath()));
  return platform::WidePath(p.parent_path() / "Widgora.tlb");
}

// Property pages get only the common fields; the ProgID without version, misc status, toolbox
// bitmap and type library are filled in for controls alone.
pc::ClassRegistration RegistrationOf(const ModuleClass& c) {
  pc::ClassRegistration r;
  r.clsid = c.clsid;
  r.type_name = c.type_name;
  r.prog_id = c.prog_id;
  r.module_path = ModulePath();
  r.threading_model = L"Apartment";
  if (c.kind == ClassKind::kControl) {
    std::wstring vi = c.prog_id;
    const auto dot = vi.find_last_of(L'.');
    // Drops a last part that starts with a digit: "WIDGORA.QJViewCtrl.1" becomes
    // "WIDGORA.QJViewCtrl". A ProgID without such a part is kept whole.
    if (dot != std::wstring::npos && dot + 1 < vi.size() && std::iswdigit(vi[dot + 1])) vi.resize(dot);
    r.version_independent_prog_id = vi;
    r.control = true;
    r.has_misc_status = true;
    r.misc_status = c.misc_status;
    // Registry form is path, comma, resource id, such as "<module path>, 213"; id 0 leaves the
    // field unset.
    if (c.bitmap) r.toolbox_bitmap = r.module_path + L", " + std::to_wstring(c.bitmap);
    r.typelib = kWidgoraLibId;
    r.version = L"1.0";
  }
  return r;
}

// Walks the class table in the same order for both directions and stops at the first failure, so
// rows after the failing one are not touched and rows before it stay as already written or
// removed.
HRESULT RegisterFactories(bool reg) {
  for (const ModuleClass& c : kModuleClasses) {
    if (c.kind == ClassKind::kUnregistered) continue;  // the step succeeds and writes nothing
    const HRESULT hr =
        reg ? pc::RegisterClassKeys(RegistrationOf(c)) : pc::UnregisterClassKeys(RegistrationOf(c));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The grid class's script (the module's own script and the object map's are the same text).
constexpr const wchar_t* kGridScript =
    LR"(HKCR
{
  TEQFlexGrid8.TEQFlexGridL.1 = s 'TEQFlexGrid 8.1'
  {
    CLSID = s '{3EC94FE2-1859-4D1B-9408-F09B5D386570}'
  }
  TEQFlexGrid8.TEQFlexGridL = s 'TEQFlexGrid 8.1'
  {
    CLSID = s '{3EC94FE2-1859-4D1B-9408-F09B5D386570}'
    CurVer = s 'TEQFlexGrid8.TEQFlexGridL.1'
  }
  NoRemove CLSID
  {
    ForceRemove {3EC94FE2-1859-4D1B-9408-F09B5D386570} = s 'TEQFlexGrid 8.1'
    {
      ProgID = s 'TEQFlexGrid8.TEQFlexGridL.1'
      VersionIndependentProgID = s 'TEQFlexGrid8.TEQFlexGridL'
      Programmable
      Control
      Insertable
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      ToolboxBitmap32 = s '%MODULE%, 1'
      MiscStatus = s '0'
      {
        '1' = s '229777'
      }
      TypeLib = s '{42425F1E-A846-49D1-BDA9-CD8A28209407}'
      Version = s '1.0'
      Verb
      {
        '0' = s '&Properties...,0,2'
      }
    }
  }
})";

// The same text drives both directions, so what registration writes is what removal looks for. The
// replacement turns each %MODULE% of the script into the library's path.
HRESULT RunGridScript(bool reg) {
  pc::Registrar r;
  r.AddReplacement(L"MODULE", ModulePath());
  r.AddReplacement(L"APPID", kWidgoraAppId);
  return reg ? r.StringRegister(kGridScript) : r.StringUnregister(kGridScript);
}

// A missing or unreadable file ends the step with the loader's error before anything is
// registered. The library object is released whether or not registration succeeds.
HRESULT RegisterTypeLibrary() {
  ITypeLib* lib = nullptr;
  const std::wstring file = TypeLibPath();
  HRESULT hr = LoadTypeLib(file.c_str(), &lib);
  if (FAILED(hr)) return hr;
  hr = RegisterTypeLib(lib, file.c_str(), nullptr);
  lib->Release();
  return hr;
}

// Only hands over the callables; the order in which they run is decided by RunRegisterServer and
// RunUnregisterServer.
pc::SelfRegistration Steps() {
  pc::SelfRegistration s;
  s.register_type_library = &RegisterTypeLibrary;
  // Version 1.0 must agree with the major and minor numbers set in WidgoraTypeLib, or the
  // registered library is not the one removed.
  s.unregister_type_library = [] { return UnRegisterTypeLib(kWidgoraLibId, 1, 0, 0, SYS_WIN64); };
  s.register_factories = [] { return RegisterFactories(true); };
  s.unregister_factories = [] { return RegisterFactories(false); };
  s.script = &RunGridScript;
  s.object_map = [](bool reg) -> HRESULT {
    const HRESULT hr = RunGridScript(reg);
    // Registering goes on to the type library once the grid script has succeeded. Unregistering
    // stops here, as the library has its own removal step above.
    if (FAILED(hr) || !reg) return hr;
    return RegisterTypeLibrary();
  };
  return s;
}

// The grid class object of the object map: made on first request, kept for the module's life.
IClassFactory* g_grid_factory = nullptr;
// The grid factory's own life and its LockServer calls (the cached factory itself does not keep
// the module loaded; a lock does).
std::atomic<long> g_grid_lock{0};

// Creation gives one reference and QueryInterface adds the caller's; the Release then drops the
// first. If the interface is not supported, that Release gives up the only reference this function
// held.
HRESULT CreateModuleGrid(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  gridkit::IGridControl* g = nullptr;
  HRESULT hr = gridkit::CreateGridControl(&g);
  if (FAILED(hr)) return hr;
  hr = g->QueryInterface(riid, ppv);
  g->Release();
  return hr;
}

}  // namespace

// Handed to the factories of the table's classes as their counter. Being a local static it exists
// from the first call on, whatever the order of static initialisation. The type library writer
// defines this function too, so the two sources cannot be linked into one program.
std::atomic<long>& ModuleObjectCount() {
  static std::atomic<long> count{0};
  return count;
}

}  // namespace widgora

using namespace widgora;

// The grid is tested first and answers to two CLSIDs with one cached factory. Every class of the
// table, property pages and unregistered ones included, gets a new factory per call.
extern "C" WIDGORA_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (ppv && (IsEqualCLSID(clsid, kModuleGridClsid) || IsEqualCLSID(clsid, gridkit::kGridClsid))) {
    if (!g_grid_factory) {
      const HRESULT hr = pc::CreateClassFactory(&CreateModuleGrid, &g_grid_lock, &g_grid_factory);
      if (FAILED(hr)) return hr;
    }
    return g_grid_factory->QueryInterface(riid, ppv);
  }
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  for (std::size_t k = 0; k < std::size(kModuleClasses); ++k) {
    if (!IsEqualCLSID(kModuleClasses[k].clsid, clsid)) continue;
    IClassFactory* f = nullptr;
    // The creator is found by table index, so CreatorOf has to follow the order of kModuleClasses.
    HRESULT hr = pc::CreateClassFactory(CreatorOf(k), &ModuleObjectCount(), &f);
    if (FAILED(hr)) return hr;
    hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// All three counters must be zero; one lock or one live object is enough to keep the library
// loaded.
extern "C" WIDGORA_API HRESULT DllCanUnloadNow() {
  const long grid_locks = g_grid_lock.load();
  return mfc::ControlModuleLocks().load() == 0 && ModuleObjectCount().load() == 0 && grid_locks == 0
             ? S_OK
             : S_FALSE;
}

extern "C" WIDGORA_API HRESULT DllRegisterServer() {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  return pc::RunRegisterServer(Steps());
}
extern "C" WIDGORA_API HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  return pc::RunUnregisterServer(Steps());
}

namespace {
// Runs while the library is being loaded, on the loading thread, which is therefore the thread
// whose messages the relay hook sees.
__attribute__((constructor)) void WidgoraLoad() {
  widgora::InstallGridRotHooks();
  widgora::InstallRelayHook();
}
// The hooks go first, so that no message or grid window calls into code that is about to leave
// memory; the cached factory's reference is dropped after that.
__attribute__((destructor)) void WidgoraUnload() {
  widgora::RemoveRelayHook();
  gridkit::SetGridWindowHooks(nullptr, nullptr);
  if (g_grid_factory) g_grid_factory->Release();
  g_grid_factory = nullptr;
}
}  // namespace
