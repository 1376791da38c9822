// A probe module with its own static copy of the MFC-like layer: it makes a panel control in
// a site of the host's container, as a panel module does.
#include <string>

#include "platform/base/product_log.h"
#include "platform/host/host_interfaces.h"
#include "platform/mfc/afx.h"

namespace {

class ProbePanel : public mfc::CWnd {
 public:
  int sizes = 0;
  void OnSize(UINT, int, int) { ++sizes; }
  // A white page with its name and a rule, so a picture of the host shows where it sits.
  void OnPaint() {
    mfc::CPaintDC dc(this);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    dc.FillSolidRect(r, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(12, 12, L"Probe panel");
    RECT rule{12, 34, r.right - 12, 35};
    dc.FillSolidRect(rule, RGB(0, 120, 215));
    dc.TextOut(12, 44, L"Loaded by the host");
  }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ProbePanel, mfc::CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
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

/// The panel module's entry point as the host calls it (char16_t strings): makes the probe
/// panel in a new site of that name; 0 when made, with the panel's window in *panel.
extern "C" __attribute__((visibility("default"))) long CreateTabrix(
    host::IZNQModelViewControlContainerForActiveX* container, const char16_t* siteName, HWND* panel) {
  if (panel) *panel = nullptr;
  if (!siteName) return 3;
  const std::wstring name(siteName, siteName + std::char_traits<char16_t>::length(siteName));
  HWND made = ProbeCreatePanel(container, name.c_str());
  if (panel) *panel = made;
  return made ? 0 : 3;
}
