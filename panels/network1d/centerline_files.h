// The skeleton and centre-line files of the export: skeletons.xml and skeletons.csv (the
// skeletons with the samples at both ends of every segment), centerline.xml and centerline.csv
// (the dense samples of every network line).
#pragma once

#include <ostream>
#include <vector>

#include "panels/cad_abstraction/skeleton_samples.h"
#include "panels/network1d/entities.h"

namespace cad_abstraction::yk {

void WriteSkeletonsDocument(std::ostream& out, const SkeletonArray& skeletons,
                            const SegmentSampleMap& samples);
void WriteSkeletonsTable(std::ostream& out, const SkeletonArray& skeletons,
                         const SegmentSampleMap& samples);
void WriteCenterlineDocument(std::ostream& out, const EntityLines& lines);
void WriteCenterlineTable(std::ostream& out, const EntityLines& lines);

/// The samples of every component of a line, in line order (shared end samples repeated).
std::vector<Sample> CollectLineSamples(const EntityLine& line);

}  // namespace cad_abstraction::yk
