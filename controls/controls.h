// The module's control classes: one creator per class object (in the order of the class table),
// the interfaces of the controls that callers reach beyond dispatch, and the module-wide UI
// colour mode.
#pragma once

#include "platform/com/atl.h"
#include "platform/winapi/types.h"

namespace widgora {

/// The creator of class k of kModuleClasses (null for an index out of range).
platform::com::CreatorFn CreatorOf(std::size_t k);

/// The product's UI colour mode as the controls see it: asked from the platform while the
/// answer is 8 (or there is none), then kept.
int GetUIColorMode();
namespace internal {
/// Replaces where the colour mode comes from (tests); resets the kept answer.
void SetUIColorModeSource(int (*source)());
}  // namespace internal

/// Live objects of the module (controls, pages) and server locks; DllCanUnloadNow reads it.
std::atomic<long>& ModuleObjectCount();

}  // namespace widgora
