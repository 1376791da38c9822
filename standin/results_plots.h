// The stand-in product core's results objects for the results panels, over a solved project's
// "panel_results.json": the context object with its exporters (tables and series in the user's
// units), and one host object per results panel (point and surface parameters, goals, XY plot,
// particle study, tracer study) with the controllers that fill the panels' grids and charts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "platform/host/results_plots.h"
#include "standin/solver/panel_results.h"

namespace standin {

/// The context object of a solved project: answers the point, goal, surface, XY and particle
/// exporters. Empty with `error` set when the folder has no readable panel results.
boost::shared_ptr<IZNQUnknown> OpenResultsContext(const std::filesystem::path& folder, std::string& error);
/// The same over results already read.
boost::shared_ptr<IZNQUnknown> MakeResultsContext(PanelResults results);

/// The host objects of the results panels, by the interface they answer.
enum class ResultsPanel { kPointParameters, kSurfaceParameters, kGoals, kXYPlot, kParticleStudy, kTracerStudy };
boost::shared_ptr<IZNQUnknown> MakeResultsHostObject(ResultsPanel panel);

/// The surface plot's host object with its options (callouts offered or not) and parameter kind.
boost::shared_ptr<IZNQUnknown> MakeSurfacePlot(bool calloutsEnabled, int parametersKind);

}  // namespace standin
