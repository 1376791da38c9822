// A probe module with its own static copy of the MFC-like layer: it makes a panel control in
// a site of the host's container, as a panel module does.
#include "platform/base/product_log.h"
#include "platform/host/host_interfaces.h"
#include "platform/mfc/afx.h"

namespace {

class ProbePanel : public mfc::CWnd {
 public:
  int sizes = 0;
  void OnSize(UINT, int, int) { ++sizes; }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ProbePanel, mfc::CWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

class ProbeApp : public mfc::CWinApp {
 public:
  BOOL InitInstance() override {
    platform::WriteProductLog(platform::kLogProgress, "probe module attached");
    return TRUE;
  }
  int ExitInstance() override {
    platform::WriteProductLog(platform::kLogProgress, "probe module detached");
    return 0;
  }
};
ProbeApp the_app;
AFX_DLL_APP(the_app)

}  // namespace

/// Whether the module's application object is the one its layer knows.
extern "C" __attribute__((visibility("default"))) bool ProbeHasApp() {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  return mfc::AfxGetApp() == &the_app;
}

extern "C" __attribute__((visibility("default"))) HWND ProbeCreatePanel(
    host::IZNQModelViewControlContainerForActiveX* container, const wchar_t* name) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  if (!container || container->CreateSite(site, name, L"probe_bitmap") != 0 || !site) return nullptr;
  HWND site_window = site->GetSiteWindow();
  RECT r;
  ::GetClientRect(site_window, &r);
  auto* panel = new ProbePanel;
  if (!panel->CreateEx(0, nullptr, L"probe panel", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, site_window,
                       nullptr)) {
    delete panel;
    return nullptr;
  }
  container->SiteCreated(name);
  container->ControlComplete(site_window);
  return panel->m_hWnd;
}

/// Whether this module's handle map holds an object for the window.
extern "C" __attribute__((visibility("default"))) bool ProbeOwns(HWND h) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  return mfc::CWnd::FromHandlePermanent(h) != nullptr;
}
