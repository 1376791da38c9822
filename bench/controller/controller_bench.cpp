// A study of 10,000 scenarios with 20 parameters and 20 goals, saved by a study controller as
// a settings file and loaded into a fresh controller on the windowless panel. The peer is
// xmllint --noout parsing the same file; ratios of wall time are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/common/bench_support.h"
#include "bench/common/study_parts.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"

namespace {

constexpr int kRows = 10000;
constexpr int kParameters = 20;
constexpr int kGoals = 20;

std::filesystem::path File() {
  static const std::filesystem::path path = bench::MakeScratchFolder("controller-bench-") / "study.qjps";
  return path;
}

struct Study {
  CHeadlessStudyView view;
  boost::shared_ptr<CParametricStudyDlg> study{new CParametricStudyDlg()};
  Study() {
    study->SetUI(&view);
    for (int i = 0; i < kParameters; ++i)
      study->GetStudyDefinition().AddParameter(bench::LengthParameter(L"P" + std::to_wstring(i)));
    for (int i = 0; i < kGoals; ++i) {
      const std::wstring name = L"G" + std::to_wstring(i);
      study->GetStudyDefinition().AddGoal(CGoal::Create(CNumber(znq_units::kind_length, bench::Units()),
                                                        (L"{" + name + L"}").c_str(), name.c_str()));
    }
    CScenarioTable& table = study->GetScenarioTable();
    for (const auto& p : study->GetStudyDefinition().Parameters()) table.AddParameter(p);
    for (const auto& g : study->GetStudyDefinition().Goals()) table.AddGoal(g);
    for (int r = 0; r < kRows; ++r) {
      auto s = table.NewScenario();
      for (int c = 0; c < kParameters; ++c)
        boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[c])->SetDouble(0.001 * r + c);
      for (int g = 0; g < kGoals; ++g) {
        s->goalValues[g]->value = 300.0 + r * 0.01 + g;
        s->goalValues[g]->state = 1;
      }
      s->SetStatus(kSolved);
      s->GetId();
      table.AddScenario(s, true);
    }
  }
  ~Study() { study->ReleaseUI(); }
};

Study& TheStudy() {
  static Study study;
  return study;
}

void SaveStudyFile(benchmark::State& state) {
  Study& s = TheStudy();
  for (auto _ : state) {
    std::wstring why;
    if (!s.study->SaveSettingsToFile(File().wstring(), why)) state.SkipWithError("save failed");
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(File())) / 1e6;
}
BENCHMARK(SaveStudyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void LoadStudyFile(benchmark::State& state) {
  {
    std::wstring why;
    TheStudy().study->SaveSettingsToFile(File().wstring(), why);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<CHeadlessStudyView>();
    boost::shared_ptr<CParametricStudyDlg> study(new CParametricStudyDlg());
    study->SetUI(fresh.get());
    state.ResumeTiming();
    std::wstring why;
    const bool loaded = study->LoadStudyFile(File().wstring(), why);
    state.PauseTiming();
    if (!loaded || study->GetScenarioTable().GetScenarioCount() != kRows) {
      std::wstring said = why;
      for (const auto& m : fresh->messages) said += L" | " + m.text;
      const std::string text =
          (loaded ? "loaded " + std::to_string(study->GetScenarioTable().GetScenarioCount()) + " rows: "
                  : std::string()) +
          std::string(said.begin(), said.end());
      state.SkipWithError(("load failed: " + text).c_str());
      break;
    }
    study->ReleaseUI();
    study.reset();
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(LoadStudyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The peer: the public XML checker parsing the same file.
void PeerXmllint(benchmark::State& state) {
  {
    std::wstring why;
    TheStudy().study->SaveSettingsToFile(File().wstring(), why);
  }
  const std::string command = "xmllint --noout '" + File().string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
}
BENCHMARK(PeerXmllint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Find(const std::string& prefix) const {
    for (const auto& [name, t] : times)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0;
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double save = reporter.Find("SaveStudyFile"), load = reporter.Find("LoadStudyFile"),
               peer = reporter.Find("PeerXmllint");
  if (peer > 0) {
    std::printf("ratio (wall time) study file save / xmllint --noout: %.2f\n", save / peer);
    std::printf("ratio (wall time) study file load into a controller / xmllint --noout: %.2f\n", load / peer);
  }
  std::error_code ec;
  std::filesystem::remove_all(File().parent_path(), ec);
  benchmark::Shutdown();
  return 0;
}
