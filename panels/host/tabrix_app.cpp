#include "panels/host/tabrix_app.h"

#include <boost/make_shared.hpp>

#include "common/services/product_identity.h"
#include "panels/host/hooks.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/message_box.h"
#include "platform/comctl/comctl.h"
#include "platform/core/product_functions.h"

namespace {
CTabrixApp the_tabrix_app;
AFX_DLL_APP(the_tabrix_app)
}  // namespace

CTabrixApp& TabrixApp() { return the_tabrix_app; }

BOOL CTabrixApp::InitInstance() {
  const BOOL ok = mfc::CWinApp::InitInstance();
  if (!ok) return ok;
  // The panels' bars, buttons, combos and tips are common controls.
  InitCommonControls();
  SetUIResourceLibraryPath(services::GetPlatformModulePath(L"ZNQ_UI_res.dll").c_str());
  tabrix::CGlobalWindowHook<3>::Install(tabrix::GetMessageHookProc);
  if (auto* functions = platform::core::GetProductDependentFunctionsInterface()) {
    int variant = 0;
    if (functions->GetProductVariant(variant)) colourMode = variant;
  }
  tabrix::ManualOnSizeMessage();
  return ok;
}

int CTabrixApp::ExitInstance() {
  FreeUIResourceLibrary();
  if (tabrix::CGlobalWindowHook<3>::Installed()) tabrix::CGlobalWindowHook<3>::Release();
  return mfc::CWinApp::ExitInstance();
}

namespace {
ProductUIStyleProvider& StyleProvider() {
  static ProductUIStyleProvider provider;
  return provider;
}
}  // namespace

void SetProductUIStyleProvider(ProductUIStyleProvider provider) { StyleProvider() = std::move(provider); }

boost::shared_ptr<IZNQProductUIStyle> GetProductUIStyle() {
  if (!platform::core::GetProductDependentFunctionsInterface() || !StyleProvider()) return {};
  return StyleProvider()();
}

HBITMAP LoadNamedBitmap(const wchar_t* bitmapName, bool) {
  if (!GetProductUIStyle()) return nullptr;
  // The product's bitmap library is outside the system: no named bitmap can be found.
  ::MessageBoxW(nullptr, bitmapName ? bitmapName : L"", L"Can't load bitmap", 0x10);
  return nullptr;
}

bool CTabrixApp::GetStyleColors(int& first, int& second) {
  first = second = 0xFFFFFF;
  auto style = GetProductUIStyle();
  if (!style || colourMode != 2) return false;
  bool split = false;
  style->GetFlag(68, split);
  if (split) {
    style->GetColor(100, first);
    style->GetColor(101, second);
  } else {
    style->GetColor(99, first);
    second = first;
  }
  return true;
}

services::FontRecord CTabrixApp::GetDefaultFontSettings() {
  services::FontRecord record;
  record.faceName = CZNQString(L"Arial");
  record.size = 9;
  if (auto style = GetProductUIStyle()) {
    int colour = 0;
    if (style->GetColor(123, colour)) record.color = static_cast<std::uint32_t>(colour);
  }
  services::ReadResultsFont(record);
  return record;
}

extern "C" long CreateTabrixWith(host::IZNQModelViewControlContainerForActiveX* container, const char16_t* siteName,
                                 const char16_t* bitmapName, const ITabrixCtrl::InitializeData* data, HWND* panel,
                                 boost::shared_ptr<IZNQUnknown>* exposedObject) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (panel) *panel = nullptr;
  if (!container || !siteName || !bitmapName || !data || !data->hostObject) return znq_result::failed;
  // The host keeps its container alive for as long as its sites.
  boost::shared_ptr<Tabrix::Container> held(container, [](Tabrix::Container*) {});
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(siteName, bitmapName, held, *data, exposed);
  if (exposedObject) *exposedObject = exposed;
  auto control = Tabrix::FindTabrix(siteName, held);
  auto* window = dynamic_cast<CTabrixCtrl*>(control.get());
  if (!window) return znq_result::failed;
  if (panel) *panel = window->m_hWnd;
  return znq_result::ok;
}

extern "C" long CreateTabrixFor(host::IZNQModelViewControlContainerForActiveX* container,
                                const char16_t* siteName, const char16_t* bitmapName,
                                const boost::shared_ptr<IZNQUnknown>* hostObject, HWND* panel) {
  if (panel) *panel = nullptr;
  if (!hostObject || !*hostObject) return znq_result::failed;
  ITabrixCtrl::InitializeData data;
  data.hostObject = *hostObject;
  return CreateTabrixWith(container, siteName, bitmapName, &data, panel, nullptr);
}

extern "C" long CreateTabrix(host::IZNQModelViewControlContainerForActiveX* container,
                             const char16_t* siteName, HWND* panel) {
  // A bare request carries no object to show: no panel answers it.
  return CreateTabrixFor(container, siteName, u"IDB_TAB_STUDY", nullptr, panel);
}
