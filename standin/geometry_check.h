// The stand-in core's geometry check over a model of swept parts: each part's solid and its
// openings (open ends of its flow passages, which lids close), the fluid volumes the parts
// enclose, reported through the check-geometry panel's interface as messages, items, groups of
// findings and a report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/host/check_geometry.h"

namespace sweep {
struct Graph;
}

namespace standin {

/// What the panel handed back, for the host's view and the tests.
struct GeometryCheckRecord {
  std::vector<std::wstring> plain, marked, selected;  ///< the last item states
  std::vector<std::wstring> texts;                    ///< the last selected cell texts
  int accepted = 0, stops = 0, leakRuns = 0, releases = 0;
};

class StandinGeometryCheck;

/// The check over the parts (their names are the items); lidded openings count as closed.
boost::shared_ptr<StandinGeometryCheck> MakeGeometryCheck(const std::vector<sweep::Graph>& parts);
/// The check's interface of a check object.
boost::shared_ptr<IZNQUICheckGeomResults> CheckInterface(const boost::shared_ptr<StandinGeometryCheck>& check);
/// The record of a check object.
const GeometryCheckRecord& CheckRecord(const StandinGeometryCheck& check);
/// Tells the panel that the tools may be used (the model is loaded).
void EnableCheckTools(StandinGeometryCheck& check);
/// A model of two parts: a manifold of three branches and a straight pipe.
std::vector<sweep::Graph> SampleCheckModel();

}  // namespace standin
