// The one call of a module's generated resource source, declared on its own so that a pack
// compiles in a moment, without the window layer's headers. module.h declares the same function
// with the rest of the module functions; respack's tests compile both together.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::winapi {

/// Registers the resource pack of the module that contains `anchor` (see module.h).
__attribute__((visibility("default"))) bool RegisterModuleResources(const void* anchor, const std::uint8_t* pack,
                                                                    std::size_t size);

}  // namespace platform::winapi
