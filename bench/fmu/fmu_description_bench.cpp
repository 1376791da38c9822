// The model description of 10^4 variables: our read (parse and tree) and write beside pugixml's
// plain parse of the same bytes, and xmllint --noout of the same file. Rounds alternate between
// the sides; each round's ratio to the pugixml parse is kept and printed as min/median/max. Both
// sides check the work: the same number of variables is found.
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/common/bench_support.h"
#include "panels/fmu/fmi_xml/fmi_io.h"

namespace {

constexpr int kVariables = 10000;

const std::string& Description() {
  static const std::string text = [] {
    auto m = std::make_shared<fmi_xml::fmiModelDescription_t>();
    m->modelName = "Bench";
    m->guid = "{0}";
    m->CoSimulation.emplace();
    m->CoSimulation->modelIdentifier = "bench";
    m->ModelVariables.emplace();
    m->ModelStructure.emplace();
    m->ModelStructure->Outputs.emplace();
    for (int i = 0; i < kVariables; ++i) {
      auto& v = m->ModelVariables->ScalarVariable.emplace_back();
      v.name = "v" + std::to_string(i);
      v.description = "variable & \"number\" " + std::to_string(i);
      v.valueReference = static_cast<std::uint32_t>(i);
      v.causality = i % 2 ? fmi_xml::output : fmi_xml::input;
      v.initial = i % 2 ? fmi_xml::initial_not_given : fmi_xml::exact;
      v.Real.emplace();
      v.Real->unit = "K";
      v.Real->min = 0;
      v.Real->max = 1000 + i;
      v.Real->start = i % 2 ? 0 : 293.15 + i * 1e-3;
      if (i % 2) {
        m->ModelStructure->Outputs->Unknown.emplace_back().index = static_cast<std::uint32_t>(i + 1);
      }
    }
    return fmi_xml::model_description_text(m);
  }();
  return text;
}

void BM_OurRead(benchmark::State& state) {
  const std::string& text = Description();
  for (auto _ : state) {
    const auto r = fmi_xml::parse_model_description(text.data(), text.size());
    if (r.model->ModelVariables->ScalarVariable.size() != kVariables) state.SkipWithError("variables lost");
    benchmark::DoNotOptimize(r.model.get());
  }
}

void BM_OurWrite(benchmark::State& state) {
  const std::string& text = Description();
  const auto model = fmi_xml::parse_model_description(text.data(), text.size()).model;
  for (auto _ : state) {
    const std::string out = fmi_xml::model_description_text(model);
    if (out.size() != text.size()) state.SkipWithError("a different text");
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& text = Description();
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    std::size_t n = 0;
    for (auto v : doc.child("fmiModelDescription").child("ModelVariables").children("ScalarVariable")) n += !v.empty();
    if (n != kVariables) state.SkipWithError("variables lost");
  }
}

void BM_XmllintNoout(benchmark::State& state) {
  bench::ScratchDir dir("fmu-bench-");
  const auto file = dir.path() / "modelDescription.xml";
  { std::ofstream(file, std::ios::binary) << Description(); }
  for (auto _ : state) {
    const std::string command = "xmllint --noout '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
  }
}

BENCHMARK(BM_OurRead)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OurWrite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintRatio(const bench::RecordingReporter& r, const std::string& ours, const std::string& peer) {
  const auto* a = r.Find(ours);
  const auto* b = r.Find(peer);
  if (!a || !b || a->real.empty() || a->real.size() != b->real.size()) return;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a->real.size(); ++i) ratios.push_back(a->real[i] / b->real[i]);
  std::sort(ratios.begin(), ratios.end());
  std::cout << ours << " / " << peer << ": min " << ratios.front() << ", median " << ratios[ratios.size() / 2]
            << ", max " << ratios.back() << " (" << ratios.size() << " alternating rounds)\n";
}

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_OurRead", "BM_PugixmlParse", "BM_OurWrite", "BM_XmllintNoout"}, 5))
    return 1;
  PrintRatio(reporter, "BM_OurRead", "BM_PugixmlParse");
  PrintRatio(reporter, "BM_OurWrite", "BM_PugixmlParse");
  PrintRatio(reporter, "BM_XmllintNoout", "BM_PugixmlParse");
  benchmark::Shutdown();
  return 0;
}
