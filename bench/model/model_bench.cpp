// Speed of the study model: generating and validating the values of a 10-parameter study with
// 10,000 scenarios, and saving and loading 1,000 goals and 1,000 parameters through the
// settings tree (in memory and as settings text). The peer is nlohmann::json building and
// dumping, then parsing and reading back, the same data; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>

#include "bench/common/bench_support.h"
#include "bench/common/study_parts.h"
#include "fileio/project_settings.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/numeric_parameter.h"
#include "study/model/study_context.h"

namespace {

// GenerateAndValidate stands alone: it regenerates the values of ten parameters and checks each
// against its limits. The other benchmarks share the Entities data, which is built before their
// timed loops. SaveTree turns it into a settings tree and LoadTree makes objects from that tree
// again, either directly or after a pass through text, while JsonRoundTrip does the whole trip
// through JSON. Each trip returns how many objects it made, and main compares these counts between
// the tree and JSON sides before choosing the exit code.
constexpr int kParameters = 10;
constexpr int kScenarios = 10000;
constexpr int kEntities = 1000;

using bench::Units;

// Builds a distinct definition for each index; only the group type repeats, from 100 to 106. Index
// 9 gives group type 102, feature "{F-9}" named "Heater 9" and parameter "{ID-9}" named "Power 9".
CParameterDefinition Def(int i) {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 100 + i % 7, L"Sources"),
                                 L"{F-" + std::to_wstring(i) + L"}", L"Heater " + std::to_wstring(i));
  def.Parent = def.Feature;
  def.Name = L"Power " + std::to_wstring(i);
  def.Type = 3;
  def.ID = L"{ID-" + std::to_wstring(i) + L"}";
  return def;
}

// Ten parameters of the kinds a study mixes: ranges by count, by step, step-out and lists.
std::vector<boost::shared_ptr<CNumericParameter>> TenParameters() {
  std::vector<boost::shared_ptr<CNumericParameter>> out;
  CZNQString message;
  for (int i = 0; i < kParameters; ++i) {
    // Even indexes get REAL limits and odd ones INTEGER. As i % 4 picks the variation below, the
    // count and step-out kinds always meet REAL, the step and list kinds INTEGER.
    const CNumericParameter::Limits limits{i % 2 ? CNumericParameter::INTEGER : CNumericParameter::REAL,
                                           CNumericParameter::INCLUSIVE, -1e6, CNumericParameter::EXCLUSIVE,
                                           1e7};
    // The variation type given here is only a start: every branch of the switch sets a variation
    // of its own.
    auto p = CNumericParameter::Create(Def(i), CNumber(znq_units::kind_length, Units()), limits, 1,
                                       vtDiscrete);
    switch (i % 4) {
      case 0:
        p->SetVariation(boost::make_shared<CVariationMinMaxN>(0, 1, kScenarios));
        break;
      case 1:
        // Both ends count: 0 to 9999 in steps of 1 makes 10000 values.
        p->SetVariation(boost::make_shared<CVariationMinMaxStep>(0, kScenarios - 1, 1));
        break;
      case 2:
        // 5000 steps on one side, 4999 on the other and the start value itself add up to 10000.
        p->SetVariation(boost::make_shared<CVariationStepOut>(5000, 1, kScenarios / 2, kScenarios / 2 - 1));
        break;
      default: {
        znq_shared_array<double> list(kScenarios);
        for (int k = 0; k < kScenarios; ++k) list[k] = k * 0.5;
        p->SetVariation(boost::make_shared<CVariationDiscrete>(list));
      }
    }
    out.push_back(p);
  }
  return out;
}

void GenerateAndValidate(benchmark::State& state) {
  const auto parameters = TenParameters();
  for (auto _ : state) {
    std::size_t valid = 0;
    for (const auto& p : parameters) {
      p->GetVariation()->Invalidate();  // force a new generation each round
      const ParamValueArray values = p->GetValues();
      // The cast in the loop body is unchecked. It holds because TenParameters makes numeric
      // parameters only; adding another kind there would break it.
      for (const auto& v : values)
        valid += p->CheckValue(static_cast<const CNumericParamValue&>(*v).GetDouble());
    }
    benchmark::DoNotOptimize(valid);
  }
  // Counts 10 x 10000 values per iteration, which is right only while every variation in
  // TenParameters yields kScenarios values.
  state.SetItemsProcessed(state.iterations() * kParameters * kScenarios);
}
BENCHMARK(GenerateAndValidate)->Unit(benchmark::kMillisecond);

// The source records for both the settings tree and the JSON side. The benchmarks hold it const,
// so each iteration saves the same data.
struct Entities {
  std::vector<boost::shared_ptr<CNumericParameter>> parameters;
  std::vector<boost::shared_ptr<CGoal>> goals;
  Entities() {
    for (int i = 0; i < kEntities; ++i) {
      auto p = CNumericParameter::Create(Def(i), CNumber(znq_units::kind_length, Units()), {}, i * 0.25,
                                         vtMinMaxN);
      // JsonRoundTrip casts this variation to CVariationMinMaxN without a check, so the kind must
      // not change here alone.
      p->SetVariation(boost::make_shared<CVariationMinMaxN>(0, i + 1, 5));  // a real range: min = max is refused on load
      parameters.push_back(p);
      // The name carries angle brackets, an ampersand and quotes, so a text form has to bring
      // special characters through the trip.
      auto g = CGoal::Create(CNumber(znq_units::kind_temperature, Units()),
                             (L"{G-" + std::to_wstring(i) + L"}").c_str(),
                             (L"Temperature <" + std::to_wstring(i) + L"> & \"max\"").c_str());
      g->objective = OBJECTIVE_MINIMIZE;
      // Weights cycle through 1, 2 and 3.
      g->weight = 1 + i % 3;
      g->upperBoundOn = true;
      g->upperBound = 350 + i;
      goals.push_back(g);
    }
  }
};

CZNQProjectSettings SaveTree(const Entities& e) {
  CStudySaver saver;
  // LoadTree sets the same mode; change both together.
  saver.SetStudyMode(2);
  for (const auto& p : e.parameters) saver.SaveStudyParameter(p);
  for (const auto& g : e.goals) saver.SaveStudyGoal(g);
  // Sections are moved into place, the lists taken from the saver without a copy.
  CZNQProjectSettings tree, params, goals;
  // The move may leave the saver's globals empty, so the saver is used up from here on: everything
  // has to be saved before this point.
  tree.SetChildAt(L"Globals", std::move(saver.GetGlobals()), 0);
  // Taken once, after the last Save call, since the lists are moved out and not copied.
  CStudySaver::Lists lists = saver.TakeLists();
  params.m_children[CZNQString(L"Group")] = std::move(lists.groups);
  params.m_children[CZNQString(L"Feature")] = std::move(lists.features);
  params.m_children[CZNQString(L"Parameter")] = std::move(lists.parameters);
  // A section is a list of nodes. Exactly one is pushed for "Parameters" and one for "Goals", and
  // List reads only the first.
  tree.m_children[CZNQString(L"Parameters")].push_back(std::move(params));
  goals.m_children[CZNQString(L"Goal")] = std::move(lists.goals);
  tree.m_children[CZNQString(L"Goals")].push_back(std::move(goals));
  return tree;
}

// The lists are read in place (the tree's child lists are public), as the study's load may.
const std::vector<CZNQProjectSettings>& List(const CZNQProjectSettings& node, const wchar_t* section,
                                             const wchar_t* key) {
  // Static because a reference to it is returned; a local vector would be gone before the caller's
  // loop starts.
  static const std::vector<CZNQProjectSettings> none;
  const auto s = node.m_children.find(CZNQString(section));
  // The empty test must come before front(), which is undefined on an empty vector. A missing
  // section, an empty one and a missing key all end as an empty list, so the caller's loop simply
  // does nothing.
  if (s == node.m_children.end() || s->second.empty()) return none;
  const auto l = s->second.front().m_children.find(CZNQString(key));
  return l == s->second.front().m_children.end() ? none : l->second;
}

// Units, mode and globals are set on the loader first. Groups then go in before features and
// features before parameters, so that a record referring to one of them finds it there.
std::size_t LoadTree(const CZNQProjectSettings& tree) {
  CStudyLoader loader;
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  loader.SetStudyMode(2);
  CZNQProjectSettings globals;
  tree.GetChild(L"Globals", globals, 0);
  loader.SetGlobals(globals);
  for (const auto& n : List(tree, L"Parameters", L"Group")) loader.AddGroup(LoadGroup(loader, n));
  for (const auto& n : List(tree, L"Parameters", L"Feature")) loader.AddFeature(LoadFeature(loader, n));
  // Counts non-null results only, so a refused record lowers the total. A complete load gives 1000
  // parameters + 1000 goals = 2000.
  std::size_t made = 0;
  for (const auto& n : List(tree, L"Parameters", L"Parameter"))
    made += static_cast<bool>(LoadStudyParameter(loader, n));
  for (const auto& n : List(tree, L"Goals", L"Goal")) made += static_cast<bool>(LoadGoal(loader, n));
  return made;
}

void SettingsTreeInMemory(benchmark::State& state) {
  const Entities e;
  std::size_t made = 0;
  // The temporary tree lives until LoadTree returns, which keeps the references handed out by List
  // valid.
  for (auto _ : state) benchmark::DoNotOptimize(made = LoadTree(SaveTree(e)));
  state.counters["made"] = static_cast<double>(made);
  state.SetItemsProcessed(state.iterations() * 2 * kEntities);
}
BENCHMARK(SettingsTreeInMemory)->Unit(benchmark::kMillisecond);

void SettingsTreeText(benchmark::State& state) {
  const Entities e;
  std::size_t made = 0;
  for (auto _ : state) {
    const std::wstring text = SaveTree(e).ToText();
    // A fresh tree for each iteration, so nothing from the round before can be counted again.
    CZNQProjectSettings back;
    back.LoadFromText(text);
    benchmark::DoNotOptimize(made = LoadTree(back));
  }
  state.counters["made"] = static_cast<double>(made);
  state.SetItemsProcessed(state.iterations() * 2 * kEntities);
}
BENCHMARK(SettingsTreeText)->Unit(benchmark::kMillisecond);

// The peer: the same records built as JSON, dumped, parsed and read back into entities.
std::string ToUtf8(const CZNQString& s) { return platform::ToUtf8(s.str()); }
CZNQString FromUtf8(const std::string& s) { return CZNQString(platform::FromUtf8(s)); }

// Makes one pass from entities to JSON text and back to new entities, and returns how many were
// made. The names and identifiers are converted to UTF-8 and back on the way, as the entities hold
// wide strings.
std::size_t JsonRoundTrip(const Entities& e) {
  nlohmann::ordered_json doc;
  auto& params = doc["Parameter"] = nlohmann::ordered_json::array();
  for (const auto& p : e.parameters) {
    double lo = 0, hi = 0;
    int n = 0;
    // The unchecked cast relies on Entities giving every parameter this kind of variation.
    static_cast<const CVariationMinMaxN&>(*p->GetVariation()).GetSettings(lo, hi, n);
    params.push_back({{"Class", 0},
                      {"Feature",
                       {{"UUID", ToUtf8(p->Feature->UUID)},
                        {"Name", ToUtf8(p->Feature->Name)},
                        {"ContentType", 0},
                        {"Type", p->Feature->group->Type}}},
                      {"Type", p->CParameter::Type},
                      {"Name", ToUtf8(p->Name)},
                      {"ID", ToUtf8(p->ID)},
                      {"Units", p->GetUnitKind()},
                      {"Variation", {{"Class", 2}, {"Min", lo}, {"Max", hi}, {"N", n}}},
                      {"Value", p->GetCurrentValue()},
                      {"ValueType", 2}});
  }
  // ordered_json keeps its members in a vector, so adding this key may move "Parameter"; the
  // params reference must not be used after this line.
  auto& goals = doc["Goal"] = nlohmann::ordered_json::array();
  for (const auto& g : e.goals)
    goals.push_back({{"Units", g->GetUnitKind()},
                     {"UUID", ToUtf8(g->GetIdentity())},
                     {"Name", ToUtf8(g->GetName())},
                     {"MultiOptimization",
                      {{"Target", static_cast<int>(g->objective)},
                       {"Importance", g->weight},
                       {"Constraint",
                        {{{"Enable", g->lowerBoundOn}, {"Value", g->lowerBound}},
                         {{"Enable", g->upperBoundOn}, {"Value", g->upperBound}}}}}}});
  const std::string text = platform::DumpJson(doc);
  const auto back = platform::ParseJson<nlohmann::ordered_json>(text);
  std::size_t made = 0;
  // One converter is made per trip and shared by all the entities read back.
  const auto units = Units();
  // back is const, and operator[] on a const object must not be given a missing key. Each key read
  // below therefore has to be written above under the same name.
  for (const auto& p : back["Parameter"]) {
    CParameterDefinition def;
    def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, p["Feature"]["Type"].get<int>(), L""),
                                   FromUtf8(p["Feature"]["UUID"].get<std::string>()),
                                   FromUtf8(p["Feature"]["Name"].get<std::string>()));
    def.Parent = def.Feature;
    def.Type = p["Type"].get<int>();
    def.Name = FromUtf8(p["Name"].get<std::string>());
    def.ID = FromUtf8(p["ID"].get<std::string>());
    const auto& v = p["Variation"];
    auto variation = boost::make_shared<CVariationMinMaxN>(v["Min"].get<double>(), v["Max"].get<double>(),
                                                           v["N"].get<int>());
    // make_shared throws instead of returning null, so each parameter that gets this far adds one.
    made += static_cast<bool>(boost::make_shared<CNumericParameter>(
        def, CNumber(p["Units"].get<int>(), units), CNumericParameter::Limits(), p["Value"].get<double>(),
        variation));
  }
  for (const auto& g : back["Goal"]) {
    auto goal =
        CGoal::Create(CNumber(g["Units"].get<int>(), units), FromUtf8(g["UUID"].get<std::string>()).c_str(),
                      FromUtf8(g["Name"].get<std::string>()).c_str());
    const auto& m = g["MultiOptimization"];
    // Undoes the cast to int made when the goal was written, as JSON holds the enumeration as a
    // number.
    goal->objective = static_cast<VaristadTargetType>(m["Target"].get<int>());
    goal->weight = m["Importance"].get<double>();
    // "Constraint" is an array of two objects: index 0 is the lower bound and index 1 the upper,
    // in the order written above.
    goal->lowerBoundOn = m["Constraint"][0]["Enable"].get<bool>();
    goal->lowerBound = m["Constraint"][0]["Value"].get<double>();
    goal->upperBoundOn = m["Constraint"][1]["Enable"].get<bool>();
    goal->upperBound = m["Constraint"][1]["Value"].get<double>();
    made += static_cast<bool>(goal);
  }
  return made;
}

void PeerJsonDumpParse(benchmark::State& state) {
  const Entities e;
  std::size_t made = 0;
  for (auto _ : state) benchmark::DoNotOptimize(made = JsonRoundTrip(e));
  state.counters["made"] = static_cast<double>(made);
  // The same item count as the settings benchmarks, 2000 per iteration, so the rates can be
  // compared directly.
  state.SetItemsProcessed(state.iterations() * 2 * kEntities);
}
BENCHMARK(PeerJsonDumpParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  // GenerateAndValidate takes its turn in the rounds but has no peer, so it appears in no ratio
  // below.
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"GenerateAndValidate", "SettingsTreeInMemory", "SettingsTreeText", "PeerJsonDumpParse"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nsave and load / nlohmann::json dump and parse of the same records, time:\n");
  bool same = true;
  // Both forms of the tree are measured against the one JSON benchmark. The in-memory form makes
  // no text at all, while the peer always dumps and parses.
  for (const char* name : {"SettingsTreeInMemory", "SettingsTreeText"}) {
    bench::PrintTimeRatio(reporter, std::string("  ") + name, name, "PeerJsonDumpParse", "<= 2");
    // SameWork is called first so that a mismatch in one form does not skip the check of the
    // other.
    same = bench::SameWork(reporter, name, "PeerJsonDumpParse", "made") && same;
  }
  benchmark::Shutdown();
  return same ? 0 : 1;
}
