// The model description of 10^4 variables. Our read (parse into pugixml and build the tree)
// beside pugixml's parse with a walk over the variables' attributes; our write (the text
// straight from the tree) beside pugixml's save of the same document with the same indentation.
// Rounds alternate between the sides; the pair ratios are printed as min / median / max with
// the aim. Both sides check the work: the variables found and their attributes, and the bytes
// written (the two writes must give the same text).
#include <cstdio>
#include <malloc.h>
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
  std::size_t variables = 0, attributes = 0;
  for (auto _ : state) {
    const auto r = fmi_xml::parse_model_description(text.data(), text.size());
    const auto& list = r.model->ModelVariables->ScalarVariable;
    variables = list.size();
    attributes = 0;
    for (const auto& v : list) attributes += !v.name.empty() + !v.description.empty() + (v.Real && !v.Real->unit.empty());
    benchmark::DoNotOptimize(r.model.get());
  }
  state.counters["variables"] = static_cast<double>(variables);
  state.counters["attributes"] = static_cast<double>(attributes);
}

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& text = Description();
  std::size_t variables = 0, attributes = 0;
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    variables = attributes = 0;
    // The walk our read does too: each variable's name, description and unit looked at.
    for (auto v : doc.child("fmiModelDescription").child("ModelVariables").children("ScalarVariable")) {
      ++variables;
      attributes += !!*v.attribute("name").value() + !!*v.attribute("description").value() +
                    !!*v.child("Real").attribute("unit").value();
    }
    benchmark::DoNotOptimize(doc);
  }
  state.counters["variables"] = static_cast<double>(variables);
  state.counters["attributes"] = static_cast<double>(attributes);
}

// A sum of the bytes: equal texts give equal sums (the same length is checked beside it).
double Checksum(const std::string& text) {
  double sum = 0;
  for (std::size_t i = 0; i < text.size(); ++i) sum += static_cast<unsigned char>(text[i]) * static_cast<double>(i % 251 + 1);
  return sum;
}

void BM_OurWrite(benchmark::State& state) {
  const std::string& text = Description();
  const auto model = fmi_xml::parse_model_description(text.data(), text.size()).model;
  std::string out;
  for (auto _ : state) {
    out = fmi_xml::model_description_text(model);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["checksum"] = Checksum(out);
}

void BM_PugixmlSave(benchmark::State& state) {
  // The same document, built once by the writer's document form; its save is timed.
  const std::string& text = Description();
  const auto model = fmi_xml::parse_model_description(text.data(), text.size()).model;
  pugi::xml_document doc;
  fmi_xml::write(model, doc.append_child("fmiModelDescription"));
  std::string out;
  for (auto _ : state) {
    fmi_xml::xml_string_writer saved;
    saved.result.reserve(text.size());
    doc.save(saved, "\t", pugi::format_indent, pugi::encoding_utf8);
    out = std::move(saved.result);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["checksum"] = Checksum(out);
}

BENCHMARK(BM_OurRead)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OurWrite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // The allocator's own thresholds fixed, as a process that has run a while has them: left to
  // adjust themselves, they follow whichever large blocks this process freed first (building
  // the description does), and then one side or the other maps and faults its 2 MB copy of
  // the text anew in every round.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  bench::RecordingReporter reporter;
  // Eleven rounds: each is a few tens of milliseconds, and a shared machine's busy spells move
  // single pairs by half.
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_OurRead", "BM_PugixmlParse", "BM_OurWrite", "BM_PugixmlSave"},
                             11))
    return 1;
  std::printf("\nFMU model description, %d variables, ours / pugixml, time:\n", kVariables);
  bench::PrintTimeRatio(reporter, "  read (parse and tree) / parse and walk", "BM_OurRead/iterations:10",
                        "BM_PugixmlParse/iterations:10", "<= 2");
  bench::PrintTimeRatio(reporter, "  write (text from the tree) / save of the same document", "BM_OurWrite/iterations:10",
                        "BM_PugixmlSave/iterations:10", "<= 2");
  bool same = true;
  for (const char* counter : {"variables", "attributes"})
    same = bench::SameWork(reporter, "BM_OurRead/iterations:10", "BM_PugixmlParse/iterations:10", counter) && same;
  for (const char* counter : {"bytes", "checksum"})
    same = bench::SameWork(reporter, "BM_OurWrite/iterations:10", "BM_PugixmlSave/iterations:10", counter) && same;
  std::printf("same work on both sides: %s\n", same ? "yes" : "NO");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
