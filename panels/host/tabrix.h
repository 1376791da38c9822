// Tabrix, the panel host: the module that the CAD host loads to show the product's panels in
// task-pane sites. The host asks for a panel with CreateTabrix and finds it again with
// FindTabrix; each panel lives in one control window that the host sees as ITabrixCtrl.
#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "panels/host/host_services.h"
#include "platform/host/host_interfaces.h"

#define TABRIX_API __attribute__((visibility("default")))

/// What the host holds of a panel control.
class TABRIX_API ITabrixCtrl {
 public:
  /// The record the host passes with a panel request; the outer frame keeps a copy.
  struct InitializeData {
    boost::shared_ptr<IZNQUnknown> hostObject;     ///< what the panel shows; the factory probes it
    boost::shared_ptr<IZNQUnknown> contextObject;  ///< replaced by SetObject
    boost::shared_ptr<IZNQViewService> viewService;
    boost::weak_ptr<IZNQUnknown> auxiliaryObject;  ///< not owned
    boost::shared_ptr<IZNQDataSource> dataSource;
    boost::shared_ptr<IZNQHostApplication> hostApplication;
  };
  /// Replaces the context object and lets the panels re-read their content.
  virtual void SetObject(const boost::shared_ptr<IZNQUnknown>& object) = 0;
  /// The record's host object (not the object given to SetObject); empty without a frame.
  virtual void GetObject(boost::shared_ptr<IZNQUnknown>& out) = 0;
  virtual ~ITabrixCtrl() = default;
};

namespace Tabrix {

using Container = host::IZNQModelViewControlContainerForActiveX;

/// Makes a panel control in a new site of the container; exposedObject receives what the panel
/// exposes to the host, or stays empty. Nothing is reported: a null name, bitmap name or
/// container, a refused site or no matching panel leave no control.
TABRIX_API void CreateTabrix(const char16_t* name, const char16_t* bitmapName,
                             const boost::shared_ptr<Container>& container,
                             const ITabrixCtrl::InitializeData& data,
                             boost::shared_ptr<IZNQUnknown>& exposedObject);
/// The live control in the site of that name; empty for null arguments, an unknown site or a
/// site without a live control.
TABRIX_API boost::shared_ptr<ITabrixCtrl> FindTabrix(const char16_t* name,
                                                     const boost::shared_ptr<Container>& container);

}  // namespace Tabrix

extern "C" {
/// The host's panel request as a C entry: makes the panel the factory builds for the host object
/// in a new site of that name; 0 with the control's window in *panel, else 3 (null arguments,
/// a refused site or no panel for the object).
TABRIX_API long CreateTabrixFor(host::IZNQModelViewControlContainerForActiveX* container, const char16_t* siteName,
                                const char16_t* bitmapName, const boost::shared_ptr<IZNQUnknown>* hostObject,
                                HWND* panel);
/// The host's panel request with its whole record (context object, view service, ...): as
/// CreateTabrixFor, and exposedObject (may be null) receives what the panel exposes.
TABRIX_API long CreateTabrixWith(host::IZNQModelViewControlContainerForActiveX* container, const char16_t* siteName,
                                 const char16_t* bitmapName, const ITabrixCtrl::InitializeData* data, HWND* panel,
                                 boost::shared_ptr<IZNQUnknown>* exposedObject);
/// The entry every panel module has (container and site name only): a bare request carries no
/// host object, so Tabrix makes no panel for it and answers 3.
TABRIX_API long CreateTabrix(host::IZNQModelViewControlContainerForActiveX* container,
                             const char16_t* siteName, HWND* panel);
}
