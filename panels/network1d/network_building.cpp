/*
 * Builds the entity network from a sampled topology. CreateNetworkEntities sorts the lines, then
 * linearises, segments, qualifies and numbers them one by one, collecting the results in State.
 * Joints are handled after that, because junction links refer to the ids of the lines' end nodes.
 * Three lines meeting at a joint become a T or Y junction if their geometry allows it; otherwise a
 * joint of more than two lines gets one shared node. Lines and joints draw ids from the same
 * Counters, so their processing order decides the numbering.
 */
#include "panels/network1d/network_building.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <ostream>

#include "panels/network1d/qualification.h"
#include "panels/network1d/segmentation.h"
#include "panels/network1d/vector_math.h"

namespace cad_abstraction::yk {
namespace {

constexpr double kDeg15 = 0.2617993877991494;

using LinePtr = std::shared_ptr<topol::Line>;
using JointPtr = std::shared_ptr<topol::Joint>;

// Nodes and components are counted separately, both from 1, so a node and a component can carry
// the same number.
struct Counters {
  unsigned node = 0;
  unsigned component = 0;
  int NextNode() { return static_cast<int>(++node); }
  int NextComponent() { return static_cast<int>(++component); }
};

class EntityCreator : public ComponentVisitor {
 public:
  explicit EntityCreator(Counters& counters) : counters_(counters) {}
  void Visit(Node& n) override { n.SetId(counters_.NextNode()); }
  void VisitComponent(Component& c) override { c.SetId(counters_.NextComponent()); }

 private:
  Counters& counters_;
};

// One line's end as seen from a joint. The direction points away from the joint and stays zero if
// the line has fewer than two samples; the node id stays -1 if the line has no entities.
struct JunctionArm {
  Point3 point{};
  Point3 direction{};
  double area = 0;
  int end_node_id = -1;
};

// line_index gives a line's position in lines, so lines may only be appended to and must not be
// reordered while the index is in use.
struct State {
  EntityLines lines;
  std::map<LinePtr, std::size_t> line_index;
  Counters counters;
  JunctionMap junctions;
};

// Reversal changes the order of numbering only, not the sequence. The back node then gets the
// smaller id, which LinkLine reads as a line that does not run forward.
void NumberLineEntities(const EntityLine& line, bool reversed, Counters& counters) {
  EntityCreator creator(counters);
  if (reversed) {
    for (auto it = line.rbegin(); it != line.rend(); ++it) (*it)->Accept(creator);
  } else {
    for (const auto& e : line) e->Accept(creator);
  }
}

// Needs at least one point because of the division by the count. ConnectLinesAtJoint reaches it
// with three or more lines.
Point3 Centroid(const std::vector<Point3>& points) {
  Point3 sum{0, 0, 0};
  for (const auto& p : points) sum = vec::Add(sum, p);
  return vec::Scale(sum, 1.0 / static_cast<double>(points.size()));
}

std::vector<LinePtr> LinesAt(const topol::Joint& joint) {
  std::vector<LinePtr> lines;
  joint.ForEachLine([&](const LinePtr& line) { lines.push_back(line); });
  return lines;
}

// Expects exactly three lines, all registered in the state and already numbered, since at throws
// for an unknown line and the end node ids are read here.
std::optional<std::array<JunctionArm, 3>> DescribeJunctionArms(const JointPtr& joint,
                                                               const std::vector<LinePtr>& lines,
                                                               const State& state) {
  std::array<JunctionArm, 3> arms;
  for (int i = 0; i < 3; ++i) {
    const auto& line = lines[i];
    const bool starts = line->IsStartingJoint(joint);
    const auto& samples = line->Samples();
    const Sample& end = line->GetEndSample(joint);
    JunctionArm& arm = arms[i];
    arm.point = end.Coord().Value;
    if (samples.size() >= 2) {
      // Takes the neighbour of the end sample on the line's inner side, so the direction leads
      // away from the joint whichever way the line runs.
      const Sample& second = starts ? samples[1] : samples[samples.size() - 2];
      arm.direction = vec::Sub(second.Coord().Value, arm.point);
    }
    const double d = 2 * end.GetCrossSection().Radius;
    arm.area = kPi * d * d / 4;
    const EntityLine& sequence = state.lines.at(state.line_index.at(line));
    if (!sequence.empty()) arm.end_node_id = (starts ? sequence.front() : sequence.back())->GetId();
  }
  const Point3 n = vec::Normalize(vec::Cross(arms[0].direction, arms[1].direction));
  const Point3 u = vec::Normalize(arms[2].direction);
  // The dot product with the normal of the first two arms is the sine of the third arm's elevation
  // over their plane, so 15 degrees or more is refused. The negated comparison refuses NaN as
  // well.
  if (!(std::fabs(vec::Dot(u, n)) < std::sin(kDeg15))) return std::nullopt;
  return arms;
}

Sample JunctionSample(const JunctionArm& a, const JunctionArm& b, const JunctionArm& c) {
  return Sample(Centroid({a.point, b.point, c.point}));
}

// The first index whose value is within 1e-9 rad of the extreme: angles that are equal in
// geometry (a Y of three 120-degree arms) pick the same arm whatever the rounding left.
int FirstMax(const std::array<double, 3>& v) {
  const double m = *std::max_element(v.begin(), v.end());
  int i = 0;
  while (i < 2 && !(v[i] >= m - 1e-9)) ++i;
  return i;
}
int FirstMin(const std::array<double, 3>& v) {
  const double m = *std::min_element(v.begin(), v.end());
  int i = 0;
  while (i < 2 && !(v[i] <= m + 1e-9)) ++i;
  return i;
}

double DiameterOfArea(double area) { return 2 * std::sqrt(area / kPi); }

// The junction's id is copied into the links, so SetId must come first. The map is ordered by node
// id, and so are the links.
void Register(State& state, const std::shared_ptr<Component>& junction,
              const std::map<int, int>& arm_numbers) {
  auto& links = state.junctions[junction];
  for (const auto& [node_id, arm] : arm_numbers) links.push_back({node_id, junction->GetId(), arm});
}

// Tries a T first, then a Y. On false neither counters nor junctions have been touched, so the
// caller can go on with a plain node. Here angle[i] lies between arm i and the next one,
// cyclically.
bool CreateJunction(const std::array<JunctionArm, 3>& arms, State& state) {
  std::array<double, 3> angle;
  for (int i = 0; i < 3; ++i) {
    angle[i] = vec::AngleBetween(arms[i].direction, arms[(i + 1) % 3].direction);
  }
  // The widest angle picks the run: arms m and m + 1 form it, and the remaining arm is the branch.
  const int m = FirstMax(angle);
  const double s = *std::min_element(angle.begin(), angle.end());
  // 37°, 52.5° and 75°: an angle measured at a limit (to the rounding of the arms' directions)
  // belongs to the wider code.
  constexpr double kLimitSlack = 1e-9;
  // The smallest angle sets the code: 30 degrees gives 3, 45 gives 2, 60 gives 1 and 90 gives 0.
  const int branch_angle = s < 0.6457718232379019 - kLimitSlack   ? 3
                           : s < 0.9162978572970231 - kLimitSlack ? 2
                           : s < 1.3089969389957472 - kLimitSlack ? 1
                                                                  : 0;
  const double da = DiameterOfArea(arms[m].area);
  const double db = DiameterOfArea(arms[(m + 1) % 3].area);
  // A T needs a run that is straight to within 15 degrees and run diameters that differ by at most
  // 5 percent of their mean: 1.00 and 1.04 pass with 0.039, 1.00 and 1.06 fail with 0.058.
  if (std::fabs(angle[m] - kPi) < kDeg15 && std::fabs(da - db) / ((da + db) / 2) <= 0.05) {
    const JunctionArm& run_a = arms[m];
    const JunctionArm& run_b = arms[(m + 1) % 3];
    const JunctionArm& branch = arms[(m + 2) % 3];
    // The run diameter comes from the mean of the two areas, and the branch is capped at it.
    const double through = DiameterOfArea((run_a.area + run_b.area) / 2);
    const double branch_d = std::min(DiameterOfArea(branch.area), through);
    auto t = std::make_shared<T_Junction>(JunctionSample(run_a, run_b, branch), branch_angle,
                                          through, branch_d);
    t->SetId(state.counters.NextComponent());
    std::map<int, int> numbers;
    // The branch is arm 1; the run arms become 2 and 3 by ascending end node id, which does not
    // depend on the order the joint lists its lines in.
    numbers.emplace(branch.end_node_id, 1);
    const bool a_first = run_a.end_node_id < run_b.end_node_id;
    numbers.emplace((a_first ? run_a : run_b).end_node_id, 2);
    numbers.emplace((a_first ? run_b : run_a).end_node_id, 3);
    Register(state, t, numbers);
    return true;
  }
  // Entry j compares angle j with the next one. The closest pair borders a common arm, which
  // becomes the principal one, and a difference above 15 degrees rules out a Y.
  const std::array<double, 3> diff{std::fabs(angle[0] - angle[1]), std::fabs(angle[1] - angle[2]),
                                   std::fabs(angle[2] - angle[0])};
  const int j = FirstMin(diff);
  if (diff[j] > kDeg15) return false;
  // Index of the angle outside the closest pair, which lies between the minor arms. For j = 0,
  // angles 0 and 1 share arm 1; k is 2, the minor arms are 2 and 0, and the principal is (2 + 2) %
  // 3 = 1.
  const int k = j == 0 ? 2 : j == 1 ? 0 : 1;
  const JunctionArm& minor_a = arms[k];
  const JunctionArm& minor_b = arms[(k + 1) % 3];
  const JunctionArm& principal = arms[(k + 2) % 3];
  auto y = std::make_shared<Y_Junction>(
      JunctionSample(principal, minor_a, minor_b), angle[k], DiameterOfArea(principal.area),
      DiameterOfArea((minor_a.area + minor_b.area) / 2));
  y->SetId(state.counters.NextComponent());
  std::map<int, int> numbers;
  // The principal arm is 3; of the minor arms, the one with the smaller end node id gets 2 and the
  // other 1.
  numbers.emplace(principal.end_node_id, 3);
  const bool a_first = minor_a.end_node_id < minor_b.end_node_id;
  numbers.emplace((a_first ? minor_a : minor_b).end_node_id, 2);
  numbers.emplace((a_first ? minor_b : minor_a).end_node_id, 1);
  Register(state, y, numbers);
  return true;
}

// Puts one node object at the joint's end of each line, in place of the line's own end entity, so
// the lines share both object and id. The numbers of the replaced nodes are not given out again.
void CreateJointNode(const JointPtr& joint, const std::vector<LinePtr>& lines, State& state) {
  std::vector<Point3> ends;
  for (const auto& line : lines) ends.push_back(line->GetEndSample(joint).Coord().Value);
  auto node = std::make_shared<Node>(Centroid(ends));
  node->SetId(state.counters.NextNode());
  for (const auto& line : lines) {
    EntityLine& sequence = state.lines.at(state.line_index.at(line));
    if (sequence.empty()) continue;
    (line->IsStartingJoint(joint) ? sequence.front() : sequence.back()) = node;
  }
}

void ConnectLinesAtJoint(const JointPtr& joint, State& state) {
  const auto lines = LinesAt(*joint);
  // Joints with one or two lines keep the end nodes of their lines; four or more lines go straight
  // to the shared node.
  if (lines.size() <= 2) return;
  if (lines.size() == 3) {
    auto arms = DescribeJunctionArms(joint, lines, state);
    if (arms && CreateJunction(*arms, state)) return;
  }
  CreateJointNode(joint, lines, state);
}

}  // namespace

std::ostream& WritePoint(std::ostream& out, const Point3& p) {
  return out << p[0] << "," << p[1] << "," << p[2];
}

// Each pair of neighbours yields two records with the slope between them, so an inner sample
// appears twice, once per side. The second is dropped where it tells nothing new.
std::vector<Sample> LinearizeRadius(std::vector<Sample>&& input) {
  if (input.size() < 2) return std::move(input);
  auto samples = RemoveDuplicateSamples(std::move(input));
  if (samples.size() < 2) return samples;
  struct Record {
    std::size_t index;
    double l, r, k;
  };
  std::vector<Record> records;
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    const double la = samples[i].L(), lb = samples[i + 1].L();
    const double ra = samples[i].GetCrossSection().Radius, rb = samples[i + 1].GetCrossSection().Radius;
    double k = (rb - ra) / (lb - la);
    // Equal positions with equal radii give 0 / 0, which is taken as no slope.
    if (std::isnan(k)) k = 0;
    records.push_back({i, la, ra, k});
    records.push_back({i + 1, lb, rb, k});
  }
  std::vector<Record> kept;
  for (const auto& rec : records) {
    if (records.size() >= 3 && !kept.empty()) {
      const Record& last = kept.back();
      const double c = 0.01 * (last.r + rec.r) / 2;
      // Only records of the same sample can merge. Slopes 0.1 and 0.1 leave one; slopes 0 and 0.1
      // keep both, so the jump stays visible in two samples at one position.
      if (last.index == rec.index && std::fabs(rec.l - last.l) < c && std::fabs(rec.r - last.r) < c &&
          std::fabs(rec.k - last.k) < 0.001) {
        continue;
      }
    }
    kept.push_back(rec);
  }
  std::vector<Sample> out;
  out.reserve(kept.size());
  for (const auto& rec : kept) {
    Sample s = samples[rec.index];
    auto cs = s.GetCrossSection();
    cs.RadiusFirstDerivative = rec.k;
    s.SetCrossSection(cs);
    out.push_back(s);
  }
  return out;
}

EntityLine QualifyLineEntities(EntityLine&& line, const Tolerances& t) {
  // A tolerance of -1 switches its criterion off, so the predicate answers false. The limits are
  // captured by value.
  const Criterion is_short = [v = t.min_normalised_length](double x) { return v != -1 && v > x; };
  const Criterion bend_as_pipe = [v = t.max_radius_over_diameter](double x) {
    // The negation makes a NaN ratio count as over the limit.
    return v != -1 && !(std::fabs(x) < v);
  };
  const Criterion same_section = [v = t.area_difference](double x) {
    return v != -1 && v > std::fabs(x);
  };
  // The passes hand the line on by move, and each one works on the result of the one before, so
  // their order matters.
  line = ReviewMitres(std::move(line), t.min_mitre_angle);
  line = MergeShortComponents(std::move(line), is_short);
  line = ReviewBends(std::move(line), bend_as_pipe);
  line = ReviewGradualTransitions(std::move(line));
  line = MergePipes(std::move(line), same_section);
  return InsertAbruptTransitions(std::move(line), same_section);
}

std::shared_ptr<Entities> CreateNetworkEntities(const topol::Topology& topology,
                                                const Tolerances& tolerances,
                                                const topol::TopolSortedJoints& sorted_joints) {
  std::vector<LinePtr> lines;
  topology.ForEachLine([&](const LinePtr& line) { lines.push_back(line); });
  // Stable: lines the order does not tell apart keep the topology's order, so every run
  // numbers them alike.
  std::stable_sort(lines.begin(), lines.end(),
                   [&](const LinePtr& a, const LinePtr& b) { return sorted_joints.Less(a, b); });
  State state;
  for (const auto& line : lines) {
    // The size is read before the push_back below, so it equals the position this line's entities
    // will get.
    state.line_index.emplace(line, state.lines.size());
    // LinearizeRadius consumes its input, so it is given a copy and the topology keeps its
    // samples.
    auto samples = LinearizeRadius(std::vector<Sample>(line->Samples()));
    auto entities = QualifyLineEntities(SplitSamplesIntoEntities(samples, tolerances), tolerances);
    // Numbering follows qualification, which can still merge and insert entities; the ids within a
    // line thus run without gaps.
    NumberLineEntities(entities, sorted_joints.IsReversed(line), state.counters);
    state.lines.push_back(std::move(entities));
  }
  // Runs after all lines are stored, because a joint needs the end node ids of every line it
  // connects.
  topology.ForEachJoint([&](const JointPtr& joint) { ConnectLinesAtJoint(joint, state); });
  return std::make_shared<Entities>(std::move(state.lines), std::move(state.junctions));
}

}  // namespace cad_abstraction::yk
