// The response-surface object over the real optimiser, read back by the viewer's model reader.
#include "study/rsm/response_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "numerics/cmo_optimizer.h"
#include "study/rsm/tests/test_support.h"
#include "viewer/core/compact_model.h"

namespace fs = std::filesystem;
using rsm_test::ScratchDir;

namespace {

// Builds response surfaces from sampled formulas and checks the status codes, the model text and
// the fit errors that come back. A test makes a Fit, registers design and response parameters,
// adds experiments and then calls Write, which does the fitting and fills the caller's string. Two
// tests save that text under another name and load it into the viewer's model, so the predictions
// are compared with the formula itself. The formula here is a full quadratic in two variables,
// with six coefficients for the fit to recover.
double Quadratic(double a, double b) { return 1 + 2 * a - b + 0.5 * a * a + a * b + 3 * b * b; }

// The surface is given the addresses of the optimizer and of the errors vector, and Write fills
// that vector later. The member order matters: surface is declared last, so it is constructed
// after both and destroyed before them. Keep a Fit in place while its surface is in use, because
// moving it would change the address of errors.
struct Fit {
  std::unique_ptr<ZOR::CMOOptimizer> optimizer = std::make_unique<ZOR::CMOOptimizer>();
  std::vector<double> errors;
  std::unique_ptr<rsm::ResponseSurface> surface;
  explicit Fit(const fs::path& file)
      : surface(rsm::CreateResponseSurface(file.wstring(), &errors, optimizer.get())) {}
};

}  // namespace

TEST(ResponseSurface, ParameterAndExperimentChecks) {
  ScratchDir dir;
  Fit fit(dir.path / "m.dat");
  auto& s = *fit.surface;
  EXPECT_EQ(s.AddDesignParameter("a"), 0);
  EXPECT_EQ(s.AddDesignParameter("a"), 1);
  // Reversed bounds are refused and leave nothing registered, which is why the same name can still
  // be added on the next line. Equal bounds are accepted.
  EXPECT_EQ(s.AddBoundedDesignParameter("b", 2, 1), 1);
  EXPECT_EQ(s.AddBoundedDesignParameter("b", 1, 1), 0);
  EXPECT_EQ(s.AddResponseParameter("a"), 0);  // separate lists
  EXPECT_EQ(s.AddResponseParameter("a"), 1);
  // Three values for two design parameters give 2; the single response value does match the one
  // registered response.
  EXPECT_EQ(s.AddExperiment({1, 2, 3}, {4}), 2);
  std::string text;
  // The refused experiment was not kept, so Write has no data to fit and answers 3 without
  // creating the file.
  EXPECT_EQ(s.Write(text), 3);
  EXPECT_FALSE(fs::exists(dir.path / "m.dat"));
}

TEST(ResponseSurface, SampledQuadraticIsRecoveredInTheModelText) {
  ScratchDir dir;
  Fit fit(dir.path / "quad.dat");
  auto& s = *fit.surface;
  // Without declared bounds the range comes from the samples: 0 to 2 here, hence the optimum value
  // 1.0 checked below.
  ASSERT_EQ(s.AddDesignParameter("length"), 0);
  ASSERT_EQ(s.AddBoundedDesignParameter("width", 0, 1), 0);
  ASSERT_EQ(s.AddResponseParameter("drop [Pa]"), 0);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      // The 25 samples cover a from 0 to 2 and b from 0 to 3, which runs past the declared upper
      // bound of width.
      const double a = i * 0.5, b = j * 0.75;
      ASSERT_EQ(s.AddExperiment({a, b}, {Quadratic(a, b)}), 0);
    }
  std::string text;
  ASSERT_EQ(s.Write(text), 0);
  // On success the text is handed over only through the string; nothing remains at the path given
  // to the surface.
  EXPECT_FALSE(fs::exists(dir.path / "quad.dat"));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Write leaves one error per response parameter, and a quadratic fitted to exact quadratic data
  // leaves only rounding noise.
  ASSERT_EQ(fit.errors.size(), 1u);
  EXPECT_LT(fit.errors[0], 1e-9);
  EXPECT_NE(text.find("Polynomial Models:\n\n1\ndrop [Pa]\n"), std::string::npos) << text;
  // Optimum values: centres of the widened bounds (width 0..3 after the experiments).
  EXPECT_NE(text.find("Optimum Values\nlength;     1.0000000\nwidth;     1.5000000\n"), std::string::npos);

  const fs::path copy = dir.path / "read.dat";
  std::ofstream(copy) << text;
  plenaro::CompactModel model;
  ASSERT_TRUE(model.load(copy.wstring())) << model.lastError();
  ASSERT_EQ(model.designParameters().size(), 2u);
  // None of these points is a sample, since 0.2 and 2.9 are not multiples of 0.75, but all lie
  // inside the sampled range. The check therefore covers prediction and not just recall.
  for (double a : {0.1, 1.3, 2.0})
    for (double b : {0.2, 2.9}) {
      model.designParameters()[0]->setValue(a);
      model.designParameters()[1]->setValue(b);
      EXPECT_NEAR(model.responseParameters()[0]->value(), Quadratic(a, b), 1e-9);
    }
}

TEST(ResponseSurface, KrigingInterpolatesItsTrainingData) {
  ScratchDir dir;
  Fit fit(dir.path / "k.dat");
  auto& s = *fit.surface;
  ASSERT_EQ(s.AddDesignParameter("x"), 0);
  ASSERT_EQ(s.AddDesignParameter("y"), 0);
  ASSERT_EQ(s.AddResponseParameter("wave"), 0);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) points.emplace_back(i * 0.6, j * 0.6);
  // The product of sine and cosine is no quadratic, so the response must land in the Kriging
  // section. The test makes the same calls as for a polynomial; the choice of model is the
  // surface's own.
  auto f = [](double x, double y) { return std::sin(2 * x) * std::cos(1.5 * y) + 0.3 * x; };
  for (auto [x, y] : points) ASSERT_EQ(s.AddExperiment({x, y}, {f(x, y)}), 0);
  std::string text;
  ASSERT_EQ(s.Write(text), 0);
  ASSERT_NE(text.find("Kriging Models:\n\n1\nwave\n"), std::string::npos) << text.substr(0, 400);
  const fs::path copy = dir.path / "read.dat";
  std::ofstream(copy) << text;
  plenaro::CompactModel model;
  ASSERT_TRUE(model.load(copy.wstring())) << model.lastError();
  for (auto [x, y] : points) {
    model.designParameters()[0]->setValue(x);
    model.designParameters()[1]->setValue(y);
    // The model is evaluated at the training points themselves, where kriging should return the
    // sampled values.
    EXPECT_NEAR(model.responseParameters()[0]->value(), f(x, y), 1e-6);
  }
}

TEST(ResponseSurface, AppendedSectionsMatchTheGoldenFile) {
  ScratchDir dir;
  Fit fit(dir.path / "g.dat");
  auto& s = *fit.surface;
  ASSERT_EQ(s.AddBoundedDesignParameter("Q", 1, 2), 0);
  ASSERT_EQ(s.AddResponseParameter("T"), 0);
  ASSERT_EQ(s.AddResponseParameter("N"), 0);
  // Both responses are linear in q: T runs from 300 to 350 and N from -4 to -2.
  for (double q : {1.0, 1.25, 1.5, 1.75, 2.0})
    ASSERT_EQ(s.AddExperiment({q}, {250 + 50 * q, -4 + 2 * (q - 1)}), 0);
  std::string text;
  ASSERT_EQ(s.Write(text), 0);
  // The comparison starts at the bounds, so the model coefficients before them are not part of the
  // golden file.
  const std::size_t bounds = text.find("Bounds\n");
  ASSERT_NE(bounds, std::string::npos);
  // Fit errors of exact data are rounding noise: below 1e-9 they are written as "~0" here.
  std::istringstream lines(text.substr(bounds));
  std::string line, normal;
  // Set by the heading and cleared by the next empty line, so small numbers in other sections keep
  // their written form.
  bool inErrors = false;
  while (std::getline(lines, line)) {
    if (line == "Response Errors") inErrors = true;
    if (line.empty()) inErrors = false;
    const std::size_t semi = line.find(';');
    if (inErrors && semi != std::string::npos && std::fabs(std::stod(line.substr(semi + 1))) < 1e-9)
      line = line.substr(0, semi + 6) + "~0";
    // getline strips the line end, so one is put back after each line, the last included; the
    // golden file has to end with one too.
    normal += line + "\n";
  }
  EXPECT_EQ(normal, rsm_test::ReadFile(rsm_test::DataPath("appendix.golden")));
}

TEST(ResponseSurface, UnwritableModelFileFails) {
  ScratchDir dir;
  // The scratch folder exists but its "missing" subfolder does not, so the model file cannot be
  // opened even though the samples are ordinary.
  Fit fit(dir.path / "missing" / "m.dat");
  auto& s = *fit.surface;
  ASSERT_EQ(s.AddDesignParameter("x"), 0);
  ASSERT_EQ(s.AddResponseParameter("y"), 0);
  for (double x : {0.0, 1.0, 2.0, 3.0}) ASSERT_EQ(s.AddExperiment({x}, {x}), 0);
  std::string text = "old";
  EXPECT_NE(s.Write(text), 0);
}
