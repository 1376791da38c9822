// The product's coordinate-system picker: a drop-down list of the CAD model's coordinate
// systems in a window of the caller, which tells its handlers when the user picks another one.
#pragma once

#include <functional>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/core/coord_sys.h"
#include "platform/winapi/types.h"

namespace znq_controls {

class IZNQCoordSysSelectionCtrl : public virtual IZNQUnknown {
 public:
  /// The first setting after creation: whether systems may also be picked in the 3D view
  /// (this platform's picker lists them only).
  virtual void Init(bool pickInView) = 0;
  /// Calls `handler` after each selection the user makes; the handler stays while the
  /// returned token is kept.
  virtual boost::shared_ptr<void> AddSelectionHandler(std::function<void()> handler) = 0;
  /// Places the picker in its parent's client coordinates.
  virtual void SetRect(const RECT& rect) = 0;
  virtual void Show(bool shown) = 0;
  /// The picked system; empty when none is.
  virtual boost::shared_ptr<IZNQCoordSys> GetSelection() = 0;
  /// Picks the system of the same name (none for an empty one).
  virtual void Select(const boost::shared_ptr<IZNQCoordSys>& system) = 0;
  virtual HWND GetWindow() = 0;
};

/// Makes the picker in `parent` (an HWND); `modelDocument` is the CAD model's document (a
/// boost::shared_ptr<IZNQCoordSysSource>); `cadApplication` is kept for the product's use.
/// Empty without a parent window.
boost::shared_ptr<IZNQCoordSysSelectionCtrl> CreateCoordSysSelectionCtrl(const boost::any& parent,
                                                                         const boost::any& modelDocument,
                                                                         const boost::any& cadApplication);

}  // namespace znq_controls
