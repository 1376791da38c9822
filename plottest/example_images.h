// The images of the example plot-test folder, drawn with QPainter.
#pragma once

#include <string>

namespace regression_tests {

/// Writes curve.png and bars.png into `folder` (the rendered plots) and into `folder`/refs
/// (the references). False when a file cannot be written.
bool WriteExampleImages(const std::string& folder);

}  // namespace regression_tests
