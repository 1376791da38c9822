// A study of 10,000 scenario rows (2 parameters, 3 goals): saved into its key tree and written
// as a settings file, read back and loaded with its scenarios, and cleared from its table. The
// peer writes and parses the same rows as JSON with nlohmann::json; ratios are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "study/model/feature.h"
#include "study/model/numeric_parameter.h"
#include "study/run/demo/accepting_view.h"
#include "study/run/study_file.h"

namespace {

constexpr int kRows = 10000;

using View = AcceptingView;

UnitsConverterPtr Units() {
  static UnitsConverterPtr units = znq_units::MakeUnitsConverter();
  return units;
}

boost::shared_ptr<CNumericParameter> MakeParameter(const wchar_t* name) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"),
                                 std::wstring(L"{F-") + name + L"}", L"Body");
  def.Parent = CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"{P1}", L"Owner");
  def.Name = name;
  def.Type = 7;
  return CNumericParameter::Create(
      def, CNumber(znq_units::kind_length, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 1.0,
      VARIATION_MIN_MAX_N);
}

struct Study {
  View view;
  CScenarioTable table{&view};
  std::vector<boost::shared_ptr<CNumericParameter>> parameters{MakeParameter(L"A"), MakeParameter(L"B")};
  std::vector<boost::shared_ptr<CGoal>> goals;
  Study() {
    for (auto& p : parameters) table.AddParameter(p);
    for (const wchar_t* name : {L"G1", L"G2", L"G3"}) {
      goals.push_back(CGoal::Create(CNumber(znq_units::kind_length, Units()),
                                    (std::wstring(L"{") + name + L"}").c_str(), name));
      table.AddGoal(goals.back());
    }
    Fill();
  }
  void Fill() {
    for (int i = 0; i < kRows; ++i) {
      auto s = table.NewScenario();
      boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->SetDouble(0.001 * i);
      boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->SetDouble(1.0 / (i + 1));
      for (int j = 0; j < 3; ++j) {
        s->goalValues[j]->value = 300.0 + i * 0.01 + j;
        s->goalValues[j]->state = 1;
      }
      s->SetStatus(kSolved);
      s->GetId();
      table.AddScenario(s, true);
    }
  }
  StudyContent Content() const {
    StudyContent c;
    c.table = &table;
    c.maxSolvers = 8;
    return c;
  }
};

Study& TheStudy() {
  static Study study;
  return study;
}

std::filesystem::path File(const char* name) { return std::filesystem::temp_directory_path() / name; }

void SaveStudy10k(benchmark::State& state) {
  Study& study = TheStudy();
  for (auto _ : state) {
    CZNQProjectSettings root;
    std::vector<std::wstring> failures;
    if (!SaveStudy(study.Content(), root, failures)) state.SkipWithError("save failed");
    root.SaveToFile(File("run_bench_study.qjps").wstring());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(SaveStudy10k)->Unit(benchmark::kMillisecond);

void LoadStudy10k(benchmark::State& state) {
  Study& study = TheStudy();
  {
    CZNQProjectSettings root;
    std::vector<std::wstring> failures;
    SaveStudy(study.Content(), root, failures);
    root.SaveToFile(File("run_bench_study.qjps").wstring());
  }
  for (auto _ : state) {
    CZNQProjectSettings root;
    root.LoadFromFile(File("run_bench_study.qjps").wstring());
    CStudyLoader loader;
    LoadedStudy loaded;
    std::vector<ScenarioPtr> scenarios;
    LoadStudy(loader, root, L"", loaded, scenarios);
    if (scenarios.size() != static_cast<std::size_t>(kRows)) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(LoadStudy10k)->Unit(benchmark::kMillisecond);

void Clear10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto study = std::make_unique<Study>();
    state.ResumeTiming();
    study->table.Clear();
    state.PauseTiming();
    study.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(Clear10k)->Unit(benchmark::kMillisecond);

// The peer: the same rows as a JSON document written to a file and parsed back.
void PeerJsonSaveLoad10k(benchmark::State& state) {
  Study& study = TheStudy();
  for (auto _ : state) {
    nlohmann::ordered_json doc;
    auto& rows = doc["Scenario"] = nlohmann::ordered_json::array();
    for (int i = 0; i < study.table.GetScenarioCount(); ++i) {
      auto s = study.table.GetScenario(i);
      nlohmann::ordered_json row;
      for (const auto& v : s->parameterValues)
        row["Parameter"].push_back(boost::dynamic_pointer_cast<CNumericParamValue>(v)->GetDouble());
      for (const auto& g : s->goalValues) row["Goal"].push_back({{"Solved", g->state}, {"Value", g->value}});
      row["Status"] = s->status;
      row["ProjectUUID"] = platform::ToUtf8(s->id.str());
      rows.push_back(std::move(row));
    }
    {
      std::ofstream out(File("run_bench_study.json"));
      out << doc.dump(1);
    }
    std::ifstream in(File("run_bench_study.json"));
    const auto back = nlohmann::ordered_json::parse(in);
    if (back["Scenario"].size() != static_cast<std::size_t>(kRows)) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(PeerJsonSaveLoad10k)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto peer = reporter.times.find("PeerJsonSaveLoad10k");
  const auto save = reporter.times.find("SaveStudy10k");
  const auto load = reporter.times.find("LoadStudy10k");
  if (peer != reporter.times.end() && save != reporter.times.end() && load != reporter.times.end() &&
      peer->second > 0)
    std::printf("ratio (CPU time) study save+load / nlohmann::json dump+parse of the same rows: %.2f\n",
                (save->second + load->second) / peer->second);
  benchmark::Shutdown();
  return 0;
}
