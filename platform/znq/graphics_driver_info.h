// What the graphics layer knows of the driver it draws with: its capabilities and the
// rendering effects it offers, trusts and needs for its version.
#pragma once

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

namespace ZNQGraphics {

/// Rendering effects; only their integer values are stored outside the process.
enum EEffect : int {
  EFFECT_NONE = 0,
  EFFECT_TRANSPARENCY = 1,
  EFFECT_SHADOWS = 2,
  EFFECT_SMOOTH_SHADING = 3,
  EFFECT_TEXTURES = 4,
  EFFECT_ANTIALIASING = 5,
};

struct GraphicsDriverInfo {
  bool is_fbo_supported = false;
  bool is_vertex_array_supported = false;
  bool allow_vertex_arrays_for_pickable_plots = false;
  znq_shared_array<EEffect> sufficient_effects_for_driver_version;
  znq_shared_array<EEffect> available_effects;
  znq_shared_array<EEffect> driver_trusted_effects;
  CZNQString driver_version;
};

}  // namespace ZNQGraphics
