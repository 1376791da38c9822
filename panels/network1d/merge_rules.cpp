// The merging helpers of the qualification rules.
#include <cmath>
#include <numbers>

#include "panels/network1d/measures.h"
#include "panels/network1d/qualification.h"
#include "panels/network1d/vector_math.h"

namespace cad_abstraction::yk {
namespace {


double Area(double d) { return kPi * d * d / 4; }

// Assumes samples ordered by L, as only the two ends are read; a descending list gives a negative
// span.
double SpanL(const std::vector<Sample>& s) {
  return s.empty() ? 0.0 : s.back().L() - s.front().L();
}

/// Position relative to the centre of curvature; zero without curvature.
Point3 FromCentre(const Sample& s) {
  if (!s.GetCurvature()) return {0, 0, 0};
  return vec::Sub(s.Coord().Value, s.GetCurvature()->Center);
}

// Crosses the spokes from the centre of curvature to the first and last sample. The result is the
// zero vector with fewer than two samples or when either end has no curvature.
Point3 PlaneNormal(const std::vector<Sample>& s) {
  if (s.size() < 2) return {0, 0, 0};
  return vec::Cross(FromCentre(s.front()), FromCentre(s.back()));
}

}  // namespace

// The difference is divided by the mean area, so the arguments can be swapped and positive
// diameters stay below 2. Diameters 1 and 2 have areas in the ratio 1 to 4, which gives 2 * 3 / 5
// = 1.2.
double RelativeAreaDifference(double d1, double d2) {
  return 2 * std::fabs(Area(d1) - Area(d2)) / (Area(d1) + Area(d2));
}

std::shared_ptr<Component> MergeComponents(IEntity& a, IEntity& b) {
  auto samples = JoinSamples(GetComponentSamples(&a), GetComponentSamples(&b));
  Bend* ba = downcast<Bend>(&a);
  Bend* bb = downcast<Bend>(&b);
  if (ba && bb) {
    // Ratio and diameter are averaged by angle: an angle of 1 with R/D 2 and an angle of 3 with
    // R/D 4 give 14 / 4 = 3.5.
    const double a1 = ba->angle(), a2 = bb->angle(), sum = a1 + a2;
    return std::make_shared<Bend>(
        sum, (ba->radius_over_diameter() * a1 + bb->radius_over_diameter() * a2) / sum,
        (ba->diameter() * a1 + bb->diameter() * a2) / sum, std::move(samples));
  }
  // The pipe keeps total length and total volume. Pipes of length 1 and 3 with diameters 2 and 4
  // have the volume 13 pi, so the merged diameter is 2 * sqrt(13 / 4), about 3.61.
  const double length = CalculateLength(a) + CalculateLength(b);
  const double diameter =
      2 * std::sqrt((CalculateVolume(a) + CalculateVolume(b)) / (kPi * length));
  return std::make_shared<Pipe>(length, diameter, std::move(samples));
}

std::shared_ptr<IEntity> MergeBends(const EntityLine& list) {
  std::vector<Sample> samples;
  double sum_v = 0, sum_l = 0, sum_a = 0, weighted_r = 0;
  bool used = false;
  std::vector<std::pair<double, double>> weights;  // (V_i, R_i)
  for (const auto& e : list) {
    Bend* b = downcast<Bend>(e);
    if (!b) continue;
    const double v = CalculateVolume(*b), l = CalculateLength(*b);
    // The negated comparisons also catch NaN, which would otherwise spread through all the sums.
    // Near-zero bends are dropped too, and their samples with them.
    if (!(std::fabs(v) >= 1e-10) || !(std::fabs(l) >= 1e-10)) continue;
    used = true;
    AppendSamples(samples, b->samples());
    sum_v += v;
    sum_l += l;
    sum_a += b->angle();
    weights.emplace_back(v, b->diameter() * b->radius_over_diameter());
  }
  // Without a usable bend the first entity itself is handed back, not a copy, and null for an
  // empty list.
  if (!used) return list.empty() ? nullptr : list.front();
  // The weights need the complete volume sum, hence the second pass. Volumes 1 and 3 with radii 2
  // and 4 give 3.5, which is divided by the merged diameter below because Bend takes a ratio.
  for (const auto& [v, r] : weights) weighted_r += v / sum_v * r;
  const double d = 2 * std::sqrt(sum_v / (sum_l * kPi));
  return std::make_shared<Bend>(sum_a, weighted_r / d, d, std::move(samples));
}

std::shared_ptr<Component> MergeIntoPipe(const EntityLine& list) {
  std::vector<Sample> samples;
  double sum_v = 0, sum_d = 0;
  int n = 0;
  for (const auto& e : list) {
    const auto& own = GetComponentSamples(e.get());
    if (own.empty() || !e) continue;
    const double d = GetAverageDiameter(*e);
    if (!std::isfinite(d)) continue;
    samples.insert(samples.end(), own.begin(), own.end());  // boundary duplicates kept
    ++n;
    sum_v += Area(d) * SpanL(own);
    sum_d += d;
  }
  // Measured from the first to the last collected sample, so a gap between two pieces counts as
  // length and lowers the diameter computed from the volume.
  const double delta_l = SpanL(samples);
  // The plain mean is the fallback when length or volume is too small to divide by; it is 0 if no
  // entity contributed.
  double diameter = n > 0 ? sum_d / n : 0.0;
  if (std::fabs(delta_l) >= 1e-10 && std::fabs(sum_v) >= 1e-10) {
    diameter = 2 * std::sqrt(sum_v / delta_l / kPi);
  }
  return std::make_shared<Pipe>(delta_l, diameter, std::move(samples));
}

std::shared_ptr<Component> BendToPipe(IEntity& entity) {
  Bend* b = downcast<Bend>(&entity);
  if (!b) return nullptr;
  auto samples = b->samples();
  // The length comes from the sample positions, not from radius times angle as in CalculateLength.
  const double length = SpanL(samples);
  return std::make_shared<Pipe>(length, b->diameter(), std::move(samples));
}

// Cuts a bend into pieces with a node between neighbours, such as bend, node, bend. An empty
// result means that no split was made, and the entity itself is not changed.
EntityLine SplitBend(IEntity& entity) {
  Bend* b = downcast<Bend>(&entity);
  if (!b) return {};
  const auto& samples = b->samples();
  const double alpha = b->angle();
  // A degenerate bend (non-finite or non-positive angle, or more pieces than samples) would
  // overflow the piece count; it is left whole.
  if (!std::isfinite(alpha) || alpha <= 0 || samples.empty()) return {};
  // Keeps the angle of a piece below pi: an angle of 2 stays one piece, 4 gives floor(1.27) + 1 =
  // 2 pieces, and exactly pi gives two.
  const double pieces = std::floor(alpha / kPi) + 1;
  if (!(pieces <= static_cast<double>(samples.size()))) return {};
  const int n = static_cast<int>(pieces);
  const double l0 = samples.front().L();
  const double e = SpanL(samples) / n;
  EntityLine out;
  std::size_t next = 0;
  for (int k = 0; k < n; ++k) {
    const double end_l = l0 + (k + 1) * e;
    std::vector<Sample> piece;
    // The last piece takes all remaining samples, so rounding in end_l cannot drop the final ones.
    while (next < samples.size() && (k == n - 1 || samples[next].L() <= end_l)) {
      piece.push_back(samples[next++]);
    }
    if (piece.empty()) return {};
    double area_sum = 0, r_sum = 0;
    int areas = 0, radii = 0;
    for (const auto& s : piece) {
      if (!std::isnan(s.GetCrossSection().Radius) &&
          !std::isnan(s.GetCrossSection().RadiusFirstDerivative)) {
        area_sum += Area(2 * s.GetCrossSection().Radius);
        ++areas;
      }
      if (s.GetCurvature()) {
        r_sum += s.GetCurvature()->Radius;
        ++radii;
      }
    }
    const double d = 2 * std::sqrt((areas ? area_sum / areas : 0.0) / kPi);
    const double rm = radii ? r_sum / radii : 0.0;
    // Copied because the piece is moved into its component below, while the interpolation still
    // needs its last sample.
    const Sample last = piece.back();
    // R/D needs a nonzero diameter, and a zero mean radius means no curvature to bend along; such
    // a piece becomes a pipe.
    if (d != 0 && rm != 0) {
      out.push_back(std::make_shared<Bend>(alpha / n, rm / d, d, std::move(piece)));
    } else {
      out.push_back(std::make_shared<Pipe>(e, d, std::move(piece)));
    }
    if (k == n - 1) break;
    if (next >= samples.size()) return {};  // the samples ran out before the last piece
    const Sample& following = samples[next];
    const double span = following.L() - last.L();
    // Places the node at end_l between the neighbouring samples: for L of 1 and 3 and an end at
    // 1.5, t is 0.25. Equal positions would divide by zero, so the last sample's point is used.
    const double t = span == 0 ? 0.0 : (end_l - last.L()) / span;
    const Point3 p = vec::Add(last.Coord().Value,
                             vec::Scale(vec::Sub(following.Coord().Value, last.Coord().Value), t));
    out.push_back(std::make_shared<Node>(p));
  }
  return out;
}

bool IsShort(IEntity& entity, const Criterion& is_short) {
  auto nl = CalculateNormalisedLength(entity);
  if (!nl) return false;
  double x = *nl;
  // A gradual transition is judged at ten times its length: 0.5 diameters counts as 5.
  if (downcast<GradualTransition>(&entity)) x *= 10;
  return is_short(x);
}

// The normals carry the sense of turning, so two bends forming an S in one plane have opposite
// normals and do not pass the 60-degree limit.
bool AreBendsCoplanar(const std::vector<Sample>& a, const std::vector<Sample>& b) {
  return vec::AngleBetween(PlaneNormal(a), PlaneNormal(b)) < kPi / 3;
}

// Decided by the radii of the first and last sample. Equal radii, missing samples and other kinds
// all answer false.
bool IsReversed(IEntity& entity) {
  struct Reversed : EmptyVisitor {
    bool reversed = false;
    void Visit(GradualTransition& e) override {
      reversed = !e.samples().empty() &&
                 e.samples().front().GetCrossSection().Radius > e.samples().back().GetCrossSection().Radius;
    }
    void Visit(AbruptTransition& e) override {
      reversed = !e.samples().empty() &&
                 e.samples().front().GetCrossSection().Radius < e.samples().back().GetCrossSection().Radius;
    }
  } visitor;
  entity.Accept(visitor);
  return visitor.reversed;
}

}  // namespace cad_abstraction::yk
