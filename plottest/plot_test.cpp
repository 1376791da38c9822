/*
 * Compares a rendered plot with its reference and documents any difference on disk. A test gets
 * its settings either from a configuration row or directly through its configuration object, and
 * is then executed, possibly several times with changed parameters. Execution picks the comparison
 * by test type; a pass or a setup error goes to the current product log, while a difference or an
 * unreadable image is logged to a file of its own in the results folder. All tests share one GDI+
 * session, held open by a count of live test objects.
 */
#include "plottest/plot_test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/gdi/gdiplus.h"
#include "plottest/block_config.h"

namespace regression_tests {

namespace fs = std::filesystem;

namespace {

// Count of live tests and the GDI+ token they share. Neither is locked, so tests must be created
// and destroyed by one thread at a time.
int g_live_tests = 0;
ULONG_PTR g_token = 0;


std::string Narrow(const std::wstring& w) { return platform::ToUtf8(w); }

std::string Printf(const char* format, auto... args) {
  // The first call only measures. The second is given one byte more for the terminator, which
  // lands on the string's own closing null. A formatting error gives an empty string.
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(std::size_t(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

// The stem and the extension (with its point) of a file name.
std::pair<std::wstring, std::wstring> SplitName(const std::wstring& name) {
  // The last point decides: "a.b.png" splits into "a.b" and ".png". Without a point the extension
  // is empty.
  const auto dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return {name, L""};
  return {name.substr(0, dot), name.substr(dot)};
}

// The result points into the caller's `out`, which must outlive its use. Null means that GDI+ is
// not running or has no encoder for the type.
const CLSID* EncoderFor(const wchar_t* mime, CLSID& out) {
  if (g_token == 0) return nullptr;
  return gdi::FindImageEncoder(mime, &out) ? &out : nullptr;
}

// Directs the product log into the test's own log file while it lives.
class LogRedirect {
 public:
  // The old file name is saved in the initializer, before the body replaces it, so that the
  // destructor can restore it on every way out of the scope.
  explicit LogRedirect(const std::wstring& file) : previous_(platform::ProductLogFile()) {
    platform::SetProductLogFile(Narrow(file));
  }
  ~LogRedirect() { platform::SetProductLogFile(previous_); }
  LogRedirect(const LogRedirect&) = delete;
  LogRedirect& operator=(const LogRedirect&) = delete;

 private:
  std::string previous_;
};

// Draws a cross reaching 10 pixels each way from the point, a coloured line with black edges so
// that it shows on any background. The vertical bar is drawn second and covers the horizontal one
// where they meet.
void Mark(Gdiplus::Bitmap& image, int x, int y, Gdiplus::ARGB colour) {
  const int w = int(image.GetWidth()), h = int(image.GetHeight());
  const Gdiplus::Color black(0xFF000000u), mark(colour);
  auto put = [&](long long px, long long py, const Gdiplus::Color& c) {
    // Clips each pixel: the edges beside a border point, and points that lie outside the image,
    // are dropped here.
    if (px >= 0 && py >= 0 && px < w && py < h) image.SetPixel(int(px), int(py), c);
  };
  // At x = 5 in an image 80 wide this runs from 0 to 15. The long long arithmetic keeps a
  // coordinate near the limits of int from overflowing.
  for (long long i = std::max(0LL, x - 10LL); i <= std::min<long long>(w - 1, x + 10LL); ++i) {
    put(i, y - 1LL, black);
    put(i, y, mark);
    put(i, y + 1LL, black);
  }
  for (long long j = std::max(0LL, y - 10LL); j <= std::min<long long>(h - 1, y + 10LL); ++j) {
    put(x + 1LL, j, black);
    put(x, j, mark);
    put(x - 1LL, j, black);
  }
}

}  // namespace

IRTBase::~IRTBase() = default;

CGraphicalPlotTest::CGraphicalPlotTest(const char* name, const std::wstring& work_dir) : CRTBase(name ? name : "") {
  cfg_.work_dir = work_dir;
  // The first live test starts GDI+. If that leaves the token at 0, EncoderFor refuses to look up
  // encoders.
  if (g_live_tests++ == 0 && g_token == 0) {
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&g_token, &in, nullptr);
  }
}

CGraphicalPlotTest::~CGraphicalPlotTest() {
  // GDI+ may be shut down only after its objects are gone. This holds here because the bitmaps are
  // locals of Execute and never outlive a test.
  if (--g_live_tests == 0 && g_token != 0) {
    Gdiplus::GdiplusShutdown(g_token);
    g_token = 0;
  }
}

// Types 10 to 12 share the folders of 0 to 2: they run the same comparisons, only with the hue
// check switched off by the run manager. The names must match the folders the builder clears.
const wchar_t* CGraphicalPlotTest::ResultsFolder(int type) {
  switch (type) {
    case 0: case 10: return L"gp_test_results_points";
    case 1: case 11: return L"gp_test_results_rectangles";
    case 2: case 12: return L"gp_test_results_stencil";
    default: return L"";
  }
}

const wchar_t* CGraphicalPlotTest::ResultsSuffix(int type) {
  switch (type) {
    case 0: case 10: return L"_points";
    case 1: case 11: return L"_rectangles";
    case 2: case 12: return L"_stencil";
    default: return L"";
  }
}

// The name goes directly before the text, which is why the messages passed in begin with ": ".
void CGraphicalPlotTest::Log(int level, const std::string& text) const {
  platform::WriteProductLog(level, name_ + text);
}

// Takes one row: the integers are tolerance, blur radius, type and then the type's own data; the
// strings are image name and reference folder. Values are collected in locals first, so a refused
// row leaves the test's configuration as it was.
void CGraphicalPlotTest::ReadBlock(const ConfigBlockRow& row) {
  auto refuse = [&] { Log(platform::kLogFailure, ": Incorrect data in block"); };
  if (row.string_count < 2 || row.int_count < 3 || !row.ints || !row.strings) return refuse();
  const std::int32_t* I = row.ints;
  const double tolerance = double(I[0]);
  const int blur = I[1], type = I[2];
  std::vector<point_t> points;
  int step = -1;
  if (type == 0) {
    // Counted wide: a point count near the top of int must not wrap the capacity check.
    if (row.int_count < 4 || I[3] < 0 || 2LL * I[3] + 4 > row.int_count) return refuse();
    for (int k = 0; k < I[3]; ++k) points.push_back({I[4 + 2 * k], I[5 + 2 * k]});
  } else if (type == 1) {
    // A step below 1 could not advance through a grid.
    if (row.int_count < 4 || I[3] < 1) return refuse();
    step = I[3];
  } else if (type != 2) {
    return refuse();
  }
  if (!row.strings[0] || !row.strings[1] || !*row.strings[0] || !*row.strings[1]) return refuse();
  const std::wstring image = platform::FromUtf8(row.strings[0]);
  const std::wstring ref = platform::FromUtf8(row.strings[1]);
  // The image's own configuration file is read into a throwaway object. Only success matters here;
  // the settings that count are those of the row.
  image_cfg_t probe;
  probe.work_dir = cfg_.work_dir;
  if (!ReadImageConfig(image, probe, ref)) return refuse();  // also keeps both names inside the folder
  cfg_.tolerance = tolerance;
  cfg_.blur_radius = blur;
  cfg_.test_type = type;
  if (type == 0) cfg_.points = points;
  if (type == 1) cfg_.rectangle_step = step;
  cfg_.ref_dir = ref;
  std::error_code ec;
  // Without the reference folder the settings stay stored, but ready_ is not set by this row.
  if (!fs::is_directory(platform::PathFromWide(JoinPath(cfg_.work_dir, ref)), ec)) {
    Log(platform::kLogFailure, ": Test refs dir does not exist");
    return;
  }
  cfg_.image_name = image;
  cfg_.image_path = JoinPath(cfg_.work_dir, image);
  ready_ = true;
}

bool CGraphicalPlotTest::Execute() {
  const std::wstring rendered = JoinPath(cfg_.work_dir, cfg_.image_name);
  const std::wstring reference = JoinPath(JoinPath(cfg_.work_dir, cfg_.ref_dir), cfg_.image_name);
  std::error_code ec;
  // Checked before loading so that a missing file is reported by name. A file that exists but
  // cannot be decoded is reported further down as unreadable.
  if (!fs::exists(platform::PathFromWide(rendered), ec) || !fs::exists(platform::PathFromWide(reference), ec)) {
    platform::WriteProductLog(platform::kLogFailure, platform::FromUtf8(name_) + L": Plot \"" + cfg_.image_name +
                                                         L"\" does not exist");
    return false;
  }
  Gdiplus::Bitmap image(rendered.c_str());
  Gdiplus::Bitmap ref(reference.c_str());
  // Sized to the area both images share, so it fits inside either of them.
  Gdiplus::Bitmap stencil(int(std::min(image.GetWidth(), ref.GetWidth())),
                          int(std::min(image.GetHeight(), ref.GetHeight())));
  std::vector<test_info_t> info;
  const int type = cfg_.test_type;
  const float tolerance = float(cfg_.tolerance);
  // Stays as it is for an unknown type, so known_type must be tested before this value is
  // interpreted.
  long result = kCompareMissingImage;
  bool known_type = true;
  switch (type) {
    case 0: case 10:
      result = CompareImages(cfg_.points, &image, &ref, info, tolerance, cfg_.blur_radius);
      break;
    case 1: case 11:
      result = CompareImages(cfg_.points, cfg_.rectangle_step, &image, &ref, info, tolerance, cfg_.blur_radius);
      break;
    case 2: case 12:
      // Without a second tolerance no differing pixel is allowed (rather than every run failing).
      result = CompareImages(&image, &ref, &stencil, info, tolerance, std::max(cfg_.tolerance2, 0),
                             cfg_.blur_radius);
      break;
    default:
      known_type = false;
  }
  if (result == kCompareEqual) {
    Log(platform::kLogProgress, ": OK");
    return true;
  }
  // A configuration error, not an image difference: it is reported in the current log and leaves
  // no results.
  if (result == kCompareTooFewPoints) {
    Log(platform::kLogFailure, ": ERROR : No points declared in image config for either POINTS or RECTANGLES comparison");
    return false;
  }
  const std::wstring folder = JoinPath(cfg_.work_dir, known_type ? ResultsFolder(type) : L"gp_test_results_points");
  // The folder must exist before the log is redirected into it.
  fs::create_directories(platform::PathFromWide(folder), ec);
  // From here to the end of the function everything logged goes to the test's own file, for
  // example "curve.log" for "curve.png".
  LogRedirect redirect(JoinPath(folder, SplitName(cfg_.image_name).first + L".log"));
  if (!known_type) {
    Log(platform::kLogFailure, ": ERROR : Unsupported value of TestType in image or test config");
  } else if (result == kCompareMissingImage) {
    Log(platform::kLogFailure, ": ERROR : Plot image or its reference can not be read");
  } else {
    if (type == 2 || type == 12) StencilReport(stencil, info.empty() ? test_info_t{} : info.front());
    else PointsReport(image, info);
    // Must follow the report: PointsReport draws its crosses into the image, and the copy saved
    // here is meant to show them.
    SaveResultImages(image, ref);
  }
  return false;
}

void CGraphicalPlotTest::PointsReport(Gdiplus::Bitmap& image, const std::vector<test_info_t>& info) const {
  Log(platform::kLogFailure, ": ERROR : Images are different : Different values in testing points:");
  // A difference without a single point record comes from images of unequal size, so there is
  // nothing to list or mark.
  if (info.empty() || image.GetWidth() == 0) {
    Log(platform::kLogFailure, ": ERROR : Images have different size");
    return;
  }
  for (const test_info_t& r : info) {
    std::string line = Printf("\tPoint: (%3d %3d) R1_G1_B1: (%3d %3d %3d) R2_G2_B2: (%3d %3d %3d) Status: ", r.x, r.y,
                              r.r1, r.g1, r.b1, r.r2, r.g2, r.b2);
    if (HueCheckAvailable)
      line += Printf("hue diff value %f exceed normal value %f / 255 by %f", double(r.difference), cfg_.tolerance,
                     double(r.excess));
    line += Printf("max_rel_dif=%f  curr_dif=%f", cfg_.tolerance, double(r.difference));
    platform::WriteProductLog(platform::kLogProgress, line);
  }
  auto failed = [&](int x, int y) {
    for (const test_info_t& r : info)
      if (r.x == x && r.y == y) return true;
    return false;
  };
  // For a points test each configured point is marked, red if it failed and green if it passed. A
  // rectangle test marks only the failing grid points, in red.
  if (cfg_.test_type == 0 || cfg_.test_type == 10) {
    for (const point_t& p : cfg_.points) Mark(image, p.x, p.y, failed(p.x, p.y) ? 0xFFFF0000u : 0xFF00FF00u);
  } else {
    for (const test_info_t& r : info) Mark(image, r.x, r.y, 0xFFFF0000u);
  }
}

void CGraphicalPlotTest::StencilReport(Gdiplus::Bitmap& stencil, const test_info_t& counts) const {
  Log(platform::kLogFailure, ": ERROR : Images are different : Different values while comparing entire images:");
  // Percentage of bad pixels: 5 bad of 200 filtered gives 2.5, with 195 good. The test for zero
  // avoids a division by zero when no pixel was filtered.
  const double relation = counts.filtered > 0 ? 100.0 * counts.bad / counts.filtered : 0.0;
  platform::WriteProductLog(platform::kLogProgress, Printf("BAD POINTS: %d \t GOOD POINTS: %d \t Relation: %f", counts.bad,
                                                           counts.filtered - counts.bad, relation));
  const std::wstring folder = JoinPath(cfg_.work_dir, L"gp_test_results_stencil");
  std::error_code ec;
  fs::create_directories(platform::PathFromWide(folder), ec);
  // The tolerance is part of the name, as in "bars_stencil5.000000.jpg", so parameter sets with
  // different tolerances keep separate pictures.
  const std::wstring file = JoinPath(folder, SplitName(cfg_.image_name).first + L"_stencil" +
                                             platform::FromUtf8(Printf("%f", cfg_.tolerance)) + L".jpg");
  CLSID clsid;
  const CLSID* encoder = EncoderFor(L"image/jpeg", clsid);
  if (!encoder || stencil.Save(file.c_str(), encoder) != Gdiplus::Ok)
    Log(platform::kLogFailure, ": Can't save stencil image " + Narrow(file));
}

void CGraphicalPlotTest::SaveResultImages(Gdiplus::Bitmap& image, Gdiplus::Bitmap& reference) const {
  const auto [stem, extension] = SplitName(cfg_.image_name);
  // The match is exact and case-sensitive. With any other extension there is no encoder, and both
  // saves below are logged as failed.
  const wchar_t* mime = extension == L".png" ? L"image/png"
                        : extension == L".jpg" ? L"image/jpeg"
                        : extension == L".bmp" ? L"image/bmp"
                                               : nullptr;
  CLSID clsid;
  const CLSID* encoder = mime ? EncoderFor(mime, clsid) : nullptr;
  const std::wstring folder = JoinPath(cfg_.work_dir, ResultsFolder(cfg_.test_type));
  // A stencil test compares whole images and uses no points, so only the other types keep a copy
  // of the point configuration. A failed copy is printed and the images are still saved.
  if (cfg_.test_type != 2 && cfg_.test_type != 12) {
    std::error_code ec;
    fs::copy_file(platform::PathFromWide(JoinPath(JoinPath(cfg_.work_dir, cfg_.ref_dir), stem + L"_config.txt")),
                  platform::PathFromWide(JoinPath(folder, stem + L"_config.txt")), fs::copy_options::overwrite_existing, ec);
    if (ec) std::printf("Copy file exception : %s\n", ec.message().c_str());
  }
  const std::wstring ref_copy = JoinPath(folder, stem + extension);
  if (!encoder || reference.Save(ref_copy.c_str(), encoder) != Gdiplus::Ok)
    Log(platform::kLogFailure, ": Can't save ref image " + Narrow(ref_copy));
  // Type and tolerance set the runs apart, as in "bars_err_points_5.000000.png"; the reference
  // copy keeps the plain image name.
  const std::wstring run_copy = JoinPath(folder, stem + L"_err" + ResultsSuffix(cfg_.test_type) + L"_" +
                                                 platform::FromUtf8(Printf("%f", cfg_.tolerance)) + extension);
  if (!encoder || image.Save(run_copy.c_str(), encoder) != Gdiplus::Ok)
    Log(platform::kLogFailure, ": Can't save run image " + Narrow(run_copy));
}

}  // namespace regression_tests
