// Joints ranked by their distance in lines from the nearest inlet.
#include "panels/cad_abstraction/sorted_joints.h"

#include <climits>
#include <deque>
#include <limits>
#include <map>
#include <unordered_set>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/vec3.h"

namespace cad_abstraction::topol {
namespace {

// Stands in for a missing rank inside comparisons, so that lines no inlet reaches sort last. The
// -1 that Rank returns would put them first.
constexpr int kUnranked = INT_MAX;

class TopolSortedJointsImpl : public TopolSortedJoints, public Raii {
 public:
  explicit TopolSortedJointsImpl(std::map<std::shared_ptr<Joint>, int> ranks) : ranks_(std::move(ranks)) {}

  // Ranks 3 and 2 for the first and second joint give true; equal ranks, as on a line midway
  // between two inlets, give false and the line keeps its direction.
  bool IsReversed(const std::shared_ptr<Line>& line) const override {
    const auto joints = line->GetJoints();
    const auto first = ranks_.find(joints.first);
    const auto second = ranks_.find(joints.second);
    if (first == ranks_.end() || second == ranks_.end()) return false;
    return second->second < first->second;
  }

  // Only the nearer joint of each line counts, so lines with joint ranks 1, 2 and 1, 4 are
  // equivalent and neither comes before the other.
  bool Less(const std::shared_ptr<Line>& a, const std::shared_ptr<Line>& b) const override {
    return MinRank(a) < MinRank(b);
  }

  int Rank(const std::shared_ptr<Joint>& joint) const override {
    const auto it = ranks_.find(joint);
    return it == ranks_.end() ? -1 : it->second;
  }

 private:
  int RankOrMax(const std::shared_ptr<Joint>& joint) const {
    const auto it = ranks_.find(joint);
    return it == ranks_.end() ? kUnranked : it->second;
  }
  int MinRank(const std::shared_ptr<Line>& line) const {
    const auto joints = line->GetJoints();
    return std::min(RankOrMax(joints.first), RankOrMax(joints.second));
  }

  std::map<std::shared_ptr<Joint>, int> ranks_;
};

}  // namespace

std::shared_ptr<TopolSortedJoints> CreateTopolSortedJoints(const std::shared_ptr<Topology>& topology,
                                                           const std::vector<Point3>& inletCentres) {
  std::map<std::shared_ptr<Joint>, int> ranks;
  for (const Point3& centre : inletCentres) {
    znqlog(0) << "Centre of inlet face=" << centre[0] << "," << centre[1] << "," << centre[2];
    std::shared_ptr<Joint> inlet;
    double best = std::numeric_limits<double>::max();
    topology->ForEachJoint([&](const std::shared_ptr<Joint>& joint) {
      // A joint with exactly one line is a free end of the network, and only such joints can be
      // matched to an inlet centre.
      if (joint->GetLines().size() != 1) return;
      const auto line = joint->GetLines().front().lock();
      if (!line) return;
      const double d = vec::SquaredDistance(line->GetEndSample(joint).Coord().Value, centre);
      // The strict comparison keeps the first joint visited when two are equally near.
      if (d < best) {
        best = d;
        inlet = joint;
      }
    });
    // Without a matching free end the remaining centres are skipped too; ranks found for earlier
    // centres are kept.
    if (!inlet) break;
    // Breadth first from the inlet: each line crossed once per centre, first level kept.
    std::map<std::shared_ptr<Joint>, int> levels;
    std::unordered_set<const Line*> used;
    std::deque<std::shared_ptr<Joint>> queue;
    // levels also serves as the visited set: a joint gets its entry when it is queued, so it is
    // queued at most once, even in a network with loops.
    levels[inlet] = 0;
    queue.push_back(inlet);
    while (!queue.empty()) {
      const auto joint = queue.front();
      queue.pop_front();
      const int level = levels[joint];
      for (const auto& ref : joint->GetLines()) {
        const auto line = ref.lock();
        if (!line || !used.insert(line.get()).second) continue;
        const auto other = line->GetOtherJoint(joint);
        // The queue hands out joints in order of level, so the first level a joint receives is its
        // smallest and later paths to it can be ignored.
        if (!other || levels.count(other)) continue;
        levels[other] = level + 1;
        queue.push_back(other);
      }
    }
    // Merges this centre's levels by minimum. On a chain of joints A, B, C, D with inlets at A and
    // D, the levels 0, 1, 2, 3 and 3, 2, 1, 0 become ranks 0, 1, 1, 0.
    for (const auto& [joint, level] : levels) {
      const auto it = ranks.find(joint);
      if (it == ranks.end()) {
        ranks.emplace(joint, level);
      } else if (level < it->second) {
        it->second = level;
      }
    }
  }
  return std::make_shared<TopolSortedJointsImpl>(std::move(ranks));
}

}  // namespace cad_abstraction::topol
