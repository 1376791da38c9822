// The adapters' tests share one solved 3x3 heatsink design on the stand-in core (real solver
// processes), run once before the first test and torn down after the last.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "study/rsm/adapters/heatsink_design.h"

namespace rsm_adapters_test {

inline const std::vector<double> kPowers{5, 10, 15};
inline const std::vector<double> kHeights{0.015, 0.02, 0.025};

/// The shared study; null before the environment set it up or when its run failed.
struct SolvedStudy {
  std::filesystem::path work;
  std::unique_ptr<rsm::adapters::HeatsinkDesign> design;
  std::string error;

  static SolvedStudy& Get() {
    static SolvedStudy study;
    return study;
  }
  void SetUp() {
    std::random_device rd;
    work = std::filesystem::temp_directory_path() /
           ("rsm-adapters-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(work);
    design = std::make_unique<rsm::adapters::HeatsinkDesign>(
        std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink",
        std::filesystem::path(TARNWELL_BINARY_DIR) / "bin" / "standin-solver", work, kPowers, kHeights);
    if (!design->Run(error)) design.reset();
  }
  void TearDown() {
    design.reset();
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }
};

/// Runs the study before the first test of the program and removes it after the last.
class SolvedStudyEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { SolvedStudy::Get().SetUp(); }
  void TearDown() override { SolvedStudy::Get().TearDown(); }
};

/// The solved study; fails the calling test when the run failed.
#define REQUIRE_STUDY()                                                                                     \
  ASSERT_TRUE(rsm_adapters_test::SolvedStudy::Get().design) << rsm_adapters_test::SolvedStudy::Get().error; \
  auto& study = *rsm_adapters_test::SolvedStudy::Get().design

}  // namespace rsm_adapters_test
