// The product core's leak tracking as the leak-tracking panel sees it: the host's selection of
// the panel, the search for paths of fluid between two picked faces, the paths it found (each
// shown in the host's view on request), the face numbers of a pick and the host's commands.
// The stand-in core implements it over the stand-in host's leak search (standin/leak_tracking).
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/host/equation_goal.h"  // HostSelection, HostEntity
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

namespace boost {
class any;
}

/// The paths of one search.
class IZNQLeakPaths : public virtual IZNQUnknown {
 public:
  virtual long GetPathCount(int& count) = 0;
  /// Shows the path of that index (from 0) in the host's view; bad_argument out of range.
  virtual long ShowPath(int index) = 0;
};

/// Runs the host's own commands by name.
class IZNQHostCommands : public virtual IZNQUnknown {
 public:
  virtual long ExecuteHostCommand(const char* command, boost::any* argument) = 0;
};

/// What hands the panel the host's selection.
class IZNQSelectionOwner : public virtual IZNQUnknown {
 public:
  virtual long GetSelectionManager(boost::shared_ptr<HostSelection>& manager) = 0;
};

class IZNQUILeakTracking : public virtual IZNQUnknown {
 public:
  virtual long GetSelectionOwner(boost::shared_ptr<IZNQSelectionOwner>& owner) = 0;
  /// The search between the picks of the two faces; blocks until it ends, while the calling
  /// thread goes on handling its messages. result: 0 found (paths filled), 1 no path, 2 stopped,
  /// 3 and 4 no fluid beside the first or second face, 5 faces not usable, 6 no solid.
  virtual long FindLeak(const boost::shared_ptr<HostEntity>& first, const boost::shared_ptr<HostEntity>& second,
                        int& result, boost::shared_ptr<IZNQLeakPaths>& paths) = 0;
  /// Asks a running search to end (it answers result 2); nothing when none runs.
  virtual long StopSearch() = 0;
  /// The face's numbers; empty when the entity is no usable face.
  virtual long GetFaceIds(const boost::shared_ptr<HostEntity>& entity, znq_shared_array<int>& ids) = 0;
  virtual long GetCommandHost(boost::shared_ptr<IZNQHostCommands>& host) = 0;
};
