// Topologies of joints and lines laid out by hand (through the conversion core's own line,
// joint and topology objects) and the networks built from them at a tolerance level.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "panels/cad_abstraction/sorted_joints.h"
#include "panels/cad_abstraction/tolerances.h"
#include "panels/cad_abstraction/topology.h"
#include "panels/network1d/network_building.h"
#include "panels/network1d/tests/sample_factory.h"

namespace network1d_test {

struct BuiltTopology {
  std::shared_ptr<cad_abstraction::topol::Topology> topology;
  std::vector<std::shared_ptr<cad_abstraction::topol::Line>> lines;
  std::vector<std::shared_ptr<cad_abstraction::topol::Joint>> joints;
};

/// Lines given by their samples; each line's ends become joints, ends at the same point
/// (within 1e-9) share one joint. Joints are made in order of first appearance.
inline BuiltTopology BuildTopology(const std::vector<std::vector<Sample>>& line_samples) {
  using namespace cad_abstraction::topol;
  BuiltTopology b;
  std::vector<Point3> joint_points;
  std::vector<std::vector<std::weak_ptr<Line>>> refs;
  std::vector<std::pair<int, int>> ends;
  auto joint_of = [&](const Point3& p) {
    for (std::size_t i = 0; i < joint_points.size(); ++i) {
      const auto& q = joint_points[i];
      if (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1e-9) return int(i);
    }
    joint_points.push_back(p);
    refs.emplace_back();
    return int(joint_points.size() - 1);
  };
  for (const auto& samples : line_samples) {
    b.lines.push_back(MakeLine(samples));
    const int a = joint_of(samples.front().Coord().Value);
    const int z = joint_of(samples.back().Coord().Value);
    refs[a].push_back(b.lines.back());
    refs[z].push_back(b.lines.back());
    ends.emplace_back(a, z);
  }
  for (auto& r : refs) b.joints.push_back(MakeJoint(r));
  for (std::size_t i = 0; i < b.lines.size(); ++i) {
    b.lines[i]->SetJoints({b.joints[ends[i].first], b.joints[ends[i].second]});
  }
  b.topology = MakeTopology(b.joints, b.lines);
  return b;
}

inline cad_abstraction::Tolerances LevelRow(int level) {
  cad_abstraction::ToleranceValues v;
  v.centre_drift = v.radius_variation = v.max_radius_over_diameter = v.area_difference =
      v.min_normalised_length = v.min_mitre_angle = v.cone_angle = level;
  return cad_abstraction::SelectTolerances(cad_abstraction::DefaultToleranceTable(), v);
}

/// The network of the lines at a level, ranked from the inlet point.
inline std::shared_ptr<cad_abstraction::yk::Entities> BuildNetwork(
    const std::vector<std::vector<Sample>>& lines, Point3 inlet, int level = 10) {
  auto b = BuildTopology(lines);
  auto sorted = cad_abstraction::topol::CreateTopolSortedJoints(b.topology, {inlet});
  return cad_abstraction::yk::CreateNetworkEntities(*b.topology, LevelRow(level), *sorted);
}

/// Samples from a to b, n intervals, radius r (L from l0).
inline std::vector<Sample> Segment(Point3 a, Point3 b, int n, double r, double l0 = 0) {
  Point3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return StraightRun(l0, len, n, a, {d[0] / len, d[1] / len, d[2] / len}, r);
}

/// Kinds of a line's entities as letters: N node, P pipe, B bend, M mitre, A abrupt, G gradual.
inline std::string Kinds(const cad_abstraction::yk::EntityLine& line) {
  namespace yk = cad_abstraction::yk;
  std::string s;
  for (const auto& e : line) {
    s += yk::downcast<yk::Node>(e) ? 'N'
         : yk::downcast<yk::Pipe>(e) ? 'P'
         : yk::downcast<yk::Bend>(e) ? 'B'
         : yk::downcast<yk::Mitre>(e) ? 'M'
         : yk::downcast<yk::AbruptTransition>(e) ? 'A'
         : yk::downcast<yk::GradualTransition>(e) ? 'G'
                                                  : '?';
  }
  return s;
}

}  // namespace network1d_test
