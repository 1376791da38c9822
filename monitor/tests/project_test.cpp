// The project dialog over the heatsink example's project model: substances and features with
// their selector paths, problem types, play, model edits, display switches and face selections
// carried into the project's features.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <sstream>

#include "monitor/panelor/panelor.h"
#include "monitor/panelor/project_dialog.h"
#include "monitor/tests/standins.h"
#include "monitor/tests/standins.h"
#include "platform/base/json_text.h"
#include "platform/units/units_converter.h"

namespace panelor_test {
namespace {

using Panelor::iQarnProjectDlg;
using Panelor::Json;

// The project, the manager and the window are made afresh for each test. What a test wants the
// dialog to start with, such as a changed model, features or face references, goes into the
// project before Open, because the dialog takes it in when it is shown.
struct ProjectFixture : ::testing::Test {
  std::shared_ptr<DialogProject> project = std::make_shared<DialogProject>();
  std::shared_ptr<ProjectManager> manager = std::make_shared<ProjectManager>();
  std::shared_ptr<ui_widgets::IParentWindow> window = Vexui::createTopLevelWindow(L"project");
  // A failed display is recorded but does not stop the test, and the lookup may then give null.
  // Callers that go on to use the dialog should check both it and its widget.
  std::shared_ptr<iQarnProjectDlg> Open() {
    EXPECT_TRUE(Panelor::DisplayIQARNProjectDialog(project, manager, window));
    return Panelor::FindProjectDialog(project.get());
  }
  void TearDown() override { window->Close(); }
};

TEST_F(ProjectFixture, TwoSubstancesTimesThreeFeaturesGiveTheSelectorPaths) {
  auto dialog = Open();
  ASSERT_TRUE(dialog && dialog->widget);
  const Json ui = dialog->widget->Read("uiModel", "");
  EXPECT_EQ(ui["title"], "Heatsink");
  ASSERT_EQ(ui["substances"].size(), 2u);
  EXPECT_EQ(ui["substances"][1]["title"], "Water");
  ASSERT_EQ(ui["substances"][0]["features"].size(), 3u);
  // The source path leads from the form back into the project model, one member per dot: the value
  // of parameter 4 of the feature Outlet.
  EXPECT_EQ(ui["substances"][0]["features"][1]["param"]["value"]["sourcePath"],
            "Features.Features_BC.Outlet.ExcelParameterCollection.4.ExcelParameterValue");
  EXPECT_EQ(platform::DumpJson(ui["ambientParameters"]), R"({"parameters":[],"visible":false})");
  EXPECT_EQ(platform::DumpJson(ui["calculation"]), R"({"available":true,"running":false})");
  const auto& boxes = dialog->controller()->boxes();
  // Two substances with three features make six selectors but only three boxes, as a box belongs
  // to a feature and is kept under its name. The paths below show that it is bound to the selector
  // under the last substance, index 1.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes.at(L"heat source")->model_path(), "/substances/1/features/2/selector");
  EXPECT_EQ(boxes.at(L"Inlet")->model_path(), "/substances/1/features/0/selector");
  // A second call shows the same dialog.
  EXPECT_TRUE(Panelor::DisplayIQARNProjectDialog(project, manager, window));
  EXPECT_EQ(Panelor::FindProjectDialog(project.get()), dialog);
}

TEST_F(ProjectFixture, ProblemTypeOneHasNoAmbientParameters) {
  // Problem type 1 leaves the key out altogether. In the model used above the key is there, with
  // an empty list and visible set to false.
  project->model["ProblemType"] = 1;
  // Without boundary conditions a substance has no "features" key at all, rather than an empty
  // list, so readers have to test for the key.
  project->model["Features"].erase("Features_BC");
  auto dialog = Open();
  const Json ui = dialog->widget->Read("uiModel", "");
  EXPECT_FALSE(ui.contains("ambientParameters"));
  EXPECT_FALSE(ui["substances"][0].contains("features"));
}

TEST_F(ProjectFixture, AProjectModelWithoutSubstancesShowsNothing) {
  project->model.erase("Substances");
  // Substances are required: the call reports false instead of showing an empty form.
  EXPECT_FALSE(Panelor::DisplayIQARNProjectDialog(project, manager, window));
}

TEST_F(ProjectFixture, ABindingThatFailsDropsTheWidget) {
  project->host_limit = 1;  // the selection host goes away after the controller was made
  EXPECT_FALSE(Panelor::DisplayIQARNProjectDialog(project, manager, window));
  auto dialog = Panelor::FindProjectDialog(project.get());
  // The failed dialog stays registered with its widget dropped. Finding a dialog is therefore no
  // proof that it can be used; the widget has to be checked as well.
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->widget);
}

TEST_F(ProjectFixture, AnOffscreenCheckBoxReachesTheProject) {
  auto dialog = Open();
  // The check box has the dotted path of its value as its object name. The same place is written
  // with slashes when it is read from the widget's model.
  auto* box = dialog->widget->Widget()->findChild<QCheckBox*>("Features.Features_BC.Inlet.annotation_visible");
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isChecked());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  // One click must be applied to the project exactly once, and the new value must show both in the
  // project and in the widget's copy of the model.
  EXPECT_EQ(project->applied, 1);
  EXPECT_EQ(project->model["Features"]["Features_BC"]["Inlet"]["annotation_visible"], true);
  EXPECT_EQ(dialog->widget->Read("projectModel", "/Features/Features_BC/Inlet/annotation_visible"), true);
}

// A feature is one entry of the project shown under every substance: its switch follows a click
// under any of them, both ways.
TEST_F(ProjectFixture, AFeaturesSwitchFollowsUnderEverySubstance) {
  auto dialog = Open();
  ASSERT_TRUE(dialog && dialog->widget);
  QWidget* root = dialog->widget->Widget();
  const QString name = "Features.Features_BC.Inlet.annotation_visible";
  QCheckBox* boxes[2] = {};
  for (int i = 0; i < 2; ++i) {
    // The switches under both substances have the same object name, so each is searched within its
    // own group box; a search from the root would find just one of them.
    auto* group = root->findChild<QGroupBox*>(QString("substance %1").arg(i));
    ASSERT_TRUE(group) << i;
    boxes[i] = group->findChild<QCheckBox*>(name);
    ASSERT_TRUE(boxes[i]) << i;
  }
  struct Click {
    int substance;
    bool shown;
  };
  // The order makes a box that does not follow visible. The first click turns the switch on under
  // substance 0; the second, under substance 1, must turn it off. Had that box stayed unticked,
  // its click would have turned the switch on again. The last two clicks check the other
  // direction.
  for (const Click click : {Click{0, true}, Click{1, false}, Click{1, true}, Click{0, false}}) {
    QCheckBox* box = boxes[click.substance];
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_EQ(project->model["Features"]["Features_BC"]["Inlet"]["annotation_visible"], click.shown)
        << "substance " << click.substance;
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(boxes[i]->isChecked(), click.shown) << "click under " << click.substance << ", box under " << i;
  }
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(root->findChild<QGroupBox*>(QString("substance %1").arg(i))
                    ->findChild<QCheckBox*>("Features.Features_BC.Outlet.annotation_visible")
                    ->isChecked())
        << "the other features keep their switches";
}

TEST_F(ProjectFixture, EditsOfPathsThatDoNotExistAreRefused) {
  auto dialog = Open();
  // The first path has an existing parent but an unknown last part; the second already fails one
  // level higher. Both must be refused before anything is applied.
  dialog->OnProjectModelChanged(Json{{"path", "/Features/Features_BC/99999999"}, {"value", 1}});
  dialog->OnProjectModelChanged(Json{{"path", "/Features/Nothing/x"}, {"value", 1}});
  EXPECT_EQ(project->applied, 0);
  // Assigning to a missing key of a JSON object would create it, so the dialog's own copy is
  // checked as well as the project.
  EXPECT_FALSE(dialog->project_model()["Features"]["Features_BC"].contains("99999999"));
}

TEST_F(ProjectFixture, PlayStartsSuspendsAndResumes) {
  auto dialog = Open();
  auto w = dialog->widget;
  auto& agent = *manager->agent;
  // A start result of 3 is a failure: the calculation is not shown as running and the form stays
  // on tab 0. With 0, below, it is shown as running and the form moves to tab 1.
  agent.start_result = 3;
  w->RaiseCommand("playCommand", Json::object());
  EXPECT_EQ(w->Read("uiModel", "/calculation/running"), false);
  EXPECT_EQ(w->Read("uiModel", "/projectTabIndex"), 0);
  agent.start_result = 0;
  w->RaiseCommand("playCommand", Json::object());
  EXPECT_EQ(w->Read("uiModel", "/calculation/running"), true);
  EXPECT_EQ(w->Read("uiModel", "/projectTabIndex"), 1);
  // The same command now suspends, and the next one resumes: what play does depends on the state
  // the agent is in at that moment.
  w->RaiseCommand("playCommand", Json::object());
  EXPECT_TRUE(agent.suspended);
  w->RaiseCommand("playCommand", Json::object());
  EXPECT_FALSE(agent.suspended);
  EXPECT_EQ(agent.state.num_slots(), 1u);
  // The flag is cleared before the state is raised, as it would be at the end of a calculation.
  // The form must then show it as not running, without a command from the user.
  agent.running = false;
  agent.state(0);
  EXPECT_EQ(w->Read("uiModel", "/calculation/running"), false);
  w->RaiseCommand("playCommand", Json::object());
  EXPECT_EQ(agent.state.num_slots(), 1u);  // one connection however often play is pressed
  w->RaiseCommand("openLibrary", Json{{"presetType", "Features_BC"}});
  // An array has no preset type to pass on. The last call the manager has recorded must still be
  // the one from the command before.
  w->RaiseCommand("openLibrary", Json::array());
  w->RaiseCommand("checkCADModelChange", Json::object());
  EXPECT_EQ(project->cad_checks, 1);
  EXPECT_EQ(manager->calls.back(), "library Features_BC");
}

TEST_F(ProjectFixture, DisplaySwitchesShowTheFirstFeatureOfTheirKind) {
  auto dialog = Open();
  auto w = dialog->widget;
  w->Write("uiModel", "/cutplot/visible", true);
  w->Write("uiModel", "/cutplot/visible", false);
  // Nothing may be recorded for this switch: the list expected below goes straight from the cut
  // plot's "release" to "ambient on".
  w->Write("uiModel", "/flowtraj/visible", true);  // none of that kind
  w->Write("uiModel", "/ambientParameters/visible", true);
  // This path lacks its leading slash and must be ignored. Otherwise a second "show 0 Plot 1"
  // would stand at the end of the list.
  dialog->OnUiModelChanged(Json{{"path", "cutplot/visible"}, {"value", true}});
  // The order is part of the check: a plot is shown and then attached, but hidden first and then
  // released.
  EXPECT_EQ(project->shown, (std::vector<std::string>{"show 0 Plot 1", "attach", "hide 0 Plot 1", "release", "ambient on"}));
}

TEST_F(ProjectFixture, FacesPickedInABoxReachTheFeatureAndEverySubstancesSelector) {
  auto inlet = std::make_shared<Feature>();
  project->features[L"Inlet"] = inlet;
  // Outlet has a face reference from the start and Inlet has none, so the test covers both a box
  // that is filled on loading and one that starts empty.
  project->references[L"Outlet"] = {L"7"};
  auto dialog = Open();
  auto w = dialog->widget;
  // Loading the boxes writes nothing back into the features.
  EXPECT_EQ(inlet->commits, 0);
  EXPECT_EQ(w->Read("uiModel", "/substances/1/features/1/selector/items").size(), 1u);
  EXPECT_EQ(w->Read("uiModel", "/substances/0/features/1/selector/items").size(), 1u);
  auto box = dialog->controller()->boxes().at(L"Inlet");
  project->host->service->names[box.get()] = "inlet";
  // The box has to be active before the pick, since a picked face goes to the active box.
  box->SetActive(true);
  project->host->service->UserPicks(L"Fin face");
  // The feature stores a persistent form of the face, with the prefix "pid:", while the selectors
  // show the plain name. One pick makes one commit and one update.
  EXPECT_EQ(inlet->ids, std::vector<std::wstring>{L"pid:Fin face"});
  EXPECT_EQ(inlet->commits, 1);
  EXPECT_EQ(inlet->updates, 1);
  // Both substances show the pick, not only the one the box is bound to.
  EXPECT_EQ(w->Read("uiModel", "/substances/0/features/0/selector/items/0/name"), "Fin face");
  EXPECT_EQ(w->Read("uiModel", "/substances/1/features/0/selector/items/0/name"), "Fin face");
  // A feature removed from the project drops its box when the notifier reports it.
  project->model["Features"]["Features_BC"].erase("Outlet");
  // The model loses the feature before the notifier speaks, so the controller finds the new state
  // when it looks. Of the three boxes two remain.
  project->removed(L"Outlet", 0);
  EXPECT_EQ(dialog->controller()->boxes().size(), 2u);
  // The box of Inlet must be the same object with its face still in it; building all boxes anew
  // would lose the user's selection.
  EXPECT_EQ(dialog->controller()->boxes().at(L"Inlet"), box);
  EXPECT_EQ(box->GetModel()["items"].size(), 1u);
}

// The project dialog's form, used as the user uses it: a box per substance with its features;
// a parameter typed in its display unit reaches the project model in base units; faces picked
// while a feature's pick switch is on show under every substance, and chosen faces are
// highlighted in the page and removed; presets, play and the displays through their buttons.
TEST_F(ProjectFixture, TheFormEditsParametersFacesAndTheCalculation) {
  auto converter = znq_units::MakeUnitsConverter();
  // The deleter frees nothing itself. It holds a copy of the converter's own pointer, so the
  // converter lives as long as the project's pointer does.
  project->units = std::shared_ptr<IZNQUIUnitsConverter>(converter.get(), [converter](auto*) {});
  project->features[L"Inlet"] = std::make_shared<Feature>();
  project->references[L"Outlet"] = {L"7"};
  auto dialog = Open();
  ASSERT_TRUE(dialog && dialog->widget);
  QWidget* root = dialog->widget->Widget();
  // The clicks below aim at positions inside widgets, so the form needs a size and a finished
  // layout first.
  root->window()->resize(760, 640);
  QApplication::processEvents();
  auto child = [&](const std::string& name) { return root->findChild<QWidget*>(QString::fromStdString(name)); };
  auto* air = root->findChild<QGroupBox*>("substance 0");
  auto* water = root->findChild<QGroupBox*>("substance 1");
  ASSERT_TRUE(air && water);
  EXPECT_EQ(air->title(), "Air");
  EXPECT_EQ(water->title(), "Water");
  EXPECT_EQ(air->findChildren<QCheckBox*>().size(), 3) << "one annotation switch per feature";

  // A parameter in its display unit.
  const std::string inlet = "Features.Features_BC.Inlet.ExcelParameterCollection.108.ExcelParameterValue";
  auto* velocity = air->findChild<QLineEdit*>(QString::fromStdString(inlet));
  ASSERT_TRUE(velocity);
  // The expected text is produced by the converter too, so the test does not fix the display unit
  // or the number of digits.
  EXPECT_EQ(velocity->text().toStdWString(), converter->FormatValue(2.0, 103, true, false).str());
  velocity->setFocus();
  velocity->selectAll();
  // 7.2 km/h divided by 3.6 gives 2 m/s, the value already held. The typed text differs but the
  // value does not, so nothing may be applied.
  QTest::keyClicks(velocity, "7.2 km/h");
  QTest::keyClick(velocity, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(project->model["Features"]["Features_BC"]["Inlet"]["ExcelParameterCollection"]["108"]
                                  ["ExcelParameterValue"].get<double>(),
                   2.0);
  EXPECT_EQ(project->applied, 0) << "7.2 km/h is the 2 m/s the project holds";
  // Select the old text again before each entry, or the keys would be inserted into it.
  velocity->selectAll();
  QTest::keyClicks(velocity, "3 m/s");
  QTest::keyClick(velocity, Qt::Key_Return);
  EXPECT_EQ(project->applied, 1);
  EXPECT_EQ(project->model["Features"]["Features_BC"]["Inlet"]["ExcelParameterCollection"]["108"]["ExcelParameterValue"],
            3.0);
  EXPECT_EQ(velocity->text().toStdWString(), converter->FormatValue(3.0, 103, true, false).str());
  velocity->selectAll();
  QTest::keyClicks(velocity, "fast");
  QTest::keyClick(velocity, Qt::Key_Return);
  EXPECT_EQ(project->applied, 1) << "a text that is no velocity changes nothing";
  // The rejected word must not stay in the field; the text of the last valid value, 3 m/s, comes
  // back.
  EXPECT_EQ(velocity->text().toStdWString(), converter->FormatValue(3.0, 103, true, false).str());
  // Nothing was typed under Water. Its field shows the same parameter of the same feature and has
  // to follow.
  auto* water_velocity = water->findChild<QLineEdit*>(QString::fromStdString(inlet));
  ASSERT_TRUE(water_velocity);
  EXPECT_EQ(water_velocity->text().toStdWString(), converter->FormatValue(3.0, 103, true, false).str());

  // The faces loaded from the features show under both substances.
  auto* outlet_faces = qobject_cast<QListWidget*>(child("/substances/0/features/1/selector"));
  ASSERT_TRUE(outlet_faces);
  ASSERT_EQ(outlet_faces->count(), 1);
  // The reference "7" from the project is shown as a face name.
  EXPECT_EQ(outlet_faces->item(0)->text(), "Face 7");
  // Picking for the inlet: its switch on, a face picked in the model.
  auto box = dialog->controller()->boxes().at(L"Inlet");
  project->host->service->names[box.get()] = "inlet";
  QTest::mouseClick(child("/substances/0/features/0/selector/activeSelectionInput"), Qt::LeftButton);
  // The switch clicked is the one under substance 0, yet it activates the feature's single box,
  // which is bound under substance 1.
  EXPECT_EQ(dialog->controller()->ActiveBox(), box);
  project->host->service->UserPicks(L"Fin face");
  for (const char* at : {"/substances/0/features/0/selector", "/substances/1/features/0/selector"}) {
    auto* faces = qobject_cast<QListWidget*>(child(at));
    ASSERT_TRUE(faces) << at;
    ASSERT_EQ(faces->count(), 1) << at;
    EXPECT_EQ(faces->item(0)->text(), "Fin face") << at;
  }
  EXPECT_EQ(project->features[L"Inlet"]->ids, std::vector<std::wstring>{L"pid:Fin face"});
  // A chosen face is highlighted in the page, then removed from the condition.
  auto* inlet_faces = qobject_cast<QListWidget*>(child("/substances/0/features/0/selector"));
  auto& calls = project->host->service->calls;
  // Earlier calls are cleared so that the comparison sees only what the click on the face causes.
  calls.clear();
  // A list receives its mouse events in the viewport, and the item's rectangle is given in
  // viewport coordinates. The click also chooses the face that the remove button acts on.
  QTest::mouseClick(inlet_faces->viewport(), Qt::LeftButton, {}, inlet_faces->visualItemRect(inlet_faces->item(0)).center());
  EXPECT_EQ(calls, std::vector<std::string>{"show inlet 0"});
  QTest::mouseClick(child("/substances/0/features/0/selector/remove"), Qt::LeftButton);
  EXPECT_EQ(calls.back(), "remove inlet 0");
  EXPECT_EQ(inlet_faces->count(), 0);
  // A second click on the pick switch turns picking off, which leaves no active box.
  QTest::mouseClick(child("/substances/0/features/0/selector/activeSelectionInput"), Qt::LeftButton);
  EXPECT_FALSE(dialog->controller()->ActiveBox());

  // Presets of a feature, then the calculation tab: play and a display switch.
  QTest::mouseClick(child("/substances/0/features/2/openLibrary"), Qt::LeftButton);
  EXPECT_EQ(manager->calls.back(), "library Features_BC");
  auto* tabs = root->findChild<QTabWidget*>("projectTabIndex");
  ASSERT_TRUE(tabs);
  // The play button is on the second tab and must be visible to be clicked, so the tab is changed
  // first. The click must also reach the model's tab index.
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  EXPECT_EQ(dialog->widget->Read("uiModel", "/projectTabIndex"), 1);
  auto* play = root->findChild<QPushButton*>("playCommand");
  ASSERT_TRUE(play && play->isVisible());
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(dialog->widget->Read("uiModel", "/calculation/running"), true);
  EXPECT_EQ(play->text(), "Pause");
  auto* cut = root->findChild<QCheckBox*>("cutplot/visible");
  ASSERT_TRUE(cut);
  QTest::mouseClick(cut, Qt::LeftButton, {}, QPoint(8, cut->height() / 2));
  // Only the first entry is compared, because showing a plot records more than one.
  EXPECT_EQ(project->shown.front(), "show 0 Plot 1");
}

}  // namespace
}  // namespace panelor_test
