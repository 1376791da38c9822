#include "panels/host/tabrix_app.h"

#include <boost/make_shared.hpp>

#include "common/services/product_identity.h"
#include "panels/host/hooks.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_module.h"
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

bool CTabrixApp::GetStyleColors(int& first, int& second) {
  first = second = 0xFFFFFF;
  // The platform offers no product UI style object: the colours stay white.
  return false;
}

services::FontRecord CTabrixApp::GetDefaultFontSettings() {
  services::FontRecord record;
  record.faceName = CZNQString(L"Arial");
  record.size = 9;
  services::ReadResultsFont(record);
  return record;
}

namespace {

// The host's bare request for the study panel: a host object that answers the study interface.
class StudyPanelRequest : public IZNQParametricStudyDlg,
                          public boost::enable_shared_from_this<StudyPanelRequest>,
                          public CZNQAPIBaseClass<StudyPanelRequest> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQParametricStudyDlg>(request); }
};

}  // namespace

extern "C" long CreateTabrix(host::IZNQModelViewControlContainerForActiveX* container, const char16_t* siteName,
                             HWND* panel) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (panel) *panel = nullptr;
  if (!container || !siteName) return znq_result::failed;
  // The host keeps its container alive for as long as its sites.
  boost::shared_ptr<Tabrix::Container> held(container, [](Tabrix::Container*) {});
  ITabrixCtrl::InitializeData data;
  data.hostObject = boost::make_shared<StudyPanelRequest>();
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(siteName, u"IDB_TAB_STUDY", held, data, exposed);
  auto control = Tabrix::FindTabrix(siteName, held);
  auto* window = dynamic_cast<CTabrixCtrl*>(control.get());
  if (!window) return znq_result::failed;
  if (panel) *panel = window->m_hWnd;
  return znq_result::ok;
}
