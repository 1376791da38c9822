// Panelor's dialogs as scenes of the window tools, over the stand-ins of the product around
// them: "library-dialog" (the heatsink example's templates, presets and recent projects),
// "project-dialog" (the heatsink project's substances, features and face selections),
// "monitor-console" (a solver monitor of three goals with its console telling what the solver
// said), "goals-selection" (that monitor's choice of the goals of a new plot) and
// "refinement-table" (the refinements of a run, the last one's cell counts in the table).
#include <QApplication>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "monitor/panelor/monitor_dialog.h"
#include "monitor/panelor/panelor.h"
#include "monitor/panelor/views.h"
#include "monitor/standins/core_standins.h"
#include "monitor/standins/dialog_standins.h"
#include "monitor/widgets/ui_widgets.h"
#include "platform/present/scenarios.h"
#include "platform/units/units_converter.h"

namespace {

using namespace panelor_standin;

// The top-level Qt window of a parent window of the widget layer.
QWidget* WindowOf(const std::shared_ptr<ui_widgets::IParentWindow>& window) {
  return window && window->Container() ? window->Container()->window() : nullptr;
}

// A scene of one window; its release closes the window and lets go of what the dialog works on.
present::Scene WindowScene(const std::shared_ptr<ui_widgets::IParentWindow>& window, bool shown,
                           std::shared_ptr<void> keep, const char* what) {
  present::Scene scene;
  QWidget* top = WindowOf(window);
  if (!shown || !top) {
    scene.notes.push_back(std::string("the ") + what + " did not open");
    if (window) window->Close();
    return scene;
  }
  scene.widgets.push_back(top);
  scene.release = [window, keep] { window->Close(); };
  return scene;
}

present::Scene LibraryDialog() {
  auto manager = std::make_shared<FakeManager>();
  auto window = Vexui::createTopLevelWindow(L"Library");
  if (!window) return {};
  window->Container()->window()->resize(640, 480);
  const bool shown = Panelor::DisplayIQARNLibraryDialog(nullptr, manager, window);
  return WindowScene(window, shown, manager, "library dialog");
}

present::Scene ProjectDialog() {
  struct Parts {
    std::shared_ptr<DialogProject> project = std::make_shared<DialogProject>();
    std::shared_ptr<ProjectManager> manager = std::make_shared<ProjectManager>();
  };
  auto parts = std::make_shared<Parts>();
  // The project's units, as the product's project has them: its values show with their units.
  auto converter = znq_units::MakeUnitsConverter();
  parts->project->units = std::shared_ptr<IZNQUIUnitsConverter>(converter.get(), [converter](auto*) {});
  auto window = Vexui::createTopLevelWindow(L"Heatsink");
  if (!window) return {};
  window->Container()->window()->resize(560, 640);
  const bool shown = Panelor::DisplayIQARNProjectDialog(parts->project, parts->manager, window);
  return WindowScene(window, shown, parts, "project dialog");
}

// A monitor over a run of three goals some iterations in, its refinements so far, in a frame of
// its own; `open` opens what the scene shows in it (false when it could not), adding the windows
// it opened besides the frame.
using OpenInMonitor =
    std::function<bool(Panelor::iQarnMonitorDlg&, FakeMonitor&, std::vector<QWidget*>& windows)>;
present::Scene MonitorScene(const char* what, const OpenInMonitor& open) {
  struct Parts {
    std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
    std::shared_ptr<FakeProject> project = std::make_shared<FakeProject>();
    std::shared_ptr<FakeAgent> agent = std::make_shared<FakeAgent>();
    std::shared_ptr<ui_widgets::IGUIMainFrame> frame;
  };
  auto parts = std::make_shared<Parts>();
  FakeMonitor& monitor = *parts->monitor;
  auto converter = znq_units::MakeUnitsConverter();
  parts->project->units = std::shared_ptr<IZNQUIUnitsConverter>(converter.get(), [converter](auto*) {});
  parts->project->analysis->s1 = true;
  monitor.AddGoal(L"g1", L"Max Temperature (Solid) 1");
  monitor.AddGoal(L"g2", L"Av Static Pressure 1");
  monitor.AddGoal(L"g3", L"Mass Flow Rate 1");
  for (int i = 1; i <= 12; ++i)
    monitor.Step(i, {{L"g1", 300 + 40.0 * i / (i + 2)}, {L"g2", 101325 + 3.0 * i}, {L"g3", 0.02 - 0.001 / i}});
  monitor.overall = 35;
  monitor.status = L"Iteration 12: the goals converge";
  for (int n = 1; n <= 3; ++n) {
    fast_sim::RefinementElement e;
    e.number = 40 * n;
    e.a = 0.5 * n;
    e.b = 0.01 * n;
    e.c = 12 * n;
    e.d = 800 * n;
    e.e = 120 * n;
    for (int k = 0; k < 5; ++k) {
      e.before[k] = 1000 * n + 100 * k;
      e.after[k] = 1400 * n + 150 * k;
    }
    monitor.refinements.push_back(e);
  }
  parts->project->SetRunMonitor(parts->monitor);
  parts->frame = Vexui::createEmbededMainFrame(nullptr);
  present::Scene scene;
  if (!parts->frame || !Panelor::DisplayMonitorApp(parts->project, parts->agent, parts->monitor, parts->frame)) {
    scene.notes.push_back("the solver monitor did not open");
    return scene;
  }
  auto dialog = Panelor::FindMonitorDialog(parts->project.get());
  QWidget* main = parts->frame->Window();
  if (!dialog || !main) {
    scene.notes.push_back("the solver monitor did not open");
    parts->frame->Close();
    return scene;
  }
  main->resize(900, 640);
  scene.widgets.push_back(main);
  if (!open(*dialog, monitor, scene.widgets)) scene.notes.push_back(std::string("the ") + what + " did not open");
  scene.release = [parts] {
    if (parts->frame) parts->frame->Close();
  };
  return scene;
}

present::Scene MonitorConsole() {
  return MonitorScene("console", [](Panelor::iQarnMonitorDlg& dialog, FakeMonitor& monitor, std::vector<QWidget*>&) {
    dialog.ShowConsole(true);
    // What the solver tells the console (information 33), as it comes.
    monitor.info(33, L"Mesh generation started\nMesh generation normally finished\n"
                     L"Preparing data for calculation\nCalculation started 0\nIterations: 12");
    return dialog.console() != nullptr;
  });
}

present::Scene GoalsSelection() {
  return MonitorScene("goals selection", [](Panelor::iQarnMonitorDlg& dialog, FakeMonitor&, std::vector<QWidget*>& windows) {
    dialog.SelectGoals(nullptr);
    // The dialog is the shown top-level window holding the model of that name; it stands over
    // the middle of the monitor, as a host places a dialog.
    QWidget* frame = dialog.frame()->Window();
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->findChild<QWidget*>("GoalsSelectionDialog")) {
        top->move(frame->geometry().center() - top->rect().center());
        windows.push_back(top);
        return true;
      }
    return false;
  });
}

present::Scene RefinementTable() {
  return MonitorScene("refinement table", [](Panelor::iQarnMonitorDlg& dialog, FakeMonitor&, std::vector<QWidget*>&) {
    dialog.ToggleRefinementTable(true);
    auto view = dialog.refinement();
    if (!view) return false;
    view->ShowSelected();  // the last refinement is selected: its counts show
    return true;
  });
}

const bool kPanelorScenesAdded = [] {
  present::AddWidgetScenario("library-dialog", LibraryDialog);
  present::AddWidgetScenario("project-dialog", ProjectDialog);
  present::AddWidgetScenario("monitor-console", MonitorConsole);
  present::AddWidgetScenario("goals-selection", GoalsSelection);
  present::AddWidgetScenario("refinement-table", RefinementTable);
  return true;
}();

}  // namespace
