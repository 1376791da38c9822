// The merge of selected via or pin groups into the compatible group above them.
#pragma once

#include <string>
#include <vector>

#include "panels/engineering/lintra/split.h"

namespace engineering::lintra {

struct ViaGroup {
  std::wstring name;
  double radius = 0;  ///< metres
  int firstLayer = 0, lastLayer = 0;
  std::vector<Point2> positions;
};

/// Same last layer and radii within the double epsilon (absolute).
bool AreCompatible(const ViaGroup& a, const ViaGroup& b);

/// Merges groups first..last (0-based, inclusive) into the topmost group of the unbroken run of
/// compatible groups just above `first`. A selected group that is not compatible with the merged
/// group (compatibility is not transitive) stays a group of its own: no position is lost. The
/// list unchanged when there is no such run or the selection is out of range.
std::vector<ViaGroup> MergeGroups(const std::vector<ViaGroup>& groups, int first, int last);

}  // namespace engineering::lintra
