// The stand-in CAD host's 3D view as the PCB panel's viewer: highlighted vias and pins are drawn
// as their axes over the model, and the split rectangle's preview as its outline.
#pragma once

#include <memory>

#include "panels/engineering/lintra/highlight.h"

namespace cadhost {
struct IModelViewQOV;
}

namespace engineering::lintra {

/// A viewer drawing into the host's view (which it keeps a reference of); null for a null view.
std::shared_ptr<IBoardViewer> MakeHostBoardViewer(cadhost::IModelViewQOV* view);

/// The four corners of a rectangle record, counter-clockwise seen along the normal, then the
/// first again: a closed outline (15 coordinates).
std::array<double, 15> RectangleOutline(const RectangleRecord& r);

}  // namespace engineering::lintra
