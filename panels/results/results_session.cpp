#include "panels/results/results_session.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "panels/results/tracer_monitor.h"
#include "panels/results/user_params_panel/standin_manager.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/gdi/gdi.h"
#include "platform/host/product_views.h"
#include "platform/units/units_converter.h"
#include "standin/equation_goals.h"
#include "standin/geometry_check.h"
#include "standin/skeleton/sweep_graph.h"
#include "standin/product_functions.h"
#include "standin/results_plots.h"
#include "standin/scene_export.h"
#include "standin/user_parameters.h"

namespace results_panel {

std::vector<std::string> ResultsSessionKinds() {
  return {"points", "surfaces", "goals", "xy", "particles", "tracer", "save-image", "save-plot", "equation-goal", "check-geometry",
          "user-params"};
}

ITabrixCtrl::InitializeData ResultsSession::Record() const {
  ITabrixCtrl::InitializeData data;
  data.hostObject = hostObject;
  data.contextObject = contextResults;
  data.viewService = services.view_service;
  data.auxiliaryObject = auxiliary;
  return data;
}

std::shared_ptr<ResultsSession> MakeResultsSession(const std::string& kind, const SolvedHeatsink& solved,
                                                   const std::filesystem::path& pictures, std::string& error) {
  auto s = std::make_shared<ResultsSession>();
  s->kind = kind;
  s->feed = solved.feed;
  s->manipulator = boost::make_shared<host::ScriptedPointsManipulator>();
  s->auxiliary = boost::make_shared<host::ScriptedAuxiliaryView>();
  s->view = boost::make_shared<host::ScriptedHostView>();
  s->bar = boost::make_shared<host::ScriptedButtonBar>();
  auto& vs = *s->services.view_service;
  vs.manipulator = s->manipulator;
  vs.formatter = znq_units::MakeUnitsConverter();
  vs.view = s->view;
  vs.button_bar = s->bar;
  vs.extra_time_frames = true;
  vs.goal_history_flag = true;
  s->services.project->location = platform::WidePath(solved.folder);
  // The save panels offer what the running product offers: its functions are installed once.
  if (!platform::core::GetProductDependentFunctionsInterface()) {
    static standin::StandinProductFunctions product;
    platform::core::SetProductDependentFunctionsInterface(&product);
  }
  using standin::ResultsPanel;
  if (kind == "points") s->hostObject = standin::MakeResultsHostObject(ResultsPanel::kPointParameters);
  else if (kind == "surfaces") s->hostObject = standin::MakeResultsHostObject(ResultsPanel::kSurfaceParameters);
  else if (kind == "goals") s->hostObject = standin::MakeResultsHostObject(ResultsPanel::kGoals);
  else if (kind == "xy") s->hostObject = standin::MakeResultsHostObject(ResultsPanel::kXYPlot);
  else if (kind == "particles") s->hostObject = standin::MakeResultsHostObject(ResultsPanel::kParticleStudy);
  else if (kind == "tracer") s->hostObject = standin::MakeResultsHostObject(ResultsPanel::kTracerStudy);
  else if (kind == "save-image") s->hostObject = standin::MakeSceneExporter(solved.results, pictures, L"heatsink");
  else if (kind == "save-plot") {
    // The product saved a picture of its XY plot beside the others.
    std::string why;
    standin::WriteResultsPicture(solved.results, pictures / "xy-plot.png", 5, 320, 240, 100, why);
    s->plotPicture = platform::WidePath(pictures / "xy-plot.png");
    s->hostObject = standin::MakePlotExport(s->plotPicture);
  } else if (kind == "equation-goal") {
    // A new equation goal of the solved project, over the stand-in core's goal and project.
    std::filesystem::path document = solved.folder / "standin.json";
    for (int up = 0; up < 3 && !std::filesystem::exists(document); ++up) document = document.parent_path().parent_path() / "standin.json";
    auto setup = standin::MakeEquationGoalSetup(document, nullptr, L"", error);
    if (!setup) return nullptr;
    s->hostObject = setup->hostObject;
    vs.project = setup->project;
    s->keep = std::make_shared<standin::EquationGoalSetup>(*setup);
  } else if (kind == "check-geometry") {
    // The stand-in core's check of a model of swept parts.
    auto check = standin::MakeGeometryCheck(standin::SampleCheckModel());
    s->hostObject = standin::CheckInterface(check);
    s->keep = std::make_shared<boost::shared_ptr<standin::StandinGeometryCheck>>(check);
  } else if (kind == "user-params") {
    // The project's user parameters: the ambient it had, and the heat source's power, which the
    // user made a parameter of; the panel writes them back to the project's document.
    std::filesystem::path document = solved.folder / "standin.json";
    for (int up = 0; up < 3 && !std::filesystem::exists(document); ++up) document = document.parent_path().parent_path() / "standin.json";
    auto setup = standin::MakeEquationGoalSetup(document, nullptr, L"", error);
    if (!setup) return nullptr;
    std::string why;
    auto params = standin::ReadUserParameters(document, why);
    const bool made = params && std::any_of(params->begin(), params->end(), [](const auto& p) { return p.name == L"Heat power"; });
    if (!params || (!made && !standin::AddDrivingUserParameter(document, L"3F2E1D0C-9B8A-4766-8554-433221100FED",
                                                               L"HeatPower", L"Heat power", why))) {
      error = "the project's user parameters cannot be made: " + why;
      return nullptr;
    }
    s->hostObject = user_params_panel::MakeStandinUserParamsManager(document, vs.formatter);
    vs.project = setup->project;
    s->keep = std::make_shared<standin::EquationGoalSetup>(*setup);
  } else {
    error = "no results panel of kind " + kind;
    return nullptr;
  }
  s->contextResults = solved.context;
  return s;
}

void ResultsSession::AfterOpen() {
  if (kind == "check-geometry") {
    // The model is loaded; the user runs the check.
    if (auto kept = std::static_pointer_cast<boost::shared_ptr<standin::StandinGeometryCheck>>(keep); kept && *kept) {
      standin::EnableCheckTools(**kept);
      standin::CheckInterface(*kept)->RunCheckGeometry();
    }
  }
  if (kind == "equation-goal") {
    // The user takes a goal from the project's tree into the expression, then opens the
    // parameters by selecting nothing.
    if (auto setup = std::static_pointer_cast<standin::EquationGoalSetup>(keep)) {
      setup->SelectInProject(setup->Goal(L"Max Temperature (CPU)"));
      setup->SelectInProject(nullptr);
    }
  }
  if (kind == "points") manipulator->UserSelects({3, 7});
  if (kind == "tracer") {
    // The calculation monitor attaches the panel's sink to the solved run; the run's feed follows.
    auto sink = QueryZNQInterface<IZNQMonitorSink>(exposed);
    if (sink && sink->GetMonitor()) {
      const auto previous = SetMonitorConnector(MakeFeedConnector("heatsink", feed, nullptr));
      BSTR name = SysAllocString(L"heatsink");
      int run = 0;
      VARIANT_BOOL attached = VARIANT_FALSE;
      sink->GetMonitor()->Attach(name, 1, &run, &attached);
      SysFreeString(name);
      SetMonitorConnector(previous);
    }
  }
  if (kind == "save-image") bar->Click(15007);
  if (kind == "save-plot") {
    // The product shows the picture it saved of its plot in the panel's gallery.
    if (auto gallery = QueryZNQInterface<znq_controls::IZNQThumbnailCtrl>(exposed)) {
      auto thumbnail = znq_controls::CreateThumbnail(nullptr);
      thumbnail->SetFilePath(plotPicture.c_str());
      thumbnail->SetPictureFile(plotPicture.c_str());
      thumbnail->SetCaption(L"xy-plot.png");
      thumbnail->SetFormat(5);
      gallery->Add(thumbnail);
      gallery->Refresh();
    }
  }
}

}  // namespace results_panel
