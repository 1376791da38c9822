// A panel opened and closed as the host does it, for the panels' own tests: the host's factory
// makes the panel in a new site of the container, and the site goes again by its name.
#pragma once

#include <boost/shared_ptr.hpp>

#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "platform/host/host_interfaces.h"

namespace tabrix_test {

/// The control the factory made over `data` in a new site named `site`, or null when it made
/// none; `exposed` receives what the panel exposes to the host (emptied first).
inline CTabrixCtrl* OpenPanel(const boost::shared_ptr<Tabrix::Container>& container, const char16_t* site,
                              const ITabrixCtrl::InitializeData& data, boost::shared_ptr<IZNQUnknown>& exposed) {
  Tabrix::CreateTabrix(site, u"bmp", container, data, exposed);
  return dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(site, container).get());
}

inline CTabrixCtrl* OpenPanel(const boost::shared_ptr<Tabrix::Container>& container, const char16_t* site,
                              const ITabrixCtrl::InitializeData& data) {
  boost::shared_ptr<IZNQUnknown> exposed;
  return OpenPanel(container, site, data, exposed);
}

/// Closes the site of that name when the container has one; true when there was one.
inline bool CloseSite(const boost::shared_ptr<Tabrix::Container>& container, const wchar_t* site) {
  boost::shared_ptr<host::IZNQModelViewControlSite> s;
  if (!container || container->FindSite(s, site) != znq_result::ok || !s) return false;
  container->CloseSite(s->GetSiteWindow());
  return true;
}

}  // namespace tabrix_test
