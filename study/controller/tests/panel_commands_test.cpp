// Every command of the panel's toolbar, one row each, pressed on the windowless panel of a study
// over the stand-in core whose runs start real solver processes: what the study holds after
// it, what the stand-in core was asked, what the panel showed and which flyout the
// controller's factory opened in its panes. File choosers are answered through the process's
// modal driver.
#include <stdlib.h>
#include <zip.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <boost/make_shared.hpp>

#include "platform/base/guid.h"
#include "platform/base/message_box.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "platform/winapi/modal.h"
#include "standin/comparer.h"
#include "standin/standin_core.h"
#include "study/controller/controller_strings.h"
#include "study/controller/flyouts/flyout_strings.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/controller/headless_view.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"
#include "study/controller/tests/controller_fixture.h"
#include "study/controller/tests/file_answers.h"
#include "study/controller/tests/flyout_control_fakes.h"
#include "study/controller/tests/standin_host.h"
#include "study/controller/tests/test_support.h"
#include "study/model/complex_parameter.h"
#include "study/model/group.h"
#include "study/rsm/zor_optimization.h"

namespace fs = std::filesystem;
using namespace controller_strings;
using namespace flyout_test;

namespace {

// The rows' checks are free lambdas that take a PanelCommands&, so what they use is public here
// instead of protected. SetUp leaves a loaded design of nine rows with no messages shown, and the
// tests count from that state. The study, the document and the folder come from the base fixture;
// the view, the file answers and the captured viewer arguments live here.
class PanelCommands : public StandinPanelTest {
 public:
  void SetUp() override {
    StandinPanelTest::SetUp();
    // Tests solve, save and write fitted surfaces under the document's folder, so they work on
    // copies in the test's own folder and leave the examples as they are.
    fs::copy(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
    fs::copy_file(fs::path(TARNWELL_SOURCE_DIR) / "examples/studies/doe-3x3.qjps", dir / "doe-3x3.qjps");
    standin::CoreOptions options;
    options.mode = standin::SolverMode::kSpawn;
    options.solver_program = fs::path(TARNWELL_BINARY_DIR) / "bin/standin-solver";
    // A fatal assertion inside a helper ends just that helper. The wrapper ends SetUp as well, and
    // googletest then skips the test body but still calls TearDown, which is why TearDown checks
    // study for null before using it.
    ASSERT_NO_FATAL_FAILURE(OpenPanel(dir / "doc", L"Fins", options));
    // The panel's flyout panes take the flyouts the controller's factory makes.
    study->SetUI(&panel);
    // The modal driver belongs to the whole process. The one in place before is kept so that
    // TearDown can put it back for the tests that follow.
    previousDriver = platform::winapi::SetModalDriver(files);
    ASSERT_EQ(study->OnUnitsChanged(), 0);
    std::wstring why;
    ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(dir / "doe-3x3.qjps"), why)) << platform::ToUtf8(why);
    // The design crosses three values of each of two parameters, which gives rows 0 to 8. Later
    // checks rest on this count: a row inserted gives 10, one removed gives 8, and row 8 is the
    // last.
    ASSERT_EQ(table().GetScenarioCount(), 9);
    // Whatever the loading showed is dropped, so a test that looks at the messages sees its own
    // command's.
    panel.messages.clear();
  }
  void TearDown() override {
    // A test may end in the middle of a run, for instance after a failed assertion. The run is
    // stopped and the main executor pumped until the study reports its end, while the driver, the
    // view and the core are still in place.
    if (study && study->IsRunning()) {
      study->StopCalculation(0);
      Pump([this] { return !study->IsRunning(); });
    }
    platform::winapi::SetModalDriver(previousDriver);
    // The view is a member of this class and is destroyed before the inherited study. The study
    // therefore has to release it here, while it still exists.
    if (study) study->ReleaseUI();
    StandinPanelTest::TearDown();
  }
  // Work of a run is delivered through the main executor, which moves on here only while it is
  // pumped. The wait is limited to 60 seconds, so a run that hangs fails the caller's assertion
  // instead of blocking the test program.
  bool Pump(const std::function<bool()>& done) {
    return platform::runtime::Executor::Main().pump_until(done, std::chrono::milliseconds(60000));
  }
  /// Runs the loaded study to its end through the run command.
  void SolveAll() {
    // The command answers 0 for success, and the panel's progress text is printed when it does
    // not. The assertion leaves only this helper, so a caller that must not go on after a failed
    // run wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(study->RunCommand(L"run", platform::WidePath(dir / "run.txt").c_str(), 0), 0)
        << panel.progressText;
  }
  CScenarioTable& table() { return study->GetScenarioTable(); }
  study_run::CStudyDefinition& definition() { return study->GetStudyDefinition(); }
  std::vector<std::wstring> Messages() const {
    std::vector<std::wstring> out;
    for (const auto& m : panel.messages) out.push_back(m.text);
    return out;
  }
  // The text is looked up by its id at the time of the call and may be part of a longer message,
  // so a message that adds a name or a number around it still counts.
  bool Shown(int id) const {
    const std::wstring text = ControllerText(id).str();
    return std::any_of(panel.messages.begin(), panel.messages.end(),
                       [&](const ShownMessage& m) { return m.text.find(text) != std::wstring::npos; });
  }
  std::vector<std::string> CompareCalls() {
    auto comparer = std::dynamic_pointer_cast<standin::StandinComparer>(document->HostProject()->GetPanelData());
    return comparer ? comparer->log()->calls() : std::vector<std::string>();
  }

  /// The flyout open in a pane, when that pane shows one.
  ControlPane* Shows(int pane) {
    // Both conditions are needed: a pane still marked as shown does not count once the study has
    // no open flyout. The pointer leads into the fixture's own view and is good for as long as the
    // test runs.
    return study->GetOpenFlyout() && panel.panes[pane].shown ? &panel.panes[pane] : nullptr;
  }
  PanesView panel;
  // The viewer launcher fills this when the command is pressed. That is after the row's preparing
  // lambda has returned, so the arguments cannot be kept in a local of that lambda.
  std::vector<std::string> viewerArgs;
  const fs::path& Dir() const { return dir; }
  // The queue of answers for the file choosers, and the record of what each chooser asked. A test
  // pushes its answer before pressing the command; the object is shared with the process's modal
  // driver.
  std::shared_ptr<FileAnswers> files = std::make_shared<FileAnswers>();
  std::shared_ptr<platform::winapi::IModalDriver> previousDriver;
};

// One command's test: before prepares the study and may be empty, then the button is pressed, then
// after checks the outcome. The functions take the fixture as an argument instead of capturing
// one, so a single table can serve many test instances.
struct CommandRow {
  VaristadButton button;
  const char* what;
  std::function<void(PanelCommands&)> before;
  std::function<void(PanelCommands&)> after;
};

// Reads one entry of an archive into memory, with the uncompressed size from its directory as the
// buffer's length. An archive that does not open and an entry that is missing both give an empty
// string, so callers have to check what they parse from it.
std::string ZipEntry(const fs::path& path, const char* entry) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!z) return {};
  std::string data;
  zip_stat_t st;
  if (zip_stat(z, entry, 0, &st) == 0) {
    data.resize(st.size);
    if (zip_file_t* f = zip_fopen(z, entry, 0)) {
      zip_fread(f, data.data(), st.size);
      zip_fclose(f);
    }
  }
  zip_close(z);
  return data;
}

// Index 0 is a valid place in the archive, so the test is for zero or more; a missing name gives
// -1. Opening fails for a file that is no zip archive, so true also shows that the file is one.
bool ZipHolds(const fs::path& path, const char* entry) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!z) return false;
  const bool found = zip_name_locate(z, entry, 0) >= 0;
  zip_close(z);
  return found;
}

// The flyout of class F that the controller's factory opened, shown in pane with the title text;
// null (after a failure) when it is not there.
template <class F>
ControlPane* OpensFlyout(PanelCommands& t, int pane, int title) {
  // The checks are EXPECT and not ASSERT because googletest's fatal assertions need a function
  // returning void. The result depends on the pane alone: with a flyout of another class the
  // failure is recorded and the pane is still returned, so the caller's further checks run too.
  EXPECT_NE(dynamic_cast<F*>(t.study->GetOpenFlyout()), nullptr) << "the command's flyout";
  ControlPane* shown = t.Shows(pane);
  EXPECT_NE(shown, nullptr) << "its pane shows";
  if (shown) {
    EXPECT_EQ(shown->title, FlyoutText(title).str());
  }
  return shown;
}

// What each command of the panel does to the loaded three-by-three design.
std::vector<CommandRow> CommandRows() {
  using P = PanelCommands;
  auto offered = [](int pane) {
    // The host's offer: its flyout over the candidates, or the message that there is nothing.
    return [pane](P& t) {
      // What there is to offer depends on the host's model, so any message satisfies the check
      // beside the flyout. It proves that the command responded, not which candidates it found.
      // Messages from before the press cannot satisfy it, as they are cleared first.
      EXPECT_TRUE(t.Shows(pane) || t.Shown(kNothingToAdd) || t.Shown(kAllAlreadyInStudy) ||
                  !t.panel.messages.empty())
          << "no flyout and no message";
    };
  };
  // The row is captured by value because the lambda returned here is called long after this one
  // has ended. The same holds for pane and kind in the two other factories.
  auto selectParameter = [](int row) { return [row](P& t) { t.panel.selectedParameters = {row}; }; };
  // The kind has to arrive both in the parameter being edited and in the study's definition. The
  // second check looks at parameter 0, so this goes together with selectParameter(0).
  auto switchesTo = [](int kind) {
    return [kind](P& t) {
      ASSERT_TRUE(t.study->GetEditedParameter());
      EXPECT_EQ(t.study->GetEditedParameter()->GetVariationKind(), kind);
      EXPECT_EQ(t.definition().GetParameter(0)->GetVariationKind(), kind);
    };
  };
  // For commands that must leave the study alone: the nine rows are kept, no flyout opens and
  // nothing is said. It serves the buttons without an action as well as those that work in goal
  // optimisation only.
  auto nothing = [](P& t) {
    EXPECT_EQ(t.table().GetScenarioCount(), 9);
    EXPECT_EQ(t.study->GetOpenFlyout(), nullptr);
    EXPECT_TRUE(t.panel.messages.empty());
  };
  // Each entry gives the button, a description for the failure trace, the preparation and the
  // check. The index in this list is the test's parameter, so a new entry also needs a wider range
  // where the suite is instantiated.
  return {
      {btnImportHostParameters, "host parameters offered", {}, offered(paneInput)},
      {btnAddDimensions,
       "dimension flyout following the host's selection",
       {},
       [](P& t) {
         const ControlPane* pane = OpensFlyout<CAddDimensionFlyoutDlg>(t, paneInput, 14003);
         ASSERT_TRUE(pane);
         EXPECT_TRUE(pane->box);
       }},
      {btnAddDesignTableParameters, "design-table parameters offered", {}, offered(paneInput)},
      {btnEditParameter, "editor of the selected parameter", selectParameter(1),
       [](P& t) { EXPECT_EQ(t.study->GetEditedParameter(), t.definition().GetParameter(1)); }},
      {btnRemoveParameters, "selected parameter removed", selectParameter(1),
       [](P& t) {
         // The design starts with two parameters, so one is left. The flag is what marks the
         // scenario rows as no longer matching the parameters.
         EXPECT_EQ(t.definition().GetParameterCount(), 1);
         EXPECT_TRUE(t.study->parametersChanged);
       }},
      {btnAddGoals, "goals of the output tab offered", {}, offered(paneOutput)},
      {btnRemoveOutputRows, "selected goal removed", [](P& t) { t.panel.output.selectedGoals = {0}; },
       [](P& t) {
         EXPECT_EQ(t.definition().GetGoalCount(), 1);
         EXPECT_TRUE(t.study->goalsChanged);
       }},
      {btnRefreshScenarios, "rebuilt after yes",
       [](P& t) {
         // The command asks before it rebuilds, and the view's policy answers yes to it. The flag
         // is raised by hand, so the false found afterwards must have been set by the command.
         t.panel.policy.AnswerAll(-1, mbrYes);
         t.study->parametersChanged = true;
       },
       [](P& t) {
         EXPECT_FALSE(t.study->parametersChanged);
         // The design's rows went with their results; the panel shows what the table holds.
         EXPECT_EQ(t.table().GetScenarioCount(), static_cast<int>(t.panel.table.rows.size()));
       }},
      {btnInsertScenario, "row after the selected one", [](P& t) { t.panel.table.selectedRows = {0}; },
       [](P& t) {
         EXPECT_EQ(t.table().GetScenarioCount(), 10);
         EXPECT_TRUE(t.study->scenariosEdited);
       }},
      {btnMoveScenariosUp, "selected row one up", [](P& t) { t.panel.table.selectedRows = {1}; },
       [](P& t) {
         // Argument 1 is the second parameter, the fin height. The first rows hold 0.015 and 0.02,
         // so moving row 1 up brings 0.02 to row 0.
         EXPECT_DOUBLE_EQ(controller_test::ValueOf(t.table().GetScenario(0), 1), 0.02);
         EXPECT_TRUE(t.study->scenariosEdited);
       }},
      {btnMoveScenariosDown, "selected row one down", [](P& t) { t.panel.table.selectedRows = {0}; },
       [](P& t) {
         // The reverse of the move above: row 0 holds 0.015, and after the move that value is
         // found in row 1.
         EXPECT_DOUBLE_EQ(controller_test::ValueOf(t.table().GetScenario(1), 1), 0.015);
         EXPECT_TRUE(t.study->scenariosEdited);
       }},
      {btnRemoveScenarios, "selected row removed after yes",
       [](P& t) {
         t.panel.policy.AnswerAll(-1, mbrYes);
         t.panel.table.selectedRows = {8};
       },
       [](P& t) { EXPECT_EQ(t.table().GetScenarioCount(), 8); }},
      {btnComputers,
       "computers flyout with this computer",
       {},
       [](P& t) {
         const ControlPane* pane = OpensFlyout<CAddComputerFlyoutDlg>(t, paneScenarios, 14011);
         ASSERT_TRUE(pane && pane->computers);
         EXPECT_EQ(pane->computers->computers.size(), 1u);
       }},
      {btnRun,
       "every row solved by the solver processes",
       {},
       [](P& t) {
         // The button only starts the run; rows finish while the executor is pumped. Reading the
         // statuses without this wait would find rows still running.
         ASSERT_TRUE(t.Pump([&] { return !t.study->IsRunning(); }));
         for (int r = 0; r < t.table().GetScenarioCount(); ++r)
           EXPECT_EQ(t.table().GetScenario(r)->status, kSolved) << r;
         // The run asked the host: the project made active, made ready, the view refreshed.
         EXPECT_GE(t.document->record().activations, 1);
         EXPECT_GE(t.document->record().refreshes, 1);
         EXPECT_GE(t.document->HostProject()->record().prepares, 1);
         EXPECT_EQ(t.study->Runner().RunningSolverProcesses(), 0);
       }},
      {btnStop, "a started run stopped, no solver left", [](P& t) { t.study->OnButton(btnRun); },
       [](P& t) {
         // The run was started in the preparation and nothing was pumped in between, so the stop
         // meets a run under way. The end of the run and the end of its processes are waited for
         // separately, as a process may take longer to go than the study takes to report its stop.
         ASSERT_TRUE(t.Pump([&] { return !t.study->IsRunning(); }));
         EXPECT_TRUE(t.study->Runner().WasStopped());
         EXPECT_TRUE(t.Pump([&] { return t.study->Runner().RunningSolverProcesses() == 0; }));
       }},
      {btnOpenStudy, "chosen file loaded",
       [](P& t) {
         // One row is removed first. The table then holds 8 rows, so the 9 found afterwards can
         // only come from the file just loaded.
         t.table().RemoveScenario(0, false, false);
         t.files->answers.push_back(platform::WidePath(t.Dir() / "doe-3x3.qjps"));
       },
       [](P& t) {
         EXPECT_EQ(t.table().GetScenarioCount(), 9);
         EXPECT_EQ(t.study->settingsFilePath, platform::WidePath(t.Dir() / "doe-3x3.qjps"));
         // The requests were cleared right before the press, so a count of one means the command
         // opened exactly one chooser; save tells an open chooser from a save chooser.
         ASSERT_EQ(t.files->requests.size(), 1u);
         EXPECT_FALSE(t.files->requests[0].save);
       }},
      {btnSaveStudy, "saved where chosen",
       [](P& t) { t.files->answers.push_back(platform::WidePath(t.Dir() / "saved.qjps")); },
       [](P& t) {
         ASSERT_TRUE(fs::exists(t.Dir() / "saved.qjps"));
         std::wstring why;
         // Loading the file back proves more than its existence: what was written is a study the
         // program can read, again with nine rows.
         EXPECT_TRUE(t.study->LoadStudyFile(platform::WidePath(t.Dir() / "saved.qjps"), why));
         EXPECT_EQ(t.table().GetScenarioCount(), 9);
         ASSERT_EQ(t.files->requests.size(), 1u);
         EXPECT_TRUE(t.files->requests[0].save);
         EXPECT_EQ(t.files->requests[0].default_ext, L"qjps");
       }},
      {btnSystemLink, "nothing", {}, nothing},
      {btnExportScenarioTable, "workbook written where chosen",
       [](P& t) { t.files->answers.push_back(platform::WidePath(t.Dir() / "table.xlsx")); },
       [](P& t) {
         EXPECT_TRUE(ZipHolds(t.Dir() / "table.xlsx", "xl/workbook.xml"));
         EXPECT_EQ(t.study->exportName, L"table");
       }},
      {btnExportExperiments, "no arm results: told, nothing written", [](P& t) { t.SolveAll(); },
       [](P& t) {
         // Solved rows alone are not enough for this export. The message is the expected outcome,
         // and no file chooser may open before it.
         EXPECT_TRUE(t.Shown(kNoExperimentResults));
         EXPECT_TRUE(t.files->requests.empty());
       }},
      {btnEditGoalTarget, "objective editor of the goal", [](P& t) { t.panel.output.selectedGoals = {0}; },
       [](P& t) {
         // Outside goal optimisation a goal's target is its objective and importance.
         const ControlPane* pane =
             OpensFlyout<CEditOptimizationParameterTargetValueFlyoutDlg>(t, paneOutput, 41715);
         ASSERT_TRUE(pane);
         EXPECT_TRUE(pane->optimize);
       }},
      {btnEditGoalConstraints, "constraints editor of the goal",
       [](P& t) { t.panel.output.selectedGoals = {1}; },
       [](P& t) {
         const ControlPane* pane = OpensFlyout<CEditGoalConstraintsFlyoutDlg>(t, paneOutput, 14028);
         ASSERT_TRUE(pane);
         EXPECT_EQ(pane->checks.size(), 2u) << "the lower and the upper limit";
       }},
      {btnReserved22, "nothing", {}, nothing},
      {btnVariationDiscrete, "already discrete: only its editor", selectParameter(0),
       switchesTo(vtDiscrete)},
      {btnVariationMinMaxN, "to min-max with count", selectParameter(0), switchesTo(vtMinMaxN)},
      {btnVariationMinMaxStep, "to min-max with step", selectParameter(0),
       switchesTo(vtMinMaxStep)},
      {btnVariationStepOut, "to step out", selectParameter(0), switchesTo(vtStepOut)},
      {btnVariationMinMax, "to min-max", selectParameter(0), switchesTo(vtMinMax)},
      {btnCreateScenarioProjects, "a project of the selected row",
       [](P& t) { t.panel.table.selectedRows = {4}; },
       [](P& t) { EXPECT_EQ(t.document->Projects().size(), 1u); }},
      {btnSaveAllResults, "the held session saves the compared results",
       [](P& t) { ASSERT_TRUE(t.study->GetCompareSession()); },
       [](P& t) {
         // The preparation asks for the compare session first, because the command works on a
         // session the study already holds.
         const auto calls = t.CompareCalls();
         EXPECT_NE(std::find(calls.begin(), calls.end(), "Session.SaveAllResultsToFolder(0)"), calls.end());
       }},
      {btnCombineParameters, "both discrete parameters in one group",
       [](P& t) {
         t.panel.selectedParameters = {0, 1};
       },
       [](P& t) {
         // Two parameters become three entries: the group itself and its two members, which stay
         // in the definition marked as sub-parameters. The loop counts both kinds, so it does not
         // depend on where the group is placed.
         ASSERT_EQ(t.definition().GetParameterCount(), 3);
         int groups = 0, members = 0;
         for (int i = 0; i < 3; ++i) {
           if (boost::dynamic_pointer_cast<CComplexParameter>(t.definition().GetParameter(i))) ++groups;
           if (t.definition().GetParameter(i)->IsSubParam) ++members;
         }
         EXPECT_EQ(groups, 1);
         EXPECT_EQ(members, 2);
         EXPECT_TRUE(t.study->parametersChanged);
       }},
      {btnSeparateParameters, "the group dissolved again",
       [](P& t) {
         // The command is prepared by pressing another one: the two parameters are combined, then
         // the selection is moved to the group, found by its class because its index is not
         // assumed. Separating it brings the three entries back to two.
         t.panel.selectedParameters = {0, 1};
         t.study->OnButton(btnCombineParameters);
         ASSERT_EQ(t.definition().GetParameterCount(), 3);
         // The group's own row.
         for (int i = 0; i < 3; ++i)
           if (boost::dynamic_pointer_cast<CComplexParameter>(t.definition().GetParameter(i)))
             t.panel.selectedParameters = {i};
       },
       [](P& t) {
         ASSERT_EQ(t.definition().GetParameterCount(), 2);
         EXPECT_FALSE(t.definition().GetParameter(0)->IsSubParam);
         EXPECT_FALSE(t.definition().GetParameter(1)->IsSubParam);
       }},
      {btnSortValues, "nothing", {}, nothing},
      {btnEditGoalBounds, "bounds editor of the goal", [](P& t) { t.panel.output.selectedGoals = {0}; },
       [](P& t) { OpensFlyout<CEditOptimizationParameterBoundsFlyoutDlg>(t, paneOutput, 41707); }},
      {btnHideNonOptimal,
       "a design has no Pareto rows: kept",
       {},
       [](P& t) {
         // The switch is a static member, shared by all studies of the process and not reset by
         // this test. The view's own filter stays off, because hiding rows makes sense only where
         // there are Pareto rows.
         EXPECT_TRUE(CParametricStudyDlg::s_hideNonOptimal);
         EXPECT_FALSE(t.panel.table.hideNonOptimal);
       }},
      {btnAddCompareFeatures,
       "every feature compared already: told so",
       {},
       [](P& t) {
         EXPECT_TRUE(t.Shown(kNothingToAdd));
         EXPECT_TRUE(t.study->GetCompareSession());
       }},
      {btnAddCellSummary,
       "flyout over the three cell counts",
       {},
       [](P& t) {
         const ControlPane* pane = OpensFlyout<CAddSummaryFlyoutDlg>(t, paneOutput, 14010);
         ASSERT_TRUE(pane && pane->features);
         // A group without features of its own is itself one thing to offer and counts as one.
         // Three groups with no features, for example, add up to 3, just as one group of three
         // features does.
         std::size_t offered = 0;
         for (const auto& group : pane->features->groups)
           offered += std::max<std::size_t>(group.features.size(), 1);
         EXPECT_EQ(offered, 3u);
       }},
      {btnSaveTaskFile, "task file of the study",
       [](P& t) { t.files->answers.push_back(platform::WidePath(t.Dir() / "task.xml")); },
       [](P& t) {
         pugi::xml_document xml;
         ASSERT_TRUE(xml.load_file((t.Dir() / "task.xml").c_str()));
         const auto project = xml.child("Project");
         EXPECT_STREQ(project.attribute("version").value(), "2");
         EXPECT_EQ(project.child("ProjectInputParameters").select_nodes("ProjectInputParameter").size(), 2u);
         EXPECT_EQ(project.child("ProjectOutputParameters").select_nodes("ProjectOutputParameter").size(), 2u);
         // The chooser was opened with a suggested file in the study's folder under the document,
         // while the answer sends the result elsewhere. This checks the suggestion; the file read
         // above is the one at the chosen place.
         EXPECT_EQ(t.files->requests.at(0).file, platform::WidePath(t.Dir() / "doc/heatsink/study/task.xml"));
       }},
      {btnAddCriteriaGoal, "goals of the criteria tab offered", {}, offered(paneCriteria)},
      {btnRemoveCriteriaGoal, "the target goal cleared",
       [](P& t) {
         // A target goal has to be there before it can be cleared. The assertion makes sure the
         // preparation took effect, otherwise the check afterwards would pass without the command
         // doing anything.
         t.study->SetCriterionGoal({t.definition().GetGoal(0)});
         ASSERT_TRUE(t.definition().GetTargetGoal());
       },
       [](P& t) {
         EXPECT_FALSE(t.definition().GetTargetGoal());
         EXPECT_TRUE(t.study->goalsChanged);
       }},
      {btnEditCriteriaTarget, "goal optimisation only", {}, nothing},
      {btnEditCriteriaConstraints, "goal optimisation only", {}, nothing},
      {btnResponseSurfaceViewer, "surfaces fitted and the viewer started",
       [](P& t) {
         // The surfaces are fitted to solved rows, so the run comes first. The launcher then
         // replaces the start of the viewer program: it keeps the arguments in the fixture and
         // answers true, as if the viewer had started.
         t.SolveAll();
         t.study->Runner().SetViewerLauncher([&t](const std::vector<std::string>& argv) {
           t.viewerArgs = argv;
           return true;
         });
       },
       [](P& t) {
         EXPECT_TRUE(fs::exists(t.Dir() / "doc/heatsink/study/surface.dat"));
         // The product's own viewer, in the bin folder the product names.
         const auto bin = platform::core::GetProductDependentFunctionsInterface()->BinFolder();
         EXPECT_EQ(t.viewerArgs,
                   (std::vector<std::string>{platform::ToUtf8(bin) + "/Plenaro", "3D",
                                             (t.Dir() / "doc/heatsink/study/surface.dat").string()}));
         // The design has two goals, so there is one error record for each of two fits, and the
         // kept objective likewise has two weights.
         EXPECT_EQ(t.study->Runner().RsmErrors().size(), 2u);
         for (const auto& error : t.table().GetResponseSurface().errors)
           EXPECT_TRUE(error) << "every fit made";
         ASSERT_TRUE(t.study->GetObjectiveRecord()) << "the objective the fit used is kept";
         EXPECT_EQ(t.study->GetObjectiveRecord()->weights.size(), 2u);
       }},
      {btnOpenCalibrationMeasurement,
       "the measurement chooser opens",
       {},
       [](P& t) {
         // No answer is queued for this command; the check stops at the one open chooser it asked
         // for.
         ASSERT_EQ(t.files->requests.size(), 1u);
         EXPECT_FALSE(t.files->requests[0].save);
       }},
      {btnAddCadVariables, "the model's variables offered", {}, offered(paneInput)},
      {btnVariationConst, "to constant", selectParameter(0), switchesTo(vtConst)},
      {btnMarkCalibrationParameter, "no calibrated quantity: no mark", selectParameter(0),
       [](P& t) {
         // With nothing to calibrate against, the mark must stay off on the selected parameter and
         // must not land on the other one either.
         EXPECT_EQ(t.definition().GetParameter(0)->Mark, 0);
         EXPECT_EQ(t.definition().GetParameter(1)->Mark, 0);
       }},
      {btnVariationVANTORMinMax, "to the engine's range", selectParameter(0),
       switchesTo(vtVANTORMinMax)},
  };
}

// The surface command of a design says why it shows nothing: the viewer that does not start,
// and a design without parameters, each with its own text as an error.
TEST_F(PanelCommands, TheSurfaceCommandSaysWhenTheViewerCannotStartOrTheDesignHasNoParameters) {
  SolveAll();
  // Every text by its id, so that a message is known by the id it was shown with.
  SetModuleStringSource([](int id) { return CZNQString(L"#" + std::to_wstring(id)); });
  struct Restore {
    // The string source serves the whole module. A destructor puts it back on every way out of the
    // test, including the early return of a failed ASSERT, so later tests do not read numbered
    // texts.
    ~Restore() { SetModuleStringSource({}); }
  } restore;
  study->Runner().SetViewerLauncher([](const std::vector<std::string>&) { return false; });
  panel.messages.clear();
  study->OnButton(btnResponseSurfaceViewer);
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, L"#6476");
  EXPECT_EQ(panel.messages[0].options, 16);

  while (table().GetParameterCount() > 0) table().RemoveParameter(0);
  panel.messages.clear();
  std::wstring why;
  // Called directly instead of through the button, because the reason is handed back only here.
  // The two texts differ in purpose: the user sees the message with its own id, the caller gets a
  // plain reason.
  EXPECT_FALSE(study->Runner().ShowResponseSurface(why));
  ASSERT_EQ(panel.messages.size(), 1u);
  EXPECT_EQ(panel.messages[0].text, L"#46022");
  EXPECT_EQ(panel.messages[0].options, 16);
  EXPECT_EQ(why, L"the study has no parameters");
}

// A separate class keeps the parameter away from the plain tests of PanelCommands, which run once
// each. The parameter is an index into CommandRows, not a button number.
class PanelCommandRow : public PanelCommands, public ::testing::WithParamInterface<int> {};

TEST_P(PanelCommandRow, DoesWhatTheCommandSays) {
  // The list is built once and reused by the instances that run in this process. This works
  // because its entries hold no fixture; each instance passes itself in.
  static const std::vector<CommandRow> rows = CommandRows();
  const CommandRow& row = rows.at(static_cast<std::size_t>(GetParam()));
  SCOPED_TRACE(std::string("command ") + std::to_string(row.button) + ": " + row.what);
  if (row.before) {
    // A failed preparation ends the test here, before the command is pressed on a study that is
    // not in the state its check expects.
    ASSERT_NO_FATAL_FAILURE(row.before(*this));
  }
  // The preparation may itself run the study, press other buttons or open choosers. Clearing after
  // it and before the press makes the checks see the command's own messages and requests.
  panel.messages.clear();
  files->requests.clear();
  study->OnButton(row.button);
  row.after(*this);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, PanelCommandRow, ::testing::Range(0, 48),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const auto index = static_cast<std::size_t>(info.param);
                           // Tests are named after the button's number and not the index, so a
                           // name stays the same when entries are reordered. Googletest needs
                           // unique names, so a button may appear once only.
                           return "Button" + std::to_string(CommandRows().at(index).button);
                         });

TEST_F(PanelCommands, AWorkbookThatCannotBeWrittenWarnsTheUser) {
  std::vector<platform::MessageBoxRequest> boxes;
  // Setting a sink returns the one before it, which the destructor puts back. The object is
  // declared after boxes and so destroyed first; the lambda that refers to boxes is gone before
  // the list is.
  struct Sink {
    platform::MessageBoxSink previous;
    ~Sink() { platform::SetMessageBoxSink(previous); }
  } sink{platform::SetMessageBoxSink([&](const platform::MessageBoxRequest& r) {
    boxes.push_back(r);
    return IDOK;
  })};
  // The parent folder does not exist, so the workbook cannot be created. The command must not
  // create the folder to get around this, which the check after the press confirms.
  files->answers.push_back(platform::WidePath(Dir() / "no-such-folder" / "table.xlsx"));
  study->OnButton(btnExportScenarioTable);
  EXPECT_FALSE(fs::exists(Dir() / "no-such-folder"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ControllerText(kWorkbookNotWritten).str());
  EXPECT_EQ(boxes[0].caption, platform::core::GetProductDependentFunctionsInterface()->ProductName());
  EXPECT_EQ(boxes[0].style, MB_ICONWARNING);
  // Written, nothing is said.
  boxes.clear();
  files->answers.push_back(platform::WidePath(Dir() / "table.xlsx"));
  study->OnButton(btnExportScenarioTable);
  EXPECT_TRUE(ZipHolds(Dir() / "table.xlsx", "xl/workbook.xml"));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PanelCommands, OpeningARowsResultsHandsItsFilesToTheComparerAndReadsItsSummary) {
  ASSERT_TRUE(study->GetCompareSession());
  // The index lies beyond the nine rows. The session was obtained just before, so this answer is
  // due to the missing row and not to a missing comparison.
  EXPECT_EQ(study->OpenScenarioResults(99, nullptr), study_result::kNoCompareOrScenario);
  // A row that was never calculated has no project: nothing to open, and nothing changes.
  std::size_t before = CompareCalls().size();
  EXPECT_EQ(study->OpenScenarioResults(0, nullptr), study_result::kDone);
  EXPECT_FALSE(table().GetScenario(0)->projectFiles);
  EXPECT_EQ(CompareCalls().size(), before);

  // The third row keeps its project once solved.
  table().GetScenario(2)->runOptions.SaveProject = true;
  ASSERT_NO_FATAL_FAILURE(SolveAll());
  // Summary value 0 names a figure the results hold, and value 1 one they lack. Together they show
  // that a missing figure does not keep the others from being read.
  table().AddSummaryItem(CResultSummaryItem::Create(L"Iterations", L"Solver", L"iterations"));
  table().AddSummaryItem(CResultSummaryItem::Create(L"Unknown", L"Solver", L"no such figure"));
  const ScenarioPtr scenario = table().GetScenario(2);
  const auto project = CStudyRunner::ProjectOf(*scenario);
  ASSERT_TRUE(project);
  const std::wstring folder = project->GetPathObject()->GetFolder();
  // The link to the files is dropped after the folder has been noted, so the link found later,
  // with the same folder, must have been set by OpenScenarioResults.
  scenario->projectFiles.reset();
  auto postprocessor = core->GetPostprocessor();
  const std::shared_ptr<platform::core::IZNQResults> results = postprocessor->OpenResults(folder);
  ASSERT_TRUE(results);
  // What the results hold, read by hand.
  auto summary = postprocessor->GetObject(38);
  summary->Clear();
  summary->AddItem(L"iterations");
  std::wstring iterations;
  ASSERT_TRUE(results->CreateExporter(*summary)->GetValue(L"iterations", iterations));

  int notices = 0;
  // Opening results raises the study's run-starting signal although no run starts, so listeners
  // can be counted here. The scoped connection ends with the test, before the counter it refers
  // to.
  const boost::signals2::scoped_connection counting = study->ConnectRunStarting([&] { ++notices; });
  before = CompareCalls().size();
  ASSERT_EQ(study->OpenScenarioResults(2, &results), study_result::kDone);
  ASSERT_TRUE(scenario->projectFiles);
  EXPECT_EQ(scenario->projectFiles->folder, folder);
  auto calls = CompareCalls();
  // Entries from before the call are dropped, so that the order checked below is the order within
  // this one call.
  calls.erase(calls.begin(), calls.begin() + static_cast<long>(before));
  const auto update = std::find(calls.begin(), calls.end(), "Session.UpdateScenario(2,false,true)");
  ASSERT_NE(update, calls.end());
  // The search ends at the update and returns that same position when nothing is found. A result
  // other than update therefore means that the project list was set earlier than the row was
  // updated.
  EXPECT_NE(std::find(calls.begin(), update, "Session.SetProjectList(7,0)"), update) << "the files first";
  EXPECT_NE(std::find(update, calls.end(), "Session.Save(0)"), calls.end());
  ASSERT_EQ(scenario->SummaryCount(), 2u);
  EXPECT_EQ(scenario->GetSummaryValue(0)->state, 1);
  EXPECT_EQ(scenario->GetSummaryValue(0)->value, CZNQString(iterations));
  EXPECT_EQ(scenario->GetSummaryValue(1)->state, 0) << "a figure the results lack stays unread";
  EXPECT_EQ(notices, 1);

  // An empty results object: the files are still handed over, no value is read.
  scenario->GetSummaryValue(0)->state = 0;
  // A null shared pointer passed by address differs from the null pointer argument used above: the
  // caller has a results variable, but there is nothing in it. The value's state was put back to
  // 0, so an unwanted read would show.
  const std::shared_ptr<platform::core::IZNQResults> none;
  EXPECT_EQ(study->OpenScenarioResults(2, &none), study_result::kDone);
  EXPECT_EQ(scenario->GetSummaryValue(0)->state, 0);
  EXPECT_EQ(notices, 1);
}

TEST_F(PanelCommands, TwoConfigurationsCompareSideBySideInAWorkbook) {
  std::wstring why;
  // The comparison needs solved rows. It refuses both unsolved ones and must not leave a file
  // behind.
  EXPECT_FALSE(study->CompareConfigurationsWorkbook(0, 8, Dir() / "early.xlsx", why));  // nothing solved yet
  EXPECT_FALSE(fs::exists(Dir() / "early.xlsx"));
  ASSERT_NO_FATAL_FAILURE(SolveAll());
  // Counted after the run, since solving makes projects as well. The comparison of two rows may
  // then add exactly two to this number.
  const std::size_t projects = document->Projects().size();  // the rows' own solver projects
  const fs::path out = Dir() / "compare.xlsx";
  ASSERT_TRUE(study->CompareConfigurationsWorkbook(0, 8, out, why)) << platform::ToUtf8(why);
  // Each row became a project of its own configuration, and the comparer was given the rows.
  EXPECT_EQ(document->Projects().size(), projects + 2);
  const auto calls = CompareCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Session.SetProjectList(7,0)"), calls.end());

  pugi::xml_document sheet;
  // A missing entry arrives as an empty string, which pugixml does not accept as a document, so
  // this assertion also covers an absent sheet.
  ASSERT_TRUE(sheet.load_string(ZipEntry(out, "xl/worksheets/sheet1.xml").c_str()));
  // Texts are shared strings: a text cell's value is its index in the strings part.
  pugi::xml_document strings;
  ASSERT_TRUE(strings.load_string(ZipEntry(out, "xl/sharedStrings.xml").c_str()));
  std::vector<std::string> texts;
  for (auto si : strings.child("sst").children("si")) texts.push_back(si.child("t").text().get());
  // Cell texts by their reference, such as B2, with shared strings already resolved. Looking up a
  // cell the sheet does not have gives an empty string, and std::stod then throws and fails the
  // test.
  std::map<std::string, std::string> cells;
  for (auto c : sheet.select_nodes("//c")) {
    const auto node = c.node();
    const std::string value = node.child("v").text().get();
    if (std::string(node.attribute("t").value()) == "s") {
      const std::size_t index = std::stoul(value);
      ASSERT_LT(index, texts.size());
      cells[node.attribute("r").value()] = texts[index];
    } else {
      cells[node.attribute("r").value()] = value;
    }
  }
  const auto name = [&](int row) {
    return platform::ToUtf8(std::static_pointer_cast<platform::core::IZNQConfiguration>(
                                table().GetScenario(row)->configuration)->GetName());
  };
  // The header joins the configuration's name with the row number as the user counts, from one:
  // index 0 becomes row 1 and index 8 becomes row 9.
  EXPECT_EQ(cells["B1"], name(0) + " (row 1)");
  EXPECT_EQ(cells["C1"], name(8) + " (row 9)");
  EXPECT_NE(name(0), name(8));
  // Heat power 5 against 15, fin height 0.015 against 0.025, then the goals with their differences.
  EXPECT_DOUBLE_EQ(std::stod(cells["B2"]), 5);
  EXPECT_DOUBLE_EQ(std::stod(cells["C2"]), 15);
  EXPECT_DOUBLE_EQ(std::stod(cells["D2"]), 10);
  // The difference of 0.025 and 0.015 is not exact in binary floating point, so this cell is
  // compared with a tolerance, whereas 15 - 5 is exact.
  EXPECT_NEAR(std::stod(cells["D3"]), 0.01, 1e-12);
  for (int g = 0; g < table().GetGoalCount(); ++g) {
    // Row 1 is the header and rows 2 and 3 are the two parameters, so goal 0 stands in row 4 and
    // goal 1 in row 5.
    const std::string row = std::to_string(4 + g);
    double a = table().GetScenario(0)->GetGoalValue(g)->value;
    double b = table().GetScenario(8)->GetGoalValue(g)->value;
    // The conversion changes its argument in place, so it is done on copies and the table's stored
    // values stay as they are. The expected difference is taken between the converted values, as
    // in the sheet.
    table().GetGoal(g)->ToDisplayUnits(a);  // as the user sees them
    table().GetGoal(g)->ToDisplayUnits(b);
    EXPECT_DOUBLE_EQ(std::stod(cells["B" + row]), a);
    EXPECT_DOUBLE_EQ(std::stod(cells["D" + row]), b - a);
  }
  // Compared again, the rows keep their projects.
  ASSERT_TRUE(study->CompareConfigurationsWorkbook(8, 0, Dir() / "again.xlsx", why));
  // The two rows are the same, only in the other order, so no further project may appear: the
  // total is still two above the count after the run.
  EXPECT_EQ(document->Projects().size(), projects + 2);
}

TEST_F(PanelCommands, TheHostsCompareCommandCalculatesTheStudyThreeTimes) {
  const std::size_t before = CompareCalls().size();
  ASSERT_EQ(study->RunCommand(L"parametric_study_compare", platform::WidePath(Dir() / "r.txt").c_str(), 0), 0);
  for (int r = 0; r < table().GetScenarioCount(); ++r) EXPECT_EQ(table().GetScenario(r)->status, kSolved) << r;
  EXPECT_FALSE(fs::exists(Dir() / "r.txt"));  // no report
  auto calls = CompareCalls();
  calls.erase(calls.begin(), calls.begin() + static_cast<long>(before));
  // The flag goes off once before the first run and on again before each of the two others:
  // each run prepares the comparison (a fresh session over the project) after its flag.
  std::vector<std::string> flagsAndRuns;
  // The log is reduced to two kinds of call, the flag and the save, and direct repeats are folded
  // into one. Two saves in a row count once, while a save after another flag counts again, so the
  // list shows the order of the three rounds.
  for (const auto& c : calls)
    if (c.rfind("Session.SetCompareFlag", 0) == 0 || c == "Session.Save(0)") {
      if (flagsAndRuns.empty() || flagsAndRuns.back() != c) flagsAndRuns.push_back(c);
    }
  EXPECT_EQ(flagsAndRuns,
            (std::vector<std::string>{"Session.SetCompareFlag(false)", "Session.Save(0)", "Session.SetCompareFlag(true)",
                                      "Session.Save(0)", "Session.SetCompareFlag(true)", "Session.Save(0)"}));
  // Every feature of the session is walked once, by its kind.
  const auto walk = std::find(calls.begin(), calls.end(), "Session.GetAllFeatures()");
  ASSERT_NE(walk, calls.end());
  // The features are walked before the first save, which puts the walk ahead of the first run.
  EXPECT_LT(std::distance(calls.begin(), walk),
            std::distance(calls.begin(), std::find(calls.begin(), calls.end(), "Session.Save(0)")));
  // No surface plot in the stand-in's comparer: every feature left out.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Feature.SetIncluded(goal-plot,false)"), calls.end());
  // With the command finished, the core must hold no calculation that one of the three runs left
  // open.
  EXPECT_EQ(core->LiveCalculations(), 0u);
}

// The loaded study's "Globals": each case edits the design's file and loads it again.
TEST_F(PanelCommands, TheGlobalsOfALoadedStudyFollowTheirRules) {
  std::ifstream in(Dir() / "doe-3x3.qjps");
  const std::string base((std::istreambuf_iterator<char>(in)), {});
  // This text is searched for in the design's file, so it has to match it character by character,
  // line breaks included.
  const std::string thisComputer =
      "<Computer index=\"0\">\n<CPUs value=\"8\"/>\n<CPUsLimit value=\"8\"/>\n<Memory value=\"24\"/>\n"
      "<Name value=\"This computer\"/>\n<Port value=\"30951\"/>\n<RunMode value=\"0\"/>\n</Computer>\n";
  // Describes a second computer with index 1, placed behind the existing one. The cases vary its
  // cores, its limit and its run mode.
  auto computer = [](const char* name, int cpus, int limit, int runMode) {
    return "<Computer index=\"1\">\n<CPUs value=\"" + std::to_string(cpus) + "\"/>\n<CPUsLimit value=\"" +
           std::to_string(limit) + "\"/>\n<Memory value=\"16\"/>\n<Name value=\"" + name +
           "\"/>\n<Port value=\"30951\"/>\n<RunMode value=\"" + std::to_string(runMode) + "\"/>\n</Computer>\n";
  };
  const std::string optionsWithoutPareto =
      "<StudyOptions index=\"0\">\n<MaxIterations value=\"20\"/>\n<OptimizationMethod value=\"1\"/>\n</StudyOptions>\n";
  struct Case {
    const char* what;
    // Applied in order, each to the first occurrence only. An edit can also insert: it searches
    // for a piece of text and replaces it by new text followed by the same piece.
    std::vector<std::pair<std::string, std::string>> edits;  // replace first by second
    std::function<void(PanelCommands&)> check;
  };
  const std::vector<Case> cases = {
      {"study mode out of range reads as what-if", {{"<StudyMode value=\"3\"/>", "<StudyMode value=\"9\"/>"}},
       [](PanelCommands& t) { EXPECT_EQ(t.study->GetStudyMode(), modeWhatIf); }},
      {"negative study mode reads as what-if", {{"<StudyMode value=\"3\"/>", "<StudyMode value=\"-1\"/>"}},
       [](PanelCommands& t) { EXPECT_EQ(t.study->GetStudyMode(), modeWhatIf); }},
      {"a valid solver count is taken", {{"<MaxSolvers value=\"1\"/>", "<MaxSolvers value=\"3\"/>"}},
       [](PanelCommands& t) {
         const int limit = t.study->GetHostSolverLimit();  // 0: the host sets none
         // The count from the file is still bounded by the host. With a host limit of 2 the
         // expected value is min(3, 2) = 2, and with no limit it is 3.
         EXPECT_EQ(t.study->GetMaxSolvers(), limit > 0 ? std::min(3, limit) : 3);
       }},
      {"no solvers at all is refused", {{"<MaxSolvers value=\"1\"/>", "<MaxSolvers value=\"0\"/>"}},
       // Refused, the count is absent and the study runs one solver at a time.
       [](PanelCommands& t) { EXPECT_EQ(t.study->GetMaxSolvers(), 1); }},
      {"a computer limited beyond its cores is left out", {{thisComputer, thisComputer + computer("far", 4, 5, 0)}},
       [](PanelCommands& t) {
         znq_shared_array<VaristadComputer> computers;
         t.study->GetComputerPool().GetComputers(computers);
         // The limit of 5 is more than the 4 cores given, so this computer must not reach the
         // pool.
         for (const auto& c : computers) EXPECT_NE(c.name, CZNQString(L"far"));
       }},
      {"run mode 100 is kept as run mode 0", {{thisComputer, thisComputer + computer("far", 4, 4, 100)}},
       [](PanelCommands& t) {
         znq_shared_array<VaristadComputer> computers;
         t.study->GetComputerPool().GetComputers(computers);
         // The loop alone would pass if the computer were missing from the pool. The flag makes
         // its absence a failure.
         bool found = false;
         for (const auto& c : computers)
           if (c.name == CZNQString(L"far")) {
             found = true;
             EXPECT_EQ(c.runMode, 0);
           }
         EXPECT_TRUE(found);
       }},
      {"study options without a Pareto count take 16",
       {{"<StudyMode value=\"3\"/>", "<StudyMode value=\"2\"/>"}, {"<ResponseSurface", optionsWithoutPareto + "<ResponseSurface"}},
       [](PanelCommands& t) {
         EXPECT_EQ(t.study->GetStudyMode(), modeExternalOptimizer);
         EXPECT_EQ(t.study->GetStudyOptions().MaxIterations, 20);
         EXPECT_EQ(t.study->GetStudyOptions().ParetoCount, 16);
       }},
      {"study options are not read in a what-if study",
       {{"<StudyMode value=\"3\"/>", "<StudyMode value=\"0\"/>"}, {"<ResponseSurface", optionsWithoutPareto + "<ResponseSurface"}},
       [](PanelCommands& t) {
         EXPECT_EQ(t.study->GetStudyMode(), modeWhatIf);
         // The options were reset before the load, so a value of 20 could only come from the file.
         // Its absence shows that the block was skipped in this mode.
         EXPECT_NE(t.study->GetStudyOptions().MaxIterations, 20);
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = base;
    for (const auto& [from, to] : c.edits) {
      const auto at = text.find(from);
      // A pattern that no longer matches the example file fails here, instead of letting the case
      // run on an unchanged study.
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    const fs::path file = Dir() / ("globals-" + std::to_string(n++) + ".qjps");
    std::ofstream(file) << text;
    // The same study object is loaded again for each case, so what an earlier case left is reset.
    // The solver count is set to 2, which differs from the file's 1 and the 3 of the first count
    // case, so that a value left untouched by the load can be noticed.
    study->GetStudyOptions() = StudyOptions();
    study->SetMaxSolvers(2);
    std::wstring why;
    ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(file), why)) << platform::ToUtf8(why);
    c.check(*this);
  }
}

// Rows stored with every status there is, loaded and run: the run ends and nothing stays in
// a running state.
TEST_F(PanelCommands, RowsOfEveryStatusLoadAndRun) {
  std::ifstream in(Dir() / "doe-3x3.qjps");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string unsolved = "<Status value=\"0\"/>";
  for (int status : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
    // Status k goes into the row of index k, because the search starts at that row's element. The
    // first row already has 0, so it is given 9 instead, a number outside the list. A row that is
    // not found yields npos, and the assertion after it fails.
    const auto at = text.find(unsolved, status == 0 ? 0 : text.find("<Scenario index=\"" + std::to_string(status) + "\">"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, unsolved.size(), "<Status value=\"" + std::to_string(status == 0 ? 9 : status) + "\"/>");
  }
  std::ofstream(Dir() / "statuses.qjps") << text;
  std::wstring why;
  ASSERT_TRUE(study->LoadStudyFile(platform::WidePath(Dir() / "statuses.qjps"), why)) << platform::ToUtf8(why);
  ASSERT_EQ(table().GetScenarioCount(), 9);
  for (int r = 0; r < 9; ++r) {
    SCOPED_TRACE(r);
    // A stored running state has no solver process behind it in this session. A row that loaded as
    // active would wait for an end that does not come.
    EXPECT_FALSE(table().GetScenario(r)->IsActive());  // no row loads as running or stopping
  }
  study->OnButton(btnRun);
  ASSERT_TRUE(Pump([&] { return !study->IsRunning(); }));
  for (int r = 0; r < 9; ++r) {
    SCOPED_TRACE(r);
    const auto s = table().GetScenario(r);
    EXPECT_FALSE(s->IsActive());
    if (r == 2) {
      EXPECT_EQ(s->status, kSolved);
    }
  }
  std::vector<int> statuses;
  // Gathered into one list so that a failure prints the statuses of all nine rows together.
  for (int r = 0; r < 9; ++r) statuses.push_back(table().GetScenario(r)->status);
  // Rows read as not calculated, running, stopping or stopped are solved (the stopped one
  // continues); the solved row stays; failed rows keep their status until they are reset.
  EXPECT_EQ(statuses, (std::vector<int>{kFailed, kSolved, kSolved, kSolved, kSolved, kFailedCode0, kFailedMesh,
                                        kFailedRefused, kFailedStart}));
  EXPECT_EQ(study->Runner().RunningSolverProcesses(), 0);
}

TEST_F(PanelCommands, ADesignOfExperimentsGetsItsNewRowsFromTheOptimiser) {
  study->SetExperimentCount(5);
  ASSERT_TRUE(study->GenerateExperiments())
      << (panel.messages.empty() ? "" : platform::ToUtf8(panel.messages[0].text));
  // The five rows asked for are added behind the nine of the design, so they have the indices 9 to
  // 13.
  ASSERT_EQ(table().GetScenarioCount(), 14);
  EXPECT_TRUE(study->scenariosEdited);
  // The new rows lie inside the parameters' ranges and are calculated like the others.
  for (int r = 9; r < 14; ++r) {
    const double power = controller_test::ValueOf(table().GetScenario(r), 0);
    const double height = controller_test::ValueOf(table().GetScenario(r), 1);
    // The bounds are the lowest and highest values of the loaded design, 5 to 15 and 0.015 to
    // 0.025. The small margins allow for rounding at the ends of the range.
    EXPECT_GE(power, 5 - 1e-9);
    EXPECT_LE(power, 15 + 1e-9);
    EXPECT_GE(height, 0.015 - 1e-12);
    EXPECT_LE(height, 0.025 + 1e-12);
  }
  ASSERT_NO_FATAL_FAILURE(SolveAll());
  EXPECT_EQ(table().GetScenario(13)->status, kSolved);
}

TEST_F(PanelCommands, EveryRowsProjectIsToldItsScenarioAndTheDomainGoesWhenAskedFor) {
  ASSERT_NO_FATAL_FAILURE(SolveAll());
  // The projects the core made for the rows (beside its scratch copy), each told a scenario
  // identity of its own.
  std::set<std::wstring> told;
  for (const auto& [name, project] : document->Projects())
    if (!project->ScenarioIdentity().empty()) told.insert(project->ScenarioIdentity());
  EXPECT_EQ(told.size(), static_cast<std::size_t>(table().GetScenarioCount()));
  auto& domain = study->GetHostDataContext().computationDomain;
  // The host's data is given a domain by reference, so both files are written from the same
  // non-empty values and the last argument alone decides whether the domain appears.
  domain = znq_shared_array<double>({-0.1, 0.1, -0.2, 0.2, 0.0, 0.3});
  const fs::path with = Dir() / "with.txt", without = Dir() / "without.txt";
  ASSERT_TRUE(study->Runner().WriteScenarioParameterFile(with, table().GetScenario(0), nullptr, true));
  ASSERT_TRUE(study->Runner().WriteScenarioParameterFile(without, table().GetScenario(0), nullptr, false));
  std::ifstream a(with), b(without);
  const std::string withText((std::istreambuf_iterator<char>(a)), {}), withoutText((std::istreambuf_iterator<char>(b)), {});
  EXPECT_NE(withText.find("ComputationDomain"), std::string::npos);
  EXPECT_EQ(withoutText.find("ComputationDomain"), std::string::npos);
}

// Only the table is examined, so no fixture is used and no study is opened. The lambdas are
// created but not called.
TEST(PanelCommandTable, HoldsEveryCommandOnce) {
  std::set<int> buttons;
  for (const auto& row : CommandRows()) {
    EXPECT_TRUE(buttons.insert(row.button).second) << row.button;
  }
  // The numbers are distinct, and there are as many as there are values from 0 to the last button,
  // so together the two checks show that no command was left out.
  EXPECT_EQ(buttons.size(), static_cast<std::size_t>(kLastVaristadButton + 1));
}

}  // namespace
