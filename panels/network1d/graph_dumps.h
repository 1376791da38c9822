// Graph dumps of the conversion stages in the DOT language: the network entities of every
// line, the skeletons (nodes joined to segments) and the topology (joints and sampled lines).
// Objects are identified by their order of first appearance in the file, written as sixteen
// hexadecimal digits, so that every run of one model writes the same files.
#pragma once

#include <ostream>

#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/cad_abstraction/topology.h"
#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

void WriteEntitiesGraph(std::ostream& out, const EntityLines& lines);
void WriteSkeletonsGraph(std::ostream& out, const SkeletonArray& skeletons,
                         const SegmentSampleMap& samples);
void WriteTopologyGraph(std::ostream& out, const topol::Topology& topology);

}  // namespace cad_abstraction::yk
