// The example plot-test folder: imgauge_example <folder> draws its images (the folder must hold
// the example's configuration files) and, with --run, runs its plot tests through the builder;
// the product log holds the test lines and the summary.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/base/text.h"
#include "plottest/example_images.h"
#include "plottest/run_manager.h"

int main(int argc, char** argv) {
  const bool run = argc == 3 && std::strcmp(argv[2], "--run") == 0;
  if (argc != 2 && !run) {
    std::fprintf(stderr, "usage: imgauge_example <working folder> [--run]\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(argv[1]) / "refs", ec);
  if (!regression_tests::WriteExampleImages(argv[1])) return 1;
  if (!run) return 0;
  const auto folder = std::filesystem::absolute(argv[1], ec);
  auto manager = regression_tests::CGraphicalPlotRtManagerBuilder::Instance()->GetGraphicalPlotRTManager(
      CZNQString(platform::WidePath(folder)));
  if (!manager) return 1;
  manager->LoadTests();
  manager->RunTests();
  return 0;
}
