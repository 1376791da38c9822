// Module-wide state and services of the panel host: the current table, the UI resource switch
// and strings, the GDI+ use count and the deferred-layout message. UI thread only.
#pragma once

#include <string>

#include "platform/mfc/afx.h"

class CTabrixFrame;

namespace tabrix {

/// The outer frame of the control the user works in; null when none.
CTabrixFrame*& CurrentTable();

/// The registered "OXU MANUAL ONSIZE" message.
UINT ManualOnSizeMessage();

/// Uses of GDI+ by controls, frames and toolbars (started by the first, shut by the last).
void AddGdiplusUse();
void ReleaseGdiplusUse();
int GdiplusUseCount();

}  // namespace tabrix

/// The path of the platform UI resource library (loaded on first need).
void SetUIResourceLibraryPath(const wchar_t* path);
/// Switches the module's resources to the UI resource library; false without the library.
bool EnterUIResources();
/// Ends one switch; the outermost restores the module's own resource handle.
void LeaveUIResources();
/// The UI resource library, loaded when needed; null when it cannot be loaded.
HINSTANCE GetUIResourceLibrary();
void FreeUIResourceLibrary();
/// The depth of open switches (for tests of nesting).
int UIResourceDepth();

/// A switch to the UI resource library for the life of the object.
class UIResourceScope {
 public:
  UIResourceScope() : entered_(EnterUIResources()) {}
  ~UIResourceScope() {
    if (entered_) LeaveUIResources();
  }
  UIResourceScope(const UIResourceScope&) = delete;
  UIResourceScope& operator=(const UIResourceScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool entered_;
};

/// A string of the UI resource library; the module's own strings stand in when that library
/// does not have it (or cannot be loaded); empty when neither has it.
mfc::CString LoadModuleString(UINT id);
