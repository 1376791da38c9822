// A characterisation through the study's own table: each scenario's arm results written as the
// solver writes "project_results.xml", evaluated into the scenario's response-surface values,
// and fitted by the characterisation through the table adapter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "study/rsm/adapters/characterisation_values.h"
#include "study/rsm/adapters/design_surfaces.h"
#include "study/rsm/adapters/study_tables.h"
#include "study/rsm/characterisation.h"
#include "study/rsm/rsm_strings.h"
#include "study/rsm/tests/fmu_check.h"
#include "study/rsm/text_helpers.h"
#include "study/run/demo/accepting_view.h"

namespace fs = std::filesystem;
using rsm_test::ScratchDir;
using namespace rsm_test::fmu_check;

namespace {

struct ArmResult {
  const char* name;
  double area, m, p, rho, visc, h, ho;
};

// The results file of one scenario in the solver's layout.
void WriteResults(const fs::path& path, const std::vector<ArmResult>& arms) {
  std::ofstream out(path);
  out << "<?xml version=\"1.0\"?>\n<ProjectResults><GoalsData/><MorvantData>\n";
  int id = 1;
  char line[512];
  for (const auto& a : arms) {
    std::snprintf(
        line, sizeof line,
        "<Arm><Name>%s</Name><ID>%d</ID><Area>%.17g</Area><M>%.17g</M><P>%.17g</P><T>300</T>"
        "<Rho>%.17g</Rho><Visc>%.17g</Visc><Cp>1005</Cp><H>%.17g</H><Ho>%.17g</Ho><K>0.026</K></Arm>\n",
        a.name, id++, a.area, a.m, a.p, a.rho, a.visc, a.h, a.ho);
    out << line;
  }
  out << "<ContactArea>0.5</ContactArea><AveWallTemp>310</AveWallTemp></MorvantData></ProjectResults>\n";
}

// A table of a three-arm component (reference R, arms A and B), thermal: kinds 1, 2 and 3 for A
// and B, then the net heat flow and its scale.
void AddCharacterisationParameters(CScenarioTable& table) {
  auto& list = table.GetRsmParameters().parameters;
  const CNumber none;
  for (int kind : {1, 2, 3})
    for (const wchar_t* arm : {L"A", L"B"}) list.push_back(MakeRsmParameter(none, arm, kind));
  list.push_back(MakeRsmParameter(none, L"", 4));
  list.push_back(MakeRsmParameter(none, L"", 5));
}

class StudyCallbacks : public fmu::ICreateResponseSurfaceCallbacks {
 public:
  explicit StudyCallbacks(fs::path folder) : folder_(std::move(folder)) {}
  bool GetStudyFolder(std::wstring& folder) override {
    folder = folder_.wstring();
    return true;
  }
  void ShowMessage(const std::wstring& text, int flags) override { messages.emplace_back(text, flags); }
  void OnResponseSurfaceUpdated() override { ++updates; }
  int RunTask(const std::function<void(fmu::Progress*)>& task) override {
    task(nullptr);
    return 0;
  }
  std::vector<std::pair<std::wstring, int>> messages;
  int updates = 0;

 private:
  fs::path folder_;
};

}  // namespace

TEST(CharacterisationValues, WorkedExampleAndAllOrNothing) {
  AcceptingView ui;
  CScenarioTable table(&ui);
  AddCharacterisationParameters(table);
  auto s = table.NewScenario();
  ScratchDir dir;
  const fs::path file = dir.path / "project_results.xml";
  // Two flow arms, 0.2 kg/s through areas of 0.01 at density 1.2: dynamic pressure 41.666...; arm A
  // lies 50 Pa below the reference, so its pressure drop is 1.2.
  WriteResults(file, {{"R", 0.01, -0.2, 100050, 1.2, 1.8e-5, -2000, 300000},
                      {"A", 0.01, 0.2, 100000, 1.2, 1.8e-5, 2500, 302500},
                      {"B", 0.01, 0, 100020, 1.2, 1.8e-5, 0, 301000}});
  std::string why;
  ASSERT_TRUE(rsm::adapters::EvaluateRsmValuesFromFile(*s, file, L"R", {L"R", L"A"}, &why)) << why;
  const auto& v = s->rsmValues->values;
  const auto value = [&](std::size_t k) { return *s->rsmValues->GetValue(k); };
  EXPECT_NEAR(value(0), -0.2 / (0.1 * 1.8e-5), 1e-6);  // kind 1 of A
  EXPECT_NEAR(value(1), 0.0, 0.0);                     // kind 1 of B: no flow
  EXPECT_NEAR(value(2), 1.2, 1e-12);                   // kind 2 of A
  EXPECT_NEAR(value(3), 30 / (0.04 / (1.2 * 2 * 0.0004)), 1e-12);
  EXPECT_EQ(value(4), 2500);  // kind 3: Ho - Ho of the reference
  EXPECT_EQ(value(5), 1000);
  EXPECT_EQ(value(6), 500);   // net heat flow
  EXPECT_EQ(value(7), 2500);  // positive heat flows
  for (const auto& x : v) EXPECT_EQ(x->state, 1);

  // A flow arm without results, or a density of zero, changes nothing and says why.
  auto t = table.NewScenario();
  EXPECT_FALSE(rsm::adapters::EvaluateRsmValuesFromFile(*t, file, L"R", {L"R", L"C"}, &why));
  EXPECT_NE(why.find("arm"), std::string::npos);
  WriteResults(file, {{"R", 0.01, -0.2, 1, 0, 1.8e-5, 0, 0}, {"A", 0.01, 0.2, 1, 0, 1.8e-5, 0, 0}});
  EXPECT_FALSE(rsm::adapters::EvaluateRsmValuesFromFile(*t, file, L"R", {L"R", L"A"}, &why));
  EXPECT_NE(why.find("density"), std::string::npos);
  std::ofstream(file) << "<ProjectResults><GoalsData/></ProjectResults>";
  EXPECT_FALSE(rsm::adapters::EvaluateRsmValuesFromFile(*t, file, L"R", {L"R", L"A"}, &why));
  for (const auto& x : t->rsmValues->values) EXPECT_EQ(x->state, 0);
  // Without a reference or flow arms nothing is computed.
  EXPECT_TRUE(rsm::adapters::EvaluateRsmValuesFromFile(*t, file, L"", {L"R"}, &why));
  EXPECT_TRUE(rsm::adapters::EvaluateRsmValuesFromFile(*t, file, L"R", {}, &why));
  for (const auto& x : t->rsmValues->values) EXPECT_EQ(x->state, 0);
}

TEST(CharacterisationValues, TableAdapterFitsTheCharacterisation) {
  AcceptingView ui;
  CScenarioTable table(&ui);
  AddCharacterisationParameters(table);
  ScratchDir dir;
  // Arm A always takes flow in, arm B always lets it out: B's enthalpy fit has no experiment. The
  // enthalpy rises vary apart from the mass flows, so no input is a combination of the others;
  // 300 W enter through B, a significant net heat flow.
  const double riseA[] = {130, -40, 75, 10, -95, 160, 35, -15, 90};
  const double riseB[] = {-60, 140, 25, -110, 55, 5, 170, -80, 45};
  int row = 0;
  for (double mA : {-0.03, -0.02, -0.01})
    for (double mB : {0.005, 0.01, 0.02}) {
      const double mR = -(mA + mB);
      const double hoR = 300000, hoA = hoR + 400 * mA + riseA[row], hoB = hoR + riseB[row] + 30 * mB;
      const fs::path file = dir.path / ("results_" + std::to_string(row) + ".xml");
      WriteResults(file,
                   {{"R", 0.02, mR, 100000, 1.2, 1.8e-5, mR * hoR, hoR},
                    {"A", 0.01, mA, 100000 - 2e5 * mA * mA - 50 * mB, 1.2, 1.8e-5, mA * hoA, hoA},
                    {"B", 0.01, mB, 100000 - 1e5 * mB * mB + 20 * mA, 1.2, 1.8e-5, mB * hoB + 300, hoB}});
      auto s = table.NewScenario();
      std::string why;
      ASSERT_TRUE(rsm::adapters::EvaluateRsmValuesFromFile(*s, file, L"R", {L"R", L"A", L"B"}, &why)) << why;
      s->SetStatus(kSolved);
      table.AddScenario(s);
      ++row;
    }
  rsm::adapters::ScenarioTableAdapter adapter(table);
  StudyCallbacks callbacks(dir.path);
  fmu::CreateResponseSurface(callbacks, adapter);
  ASSERT_EQ(callbacks.messages.size(), 1u);
  EXPECT_EQ(callbacks.messages[0].first, RsmString(rsm_strings::kCharacterisationDone));
  EXPECT_EQ(callbacks.updates, 1);
  const auto& surface = adapter.Surface();
  EXPECT_FALSE(surface.pressureDropText.empty());
  ASSERT_EQ(surface.enthalpyDefinitions.size(), 2u);
  EXPECT_EQ(surface.enthalpyDefinitions[0].name, L"A");
  EXPECT_EQ(surface.enthalpyDefinitions[0].scenarioRows.size(), 9u);
  EXPECT_FALSE(surface.enthalpyDefinitions[0].modelText.empty());
  EXPECT_TRUE(surface.enthalpyDefinitions[1].modelText.empty());
  EXPECT_TRUE(surface.enthalpyDefinitions[1].scenarioRows.empty());
  ASSERT_EQ(surface.errors.size(), 5u);  // two pressure drops, two enthalpies, the net heat flow
  EXPECT_TRUE(surface.errors[2]);
  EXPECT_FALSE(surface.errors[3]);
  EXPECT_TRUE(surface.errors[4]);
  EXPECT_FALSE(surface.netHeatFlowText.empty());

  // Exported as the study controller exports it: the package passes the schema, and the compiled
  // model gives the viewer core's values of the stored model texts.
  znq_shared_array<fmu::proj::Arm> arms;
  ASSERT_TRUE(ReadProjectArms(CZNQString((dir.path / "results_0.xml").wstring().c_str()), arms));
  rsm::adapters::FmuRecords records;
  rsm::adapters::MakeCharacterisationFmu(adapter, L"Tee", L"R", {arms.begin(), arms.end()}, records);
  ASSERT_EQ(records.model.inputs.size(), 4u);
  ASSERT_EQ(records.model.outputs.size(), 5u);
  EXPECT_EQ(records.model.otherArmNames, (std::vector<std::wstring>{L"A", L"B"}));
  ASSERT_EQ(records.rows.size(), 9u);
  fmu::CharacterisationMetadata metadata;
  metadata.modelName = records.model.name;
  const fs::path package = dir.path / "tee.fmu";
  std::string error;
  ASSERT_TRUE(fmu::ExportRsmFmu(package.wstring(), records.model, metadata, records.rows, nullptr, &error))
      << error;
  const fs::path unpacked = dir.path / "unpacked";
  Extract(ReadZip(package), unpacked);
  EXPECT_NE(rsm_test::ReadFile(unpacked / "resources/metadata.xml").find("Thermal"), std::string::npos);
  CompiledFmu compiled(unpacked / "sources", dir.path / "tee.so", records.model);
  ASSERT_TRUE(compiled.ok());
  for (std::size_t r = 0; r + 1 < records.rows.size(); r += 2) {
    std::vector<double> x(4);
    for (std::size_t j = 0; j < 4; ++j) x[j] = 0.5 * (records.rows[r][j] + records.rows[r + 1][j]);
    const std::vector<double> out = compiled.Outputs(x);
    ASSERT_EQ(out.size(), 5u);
    const auto pressure = ViewerValues(surface.pressureDropText, x);
    const auto& a = surface.enthalpyDefinitions[0];
    std::vector<double> sub;
    for (auto p : a.inputPositions) sub.push_back(x[p]);
    const auto enthalpy = ViewerValues(a.modelText, sub);
    const auto heat = ViewerValues(surface.netHeatFlowText, x);
    const auto name = [&](std::size_t k) {
      return ViewerName(UTF8Encode(records.model.outputs[k].displayName));
    };
    const double expected[] = {pressure.at(name(0)), pressure.at(name(1)), enthalpy.at(name(2)), 0.0,
                               heat.at(name(4))};
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_NEAR(out[k], expected[k], 1e-12 * std::max(1.0, std::fabs(expected[k]))) << name(k);
  }

  // A second fit over the same rows leaves the stored model; a removed row empties it.
  fmu::CreateResponseSurface(callbacks, adapter);
  EXPECT_EQ(callbacks.messages.back().first, RsmString(rsm_strings::kCharacterisationExists));
  table.RemoveScenario(8, false);
  EXPECT_TRUE(adapter.Surface().pressureDropText.empty());

  // Last, as it needs outside data: the model description against the FMI 1.0 schema.
  const fs::path schema = FmiSchemaFile();
  if (schema.empty()) GTEST_SKIP() << kNoFmiSchema;
  EXPECT_EQ(CheckModelDescription(schema, unpacked / "modelDescription.xml"), 0);
}

namespace {
// A characterisation table whose response-surface list mixes the kinds.
class MixedKindsTable : public rsm::ScenarioTable {
 public:
  MixedKindsTable() {
    const CNumber none;
    for (auto [name, kind] : {std::pair{L"", 4}, {L"A", 3}, {L"B", 2}, {L"A", 1}, {L"A", 2}, {L"", 5}})
      params_.push_back(MakeRsmParameter(none, name, kind));
    surface_.pressureDropText = "fitted";
  }
  const std::vector<boost::shared_ptr<rsm::CRsmParameter>>& RsmParameters() const override { return params_; }
  std::size_t ScenarioCount() const override { return 0; }
  boost::optional<double> RsmValue(std::size_t, std::size_t) const override { return boost::none; }
  fmu::proj::ResponseSurface& Surface() override { return surface_; }

 private:
  std::vector<boost::shared_ptr<rsm::CRsmParameter>> params_;
  fmu::proj::ResponseSurface surface_;
};
}  // namespace

// The component's outputs are the list's kinds 2, 3 and 4 in the list's order, not grouped by
// kind; its inputs the kinds 1 and 3 in the list's order.
TEST(CharacterisationValues, ExportKeepsTheListOrder) {
  MixedKindsTable table;
  rsm::adapters::FmuRecords records;
  rsm::adapters::MakeCharacterisationFmu(table, L"Tee", L"R", {}, records);
  std::vector<int> outputKinds, inputKinds;
  for (const auto& o : records.model.outputs) outputKinds.push_back(o.kind);
  for (const auto& i : records.model.inputs) inputKinds.push_back(i.kind);
  EXPECT_EQ(outputKinds, (std::vector<int>{4, 3, 2, 2}));
  EXPECT_EQ(inputKinds, (std::vector<int>{3, 1}));
}
