// The adapters over a real study: the heatsink design solved on the stand-in core, read through
// the optimiser's view and the design view, fitted, and checked against the example's formulas
// through the viewer core; the characterisation view over a table with its own response-surface
// parameters; and the stand-in host project's features and geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/adapters/design_surfaces.h"
#include "study/rsm/adapters/tests/solved_study.h"
#include "study/rsm/tests/fmu_check.h"
#include "study/rsm/text_helpers.h"
#include "study/run/demo/accepting_view.h"

namespace fs = std::filesystem;
using rsm_adapters_test::kHeights;
using rsm_adapters_test::kPowers;
using rsm_test::ScratchDir;
using rsm_test::fmu_check::ViewerValues;

namespace {

// GoogleTest must know the environment before the tests start, so the registration is the
// initialiser of a namespace-scope constant and runs ahead of main. Nothing reads the pointer
// afterwards. GoogleTest takes ownership of the environment, so it must not be deleted here.
[[maybe_unused]] const auto* const kStudyEnvironment =
    ::testing::AddGlobalTestEnvironment(new rsm_adapters_test::SolvedStudyEnvironment);

// The heatsink formula gives kelvin, while the optimiser's view and the design view give degrees
// Celsius; the tests subtract this offset from the formula wherever they compare the two.
constexpr double kCelsius = 273.15;

// Off-grid points inside the design (power W, fin height m).
const std::vector<std::pair<double, double>> kProbes{
    {7.5, 0.0175}, {12.25, 0.0231}, {5.0, 0.025}, {14.0, 0.016}};

std::string ReadText(const fs::path& p) { return rsm_test::ReadFile(p); }

}  // namespace

TEST(StudyTableAdapter, ColumnsAndRowsOfTheSolvedStudy) {
  // The macro ends the test if the shared run failed, and otherwise declares `study`, a reference
  // to the one solved design. Its table is shared by the tests of this program, so a test that
  // adds a row has to take it out again.
  REQUIRE_STUDY();
  rsm::adapters::StudyTableAdapter adapter(study.harness.table);
  const auto& columns = adapter.Parameters();
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].name, L"Heat Power");
  EXPECT_EQ(columns[0].itemName, L"CPU");
  EXPECT_EQ(columns[1].itemName, L"Heatsink");
  for (const auto& c : columns) {
    EXPECT_EQ(c.variationKind, 4);  // MinMax: a design parameter
    ASSERT_EQ(c.listedValues.size(), 2u);
  }
  // A min-max parameter lists only its two ends: the design was solved at 5, 10 and 15 W, and the
  // middle level does not appear here.
  EXPECT_EQ(columns[0].listedValues, (std::vector<double>{5, 15}));
  EXPECT_EQ(adapter.GoalCount(), 2u);

  const auto& rows = adapter.Scenarios();
  ASSERT_EQ(rows.size(), 9u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The power varies slowest and the height fastest. Row 5, for example, has power 5 / 3 = 1, so
    // 10 W, and height 5 % 3 = 2, so 0.025 m.
    const double p = kPowers[r / 3], h = kHeights[r % 3];
    EXPECT_EQ(rows[r].status, 2);
    EXPECT_EQ(rows[r].parameterValues, (std::vector<double>{p, h}));
    // Goal values are optional, so both are asserted before the lines below dereference them.
    ASSERT_TRUE(rows[r].goalValues[0] && rows[r].goalValues[1]);
    // Goal values reach the optimiser in display units: the temperature in degrees Celsius.
    EXPECT_NEAR(*rows[r].goalValues[0], rsm::adapters::HeatsinkMaxTemperature(p, h) - kCelsius, 1e-9);
    EXPECT_NEAR(*rows[r].goalValues[1], rsm::adapters::HeatsinkThermalResistance(h), 1e-12);
    EXPECT_EQ(rows[r].goalStates, (std::vector<int>{1, 1}));
  }
  // The way back from display to base units: 25 °C + 273.15 = 298.15 K. The second goal has the
  // same value in both, so 0.75 comes back unchanged and can be compared exactly.
  EXPECT_NEAR(adapter.GoalToBase(0, 25.0), 298.15, 1e-12);
  EXPECT_EQ(adapter.GoalToBase(1, 0.75), 0.75);
}

TEST(StudyTableAdapter, OptimiserFitsTheStudyAndAddsItsOptimumAsARow) {
  REQUIRE_STUDY();
  ScratchDir dir;
  auto& table = study.harness.table;
  rsm::adapters::StudyTableAdapter adapter(table);
  rsm::ZorOptimizer zor;
  // One name for each goal, in goal order. The model file carries these names, and the lookup in
  // the viewer's values below uses the same text.
  std::vector<std::string> names{"Max Temperature (CPU)", "Thermal Resistance"};
  auto objective = std::make_shared<objective_and_constraints>();
  // Only the temperature has a weight, so the optimum further down depends on the first goal
  // alone.
  objective->weights = {1.0, 0.0};
  objective->targets = {0.0, 0.0};
  std::vector<std::wstring> messages;
  const auto handler = [&](const std::wstring& text, int) { messages.push_back(text); };
  ASSERT_TRUE(zor.Prepare(adapter, objective, names, handler, 1));
  // The solved rows have to be in the optimiser before a surface can be fitted to them.
  ASSERT_EQ(zor.AddRuns(adapter, 1), 0);
  // The string goes in as the folder and comes back as the path of the model file, `surface.dat`
  // inside it. That is why the later reads pass `folder` to ReadText.
  std::wstring folder = dir.path.wstring();
  const std::vector<double> rmse = zor.CreateBestRsm(folder);
  ASSERT_EQ(rmse.size(), 2u);
  EXPECT_EQ(fs::path(folder), dir.path / "surface.dat");
  EXPECT_NE(ReadText(folder).find("Response Errors"), std::string::npos);
  // The exact quadratic of the maximum temperature comes back from the model file.
  for (const auto& [p, h] : kProbes) {
    const auto values = ViewerValues(ReadText(folder), {p, h});
    // Checked first because `at` throws on a missing name; the failure then prints the model text
    // instead.
    ASSERT_TRUE(values.count("Max Temperature (CPU)")) << ReadText(folder);
    EXPECT_NEAR(values.at("Max Temperature (CPU)"), rsm::adapters::HeatsinkMaxTemperature(p, h) - kCelsius,
                1e-6);
  }

  // The optimum of the coolest design lands as row 0, flagged, with predicted values in base units.
  ASSERT_EQ(zor.OptimizeRsm(adapter, true), 0);
  ASSERT_EQ(table.GetScenarioCount(), 10);
  const auto optimum = table.GetScenario(0);
  EXPECT_EQ(optimum->paretoPoint, 1);
  // Parameter values stand in the order of the adapter's columns, power first and then height. The
  // numeric type has to be recovered from the base pointer to read the number.
  const double p = boost::dynamic_pointer_cast<CNumericParamValue>(optimum->parameterValues[0])->GetDouble();
  const double h = boost::dynamic_pointer_cast<CNumericParamValue>(optimum->parameterValues[1])->GetDouble();
  EXPECT_NEAR(p, 5.0, 1e-6);  // the least power is the coolest
  // The height is only held to the range of the design; the slack of 1e-9 allows for rounding at
  // its ends.
  EXPECT_GE(h, 0.015 - 1e-9);
  EXPECT_LE(h, 0.025 + 1e-9);
  // The solved rows have goal state 1, so state 2 tells a predicted value from a computed one.
  EXPECT_EQ(optimum->goalValues[0]->state, 2);
  EXPECT_NEAR(optimum->goalValues[0]->value, rsm::adapters::HeatsinkMaxTemperature(p, h), 1e-6);
  EXPECT_TRUE(messages.empty());
  // The shared table goes back to its nine solved rows, which other tests count and index.
  table.RemoveScenario(0, false);
  ASSERT_EQ(table.GetScenarioCount(), 9);
}

TEST(StudyTableAdapter, GeneratedDesignRowsLandInTheTable) {
  // This test builds a table of its own, since the generated rows would otherwise mix with the
  // solved study.
  AcceptingView ui;
  CScenarioTable table(&ui);
  const auto units = znq_units::MakeUnitsConverter();
  const std::pair<const wchar_t*, std::pair<double, double>> ranges[] = {{L"Power", {5, 15}},
                                                                         {L"Height", {0.01, 0.03}}};
  for (const auto& [name, range] : ranges) {
    CParameterDefinition def;
    def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Part"), name, L"Part");
    def.Name = name;
    auto p = CNumericParameter::Create(
        def, CNumber(znq_units::kind_length, units),
        {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, range.first,
        vtMinMax);
    // The variation supplies the two ends of the range; the value given at creation is just the
    // lower end.
    p->SetVariation(boost::make_shared<CVariationMinMax>(range.first, range.second));
    table.AddParameter(p);
  }
  table.AddGoal(CGoal::Create(CNumber(0, units), L"g", L"g"));
  rsm::adapters::StudyTableAdapter adapter(table);
  rsm::ZorOptimizer zor;
  std::vector<std::string> names{"g"};
  std::vector<std::wstring> messages;
  // No objective is passed: this test only generates rows and never optimises.
  ASSERT_TRUE(zor.Prepare(
      adapter, nullptr, names, [&](const std::wstring& t, int) { messages.push_back(t); }, 0));
  // The table has no rows yet, and adding none still counts as success.
  ASSERT_EQ(zor.AddRuns(adapter, 0), 0);
  ASSERT_EQ(zor.GenerateDoE(adapter, 6), 0);
  ASSERT_EQ(table.GetScenarioCount(), 6);
  // Read after the generation, so the adapter has to show the six rows that the optimiser added
  // through it.
  const auto& rows = adapter.Scenarios();
  for (const auto& row : rows) {
    ASSERT_EQ(row.parameterValues.size(), 2u);
    EXPECT_GE(row.parameterValues[0], 5.0);
    EXPECT_LE(row.parameterValues[0], 15.0);
    EXPECT_GE(row.parameterValues[1], 0.01);
    EXPECT_LE(row.parameterValues[1], 0.03);
    // Generated rows have yet to run: status 0, against 2 for the solved rows of the shared study,
    // and no goal value.
    EXPECT_EQ(row.status, 0);
    EXPECT_FALSE(row.goalValues[0]);
  }
  // Rows that merely repeat one point would pass the range checks above, so the first two must
  // differ.
  EXPECT_NE(rows[0].parameterValues, rows[1].parameterValues);
  EXPECT_TRUE(messages.empty());
}

TEST(DesignResponseTable, ParametersAndValuesOfTheSolvedStudy) {
  REQUIRE_STUDY();
  auto& table = study.harness.table;
  rsm::adapters::DesignResponseTable view(table);
  const auto& params = view.RsmParameters();
  ASSERT_EQ(params.size(), 4u);
  // Parameters come first in the combined list and goals after them, so two of each give the
  // indexes 0, 1 and 2, 3.
  EXPECT_EQ(view.InputIndexes(), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(view.ResponseIndexes(), (std::vector<std::uint64_t>{2, 3}));
  // These parameters have feature kind 0 and no text before the parenthesis, which leaves the
  // leading space. A characterisation parameter has its kind's name there, as in "Dimensionless
  // pressure drop (A) [ ]".
  EXPECT_EQ(rsm::RsmDisplayName(*params[0]), L" (Heat Power (CPU)) [W]");
  EXPECT_EQ(rsm::RsmDisplayName(*params[1]), L" (FinHeight (Heatsink)) [m]");
  EXPECT_EQ(rsm::RsmDisplayName(*params[2]), L" (Max Temperature (CPU)) [°C]");
  for (const auto& p : params) EXPECT_EQ(p->featureKind, 0);
  EXPECT_EQ(params[0]->rangeLow, 5);
  EXPECT_EQ(params[0]->rangeHigh, 15);
  EXPECT_EQ(params[1]->rangeLow, 0.015);
  EXPECT_EQ(params[1]->rangeHigh, 0.025);
  ASSERT_EQ(view.ScenarioCount(), 9u);
  // Row 4 is the centre of the design: 4 / 3 = 1 gives 10 W and 4 % 3 = 1 gives 0.02 m.
  EXPECT_EQ(*view.RsmValue(4, 0), 10);
  EXPECT_EQ(*view.RsmValue(4, 1), 0.02);
  EXPECT_NEAR(*view.RsmValue(4, 2), rsm::adapters::HeatsinkMaxTemperature(10, 0.02) - kCelsius, 1e-9);
  // Nine rows and four columns end at indexes 8 and 3; one past either end gives an empty value
  // rather than an error.
  EXPECT_FALSE(view.RsmValue(9, 0));
  EXPECT_FALSE(view.RsmValue(0, 4));

  // A row that has not run: its parameters have values, its goals none, and it is no experiment.
  auto s = table.NewScenario();
  boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[0])->SetDouble(8);
  boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[1])->SetDouble(0.018);
  table.AddScenario(s);
  // The view was made before this row was added and still sees it, so it reads the table as it
  // stands now.
  EXPECT_FALSE(view.IsSolvedRow(9));
  EXPECT_EQ(*view.RsmValue(9, 0), 8);
  EXPECT_FALSE(view.RsmValue(9, 2));
  ZOR::CMOOptimizer optimizer;
  ScratchDir dir;
  const auto fit = rsm::adapters::FitDesignSurfaces(view, (dir.path / "m.dat").wstring(), optimizer);
  EXPECT_EQ(fit.code, 0);
  ASSERT_TRUE(fit.usedRows);
  // Ten rows are in the table, but the fit picks the nine solved ones itself.
  EXPECT_EQ(fit.usedRows->size(), 9u);
  // Without the filter the unsolved row fails the whole fit, as the creation promises.
  rsm::RsmRequest all{(dir.path / "n.dat").wstring(), view.InputIndexes(), view.ResponseIndexes(), {}};
  // A separate optimiser keeps the first fit's state out of this one.
  ZOR::CMOOptimizer second;
  EXPECT_EQ(fmu::zor::CreateRsm(all, view, second).code, 1);
  // Takes the unsolved row out of the shared table again.
  table.RemoveScenario(9, false);
}

TEST(DesignResponseTable, FitRecoversTheHeatsinkFormulas) {
  REQUIRE_STUDY();
  rsm::adapters::DesignResponseTable view(study.harness.table);
  ZOR::CMOOptimizer optimizer;
  ScratchDir dir;
  const auto fit = rsm::adapters::FitDesignSurfaces(view, (dir.path / "design.dat").wstring(), optimizer);
  ASSERT_EQ(fit.code, 0);
  ASSERT_EQ(fit.errors.size(), 2u);
  EXPECT_FALSE(fs::exists(dir.path / "design.dat"));  // the text is kept, the file is not
  // The viewer's values are keyed by its own form of the name, so the display name is turned into
  // UTF-8 and then into that form before the lookups.
  const std::string temperature =
      rsm_test::fmu_check::ViewerName(UTF8Encode(rsm::RsmDisplayName(*view.RsmParameters()[2])));
  const std::string resistance =
      rsm_test::fmu_check::ViewerName(UTF8Encode(rsm::RsmDisplayName(*view.RsmParameters()[3])));
  // The temperature is a quadratic of power and fin height: exact everywhere in the design.
  for (const auto& [p, h] : kProbes) {
    const auto values = ViewerValues(fit.modelText, {p, h});
    ASSERT_TRUE(values.count(temperature)) << fit.modelText;
    EXPECT_NEAR(values.at(temperature), rsm::adapters::HeatsinkMaxTemperature(p, h) - kCelsius, 1e-6)
        << p << " " << h;
  }
  // The resistance goes as 1/h, which no quadratic holds; at the solved rows the fit meets it.
  for (double p : kPowers)
    for (double h : kHeights) {
      // The resistance depends on the height alone and the design has three heights. A parabola
      // has three coefficients, so it can pass through all three values, though not through 1/h
      // between them.
      const auto values = ViewerValues(fit.modelText, {p, h});
      EXPECT_NEAR(values.at(resistance), rsm::adapters::HeatsinkThermalResistance(h), 1e-6) << p << " " << h;
    }
}

TEST(ScenarioTableAdapter, ReadsTheTablesOwnParametersAndValues) {
  AcceptingView ui;
  CScenarioTable table(&ui);
  // The parameters go into the list before any scenario is made, as a new scenario gets one value
  // slot for each of them.
  auto& list = table.GetRsmParameters().parameters;
  const CNumber none;
  list.push_back(MakeRsmParameter(none, L"A", 1));
  list.push_back(MakeRsmParameter(none, L"A", 2));
  for (int i = 0; i < 4; ++i) {
    auto s = table.NewScenario();
    ASSERT_EQ(s->rsmValues->values.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      // The rows lie on the line y = 1 + 2x with x = 0, 0.5, 1 and 1.5. Row 2, for example, holds
      // x = 1 and y = 3.
      s->rsmValues->values[static_cast<std::size_t>(k)]->value = k == 0 ? 0.5 * i : 1 + 2 * 0.5 * i;
      // Only the response of the last row is marked as not computed. Its number, 4, is stored all
      // the same, so the adapter must go by the state and not by the value.
      s->rsmValues->values[static_cast<std::size_t>(k)]->state = i == 3 && k == 1 ? 0 : 1;
    }
    table.AddScenario(s);
  }
  rsm::adapters::ScenarioTableAdapter adapter(table);
  ASSERT_EQ(adapter.RsmParameters().size(), 2u);
  EXPECT_EQ(adapter.ScenarioCount(), 4u);
  EXPECT_EQ(*adapter.RsmValue(2, 0), 1.0);
  EXPECT_EQ(*adapter.RsmValue(2, 1), 3.0);
  EXPECT_FALSE(adapter.RsmValue(3, 1));  // unsolved
  EXPECT_FALSE(adapter.RsmValue(4, 0));
  EXPECT_FALSE(adapter.RsmValue(0, 2));

  // A fit over the solved rows recovers the line, named by the kinds' feature names.
  ScratchDir dir;
  ZOR::CMOOptimizer optimizer;
  // Column 0 is the input and column 1 the response. The filter keeps rows 0 to 2, because row 3
  // has no response to fit.
  rsm::RsmRequest request{
      (dir.path / "rsmresults.dat").wstring(), {0}, {1}, [](std::size_t r) { return r < 3; }};
  const auto fit = fmu::zor::CreateRsm(request, adapter, optimizer);
  ASSERT_EQ(fit.code, 0);
  const auto values = ViewerValues(fit.modelText, {0.75});
  ASSERT_TRUE(values.count("Dimensionless pressure drop (A) [ ]")) << fit.modelText;
  // 0.75 lies between the rows at 0.5 and 1, and the line gives 1 + 2 * 0.75 = 2.5 there.
  EXPECT_NEAR(values.at("Dimensionless pressure drop (A) [ ]"), 2.5, 1e-9);
  EXPECT_NE(fit.modelText.find("Dimensionless mass flow (A) [ ]"), std::string::npos);

  // The surface made from the rows goes when the table empties its response surface.
  adapter.Surface().pressureDropText = fit.modelText;
  adapter.Surface().errors = {0.0};
  EXPECT_EQ(adapter.Surface().pressureDropText, fit.modelText);
  // Row 3 took no part in the fit, yet removing it is enough to empty the stored surface.
  table.RemoveScenario(3, false);
  EXPECT_TRUE(adapter.Surface().pressureDropText.empty());
  EXPECT_TRUE(adapter.Surface().errors.empty());
}

TEST(CoreHostProject, FeaturesAndGeometryOfTheStandinDocument) {
  REQUIRE_STUDY();
  std::string error;
  auto host = study.OpenHost(error);
  ASSERT_TRUE(host) << error;
  EXPECT_EQ(host->FeatureUuids(L"CPU"), (std::vector<std::wstring>{L"3F2E1D0C-9B8A-4766-8554-433221100FED"}));
  EXPECT_EQ(host->FeatureUuids(L"Fins material"),
            (std::vector<std::wstring>{L"9C1E2A44-6B3D-4F1A-8E27-5D4C3B2A1F00"}));
  // A name that matches no feature, like an empty one, gives no list at all.
  EXPECT_FALSE(host->FeatureUuids(L"Inlet"));
  EXPECT_FALSE(host->FeatureUuids(L""));
  EXPECT_TRUE(host->Fluids().empty());
  EXPECT_FALSE(host->ReferencePressure(L"CPU"));

  ASSERT_TRUE(host->HasGeometry());
  const fs::path source = host->GeometryPath();
  EXPECT_EQ(source.extension(), ".geom");
  ScratchDir dir;
  const fs::path copy = dir.path / "part.cad_geom";
  ASSERT_TRUE(host->WriteGeometry(copy.wstring()));
  // The copy has to match the source's text, and the next check keeps two empty files from passing
  // as equal.
  EXPECT_EQ(ReadText(copy), ReadText(source));
  EXPECT_FALSE(ReadText(copy).empty());
  // Nowhere to write, or nothing to copy: false, and no file is left behind.
  EXPECT_FALSE(host->WriteGeometry((dir.path / "missing" / "part.cad_geom").wstring()));
  EXPECT_FALSE(rsm::adapters::WriteGeometryFile(dir.path / "none.geom", dir.path / "out.cad_geom"));
  // The one entry is the good copy: neither failed call left an output file or created the missing
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}
