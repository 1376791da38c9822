// The scenario: construction rules, status changes, resets, identities, table rows, the
// "ps.info" bytes and the registry defaults of two run options.
#include <gtest/gtest.h>

#include "platform/files/crash_testing.h"

#include <boost/make_shared.hpp>
#include <boost/optional/optional_io.hpp>

#include "platform/base/guid.h"
#include "platform/registry/registry.h"
#include "run_test_support.h"
#include "standin/product_functions.h"
#include "study/run/computer_pool.h"

using namespace run_test;

namespace {

// The product's functions as the product core installs them, for the length of one test.
class ProductInstalled {
 public:
  // The setter hands back the functions that were installed before, and the destructor puts them
  // back. Guards may therefore nest as long as they end in reverse order. The object passed in is
  // not owned and has to outlive the guard, so tests declare it first.
  explicit ProductInstalled(platform::core::IZNQProductDependentFunctions* functions)
      : m_saved(platform::core::SetProductDependentFunctionsInterface(functions)) {}
  ~ProductInstalled() { platform::core::SetProductDependentFunctionsInterface(m_saved); }
  // A copy would put the saved functions back a second time, possibly after a later guard had
  // installed its own.
  ProductInstalled(const ProductInstalled&) = delete;
  ProductInstalled& operator=(const ProductInstalled&) = delete;

 private:
  platform::core::IZNQProductDependentFunctions* m_saved;
};

// The 32-bit value stored under a key of the current user, or -1 when there is none.
long StoredDword(const std::wstring& keyPath, const wchar_t* name) {
  HKEY key = nullptr;
  // A missing key gives the same -1 as a missing value, so a test can check that nothing was
  // written without caring which of the two is absent.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // The type is checked as well as the return code, because a short value of another type would
  // also be read successfully into the four bytes.
  return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(value) : -1;
}

// Builds a scenario with goals G0, G1 and so on, and with parameter values that all start at 2.0.
// Scenarios from separate calls thus have equal parameter values until a test changes one.
ScenarioPtr Make(int goals, int parameters = 1) {
  // The goals made here outlive the call, so the returned scenario's goal values do not depend on
  // holding their goals themselves. Each call adds new goals, even under names used before.
  static std::vector<boost::shared_ptr<CGoal>> keep;
  CScenario::GoalValues g;
  for (int i = 0; i < goals; ++i) {
    keep.push_back(Goal((L"G" + std::to_wstring(i)).c_str()));
    g.push_back(keep.back()->CreateValue());
  }
  CScenario::ParameterValues p;
  // One parameter serves every call, so values in different scenarios belong to the same parameter
  // and can be compared with each other.
  static auto parameter = Parameter(L"P", 2.0);
  for (int i = 0; i < parameters; ++i) p.push_back(parameter->NewValue());
  return boost::make_shared<CScenario>(g, p, CScenario::SummaryValues{},
                                       boost::make_shared<rsm::CRsmValueList>());
}

TEST(ScenarioTest, ConstructionCriterionAndRowDefaults) {
  auto none = Make(0);
  EXPECT_FALSE(none->criteriaValue);
  EXPECT_FALSE(none->targetValue);
  ScenarioRow row;
  none->GetRowData(row);
  // With no goals the three cells differ: the criteria cell reports status 0, while target and
  // discrepancy report 1.
  EXPECT_EQ(row.criteria.status, 0);
  EXPECT_EQ(row.target.status, 1);
  EXPECT_EQ(row.discrepancy.status, 1);
  EXPECT_TRUE(row.target.text.empty());
  EXPECT_EQ(none->paretoPoint, -1);
  EXPECT_EQ(none->status, kNotCalculated);

  auto two = Make(2);
  // Pointers are compared here: the criterion is the first goal's value object itself, not a copy,
  // so a result written to goalValues[0] shows through criteriaValue too.
  EXPECT_EQ(two->criteriaValue, two->goalValues[0]);
  ASSERT_TRUE(two->targetValue);
  ASSERT_TRUE(two->discrepancyValue);
  EXPECT_EQ(two->targetValue->state, 0);
  EXPECT_EQ(two->targetValue->GetGoal(), two->goalValues[0]->GetGoal());
  // Parameter values are the scenario's own.
  auto other = Make(0);
  EXPECT_NE(two->parameterValues[0], other->parameterValues[0]);
}

TEST(ScenarioTest, IdentityIsMadeOnceUnlessRenewed) {
  auto s = Make(0);
  // Kept as a copy, so that it still holds the first identity after GetId(true) has replaced it.
  const CZNQString first = s->GetId();
  EXPECT_TRUE(platform::GuidFromString(first.str()).has_value());
  EXPECT_EQ(s->GetId(false), first);
  EXPECT_NE(s->GetId(true), first);
}

TEST(ScenarioTest, ResetByStatusTable) {
  // One status with what Reset must do to it. Three groups appear below: 0, 1, 3 and 8 stay as
  // they are; 2 and 4 return to 0 and lose their results; 5, 6, 7 and 9 return to 0 but keep goal
  // values and project files.
  struct Case {
    int status;
    bool changed;
    bool keepsResults;
  };
  for (const Case c : {Case{0, false, true}, Case{1, false, true}, Case{2, true, false}, Case{3, false, true},
                       Case{4, true, false}, Case{5, true, true}, Case{6, true, true}, Case{7, true, true},
                       Case{8, false, true}, Case{9, true, true}}) {
    SCOPED_TRACE(c.status);
    auto s = Make(1);
    // Assigned directly, since SetStatus has effects of its own, such as clearing the modified
    // flag for kStopped.
    s->status = c.status;
    s->goalValues[0]->state = 1;
    s->goalValues[0]->value = 5;
    s->projectFiles = boost::make_shared<CProjectFiles>();
    s->controllerObject = std::make_shared<int>(1);
    s->SetComputer(true, L"node");
    // Starts as true so that the unchanged cases pass only if Reset itself writes false.
    bool changed = true;
    s->Reset(changed);
    EXPECT_EQ(changed, c.changed);
    // The modified flag and the dropped controller object are expected for every status, including
    // those Reset otherwise leaves alone.
    EXPECT_TRUE(s->modified);
    EXPECT_FALSE(s->controllerObject);
    EXPECT_EQ(s->status, c.changed ? 0 : c.status);
    EXPECT_EQ(s->goalValues[0]->state != 0, c.keepsResults);
    EXPECT_EQ(static_cast<bool>(s->projectFiles), c.keepsResults);
    // The computer choice follows the status change, not the results: status 5 keeps its results
    // yet loses its computer, while status 3 keeps both.
    EXPECT_EQ(s->runOptions.UseComputer, !c.changed);
  }
}

TEST(ScenarioTest, ResultsAndStatusRules) {
  auto s = Make(1);
  // A stopped scenario counts as having results once a goal value has a state other than 0. A
  // solved one without goals has them by its status alone.
  s->status = kStopped;
  EXPECT_FALSE(s->HasResults());
  s->goalValues[0]->state = 1;
  EXPECT_TRUE(s->HasResults());
  auto bare = Make(0);
  bare->status = kSolved;
  EXPECT_TRUE(bare->HasResults());

  s->modified = true;
  // Stopping clears the modified flag, whereas failing, checked next, leaves it set.
  s->SetStatus(kStopped);
  EXPECT_FALSE(s->modified);
  s->modified = true;
  s->SetStatus(kFailed, L"copy failed");
  EXPECT_TRUE(s->modified);
  EXPECT_EQ(s->statusText, CZNQString(L"copy failed"));
  // A status set without a text also drops the text of the failure before it.
  s->SetStatus(kSolved);
  EXPECT_TRUE(s->statusText.empty());

  VaristadComputer record;
  record.name = L"node7";
  record.cores = record.cpuLimit = 6;
  auto computer = std::make_shared<CComputer>(record);
  // The reservation takes all 6 cores and is handed over as a temporary, so this test keeps no
  // reference that could hold the cores after the scenario lets go.
  s->AssignComputer(std::make_shared<CReservedComputer>(computer, 6));
  EXPECT_EQ(computer->GetUsedCores(), 6);
  EXPECT_EQ(s->status, kRunning);
  EXPECT_TRUE(s->IsActive());
  EXPECT_EQ(s->runOptions.Computer, CZNQString(L"node7"));
  EXPECT_EQ(s->runOptions.CPULimit, boost::optional<int>(6));
  s->MarkStopping();
  EXPECT_TRUE(s->IsStopping());
  // Reaching a final status releases the computer, and with it the reservation: used cores fall
  // from 6 to 0.
  s->SetStatus(kStopped, L"");
  EXPECT_FALSE(s->computer);
  EXPECT_EQ(computer->GetUsedCores(), 0);
}

TEST(ScenarioTest, SameValues) {
  auto a = Make(0, 0), b = Make(0, 0);
  EXPECT_TRUE(a->HasSameValues(b));
  EXPECT_FALSE(a->HasSameValues(Make(0, 1)));
  auto c = Make(0, 1), d = Make(0, 1);
  EXPECT_TRUE(c->HasSameValues(d));
  // The two scenarios hold separate value objects, so changing d from 2.0 to 3.0 leaves c at 2.0
  // and makes them differ.
  boost::dynamic_pointer_cast<CNumericParamValue>(d->parameterValues[0])->SetDouble(3.0);
  EXPECT_FALSE(c->HasSameValues(d));
}

TEST(ScenarioTest, PsInfoBytesAndSilentCases) {
  TempDir dir;
  auto s = Make(0);
  // The argument is a row index counted from 0, while the file counts from 1: 2 is written as
  // index:3. The Pareto number is written unshifted, so 4 stays 4.
  s->WritePsInfo(2);  // no project: nothing, no error
  s->projectFiles = boost::make_shared<CProjectFiles>();
  s->projectFiles->folder = (dir.path() / "gone").wstring();
  s->WritePsInfo(2);  // folder missing: nothing
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
  s->projectFiles->folder = dir.path().wstring();
  s->status = kSolved;
  s->WritePsInfo(2);
  EXPECT_EQ(ReadFile(dir.path() / "ps.info"), "index:3\r\nstatus:2\r\npareto:-1\r\n");
  s->paretoPoint = 4;
  s->status = kStopped;
  s->WritePsInfo(0);
  EXPECT_EQ(ReadFile(dir.path() / "ps.info"), "index:1\r\nstatus:4\r\npareto:4\r\n");
}

// A run killed while it writes a row's status leaves the status before, whole.
TEST(ScenarioTest, PsInfoKilledMidWriteKeepsThePreviousStatus) {
  TempDir dir;
  auto s = Make(0);
  s->projectFiles = boost::make_shared<CProjectFiles>();
  s->projectFiles->folder = dir.path().wstring();
  s->status = kSolved;
  s->WritePsInfo(2);
  const std::string before = "index:3\r\nstatus:2\r\npareto:-1\r\n";
  ASSERT_EQ(ReadFile(dir.path() / "ps.info"), before);
  s->status = kStopped;
  // The write runs in a child process that ends at the named point. The new status is set before
  // that, so the child has it and the parent can repeat the same write afterwards.
  const int status = platform::files::RunInChildStoppedAt("ps-info-mid-write", [&] { s->WritePsInfo(2); });
  // Makes sure the child really ended at that point; one that ended before reaching the write
  // would also leave the old bytes and prove nothing.
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status));
  EXPECT_EQ(ReadFile(dir.path() / "ps.info"), before);
  // The next write replaces it and leaves nothing of the killed one.
  s->WritePsInfo(2);
  EXPECT_EQ(ReadFile(dir.path() / "ps.info"), "index:3\r\nstatus:4\r\npareto:-1\r\n");
  EXPECT_TRUE(platform::files::TemporariesOf(dir.path() / "ps.info").empty());
}

TEST(ScenarioTest, RegistryDefaultsOfRunOptions) {
  TempDir dir;
  ::setenv("TARNWELL_REGISTRY_DIR", dir.path().c_str(), 1);
  // Declared before the guard, so the guard is destroyed first and the installed pointer never
  // outlives the object.
  standin::StandinProductFunctions product;
  ProductInstalled installed(&product);
  auto plain = Make(0);
  EXPECT_TRUE(plain->runOptions.SaveProject);
  EXPECT_TRUE(plain->runOptions.CloseMonitor);
  // Just one of the two options is stored, which shows that the other still falls back to true on
  // its own.
  WriteRunOptionDefault(L"PS_SaveProjectDef", false);
  auto changed = Make(0);
  EXPECT_FALSE(changed->runOptions.SaveProject);
  EXPECT_TRUE(changed->runOptions.CloseMonitor);
  bool flag = true;
  EXPECT_TRUE(ReadRunOptionDefault(L"PS_SaveProjectDef", flag));
  EXPECT_FALSE(flag);
  // Puts back the value that a new scenario showed before anything was stored.
  WriteRunOptionDefault(L"PS_SaveProjectDef", true);
}

// Rows whose options are given (a load reads them from the file) keep them as given, whatever
// the registry's defaults say, and are made with the same values as any other row.
TEST(ScenarioTest, GivenRunOptionsAreKeptWithoutTheRegistry) {
  TempDir dir;
  ::setenv("TARNWELL_REGISTRY_DIR", dir.path().c_str(), 1);
  standin::StandinProductFunctions product;
  ProductInstalled installed(&product);
  // Both stored defaults are the opposite of the options given below, so a true in the row can
  // only have come from those options.
  WriteRunOptionDefault(L"PS_SaveProjectDef", false);
  WriteRunOptionDefault(L"PS_CloseMonitorDef", false);
  StudyRunOptions given;
  given.SaveProject = true;
  given.CloseMonitor = true;
  given.Recalculate = true;
  auto goal = Goal(L"G");
  auto parameter = Parameter(L"P", 2.0);
  const auto value = parameter->NewValue();
  const CScenario row({goal->CreateValue()}, {value}, CScenario::SummaryValues{},
                      boost::make_shared<rsm::CRsmValueList>(), given);
  EXPECT_TRUE(row.runOptions.SaveProject);
  EXPECT_TRUE(row.runOptions.CloseMonitor);
  EXPECT_TRUE(row.runOptions.Recalculate);
  ASSERT_EQ(row.parameterValues.size(), 1u);
  EXPECT_NE(row.parameterValues[0], value) << "the parameter values are cloned";
  EXPECT_TRUE(row.criteriaValue);
  EXPECT_TRUE(row.targetValue);
  // The counterpart: it confirms that the stored false was in force while the given options
  // overrode it.
  EXPECT_FALSE(Make(0)->runOptions.SaveProject) << "a row made without options takes the defaults";
  WriteRunOptionDefault(L"PS_SaveProjectDef", true);
  WriteRunOptionDefault(L"PS_CloseMonitorDef", true);
}

// The defaults live under the key the product names: another product's key, no key or no
// product functions at all leave reading failing and writing silent.
TEST(ScenarioTest, RunOptionDefaultsLiveUnderTheProductsKey) {
  TempDir dir;
  ::setenv("TARNWELL_REGISTRY_DIR", dir.path().c_str(), 1);
  const std::wstring ours = L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026";
  const std::wstring other = L"SOFTWARE\\UVEK\\Other 2026";
  standin::StandinProductFunctions product;
  product.SetRegistryKey(ours);
  {
    // The inner block ends this installation before the cases below install their own.
    ProductInstalled installed(&product);
    WriteRunOptionDefault(L"PS_CloseMonitorDef", false);
    EXPECT_EQ(StoredDword(ours, L"PS_CloseMonitorDef"), 0);
    WriteRunOptionDefault(L"PS_CloseMonitorDef", true);
    EXPECT_EQ(StoredDword(ours, L"PS_CloseMonitorDef"), 1);
    // Left at false on purpose: the cases below expect true from a new scenario, which shows that
    // this value is not being picked up, and the last check finds it still stored.
    WriteRunOptionDefault(L"PS_CloseMonitorDef", false);
    EXPECT_FALSE(Make(0)->runOptions.CloseMonitor);
  }
  struct Case {
    const char* name;
    bool installed;
    std::wstring key;  // empty: the functions give none
  };
  const Case cases[] = {
      {"no product functions", false, L""},
      {"no registry key", true, L""},
      {"another product's key", true, other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin::StandinProductFunctions functions;
    functions.SetRegistryKey(c.key);
    // A null pointer installs no functions at all, so the key set just above plays no part in that
    // case.
    ProductInstalled installed(c.installed ? &functions : nullptr);
    bool flag = true;
    EXPECT_FALSE(ReadRunOptionDefault(L"PS_CloseMonitorDef", flag));
    EXPECT_TRUE(flag) << "a failed read leaves the flag alone";
    EXPECT_TRUE(Make(0)->runOptions.CloseMonitor);
    // Only the third case has a key to write under. In all three, nothing may appear under the
    // first key, where this option was never stored.
    WriteRunOptionDefault(L"PS_SaveProjectDef", false);
    EXPECT_EQ(StoredDword(ours, L"PS_SaveProjectDef"), -1);
  }
  EXPECT_EQ(StoredDword(other, L"PS_SaveProjectDef"), 0) << "another product keeps its own defaults";
  EXPECT_EQ(StoredDword(ours, L"PS_CloseMonitorDef"), 0);
}

}  // namespace
