// Internal access to the installed modal driver.
#pragma once

#include <memory>

#include "platform/winapi/modal.h"

namespace platform::winapi::internal {
/// The installed driver, or the headless default; never null.
std::shared_ptr<IModalDriver> Driver();
}  // namespace platform::winapi::internal
