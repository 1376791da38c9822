// Calibration set-up on the stand-in core (the calibrated parameter chosen from the host's
// parameter file, the private "CAL" file never left behind), the measured goal, the
// measurement command, and the pane kept in step with the scenario rows in mode 5 only.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/text.h"
#include "study/controller/calibration_setup.h"
#include "study/controller/tests/standin_host.h"
#include "study/model/goal.h"
#include "study/model/numeric_parameter.h"
#include "study/run/demo/accepting_view.h"
#include "study/run/scenario_table.h"

namespace {

namespace fs = std::filesystem;

/// Records what the set-up asks of the calibration.
class RecordingCalibration : public ICalibrationSetup {
 public:
  bool HasCalibratedParameter() const override { return studyParameter; }
  bool HasHostCalibrationParameter() const override { return static_cast<bool>(hostParameter); }
  void SetCalibrationParameter(const boost::shared_ptr<CParameter>& p) override { hostParameter = p; }
  // Counts every call but sets the study parameter only when a host parameter is present, so after
  // a refused host request HasCalibratedParameter still answers false although ensured has risen.
  void EnsureCalibrationParameter() override {
    ++ensured;
    if (hostParameter) studyParameter = true;
  }
  CZNQString GetMeasuredGoalName() const override { return measured; }
  void SetMeasuredGoalName(const CZNQString& name) override { measured = name; }
  // The logged text carries the row, then " empty" for a null scenario and " pane" for a non-null
  // pane. A plain "add 0" therefore states that a real scenario arrived without a pane.
  void AddScenario(const ScenarioPtr& s, int row, IZNQParametricStudyFlyoutCalibration* f) override {
    calls.push_back("add " + std::to_string(row) + (s ? "" : " empty") + (f ? " pane" : ""));
  }
  void UpdateScenario(const ScenarioPtr& s, int row, IZNQParametricStudyFlyoutCalibration* f) override {
    calls.push_back("update " + std::to_string(row) + (s ? "" : " empty") + (f ? " pane" : ""));
  }
  void RemoveScenario(int row, IZNQParametricStudyFlyoutCalibration* f) override {
    calls.push_back("remove " + std::to_string(row) + (f ? " pane" : ""));
  }
  // Keeps only whether a units converter was handed over, which is all the measurement test needs
  // to tell its two outcomes apart.
  void BrowseMeasurement(IZNQParametricStudyFlyoutCalibration*,
                         const UnitsConverterPtr& converter) override {
    calls.push_back(converter ? "open with units" : "open without units");
  }
  void BuildCurves(IZNQParametricStudyUI*, const znq_shared_array<int>&, bool) override {}

  bool studyParameter = false;
  boost::shared_ptr<CParameter> hostParameter;
  CZNQString measured;
  int ensured = 0;
  std::vector<std::string> calls;
};

// A goal of the given unit kind, named as it is identified.
boost::shared_ptr<CGoal> GoalInUnits(const wchar_t* name, int units) {
  return CGoal::Create(CNumber(units, nullptr), name, name);
}

class CalibrationSetup : public StandinHostTest {
 protected:
  void SetUp() override {
    StandinHostTest::SetUp();
    // Two calibrated-type parameters in the host, in this file order.
    Reopen([](standin::Json& j) {
      j["features"].push_back({{"type", 504},
                               {"group", "Interfaces"},
                               {"items",
                                {{{"uuid", "6D5C4B3A-2918-4706-9584-736251403F2E"},
                                  {"name", "Base contact"},
                                  {"parameters",
                                   {{{"name", "Conductance"},
                                     {"type", 504},
                                     {"id", "First"},
                                     {"kind", 0},
                                     {"value", 1.5},
                                     {"valueType", 2},
                                     {"visible", 3}},
                                    {{"name", "Conductance 2"},
                                     {"type", 504},
                                     {"id", "Second"},
                                     {"kind", 0},
                                     {"value", 2.5},
                                     {"valueType", 2},
                                     {"visible", 3}}}}}}}});
    });
    // The handler left in place after reopening is copied before it is replaced. Looking it up in
    // the context from inside the lambda would make the lambda call itself without end.
    const auto bound = context.requestHostDataFile;
    context.requestHostDataFile = [this, bound](int code, const fs::path& file) {
      // Only the file name is kept, so a test can check its prefix without knowing the temporary
      // folder.
      requests.emplace_back(code, file.filename().string());
      return bound(code, file);
    };
  }
  // Counts the requests with code 1, the ones for parameters. Requests with other codes stay in
  // the list but do not disturb the count.
  std::size_t ParameterRequests() const {
    return std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.first == 1; });
  }
  std::vector<std::pair<int, std::string>> requests;
  RecordingCalibration calibration;
};

TEST_F(CalibrationSetup, TheFirstCalibratedTypeParameterOfTheHostIsChosenOnce) {
  // The unit kinds are 18, 20 and 20. The heat flux stands first but is passed over, and of the
  // two goals of kind 20 the earlier one, "T case", must win.
  const auto goals = std::vector<boost::shared_ptr<CGoal>>{GoalInUnits(L"Heat flux", 18), GoalInUnits(L"T case", 20),
                                                           GoalInUnits(L"T junction", 20)};
  auto result = InitCalibration(modeCalibration, calibration, Reader(), context, goals);
  ASSERT_TRUE(result.ok()) << platform::ToUtf8(result.why);
  ASSERT_TRUE(calibration.hostParameter);
  // Both parameters added in SetUp have type 504, so only their order in the file decides between
  // "First" and "Second".
  EXPECT_EQ(calibration.hostParameter->ID, CZNQString(L"First"));
  EXPECT_EQ(calibration.ensured, 1);
  EXPECT_EQ(calibration.measured, CZNQString(L"T case"));
  // One parameter request in a "CAL" file (the material database came with its own request).
  ASSERT_EQ(ParameterRequests(), 1u);
  // The count above proves that the list has an entry. The parameter request must also be the
  // earliest one, ahead of the material database's.
  EXPECT_EQ(requests[0].first, 1);
  // Searching backwards from position 0 can match at the very start only, so this tests for a
  // prefix.
  EXPECT_EQ(requests[0].second.rfind("CAL", 0), 0u) << requests[0].second;
  EXPECT_TRUE(fs::is_empty(Reader().TempFolder().Folder())) << "the CAL file is gone";

  // Setting the mode to calibration again asks the host nothing more and keeps both choices.
  result = InitCalibration(modeCalibration, calibration, Reader(), context, {GoalInUnits(L"Other", 20)});
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(ParameterRequests(), 1u);
  // The first call gave the recorder its study parameter, so a second call has nothing left to
  // ensure.
  EXPECT_EQ(calibration.ensured, 1);
  // This time the list offered only "Other", also of kind 20. It would have been taken if a name
  // already set did not come first.
  EXPECT_EQ(calibration.measured, CZNQString(L"T case"));
}

TEST_F(CalibrationSetup, OtherModesTouchNothing) {
  // Walks the modes by their numeric values from one named end to the other, so a mode added
  // between them is covered here without a change.
  for (int mode = modeWhatIf; mode <= modeVANTOR; ++mode) {
    if (mode == modeCalibration) continue;
    // The goal has the kind that calibration mode picks, so an empty name afterwards can only be
    // due to the mode.
    InitCalibration(static_cast<VaristadMode>(mode), calibration, Reader(), context, {GoalInUnits(L"T", 20)});
  }
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(calibration.ensured, 0);
  EXPECT_TRUE(calibration.measured.IsEmpty());
}

TEST_F(CalibrationSetup, ALoadedMeasuredGoalIsKeptAndAKnownHostParameterIsNotAskedForAgain) {
  calibration.measured = L"Loaded";
  // Only the presence of this parameter matters. It makes the host request needless, while the
  // recorder's study parameter is still unset, which is why one ensure call is expected below.
  calibration.hostParameter = boost::make_shared<CNumericParameter>(
      CParameterDefinition{}, CNumber(), CNumericParameter::Limits{}, 1.0, nullptr);
  InitCalibration(modeCalibration, calibration, Reader(), context, {GoalInUnits(L"T", 20)});
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(calibration.ensured, 1) << "the study parameter is still made sure of";
  EXPECT_EQ(calibration.measured, CZNQString(L"Loaded"));
}

TEST_F(CalibrationSetup, AHostThatWritesNothingLeavesNoFileAndStillEnsures) {
  // This replaces the recording handler from SetUp as well, so it has to log the request itself.
  // It writes no file and reports failure.
  context.requestHostDataFile = [this](int code, const fs::path& file) {
    requests.emplace_back(code, file.filename().string());
    return false;
  };
  const auto result = InitCalibration(modeCalibration, calibration, Reader(), context, {GoalInUnits(L"Flux", 18)});
  EXPECT_EQ(result.outcome, HostRequestOutcome::Refused);
  EXPECT_FALSE(calibration.hostParameter);
  // The ensure step runs even though no host parameter was obtained. The recorder then counts the
  // call but gains no study parameter.
  EXPECT_EQ(calibration.ensured, 1);
  EXPECT_TRUE(calibration.measured.IsEmpty()) << "no goal of the measured kind";
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(fs::is_empty(Reader().TempFolder().Folder()));
}

TEST(CalibrationMeasurement, WithoutUnitsTheHostsAreAskedForFirst) {
  RecordingCalibration calibration;
  int asked = 0;
  const auto fetch = [&] {
    ++asked;
    return UnitsConverterPtr();
  };
  // No converter is passed in, so fetch must run once. It yields null too, and the measurement is
  // still opened, without units.
  OpenCalibrationMeasurement(calibration, nullptr, fetch, nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(calibration.calls, std::vector<std::string>{"open without units"});
}

TEST(CalibrationRows, RowsReachTheCalibrationInCalibrationStudiesOnly) {
  // Both passes make the same row edits, and the mode handed to the handlers is the only
  // difference between them.
  for (const VaristadMode mode : {modeCalibration, modeDesignOfExperiments}) {
    AcceptingView view;
    CScenarioTable table(&view);
    CParameterDefinition def;
    def.Name = L"P";
    table.AddParameter(CNumericParameter::Create(def, CNumber(10, nullptr), {}, 1.0, vtMinMax));
    RecordingCalibration calibration;
    // The handlers must exist before the rows are edited, or the edits would go unheard. Their
    // pane getter returns null, so no expected entry ends in " pane".
    CCalibrationRowHandlers handlers(
        table, calibration, [mode] { return mode; }, [] { return nullptr; });
    table.AddScenario(table.NewScenario());
    table.InsertScenario(0, table.NewScenario());
    table.UpdateScenarioRow(1);
    table.RemoveScenario(0, false);
    if (mode == modeCalibration) {
      // An insertion is reported as an add at its own row, hence "add 0" twice. The update at row
      // 1 then concerns the scenario that was added first.
      EXPECT_EQ(calibration.calls, (std::vector<std::string>{"add 0", "add 0", "update 1", "remove 0"}));
    } else {
      EXPECT_TRUE(calibration.calls.empty());
    }
  }
}

}  // namespace
