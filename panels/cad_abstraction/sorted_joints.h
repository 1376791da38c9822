// Joints ranked by the number of lines between them and the nearest inlet face, so the network
// is written from the inlet downstream.
#pragma once

#include <memory>
#include <vector>

#include "panels/cad_abstraction/raii.h"
#include "panels/cad_abstraction/sample.h"
#include "panels/cad_abstraction/topology.h"

namespace cad_abstraction::topol {

class TopolSortedJoints {
 public:
  virtual ~TopolSortedJoints() = default;
  /// True when both joints are ranked and the second is nearer the inlet than the first.
  virtual bool IsReversed(const std::shared_ptr<Line>& line) const = 0;
  /// Strict weak order: the line whose nearer joint is nearer the inlet comes first.
  virtual bool Less(const std::shared_ptr<Line>& a, const std::shared_ptr<Line>& b) const = 0;
  /// The rank of a joint; -1 when no inlet reaches it.
  virtual int Rank(const std::shared_ptr<Joint>& joint) const = 0;
};

/// Ranks the joints breadth-first from the free end nearest each inlet centre.
std::shared_ptr<TopolSortedJoints> CreateTopolSortedJoints(const std::shared_ptr<Topology>& topology,
                                                           const std::vector<Point3>& inletCentres);

}  // namespace cad_abstraction::topol
