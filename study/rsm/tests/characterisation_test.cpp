// The characterisation's fits over a synthetic three-arm component (reference arm, arms A and B),
// hydraulic and thermal, with the edge cases of significance, empty arms, missing values and an
// existing model; then the characterised surface exported as an FMU.
#include "study/rsm/characterisation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/fmu_export.h"
#include "study/rsm/rsm_strings.h"
#include "study/rsm/tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// Parameters in the study's order: mass flows, pressure drops, enthalpies, net heat, heat scale.
class Table : public rsm::ScenarioTable {
 public:
  Table(bool thermal, double heatScale = 100.0, bool armBNeverPositive = false) {
    auto add = [&](const wchar_t* name, int kind) {
      params_.push_back(MakeRsmParameter(CNumber(), name, kind));
    };
    add(L"A", 1);
    add(L"B", 1);
    add(L"A", 2);
    add(L"B", 2);
    if (thermal) {
      add(L"A", 3);
      add(L"B", 3);
      add(L"", 4);
      add(L"", 5);
    }
    for (int i = 0; i < 30; ++i) {
      const double mA = (i % 5) * 0.5 - 1.0,
                   mB = armBNeverPositive ? -0.5 - 0.1 * (i % 3) : ((i / 5) % 6) * 0.25 - 0.5;
      std::vector<boost::optional<double>> v{mA, mB, 1 + mA + 2 * mA * mA,
                                             std::sin(1.5 * mA) + std::cos(2 * mB)};
      if (thermal) {
        const double hA = ((i * 7) % 9) * 0.25, hB = ((i * 11) % 7) * 0.5 - 1.0;
        v.insert(v.end(), {hA, hB, 3 + 0.5 * hA - 0.25 * hB + mA * mB, heatScale});
      }
      rows_.push_back(v);
    }
  }
  const std::vector<boost::shared_ptr<rsm::CRsmParameter>>& RsmParameters() const override { return params_; }
  std::size_t ScenarioCount() const override { return rows_.size(); }
  boost::optional<double> RsmValue(std::size_t row, std::size_t index) const override {
    return row < rows_.size() && index < rows_[row].size() ? rows_[row][index] : boost::none;
  }
  fmu::proj::ResponseSurface& Surface() override { return surface_; }

  std::vector<boost::shared_ptr<rsm::CRsmParameter>> params_;
  std::vector<std::vector<boost::optional<double>>> rows_;
  fmu::proj::ResponseSurface surface_;
};

struct Callbacks : fmu::ICreateResponseSurfaceCallbacks {
  std::wstring folder;
  std::vector<std::pair<std::wstring, int>> messages;
  int updates = 0;
  std::vector<int> positions;
  struct P : fmu::Progress {
    Callbacks* owner;
    void SetPosition(int p) override { owner->positions.push_back(p); }
    void SetText(const std::wstring&) override {}
  };
  bool GetStudyFolder(std::wstring& f) override {
    f = folder;
    return true;
  }
  void ShowMessage(const std::wstring& text, int flags) override { messages.emplace_back(text, flags); }
  void OnResponseSurfaceUpdated() override { ++updates; }
  int RunTask(const std::function<void(fmu::Progress*)>& task) override {
    P p;
    p.owner = this;
    task(&p);
    return 0;
  }
};

}  // namespace

TEST(Characterisation, HydraulicComponentFitsOnlyThePressureDrops) {
  rsm_test::ScratchDir dir;
  Table table(false);
  Callbacks cb;
  cb.folder = dir.path.wstring();
  fmu::CreateResponseSurface(cb, table);
  ASSERT_EQ(cb.messages.size(), 1u);
  EXPECT_EQ(cb.messages[0], std::make_pair(RsmString(rsm_strings::kCharacterisationDone), 0));
  EXPECT_EQ(cb.updates, 1);
  EXPECT_EQ(cb.positions, (std::vector<int>{50, 75, 90}));
  const auto& s = table.surface_;
  EXPECT_NE(s.pressureDropText.find("Polynomial Models:"), std::string::npos);
  EXPECT_TRUE(s.enthalpyDefinitions.empty());
  EXPECT_TRUE(s.netHeatFlowText.empty());
  ASSERT_EQ(s.errors.size(), 3u);
  EXPECT_TRUE(s.errors[0] && s.errors[1]);
  EXPECT_FALSE(s.errors[2]);
  EXPECT_TRUE(fs::is_empty(dir.path));  // the model files were read back and removed

  // A second call finds the model and changes nothing.
  fmu::CreateResponseSurface(cb, table);
  EXPECT_EQ(cb.messages.back().first, RsmString(rsm_strings::kCharacterisationExists));
  EXPECT_EQ(cb.updates, 1);
}

TEST(Characterisation, ThermalComponentFitsEveryArmAndTheNetHeatFlow) {
  rsm_test::ScratchDir dir;
  Table table(true);
  Callbacks cb;
  cb.folder = dir.path.wstring();
  fmu::CreateResponseSurface(cb, table);
  ASSERT_EQ(cb.messages.size(), 1u);
  EXPECT_EQ(cb.messages[0].second, 0);
  const auto& s = table.surface_;
  ASSERT_EQ(s.enthalpyDefinitions.size(), 2u);
  EXPECT_EQ(s.enthalpyDefinitions[0].name, L"A");
  EXPECT_EQ(s.enthalpyDefinitions[0].inputPositions, (std::vector<std::uint64_t>{0, 1, 3}));
  EXPECT_EQ(s.enthalpyDefinitions[1].inputPositions, (std::vector<std::uint64_t>{0, 1, 2}));
  for (std::uint64_t row : s.enthalpyDefinitions[0].scenarioRows) EXPECT_GT(*table.rows_[row][0], 0);
  EXPECT_EQ(s.enthalpyDefinitions[0].scenarioRows.size(), 12u);  // mA in {0.5, 1}: 2 of every 5 rows
  EXPECT_FALSE(s.netHeatFlowText.empty());
  ASSERT_EQ(s.errors.size(), 5u);
  for (const auto& e : s.errors) EXPECT_TRUE(e);

  // The characterised surface exports as an FMU with the variables made from the parameters.
  std::vector<boost::shared_ptr<rsm::CRsmParameter>> inputs, outputs;
  for (const auto& p : table.params_) {
    if (p->featureKind == 1 || p->featureKind == 3) inputs.push_back(p);
    if (p->featureKind == 2 || p->featureKind == 3 || p->featureKind == 4) outputs.push_back(p);
  }
  fmu::ModelInfo model;
  model.inputs = rsm::MakeFmuInputs(inputs);
  model.outputs = rsm::MakeFmuOutputs(outputs);
  model.surface = &table.surface_;
  model.otherArmNames = {L"A", L"B"};
  fmu::DesignSpaceMatrix rows;
  for (const auto& r : table.rows_) rows.push_back({*r[0], *r[1], *r[4], *r[5]});
  fmu::CharacterisationMetadata metadata;
  std::string error;
  EXPECT_TRUE(fmu::ExportRsmFmu((dir.path / "c.fmu").wstring(), model, metadata, rows, nullptr, &error))
      << error;
  EXPECT_EQ(metadata.characterisationType, 1);
}

TEST(Characterisation, EdgeCases) {
  {  // Net heat flows within the threshold: no net-heat-flow fit, an absent last error.
    rsm_test::ScratchDir dir;
    Table table(true, 1e9);
    Callbacks cb;
    cb.folder = dir.path.wstring();
    fmu::CreateResponseSurface(cb, table);
    EXPECT_TRUE(table.surface_.netHeatFlowText.empty());
    ASSERT_EQ(table.surface_.errors.size(), 5u);
    EXPECT_FALSE(table.surface_.errors[4]);
    // With the threshold 0 the same heat flows are significant.
    setenv("QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD", "0", 1);
    EXPECT_TRUE(fmu::HasSignificantNetHeatFlow(table));
    unsetenv("QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD");
  }
  {  // An arm whose mass flow is never positive: no experiment, an empty definition, result 0.
    rsm_test::ScratchDir dir;
    Table table(true, 100.0, true);
    Callbacks cb;
    cb.folder = dir.path.wstring();
    fmu::CreateResponseSurface(cb, table);
    EXPECT_EQ(cb.messages.back().first, RsmString(rsm_strings::kCharacterisationDone));
    ASSERT_EQ(table.surface_.enthalpyDefinitions.size(), 2u);
    EXPECT_TRUE(table.surface_.enthalpyDefinitions[1].modelText.empty());
    EXPECT_TRUE(table.surface_.enthalpyDefinitions[1].scenarioRows.empty());
    EXPECT_FALSE(table.surface_.errors[3]);
  }
  {  // A missing value: code 1, its message, nothing stored.
    rsm_test::ScratchDir dir;
    Table table(false);
    table.rows_[7][3] = boost::none;
    Callbacks cb;
    cb.folder = dir.path.wstring();
    fmu::CreateResponseSurface(cb, table);
    EXPECT_EQ(cb.messages.back(), std::make_pair(RsmString(rsm_strings::kCharacterisationMissingValue), 16));
    EXPECT_TRUE(table.surface_.pressureDropText.empty());
    EXPECT_EQ(cb.updates, 0);
  }
}

TEST(RsmCreation, DisplayNamesAndSplits) {
  auto p = MakeRsmParameter(CNumber(), L"", 9);
  EXPECT_EQ(rsm::RsmDisplayName(*p), L" [ ]");
  auto q = MakeRsmParameter(CNumber(), L"Inlet", 7);
  EXPECT_EQ(rsm::RsmDisplayName(*q), L" (Inlet) [ ]");
  Table table(true);
  std::vector<std::uint64_t> a, b;
  rsm::SplitInputsAndPressureDrops(table.params_, a, b);
  EXPECT_EQ(a, (std::vector<std::uint64_t>{0, 1, 4, 5}));
  EXPECT_EQ(b, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(rsm::FindMassFlowOfArm(table.params_, 5), 1);
  EXPECT_EQ(rsm::FindMassFlowOfArm(table.params_, 99), -1);
  // A filter that accepts no row: the used rows are present and empty; no experiment gives 3.
  ZOR::CMOOptimizer optimizer;
  rsm::RsmRequest r;
  r.designIndexes = {0, 1};
  r.responseIndexes = {2};
  r.filter = [](std::size_t) { return false; };
  const auto outcome = fmu::zor::CreateRsm(r, table, optimizer);
  EXPECT_EQ(outcome.code, 3);
  ASSERT_TRUE(outcome.usedRows);
  EXPECT_TRUE(outcome.usedRows->empty());
  // A design parameter named twice: the second is refused, and so is every experiment, which
  // carries a value for it; the code is Write's (no experiment), not a missing value's.
  rsm::RsmRequest twice;
  twice.designIndexes = {0, 0};
  twice.responseIndexes = {2};
  EXPECT_EQ(fmu::zor::CreateRsm(twice, table, optimizer).code, 3);
}
