// The study controller's side of the external-optimiser mode: its run controller is made only
// where the study folder can be had, takes that folder as its work folder, and receives the
// exchange folder the host sets, also across a change of run controller.
#include <gtest/gtest.h>

#include <optional>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "standin_host.h"
#include "study/run/external_optimizer.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

CExternalOptimizatorCalculationController* External(CParametricStudyDlg& study) {
  return dynamic_cast<CExternalOptimizatorCalculationController*>(&study.GetRunController());
}

TEST(ExternalModeTest, WithoutAStudyFolderTheRunControllerStays) {
  StudyOnHeadlessView s;  // no host project: no study folder
  ICalculationController* before = &s.study->GetRunController();
  s.study->SetIOFolder(L"/somewhere/io", 0);
  s.study->SetStudyMode(modeExternalOptimizer);
  EXPECT_EQ(s.study->GetStudyMode(), modeExternalOptimizer);
  EXPECT_EQ(&s.study->GetRunController(), before);
  EXPECT_EQ(External(*s.study), nullptr);
  EXPECT_EQ(s.study->GetRunController().GetIOFolder().str(), L"/somewhere/io");
}

class ExternalModeOnStandin : public StandinStudyTest {
 protected:
  void SetUp() override {
    StandinStudyTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenStudy(standin::SolverMode::kSpawn));
    host = fs::path(document->HostProject()->GetPathObject()->GetFolder());
    study->studyFolderName = L"Optimised";
  }

  fs::path host;
};

TEST_F(ExternalModeOnStandin, TheStudyFolderIsTheWorkFolderAndTheHostsExchangeFolderIsKept) {
  EXPECT_EQ(study->SetIOFolder(L"/exchange/by/host", 0), 0);
  study->SetStudyMode(modeExternalOptimizer);
  auto* external = External(*study);
  ASSERT_NE(external, nullptr);
  const fs::path folder = host / "Optimised";
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::path(platform::PathFromWide(external->GetWorkFolder().str())), folder);
  EXPECT_EQ(external->GetIOFolder().str(), L"/exchange/by/host");
  EXPECT_EQ(external->ExchangeFolder().str(), L"/exchange/by/host");

  // The host's later folder reaches the run controller; an empty one falls back to the study folder.
  study->SetIOFolder(L"/other", 0);
  EXPECT_EQ(external->ExchangeFolder().str(), L"/other");
  study->SetIOFolder(L"", 0);
  EXPECT_EQ(fs::path(platform::PathFromWide(external->ExchangeFolder().str())), folder);

  study->SetStudyMode(modeWhatIf);
  EXPECT_EQ(External(*study), nullptr);
  EXPECT_NE(dynamic_cast<CWhatIfAndDoECalculationController*>(&study->GetRunController()), nullptr);
}

}  // namespace
