// Building the network from the sampled topology: every line is segmented, qualified and
// numbered, then lines meeting three at a joint become T or Y junctions or share a node.
#pragma once

#include <iosfwd>
#include <memory>

#include "panels/cad_abstraction/tolerances.h"
#include "panels/cad_abstraction/sorted_joints.h"
#include "panels/cad_abstraction/topology.h"
#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

/// The network of a topology; never empty, throws on failure (nothing partial is returned).
std::shared_ptr<Entities> CreateNetworkEntities(const topol::Topology& topology,
                                                const Tolerances& tolerances,
                                                const topol::TopolSortedJoints& sorted_joints);

/// The radius slope between neighbouring samples; a sample is doubled where the slope jumps.
std::vector<Sample> LinearizeRadius(std::vector<Sample>&& samples);

/// The six qualification passes with the criteria of one tolerance row.
EntityLine QualifyLineEntities(EntityLine&& line, const Tolerances& tolerances);

/// Writes x,y,z with the stream's current formatting.
std::ostream& WritePoint(std::ostream& out, const Point3& point);

}  // namespace cad_abstraction::yk
