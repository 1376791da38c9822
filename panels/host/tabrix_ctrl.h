// The panel control: one window per panel in a host site, created by CreateTabrix and chosen
// by the panel factory from the interfaces the host object answers; the module-wide registry
// of live controls; the work-area helpers that keep a window on screen.
#pragma once

#include <functional>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "panels/host/hooks.h"
#include "panels/host/tabrix.h"
#include "panels/host/tabrix_frame.h"
#include "platform/base/signals_fwd.h"

class CTabrixCtrl : public mfc::CWnd,
                    public ITabrixCtrl,
                    public tabrix::KeystrokeWindowBase,
                    public boost::enable_shared_from_this<CTabrixCtrl> {
 public:
  CTabrixCtrl();
  ~CTabrixCtrl() override;
  /// The panel factory: true when a panel was built.
  virtual bool Initialize(const boost::shared_ptr<host::IZNQModelViewControlSite>& site,
                          const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container,
                          const InitializeData& data, boost::shared_ptr<IZNQUnknown>& exposedObject);
  void SetObject(const boost::shared_ptr<IZNQUnknown>& object) override;
  void GetObject(boost::shared_ptr<IZNQUnknown>& out) override;
  /// Sizes the host window to the frame's saved or collapsed size.
  void UpdateHostWindowSize(bool initial);
  void LayoutFrame();
  void OnSiteClosed();

  CTabrixFrame* Frame() const { return frame_; }
  void ForgetFrame() { frame_ = nullptr; }
  const boost::shared_ptr<host::IZNQModelViewControlSite>& Site() const { return site_; }
  HWND SiteWindow() const { return siteWindow_; }
  /// Layouts run so far (a burst of size changes gives one).
  int layouts = 0;

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  boost::shared_ptr<host::IZNQModelViewControlSite> site_;
  boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX> container_;
  HWND siteWindow_ = nullptr;
  CTabrixFrame* frame_ = nullptr;
  bool inCreate_ = false;
  bool layoutSuppressed_ = false;
  bool layoutPosted_ = false;
  // Elements of a type this header only names: the vector is used only in the .cpp.
  std::vector<boost::signals2::scoped_connection> subscriptions_;
};

namespace tabrix {

/// What one factory entry builds: frames and toolbar into the record, the starting fraction of
/// the host view, and what the panel exposes to the host.
struct PanelBuild {
  const ITabrixCtrl::InitializeData& data;
  boost::shared_ptr<IZNQUnknown> iface;  ///< the interface the host object answered
  bool extraFrames = false;
  PanelRecord& record;
  double& fraction;
  boost::shared_ptr<IZNQUnknown>& exposedObject;
};
using PanelEntryBuilder = std::function<void(PanelBuild&)>;

/// Replaces the builder of factory entry 1..29 (the panel deliverables register their frames
/// and toolbars here); an empty builder restores the stand-in with empty frames.
void RegisterPanelEntry(int entry, PanelEntryBuilder builder);
/// The number of factory entries.
inline constexpr int kPanelEntries = 29;

/// The live controls (strong references), in registry order.
std::vector<boost::shared_ptr<ITabrixCtrl>> LiveControls();

}  // namespace tabrix

/// The taskbar's rectangle; empty when there is none.
RECT GetTaskbarRect();
/// The work area of the monitor nearest the point.
RECT GetWorkAreaAtPoint(POINT point);
/// Moves the rectangle into the work area at its centre, keeping its size (a rectangle larger
/// than the work area ends on its right and bottom edges).
void FitRectIntoWorkArea(RECT& rect);
