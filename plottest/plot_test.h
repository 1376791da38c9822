// One plot test: compares one rendered plot image of the working folder with its reference
// image and, when they differ, leaves a report and copies of the images in a results folder.
#pragma once

#include <string>
#include <vector>

#include "plottest/compare.h"
#include "plottest/config.h"
#include "plottest/export.h"

namespace regression_tests {

struct ConfigBlockRow;

/// Everything the block configuration reader can feed.
class IMGAUGE_API IRTBase {
 public:
  virtual ~IRTBase();
  virtual const char* GetName() const = 0;
  virtual bool IsReady() const = 0;
  virtual bool Execute() = 0;
  virtual void ReadBlock(const ConfigBlockRow& row) = 0;
};

/// The name and ready flag every fed object has.
class IMGAUGE_API CRTBase : public IRTBase {
 public:
  explicit CRTBase(std::string name) : name_(std::move(name)) {}
  const char* GetName() const override { return name_.c_str(); }
  bool IsReady() const override { return ready_; }

 protected:
  bool ready_ = false;
  std::string name_;
};

class IMGAUGE_API CGraphicalPlotTest : public CRTBase {
 public:
  /// True: test points are compared by hue; false: by RGB distance.
  static bool HueCheckAvailable;

  CGraphicalPlotTest(const char* name, const std::wstring& work_dir);
  ~CGraphicalPlotTest() override;
  CGraphicalPlotTest(const CGraphicalPlotTest&) = delete;
  CGraphicalPlotTest& operator=(const CGraphicalPlotTest&) = delete;

  /// Runs the comparison of the test type; true when it passed. Failures are logged and leave
  /// their report and images in the type's results folder.
  bool Execute() override;
  void ReadBlock(const ConfigBlockRow& row) override;

  image_cfg_t& Config() { return cfg_; }
  void SetReady(bool ready) { ready_ = ready; }

  /// The results folder and file suffix of a test type ("" for an unknown type).
  static const wchar_t* ResultsFolder(int test_type);
  static const wchar_t* ResultsSuffix(int test_type);

  /// Points comparison. Empties `info`; one record per failing point. An image that is null
  /// or could not be read gives kCompareMissingImage; images whose sizes differ are different.
  static long CompareImages(const std::vector<point_t>& points, Gdiplus::Bitmap* image,
                            Gdiplus::Bitmap* reference, std::vector<test_info_t>& info, float tolerance,
                            int blurRadius);
  /// Rectangle comparison over the grid spanned by the first two points; appends to `info`.
  /// A step below 1 is refused with kCompareTooFewPoints.
  static long CompareImages(const std::vector<point_t>& points, int step, Gdiplus::Bitmap* image,
                            Gdiplus::Bitmap* reference, std::vector<test_info_t>& info, float tolerance,
                            int blurRadius);
  /// Stencil comparison: black where the pixels agree, white where they differ, then a 5x5
  /// majority filter that counts what stays white as bad. `blurRadius` is not used.
  static long CompareImages(Gdiplus::Bitmap* image, Gdiplus::Bitmap* reference, Gdiplus::Bitmap* stencil,
                            std::vector<test_info_t>& info, float tolerance, long maxBadPixels,
                            int blurRadius);

 private:
  void Log(int level, const std::string& text) const;
  void PointsReport(Gdiplus::Bitmap& image, const std::vector<test_info_t>& info) const;
  void StencilReport(Gdiplus::Bitmap& stencil, const test_info_t& counts) const;
  void SaveResultImages(Gdiplus::Bitmap& image, Gdiplus::Bitmap& reference) const;

  image_cfg_t cfg_;
};

}  // namespace regression_tests
