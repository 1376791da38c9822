// The study controller over the stand-in core's heatsink example on real flyout dialogs: its
// add-goal command opens the flyout, a click picks a goal, OK adds it, and the study file
// saved afterwards holds it.
#include <stdlib.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "panels/flyout/snapshot/heatsink_scene.h"
#include "panels/flyout/grid_controls.h"
#include "platform/base/text.h"
#include "platform/flexgrid/grid.h"
#include <QImage>

#include "platform/gdi/gdi.h"
#include "platform/uitest/uitest.h"
#include "platform/units/units_converter.h"
#include "study/model/feature.h"
#include "study/model/group.h"
#include "study/model/numeric_parameter.h"
#include "study/model/variation.h"

namespace {

using flyout_scene::HeatsinkScene;

// Each test gets its own desktop and its own open heatsink scene, and the tests drive the study
// through `scene.study` and `scene.panel`. The environment variable TMPDIR is process-wide, so the
// fixture keeps the value it found and puts it back at the end.
class FlyoutStudy : public ui::test::Desktop {
 protected:
  void SetUp() override {
    gridkit::IGridControl* warm = nullptr;
    if (SUCCEEDED(gridkit::CreateGridControl(&warm))) warm->Release();
    Desktop::SetUp();
    ::InitCommonControls();
    // This has to run before the scene opens, so that the value kept is the one from outside the
    // test. It is copied into a string because the pointer from getenv may not survive a later
    // setenv or unsetenv.
    if (const char* old = std::getenv("TMPDIR")) oldTmp = old;
    std::vector<std::string> notes;
    // A fatal failure here makes gtest skip the test body but still run TearDown, so TearDown must
    // cope with a scene that did not open.
    ASSERT_TRUE(scene.Open(Folder() / "scene", TARNWELL_SOURCE_DIR, notes)) << (notes.empty() ? "" : notes[0]);
  }
  void TearDown() override {
    // Teardown runs in reverse order of setup: the scene goes first, then the environment, and the
    // desktop under them last.
    scene.Close();
    // An empty `oldTmp` means no value was kept, so the variable is removed rather than left set
    // to an empty string.
    if (oldTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", oldTmp.c_str(), 1);
    Desktop::TearDown();
  }
  // Gives the click point for the middle of a cell, so a cell spanning 20 to 60 across is hit at
  // 40. The check inside is an EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value; after a failure the point comes from the zeroed rectangle.
  POINT CellCentre(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT rc{};
    EXPECT_TRUE(grid.GetCellRect(row, col, rc));
    return ui::test::Input::At(grid.GetHwnd(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }

  HeatsinkScene scene;
  std::string oldTmp;
};

TEST_F(FlyoutStudy, AGoalClickedInTheAddGoalFlyoutIsSavedWithTheStudy) {
  scene.study->OnButton(btnAddGoals);
  ParametricStudy::Flyout::Dialog& pane = scene.panel->PaneDialog(paneOutput);
  ASSERT_TRUE(pane.IsWindowVisible());
  ASSERT_EQ(pane.GetContent().Controls().size(), 1u);
  // `front()` relies on the size check just above, and the cast yields null if the pane holds
  // another kind of control.
  auto* selector = dynamic_cast<ParametricStudy::Flyout::GoalSelector*>(pane.GetContent().Controls().front());
  ASSERT_NE(selector, nullptr);
  FlexGrid::IFlexGrid& grid = *selector->Grid();
  // Three rows make index 2, the row read and clicked below, a valid one.
  ASSERT_GE(grid.GetRows(), 3) << "the all-goals row and the host's goals";
  // The name is copied out before the clicks, since OK closes the flyout that shows the grid. It
  // comes from column 0, while the click lands in column 1 of the same row.
  const std::wstring picked = grid.GetText(2, 0).str();

  ui::test::Input::Click(CellCentre(grid, 2, 1));
  ui::test::Pump();
  ui::test::Input::Click(ui::test::Input::At(pane.Button(1)->m_hWnd, 5, 5));
  ui::test::Pump();

  EXPECT_EQ(scene.study->GetOpenFlyout(), nullptr) << "OK closed the flyout";
  EXPECT_FALSE(pane.IsWindowVisible());
  // This must be fatal, because the next line reads goal 0.
  ASSERT_EQ(scene.study->GetStudyDefinition().GetGoalCount(), 1);
  EXPECT_EQ(scene.study->GetStudyDefinition().GetGoal(0)->GetName().str(), picked);

  const auto file = Folder() / "picked.qjps";
  std::wstring why;
  // Saving and parsing the file again checks what was written, independently of the definition in
  // memory. The XPath query collects every goal name, so a second saved goal would fail the count.
  ASSERT_TRUE(scene.study->SaveSettingsToFile(file.wstring(), why)) << platform::ToUtf8(why);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_file(file.c_str()));
  const auto names = xml.select_nodes("/settings/Goals/Goal/Name/@value");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(std::string(names.first().attribute().value()), platform::ToUtf8(picked));
}

TEST_F(FlyoutStudy, StudyOptionsAppliedFromTheRealControl) {
  scene.study->SetStudyMode(modeGoalOptimization);
  scene.study->ShowStudyOptions();
  ParametricStudy::Flyout::Dialog& pane = scene.panel->PaneDialog(paneScenarios);
  ASSERT_EQ(pane.GetContent().Controls().size(), 1u);
  auto* options = dynamic_cast<ParametricStudy::Flyout::StudyOptions*>(pane.GetContent().Controls().front());
  ASSERT_NE(options, nullptr);
  // With no OK to press, the edit itself has to carry the value into the study, so the test only
  // sets the text and pumps messages.
  EXPECT_FALSE(pane.Button(1)->IsWindowVisible()) << "no OK beside the options";
  ::SetWindowTextW(options->Item(ParametricStudy::Flyout::StudyOptions::kIterations), L"64");
  ui::test::Pump();
  EXPECT_EQ(scene.study->GetStudyOptions().MaxIterations, 64) << "applied as typed";
}

// The controller's flyouts show white title text on the light-blue band; the frame leaves the
// content white and the options flyout turns it to the button face.
TEST_F(FlyoutStudy, ControllerFlyoutsShowWhiteTitleOnTheBandOverTheirContentColour) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  CParametricStudyDlg& study = *scene.study;
  // Each row pairs a way to open a flyout with its pane and expected content colour. The lambdas
  // run inside the loop, one at a time, so the second flyout opens only after the first has been
  // checked.
  const struct {
    std::function<void()> open;
    int pane;
    COLORREF content;
  } flyouts[] = {{[&] { study.OnButton(btnImportHostParameters); }, paneInput, RGB(255, 255, 255)},
                 {[&] {
                    study.SetStudyMode(modeGoalOptimization);
                    study.ShowStudyOptions();
                  },
                  paneScenarios, face}};
  for (const auto& f : flyouts) {
    SCOPED_TRACE(f.pane);
    f.open();
    ParametricStudy::Flyout::Dialog& pane = scene.panel->PaneDialog(f.pane);
    ASSERT_TRUE(pane.IsWindowVisible());
    EXPECT_EQ(pane.GetContent().BackgroundColor(), f.content);
    EXPECT_EQ(pane.GetHeader().Color(), RGB(166, 202, 240));

    const QImage header = gdi::RenderWindow(pane.GetHeader().m_hWnd);
    ASSERT_FALSE(header.isNull());
    int white = 0;
    // Both channels must exceed 245 for a pixel to count as white. The band has red 166 and blue
    // 240, so it fails both tests and only the lettering adds to the count.
    for (int y = 0; y < header.height(); ++y)
      for (int x = 0; x < header.width(); ++x) white += qBlue(header.pixel(x, y)) > 245 && qRed(header.pixel(x, y)) > 245;
    EXPECT_GT(white, 10) << "the title letters are white";
    // Samples near the top right corner, where a pixel should show plain band rather than title
    // text.
    EXPECT_EQ(header.pixel(header.width() - 2, 1), qRgb(166, 202, 240)) << "the band keeps its colour";
    // Dismisses the flyout before the next row opens another; a pane that hides this button is
    // left as it is.
    if (pane.Button(2)->IsWindowVisible()) {
      ui::test::Input::Click(ui::test::Input::At(pane.Button(2)->m_hWnd, 5, 5));
      ui::test::Pump();
    }
  }
}

}  // namespace

namespace {

// A length parameter of the scene's study varied from 0 to 1 by 0.25.
boost::shared_ptr<CNumericParameter> RangeParameter() {
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-W}", L"Body");
  def.Name = L"Width";
  def.Type = 7;
  auto p = CNumericParameter::Create(
      def, CNumber(znq_units::kind_length, znq_units::MakeUnitsConverter()),
      {CNumericParameter::REAL, CNumericParameter::NONE, 0, CNumericParameter::NONE, 0}, 0.5,
      vtMinMaxStep);
  // Matches the vtMinMaxStep passed to Create, so the editor starts on that kind. The range covers
  // 0, 0.25, 0.5, 0.75 and 1.
  p->SetVariation(boost::make_shared<CVariationMinMaxStep>(0, 1, 0.25));
  return p;
}

}  // namespace

TEST_F(FlyoutStudy, AKindButtonOfTheRealToolbarSwitchesTheEditorAndCancelRollsBack) {
  auto p = RangeParameter();
  scene.study->GetStudyDefinition().AddParameter(p);
  // The selection is by index, and the parameter just added is taken to be the last: with four
  // parameters it is index 3. It must therefore be added first.
  scene.panel->selectedParameters = {scene.study->GetStudyDefinition().GetParameterCount() - 1};
  scene.study->OnButton(btnEditParameter);
  ParametricStudy::Flyout::Dialog& pane = scene.panel->PaneDialog(paneInput);
  ASSERT_TRUE(pane.IsWindowVisible());
  EXPECT_EQ(pane.GetContent().Controls().size(), 3u);
  ParametricStudy::Flyout::CFlyoutToolbar* toolbar = pane.Toolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(toolbar->IsChecked(btnVariationMinMaxStep));
  ASSERT_NE(toolbar->Button(btnVariationMinMaxN), nullptr);

  // The click destroys the editor (and its toolbar) from inside the toolbar's own command.
  ui::test::Input::Click(ui::test::Input::At(toolbar->Button(btnVariationMinMaxN)->m_hWnd, 5, 5));
  ui::test::Pump();
  // The new kind reaches the parameter at once, before any OK, which is why cancelling has
  // something to undo.
  EXPECT_EQ(p->GetVariationKind(), vtMinMaxN);
  ASSERT_NE(pane.Toolbar(), nullptr);
  EXPECT_TRUE(pane.Toolbar()->IsChecked(btnVariationMinMaxN));

  ui::test::Input::Click(ui::test::Input::At(pane.Button(2)->m_hWnd, 5, 5));
  ui::test::Pump();
  EXPECT_EQ(scene.study->GetOpenFlyout(), nullptr);
  // Cancel has to restore the kind the parameter had when the editor opened, even though the
  // editor was rebuilt in between.
  EXPECT_EQ(p->GetVariationKind(), vtMinMaxStep);
  EXPECT_EQ(scene.study->OpenEditFlyouts(), 0);
}
