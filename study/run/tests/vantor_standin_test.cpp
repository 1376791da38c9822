// An engine study of the heatsink document on the stand-in core, every design a real solver
// process: the study runs until the engine is complete, the goal values follow the document's
// formula, and the rows marked as the Pareto set are dominated by no solved row.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "run_test_support.h"
#include "study/model/variation.h"
#include "study/run/demo/standin_harness.h"
#include "study/run/vantor_controller.h"

using namespace run_test;
namespace fs = std::filesystem;

namespace {

// Runs a heatsink study from start to end with a controller driving solver processes, then checks
// the resulting table. The harness stands in for the application around the controller and records
// message boxes instead of showing them. The test fills the harness's table and options, calls
// Run, and pumps the main executor until the controller stops. Table rows, solver count and Pareto
// marks are judged after that, because the scenarios finish while the executor is being pumped.
class EngineCoreHarness : public CoreHarness {
 public:
  using CoreHarness::CoreHarness;
  std::vector<std::wstring> messages;
  int ShowMessageBox(const wchar_t* text, int) override {
    messages.push_back(text);
    return 0;
  }
};

// The parameter at k must hold a numeric value: for another type the cast gives null and the call
// fails.
double Value(const ScenarioPtr& s, int k) {
  return boost::dynamic_pointer_cast<CNumericParamValue>(s->parameterValues[k])->GetDouble();
}

TEST(VantorStandinTest, AHeatsinkStudyRunsToItsEndWithANonDominatedParetoSet) {
  TempDir dir;
  // The last argument matches the limit on live solvers checked through maxLive below.
  EngineCoreHarness harness(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink",
                            fs::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver", dir.path(), 2);
  ASSERT_TRUE(harness.openError.empty()) << harness.openError;
  CVANTORCalculationController controller(&harness);
  harness.controller = &controller;
  controller.SetModuleFolder(platform::FromUtf8(std::string(TARNWELL_BINARY_DIR) + "/bin"));
  controller.SetWorkFolder(platform::WidePath(dir.path() / "doc" / "study").c_str());

  auto power = Parameter(L"Heat Power");
  power->SetVariation(boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{5, 10, 15}));
  auto height = Parameter(L"FinHeight");
  height->SetVariation(boost::make_shared<CVariationVANTORMinMax>(0.012, 0.03, 0.02, 37));
  auto temperature = Goal(L"Max Temperature (CPU)");
  auto resistance = Goal(L"Thermal Resistance");
  temperature->objective = resistance->objective = OBJECTIVE_MINIMIZE;
  harness.table.AddParameter(power);
  harness.table.AddParameter(height);
  harness.table.AddGoal(temperature);
  harness.table.AddGoal(resistance);
  harness.options.OptimizationMethod = 1;
  harness.options.ParetoCount = 12;
  // 26 is the smallest count Run accepts here: twelve Pareto points give 12 + 6 + 8.
  harness.options.MaxIterations = 26;

  controller.Run(6);
  // Run returns nothing, so a refused start shows up here, with the first recorded message as its
  // reason.
  ASSERT_TRUE(controller.IsRunning())
      << (harness.messages.empty() ? "" : platform::ToUtf8(harness.messages[0]));
  ASSERT_TRUE(platform::runtime::Executor::Main().pump_until([&] { return !controller.IsRunning(); },
                                                             std::chrono::seconds(120)));
  EXPECT_TRUE(harness.messages.empty());
  EXPECT_LE(harness.maxLive, 2u);
  CScenarioTable& table = harness.table;
  ASSERT_EQ(table.GetScenarioCount(), 26);
  EXPECT_EQ(harness.configurations.size(), 26u);  // one solver process per design
  int pareto = 0;
  for (int r = 0; r < 26; ++r) {
    SCOPED_TRACE(r);
    const auto s = table.GetScenario(r);
    ASSERT_EQ(s->status, kSolved);
    const double p = Value(s, 0), h = Value(s, 1);
    EXPECT_TRUE(p == 5 || p == 10 || p == 15) << p;
    EXPECT_TRUE(h >= 0.012 - 1e-12 && h <= 0.03 + 1e-12) << h;
    // For p = 5 and h = 0.02 this is 293.15 + 7.5 - 8 + 3.6 + 2 = 298.25.
    const double expected = 293.15 + 1.5 * p - 400 * h + 9000 * h * h + 20 * p * h;
    EXPECT_NEAR(s->goalValues[0]->value, expected, 1e-9 * expected);
    if (s->paretoPoint < 0) continue;
    ++pareto;
    for (int o = 0; o < 26; ++o) {
      const auto other = table.GetScenario(o);
      const double t0 = s->goalValues[0]->value, r0 = s->goalValues[1]->value;
      const double t1 = other->goalValues[0]->value, r1 = other->goalValues[1]->value;
      // A row dominates when it is no worse in both goals and better in one, so the row compared
      // with itself, or an equal one, passes.
      EXPECT_FALSE(t1 <= t0 && r1 <= r0 && (t1 < t0 || r1 < r0)) << "dominated by row " << o;
    }
  }
  EXPECT_GE(pareto, 2);
  EXPECT_FALSE(fs::exists(dir.path() / "doc" / "study" / "VANTOR" / "OXU0.lock"));
}

}  // namespace
