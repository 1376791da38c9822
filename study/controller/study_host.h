// The product core's application object and the host's container of model-view panels, as
// the study module's entry and its controller use them. The core's documents and projects are
// the platform's; these two objects are reached only through the operations named here.
#pragma once

#include <functional>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "platform/base/signals_fwd.h"
#include "platform/core/core_interfaces.h"
#include "platform/znq/znq_string.h"

class IZNQParametricStudyDlg;

/// The product core's application object handed to the study module's entry.
class IZNQApp {
 public:
  /// The answer of an operation the application does not support.
  static constexpr long kCannotTell = 2;
  virtual ~IZNQApp() = default;
  /// Op 3: the active document; empty when none is open.
  virtual std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() = 0;
  /// Op 5: the host UI object (its message boxes and selection service); empty without one.
  virtual std::shared_ptr<platform::core::IZNQHostUI> GetHostUIObject() = 0;
  /// Op 22: fills the record with the most solvers the host runs at once; 0 when it did. An
  /// application that keeps no such limit cannot tell (non-zero, the record untouched).
  virtual long GetSolverLimit(platform::core::SolverLimitRecord& /*record*/) { return kCannotTell; }
  /// Op 23 then 27: the flag that refuses runs of this product.
  virtual bool RefusesRuns() = 0;
  /// Op 25: 0 before and 1 after the study changes the host model (an application that does
  /// not follow model changes ignores it).
  virtual void ModelChange(int /*phase*/) {}
};

/// The host's container of model-view panels and its site part.
class IZNQModelViewControlContainerForActiveX {
 public:
  virtual ~IZNQModelViewControlContainerForActiveX() = default;
  /// Op 0: opens a panel titled title for the study; 0 when opened. The container may keep
  /// the study's shared pointer; out receives the panel's object (the study ignores it).
  virtual long OpenPanel(const CZNQString& title, const wchar_t* bitmapName,
                         const std::shared_ptr<void>& projectObject,
                         const boost::shared_ptr<IZNQParametricStudyDlg>& study,
                         std::shared_ptr<void>& out) = 0;
  /// Site op 2: the panel named title exists.
  virtual void PanelExists(const CZNQString& title) = 0;
  /// Site op 13: registers the predicate that answers whether a name is the study's panel.
  virtual boost::signals2::connection RegisterNamePredicate(
      std::function<bool(const wchar_t* name)> predicate) = 0;
};
