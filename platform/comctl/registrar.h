// Self-registration of control classes: each control's source holds one static registrar, so
// InitCommonControlsEx needs no list of the controls that exist.
#pragma once

#include "platform/winapi/types.h"

namespace platform::comctl {

/// Registers one class (or a family) when InitCommonControlsEx is asked for any of icc_flags.
/// The function returns false when registration failed; a class already registered is success.
class ClassRegistrar {
 public:
  ClassRegistrar(DWORD icc_flags, bool (*register_fn)());
  /// The usual case: one class through RegisterControlClass(name, proc, class_style).
  ClassRegistrar(DWORD icc_flags, const wchar_t* name, WNDPROC proc, UINT class_style);
};

/// Registers a control class whose windows keep one pointer in their extra bytes (the control's
/// state); true when the class exists afterwards.
bool RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT class_style);

}  // namespace platform::comctl
