// The example plot-test folder: imgauge_example FOLDER draws its images (the folder must hold
// the example's configuration file) and, with --run, runs its plot tests through the builder;
// the product log holds the test lines and the summary.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/text.h"
#include "plottest/example_images.h"
#include "plottest/run_manager.h"

namespace {

constexpr const char* kUsage =
    "Usage: imgauge_example FOLDER [--run]\n"
    "Draws the example's images into FOLDER (curve.png and bars.png, and their references in\n"
    "FOLDER/refs), which must hold the example's znq_post_config.txt; with --run, then runs its plot\n"
    "tests: each test's line and the summary go to the product log (TARNWELL_LOG_FILE), the\n"
    "reports of failed tests under FOLDER.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string folder_text;
  bool run = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The comma operator prints first and then yields the exit code: 0 for requested help, 2 for a
    // bad command line, 1 for a folder that cannot be used.
    if (a == "--help" || a == "-h") return std::fputs(kUsage, stdout), 0;
    if (a == "--run") {
      run = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "imgauge_example: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (folder_text.empty()) {
      folder_text = a;
    } else {
      std::fprintf(stderr, "imgauge_example: one folder only (%s and %s given)\n%s", folder_text.c_str(), a.c_str(),
                   kUsage);
      return 2;
    }
  }
  if (folder_text.empty()) return std::fputs(kUsage, stderr), 2;
  const std::filesystem::path folder(folder_text);
  std::error_code ec;
  // The error_code overload makes an unreadable path count as no folder instead of throwing.
  if (!std::filesystem::is_directory(folder, ec))
    return std::fprintf(stderr, "imgauge_example: %s is not a folder\n", folder_text.c_str()), 1;
  if (!std::filesystem::is_regular_file(folder / "znq_post_config.txt", ec))
    return std::fprintf(stderr, "imgauge_example: %s holds no znq_post_config.txt: not a plot-test folder\n",
                        folder_text.c_str()),
           1;
  // An existing refs folder is no error, so ec is tested rather than the return value. The folder
  // has to be there before the references are written into it.
  std::filesystem::create_directories(folder / "refs", ec);
  if (ec || !regression_tests::WriteExampleImages(folder_text))
    return std::fprintf(stderr, "imgauge_example: cannot write the example's images into %s\n", folder_text.c_str()), 1;
  std::printf("wrote curve.png and bars.png into %s, their references into %s\n", folder_text.c_str(),
              (folder / "refs").string().c_str());
  if (!run) return 0;
  // If this fails the path comes back empty, which the builder refuses with a null manager, so the
  // check below covers it.
  const auto absolute = std::filesystem::absolute(folder, ec);
  auto manager = regression_tests::CGraphicalPlotRtManagerBuilder::Instance()->GetGraphicalPlotRTManager(
      CZNQString(platform::WidePath(absolute)));
  if (!manager) return std::fprintf(stderr, "imgauge_example: the plot tests of %s cannot be read\n", folder_text.c_str()), 1;
  // Loading must come first: RunTests only logs that there are no tests when nothing was loaded.
  manager->LoadTests();
  manager->RunTests();
  // The test count is read through the concrete class; if the cast gives null, the message simply
  // leaves the count out.
  const auto* own = dynamic_cast<const regression_tests::CZNQGraphicalPlotRTManager*>(manager.get());
  std::printf("ran the plot tests of %s%s; each test's line and the summary are in the product log\n",
              folder_text.c_str(), own ? (" (" + std::to_string(own->Tests().size()) + " tests)").c_str() : "");
  // Reaching this point means the run was carried out. The exit code says nothing about passed or
  // failed tests, whose results are in the product log.
  return 0;
}
