// The image-settings record a scene's pictures are made with, as the host's image-attributes
// page edits it and a compared scene keeps it.
#pragma once

#include <array>
#include <cstdint>

namespace znq_rpr {

struct ImageAttributesExt {
  /// The leading values in the host's order (file type, size mode, width, height, quality,
  /// smoothing, flags, background colour); a new record holds the host's defaults.
  std::array<std::uint32_t, 8> values{5, 2, 1024, 768, 100, 2, 0, 0xFE01FE};
  bool operator==(const ImageAttributesExt& other) const { return values == other.values; }
};

}  // namespace znq_rpr
