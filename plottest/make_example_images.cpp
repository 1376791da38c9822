// Draws the images of a plot-test working folder: imgauge_example_images <folder>.
#include <cstdio>
#include <filesystem>

#include "plottest/example_images.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: imgauge_example_images <working folder>\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(argv[1]) / "refs", ec);
  return regression_tests::WriteExampleImages(argv[1]) ? 0 : 1;
}
