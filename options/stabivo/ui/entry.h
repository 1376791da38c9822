// The options dialog's entry: reads the project's options record and flags, shows the modal
// options dialog over them, and on OK writes everything back into the project.
#pragma once

#include <memory>

#include "options/stabivo/ui/reset_dlg.h"
#include "platform/core/core_interfaces.h"

namespace stabivo {

class Dlg;
class COptionGridController;

/// True when the user confirmed with OK and the options were written back; false for an empty
/// project, a cancelled dialog (nothing written) or options that could not be read back (said
/// in a message).
bool RunConvOptionsDlgModal(const std::shared_ptr<platform::core::IZNQGUIProject>& project, bool restrictedMode,
                            const CADWindowIntegrationSpecifics& placement);

/// The dialog of a run, made but not shown (for the snapshot tool and tests): everything the
/// entry prepares before DoModal. Finish() does what the entry does after the dialog closed.
class OptionsSession {
 public:
  OptionsSession(const std::shared_ptr<platform::core::IZNQGUIProject>& project, bool restrictedMode,
                 const CADWindowIntegrationSpecifics& placement);
  ~OptionsSession();
  Dlg& dialog();
  COptionGridController& controller();
  /// After OK: the record read back and stored; false (with a message) when it cannot be read.
  /// Options stored in the project that could not be read are replaced only when the user
  /// answers yes to the question asked here.
  bool Finish();
  /// The project holds options that could not be read or shown (the dialog shows defaults).
  bool StoredOptionsUnreadable() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stabivo
