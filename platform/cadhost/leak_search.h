// The leak search over a body of the stand-in host: whether fluid can flow from the side of one
// face to the side of another through the space the solid leaves free, and by which paths. The
// space around the body is cut into cubic cells; a cell whose centre lies inside the solid is
// wall, every other cell is fluid, and a path is a chain of fluid cells joined face to face.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/cadhost/cadhost.h"

namespace cadhost {

/// How a search ended; the codes are the ones the leak-tracking panel maps to its texts.
enum LeakOutcome : int {
  kLeakFound = 0,       ///< at least one path joins the faces
  kLeakNone = 1,        ///< the fluid at the two faces is not connected
  kLeakStopped = 2,     ///< the search was asked to stop
  kLeakFirstDry = 3,    ///< no fluid cell borders the first face
  kLeakSecondDry = 4,   ///< no fluid cell borders the second face
  kLeakBadFaces = 5,    ///< a face is missing or not a face of the body
  kLeakNoSolid = 6,     ///< the body holds no solid
};

/// One path: points from the first face to the second.
struct CADHOST_API LeakPath {
  std::vector<std::array<double, 3>> points;
  double Length() const;
};

struct LeakSearchOptions {
  int cellsAlongLongestSide = 64;  ///< the grid's resolution
  int maxPaths = 3;                ///< distinct paths looked for
  int separation = 4;              ///< cells kept clear around a found path for the next one
};

struct LeakSearchResult {
  int outcome = kLeakBadFaces;
  std::vector<LeakPath> paths;  ///< shortest first
  double cellSize = 0;
};

/// A search prepared on the caller's thread (it copies the geometry it needs, so that Run may go
/// on another thread while the host keeps working).
class CADHOST_API LeakSearch {
 public:
  /// Both faces must be faces of the body; otherwise Run answers kLeakBadFaces at once.
  LeakSearch(IBody2* body, IFace2* first, IFace2* second, LeakSearchOptions options = {});
  ~LeakSearch();
  LeakSearch(const LeakSearch&) = delete;
  LeakSearch& operator=(const LeakSearch&) = delete;
  /// Runs the search; `stop` is read between rows of cells and between paths.
  LeakSearchResult Run(const std::atomic<bool>& stop);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The number of a face within its body (from 1); 0 for a null or foreign face.
CADHOST_API int FaceNumberOf(IFace2* face);

}  // namespace cadhost
