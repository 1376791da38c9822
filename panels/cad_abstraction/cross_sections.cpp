// Cross-section corrections near line ends and sharp corners, and the topology check.
#include "panels/cad_abstraction/cross_sections.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/vec3.h"

namespace cad_abstraction {
namespace {

// Evens out the cross sections of line samples near line ends and corners, and checks that joints
// and lines belong together. Each corrected run takes a threshold from its own mean diameter, and
// samples within that distance of a corrected end copy the cross section of the nearest sample
// beyond it. The samples are overwritten in place, so corners are found before the first piece
// changes.
constexpr double kCornerPi = 3.141592653589793;

// 1.5 x the mean diameter of the window [from, to) of a diameter list.
double ThresholdOf(const std::vector<std::pair<double, double>>& diameters, std::size_t from,
                   std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += diameters[i].second;
  // The window must hold at least one diameter, or this divides zero by zero; the callers skip end
  // samples only when others remain.
  return 1.5 * (sum / static_cast<double>(to - from));
}

// Corrects the run [first, last] (inclusive) with the window given relative to the run.
void CorrectPiece(std::vector<Sample>& samples, std::size_t first, std::size_t last,
                  std::size_t windowSkipFront, std::size_t windowSkipBack, int sides) {
  const auto diameters = SampleDiameters(samples, first, last + 1);
  const std::size_t n = diameters.size();
  // Skipped end samples stay out of the mean but are still corrected: with five samples and one
  // skipped at each end, samples 1 to 3 set the threshold.
  const double threshold = ThresholdOf(diameters, windowSkipFront, n - windowSkipBack);
  CorrectCrossSections(samples, first, last + 1, diameters, sides, threshold);
}

}  // namespace

std::vector<std::pair<double, double>> SampleDiameters(const std::vector<Sample>& samples, std::size_t first,
                                                       std::size_t last) {
  std::vector<std::pair<double, double>> diameters;
  // An inverted range would wrap around in the unsigned subtraction.
  diameters.reserve(last > first ? last - first : 0);
  for (std::size_t i = first; i < last; ++i)
    diameters.emplace_back(samples[i].L(), 2 * samples[i].GetCrossSection().Radius);
  return diameters;
}

bool IsCorner(const Sample& a, const Sample& b) {
  const Point3& ta = a.Coord().FirstDer;
  const Point3& tb = b.Coord().FirstDer;
  const double na = vec::Norm(ta);
  const double nb = vec::Norm(tb);
  const double cosine = std::clamp(vec::Dot(ta, tb) / (na * nb), -1.0, 1.0);
  double theta = std::acos(cosine);
  // Folds the angle into 0 to 90 degrees, so tangents 170 degrees apart count as 10 and fall below
  // the 15 degree limit.
  if (theta > kCornerPi / 2) theta = kCornerPi - theta;
  if (theta < kCornerPi / 12) return false;
  const double ra = a.GetCrossSection().Radius;
  const double rb = b.GetCrossSection().Radius;
  const double areaA = kCornerPi * (2 * ra) * (2 * ra) / 4;
  const double areaB = kCornerPi * (2 * rb) * (2 * rb) / 4;
  // This gives back the smaller radius: for radii 2 and 3 the samples may lie at most 0.4 apart
  // along the line.
  const double r = std::sqrt(std::min(areaA, areaB) / kCornerPi);
  return !(std::fabs(b.L() - a.L()) > 0.1 * 2 * r);
}

std::vector<std::size_t> FindCornerSamples(const std::vector<Sample>& samples, std::size_t first,
                                           std::size_t last) {
  std::vector<std::size_t> corners;
  // The index kept is the last sample before the bend; the next piece starts one later.
  for (std::size_t i = first; i + 1 < last; ++i)
    if (IsCorner(samples[i], samples[i + 1])) corners.push_back(i);
  return corners;
}

void CorrectCrossSections(std::vector<Sample>& samples, std::size_t first, std::size_t last,
                          const std::vector<std::pair<double, double>>& diameters, int sides,
                          double threshold) {
  if (sides == kNoSide || last <= first || diameters.empty()) return;
  const double startL = samples[first].L();
  const double endL = samples[last - 1].L();
  std::size_t front = first;
  if (sides & kFront) {
    std::size_t k = first;
    while (k < last && !(samples[k].L() - startL > threshold)) ++k;
    // No sample lies beyond the threshold, so the run is too short and stays unchanged, its other
    // end included.
    if (k == last) return;
    front = k;
  }
  std::size_t back = last - 1;
  if (sides & kBack) {
    std::size_t k = last;
    while (k > first && !(endL - samples[k - 1].L() > threshold)) --k;
    if (k == first) return;
    back = k - 1;
  }
  // The two end zones overlap, leaving no sample between them to copy from.
  if (back < front) return;
  const CrossSection frontSection = samples[front].GetCrossSection();
  const CrossSection backSection = samples[back].GetCrossSection();
  // With L from 0 to 5 in steps of 1 and threshold 1.5, front is 2 and back is 3: samples 0 and 1
  // copy sample 2, samples 4 and 5 copy sample 3.
  for (std::size_t i = first; i < front; ++i) samples[i].SetCrossSection(frontSection);
  for (std::size_t i = back + 1; i < last; ++i) samples[i].SetCrossSection(backSection);
}

void CorrectLineEndCrossSections(const std::shared_ptr<topol::Line>& line) {
  std::vector<Sample>& samples = line->Samples();
  if (samples.empty()) return;
  const std::size_t n = samples.size();
  const std::size_t skip = n <= 2 ? 0 : 1;
  CorrectPiece(samples, 0, n - 1, skip, skip, kBothSides);
}

void CorrectCornerCrossSections(const std::shared_ptr<topol::Line>& line) {
  std::vector<Sample>& samples = line->Samples();
  const std::vector<std::size_t> corners = FindCornerSamples(samples, 0, samples.size());
  if (corners.empty()) return;
  const std::size_t n = samples.size();
  {
    const std::size_t last = corners.front();
    const std::size_t count = last + 1;
    CorrectPiece(samples, 0, last, 0, count >= 2 ? 1 : 0, kBack);
  }
  // Corners 3 and 6 in ten samples give the pieces 0 to 3, 4 to 6 and 7 to 9; the outer two are
  // corrected only at their corner side.
  for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
    const std::size_t first = corners[k] + 1;
    const std::size_t last = corners[k + 1];
    const std::size_t skip = last - first + 1 >= 3 ? 1 : 0;
    CorrectPiece(samples, first, last, skip, skip, kBothSides);
  }
  const std::size_t first = corners.back() + 1;
  if (first < n) CorrectPiece(samples, first, n - 1, n - first >= 2 ? 1 : 0, 0, kFront);
}

void CheckTopology(const std::vector<std::shared_ptr<topol::Line>>& lines,
                   const std::vector<std::shared_ptr<topol::Joint>>& joints, const CancelCheck& cancel) {
  std::unordered_set<const topol::Line*> members;
  for (const auto& line : lines) members.insert(line.get());
  for (const auto& joint : joints) {
    // Cancelling returns normally, so a return without an exception does not prove the topology
    // valid.
    if (cancel && cancel()) return;
    for (const auto& ref : joint->GetLines()) {
      const auto line = ref.lock();
      // Lines are matched by identity: an expired reference or an equal line outside the list is
      // rejected.
      if (!line || !members.count(line.get())) throw invalid_topology();
    }
  }
  for (const auto& line : lines) {
    if (cancel && cancel()) return;
    if (line->Samples().size() < 2) throw invalid_topology();
  }
}

}  // namespace cad_abstraction
