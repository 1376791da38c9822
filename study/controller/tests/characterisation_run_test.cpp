// A characterization study run end to end on the stand-in core: a component with a flow
// opening and a reference boundary condition, its opening's mass flow varied, every row solved
// by the solver, and each row's response-surface values derived from the arms it wrote.
#include <stdlib.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "standin/standin_core.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/controller/tests/controller_fixture.h"
#include "study/controller/tests/standin_host.h"
#include "study/controller/tests/test_support.h"
#include "study/model/characterisation.h"
#include "study/model/variation.h"
#include "study/rsm/adapters/study_tables.h"

namespace fs = std::filesystem;
using controller_test::StudyOnHeadlessView;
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
      vtDiscrete);
  p->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>({0.02})));
  return p;
}

/// The stand-in's document as any other product core would hand it over: the same answers,
/// through the core's interfaces alone.
class ForwardingDocument : public platform::core::IZNQDocument {
 public:
  explicit ForwardingDocument(std::shared_ptr<platform::core::IZNQDocument> inner)
      : m_inner(std::move(inner)) {}
  std::wstring GetPath() const override { return m_inner->GetPath(); }
  std::shared_ptr<platform::core::IZNQGUIProject> Project() override { return m_inner->Project(); }
  std::vector<std::wstring> ConfigurationNames() const override { return m_inner->ConfigurationNames(); }
  std::shared_ptr<platform::core::IZNQGUIProject> CopyProject(const std::wstring& folder) override {
    return m_inner->CopyProject(folder);
  }
  std::shared_ptr<platform::core::IZNQGUIProject> NewProject(const std::wstring& name,
                                                             const std::wstring& configuration) override {
    return m_inner->NewProject(name, configuration);
  }
  std::shared_ptr<platform::core::IZNQGUIProject> NewProject(
      const std::shared_ptr<platform::core::IZNQGUIProject>& base, const std::wstring& name,
      const std::wstring& configuration, const std::wstring& folder, bool flag1, bool flag2) override {
    return m_inner->NewProject(base, name, configuration, folder, flag1, flag2);
  }
  std::vector<std::shared_ptr<platform::core::IZNQItem>> ConfigurationItems(
      const platform::core::IZNQConfiguration& configuration) override {
    return m_inner->ConfigurationItems(configuration);
  }
  std::vector<std::shared_ptr<platform::core::IZNQItem>> AllItems() override { return m_inner->AllItems(); }
  bool ActivateProject(const std::shared_ptr<platform::core::IZNQGUIProject>& project, int mode) override {
    return m_inner->ActivateProject(project, mode);
  }
  std::shared_ptr<platform::core::IZNQConfigurationManager> Manager() override { return m_inner->Manager(); }
  void FlyoutOpened() override { m_inner->FlyoutOpened(); }
  void FlyoutClosed() override { m_inner->FlyoutClosed(); }
  void NoteDimension(const std::wstring& name) override { m_inner->NoteDimension(name); }
  std::optional<std::vector<std::wstring>> FeatureUuids(const std::wstring& name) override {
    return m_inner->FeatureUuids(name);
  }

 private:
  std::shared_ptr<platform::core::IZNQDocument> m_inner;
};

/// The entries of a zip package by name.
std::map<std::string, std::string> ZipEntries(const fs::path& path) {
  std::map<std::string, std::string> entries;
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!z) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, i, 0, &st) != 0) continue;
    std::string data(st.size, '\0');
    if (zip_file_t* f = zip_fopen_index(z, i, 0)) {
      zip_fread(f, data.data(), st.size);
      zip_fclose(f);
    }
    entries[st.name] = std::move(data);
  }
  zip_close(z);
  return entries;
}

class CharacterisationRun : public StandinPanelTest {
 protected:
  void SetUp() override {
    StandinPanelTest::SetUp();
    if (ThroughAnotherCore())
      presentDocument = [](const std::shared_ptr<standin::StandinDocument>& document) {
        return std::make_shared<ForwardingDocument>(document);
      };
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
  virtual bool ThroughAnotherCore() const { return false; }
};

/// The same component, its document handed over as another product core would.
class CharacterisationOnAnotherCore : public CharacterisationRun {
 protected:
  bool ThroughAnotherCore() const override { return true; }
};

}  // namespace

TEST_F(CharacterisationOnAnotherCore, TheExportedComponentCarriesTheHostsFeaturesAndGeometry) {
  ASSERT_NO_FATAL_FAILURE(CharacterizeOver({0.01, 0.02, 0.035}));
  ASSERT_EQ(study->RunCommand(L"run", (dir / "run.txt").wstring().c_str(), 0), 0) << view.progressText;
  study->BuildCharacterizationSurfaces();
  ASSERT_FALSE(study->CharacterizationTable().Surface().errors.empty());
  const fs::path package = dir / "inlet.fmu";
  std::wstring why;
  ASSERT_TRUE(study->ExportCharacterizedComponent(platform::WidePath(package), &why))
      << platform::ToUtf8(why);
  const auto entries = ZipEntries(package);
  const auto metadata = entries.find("resources/metadata.xml");
  ASSERT_NE(metadata, entries.end());
  // The inlet arm is placed on its feature of the document, as the core names it.
  std::string text = metadata->second;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  EXPECT_NE(text.find(kInletUuid), std::string::npos) << metadata->second;
  bool geometry = false;
  for (const auto& [name, data] : entries)
    if (name.rfind("resources/geometry/", 0) == 0 && fs::path(name).extension() == ".cad_geom" &&
        !data.empty())
      geometry = true;
  EXPECT_TRUE(geometry) << "the project's geometry is in the package";
}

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
