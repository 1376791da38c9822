/*
 * Loads the plot tests of a working folder, runs them with several parameter sets and logs a
 * summary. The builder hands out one manager per folder and empties the results folders when it
 * creates it. Loading recognises two configuration formats by the first word of the file and ends
 * with a list of tests plus a parallel list of their own parameters. Running needs a successful
 * load, because it walks both lists by the same index.
 */
#include "plottest/run_manager.h"

#include <filesystem>
#include <fstream>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "plottest/block_config.h"

namespace regression_tests {

namespace fs = std::filesystem;

namespace {

const char kManagerName[] = "CZNQGraphicalPlotRTManager_test";
const wchar_t kConfigFile[] = L"znq_post_config.txt";
// Must list the same names as CGraphicalPlotTest::ResultsFolder, or old results would survive into
// a new session.
const wchar_t* const kResultFolders[] = {L"gp_test_results_points", L"gp_test_results_rectangles",
                                         L"gp_test_results_stencil"};


}  // namespace

IZNQGraphicalPlotRTManager::~IZNQGraphicalPlotRTManager() = default;

CZNQGraphicalPlotRTManager::CZNQGraphicalPlotRTManager(const std::wstring& work_dir)
    : CRTBase(kManagerName), work_dir_(work_dir) {
  config_.work_dir = work_dir;
}

CZNQGraphicalPlotRTManager::~CZNQGraphicalPlotRTManager() = default;

void CZNQGraphicalPlotRTManager::Log(int level, const std::string& text) const {
  platform::WriteProductLog(level, name_ + text);
}

void CZNQGraphicalPlotRTManager::LoadTests() {
  // A second call after a successful load would otherwise add the same tests again.
  if (loaded_) return;
  const std::wstring path = JoinPath(work_dir_, kConfigFile);
  std::error_code ec;
  if (!fs::exists(platform::PathFromWide(path), ec)) {
    platform::WriteProductLog(platform::kLogFailure, std::string("There are no config file in working directory"));
    return;
  }
  std::string first;
  {
    // Reads only the first word, in a scope of its own so that the file is closed before a reader
    // opens it again.
    std::ifstream in(platform::PathFromWide(path), std::ios::binary);
    in >> first;
  }
  if (first.size() >= 11 && first.find("block_begin") != std::string::npos) {
    // The block form takes two passes: the first feeds this manager, whose ReadBlock creates the
    // tests, and Execute then feeds those tests their own rows.
    ReadManagerConfigBlocks(path, {this});
    Execute();
  } else {
    const std::size_t before = config_.images.size();
    if (!ReadSectionedTestConfig(config_, path)) return;
    if (config_.images.empty()) {
      platform::WriteProductLog(platform::kLogFailure, std::string("There are no tests"));
      return;
    }
    // Makes one test per image in the same order; the loop below relies on tests_[i] belonging to
    // images[i].
    for (std::size_t i = before; i < config_.images.size(); ++i)
      tests_.push_back(std::make_unique<CGraphicalPlotTest>(platform::ToUtf8(config_.images[i]).c_str(), work_dir_));
    loaded_ = true;
    for (std::size_t i = 0; i < config_.images.size() && i < tests_.size(); ++i) {
      CGraphicalPlotTest& test = *tests_[i];
      const bool ok = ReadImageConfig(config_.images[i], test.Config(), config_.ref_dir);
      // A half-read configuration may have left points behind. The test stays in the list, not
      // ready, so the indexes still match and RunTests skips it.
      if (!ok) test.Config().points.clear();
      test.SetReady(ok);
    }
  }
  // Taken once all tests exist and are configured, since RunTests overwrites their configurations.
  // The values are positional and must follow the field order of OwnParameters.
  own_.clear();
  for (const auto& t : tests_) {
    const image_cfg_t& c = t->Config();
    own_.push_back({c.blur_radius, c.tolerance2, c.rectangle_step, c.test_type, c.tolerance});
  }
}

void CZNQGraphicalPlotRTManager::ReadBlock(const ConfigBlockRow& row) {
  // The first integer is the number of test names. A missing integer array becomes -1 and is
  // refused; 0 is accepted and creates no tests.
  const std::int32_t n = row.int_count > 0 && row.ints ? row.ints[0] : -1;
  if (n < 0 || n > row.string_count || !row.strings) {
    Log(platform::kLogFailure, ": Incorrect data in block");
    return;
  }
  for (std::int32_t i = 0; i < n; ++i)
    if (row.strings[i] && *row.strings[i])
      tests_.push_back(std::make_unique<CGraphicalPlotTest>(row.strings[i], work_dir_));
  ready_ = true;
}

// Runs no comparison: it hands the configuration file to the tests already created, and needs the
// ready_ flag that ReadBlock sets.
bool CZNQGraphicalPlotRTManager::Execute() {
  if (!ready_) {
    Log(platform::kLogFailure, ": The config was not processed correctly");
    return false;
  }
  const std::wstring path = JoinPath(work_dir_, kConfigFile);
  std::error_code ec;
  if (!fs::exists(platform::PathFromWide(path), ec)) {
    Log(platform::kLogFailure, ": The config with tests does not exist : znq_post_config.txt");
    return false;
  }
  std::vector<IRTBase*> objects;
  for (const auto& t : tests_) objects.push_back(t.get());
  ReadTestConfigBlocks(path, objects);
  // One ready test is enough for the load to count; the others are passed over when running.
  for (const auto& t : tests_) loaded_ = loaded_ || t->IsReady();
  return true;
}

bool CZNQGraphicalPlotRTManager::RunOne(CGraphicalPlotTest& test) {
  // The flag is static and shared by all tests, so it is set anew before each run: types 0 to 2
  // compare by hue, 10 to 12 do not.
  CGraphicalPlotTest::HueCheckAvailable = test.Config().test_type < 10;
  return test.Execute();
}

void CZNQGraphicalPlotRTManager::RunTests() {
  if (!loaded_) {
    platform::WriteProductLog(platform::kLogFailure, std::string("There are no tests"));
    return;
  }
  int launched = 0, passed = 0;
  for (std::size_t i = 0; i < tests_.size(); ++i) {
    CGraphicalPlotTest& test = *tests_[i];
    if (!test.IsReady()) continue;
    image_cfg_t& c = test.Config();
    // The test's own parameters, not what the last parameter set left in it: a second run
    // counts the same tests as the first.
    const OwnParameters& own = own_[i];
    c.blur_radius = own.blur_radius;
    c.tolerance = own.tolerance;
    c.tolerance2 = own.tolerance2;
    c.rectangle_step = own.rectangle_step;
    c.test_type = own.test_type;
    // The value -1 means unset: a test lacking its own blur radius or tolerance runs only with the
    // shared parameter sets.
    if (own.blur_radius != -1 && own.tolerance != -1.0) {
      ++launched;
      passed += RunOne(test) ? 1 : 0;
    }
    // With 3 ready tests that have their own parameters and 2 sets, the summary counts 3 * (1 + 2)
    // = 9 launches.
    for (const test_params_t& set : config_.parameter_sets) {
      c.blur_radius = set.blur_radius;
      c.tolerance = set.tolerance;
      c.tolerance2 = set.tolerance2;
      c.test_type = set.test_type;
      c.rectangle_step = set.rectangle_step;
      ++launched;
      passed += RunOne(test) ? 1 : 0;
    }
  }
  platform::WriteProductLog(platform::kLogProgress,
                            "Was launched : " + std::to_string(launched) + " test" + (launched == 1 ? "" : "s") +
                                ". OK:" + std::to_string(passed) + " FAIL:" + std::to_string(launched - passed));
}

boost::shared_ptr<CGraphicalPlotRtManagerBuilder> CGraphicalPlotRtManagerBuilder::Instance() {
  static boost::shared_ptr<CGraphicalPlotRtManagerBuilder> builder(new CGraphicalPlotRtManagerBuilder);
  return builder;
}

boost::shared_ptr<IZNQGraphicalPlotRTManager> CGraphicalPlotRtManagerBuilder::GetGraphicalPlotRTManager(
    const CZNQString& workingFolder) {
  // An empty folder would put the results folders, and their removal, under the current directory.
  if (workingFolder.str().empty()) {
    platform::WriteProductLog(platform::kLogFailure, std::string("The working folder of the plot tests is empty"));
    return {};
  }
  auto found = managers_.find(workingFolder);
  // A known folder gets its existing manager back, and its results folders are left untouched.
  if (found != managers_.end()) return found->second;
  for (const wchar_t* name : kResultFolders) {
    const fs::path folder = platform::PathFromWide(JoinPath(workingFolder.str(), name));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec)
      platform::WriteProductLog(platform::kLogFailure,
                                "Results folder can not be made: " + platform::ToUtf8(platform::WidePath(folder)));
  }
  boost::shared_ptr<IZNQGraphicalPlotRTManager> manager(new CZNQGraphicalPlotRTManager(workingFolder.str()));
  // The builder keeps a reference too, so the manager and its tests outlive the caller's pointer.
  managers_.emplace(workingFolder, manager);
  return manager;
}

}  // namespace regression_tests
