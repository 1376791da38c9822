// The merge of selected via or pin groups.
#include "panels/engineering/lintra/merge.h"

#include <cfloat>
#include <cmath>

namespace engineering::lintra {

bool AreCompatible(const ViaGroup& a, const ViaGroup& b) {
  // The first layer is not compared, so groups that start on different layers can merge, and the
  // result keeps the target's.
  return a.lastLayer == b.lastLayer && std::fabs(a.radius - b.radius) <= DBL_EPSILON;
}

std::vector<ViaGroup> MergeGroups(const std::vector<ViaGroup>& groups, int first, int last) {
  const int n = static_cast<int>(groups.size());
  if (first < 1 || last < first || last >= n) return groups;
  const auto at = [&](int i) -> const ViaGroup& { return groups[static_cast<std::size_t>(i)]; };
  int target = -1;
  // Each group above is compared with `first`, not with its neighbour. With first = 3, groups 2
  // and 1 compatible and 0 not, the target is 1, and group 2 stays separate.
  for (int i = first - 1; i >= 0 && AreCompatible(at(i), at(first)); --i) target = i;
  if (target < 0) return groups;
  ViaGroup merged = at(target);
  std::vector<bool> absorbed(groups.size(), false);
  // Appending changes only the positions of `merged`, so each selected group is tested against the
  // target's own layer and radius.
  for (int i = first; i <= last; ++i)
    if (AreCompatible(at(i), merged)) {
      merged.positions.insert(merged.positions.end(), at(i).positions.begin(), at(i).positions.end());
      absorbed[static_cast<std::size_t>(i)] = true;
    }
  std::vector<ViaGroup> out;
  out.reserve(groups.size());
  for (int i = 0; i < n; ++i) {
    if (i == target)
      out.push_back(merged);
    else if (!absorbed[static_cast<std::size_t>(i)])
      out.push_back(at(i));
  }
  return out;
}

}  // namespace engineering::lintra
