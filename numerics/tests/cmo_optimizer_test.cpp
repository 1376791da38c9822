// The optimiser facade end to end (design of experiments over a known quadratic, fit, optimum, model
// file) and its result codes for bad arguments, missing objectives and unmeasurable fits.
#include "numerics/cmo_optimizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "numerics/design_space.h"
#include "numerics/zor_exception.h"

namespace {

using ZOR::CMOOptimizer;

// y = (a - 0.3)^2 + 2 (b - 1.2)^2 + 0.5 and z = a + b over a in [0, 1], b in [0, 2].
double quadratic(double a, double b) { return (a - 0.3) * (a - 0.3) + 2.0 * (b - 1.2) * (b - 1.2) + 0.5; }

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("numerics_facade_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  int declare(CMOOptimizer& optimizer) {
    return optimizer.constructDesignSpace({"a", "b"}, {0.0, 0.0}, {1.0, 2.0}, {0, 0}, {"y", "z"});
  }
  // Declares the task, runs a design of experiments and measures the known responses there.
  void declareAndRun(CMOOptimizer& optimizer, int runs) {
    ASSERT_EQ(declare(optimizer), 0);
    std::vector<std::vector<double>> designs;
    ASSERT_EQ(optimizer.generateDoE(runs, designs), 0);
    ASSERT_EQ(static_cast<int>(designs.size()), runs);
    for (const auto& d : designs) {
      ASSERT_EQ(optimizer.addRun(d, {quadratic(d[0], d[1]), d[0] + d[1]}), 0);
    }
  }
  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path folder_;
};

TEST_F(FacadeTest, DesignFitOptimumAndModelFile) {
  CMOOptimizer optimizer;
  declareAndRun(optimizer, 15);
  ASSERT_EQ(optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0), 0);         // minimise y
  ASSERT_EQ(optimizer.addLinearResponseConstraints({0.0, 1.0}, 1.2, 0), 0);  // z <= 1.2
  std::vector<double> rmse;
  std::vector<int> kinds;
  ASSERT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 0);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], 1);  // quadratic polynomial
  EXPECT_EQ(kinds[1], 0);  // linear polynomial
  ASSERT_EQ(rmse.size(), 2u);
  EXPECT_LT(rmse[0], 1e-8);
  EXPECT_LT(rmse[1], 1e-8);

  std::vector<double> design, response;
  double objective = 0.0;
  ASSERT_EQ(optimizer.CMOoptimizeRSM(design, response, objective), 0);
  // Constrained optimum of y on a + b <= 1.2: (0.1, 1.1) with y = 0.56.
  ASSERT_EQ(design.size(), 2u);
  EXPECT_NEAR(design[0], 0.1, 1e-3);
  EXPECT_NEAR(design[1], 1.1, 1e-3);
  ASSERT_EQ(response.size(), 2u);
  EXPECT_NEAR(response[0], quadratic(design[0], design[1]), 1e-9);  // the models' predictions there
  EXPECT_NEAR(response[1], design[0] + design[1], 1e-9);
  EXPECT_DOUBLE_EQ(objective, response[0]);
  EXPECT_NEAR(objective, 0.56, 1e-4);

  const auto file = folder_ / "surface.dat";
  ASSERT_EQ(optimizer.writeModelsForViewing(file.wstring()), 0);
  const std::string text = read(file);
  EXPECT_EQ(text.rfind("Polynomial Models:\r\n\r\n2\r\ny\r\nz\r\n\r\nResponse y\r\n", 0), 0u);
  EXPECT_NE(text.find("Kriging Models:\r\n\r\n0\r\n\r\nDesign values:\r\na;b;\r\n"), std::string::npos);
  EXPECT_NE(text.find("Bounds\r\na;     0.0000000;     1.0000000\r\nb;     0.0000000;     2.0000000\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST_F(FacadeTest, MaximisingAndTargetObjectives) {
  CMOOptimizer optimizer;
  declareAndRun(optimizer, 12);
  ASSERT_EQ(optimizer.setLinearObjectiveFunction({0.0, 1.0}, 1), 0);  // maximise z = a + b
  std::vector<double> rmse, design, response;
  std::vector<int> kinds;
  double objective = 0.0;
  ASSERT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 0);
  ASSERT_EQ(optimizer.CMOoptimizeRSM(design, response, objective), 0);
  EXPECT_NEAR(design[0], 1.0, 1e-6);
  EXPECT_NEAR(design[1], 2.0, 1e-6);
  EXPECT_NEAR(objective, 3.0, 1e-6);
  // Reach z = 1 as closely as possible: the optimum lies on the line a + b = 1.
  ASSERT_EQ(optimizer.setTargetObjectiveFunction({0.0, 1.0}, {0.0, 1.0}), 0);
  ASSERT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 0);
  ASSERT_EQ(optimizer.CMOoptimizeRSM(design, response, objective), 0);
  EXPECT_NEAR(design[0] + design[1], 1.0, 1e-3);
  EXPECT_NEAR(objective, 0.0, 1e-3);
}

TEST_F(FacadeTest, ArgumentErrorsAnswerFourAndChangeNothing) {
  CMOOptimizer optimizer;
  EXPECT_EQ(optimizer.constructDesignSpace({}, {}, {}, {}, {"y"}), 4);
  EXPECT_EQ(optimizer.constructDesignSpace({"a"}, {0.0}, {1.0}, {0}, {}), 4);
  EXPECT_EQ(optimizer.constructDesignSpace({"a", "b"}, {0.0, 0.0}, {1.0}, {0, 0}, {"y"}), 4);
  EXPECT_EQ(optimizer.constructDesignSpace({"a", "b"}, {0.0, 0.0}, {1.0, 1.0, 1.0}, {0, 0}, {"y"}), 4);
  EXPECT_EQ(optimizer.constructDesignSpace({"a"}, {2.0}, {1.0}, {0}, {"y"}), 4);  // lower above upper
  EXPECT_EQ(optimizer.constructDesignSpace({"a"}, {std::nan("")}, {1.0}, {0}, {"y"}), 4);
  // An infinite bound could be neither sampled, scaled nor written to the model file.
  EXPECT_EQ(optimizer.constructDesignSpace({"a"}, {0.0}, {HUGE_VAL}, {0}, {"y"}), 4);
  EXPECT_EQ(optimizer.constructDesignSpace({"a"}, {-HUGE_VAL}, {1.0}, {0}, {"y"}), 4);
  // Before a design space exists nothing else works, and nothing crashes.
  std::vector<double> rmse, design, response;
  std::vector<int> kinds;
  double objective = 0.0;
  EXPECT_EQ(optimizer.addRun({0.5, 0.5}, {1.0, 1.0}), 4);
  EXPECT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 1000);
  EXPECT_EQ(optimizer.CMOoptimizeRSM(design, response, objective), 1001);

  ASSERT_EQ(declare(optimizer), 0);
  EXPECT_EQ(optimizer.constructDesignSpace({"a"}, {0.0}, {1.0, 2.0}, {0}, {"y"}),
            4);  // keeps the earlier one
  EXPECT_EQ(optimizer.addLinearDesignConstraint({1.0}, 1.0, 0), 4);
  EXPECT_EQ(optimizer.addLinearResponseConstraints({1.0}, 1.0, 1), 4);
  EXPECT_EQ(optimizer.addLinearResponseConstraints({1.0, 1.0}, 1.0, 2), 0);
  EXPECT_EQ(optimizer.setLinearResponseModels(std::vector<double>(5, 0.0),
                                              std::vector<std::vector<double>>(6, {0.0, 0.0})),
            4);
  EXPECT_EQ(optimizer.setLinearResponseModels(std::vector<double>(7, 0.0),
                                              std::vector<std::vector<double>>(6, {0.0, 0.0})),
            4);
  EXPECT_EQ(optimizer.setLinearResponseModels(std::vector<double>(6, 0.0),
                                              std::vector<std::vector<double>>(6, {0.0})),
            4);
  EXPECT_EQ(optimizer.setLinearResponseModels(std::vector<double>(6, 0.0),
                                              std::vector<std::vector<double>>(6, {0.0, 0.0})),
            0);
  EXPECT_EQ(optimizer.allowOverlap(0, 1), 4);
  EXPECT_EQ(optimizer.addSeparationConstraints(0), 4);
  EXPECT_EQ(optimizer.addRun({0.5}, {1.0, 1.0}), 4);
  EXPECT_EQ(optimizer.addRun({0.5, 0.5}, {1.0}), 4);
  EXPECT_EQ(optimizer.setLinearObjectiveFunction({1.0}, 0), 4);
  EXPECT_EQ(optimizer.reserved11(), 6);
  EXPECT_EQ(optimizer.reserved17(), 6);
  ZOR::ZOROptimizerInterface bare;
  EXPECT_EQ(bare.CMOcreateBestRSM(rmse, kinds), 6);
  EXPECT_EQ(bare.writeModelsForViewing(L"x"), 6);
}

TEST_F(FacadeTest, NamesThatWouldBreakTheModelFileAnswerFourAndChangeNothing) {
  // The model file lists names separated by ';' and one per line: such names would shift every
  // column and name the viewer reads.
  CMOOptimizer optimizer;
  ASSERT_EQ(declare(optimizer), 0);
  const std::vector<std::vector<std::string>> badParameters = {
      {"p;q", "r"}, {"p\nq", "r"}, {"p", "q\r"}, {";", "r"}};
  for (const auto& names : badParameters) {
    EXPECT_EQ(optimizer.constructDesignSpace(names, {0.0, 0.0}, {1.0, 1.0}, {0, 0}, {"y"}), 4) << names[0];
  }
  for (const char* response : {"y;z", "y\n", "\ry"}) {
    EXPECT_EQ(optimizer.constructDesignSpace({"a", "b"}, {0.0, 0.0}, {1.0, 2.0}, {0, 0}, {"y", response}), 4)
        << response;
  }
  // The earlier design space stays: its runs and model file still have two parameters and two responses.
  for (int k = 0; k < 8; ++k) {
    const double a = 0.125 * k, b = 0.25 * ((3 * k) % 8);
    ASSERT_EQ(optimizer.addRun({a, b}, {quadratic(a, b), a + b}), 0);
  }
  ASSERT_EQ(optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0), 0);
  std::vector<double> rmse;
  std::vector<int> kinds;
  ASSERT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 0);
  ASSERT_EQ(optimizer.writeModelsForViewing((folder_ / "m.dat").wstring()), 0);
  const std::string text = read(folder_ / "m.dat");
  EXPECT_NE(text.find("Design values:\r\na;b;\r\n"), std::string::npos);
  EXPECT_NE(text.find("Bounds\r\na;"), std::string::npos);
  // Names with blanks, tabs and other punctuation are written as they are.
  EXPECT_EQ(optimizer.constructDesignSpace({"heat power [W]", "x\ty"}, {0.0, 0.0}, {1.0, 1.0}, {0, 0},
                                           {"T, max"}),
            0);
}

TEST_F(FacadeTest, BuildsNeedAnObjectiveEnoughRunsAndRoomForTheResults) {
  CMOOptimizer optimizer;
  declareAndRun(optimizer, 10);
  std::vector<double> rmse;
  std::vector<int> kinds;
  EXPECT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 1000);  // no objective
  ASSERT_EQ(optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0), 0);
  EXPECT_EQ(optimizer.CMOcreateRSM({1.0, 1.0}, rmse, kinds), 1002);  // no room reserved
  rmse.reserve(2);
  kinds.reserve(2);
  EXPECT_EQ(optimizer.CMOcreateRSM({1.0}, rmse, kinds), 1002);  // one limit short
  ASSERT_EQ(optimizer.CMOcreateRSM({0.1, 0.1}, rmse, kinds), 0);
  EXPECT_EQ(kinds[0], 1);
  EXPECT_EQ(kinds[1], 0);
  // A new design space discards the runs and the objective; a failed build leaves the lists alone.
  ASSERT_EQ(declare(optimizer), 0);
  rmse = {5.0};
  kinds = {7};
  EXPECT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 1000);
  EXPECT_EQ(rmse, std::vector<double>{5.0});
  EXPECT_EQ(kinds, std::vector<int>{7});
  ASSERT_EQ(optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0), 0);
  ASSERT_EQ(optimizer.addRun({0.1, 0.1}, {1.0, 0.2}), 0);
  ASSERT_EQ(optimizer.addRun({0.9, 0.1}, {2.0, 1.0}), 0);
  EXPECT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 1000);  // not more runs than parameters
  EXPECT_EQ(rmse, std::vector<double>{5.0});
}

TEST_F(FacadeTest, EmptyDesignRegionAnswersOne) {
  CMOOptimizer optimizer;
  ASSERT_EQ(declare(optimizer), 0);
  ASSERT_EQ(optimizer.addLinearDesignConstraint({1.0, 1.0}, 4.0, 1), 0);  // a + b >= 4
  std::vector<std::vector<double>> designs = {{1.0}};
  EXPECT_EQ(optimizer.generateDoE(5, designs), 1);
  EXPECT_TRUE(designs.empty());
  // Only bound type 1 means "at least": with 2, a + b <= -1 leaves nothing either.
  CMOOptimizer other;
  ASSERT_EQ(declare(other), 0);
  ASSERT_EQ(other.addLinearDesignConstraint({1.0, 1.0}, -1.0, 2), 0);
  EXPECT_EQ(other.generateDoE(5, designs), 1);
}

TEST_F(FacadeTest, ConstantParameterPutsNoInfOrNaNIntoModelsOrFile) {
  // b has equal bounds, so every run has the same b: the fit leaves it out instead of failing.
  CMOOptimizer optimizer;
  ASSERT_EQ(optimizer.constructDesignSpace({"a", "b"}, {0.0, 1.5}, {1.0, 1.5}, {0, 0}, {"y", "w"}), 0);
  std::vector<std::vector<double>> designs;
  ASSERT_EQ(optimizer.generateDoE(8, designs), 0);
  for (const auto& d : designs) {
    ASSERT_EQ(d[1], 1.5);
    ASSERT_EQ(optimizer.addRun(d, {quadratic(d[0], d[1]), std::sin(6.0 * d[0])}), 0);
  }
  ASSERT_EQ(optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0), 0);
  std::vector<double> rmse;
  std::vector<int> kinds;
  ASSERT_EQ(optimizer.CMOcreateBestRSM(rmse, kinds), 0);
  for (double r : rmse) EXPECT_TRUE(std::isfinite(r));
  std::vector<double> design, response;
  double objective = 0.0;
  ASSERT_EQ(optimizer.CMOoptimizeRSM(design, response, objective), 0);
  EXPECT_NEAR(design[0], 0.3, 1e-3);
  EXPECT_EQ(design[1], 1.5);
  for (double r : response) EXPECT_TRUE(std::isfinite(r));
  const auto file = folder_ / "constant.dat";
  ASSERT_EQ(optimizer.writeModelsForViewing(file.wstring()), 0);
  const std::string text = read(file);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
}

TEST_F(FacadeTest, FitWithoutAMeasurableErrorIsAFailure) {
  // One response value is NaN: its error ratio cannot be measured, so no build may answer success.
  CMOOptimizer optimizer;
  ASSERT_EQ(declare(optimizer), 0);
  const double grid[7][2] = {{0, 0}, {1, 0}, {0, 2}, {1, 2}, {0.5, 1}, {0.2, 1.7}, {0.8, 0.4}};
  for (const auto& g : grid) {
    const double y = g[0] == 0.5 ? std::nan("") : quadratic(g[0], g[1]);
    ASSERT_EQ(optimizer.addRun({g[0], g[1]}, {y, g[0] + g[1]}), 0);
  }
  ASSERT_EQ(optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0), 0);
  std::vector<double> rmse, design, response;
  std::vector<int> kinds;
  rmse.reserve(2);
  kinds.reserve(2);
  double objective = 0.0;
  // Under error limits the regression's refusal hands the response to kriging, whose ratio is NaN.
  EXPECT_EQ(optimizer.CMOcreateRSM({0.5, 0.5}, rmse, kinds), 1000);
  EXPECT_EQ(optimizer.CMOoptimizeRSM(design, response, objective), 1001);
  int code = -1;
  try {
    code = optimizer.CMOcreateBestRSM(rmse, kinds);
  } catch (const ZORException&) {
    code = -1;  // the regression refuses non-finite values outright
  }
  EXPECT_NE(code, 0);
  for (double r : rmse) EXPECT_FALSE(code == 0 && std::isnan(r));
}

TEST_F(FacadeTest, UnwritableModelFileRaises) {
  CMOOptimizer optimizer;
  ASSERT_EQ(declare(optimizer), 0);
  EXPECT_THROW(optimizer.writeModelsForViewing((folder_ / "missing" / "surface.dat").wstring()),
               ZORWriteOpenException);
}

TEST_F(FacadeTest, ParallelFitsGiveTheSequentialResults) {
  // Each facade operation holds the numerics' process-wide lock, so fits on two threads do not
  // interleave their random sequences and give exactly what one thread gives.
  auto fit = [this](std::vector<double>& design) {
    CMOOptimizer optimizer;
    declareAndRun(optimizer, 12);
    optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0);
    std::vector<double> rmse, response;
    std::vector<int> kinds;
    double objective = 0.0;
    optimizer.CMOcreateBestRSM(rmse, kinds);
    optimizer.CMOoptimizeRSM(design, response, objective);
  };
  std::vector<double> alone;
  fit(alone);
  std::vector<std::vector<double>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&fit, &r] { fit(r); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, alone);
}

TEST_F(FacadeTest, DesignOfExperimentsOfAPlainDesignSpaceWaitsForAFitOnAnotherThread) {
  // The study execution asks a design space of its own for designs while a fit may run elsewhere: both
  // use the library's one random sequence, so the designs must come out as they do alone.
  auto designsOf = [] {
    ZOR::DesignSpace space({"p", "q", "r"}, {0.0, -1.0, 2.0}, {1.0, 1.0, 5.0}, {0, 0, 0}, {});
    std::vector<std::vector<double>> designs;
    EXPECT_EQ(space.generateDoE(20, designs), 0);
    return designs;
  };
  const auto alone = designsOf();
  std::thread fits([this] {
    for (int k = 0; k < 3; ++k) {
      CMOOptimizer optimizer;
      declareAndRun(optimizer, 12);
      optimizer.setLinearObjectiveFunction({1.0, 0.0}, 0);
      std::vector<double> rmse;
      std::vector<int> kinds;
      optimizer.CMOcreateBestRSM(rmse, kinds);
    }
  });
  int differing = 0;
  for (int k = 0; k < 20; ++k) differing += designsOf() != alone ? 1 : 0;
  fits.join();
  EXPECT_EQ(differing, 0);
}

}  // namespace
