// The platform library's exports: the start entry (also reachable by ordinal 2 through the
// ordinal lookup), which makes this process's stand-in core and installs it as its system
// object.
#pragma once

#include <memory>

#define TEQ_PLATFORM_API extern "C" __attribute__((visibility("default")))

/// Starts the platform once per process; `out` (may be null) receives a platform object that the
/// caller may drop at once. 0 on success.
TEQ_PLATFORM_API int InitZNQPlatform(std::shared_ptr<void>* out);
/// The address of the function at an ordinal (2: InitZNQPlatform); null for any other.
TEQ_PLATFORM_API void* TEQPlatformClientInterfacesImpl_ordinal(int ordinal);
