// Inside the skeleton builder: the solids of a sweep graph through OpenCASCADE sweeps.
#pragma once

#include <TopoDS_Shape.hxx>

#include "standin/skeleton/sweep_graph.h"

namespace sweep {

/// The union of the graph's sweeps with each profile grown by `offset` (0: the fluid volume),
/// open ends lengthened by `extend` along their outward tangent. A null shape when the sweeps
/// fail.
TopoDS_Shape SweepSolid(const Graph& graph, double offset, double extend = 0);
/// The wall: the sweeps grown by the wall thickness minus the fluid volume (open at its ends).
TopoDS_Shape WallSolid(const Graph& graph);

}  // namespace sweep
