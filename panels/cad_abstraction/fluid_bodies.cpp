// Fluid bodies: extracted by the geometry utilities over the kernel's modeller, filtered by
// volume, and their faces sorted into planar openings and the rest.
#include "panels/cad_abstraction/fluid_bodies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "panels/cad_abstraction/errors.h"
#include "standin/kernel/vrx.h"
#include "standin/skeleton/znq_geometry.h"

namespace cad_abstraction {

namespace {

// Turns model bodies into fluid bodies and sorts their faces. Create runs extraction and finishing
// through the geometry utilities, then passes the finished bodies to FilterByVolume, which
// measures each with BodyVolume and drops those small against the largest. ClassifyFaces, Remove
// and Get work on the kept list, so they have something to work on only after a successful Create.
// Positions in that list are the indices callers use.
constexpr int kPlaneSurface = 4001;

/// QVD_CAD2YK_FLUID_VOL_TOLERANCE, 0.01 when unset; a text that is no finite number, and a
/// negative number, count as 0.
double VolumeTolerance() {
  const char* text = std::getenv("QVD_CAD2YK_FLUID_VOL_TOLERANCE");
  if (!text) return 0.01;
  // strtod reads the leading number and ignores what follows it; a text without one gives 0, which
  // lets every body with a positive volume through the filter.
  const double t = std::strtod(text, nullptr);
  return std::isfinite(t) && t > 0 ? t : 0.0;
}

// The common base comes through FluidBodies (naming it again would make it ambiguous).
class FluidBodiesImpl final : public FluidBodies {
 public:
  const TopolBodyArray& Bodies() const override { return bodies_; }

  unsigned Create(const TopolBodyArray& modelBodies, const boost::function<bool(int)>& progress) override {
    // Emptied before anything can fail, so each early return leaves no bodies from an earlier run,
    // in line with the returned 0.
    bodies_ = TopolBodyArray();
    if (modelBodies.empty()) return 0;
    boost::shared_ptr<IZNQTopolModeler> modeler;
    VRXTopolImpl::CreateModeler(modeler);
    if (!modeler) return 0;
    const boost::shared_ptr<IZNQTopolUtils> utils = ZNQ_Geometry::CreateTopolUtils();
    if (!utils) return 0;
    TopolBodyArray walls, auxiliary, volumes;
    int passes = 3;
    const long extracted = utils->ExtractFluidVolumes(modeler, modelBodies, walls, 1, 0, progress, [] { return true; },
                                                      auxiliary, &passes, volumes);
    if (extracted != 0 || volumes.empty()) return 0;
    TopolBodyArray finished;
    // A failed finishing step leaves the list empty, and the count below is then 0.
    if (utils->FinishFluidVolumes(volumes, 1, 0, auxiliary, finished) == 0) bodies_ = FilterByVolume(finished);
    return static_cast<unsigned>(bodies_.size());
  }

  bool IsEmpty() const override { return bodies_.empty(); }
  unsigned Count() const override { return static_cast<unsigned>(bodies_.size()); }

  ClassifiedFaces ClassifyFaces(const FaceDescriber& describer) const override {
    ClassifiedFaces result;
    // One result entry is added per body, even for an empty pointer or a body without faces, so
    // entry i belongs to Get(i).
    for (const auto& body : bodies_) {
      std::vector<cad_to_ode::face> planar, other;
      znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
      if (body) body->GetFaces(faces);
      for (const auto& face : faces) {
        cad_to_ode::face record = describer(face);
        boost::shared_ptr<IZNQTopolSurface> surface;
        int type = 0;
        // Stays zero when there is no face or the normal is not written, which sends the face to
        // the other faces below.
        double normal[3] = {0, 0, 0};
        if (face) {
          face->GetSurface(surface);
          if (surface) surface->GetType(type);
          face->GetNormal(normal);
        }
        const bool isPlanar = surface && type == kPlaneSurface && (normal[0] != 0 || normal[1] != 0 || normal[2] != 0);
        (isPlanar ? planar : other).push_back(std::move(record));
      }
      if (!planar.empty()) {
        double largest = planar.front().area;
        for (const auto& f : planar) largest = std::max(largest, f.area);
        std::vector<cad_to_ode::face> kept;
        // The limit is relative to the largest planar face of the same body: areas 2, 0.5 and 0.01
        // give a limit of 0.02, so the last is dropped. Dropped faces appear in neither list; they
        // do not move to `other`. The comparison is strict, so if all planar areas are 0 none is
        // kept.
        for (auto& f : planar)
          if (f.area > 0.01 * largest) kept.push_back(std::move(f));
        planar = std::move(kept);
      }
      result.emplace_back(std::move(planar), std::move(other));
    }
    return result;
  }

  void Remove(unsigned index) override {
    if (index >= bodies_.size()) return;
    TopolBodyArray rest;
    // Later bodies move down by one, so a caller removing several should go from the highest index
    // to the lowest.
    for (std::size_t i = 0; i < bodies_.size(); ++i)
      if (i != index) rest.push_back(bodies_[i]);
    bodies_ = rest;
  }

  boost::shared_ptr<IZNQTopolBody> Get(unsigned index) const override {
    return index < bodies_.size() ? bodies_[index] : nullptr;
  }

 private:
  TopolBodyArray bodies_;
};

}  // namespace

double BodyVolume(const boost::shared_ptr<IZNQTopolBody>& body) {
  if (!body) return 0;
  double density = 1.0;
  double props[12];
  // A failed query writes nothing: its volume is 0, never what the array held before.
  if (body->GetMassProperties(density, props) != 0) return 0;
  // A non-finite volume counts as 0 too; otherwise one bad body could make the largest volume, and
  // with it the threshold, unusable.
  return std::isfinite(props[3]) ? props[3] : 0;
}

TopolBodyArray FilterByVolume(const TopolBodyArray& bodies) {
  // Bodies in the order they were made (the given order), each once.
  std::vector<std::pair<boost::shared_ptr<IZNQTopolBody>, double>> measured;
  double largest = -std::numeric_limits<double>::infinity();
  for (const auto& body : bodies) {
    const double volume = BodyVolume(body);
    znqlog(0) << "volume" << "=" << volume;
    // Two pointers are the same body when neither orders before the other by owner, that is, when
    // they share ownership.
    auto same = std::find_if(measured.begin(), measured.end(), [&](const auto& m) {
      return !m.first.owner_before(body) && !body.owner_before(m.first);
    });
    if (same != measured.end()) same->second = volume;
    else measured.emplace_back(body, volume);
    largest = std::max(largest, volume);
  }
  TopolBodyArray kept;
  // Volumes are finite, so this holds only for an empty input.
  if (largest == -std::numeric_limits<double>::infinity()) return kept;
  const double threshold = VolumeTolerance() * largest;
  for (const auto& [body, volume] : measured)
    if (volume > threshold) kept.push_back(body);
  return kept;
}

std::unique_ptr<FluidBodies> CreateFluidBodies() { return std::make_unique<FluidBodiesImpl>(); }

}  // namespace cad_abstraction
