// A study's response surfaces end to end: a 3x3 design of the heatsink example solved on the
// stand-in core by the what-if controller (two solvers at a time, one line per finished row);
// the optimiser's model file "surface.dat" of its goals in the study folder; the goals fitted
// over the parameters through the response-surface creation, shown in the viewer through the
// viewer runner (which writes "rsmresults.dat" into the viewer folder); and the fitted surfaces
// exported as an FMU, with its model description written beside it for a schema check.
//
//   rsm_study_demo <example folder> <solver program> <work folder> <viewer folder> <fmu file>
//                  [--viewer-seconds N | --no-viewer]
//
// The viewer stays open N seconds (default 3; 0: until it is closed), then the runner asks it
// to quit.
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/qt_display.h"
#include "platform/base/text.h"
#include "numerics/cmo_optimizer.h"
#include "study/rsm/adapters/design_surfaces.h"
#include "study/rsm/adapters/heatsink_design.h"
#include "study/rsm/text_helpers.h"
#include "study/rsm/view_runner.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "rsm_study_demo: %s\n", why.c_str());
  return 1;
}

// Copies the package's model description beside it, for the schema check of run.sh.
bool ExtractModelDescription(const fs::path& fmu, const fs::path& to) {
  int err = 0;
  zip_t* z = zip_open(fmu.c_str(), ZIP_RDONLY, &err);
  if (!z) return false;
  zip_stat_t st;
  bool ok = zip_stat(z, "modelDescription.xml", 0, &st) == 0;
  std::string data(ok ? st.size : 0, '\0');
  if (ok) {
    zip_file_t* f = zip_fopen(z, "modelDescription.xml", 0);
    ok = f && zip_fread(f, data.data(), st.size) == static_cast<zip_int64_t>(st.size);
    if (f) zip_fclose(f);
  }
  zip_close(z);
  if (ok) {
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << data;
    ok = static_cast<bool>(out);
  }
  return ok;
}

}  // namespace

int Run(int argc, char** argv) {
  const bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
  if (help || (argc != 6 && argc != 7 && argc != 8)) {
    std::fprintf(help ? stdout : stderr,
                 "usage: rsm_study_demo <example folder> <solver program> <work folder> <viewer folder> <fmu file> "
                 "[--viewer-seconds N | --no-viewer]\n");
    return help ? 0 : 2;
  }
  int viewerSeconds = 3;
  bool viewer = true;
  if (argc >= 7) {
    const std::string option = argv[6];
    if (option == "--no-viewer" && argc == 7) {
      viewer = false;
    } else if (option == "--viewer-seconds" && argc == 8) {
      viewerSeconds = std::atoi(argv[7]);
    } else {
      return Fail("unknown option " + option);
    }
  }
  std::error_code missing;
  if (!fs::is_directory(argv[1], missing)) return Fail(std::string("the example folder ") + argv[1] + " does not exist");
  const fs::path work = fs::absolute(argv[3]), viewerFolder = fs::absolute(argv[4]),
                 fmuPath = fs::absolute(argv[5]);
  fs::create_directories(work);
  fs::create_directories(viewerFolder);

  // The study, solved row by row on the core.
  rsm::adapters::HeatsinkDesign design(fs::absolute(argv[1]), fs::absolute(argv[2]), work, {5, 10, 15},
                                       {0.015, 0.02, 0.025});
  auto& study = design.harness;
  study.onProgress = [&](const std::wstring& line) {
    std::printf("scenario finished (%s), %zu of %d done\n", platform::ToUtf8(line).c_str(),
                study.progressLines.size(), study.table.GetScenarioCount());
    std::fflush(stdout);
  };
  std::string error;
  if (!design.Run(error)) return Fail(error);

  // The optimiser's model file of the goals, as a design study shows its surfaces.
  rsm::adapters::StudyTableAdapter columns(study.table);
  rsm::ZorOptimizer zor;
  std::vector<std::string> goals;
  for (int g = 0; g < study.table.GetGoalCount(); ++g)
    goals.push_back(UTF8Encode(study.table.GetGoal(g)->GetName()));
  auto objective = std::make_shared<objective_and_constraints>();
  objective->weights = {1.0, 0.0};  // the coolest design
  objective->targets = {0.0, 0.0};
  const auto report = [](const std::wstring& text, int) {
    std::fprintf(stderr, "rsm_study_demo: %s\n", platform::ToUtf8(text).c_str());
  };
  std::wstring surfaceFile = platform::WidePath(work / "doc" / "study");
  if (!zor.Prepare(columns, objective, goals, report, 1) ||
      rsm::ReportRsmResult(zor.AddRuns(columns, 1), report))
    return Fail("the optimiser could not take the study's rows");
  const std::vector<double> rmse = zor.CreateBestRsm(surfaceFile);
  if (rmse.empty() || surfaceFile.empty()) return Fail("the optimiser's model file was not written");
  std::printf("optimiser model file: %s (%zu goals)\n", platform::ToUtf8(surfaceFile).c_str(), rmse.size());

  // The goals over the parameters through the response-surface creation.
  rsm::adapters::DesignResponseTable view(study.table);
  ZOR::CMOOptimizer optimizer;
  const rsm::RsmOutcome fit =
      rsm::adapters::FitDesignSurfaces(view, platform::WidePath(work / "doc" / "study" / "design.dat"), optimizer);
  if (fit.code != 0) return Fail("fitting the goals failed (code " + std::to_string(fit.code) + ")");
  for (std::size_t r = 0; r < view.ResponseIndexes().size() && r < fit.errors.size(); ++r)
    std::printf("  %-26s fit error %.3g\n",
                UTF8Encode(view.RsmParameters()[view.ResponseIndexes()[r]]->name).c_str(), fit.errors[r]);

  // The viewer on that model, started by the runner from our own installation folder. A viewer
  // that cannot start fails the demo, but only after the export below.
  bool viewerFailed = false;
  // Without a display the viewer would end at once: it is not started, and the demo says so.
  if (viewer && !platform::DisplayAvailable()) {
    std::fprintf(stderr, "rsm_study_demo: the viewer did not start: %s\n", std::string(platform::kNoDisplayMessage).c_str());
    viewerFailed = true;
    viewer = false;
  }
  std::unique_ptr<rsm::ViewRunner> runner(viewer ? rsm::CreateViewRunner({}) : nullptr);
  const std::wstring installation = rsm::InstallationFolder();
  if (runner && runner->Run(installation.c_str(), platform::WidePath(viewerFolder).c_str(),
                            UTF8Decode(fit.modelText).c_str()) != 0) {
    std::fprintf(stderr, "rsm_study_demo: the viewer could not be started\n");
    viewerFailed = true;
    runner.reset();
  }
  if (runner) {
    std::printf("viewer started (process %d) on %s\n", runner->RunningPid(),
                (viewerFolder / "rsmresults.dat").string().c_str());
    std::fflush(stdout);
    for (int waited = 0; runner->RunningPid() != 0 && (viewerSeconds == 0 || waited < viewerSeconds * 10);
         ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (runner->RunningPid() == 0 && viewerSeconds != 0)
      std::fprintf(stderr, "rsm_study_demo: the viewer ended by itself (no display?)\n");
    runner.reset();  // asks a viewer still open to quit
  }

  // The fitted surfaces as an FMU, with the study's host project for the geometry.
  auto host = design.OpenHost(error);
  if (!host) return Fail("the host project cannot be opened: " + error);
  rsm::adapters::FmuRecords records;
  try {
    rsm::adapters::MakeDesignFmu(view, fit, L"Heatsink design", records);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  fmu::CharacterisationMetadata metadata;
  metadata.modelName = records.model.name;
  metadata.generatorName = L"Tarnwell";
  metadata.generatorVersion = L"2026.0";
  metadata.generatorProject = L"Heatsink";
  if (!fmu::ExportRsmFmu(platform::WidePath(fmuPath), records.model, metadata, records.rows, host.get(), &error))
    return Fail("the FMU export failed: " + error);
  const fs::path description = fmuPath.parent_path() / (fmuPath.stem().string() + ".modelDescription.xml");
  if (!ExtractModelDescription(fmuPath, description)) return Fail("the FMU cannot be read back");
  std::printf("FMU: %s (%zu inputs, %zu outputs, %zu rows)\n", fmuPath.string().c_str(),
              records.model.inputs.size(), records.model.outputs.size(), records.rows.size());
  return viewerFailed ? 1 : 0;
}

// Whatever a step throws (a file that cannot be read or written) is said and ends the run with
// exit 1, never with the runtime's abort.
int main(int argc, char** argv) {
  constexpr const char* kProgram = "rsm_study_demo";
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
}
