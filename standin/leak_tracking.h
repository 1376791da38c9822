// The stand-in core's leak tracking over a part of the stand-in CAD host: the panel's host
// selection of the part's faces, the search for leak paths between two picked faces (run on a
// worker while the calling thread keeps handling its messages), the paths drawn in the host's
// view, and the host commands the panel runs by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/cadhost/host_api.h"
#include "platform/cadhost/leak_tracking.h"

namespace standin {

/// What the panel asked of the core, for the tests and the host's scripts.
struct LeakTrackingRecord {
  int searches = 0;          ///< FindLeak calls that ran a search
  int refusedSearches = 0;   ///< FindLeak calls made while a search ran (refused)
  int stops = 0;             ///< StopSearch calls
  int lastResult = -1;       ///< the last search's result code
  int lastPathCount = 0;     ///< and the number of paths it found
  std::vector<int> shown;    ///< ShowPath indices, in order (also the refused ones)
  std::vector<std::string> commands;   ///< host commands with their argument ("CheckGeometry false")
  std::vector<std::string> selection;  ///< the selection's calls ("Filter CLeakTrackingFrame 2", "Select 1")
};

/// The faces of the sample part the tests name.
enum class SampleFace { kCavityFloor, kCavityRoof, kOuterBottom, kOuterTop };

class StandinLeakTracking;

struct LeakTrackingSetup {
  boost::shared_ptr<IZNQUnknown> hostObject;  ///< answers IZNQUILeakTracking
  boost::shared_ptr<StandinLeakTracking> core;
  /// The part's faces as picks of the view (type 2), in the body's face order.
  std::vector<boost::shared_ptr<HostEntity>> faces;

  /// The user picks the entity in the view (the selection's change event follows).
  void Pick(const boost::shared_ptr<HostEntity>& entity) const;
  /// The face of the sample part.
  boost::shared_ptr<HostEntity> Face(SampleFace which) const;
  /// The first face whose box lies within {x0, y0, z0, x1, y1, z1}; empty when none does.
  boost::shared_ptr<HostEntity> FaceWithin(const double (&bounds)[6]) const;
  /// Runs once on the thread that called FindLeak, while the next search is running: the search
  /// waits for it to return before it may end.
  void DuringNextSearch(std::function<void()> action) const;
  const LeakTrackingRecord& Record() const;
  /// The part's body in the host (no reference added: the setup keeps it).
  cadhost::IBody2* Part() const;
};

/// A box-shaped housing with a closed cavity, drilled through its side wall and roof (two leaks).
std::string SampleLeakRecipe();
/// The sealed housing: no leak.
std::string SealedLeakRecipe();
/// The sealed housing with a slit 0.4 mm wide cut into its floor from below, centred on y = 0 and
/// 20 mm long in x: too narrow for the search's grid, so its sides border no fluid.
std::string SlitLeakRecipe();

/// The core over a part built from the recipe (see cadhost::BuildPart), named "Housing" of part
/// "Enclosure"; without a selection the core hands the panel no selection manager. Empty, with
/// `error`, when the recipe cannot be built.
std::unique_ptr<LeakTrackingSetup> MakeLeakTrackingSetup(const std::string& recipe, std::string& error,
                                                         bool withSelection = true);

}  // namespace standin
