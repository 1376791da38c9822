// What a host keeps to show one results panel of the solved heatsink: the host object of the
// panel's kind, the context object, the view service with its units, points manipulator, view
// and button bar, the auxiliary view with its marker sets, and the exporters of the save panels.
// The host script and the snapshot scenarios open the panels with it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panels/host/tabrix.h"
#include "panels/results/heatsink_results.h"
#include "platform/host/scripted_results.h"
#include "platform/host/scripted_services.h"

namespace results_panel {

struct ResultsSession {
  host::ScriptedServices services = host::MakeScriptedServices();
  boost::shared_ptr<host::ScriptedPointsManipulator> manipulator;
  boost::shared_ptr<host::ScriptedAuxiliaryView> auxiliary;
  boost::shared_ptr<host::ScriptedHostView> view;
  boost::shared_ptr<host::ScriptedButtonBar> bar;
  boost::shared_ptr<IZNQUnknown> hostObject;
  boost::shared_ptr<IZNQUnknown> exposed;  ///< what the panel handed back
  boost::shared_ptr<IZNQUnknown> contextResults;  ///< the context object: the results' exporters
  std::vector<standin::FeedEvent> feed;
  ITabrixCtrl::InitializeData Record() const;
  /// What the user does first once the panel shows: points chosen in the 3D view, a trajectory
  /// chosen, the calculation's feed heard, a picture saved.
  void AfterOpen();
  std::string kind;
  std::wstring plotPicture;  ///< the save-plot panel's picture
  /// What a kind keeps besides (the equation goal's project and selection).
  std::shared_ptr<void> keep;
};

/// The kinds: "points", "surfaces", "goals", "xy", "particles", "tracer", "save-image",
/// "save-plot", "equation-goal", "check-geometry", "user-params". Pictures of the save panels go to `pictures`. Empty with `error` for an unknown kind.
std::shared_ptr<ResultsSession> MakeResultsSession(const std::string& kind, const SolvedHeatsink& solved,
                                                   const std::filesystem::path& pictures, std::string& error);
/// The kinds, in the order above.
std::vector<std::string> ResultsSessionKinds();

}  // namespace results_panel
