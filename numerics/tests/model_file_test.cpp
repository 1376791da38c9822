// The response-surface model file: a golden file compared byte for byte, the same file re-read by an
// independent Python reader that evaluates every model at random points, and the layout rules for
// long names, wide numbers and missing runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/box_layout.h"
#include "numerics/model_builder.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string sourceFile(const std::string& relative) {
  return std::string(TARNWELL_SOURCE_DIR) + "/numerics/tests/" + relative;
}

class ModelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("numerics_model_file_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// Runs on a grid of two-decimal values (exactly what the file's ten decimals give back), a quadratic
// response that the polynomial recovers, and a wavy one that kriging fits better.
struct GoldenFit {
  ZOR::PellwickDesignSpace space{{"length", "width"}, {0.0, 0.0}, {1.0, 2.0}, {0, 0}, {"drop", "wave"}};
  ZOR::PellwickCMO builder;
  GoldenFit() {
    const double as[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    const double bs[] = {0.0, 0.75, 1.5, 2.0};
    int k = 0;
    for (double a : as) {
      for (double b : bs) {
        if ((k++ % 3) == 1) continue;  // an irregular subset of the grid
        space.addRun({a, b}, {1.0 + 2.0 * a - b + 0.5 * a * a + a * b + 3.0 * b * b,
                              std::sin(3.0 * a) * std::cos(2.0 * b)});
      }
    }
    space.setLinearObjective({1.0, 0.0}, 1);
    builder.setDesignSpace(&space);
  }
};

// The viewer's sample (examples/models/surface.dat): the golden body followed by the sections that the
// response-surface module appends (response ranges, errors, centres of the design ranges). Tests never
// write into the source tree: the committed sample is compared, and rewritten only by hand with
// TARNWELL_REGENERATE_EXAMPLES=1.
void checkViewerExample(GoldenFit& fit, const std::string& body) {
  std::string text = body;
  char line[256];
  for (int r = 0; r < 2; ++r) {
    double lo = 1e300, hi = -1e300;
    for (const auto& y : fit.space.runResponses()) {
      lo = std::min(lo, y[r]);
      hi = std::max(hi, y[r]);
    }
    std::snprintf(line, sizeof line, "%s;    %g;    %g\r\n", fit.space.getResponseName(r).c_str(), lo, hi);
    text += line;
  }
  text += "\r\nResponse Errors\r\n";
  for (int r = 0; r < 2; ++r) {
    std::snprintf(line, sizeof line, "%s;    %g\r\n", fit.space.getResponseName(r).c_str(),
                  fit.builder.record(r).rmse);
    text += line;
  }
  text += "\r\nOptimum Values\r\n";
  for (const auto& p : fit.space.designParameters()) {
    std::snprintf(line, sizeof line, "%s;     %g\r\n", p.name.c_str(), (p.lower + p.upper) * 0.5);
    text += line;
  }
  const std::string example = std::string(TARNWELL_SOURCE_DIR) + "/examples/models/surface.dat";
  if (const char* regenerate = std::getenv("TARNWELL_REGENERATE_EXAMPLES"); regenerate && *regenerate == '1') {
    std::ofstream(example, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(readBytes(example), text) << "examples/models/surface.dat differs from the golden fit";
}

TEST_F(ModelFileTest, GoldenFileAndIndependentReader) {
  GoldenFit fit;
  std::vector<double> ratios;
  ASSERT_TRUE(fit.builder.generateCompactModels(ratios));
  ASSERT_TRUE(fit.builder.isStepwise(0));
  ASSERT_TRUE(fit.builder.isKriging(1));
  const fs::path file = folder_ / "surface.dat";
  fit.builder.exportModelsToViewer(file.wstring());
  const std::string written = readBytes(file);
  const std::string golden = sourceFile("data/golden_surface.dat");
  if (std::getenv("TARNWELL_REGENERATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << written;
    checkViewerExample(fit, written);
  }
  EXPECT_EQ(written, readBytes(golden)) << "model file differs from tests/data/golden_surface.dat";

  // Values of the C++ models at random points, for the Python reader to reproduce from the file alone.
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> a(0.0, 1.0), b(0.0, 2.0);
  const fs::path values = folder_ / "values.txt";
  {
    std::ofstream out(values);
    for (int k = 0; k < 40; ++k) {
      const std::vector<double> x = {a(random), b(random)};
      std::vector<double> y;
      fit.builder.evaluateModels(x, y);
      char line[200];
      for (int r = 0; r < 2; ++r) {
        std::snprintf(line, sizeof line, "%s\t%.17g %.17g\t%.17g\n", r == 0 ? "drop" : "wave", x[0], x[1],
                      y[r]);
        out << line;
      }
    }
  }
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
  const std::string command = "python3 '" + sourceFile("reference/model_file_reader.py") + "' '" +
                              file.string() + "' '" + values.string() + "' 1e-12 > '" +
                              (folder_ / "reader.log").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << readBytes(folder_ / "reader.log");
}

TEST_F(ModelFileTest, LongNamesWideValuesAndNoRuns) {
  // No models are fitted here: the sections stay empty and only names, runs and bounds are written.
  const std::string longName(40, 'p');
  ZOR::PellwickDesignSpace space({longName, "L"}, {0.0, 0.0}, {2e10, 1.5}, {0, 0}, {"y"});
  ZOR::PellwickCMO builder;
  builder.setDesignSpace(&space);
  const fs::path empty = folder_ / "empty.dat";
  builder.exportModelsToViewer(empty.wstring());
  EXPECT_EQ(readBytes(empty),
            "Polynomial Models:\r\n\r\n0\r\n\r\nKriging Models:\r\n\r\n0\r\n\r\nDesign values:\r\n" +
                longName + ";L;\r\n\r\nBounds\r\n" + longName +
                ";     0.0000000;20000000000.00\r\nL;     0.0000000;     1.5000000\r\n");

  // A design value of 1.2e10 keeps its 20 characters, so the next value stays in its slice.
  for (int k = 0; k < 4; ++k) space.addRun({1.2e10 + k * 1e9, 0.25 * k * k}, {1.0 + k + 0.5 * k * k});
  const fs::path file = folder_ / "wide.dat";
  builder.exportModelsToViewer(file.wstring());
  const std::string text = readBytes(file);
  const auto at = text.find("Design values:\r\n");
  ASSERT_NE(at, std::string::npos);
  std::istringstream lines(text.substr(at));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_EQ(line, "12000000000.00000000        0.0000000000\r");
}

// Kriging interpolates through the runs: design values off the ten-decimal grid are written so that
// they read back exactly, in their 20-character columns.
TEST_F(ModelFileTest, DesignValuesReadBackExactlyFromTheirColumns) {
  ZOR::PellwickDesignSpace space({"a", "b"}, {-10.0, 0.0}, {10.0, 1.0}, {0, 0}, {"y"});
  const std::vector<std::vector<double>> runs = {
      {1.0 / 3.0, 0.1 + 0.2}, {-2.0 / 7.0, 0.0175}, {9.87654321012345, 0.7 / 3.0}, {0.25, 0.5}};
  for (const auto& x : runs) space.addRun(x, {x[0] + x[1]});
  ZOR::PellwickCMO builder;
  builder.setDesignSpace(&space);
  const fs::path file = folder_ / "exact.dat";
  builder.exportModelsToViewer(file.wstring());
  const std::string text = readBytes(file);
  const auto at = text.find("Design values:\r\n");
  ASSERT_NE(at, std::string::npos);
  std::istringstream lines(text.substr(at));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line.size(), 41u) << line;  // two columns of 20 and the CR
    for (std::size_t j = 0; j < 2; ++j) {
      const std::string column = line.substr(20 * j, 20);
      EXPECT_EQ(std::strtod(column.c_str(), nullptr), runs[r][j]) << "'" << column << "'";
    }
  }
  EXPECT_NE(line.find(" 0.2500000000 "), std::string::npos) << "values on the grid keep their ten decimals";
}

TEST_F(ModelFileTest, WideCoefficientsKeepTheirColumns) {
  // Responses of order 1e20: every coefficient needs more than its 30 characters with 15 decimals, yet
  // every row of the model block keeps its width, so the numbers stay in their 30-character slices.
  ZOR::PellwickDesignSpace space({"a", "b"}, {0.0, 0.0}, {1.0, 1.0}, {0, 0}, {"huge"});
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const double a = i / 3.0, b = j / 3.0;
      space.addRun({a, b}, {1e20 * (3.0 + a - 2.0 * b + a * a + 0.5 * a * b + b * b)});
    }
  }
  space.setLinearObjective({1.0}, 1);
  ZOR::PellwickCMO builder;
  builder.setDesignSpace(&space);
  std::vector<double> ratios;
  ASSERT_TRUE(builder.generateCompactModels(ratios));
  ASSERT_TRUE(builder.isStepwise(0));
  const fs::path file = folder_ / "wide.dat";
  builder.exportModelsToViewer(file.wstring());
  std::istringstream lines(readBytes(file));
  std::string line;
  std::vector<std::string> block;
  while (std::getline(lines, line) && line != "Kriging Models:\r") block.push_back(line);
  auto at = [&](const std::string& heading) {
    return std::find(block.begin(), block.end(), heading + "\r") - block.begin();
  };
  const auto constant = at("Constant term"), linear = at("Linear terms"), quadratic = at("Quadratic terms");
  ASSERT_LT(quadratic, static_cast<long>(block.size()));
  EXPECT_EQ(block[constant + 1].size(), 31u);  // 30 characters and the CR
  for (long k = linear + 2; k < linear + 4; ++k) EXPECT_EQ(block[k].size(), 61u) << block[k];
  for (long k = quadratic + 2; k < quadratic + 4; ++k) EXPECT_EQ(block[k].size(), 91u) << block[k];
  EXPECT_NEAR(std::strtod(block[constant + 1].c_str(), nullptr), 3e20, 1e8);
}

}  // namespace
