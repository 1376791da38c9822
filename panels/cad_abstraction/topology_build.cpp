// Building the topology of joints and lines from the skeletons.
#include <map>
#include <set>
#include <unordered_map>

#include "panels/cad_abstraction/cross_sections.h"
#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/line_samples.h"
#include "panels/cad_abstraction/topology.h"
#include "panels/cad_abstraction/vec3.h"
#include "standin/skeleton/skeleton.h"

namespace cad_abstraction::topol {
namespace {

using NodePtr = boost::shared_ptr<ISkeletonNode>;
using SegmentPtr = boost::shared_ptr<ISkeletonSegment>;
using SegmentList = znq_shared_array<SegmentPtr>;

SegmentList ConnectedSegments(const NodePtr& node) {
  SegmentList segments;
  node->GetConnectedSegments(segments);
  return segments;
}

// Turns the node and segment graph into lines. The constructor records the two end nodes of each
// segment and sorts nodes into pass nodes, with exactly two segments, and stop nodes, with any
// other count; BuildLines then walks from stop node to stop node. Call it once after construction
// and before reading the public containers. The sample map is held by reference and must outlive
// the builder.
class TopologyBuilder {
 public:
  TopologyBuilder(const SkeletonArray& skeletons, SegmentSampleMap& samples, double lengthScale,
                  const CancelCheck& cancel)
      : samples_(samples), lengthScale_(lengthScale), cancel_(cancel) {
    for (const auto& skeleton : skeletons) {
      if (Cancelled()) return;
      znq_shared_array<NodePtr> nodes;
      skeleton->GetNodes(nodes);
      for (const NodePtr& node : nodes) {
        const SegmentList segments = ConnectedSegments(node);
        for (const SegmentPtr& segment : segments) {
          // The slots fill in the order the nodes are met: if A and then B list the segment, it
          // ends up as {A, B}. A third mention means the segment cannot have two ends.
          auto& slots = segmentEnds_[segment];
          if (!slots.first) {
            slots.first = node;
          } else if (!slots.second) {
            slots.second = node;
          } else {
            throw error("Both slots are taken.");
          }
        }
        // A node without segments can belong to no line, so the whole input is rejected.
        if (segments.empty()) throw invalid_topology();
        if (segments.size() == 2) {
          passNodes_.insert(node);
        } else if (stopSet_.insert(node).second) {
          stopNodes_.push_back(node);
        }
      }
    }
  }

  // Builds every line from the stop nodes, in the order the skeletons list them.
  void BuildLines() {
    for (const NodePtr& node : stopNodes_) {
      if (Cancelled()) return;
      for (const SegmentPtr& segment : ConnectedSegments(node)) {
        if (Cancelled()) break;
        const auto seen = visited_.find(segment);
        // Skips a line already built from its other end. For A-p-B with segments s1 and s2, the
        // walk from A records s2 with B, so when B's turn comes s2 is found with B itself and no
        // second line is made.
        if (seen == visited_.end() || seen->second != node) BuildLine(node, segment);
        if (stopped_) return;
        // emplace leaves an existing entry alone, and a line of one segment needs that: BuildLine
        // has just recorded the segment with its far node B, and replacing B by A would make B
        // build the line again.
        visited_.emplace(segment, node);
      }
    }
  }

  // The answer is remembered: after the first true the callback is not asked again, so every later
  // check agrees. An empty callback means the work cannot be cancelled.
  bool Cancelled() {
    if (!stopped_ && cancel_ && cancel_()) stopped_ = true;
    return stopped_;
  }

  // Lines in creation order; the nodes where lines end, in the order they were first met.
  std::vector<std::shared_ptr<Line>> lines;
  // Walk this list, not nodeLines, when order matters: the map is sorted by pointer, which can
  // differ between runs.
  std::vector<NodePtr> lineNodes;
  std::map<NodePtr, std::vector<std::weak_ptr<Line>>> nodeLines;
  // Keyed by raw address, which stays valid because the lines vector owns the objects.
  std::unordered_map<const Line*, std::pair<NodePtr, NodePtr>> lineEnds;

 private:
  void BuildLine(const NodePtr& start, const SegmentPtr& first) {
    NodePtr end;
    const SegmentChain chain = WalkChain(start, first, end);
    // A walk stopped by the user is no line and no error: the caller drops what was built.
    if (stopped_) return;
    std::vector<Sample> lineSamples = SampleChain(chain, samples_, lengthScale_);
    ReconstructCrossSections(lineSamples);
    auto line = MakeLine(std::move(lineSamples));
    lines.push_back(line);
    AddNodeLine(start, line);
    // A line that returns to its start node is added to that node twice, once for each end.
    AddNodeLine(end, line);
    lineEnds.emplace(line.get(), std::make_pair(start, end));
    // Marks the last segment with the end node, so that BuildLines does not walk the same chain
    // back from there.
    visited_.emplace(chain.back(), end);
  }

  void AddNodeLine(const NodePtr& node, const std::shared_ptr<Line>& line) {
    auto& refs = nodeLines[node];
    if (refs.empty()) lineNodes.push_back(node);
    refs.push_back(line);
  }

  // Follows segments from a stop node through pass nodes to the next stop node. Each step crosses
  // to the segment's other end, then leaves by the segment it did not arrive on. The end argument
  // is set only when the walk completes.
  SegmentChain WalkChain(const NodePtr& start, const SegmentPtr& first, NodePtr& end) {
    SegmentChain chain;
    NodePtr current = start;
    SegmentPtr segment = first;
    for (;;) {
      if (Cancelled()) return chain;
      chain.push_back(segment);
      const auto& slots = segmentEnds_.at(segment);
      NodePtr next;
      if (slots.first == current) {
        next = slots.second;
      } else if (slots.second == current) {
        next = slots.first;
      } else {
        throw bad_arg("t");
      }
      current = next;
      if (!passNodes_.count(current)) {
        end = current;
        return chain;
      }
      const SegmentList two = ConnectedSegments(current);
      // The next segment is chosen by being different from the current one, so the two must both
      // exist and be distinct.
      if (two.size() != 2 || !two[0] || !two[1] || two[0] == two[1]) throw bad_arg("t0, t1");
      if (two[0] != segment) {
        segment = two[0];
      } else if (two[1] != segment) {
        segment = two[1];
      } else {
        throw bad_arg("t");
      }
    }
  }

  std::map<SegmentPtr, std::pair<NodePtr, NodePtr>> segmentEnds_;
  SegmentSampleMap& samples_;
  std::vector<NodePtr> stopNodes_;
  std::set<NodePtr> stopSet_;
  std::set<NodePtr> passNodes_;
  std::map<SegmentPtr, NodePtr> visited_;
  double lengthScale_;
  CancelCheck cancel_;
  bool stopped_ = false;
};

// The midpoint of the nearest pair of ends of two lines.
Point3 JointCentre(const Line& l0, const Line& l1) {
  const Point3& f0 = l0.Samples().front().Coord().Value;
  const Point3& e0 = l0.Samples().back().Coord().Value;
  const Point3& f1 = l1.Samples().front().Coord().Value;
  const Point3& e1 = l1.Samples().back().Coord().Value;
  // On equal distances the earliest pair in this list wins, which keeps the result the same from
  // run to run.
  const std::pair<const Point3*, const Point3*> pairs[4] = {{&f0, &f1}, {&f0, &e1}, {&e0, &f1}, {&e0, &e1}};
  double d[4];
  for (int i = 0; i < 4; ++i) d[i] = vec::SquaredDistance(*pairs[i].first, *pairs[i].second);
  const double smallest = std::min(std::min(d[0], d[1]), std::min(d[2], d[3]));
  for (int i = 0; i < 4; ++i) {
    // Exact comparison works because smallest is a copy of one of the four values. With ends at x
    // 0 and 5 against 5.2 and 9, the third pair wins and the centre is at 5.1.
    if (d[i] == smallest) {
      const Point3& a = *pairs[i].first;
      const Point3& b = *pairs[i].second;
      return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    }
  }
  // Reached only when the smallest distance is not a number, as it then equals none of the four.
  throw invalid_topology();
}

}  // namespace

std::shared_ptr<Topology> CreateTopology(const SkeletonArray& skeletons, SegmentSampleMap& samples,
                                         double lengthScale, const CancelCheck& cancel) {
  if (skeletons.empty() || samples.empty()) throw invalid_topology();
  TopologyBuilder builder(skeletons, samples, lengthScale, cancel);
  builder.BuildLines();

  std::vector<std::shared_ptr<Joint>> joints;
  std::map<NodePtr, std::shared_ptr<Joint>> jointOf;
  // All joints are created before any line is linked, because a line needs both of its joints at
  // once.
  for (const NodePtr& node : builder.lineNodes) {
    auto joint = MakeJoint(builder.nodeLines.at(node));
    joints.push_back(joint);
    jointOf.emplace(node, joint);
  }
  const auto& lines = builder.lines;
  // Also used for the early exits on cancel, where the topology may hold lines without joints or
  // with uncorrected samples.
  auto done = [&] { return MakeTopology(joints, lines); };

  for (const auto& line : lines) {
    if (builder.Cancelled()) return done();
    const auto& ends = builder.lineEnds.at(line.get());
    // The walk's start node becomes the first joint and its end node the second, matching the
    // roles GetOtherJoint relies on below.
    line->SetJoints({jointOf.at(ends.first), jointOf.at(ends.second)});
  }
  for (const auto& joint : joints) {
    if (builder.Cancelled()) return done();
    const auto& refs = joint->GetLines();
    // A free end has no second line to measure against, so it gives no centre and causes no
    // reversal.
    if (refs.size() < 2) continue;
    // These locks succeed because the builder still owns every line at this point.
    const auto l0 = refs[0].lock();
    const auto l1 = refs[1].lock();
    const Point3 centre = JointCentre(*l0, *l1);
    for (const auto& ref : refs) {
      const auto line = ref.lock();
      const double here = vec::SquaredDistance(centre, line->GetEndSample(joint).Coord().Value);
      const double there =
          vec::SquaredDistance(centre, line->GetEndSample(line->GetOtherJoint(joint)).Coord().Value);
      // Puts the nearer end at this joint. If the joint is first, its sample lies at x 0, the far
      // one at 5 and the centre at 5, then 25 > 0 and the line turns round. A tie, as for a line
      // with the same joint at both ends, changes nothing.
      if (here > there) line->Reverse();
    }
  }
  // Kept apart from the loop above so that both corrections start only after all reversals, with
  // sample order and L settled for neighbouring lines too.
  for (const auto& line : lines) {
    if (builder.Cancelled()) return done();
    CorrectLineEndCrossSections(line);
    CorrectCornerCrossSections(line);
  }
  CheckTopology(lines, joints, cancel);
  return done();
}

}  // namespace cad_abstraction::topol
