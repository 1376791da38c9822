// panelor-monitor-demo: starts a stand-in calculation of a document (a copy of it whose solver
// takes small time steps at a pace one can watch, so that the goals are still on their way) with
// an analysis interval of ten iterations, opens its solver monitor with the goal table, the minimum/maximum table, the
// information view, the log and a goals plot of every goal, and writes the monitor's picture
// while the solver still runs; then stops the calculation from the command bar.
//   panelor-monitor-demo --doc FOLDER --picture FILE.png
#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QImage>
#include <QPixmap>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "monitor/panelor/monitor_dialog.h"
#include "monitor/panelor/panelor.h"
#include "monitor/panelor/views.h"
#include "options/record/convergence_options.h"
#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/program_usage.h"
#include "platform/base/qt_display.h"
#include "platform/base/text.h"
#include "platform/core/calculation_control.h"
#include "platform/files/atomic_file.h"
#include "platform/files/work_folder.h"
#include "platform/runtime/executor.h"
#include "standin/calculation.h"
#include "standin/monitor_agent.h"
#include "standin/standin_core.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "Usage: panelor-monitor-demo --doc FOLDER --picture FILE.png\n"
    "Runs a stand-in calculation of the document in FOLDER (its standin.json; a copy is run, the\n"
    "folder is left as it is), opens its solver monitor and writes the monitor's picture to\n"
    "FILE.png while the solver runs, then stops the calculation. Draws off screen.\n"
    "  --doc FOLDER       a folder holding a stand-in document (standin.json)\n"
    "  --picture FILE     the PNG to write (its folder is made when missing)\n"
    "  --help             shows this text\n";

int Usage(const std::string& problem) { return platform::RefuseCommandLine("panelor-monitor-demo", problem, kUsage); }

}  // namespace

int main(int argc, char** argv) {
  fs::path doc_folder, picture;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--help" || key == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (key != "--doc" && key != "--picture") return Usage("unknown option " + key);
    if (i + 1 >= argc) return Usage(key + " needs a value");
    (key == "--doc" ? doc_folder : picture) = argv[++i];
  }
  if (doc_folder.empty() || picture.empty()) return Usage("both --doc and --picture are needed");
  // The document's copy, in a folder of the demo's own: the given one is left as it is.
  // A work folder with an owner: removed on every way out, and swept by the next run when a
  // kill left it.
  platform::files::RemoveStaleWorkFolders("panelor-demo-");
  std::error_code made;
  const auto workFolder = platform::files::WorkFolder::Make("panelor-demo-", {}, &made);
  if (!workFolder) {
    std::fprintf(stderr, "panelor-monitor-demo: cannot make a work folder in %s: %s\n",
                 platform::files::TemporaryFolder().c_str(), made.message().c_str());
    return 1;
  }
  const fs::path work = workFolder->path();
  {
    std::ifstream in(doc_folder / "standin.json");
    nlohmann::ordered_json doc = platform::ParseJson<nlohmann::ordered_json>(in, false);
    if (doc.is_discarded() || !doc.is_object()) {
      std::fprintf(stderr, "panelor-monitor-demo: %s/standin.json is no document\n", doc_folder.c_str());
      return 1;
    }
    doc["solver"]["physTimeStep"] = 0.005;
    doc["solver"]["msPerIteration"] = 25;
    std::ofstream(work / "standin.json") << platform::DumpJson(doc, 1);
  }
  doc_folder = work;
  if (!platform::PrepareQtDisplay(platform::QtDisplayUse::kDrawsIntoFiles, "panelor-monitor-demo")) return 1;
  QApplication app(argc, argv);
  platform::runtime::Executor executor;
  standin::CoreOptions options;
  options.monitors = true;
  options.use_gates = true;  // a solver that ends early still waits before its last write
  standin::StandinCore core(options, executor);
  std::string error;
  auto doc = core.OpenDocument(doc_folder, error);
  if (!doc) {
    std::fprintf(stderr, "panelor-monitor-demo: %s\n", error.c_str());
    return 1;
  }
  auto project = doc->HostProject();
  // The project's calculation-control options: a manual analysis interval of ten iterations,
  // which the goals plot shows against its chart size; nothing else ends the run early.
  stabivo::SConvergenceOptions record;
  record.ResetNumerics(false, 3, false, false);
  record.numerics.p002 = 0;
  record.numerics.p003 = 0;
  record.numerics.p014 = 1;
  record.numerics.p016 = 10;
  record.numerics.p017 = 1;
  if (auto store = project->GetCalculationControl()) store->SaveOptions(stabivo::OptionsToBytes(record));
  auto agent = std::make_shared<standin::StandinMonitorAgent>(
      [&]() -> std::shared_ptr<standin::StandinCalculation> {
        const auto rc = project->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
        const auto guid = platform::GuidFromString(rc.identity);
        if (rc.status != 0 || !guid) return nullptr;
        return core.CreateCalculation(platform::PathFromWide(rc.path), *guid);
      },
      executor, project->GetCalculationControl());
  if (agent->Start() != 0) {
    std::fprintf(stderr, "panelor-monitor-demo: the calculation could not start\n");
    return 1;
  }
  auto calc = agent->calculation();
  auto frame = Vexui::createEmbededMainFrame(nullptr);
  Panelor::DisplayMonitorApp(project, agent, calc->CurrentRun()->Monitor(), frame);
  auto dialog = Panelor::FindMonitorDialog(project.get());
  if (!dialog) {
    std::fprintf(stderr, "panelor-monitor-demo: the solver monitor did not open\n");
    return 1;
  }
  dialog->ToggleGoalsTable(true);
  dialog->AddGoalsPlot({});
  dialog->ShowMinMaxTable(true);
  dialog->ShowInfo(true);
  dialog->ToggleLog(true);
  auto model = dialog->goals_model();
  auto minmax = dialog->minmax()->table();
  const bool filled = executor.pump_until(
      [&] {
        QApplication::processEvents();
        if (model->rowCount() == 0 || minmax->RowCount() == 0) return false;
        auto points = std::get<5>(model->data(0, 6));
        return points && points->rowCount() >= 24;
      },
      std::chrono::seconds(60));
  // The goal table across the top; below it the plot, and beside it the extremes, the
  // information and the log.
  auto* window = qobject_cast<QMainWindow*>(frame->Window());
  auto dock = [&](const wchar_t* title) -> QDockWidget* {
    for (auto* d : window->findChildren<QDockWidget*>())
      if (d->windowTitle() == QString::fromWCharArray(title)) return d;
    return nullptr;
  };
  QDockWidget* table = dock(L"Goal table");
  QDockWidget* plot = dock(L"Goals plot");
  QDockWidget* extremes = dock(L"Minimum and maximum");
  QDockWidget* info = dock(L"Information");
  QDockWidget* log = dock(L"Log");
  if (window && table && plot && extremes && info && log) {
    window->splitDockWidget(table, plot, Qt::Vertical);
    window->splitDockWidget(plot, extremes, Qt::Horizontal);
    window->splitDockWidget(extremes, info, Qt::Vertical);
    window->splitDockWidget(info, log, Qt::Vertical);
    window->resizeDocks({table, plot}, {150, 640}, Qt::Vertical);
    window->resizeDocks({plot, extremes}, {760, 520}, Qt::Horizontal);
    window->resizeDocks({extremes, info, log}, {150, 420, 130}, Qt::Vertical);
  }
  znq_shared_array<CZNQString> ids;
  for (int r = 0; r < model->rowCount(); ++r) ids.push_back(std::get<4>(model->data(r, 8)));
  dialog->plots()[0]->SetGoals(ids);
  frame->Window()->resize(1300, 1040);
  QApplication::processEvents();
  std::error_code folder_error;
  if (!picture.parent_path().empty()) fs::create_directories(picture.parent_path(), folder_error);
  const QImage image = frame->Window()->grab().toImage();
  // The picture replaces an older one whole, or not at all.
  const bool saved = !folder_error && platform::files::ReplaceFileWith(picture, [&](const fs::path& temporary) {
    return image.save(QString::fromStdString(temporary.string()), "PNG");
  });
  const bool running = agent->IsRunning();
  if (auto* stop = frame->Window()->findChild<QAbstractButton*>("stopCommand")) stop->click();
  executor.pump_until([&] { return calc->finished(); }, std::chrono::seconds(30));
  frame->Close();
  if (!filled || !saved) {
    if (filled)
      std::fprintf(stderr, "panelor-monitor-demo: the picture %s could not be written%s%s\n", picture.c_str(),
                   folder_error ? ": " : "", folder_error ? folder_error.message().c_str() : "");
    else
      std::fprintf(stderr, "panelor-monitor-demo: no feed arrived\n");
    return 1;
  }
  std::printf("%d goals, solver %s when drawn, stopped: %s\n", model->rowCount(), running ? "running" : "not running",
              calc->finished() ? "yes" : "no");
  return 0;
}
