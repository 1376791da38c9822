// The entry of a plot regression run: the builder hands out one run manager per working folder,
// which loads the folder's tests from its test configuration file and runs them.
#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/znq/znq_string.h"
#include "plottest/config.h"
#include "plottest/export.h"
#include "plottest/plot_test.h"

namespace regression_tests {

class IMGAUGE_API IZNQGraphicalPlotRTManager {
 public:
  virtual void LoadTests() = 0;
  virtual void PrepareTests() = 0;
  virtual void RunTests() = 0;
  virtual ~IZNQGraphicalPlotRTManager();
};

class IMGAUGE_API CZNQGraphicalPlotRTManager : public IZNQGraphicalPlotRTManager, public CRTBase {
 public:
  explicit CZNQGraphicalPlotRTManager(const std::wstring& work_dir);
  ~CZNQGraphicalPlotRTManager() override;

  void LoadTests() override;
  void PrepareTests() override {}
  void RunTests() override;
  bool Execute() override;
  void ReadBlock(const ConfigBlockRow& row) override;

  const std::vector<std::unique_ptr<CGraphicalPlotTest>>& Tests() const { return tests_; }

 private:
  struct OwnParameters {
    std::int32_t blur_radius, tolerance2, rectangle_step, test_type;
    double tolerance;
  };
  void Log(int level, const std::string& text) const;
  bool RunOne(CGraphicalPlotTest& test);

  std::wstring work_dir_;
  std::vector<std::unique_ptr<CGraphicalPlotTest>> tests_;
  std::vector<OwnParameters> own_;  // each test's parameters from its own configuration
  TestConfigData config_;
  bool loaded_ = false;
};

class IMGAUGE_API CGraphicalPlotRtManagerBuilder {
 public:
  static boost::shared_ptr<CGraphicalPlotRtManagerBuilder> Instance();
  /// The manager of a working folder, made (and its results folders emptied) on first asking.
  /// An empty folder text is refused with a null manager.
  boost::shared_ptr<IZNQGraphicalPlotRTManager> GetGraphicalPlotRTManager(const CZNQString& workingFolder);
  static int dummy_func() { return 0; }

 private:
  std::map<CZNQString, boost::shared_ptr<IZNQGraphicalPlotRTManager>> managers_;
};

}  // namespace regression_tests
