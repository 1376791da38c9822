// A characterization study run end to end on the stand-in core: a component with a flow
// opening and a reference boundary condition, its opening's mass flow varied, every row solved
// by the solver, and each row's response-surface values derived from the arms it wrote.
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "standin/standin_core.h"
#include "platform/runtime/executor.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/controller/tests/controller_fixture.h"
#include "study/controller/tests/standin_host.h"
#include "study/controller/tests/test_support.h"
#include "study/model/characterisation.h"
#include "study/model/variation.h"

namespace fs = std::filesystem;
using controller_test::Units;

namespace {

// The inlet of examples/standin/heatsink-component.
constexpr const char* kInletUuid = "5A6B7C8D-1111-4222-8333-944455566677";
constexpr double kInletArea = 0.01;
constexpr double kAirViscosity = 1.8e-5;  // the stand-in solver's air

boost::shared_ptr<CNumericParameter> InletMassFlow() {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 0, L""), CZNQString(kInletUuid), L"Inlet");
  def.Parent = def.Feature;
  def.Name = L"Mass Flow";
  def.Type = 106;
  auto p = CNumericParameter::Create(
      def, CNumber(102, Units()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 0.02,
      VARIATION_DISCRETE);
  p->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>({0.02})));
  return p;
}

class CharacterisationRun : public StandinPanelTest {
 protected:
  void SetUp() override {
    StandinPanelTest::SetUp();
    const fs::path folder = dir / "component";
    fs::create_directories(folder);
    // The heatsink as a component: an inlet whose mass flow is a feature parameter (type 106)
    // and a wall that closes the mass balance and is the component's reference.
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink-component/standin.json",
                  folder / "standin.json");
    // The run waits on the process's executor: the core posts its ends there.
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kInline;
    ASSERT_NO_FATAL_FAILURE(OpenPanel(folder, L"Component", options));
  }
  /// Mode 4 with the inlet's mass flow as its parameter and one row per flow.
  void CharacterizeOver(const std::vector<double>& flows, bool prepare = true) {
    study->SetStudyMode(modeCharacterization);
    ASSERT_EQ(study->GetStudyMode(), modeCharacterization);
    study->GetStudyDefinition().AddParameter(InletMassFlow());
    study->RebuildScenarioTable(1, 0);
    CScenarioTable& table = study->GetScenarioTable();
    ASSERT_EQ(table.GetParameterCount(), 1);
    // The response-surface parameters of the component, made by the controller from its arms.
    if (!prepare) {
      for (const double flow : flows) {
        auto value = table.GetParameter(0)->NewValue();
        dynamic_cast<CNumericParamValue*>(value.get())->SetDouble(flow);
        table.AddScenario(table.CreateScenario({value}));
      }
      return;
    }
    int code = -1;
    study->PrepareCharacterization(code);
    ASSERT_EQ(code, 0) << (view.messages.empty() ? "" : platform::ToUtf8(view.messages.back().text));
    ASSERT_FALSE(table.GetRsmParameters().parameters.empty());
    for (const double flow : flows) {
      auto value = table.GetParameter(0)->NewValue();
      auto* numeric = dynamic_cast<CNumericParamValue*>(value.get());
      ASSERT_TRUE(numeric);
      numeric->SetDouble(flow);
      table.AddScenario(table.CreateScenario({value}));
    }
    ASSERT_EQ(table.GetScenarioCount(), static_cast<int>(flows.size()));
  }

};

}  // namespace

TEST_F(CharacterisationRun, TheComponentsArmsPassTheCheckWithTheWallAsReference) {
  ASSERT_NO_FATAL_FAILURE(CharacterizeOver({0.02}));
  CZNQString reference;
  std::vector<CZNQString> names;
  EXPECT_EQ(study->Runner().GetCharacterizationArms(reference, names), 0u);
  EXPECT_EQ(reference, CZNQString(L"Wall"));
  EXPECT_EQ(names, (std::vector<CZNQString>{L"Wall", L"Inlet"}));
  CZNQString status;
  EXPECT_TRUE(study->GetCharacterizationStatus(status));
  EXPECT_EQ(view.progressText, status.str());  // the status line says the study is ready
}

TEST_F(CharacterisationRun, EveryRowIsSolvedAndItsValuesDerivedFromItsArms) {
  const std::vector<double> flows = {0.01, 0.02, 0.035};
  ASSERT_NO_FATAL_FAILURE(CharacterizeOver(flows));
  const fs::path report = dir / "run.txt";
  ASSERT_EQ(study->RunCommand(L"run", report.wstring().c_str(), 0), 0) << view.progressText;
  CScenarioTable& table = study->GetScenarioTable();
  for (int r = 0; r < table.GetScenarioCount(); ++r) {
    const auto s = table.GetScenario(r);
    ASSERT_EQ(s->status, kSolved) << r << ": " << s->statusText.str();
    ASSERT_TRUE(s->armResults) << r;
    ASSERT_TRUE(s->rsmValues) << r;
    int derived = 0;
    for (const auto& value : s->rsmValues->values) {
      ASSERT_TRUE(value);
      ASSERT_EQ(value->state, 1) << r << " kind " << value->GetFeatureKind();
      ++derived;
      if (value->GetFeatureKind() == 1) {
        // The opening's flow made dimensionless by its area and the air's viscosity.
        const double expected = -flows[r] / (std::sqrt(kInletArea) * kAirViscosity);
        EXPECT_NEAR(value->value, expected, 1e-9 * std::fabs(expected)) << r;
      }
      if (value->GetFeatureKind() == 2) {
        EXPECT_DOUBLE_EQ(value->value, 0) << r;  // one pressure everywhere: no drop
      }
    }
    // Mass flow and pressure drop of each arm but the reference.
    EXPECT_EQ(derived, 2) << r;
  }
  // The table's arm list follows the last imported results: every arm of the component, kept
  // in the table's response surface and so saved with the study.
  const auto arms = study->Runner().TableArms();
  ASSERT_EQ(arms.size(), 2u);
  znq_shared_array<char> bytes;
  ASSERT_EQ(study->SaveSettings(bytes), 0);
  StudyOnHeadlessView loaded;
  ASSERT_EQ(loaded.study->LoadSettings(bytes), 0);
  const auto& read = loaded.table().GetResponseSurface().arms;
  ASSERT_EQ(read.size(), arms.size());
  for (std::size_t i = 0; i < arms.size(); ++i) {
    EXPECT_EQ(read[i].name, arms[i].name);
    EXPECT_DOUBLE_EQ(read[i].area, arms[i].area);
  }
}

TEST_F(CharacterisationRun, ARunMakesTheResponseSurfaceParametersWhenTheStudyHasNone) {
  ASSERT_NO_FATAL_FAILURE(CharacterizeOver({0.01, 0.02}, false));
  ASSERT_TRUE(study->GetScenarioTable().GetRsmParameters().parameters.empty());
  ASSERT_EQ(study->RunCommand(L"run", (dir / "run.txt").wstring().c_str(), 0), 0) << view.progressText;
  EXPECT_FALSE(study->GetScenarioTable().GetRsmParameters().parameters.empty());
  for (int r = 0; r < 2; ++r) {
    const auto s = study->GetScenarioTable().GetScenario(r);
    ASSERT_TRUE(s->rsmValues) << r;
    for (const auto& value : s->rsmValues->values) EXPECT_EQ(value->state, 1) << r;
  }
}
