#pragma once
// An offscreen picture of a visualisation view, seen from above the planet's equator plane
// (orthographic, +z towards the viewer), drawn with QPainter: no display needed.
#include "orbit/export.h"
#include "orbit/visu.h"

#include <QImage>

namespace orbitelle {

ORBITELLE_API QImage RenderView(const VisuView& view, int width, int height);

}  // namespace orbitelle
