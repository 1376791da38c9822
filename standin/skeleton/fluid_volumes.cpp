// The geometry utilities' fluid volumes. A wall body built from a sweep graph encloses the
// graph's ducts: its cavity is swept again from the graph with planar caps at the open ends.
// Cavities of different walls whose open ends meet (same place, facing each other, same size)
// are one flow path, swept as one from the joined graphs.
#include <boost/enable_shared_from_this.hpp>

#include <cmath>
#include <numeric>

#include "standin/kernel/vrx.h"
#include "standin/skeleton/face_ids.h"
#include "standin/skeleton/sweep_model.h"
#include "standin/skeleton/znq_geometry.h"

namespace {

using BodyList = IZNQTopolUtils::BodyList;

/// Whether two open ends of different graphs meet.
bool Meet(const sweep::Graph& a, const sweep::OpenEnd& ea, const sweep::Graph& b, const sweep::OpenEnd& eb) {
  const sweep::Point& pa = a.vertices[ea.vertex];
  const sweep::Point& pb = b.vertices[eb.vertex];
  const double size = std::max(ea.radius, eb.radius);
  const double gap = std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                               (pa[2] - pb[2]) * (pa[2] - pb[2]));
  const double facing = ea.outward[0] * eb.outward[0] + ea.outward[1] * eb.outward[1] + ea.outward[2] * eb.outward[2];
  // Place and radius are compared relative to the larger radius: at radius 0.01 the gap may be
  // 1e-8. The facing test needs unit outward vectors, since only then is their product -1 when
  // they are exactly opposed.
  return gap <= 1e-6 * size && facing < -1 + 1e-9 && std::abs(ea.radius - eb.radius) <= 1e-6 * size;
}

// Keeps no state between calls; what one step finds reaches the next through the caller's lists.
// An object must be owned by a shared_ptr, as the factory below makes it, or shared_from_this
// fails.
class TopolUtils final : public IZNQTopolUtils, public boost::enable_shared_from_this<TopolUtils> {
 public:
  long QueryInterface(boost::any& request) override {
    // The request carries a pointer to the caller's own shared_ptr, which is filled in place. Any
    // other type, or a null pointer, answers 2.
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolUtils>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    return 2;
  }

  // Turns each wall body into the cavity it encloses, by way of the sweep graph kept with its
  // kernel body. Bodies that cannot be wrapped or have no graph are passed over without an error.
  // Returns 11 for unusable arguments and 3 when stopped or when no volume was found.
  long ExtractFluidVolumes(const boost::shared_ptr<IZNQTopolModeler>& modeler, const BodyList& bodies, BodyList& walls,
                           int, int, const boost::function<bool(int)>& progress, const boost::function<bool()>& keepGoing,
                           BodyList& auxiliary, int* passes, BodyList& volumes) override {
    walls.clear();
    auxiliary.clear();
    volumes.clear();
    // A null `passes` is accepted; only a given count below 1 is refused.
    if (!modeler || (passes && *passes < 1)) return 11;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      // Stopping here leaves the lists with what the earlier bodies gave, so on 3 they need not be
      // empty.
      if (keepGoing && !keepGoing()) return 3;
      // Progress is reported before each body: three bodies give 0, 33 and 66, and 100 follows
      // after the loop.
      if (progress && !progress(static_cast<int>(100 * i / bodies.size()))) return 3;
      if (!bodies[i]) continue;
      boost::any host;
      bodies[i]->GetHostObject(host);
      boost::shared_ptr<IZNQTopolBody> kernel;
      if (modeler->WrapBody(host, kernel) != 0 || !kernel) continue;
      const auto body = VRXTopolImpl::BodyOf(kernel);
      sweep::Attachment::Role role = sweep::Attachment::Wall;
      const auto graph = body ? sweep::GraphOf(*body, &role) : nullptr;
      if (!graph) continue;
      // A fluid body adds to `volumes` only, so that list can be longer than `walls` and
      // `auxiliary`, and equal indices need not mean the same body.
      if (role == sweep::Attachment::Fluid) {  // already a fluid volume
        volumes.push_back(kernel);
        continue;
      }
      const auto fluid = sweep::MakeFluidBody(*graph);
      if (!fluid) continue;
      // The caps and the bore take the identifiers of the wall faces they lie against.
      sweep::CarryFaceIds(sweep::IdentifiedFaces(bodies[i]), *fluid);
      const auto cavity = VRXTopolImpl::WrapBody(fluid);
      walls.push_back(bodies[i]);
      auxiliary.push_back(kernel);
      volumes.push_back(cavity);
    }
    if (progress) progress(100);
    return volumes.empty() ? 3 : 0;
  }

  // Joins cavities that meet into single flow paths. The volumes are grouped by union-find over
  // their open ends, then each group becomes one fluid, in the order of the groups' first members.
  long FinishFluidVolumes(const BodyList& volumes, int, int, const BodyList&, BodyList& fluids) override {
    fluids.clear();
    if (volumes.empty()) return 3;
    std::vector<std::shared_ptr<const sweep::Graph>> graphs(volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i)
      if (const auto body = VRXTopolImpl::BodyOf(volumes[i])) graphs[i] = sweep::GraphOf(*body);
    // Groups of cavities whose open ends meet, each named by its first member.
    std::vector<std::size_t> group(volumes.size());
    std::iota(group.begin(), group.end(), 0);
    // Finds the group's first member and shortens the chain on the way, so later lookups take
    // fewer steps.
    auto root = [&](std::size_t i) {
      while (group[i] != i) i = group[i] = group[group[i]];
      return i;
    };
    for (std::size_t i = 0; i < graphs.size(); ++i)
      for (std::size_t j = i + 1; j < graphs.size(); ++j) {
        // Pairs already in one group are skipped, since another meeting would change nothing.
        // Groups grow through chains: if 0 meets 1 and 1 meets 2, all three end under root 0 even
        // when 0 and 2 never touch.
        if (!graphs[i] || !graphs[j] || root(i) == root(j)) continue;
        bool meet = false;
        for (const auto& ei : sweep::OpenEnds(*graphs[i]))
          for (const auto& ej : sweep::OpenEnds(*graphs[j])) meet = meet || Meet(*graphs[i], ei, *graphs[j], ej);
        if (meet) {
          const std::size_t a = root(i), b = root(j);
          // The smaller root always wins: joining roots 1 and 3 sets group[3] to 1. The loops
          // below depend on this, as they take a root as the first index of its group and look for
          // members only from there on.
          group[std::max(a, b)] = std::min(a, b);
        }
      }
    for (std::size_t i = 0; i < volumes.size(); ++i) {
      if (root(i) != i) continue;
      std::vector<sweep::Graph> members;
      for (std::size_t j = i; j < volumes.size(); ++j)
        if (root(j) == i && graphs[j]) members.push_back(*graphs[j]);
      // A volume that meets no other, or has no graph, is passed on as it is, without a new sweep.
      if (members.size() < 2) {
        fluids.push_back(volumes[i]);
        continue;
      }
      double size = 0;
      for (const auto& g : members)
        for (const auto& end : sweep::OpenEnds(g)) size = std::max(size, end.radius);
      // The size is the largest end radius in the group, so this tolerance is at least as wide as
      // the one any pair passed in Meet.
      const auto joined = sweep::MakeFluidBody(sweep::Join(members, 1e-6 * size));
      // One group that cannot be swept fails the whole call, though `fluids` may already hold
      // earlier groups.
      if (!joined) return 3;
      std::vector<sweep::IdentifiedFace> sources;
      for (std::size_t j = i; j < volumes.size(); ++j)
        if (root(j) == i)
          if (const auto body = VRXTopolImpl::BodyOf(volumes[j])) {
            auto more = sweep::IdentifiedFaces(*body);
            sources.insert(sources.end(), more.begin(), more.end());
          }
      // The joined body is newly swept, so the identifiers that the single cavities carry are
      // brought over to it.
      sweep::CarryFaceIds(sources, *joined);
      fluids.push_back(VRXTopolImpl::WrapBody(joined));
    }
    return 0;
  }

  long GetFacePoint(const boost::shared_ptr<IZNQTopolFace>& face, double point[3]) override {
    if (!face) return 11;
    bool found = false;
    double centre[3];
    // The caller's point is written only after a centre was found; on failure it keeps its old
    // values.
    if (face->GetCentreOfMass(centre, found) != 0 || !found) return 3;
    point[0] = centre[0], point[1] = centre[1], point[2] = centre[2];
    return 0;
  }
};

}  // namespace

namespace ZNQ_Geometry {
boost::shared_ptr<IZNQTopolUtils> CreateTopolUtils() { return boost::shared_ptr<IZNQTopolUtils>(new TopolUtils); }
}  // namespace ZNQ_Geometry

namespace sweep {

// Runs the same two steps on freshly built walls: extraction first, then joining, which needs the
// extracted volumes. Both results start at zero and stay so when either step fails.
void FlowPaths(const std::vector<Graph>& parts, int& paths, double& volume) {
  paths = 0;
  volume = 0;
  boost::shared_ptr<IZNQTopolModeler> modeler;
  VRXTopolImpl::CreateModeler(modeler);
  BodyList walls;
  for (cadhost::IBody2* host : AddModelToHost(parts, L"flow")) {
    if (!host) continue;
    boost::shared_ptr<IZNQTopolBody> body;
    modeler->WrapBody(boost::any(host), body);
    host->Release();
    walls.push_back(body);
  }
  auto utils = ZNQ_Geometry::CreateTopolUtils();
  BodyList first, auxiliary, volumes, fluids;
  int passes = 1;
  if (utils->ExtractFluidVolumes(modeler, walls, first, 1, 0, {}, {}, auxiliary, &passes, volumes) != 0 ||
      utils->FinishFluidVolumes(volumes, 1, 0, auxiliary, fluids) != 0)
    return;
  paths = static_cast<int>(fluids.size());
  for (const auto& f : fluids) {
    double density = 1, props[12];
    // A fluid whose properties cannot be read adds no volume but is still counted in `paths`.
    if (f->GetMassProperties(density, props) == 0) volume += props[3];
  }
}

}  // namespace sweep
