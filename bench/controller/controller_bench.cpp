// A study of 10,000 scenarios with 20 parameters and 20 goals, saved by a study controller as
// a settings file and loaded into a fresh controller on the windowless panel. The peer does the
// same work with pugixml: it loads the file into a tree of plain objects (every element with its
// attributes, numbers read as numbers) and the scenario rows from it, and saves such a tree back
// as XML. Ratios of wall time, paired round by round, are printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <pugixml.hpp>
#include <string>

#include "bench/common/bench_support.h"
#include "bench/common/study_parts.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "platform/base/text.h"

namespace {

// Times the saving and loading of one large study file through the controller, and the same two
// jobs done with pugixml. One study object is filled on first use and shared by the four
// benchmarks, as is the file path. The two load benchmarks and the pugixml save first write that
// file through the controller, so they don't depend on the save benchmark having run. Each
// benchmark leaves a scenario count, which main compares pair by pair before it deletes the
// scratch folder and picks the exit code.
constexpr int kRows = 10000;
constexpr int kParameters = 20;
constexpr int kGoals = 20;

// The static makes the scratch folder on the first call and gives later callers the same path, so
// saving, loading and clean-up meet at one file.
std::filesystem::path File() {
  static const std::filesystem::path path = bench::MakeScratchFolder("controller-bench-") / "study.qjps";
  return path;
}

// Parses the file afresh and counts Scenario elements at any depth; a file that cannot be parsed
// counts as 0.
std::size_t CountScenarios(const std::filesystem::path& file) {
  pugi::xml_document doc;
  if (!doc.load_file(file.c_str())) return 0;
  return doc.select_nodes("//Scenario").size();
}

struct Study {
  // Declared before the study, which is handed its address: members are destroyed in reverse
  // order, so the view outlives the study.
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
    // The columns go in before the rows, because the loop below indexes each new scenario's values
    // by column.
    CScenarioTable& table = study->GetScenarioTable();
    for (const auto& p : study->GetStudyDefinition().Parameters()) table.AddParameter(p);
    for (const auto& g : study->GetStudyDefinition().Goals()) table.AddGoal(g);
    for (int r = 0; r < kRows; ++r) {
      auto s = table.NewScenario();
      // Row 1234 gets 0.001 * 1234 + 5 = 6.234 in parameter 5, and 300 + 12.34 + 5 = 317.34 in
      // goal 5.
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
  // Fetched before the loop, so that filling the table on the first call is not timed.
  Study& s = TheStudy();
  for (auto _ : state) {
    std::wstring why;
    if (!s.study->SaveSettingsToFile(platform::WidePath(File()), why)) state.SkipWithError("save failed");
  }
  // Taken after the timed loop, in units of 1,000,000 bytes.
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(File())) / 1e6;
  state.counters["scenarios"] = static_cast<double>(CountScenarios(File()));
}
BENCHMARK(SaveStudyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void LoadStudyFile(benchmark::State& state) {
  {
    std::wstring why;
    TheStudy().study->SaveSettingsToFile(platform::WidePath(File()), why);
  }
  for (auto _ : state) {
    // Building the controller and its view stays out of the time; the clock covers the
    // LoadStudyFile call.
    state.PauseTiming();
    auto fresh = std::make_unique<CHeadlessStudyView>();
    boost::shared_ptr<CParametricStudyDlg> study(new CParametricStudyDlg());
    study->SetUI(fresh.get());
    state.ResumeTiming();
    std::wstring why;
    const bool loaded = study->LoadStudyFile(platform::WidePath(File()), why);
    state.PauseTiming();
    // A load that reports success with another number of rows is an error too; the message then
    // gives that number, the reason and the texts shown in the view.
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
    state.counters["scenarios"] = static_cast<double>(study->GetScenarioTable().GetScenarioCount());
    // The study lets go of the view and is destroyed before it, still untimed.
    study->ReleaseUI();
    study.reset();
    fresh.reset();
    // The next pass begins with PauseTiming, which needs a running timer.
    state.ResumeTiming();
  }
}
BENCHMARK(LoadStudyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The peer's objects: a node per element with its attributes (numbers parsed) and children.
struct PeerNode {
  std::string name;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<std::unique_ptr<PeerNode>> children;
};

// Copies an element and, by recursion, its subtree. The scenarios count is added to and not reset
// here, so the caller sets it to zero first.
std::unique_ptr<PeerNode> Build(const pugi::xml_node& e, std::size_t& scenarios) {
  auto n = std::make_unique<PeerNode>();
  n->name = e.name();
  if (n->name == "Scenario") ++scenarios;
  for (const pugi::xml_attribute& a : e.attributes()) {
    char* end = nullptr;
    const double v = std::strtod(a.value(), &end);
    // A value is a number when strtod reads at least one character and stops at the end: "12.5"
    // becomes 12.5, while "12.5mm" and an empty value stay text.
    if (end != a.value() && *end == '\0') n->numbers.emplace_back(a.name(), v);
    else n->texts.emplace_back(a.name(), a.value());
  }
  // Keeps element children in file order; text between tags and comments are left out of the tree.
  for (const pugi::xml_node& c : e.children())
    if (c.type() == pugi::node_element) n->children.push_back(Build(c, scenarios));
  return n;
}

// An xml_node is a light handle, so passing it by value still appends to the caller's document.
// Text attributes come before numeric ones, whatever their order in the source.
void Write(const PeerNode& n, pugi::xml_node parent) {
  pugi::xml_node e = parent.append_child(n.name.c_str());
  for (const auto& [k, v] : n.texts) e.append_attribute(k.c_str()) = v.c_str();
  for (const auto& [k, v] : n.numbers) e.append_attribute(k.c_str()) = v;
  for (const auto& c : n.children) Write(*c, e);
}

void PeerPugixmlLoad(benchmark::State& state) {
  {
    std::wstring why;
    TheStudy().study->SaveSettingsToFile(platform::WidePath(File()), why);
  }
  std::size_t scenarios = 0;
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_file(File().c_str())) state.SkipWithError("pugixml cannot read the file");
    // Reset in each pass, so the counter shows the rows of one load and not the sum of three.
    scenarios = 0;
    auto root = Build(doc.document_element(), scenarios);
    benchmark::DoNotOptimize(root.get());
  }
  state.counters["scenarios"] = static_cast<double>(scenarios);
}
BENCHMARK(PeerPugixmlLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerPugixmlSave(benchmark::State& state) {
  {
    std::wstring why;
    TheStudy().study->SaveSettingsToFile(platform::WidePath(File()), why);
  }
  // Reading the study and building the tree happen once, before the loop; the timed part makes an
  // XML document from the tree and writes it.
  pugi::xml_document source;
  source.load_file(File().c_str());
  std::size_t ignored = 0;
  const auto root = Build(source.document_element(), ignored);
  const auto out = File().parent_path() / "peer.xml";
  for (auto _ : state) {
    // A new document for each pass, or the roots of earlier passes would pile up in it.
    pugi::xml_document doc;
    Write(*root, doc);
    if (!doc.save_file(out.c_str())) state.SkipWithError("pugixml cannot write the file");
  }
  state.counters["scenarios"] = static_cast<double>(CountScenarios(out));
}
BENCHMARK(PeerPugixmlSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"SaveStudyFile", "PeerPugixmlSave", "LoadStudyFile", "PeerPugixmlLoad"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nstudy controller / pugixml doing the same work, time:\n");
  // Google Benchmark adds these parts to the name for Iterations(3) and UseRealTime(), so the text
  // must change along with the registrations above.
  const std::string suffix = "/iterations:3/real_time";
  bench::PrintTimeRatio(reporter, "  save", "SaveStudyFile" + suffix, "PeerPugixmlSave" + suffix, "none");
  bench::PrintTimeRatio(reporter, "  load", "LoadStudyFile" + suffix, "PeerPugixmlLoad" + suffix, "none");
  const bool same = bench::SameWork(reporter, "SaveStudyFile" + suffix, "PeerPugixmlSave" + suffix, "scenarios") &&
                    bench::SameWork(reporter, "LoadStudyFile" + suffix, "PeerPugixmlLoad" + suffix, "scenarios");
  benchmark::Shutdown();
  // File() names the study file, so its parent is the scratch folder, which also holds peer.xml.
  bench::RemoveScratchFolder(File().parent_path());
  return same ? 0 : 1;
}
