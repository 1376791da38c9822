// The six qualification passes over one network line.
#include "panels/network1d/qualification.h"

#include <array>
#include <cmath>
#include <numbers>

#include "panels/network1d/measures.h"
#include "panels/network1d/segmentation.h"
#include "panels/network1d/vector_math.h"

namespace cad_abstraction::yk {
namespace {


// Tests whether a result is present, not how large it is: a component with a tiny normalised
// length still passes.
bool HasNormalisedLength(IEntity& e) { return static_cast<bool>(CalculateNormalisedLength(e)); }

std::shared_ptr<Node> NodeAt(const Point3& p) { return std::make_shared<Node>(p); }

const Point3& PointOf(const std::shared_ptr<IEntity>& e) {
  Node* node = downcast<Node>(e);
  if (!node) throw cad_abstraction::error("Not a node");
  return node->point();
}

// The diffuser limit: x = length over minor radius, y = area ratio minus one.
constexpr std::array<std::pair<double, double>, 30> kDiffuserLimit{{
    {0.10044658551920933, 0.1901801876459678},  {0.10928232389953756, 0.19131676253151772},
    {0.12015490715101847, 0.19246018492067318}, {0.13779723104237132, 0.19382899771801795},
    {0.16834511287291076, 0.19382899771801795}, {0.21004592072936085, 0.19382899771801795},
    {0.2851298741748802, 0.19997501051811037},  {0.399999930528784, 0.21000001798689602},
    {0.5962408985797082, 0.2343529789699177},   {0.8008911630854307, 0.2599720014385727},
    {1.0533472303184401, 0.29606900476346526},  {1.4000586710771588, 0.3366270223125125},
    {1.6398302849148532, 0.3643690428401662},   {2.000000981714322, 0.400000091785582},
    {2.5799020715903183, 0.447375994384102},    {3.086095746406371, 0.5042119986334097},
    {3.465411279999553, 0.5433380111413499},    {3.999998554548482, 0.6199999583348288},
    {4.509991172609625, 0.7279431185341538},    {4.9067103785532025, 0.8283678264632068},
    {5.452040874246646, 0.9596280842913325},    {6.000003617695419, 1.1000001938648853},
    {6.8025641194012625, 1.2453229655292053},   {7.638668826589156, 1.3819261296134053},
    {9.430937436378738, 1.5138948395953846},    {12.01772747065499, 1.5529270997850935},
    {14.837447053501366, 1.5594911884428904},   {17.562593406440996, 1.5463800370969871},
    {18.512826165047993, 1.5398500181906898},   {19.721231710842794, 1.533336009092448},
}};

// Linear interpolation between the two table points around a. At a = 1 the neighbours are x =
// 0.8009 and x = 1.0533, which gives about 0.288. The caller filters out values beyond either end
// of the table first, because they would be extrapolated here.
double DiffuserLimit(double a) {
  std::size_t hi = 1;
  while (hi < kDiffuserLimit.size() && !(kDiffuserLimit[hi].first > a)) ++hi;
  // Reached when a equals the last abscissa: no entry is greater, so the last segment is used.
  if (hi == kDiffuserLimit.size()) hi = kDiffuserLimit.size() - 1;
  const auto [x0, y0] = kDiffuserLimit[hi - 1];
  const auto [x1, y1] = kDiffuserLimit[hi];
  return y0 + (y1 - y0) * (a - x0) / (x1 - x0);
}

// Pass 2 helpers.
std::vector<EntityLine> CutIntoRuns(const EntityLine& line) {
  // Isolates each inner component that has no normalised length in a run of its own, so that the
  // merging steps cannot join it to a neighbour. The cut runs share their border nodes: N0 P N1 X
  // N2 Q N3 becomes {N0 P N1}, {N1 X N2}, {N2 Q N3}. Such a component at the very start or end of
  // the line stays in the current run.
  std::vector<EntityLine> runs;
  EntityLine run;
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto* c = downcast<Component>(line[i]);
    if (c && !HasNormalisedLength(*c) && !run.empty() && i + 1 < line.size()) {
      runs.push_back(run);                       // ends with the node in front
      runs.push_back({run.back(), line[i], line[i + 1]});
      run = {line[i + 1]};
      ++i;
      continue;
    }
    run.push_back(line[i]);
  }
  runs.push_back(run);
  return runs;
}

// Cuts the group wherever bends and other components meet, and merges each stretch by its own
// rule. With bends B and pipes P, the group B n B n P n P comes out as one merged bend, the node
// between the kinds and one merged pipe. Components that are not bends, mitres included, all go to
// the pipe merge.
EntityLine MergeGroup(const EntityLine& group) {
  // group: component, node, component, ..., component
  EntityLine out;
  std::size_t i = 0;
  while (i < group.size()) {
    const bool bends = downcast<Bend>(group[i]) != nullptr;
    EntityLine kind_run{group[i]};
    std::size_t j = i + 2;
    while (j < group.size() && (downcast<Bend>(group[j]) != nullptr) == bends) {
      kind_run.push_back(group[j - 1]);
      kind_run.push_back(group[j]);
      j += 2;
    }
    if (kind_run.size() == 1) {
      out.push_back(kind_run.front());
    } else if (bends) {
      out.push_back(MergeBends(kind_run));
    } else {
      out.push_back(MergeIntoPipe(kind_run));
    }
    // After the last stretch j is one past the group's size, so no node is appended and the result
    // ends with a component, as the group did.
    if (j - 1 < group.size()) out.push_back(group[j - 1]);  // the node where the kind changes
    i = j;
  }
  return out;
}

// First merging step: directly successive short components are collected at a stride of two and
// merged together. A short component without a short neighbour is passed on unchanged and left to
// MergeShortNeighbours.
EntityLine GroupShortComponents(const EntityLine& run, const Criterion& is_short) {
  EntityLine out;
  std::size_t i = 0;
  while (i < run.size()) {
    auto* c = downcast<Component>(run[i]);
    if (!c || !IsShort(*c, is_short)) {
      out.push_back(run[i++]);
      continue;
    }
    EntityLine group{run[i]};
    std::size_t j = i + 2;
    while (j < run.size() && downcast<Component>(run[j]) && IsShort(*run[j], is_short)) {
      group.push_back(run[j - 1]);
      group.push_back(run[j]);
      j += 2;
    }
    if (group.size() == 1) {
      out.push_back(run[i]);
    } else {
      for (auto& e : MergeGroup(group)) out.push_back(e);
    }
    // j - 1 is the node behind the group. It was not put in the group, so the next round copies it
    // to the output.
    i = j - 1;
  }
  return out;
}

// Second merging step: a kept component that is still short absorbs the one after it, whatever
// that one's length. The test is repeated on the merged result, so it goes on absorbing until it
// is no longer short. Runs of up to three elements return unchanged, which keeps the isolated
// components of CutIntoRuns intact.
EntityLine MergeShortNeighbours(const EntityLine& run, const Criterion& is_short) {
  if (run.size() < 4) return run;
  EntityLine out{run[0], run[1], run[2]};
  for (std::size_t i = 3; i + 1 < run.size(); i += 2) {
    const auto& c = run[i];
    const auto& node_after = run[i + 1];
    // A component of practically no length is dropped together with the node behind it; the node
    // in front then serves the next component.
    if (std::fabs(CalculateLength(*c)) < 1e-10) continue;
    // The output ends with component, node here, so the last component is the second from the end.
    auto& last_kept = out[out.size() - 2];
    if (IsShort(*last_kept, is_short)) {
      last_kept = MergeComponents(*last_kept, *c);
      out.back() = node_after;
    } else {
      out.push_back(c);
      out.push_back(node_after);
    }
  }
  return out;
}

}  // namespace

// The neighbours are two places away because nodes stand between. A neighbour with a normalised
// length must exceed 0.1 and run within 15 degrees of the mitre's tangent on its side; a neighbour
// without one is accepted untested. A mitre with no component on one side is refused.
bool IsMitreBetweenStraights(const EntityLine& line, std::size_t i) {
  if (i < 2 || i + 2 >= line.size()) return false;
  auto& mitre_samples = GetComponentSamples(line[i].get());
  if (mitre_samples.size() < 2) return false;
  IEntity& p = *line[i - 2];
  if (auto nl = CalculateNormalisedLength(p)) {
    const auto& ps = GetComponentSamples(&p);
    // The last sample before the mitre is the mitre's own first sample when the line comes from
    // SplitSamplesIntoEntities, so the comparison uses the one before it. For the same reason the
    // check behind the mitre uses ns[1].
    if (!(*nl > 0.1) || ps.size() <= 1 || !(LineAngle(ps[ps.size() - 2], mitre_samples[0]) < kPi / 12)) {
      return false;
    }
  }
  IEntity& n = *line[i + 2];
  auto nl = CalculateNormalisedLength(n);
  if (!nl) return true;
  const auto& ns = GetComponentSamples(&n);
  return *nl > 0.1 && ns.size() > 1 && LineAngle(ns[1], mitre_samples[1]) < kPi / 12;
}

// Drops a mitre that is not between straights or whose angle is below m, where -1 switches the
// angle limit off, and caps the rest at 120 degrees. With m = 0.5, an angle of 0.3 rad is dropped
// and one of 2.5 rad becomes 2.094.
EntityLine ReviewMitres(EntityLine line, double m) {
  EntityLine out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    Mitre* mitre = downcast<Mitre>(line[i]);
    if (!mitre) {
      out.push_back(line[i]);
      continue;
    }
    const double alpha = mitre->angle();
    if (!IsMitreBetweenStraights(line, i) || (m != -1 && m > std::fabs(alpha))) {
      const auto& s = mitre->samples();
      if (!out.empty() && s.size() >= 2) {
        // The two nodes around the dropped mitre become one, midway between its samples, so the
        // neighbouring components still have exactly one node between them.
        out.back() = NodeAt(vec::Midpoint(s[0].Coord().Value, s[1].Coord().Value));
      }
      ++i;  // the node after the mitre goes with it
    } else if (alpha > 2 * kPi / 3) {
      auto samples = mitre->samples();
      out.push_back(std::make_shared<Mitre>(2 * kPi / 3, mitre->diameter(), std::move(samples)));
    } else {
      out.push_back(line[i]);
    }
  }
  return out;
}

// Runs are simplified separately and then joined again into one line.
EntityLine MergeShortComponents(EntityLine line, const Criterion& is_short) {
  auto runs = CutIntoRuns(line);
  EntityLine out;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    auto run = MergeShortNeighbours(GroupShortComponents(runs[r], is_short), is_short);
    // Each run but the last gives up its final node, because the next run begins with the node at
    // that border. Without this the border nodes would appear twice.
    const std::size_t keep = r + 1 == runs.size() ? run.size() : run.size() - (run.empty() ? 0 : 1);
    out.insert(out.end(), run.begin(), run.begin() + static_cast<std::ptrdiff_t>(keep));
  }
  return out;
}

// Works in two sweeps, and their order matters. Small bends first join a coplanar bend before
// them, adding to its turn; the second sweep would otherwise make them pipes. It then judges the
// bends that are left, merged ones included.
EntityLine ReviewBends(EntityLine line, const Criterion& bend_as_pipe) {
  EntityLine absorbed;
  for (const auto& e : line) {
    Bend* b = downcast<Bend>(e);
    if (b && std::fabs(b->angle()) < kPi / 12 && absorbed.size() >= 2) {
      // The element before the last is the previous component, as a node lies between. It may
      // itself be a merged bend, so a chain of small bends collapses into one.
      Bend* before = downcast<Bend>(absorbed[absorbed.size() - 2]);
      if (before && std::isfinite(before->angle()) &&
          AreBendsCoplanar(before->samples(), b->samples())) {
        auto merged = MergeBends({absorbed[absorbed.size() - 2], absorbed.back(), e});
        // Removing the node brings the earlier bend to the back, where the merged one replaces it.
        absorbed.pop_back();
        absorbed.back() = merged;
        continue;
      }
    }
    absorbed.push_back(e);
  }
  EntityLine out;
  for (const auto& e : absorbed) {
    Bend* b = downcast<Bend>(e);
    if (!b) {
      out.push_back(e);
      continue;
    }
    const double alpha = b->angle();
    if (std::fabs(alpha) < kPi / 12 || bend_as_pipe(b->radius_over_diameter())) {
      // An angle below 15 degrees is enough by itself; a larger bend gets here through its ratio
      // of radius to diameter.
      out.push_back(BendToPipe(*b));
    } else if (std::fabs(alpha - kPi) >= 1e-10 && std::fabs(alpha) >= kPi) {
      auto pieces = SplitBend(*b);
      if (pieces.empty()) {
        out.push_back(e);
      } else {
        out.insert(out.end(), pieces.begin(), pieces.end());
      }
    } else {
      out.push_back(e);
    }
  }
  return out;
}

// Replaces a transition by a pipe of the same length unless its point (a, gain) lies on or above
// the diffuser limit. For diameters 0.12 and 0.1 and length 0.1, a is 2 and gain is 0.44, above
// the limit of about 0.40, so it stays. With 0.11 the gain is 0.21 and it becomes a pipe of
// diameter 0.105.
EntityLine ReviewGradualTransitions(EntityLine line) {
  EntityLine reviewed;
  for (const auto& e : line) {
    GradualTransition* g = downcast<GradualTransition>(e);
    if (!g) {
      reviewed.push_back(e);
      continue;
    }
    const double big = g->major_diameter(), small = g->minor_diameter(), len = g->length();
    const double a = 2 * len / small;
    const double gain = (big / small) * (big / small) - 1;
    // NaN stands for "keep the transition" until one of the cases below sets a diameter.
    double pipe_d = std::nan("");
    // Both range checks must come before DiffuserLimit, which interpolates within the table.
    if (a < kDiffuserLimit.front().first) {
      pipe_d = small;
    } else if (a > kDiffuserLimit.back().first) {
      pipe_d = (big + small) / 2;
    } else if (gain > 2.999999625888853) {
      pipe_d = small;
    } else if (gain < DiffuserLimit(a)) {
      pipe_d = (big + small) / 2;
    }
    if (std::isnan(pipe_d)) {
      reviewed.push_back(e);
    } else {
      auto samples = g->samples();
      reviewed.push_back(std::make_shared<Pipe>(len, pipe_d, std::move(samples)));
    }
  }
  // MergeAdjacentNodes: a run of neighbouring nodes ends as one node at the mean of its first
  // and its last node.
  EntityLine out;
  std::shared_ptr<IEntity> run_first;
  for (const auto& e : reviewed) {
    Node* node = downcast<Node>(e);
    if (node && run_first && !out.empty() && downcast<Node>(out.back())) {
      // The midpoint uses the first node of the run, not the last mean: nodes at 0, 2 and 6 end at
      // 3, where averaging step by step would give 3.5.
      out.back() = NodeAt(vec::Midpoint(PointOf(run_first), node->point()));
      continue;
    }
    run_first = node ? e : nullptr;
    out.push_back(e);
  }
  return out;
}

// Merges successive pipes of similar section and drops the nodes between them. Length and volume
// are preserved: lengths 1 and 3 with diameters 0.10 and 0.11 give length 4 and diameter about
// 0.1076.
EntityLine MergePipes(EntityLine line, const Criterion& same_section) {
  EntityLine out;
  std::size_t i = 0;
  while (i < line.size()) {
    Pipe* p = downcast<Pipe>(line[i]);
    // A pipe without a positive diameter is copied and cannot start a group.
    if (!p || !(p->diameter() > 0)) {
      out.push_back(line[i++]);
      continue;
    }
    std::vector<Pipe*> group{p};
    std::size_t j = i + 2;
    while (j < line.size()) {
      Pipe* q = downcast<Pipe>(line[j]);
      // Each pipe is compared with the one just before it, not with the first, so the diameter may
      // drift gradually along a group.
      if (!q || !same_section(RelativeAreaDifference(q->diameter(), group.back()->diameter()))) break;
      group.push_back(q);
      j += 2;
    }
    if (group.size() == 1) {
      out.push_back(line[i++]);
      continue;
    }
    double sum_l = 0, sum_v = 0;
    std::vector<Sample> samples;
    for (Pipe* q : group) {
      sum_l += q->length();
      sum_v += kPi * q->diameter() * q->diameter() / 4 * q->length();
      samples.insert(samples.end(), q->samples().begin(), q->samples().end());
    }
    // Neighbouring pipes can hold the same border sample, so duplicates are removed after joining.
    out.push_back(std::make_shared<Pipe>(sum_l, 2 * std::sqrt(sum_v / sum_l / kPi),
                                         RemoveDuplicateSamples(std::move(samples))));
    i = j - 1;
  }
  return out;
}

namespace {

// Carries the exit diameter and end position of the last component along the line and compares
// them with the entry of the next. The caller must visit the elements in line order. The node is
// held as a raw pointer, so the line has to outlive the walk.
class AbruptTransitionQualifier : public EmptyVisitor {
 public:
  explicit AbruptTransitionQualifier(const Criterion& same_section) : same_section_(same_section) {}
  std::shared_ptr<AbruptTransition> transition;

  void Visit(Node& n) override {
    last_node_ = &n;
    transition.reset();
  }
  void Visit(Pipe& e) override { Diameter(e, e.diameter(), e.diameter()); }
  void Visit(Mitre& e) override { Diameter(e, e.diameter(), e.diameter()); }
  void Visit(Bend& e) override { Diameter(e, e.diameter(), e.diameter()); }
  // The two ends differ, so the direction decides which diameter meets the previous component and
  // which is passed on.
  void Visit(GradualTransition& e) override {
    const bool reversed = IsReversed(e);
    Diameter(e, reversed ? e.major_diameter() : e.minor_diameter(),
             reversed ? e.minor_diameter() : e.major_diameter());
  }

 private:
  void Diameter(Component& c, double entry, double exit) {
    // The check has to precede the updates, since it needs the previous component's exit diameter
    // and end position.
    Check(entry);
    previous_diameter_ = exit;
    if (!c.samples().empty()) last_l_ = c.samples().back().L();
  }
  void Check(double x) {
    // Before the first component there is nothing to compare with.
    if (!(previous_diameter_ > 0)) return;
    if (same_section_(RelativeAreaDifference(previous_diameter_, x))) return;
    if (!last_node_) throw cad_abstraction::error("Not a node");
    auto at = [&](double radius) {
      SegmentCoord coord;
      coord.Value = last_node_->point();
      return Sample(last_l_, coord, std::nullopt, cad_abstraction::CrossSection{radius, 0.0, true});
    };
    // Both samples sit at the last node and the same L, in walking order. Going from diameter 0.10
    // to 0.15 gives major 0.15, minor 0.10 and sample radii 0.05 and 0.075.
    transition = std::make_shared<AbruptTransition>(std::max(x, previous_diameter_),
                                                    std::min(x, previous_diameter_),
                                                    at(previous_diameter_ / 2), at(x / 2));
  }
  Criterion same_section_;
  double previous_diameter_ = 0;
  Node* last_node_ = nullptr;
  double last_l_ = 0;
};

}  // namespace

// A transition goes between the node already written and the component that revealed it, followed
// by a second node at the same point to keep the alternation. N1 P N2 Q N3 with a jump at N2
// becomes N1 P N2 A N2' Q N3.
EntityLine InsertAbruptTransitions(EntityLine line, const Criterion& same_section) {
  AbruptTransitionQualifier qualifier(same_section);
  EntityLine out;
  for (const auto& e : line) {
    qualifier.transition.reset();
    e->Accept(qualifier);
    if (qualifier.transition) {
      if (out.empty() || !downcast<Node>(out.back())) throw cad_abstraction::error("Not a node");
      const Point3 p = PointOf(out.back());
      out.push_back(qualifier.transition);
      out.push_back(NodeAt(p));
      qualifier.transition.reset();
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace cad_abstraction::yk
