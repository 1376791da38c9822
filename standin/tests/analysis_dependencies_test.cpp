// The stand-in analysis' dependency objects and switches outlive one analysis object (the
// options dialog asks the project for a new one each time), and the stand-in core's product
// controls are installed for the process and taken back.
#include <gtest/gtest.h>

#include "platform/core/calculation_control.h"
#include "platform/host/product_controls.h"
#include "standin/dependency_editor/dependency_editor.h"
#include "standin/project_options.h"

namespace standin_test {
namespace {

TEST(StandinAnalysis, DependenciesAndTheirSwitchesLiveInTheProjectsState) {
  auto state = std::make_shared<standin::StandinAnalysisState>();
  standin::StandinAnalysis first(true, false, 0, false, state);
  auto step = first.GetDependency(1077);
  ASSERT_NE(step, nullptr);
  EXPECT_FALSE(step->UsesDependency());
  EXPECT_EQ(step->GetConstant(), 1.0);
  int sign = 1;
  step->GetSign(sign);
  EXPECT_EQ(sign, -1) << "a time step is positive";
  step->SetConstant(0.25);
  step->SetExpression(L"{T} / 10");
  first.SetFirstDependencyFlag(true);
  EXPECT_EQ(first.GetDependency(4242), nullptr);

  standin::StandinAnalysis second(true, false, 0, false, state);
  EXPECT_EQ(second.GetDependency(1077), step);
  EXPECT_EQ(second.GetDependency(1077)->GetExpression(), L"{T} / 10");
  EXPECT_TRUE(second.GetFirstDependencyFlag());
  EXPECT_FALSE(second.GetSecondDependencyFlag());
  auto replaced = std::make_shared<standin::StandinDependency>(3.0);
  second.SetDependency(1138, replaced);
  EXPECT_EQ(first.GetDependency(1138), replaced);
  // Without a project's state an analysis keeps its own.
  standin::StandinAnalysis alone(false, false, 0, false);
  EXPECT_NE(alone.GetDependency(1077), step);
}

struct SentinelControls : qjcontrols::IZNQControls {
  void EditDependency(platform::core::IZNQDependency&, platform::core::IZNQGUIProject*, HWND, bool, double,
                      int) override {}
};

TEST(StandinControls, InstalledForTheProcessAndTakenBack) {
  auto sentinel = std::make_shared<SentinelControls>();
  auto original = qjcontrols::SetControlsFactory([sentinel](const qjcontrols::Placement&) { return sentinel; });
  auto originalTable = znq_controls::SetCustomTableDialog(nullptr);
  {
    auto installed = standin::InstallStandinControls();
    auto controls = qjcontrols::CreateControls({});
    EXPECT_NE(controls, nullptr);
    EXPECT_NE(controls, sentinel);
  }
  EXPECT_EQ(qjcontrols::CreateControls({}), sentinel) << "the previous controls are back";
  std::vector<std::wstring> values{L"a", L"1"};
  EXPECT_FALSE(znq_controls::ShowCustomTableDlg({}, values)) << "and no custom table dialog, as before";
  EXPECT_EQ(values.size(), 2u);
  qjcontrols::SetControlsFactory(original);
  znq_controls::SetCustomTableDialog(originalTable);
}

}  // namespace
}  // namespace standin_test
