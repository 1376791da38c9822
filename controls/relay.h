// The mouse-move relay: while Widgora is loaded, a get-message hook of the loading thread hands
// every mouse move over a registered control dialog, or over a direct child of one, to that
// dialog.
#pragma once

#include "platform/winapi/types.h"

namespace widgora {

/// A dialog that wants the mouse moves over itself and its children.
class RelayDialog {
 public:
  virtual ~RelayDialog() = default;
  /// The move as the thread's queue holds it (the dialogs of the module do nothing with it).
  virtual void RelayMouseMessage(const MSG& msg) { (void)msg; }
};

/// Enters the dialog under its window (a window already present keeps its first dialog).
void RegisterRelayDialog(HWND window, RelayDialog* dialog);
void UnregisterRelayDialog(HWND window);
/// Installs and removes the hook (for the calling thread).
bool InstallRelayHook();
void RemoveRelayHook();

}  // namespace widgora
