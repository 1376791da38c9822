// Study mode 6 makes the engine's run controller, which finds the study's folder through the
// controller and refuses a run it cannot make; other modes make the other controllers.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "study/run/vantor_controller.h"

using namespace controller_test;

namespace {

TEST(EngineStudyMode, ModeSixRunsThroughTheEngineControllerAndLeavingItReplacesIt) {
  StudyOnHeadlessView s;
  s.view.policy.AnswerAll(-1, mbrYes);
  s.study->SetStudyMode(modeVANTOR);
  auto* engine = dynamic_cast<CVANTORCalculationController*>(&s.study->GetRunController());
  ASSERT_NE(engine, nullptr);

  // A study with an objective, a range and enough designs, but no host project: there is no
  // study folder for the engine's files, and the run says so instead of using "/VANTOR".
  auto x = Discrete(L"X", {1, 2});
  x->SetVariation(boost::make_shared<CVariationVANTORMinMax>(0.0, 1.0, 0.5, 11));
  s.table().AddParameter(x);
  auto goal = Goal(L"Tmax");
  goal->objective = OBJECTIVE_MINIMIZE;
  s.table().AddGoal(goal);
  s.study->GetStudyOptions().MaxIterations = 10;
  const std::size_t before = s.view.messages.size();
  engine->Run(modeVANTOR);
  EXPECT_FALSE(s.study->IsRunning());
  ASSERT_EQ(s.view.messages.size(), before + 1);
  EXPECT_EQ(s.view.messages.back().text, VantorText(vantor_strings::kNoWorkFolder).str());

  s.study->SetStudyMode(modeWhatIf);
  EXPECT_EQ(dynamic_cast<CVANTORCalculationController*>(&s.study->GetRunController()), nullptr);
  EXPECT_NE(dynamic_cast<CWhatIfAndDoECalculationController*>(&s.study->GetRunController()), nullptr);
}

}  // namespace
