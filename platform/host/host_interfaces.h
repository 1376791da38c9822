// The CAD host's container of model-view panels and its site objects, as the panel host uses
// them. The host is outside the system; these declarations name only the operations used
// (operation numbers in the comments). Namespaced, so they never meet another module's own
// partial declaration of the same container.
#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/winapi/winapi.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

namespace host {

/// A subscription record: the subscription ends when it is disconnected.
using Subscription = boost::signals2::connection;

/// A site: the window a panel control lives in.
class IZNQModelViewControlSite : public virtual IZNQUnknown {
 public:
  /// Op 3: the site's window.
  virtual HWND GetSiteWindow() = 0;
  /// Op 5: callback runs when the site closes.
  virtual Subscription SubscribeClose(std::function<void()> callback) = 0;
};

/// The site container part of the host's container.
class IZNQModelViewSiteContainer {
 public:
  virtual ~IZNQModelViewSiteContainer() = default;
  /// Op 0: makes a site; 0 when made.
  virtual long CreateSite(boost::shared_ptr<IZNQModelViewControlSite>& site, const CZNQString& name,
                          const CZNQString& bitmapName) = 0;
  /// Op 1: the site of that name; 0 when found.
  virtual long FindSite(boost::shared_ptr<IZNQModelViewControlSite>& site, const CZNQString& name) = 0;
  /// Op 2: the site of that name now holds its control.
  virtual void SiteCreated(const CZNQString& name) = 0;
  /// Op 14: callback(name, window) runs on every activation change of the site.
  virtual Subscription SubscribeActivation(const CZNQString& name, HWND window,
                                           std::function<void(const CZNQString&, HWND)> callback) = 0;
};

class IZNQModelViewControlContainerForActiveX : public virtual IZNQUnknown, public virtual IZNQModelViewSiteContainer {
 public:
  /// Op 3: closes the site whose window this is.
  virtual void CloseSite(HWND siteWindow) = 0;
  /// Op 4: the control in that site is complete (called once).
  virtual void ControlComplete(HWND siteWindow) = 0;
  /// Op 6: told before each sizing of the host window.
  virtual void SetMaximized(bool maximized) = 0;
  /// Op 7: the host window's position.
  virtual void GetHostWindowPosition(int& x, int& y) = 0;
  /// Op 9: the view rectangle.
  virtual void GetViewRect(RECT& rect) = 0;
  /// Op 10: the host window size that gives a client area of width x height.
  virtual void WindowSizeForClient(int width, int height, int& windowWidth, int& windowHeight) = 0;
  /// Op 11: places the host window.
  virtual void PlaceHostWindow(int x, int y, int width, int height) = 0;
};

}  // namespace host
