// Hash and equality of GUIDs for the dispatcher's GUID-keyed containers.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/base/guid.h"

namespace guid_utils {
struct hash {
  std::size_t operator()(const GUID& g) const noexcept {
    std::size_t h = 1469598103934665603ULL;
    const auto* p = reinterpret_cast<const unsigned char*>(&g);
    for (std::size_t i = 0; i < sizeof(GUID); ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
  }
};
struct equal {
  bool operator()(const GUID& a, const GUID& b) const noexcept { return a == b; }
};
}  // namespace guid_utils
