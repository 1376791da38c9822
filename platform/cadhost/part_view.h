// A part for the stand-in host's view: built from a recipe of primitives and booleans through
// the host's own modeller, and shown shaded in a child window of the host's view area.
#pragma once

#include <string>

#include "platform/cadhost/host_api.h"
#include "platform/winapi/winapi.h"

namespace cadhost {

/// Builds a body from a recipe: a primitive, then any number of "+" (union), "-" (subtraction)
/// or "*" (intersection) each followed by a primitive. Primitives:
///   box CX CY Z W D H             base centre, base height, extents (axis +z)
///   cyl X Y Z AX AY AZ R H         base centre, axis, radius, height
///   sphere X Y Z R
/// Example: "box 0 0 0 40 30 10 - cyl 0 0 -1 0 0 1 6 12 + box 15 0 10 10 30 6".
/// The body (AddRef'd), or null with the reason in `error`.
IBody2* BuildPart(IKdMill* application, const std::string& recipe, std::string& error);

/// A child window filling `parent`, fitted again whenever `parent` changes size, that draws the
/// body's tessellation shaded, seen from the front-right-top, with a line naming the part. It
/// keeps its own copy of the facets; null when the body cannot be tessellated.
HWND ShowPartView(HWND parent, IBody2* body, const std::wstring& caption);

}  // namespace cadhost
