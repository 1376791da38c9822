// Internal access to module resources for the dialog manager and menus.
#pragma once

#include "platform/resources/pack.h"
#include "platform/winapi/module.h"

namespace platform::winapi::internal {

/// The pack entry of that type and name in the module (null: the program); null when missing.
PLATFORM_WINAPI_API const platform::resources::Entry* FindEntry(HMODULE module, LPCWSTR name, LPCWSTR type);

}  // namespace platform::winapi::internal
