#pragma once
// An offscreen picture of a visualisation view, seen from above the planet's equator plane
// (orthographic, +z towards the viewer), drawn with QPainter: no display needed.
#include "orbit/export.h"
#include "orbit/visu.h"

#include <QImage>

namespace orbitelle {

/// buttons: the view's toolbar and show/hide buttons are drawn over the scene, as the view
/// shows them.
ORBITELLE_API QImage RenderView(const VisuView& view, int width, int height, bool buttons = false);

}  // namespace orbitelle
