// A study of 10,000 scenario rows (2 parameters, 3 goals): saved into its key tree and written
// as a settings file, read back and loaded with its scenarios, and cleared from its table; the
// key tree alone saved, loaded and copied in memory. The peer writes, parses and copies the same
// rows as JSON with nlohmann::json, its file replaced as durably as the study's (written beside,
// flushed, renamed over); ratios are printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>

#include "bench/common/bench_support.h"
#include "bench/common/study_parts.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "study/model/feature.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"
#include "study/run/demo/accepting_view.h"
#include "study/run/study_file.h"

namespace {

constexpr int kRows = 10000;

using View = AcceptingView;

struct Study {
  View view;
  CScenarioTable table{&view};
  std::vector<boost::shared_ptr<CNumericParameter>> parameters{bench::LengthParameter(L"A"),
                                                               bench::LengthParameter(L"B")};
  std::vector<boost::shared_ptr<CGoal>> goals;
  Study() {
    for (auto& p : parameters) {
      p->SetVariation(boost::make_shared<CVariationMinMaxN>(0, 10, 5));  // a real range: min = max is refused on load
      table.AddParameter(p);
    }
    for (const wchar_t* name : {L"G1", L"G2", L"G3"}) {
      goals.push_back(CGoal::Create(CNumber(znq_units::kind_length, bench::Units()),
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

std::filesystem::path File(const char* name) {
  static const bench::ScratchDir dir("run-bench-");
  return dir.path() / name;
}

/// The study into a fresh key tree; false when a part of it could not be saved.
bool SaveTree(CZNQProjectSettings& root) {
  std::vector<std::wstring> failures;
  return SaveStudy(TheStudy().Content(), root, failures);
}

/// Loads the study's scenarios from a key tree; the number of rows loaded.
std::size_t LoadedRows(const CZNQProjectSettings& root) {
  CStudyLoader loader;
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });  // no units plug-in beside the bench
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  LoadStudy(loader, root, L"", loaded, scenarios);
  return scenarios.size();
}
bool LoadRows(const CZNQProjectSettings& root) { return LoadedRows(root) == static_cast<std::size_t>(kRows); }

/// The study's rows as the JSON document of the peer; with their project identities or not.
nlohmann::ordered_json JsonRows(bool withIds) {
  const CScenarioTable& table = TheStudy().table;
  nlohmann::ordered_json doc;
  auto& rows = doc["Scenario"] = nlohmann::ordered_json::array();
  for (int i = 0; i < table.GetScenarioCount(); ++i) {
    auto s = table.GetScenario(i);
    nlohmann::ordered_json row;
    for (const auto& v : s->parameterValues)
      row["Parameter"].push_back(boost::dynamic_pointer_cast<CNumericParamValue>(v)->GetDouble());
    for (const auto& g : s->goalValues) row["Goal"].push_back({{"Solved", g->state}, {"Value", g->value}});
    row["Status"] = s->status;
    if (withIds) row["ProjectUUID"] = platform::ToUtf8(s->id.str());
    rows.push_back(std::move(row));
  }
  return doc;
}

void SaveStudy10k(benchmark::State& state) {
  for (auto _ : state) {
    CZNQProjectSettings root;
    if (!SaveTree(root)) state.SkipWithError("save failed");
    root.SaveToFile(platform::WidePath(File("run_bench_study.qjps")));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(SaveStudy10k)->Unit(benchmark::kMillisecond);

void LoadStudy10k(benchmark::State& state) {
  {
    CZNQProjectSettings root;
    SaveTree(root);
    root.SaveToFile(platform::WidePath(File("run_bench_study.qjps")));
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    CZNQProjectSettings root;
    root.LoadFromFile(platform::WidePath(File("run_bench_study.qjps")));
    if ((rows = LoadedRows(root)) != static_cast<std::size_t>(kRows)) state.SkipWithError("rows lost");
  }
  state.counters["rows"] = static_cast<double>(rows);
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
// A fixed count: each clearing takes a few milliseconds, but the untimed filling of a fresh
// table before it takes far longer, and a count grown to fill the minimum time ran for minutes.
BENCHMARK(Clear10k)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same without the settings file: the study into its key tree and back from it in memory,
// and a deep copy of the saved tree (what each extra copy of a node list costs).
CZNQProjectSettings& SavedTree() {
  static CZNQProjectSettings root = [] {
    CZNQProjectSettings r;
    SaveTree(r);
    return r;
  }();
  return root;
}

void SaveStudyTree10k(benchmark::State& state) {
  for (auto _ : state) {
    CZNQProjectSettings root;
    if (!SaveTree(root)) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(SaveStudyTree10k)->Unit(benchmark::kMillisecond);

void LoadStudyTree10k(benchmark::State& state) {
  const CZNQProjectSettings& root = SavedTree();
  for (auto _ : state)
    if (!LoadRows(root)) state.SkipWithError("rows lost");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(LoadStudyTree10k)->Unit(benchmark::kMillisecond);

void CopyStudyTree10k(benchmark::State& state) {
  const CZNQProjectSettings& root = SavedTree();
  for (auto _ : state) {
    CZNQProjectSettings copy(root);
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(CopyStudyTree10k)->Unit(benchmark::kMillisecond);

// The peer of the copy: a deep copy of the same rows held as a JSON document.
void PeerJsonCopy10k(benchmark::State& state) {
  const nlohmann::ordered_json doc = JsonRows(false);
  for (auto _ : state) {
    nlohmann::ordered_json copy(doc);
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(PeerJsonCopy10k)->Unit(benchmark::kMillisecond);

// The peer's save as durable as the study's: the text into a file beside the target, flushed,
// renamed over the target, and the folder flushed.
bool WriteDurably(const std::filesystem::path& file, const std::string& bytes) {
  const std::filesystem::path temporary = file.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = folder >= 0 && ::fsync(folder) == 0 && ok;
  if (folder >= 0) ::close(folder);
  return ok;
}

// The peer: the same rows as a JSON document written to a file and parsed back.
void PeerJsonSaveLoad10k(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    const nlohmann::ordered_json doc = JsonRows(true);
    if (!WriteDurably(File("run_bench_study.json"), platform::DumpJson(doc, 1)))
      state.SkipWithError("write failed");
    std::ifstream in(File("run_bench_study.json"));
    const auto back = platform::ParseJson<nlohmann::ordered_json>(in);
    rows = back["Scenario"].size();
    if (rows != static_cast<std::size_t>(kRows)) state.SkipWithError("rows lost");
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(PeerJsonSaveLoad10k)->Unit(benchmark::kMillisecond);

}  // namespace

// One untimed save and load of each side: the first round would otherwise time the growth of
// this process's heap for whichever side comes first.
void WarmUp() {
  {
    CZNQProjectSettings root;
    SaveTree(root);
    root.SaveToFile(platform::WidePath(File("run_bench_study.qjps")));
  }
  CZNQProjectSettings back;
  back.LoadFromFile(platform::WidePath(File("run_bench_study.qjps")));
  LoadedRows(back);
  const std::string text = platform::DumpJson(JsonRows(true), 1);
  benchmark::DoNotOptimize(platform::ParseJson<nlohmann::ordered_json>(text).size());
}

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  TheStudy();  // filled once before any round, so that no round times the filling
  WarmUp();
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"SaveStudy10k", "LoadStudy10k", "PeerJsonSaveLoad10k", "Clear10k", "SaveStudyTree10k",
                              "LoadStudyTree10k", "CopyStudyTree10k", "PeerJsonCopy10k"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nstudy / nlohmann::json of the same rows, time:\n");
  bench::PrintSpread("  save + load", bench::SpreadOf(bench::SumTimeRatios(reporter, {"SaveStudy10k", "LoadStudy10k"},
                                                                        {"PeerJsonSaveLoad10k"})),
                     "<= 3");
  bench::PrintTimeRatio(reporter, "  copy of the saved tree / copy of the JSON rows", "CopyStudyTree10k",
                        "PeerJsonCopy10k", "none");
  const bool same = bench::SameWork(reporter, "LoadStudy10k", "PeerJsonSaveLoad10k", "rows");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
