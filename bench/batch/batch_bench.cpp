// The batch main job's overhead per row: study-batch solving a 64-row design (8 x 8) of the
// heatsink example with 8 solvers at a time, each solver doing one iteration of no time (so the
// rows' own cost is the overhead), beside xargs -P 8 running the same 64 solver command lines;
// GNU parallel is shown for reference. Ratios are paired round by round. Every row runs twice: in
// memory (tmpfs, /dev/shm) and on a disk (TMPDIR when it is not tmpfs, else /var/tmp), and the
// file system of each is printed beside its ratios.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>

#include "bench/common/bench_support.h"
#include "bench/common/study_parts.h"
#include "platform/base/json_text.h"
#include "platform/units/units_converter.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"
#include "platform/base/text.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const fs::path kSource = TARNWELL_SOURCE_DIR;
const fs::path kBin = fs::path(TARNWELL_BINARY_DIR) / "bin";
constexpr double kPowers[8] = {5, 6, 7, 8, 9, 10, 11, 12};
constexpr double kHeights[8] = {0.015, 0.016, 0.017, 0.018, 0.019, 0.02, 0.021, 0.022};

// The two places the rows run: 0 in memory, 1 on a disk. Both sides of a pair run in the same one.
constexpr int kInMemory = 0, kOnDisk = 1;
fs::path Work(int where) {
  static const fs::path memory = [] {
    const fs::path shm = "/dev/shm";
    return bench::MakeScratchFolder("batch-bench-", fs::is_directory(shm) ? shm : fs::path());
  }();
  static const fs::path disk = [] {
    const fs::path tmp = fs::temp_directory_path();
    return bench::MakeScratchFolder("batch-bench-", bench::FileSystemOf(tmp) != "tmpfs" ? tmp : fs::path("/var/tmp"));
  }();
  return where == kOnDisk ? disk : memory;
}
// The row's place, and the temporary folder of the programs it starts (study-batch keeps its
// work folders there), on the same file system.
fs::path Place(int where) {
  const fs::path work = Work(where);
  ::setenv("TMPDIR", work.c_str(), 1);
  return work;
}

// One iteration per solver run on both sides: the solver's own work would hide the per-row cost.
void OneIteration(Json& project) { project["solver"]["iterations"] = 1; }


boost::shared_ptr<CNumericParameter> Parameter(bool power, const double* values) {
  static const auto units = znq_units::MakeUnitsConverter();
  CParameterDefinition def;
  def.Feature = power ? CFeature::Create(CGroup::Create(GROUP_FEATURES, 300, L"Heat Sources"),
                                         L"3F2E1D0C-9B8A-4766-8554-433221100FED", L"CPU")
                      : CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"Heatsink.part",
                                         L"Heatsink.part");
  def.Parent = def.Feature;
  def.Name = power ? L"Heat Power" : L"FinHeight";
  def.ID = power ? L"HeatPower" : L"";
  def.Type = power ? 300 : -1;
  auto p = CNumericParameter::Create(
      def, CNumber(power ? 8 : 10, units),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, values[0],
      vtDiscrete);
  p->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>(values, values + 8)));
  return p;
}

// The 8 x 8 study, made through the controller and saved as a study file; its rows keep their
// projects, as the peer keeps its folders.
void WriteStudy(const fs::path& file) {
  CHeadlessStudyView view;
  boost::shared_ptr<CParametricStudyDlg> study{new CParametricStudyDlg()};
  study->SetUI(&view);
  study->OnUnitsChanged();
  study->GetStudyDefinition().AddParameter(Parameter(true, kPowers));
  study->GetStudyDefinition().AddParameter(Parameter(false, kHeights));
  study->GetStudyDefinition().AddGoal(CGoal::Create(CNumber(20, study->GetUnitsConverter()),
                                                    L"A1B2C3D4-0001-4000-8000-000000000001",
                                                    L"Max Temperature (CPU)"));
  study->RebuildScenarioTable(1, 0);
  for (int i = 0; i < study->GetScenarioTable().GetScenarioCount(); ++i)
    study->GetScenarioTable().GetScenario(i)->runOptions.SaveProject = true;
  study->studyFolderName = L"study";
  std::wstring why;
  if (!study->SaveSettingsToFile(platform::WidePath(file), why)) std::abort();
  study->ReleaseUI();
}

int Run(const std::string& command) {
  const int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void BM_StudyBatch64(benchmark::State& state) {
  const fs::path work = Place(static_cast<int>(state.range(0)));
  const fs::path study = work / "doe-8x8.qjps";
  if (!fs::exists(study)) WriteStudy(study);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work / "doc");
    fs::copy(kSource / "examples/standin/heatsink", work / "doc", fs::copy_options::recursive);
    {
      std::ifstream in(work / "doc" / "standin.json");
      Json project = platform::ParseJson<Json>(in);
      OneIteration(project);
      std::ofstream(work / "doc" / "standin.json") << platform::DumpJson(project, 2);
    }
    state.ResumeTiming();
    const int rc = Run((kBin / "study-batch").string() + " run --document " + (work / "doc").string() +
                       " --study " + study.string() + " --max-solvers 8 > /dev/null 2>&1");
    if (rc != 0) state.SkipWithError("study-batch did not solve every row");
  }
  state.counters["rows_solved"] = bench::EndedSolverRuns(work / "doc");
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_StudyBatch64)->Arg(kInMemory)->Arg(kOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same 64 solver runs: one folder per row with its project file and run configuration.
void PreparePeer(const fs::path& root) {
  fs::remove_all(root);
  std::ifstream in(kSource / "examples/standin/heatsink/standin.json");
  const Json base = platform::ParseJson<Json>(in);
  int k = 0;
  for (double p : kPowers)
    for (double h : kHeights) {
      Json doc = base;
      OneIteration(doc);
      for (auto& group : doc["features"])
        for (auto& item : group["items"])
          for (auto& parameter : item["parameters"])
            if (parameter["id"] == "HeatPower") parameter["value"] = p;
      for (auto& d : doc["dimensions"])
        if (d["name"] == "FinHeight") d["value"] = h;
      const fs::path folder = root / ("row" + std::to_string(k++));
      fs::create_directories(folder);
      std::ofstream(folder / "heatsink.sproj") << platform::DumpJson(doc, 2);
      std::ofstream(folder / "heatsink.xmlconfig")
          << "<standin-run version=\"1\">\n  <project file=\"heatsink.sproj\"/>\n"
             "  <calculation guid=\"{6B29FC40-CA47-1067-B31D-00DD010662DA}\" computer=\"\" port=\"0\" "
             "cores=\"1\" "
             "closeMonitor=\"1\" reuseBase=\"\" takePrevious=\"0\"/>\n"
             "  <paths brp=\"brp_files\" events=\"events.ndjson\"/>\n</standin-run>\n";
    }
}

// The 64 command lines through `runner` (GNU parallel or xargs -P), 8 at a time.
void RunPeer64(benchmark::State& state, bool (*runner)(benchmark::State&, const fs::path&, int)) {
  const fs::path work = Place(static_cast<int>(state.range(0)));
  const fs::path root = work / "peer";
  const fs::path commands = work / "peer-commands.txt";
  for (auto _ : state) {
    state.PauseTiming();
    PreparePeer(root);
    std::vector<fs::path> configs;
    for (int k = 0; k < 64; ++k) configs.push_back(root / ("row" + std::to_string(k)) / "heatsink.xmlconfig");
    {
      std::ofstream out(commands);
      bench::WriteSolverCommands(out, kBin / "standin-solver", configs);
    }
    state.ResumeTiming();
    if (!runner(state, commands, 8)) break;
  }
  state.counters["rows_solved"] = bench::EndedSolverRuns(root);
  state.SetItemsProcessed(state.iterations() * 64);
}
void BM_Xargs64(benchmark::State& state) { RunPeer64(state, bench::RunXargs); }
BENCHMARK(BM_Xargs64)->Arg(kInMemory)->Arg(kOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Parallel64(benchmark::State& state) { RunPeer64(state, bench::RunGnuParallel); }
BENCHMARK(BM_Parallel64)->Arg(kInMemory)->Arg(kOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Both places chosen while TMPDIR is still the caller's.
  for (int where : {kInMemory, kOnDisk}) Work(where);
  bench::RecordingReporter reporter;
  // Nine rounds: a row on a disk varies with the disk's other writers more than one in memory.
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_StudyBatch64", "BM_Xargs64", "BM_Parallel64"}, 9))
    return 1;
  std::printf("\nstudy-batch, 64 rows, 8 solvers / the same 64 solver runs, time:\n");
  bool same = true;
  for (int where : {kInMemory, kOnDisk}) {
    const std::string arg = "/" + std::to_string(where) + "/iterations:1/real_time";
    if (!reporter.Find("BM_StudyBatch64" + arg)) continue;
    const std::string on = " on " + bench::FileSystemOf(Work(where)) + " (" + Work(where).parent_path().string() + ")";
    bench::PrintTimeRatio(reporter, "  / xargs -P 8" + on, "BM_StudyBatch64" + arg, "BM_Xargs64" + arg, "<= 1.5");
    bench::PrintTimeRatio(reporter, "  / GNU parallel -j 8 (reference)" + on, "BM_StudyBatch64" + arg,
                          "BM_Parallel64" + arg, "none");
    same = bench::SameWork(reporter, "BM_StudyBatch64" + arg, "BM_Xargs64" + arg, "rows_solved") && same;
  }
  benchmark::Shutdown();
  if (!std::getenv("BATCH_BENCH_KEEP"))
    for (int where : {kInMemory, kOnDisk}) bench::RemoveScratchFolder(Work(where));
  return same ? 0 : 1;
}
