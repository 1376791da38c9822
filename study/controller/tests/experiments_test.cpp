// Experiment generation: what the designer is given and how its designs become rows (a table
// of parameter kinds), the numerics' Latin hypercube over real ranges, the other study modes,
// refusals, and the characterization status.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <boost/make_shared.hpp>

#include "study/controller/experiments.h"
#include "study/controller/scenario_count.h"
#include "study/model/numeric_parameter.h"
#include "study/run/demo/accepting_view.h"
#include "study/run/scenario_table.h"

namespace {

// Checks how a request for experiments turns into scenario rows. The fixture fills a small table,
// GenerateExperiments passes its min-max ranges and present rows to a designer function, and the
// tests read the appended rows back through Cell. RecordingDesigner takes the designer's place
// where the exchange itself is under test, while the Latin hypercube runs where its own points
// matter. In the other study modes the request goes to an optimiser callback and the designer is
// left alone.
boost::shared_ptr<CNumericParameter> Parameter(const wchar_t* name, boost::shared_ptr<CVariation> variation) {
  CParameterDefinition def;
  def.Name = name;
  auto p = CNumericParameter::Create(def, CNumber(10, nullptr), {}, 0.0, vtDiscrete);
  p->SetVariation(variation);
  return p;
}

// The cast to a reference throws std::bad_cast when the cell holds no numeric value, so a wrong
// kind of value fails the test instead of being read as a number.
double Cell(const CScenarioTable& table, int row, int column) {
  return dynamic_cast<const CNumericParamValue&>(*table.GetScenario(row)->GetParameterValue(column))
      .GetDouble();
}

/// Records what it is given and answers fixed designs.
struct RecordingDesigner {
  bool succeed = true;
  std::vector<ExperimentRange> ranges;
  std::vector<std::vector<double>> existing;
  int count = 0;
  int calls = 0;
  // The returned function captures this, so the recorder has to outlive every use of it. Each call
  // overwrites the recorded input of the call before and adds to calls.
  ExperimentDesigner Bind() {
    return [this](const std::vector<ExperimentRange>& r, const std::vector<std::vector<double>>& e, int n,
                  std::vector<std::vector<double>>& designs) {
      ++calls;
      ranges = r;
      existing = e;
      count = n;
      // Failure comes after the input is recorded and before any design is written, so a failed
      // call leaves designs as it was.
      if (!succeed) return false;
      for (int i = 0; i < n; ++i) {
        std::vector<double> d;
        // Design i holds 100 * (i + 1) + k for range k: with two ranges the first design is {100,
        // 101} and the second {200, 201}. Each number therefore tells which design and which range
        // it came from.
        for (std::size_t k = 0; k < r.size(); ++k) d.push_back(100.0 * (i + 1) + static_cast<double>(k));
        designs.push_back(d);
      }
      return true;
    };
  }
};

class Experiments : public ::testing::Test {
 protected:
  /// Columns: A min-max [0, 1], B discrete {5, 6}, C min-max [10, 20]; three rows.
  void SetUp() override {
    table.AddParameter(Parameter(L"A", boost::make_shared<CVariationMinMax>(0.0, 1.0)));
    table.AddParameter(
        Parameter(L"B", boost::make_shared<CVariationDiscrete>(znq_shared_array<double>({5.0, 6.0}))));
    table.AddParameter(Parameter(L"C", boost::make_shared<CVariationMinMax>(10.0, 20.0)));
    // The first element spells out its type because the element type of the list is deduced from
    // it; the bare braces after it are converted to that type.
    for (const auto& v : {std::vector<double>{0.1, 5, 11}, {0.2, 6, 12}, {0.3, 5, 13}}) {
      CScenario::ParameterValues values;
      for (int i = 0; i < 3; ++i) {
        auto value = table.GetParameter(i)->NewValue();
        dynamic_cast<CNumericParamValue&>(*value).SetDouble(v[i]);
        values.push_back(value);
      }
      table.AddScenario(table.CreateScenario(values));
    }
    // A fatal failure here keeps the test body from running, so the tests can rely on new rows
    // starting at index 3.
    ASSERT_EQ(table.GetScenarioCount(), 3);
  }
  // Declared before the table, which is given its address: the view is built first and destroyed
  // last.
  AcceptingView view;
  CScenarioTable table{&view};
};

TEST_F(Experiments, TheDesignerSeesRangesAndExistingRowsAndItsDesignsBecomeRows) {
  RecordingDesigner designer;
  const auto result = GenerateExperiments(modeCharacterization, table, 5, designer.Bind(), {});
  ASSERT_TRUE(result.ok) << std::string(result.why.begin(), result.why.end());
  EXPECT_EQ(result.added, 5);
  ASSERT_EQ(designer.ranges.size(), 2u) << "B is not a min-max parameter and takes no range";
  EXPECT_EQ(designer.ranges[0].minimum, 0.0);
  EXPECT_EQ(designer.ranges[0].maximum, 1.0);
  EXPECT_EQ(designer.ranges[1].minimum, 10.0);
  EXPECT_EQ(designer.ranges[1].maximum, 20.0);
  // B's column is left out of the existing rows as well, so row (0.1, 5, 11) arrives as {0.1, 11},
  // in the same order as the ranges.
  EXPECT_EQ(designer.existing, (std::vector<std::vector<double>>{{0.1, 11}, {0.2, 12}, {0.3, 13}}));
  EXPECT_EQ(designer.count, 5);
  ASSERT_EQ(table.GetScenarioCount(), 8);
  for (int i = 0; i < 5; ++i) {
    // New rows follow the three old ones. For i = 1, row 4 reads 200, 5, 201: the designer's two
    // doubles around B's own value.
    EXPECT_EQ(Cell(table, 3 + i, 0), 100.0 * (i + 1)) << "row " << i;
    EXPECT_EQ(Cell(table, 3 + i, 1), 5.0) << "the first value of B's own variation";
    EXPECT_EQ(Cell(table, 3 + i, 2), 100.0 * (i + 1) + 1) << "C takes the second double, B none";
  }
}

TEST_F(Experiments, AFailingDesignerAddsNothing) {
  RecordingDesigner designer;
  designer.succeed = false;
  const auto result = GenerateExperiments(modeCharacterization, table, 5, designer.Bind(), {});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.why.empty());
  EXPECT_EQ(table.GetScenarioCount(), 3);
}

TEST(ExperimentsWithoutRanges, EveryRowKeepsTheFirstValuesOfItsVariations) {
  AcceptingView view;
  CScenarioTable table(&view);
  table.AddParameter(
      Parameter(L"B", boost::make_shared<CVariationDiscrete>(znq_shared_array<double>({7.0, 8.0}))));
  table.AddParameter(Parameter(L"K", boost::make_shared<CVariationConst>(3.0)));
  RecordingDesigner designer;
  auto result = GenerateExperiments(modeCharacterization, table, 2, designer.Bind(), {});
  ASSERT_TRUE(result.ok);
  // With no ranges the recorder returns two empty designs, and each of them still becomes a row.
  EXPECT_TRUE(designer.ranges.empty());
  ASSERT_EQ(table.GetScenarioCount(), 2);
  EXPECT_EQ(Cell(table, 1, 0), 7.0);
  EXPECT_EQ(Cell(table, 1, 1), 3.0);
  // The default designer makes empty designs without ranges.
  result = GenerateExperiments(modeCharacterization, table, 2, LatinHypercubeDesigner, {});
  // The second request appends to the same table, so its two rows bring the count from 2 to 4.
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(table.GetScenarioCount(), 4);
}

TEST_F(Experiments, TheLatinHypercubeStaysInItsRangesAndAwayFromTheRows) {
  const auto result = GenerateExperiments(modeCharacterization, table, 6, LatinHypercubeDesigner, {});
  ASSERT_TRUE(result.ok) << std::string(result.why.begin(), result.why.end());
  ASSERT_EQ(table.GetScenarioCount(), 9);
  // Only A and C make up a point, because B repeats its first value in each new row. Three old and
  // six new rows must give nine distinct pairs.
  std::set<std::pair<double, double>> points;
  for (int row = 0; row < 9; ++row) points.insert({Cell(table, row, 0), Cell(table, row, 2)});
  EXPECT_EQ(points.size(), 9u) << "no new point repeats another";
  for (int row = 3; row < 9; ++row) {
    EXPECT_GE(Cell(table, row, 0), 0.0);
    EXPECT_LE(Cell(table, row, 0), 1.0);
    EXPECT_GE(Cell(table, row, 2), 10.0);
    EXPECT_LE(Cell(table, row, 2), 20.0);
  }
  std::vector<std::vector<double>> designs;
  EXPECT_FALSE(LatinHypercubeDesigner({{2.0, 1.0}}, {}, 3, designs)) << "minimum above maximum";
  // NaN compares false with everything, so a plain test for minimum above maximum would let this
  // range through.
  EXPECT_FALSE(LatinHypercubeDesigner({{0.0, std::nan("")}}, {}, 3, designs));
  EXPECT_TRUE(designs.empty());
}

TEST_F(Experiments, OtherModesUseTheOptimisersDesign) {
  for (const VaristadMode mode : {modeWhatIf, modeDesignOfExperiments, modeCalibration}) {
    RecordingDesigner designer;
    // Starts at a value no request uses, so a callback that was never called cannot pass for one
    // that was.
    int asked = -1;
    const auto result = GenerateExperiments(mode, table, 4, designer.Bind(), [&](int n) { asked = n; });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(designer.calls, 0);
  }
  EXPECT_TRUE(GenerateExperiments(modeDesignOfExperiments, table, 4, {}, {}).ok) << "no optimiser: nothing";
  // The callback here only notes the number, so an unchanged count shows that GenerateExperiments
  // adds no rows of its own in these modes.
  EXPECT_EQ(table.GetScenarioCount(), 3);
}

TEST_F(Experiments, CountsOutsideTheLimitsAreRefusedWithAReason) {
  // The table already holds three rows, so the last count would bring it to kMaxScenarioCount + 1,
  // one above the limit. The cast keeps the subtraction signed.
  for (const int count : {0, -1, static_cast<int>(kMaxScenarioCount) - 2}) {
    RecordingDesigner designer;
    const auto result = GenerateExperiments(modeCharacterization, table, count, designer.Bind(), {});
    EXPECT_FALSE(result.ok) << count;
    EXPECT_FALSE(result.why.empty()) << count;
    // The refusal has to come before the designer is asked.
    EXPECT_EQ(designer.calls, 0) << count;
  }
  EXPECT_EQ(table.GetScenarioCount(), 3);
}

TEST(CharacterizationStatus, AnErrorTextBlocksAndNoneIsReady) {
  const auto errors = [](int code) { return code == 4 ? CZNQString(L"No project is open.") : CZNQString(); };
  CZNQString text;
  EXPECT_FALSE(GetCharacterizationStatus(4, errors, text));
  EXPECT_EQ(text, CZNQString(L"No project is open."));
  // The same text object is used again, so the checks below show that the ready answer replaces
  // the earlier error with a text of its own.
  EXPECT_TRUE(GetCharacterizationStatus(0, errors, text));
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_NE(text, CZNQString(L"No project is open."));
}

}  // namespace
