// The compare session seen from the controller, through the stand-in core's comparer and the
// calls it records: a load restores the comparison stored in the study folder (or hands the
// loaded rows over when it cannot), a rebuild hands over the new rows, the panel's folder
// command stores the comparison, and the controller's end makes the comparer forget the study
// before the host goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "controller_fixture.h"
#include "platform/base/text.h"
#include "platform/core/comparer.h"
#include "platform/host/grid_data.h"
#include "study/controller/flyouts/study_flyouts.h"
#include "study/model/material_parameter.h"
#include "standin_host.h"
#include "standin/comparer.h"

using namespace controller_test;
namespace fs = std::filesystem;

namespace {

/// A project the study handed to the comparer, as the comparer recorded it.
struct HandedProject {
  std::string identity, label, fld, cpt;
};

class CompareSessionTest : public StandinDocumentTest {
 protected:
  void SetUp() override {
    StandinDocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenHeatsink(standin::SolverMode::kSpawn, dir));
    host = fs::path(document->HostProject()->GetPathObject()->GetFolder());
    comparer = std::dynamic_pointer_cast<standin::StandinComparer>(document->HostProject()->GetPanelData());
    ASSERT_TRUE(comparer);
  }
  /// A controller on the stand-in host; its panel built the session from the host project's
  /// comparer. A what-if study of two rows, the first solved in its folder.
  CParametricStudyDlg* Open() {
    app->document = document;
    view.emplace();  // a fresh panel for each study
    EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    study->SetUI(&*view);
    auto s = WithSolvedFirstRow(*study, host);
    s->projectFiles->file1 = L"r_00040.fld";
    s->projectFiles->file2 = L"r_00040.cpt";
    EXPECT_TRUE(study->GetCompareSession());
    return study;
  }
  void Close() {
    if (auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get())) study->ReleaseUI();
    container->kept.reset();
  }
  std::vector<std::string> Calls() const { return comparer->log()->calls(); }
  /// The calls from index `from` on.
  std::vector<std::string> Since(std::size_t from) const {
    const auto calls = Calls();
    return std::vector<std::string>(calls.begin() + static_cast<long>(std::min(from, calls.size())),
                                    calls.end());
  }
  static bool Holds(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  static bool HoldsStart(const std::vector<std::string>& calls, const std::string& start) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.rfind(start, 0) == 0; });
  }
  /// The projects handed over in the calls from `from` on, in order.
  std::vector<HandedProject> Projects(std::size_t from) const {
    std::vector<HandedProject> out;
    const std::string lead = "Group.AddProject(";
    for (const auto& call : Since(from)) {
      if (call.rfind(lead, 0) != 0) continue;
      std::vector<std::string> fields;
      std::string field;
      for (char c : call.substr(lead.size(), call.size() - lead.size() - 1)) {
        if (c == ',') {
          fields.push_back(field);
          field.clear();
        } else {
          field += c;
        }
      }
      fields.push_back(field);
      if (fields.size() >= 4) out.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return out;
  }
  /// The comparer's own feature of a kind (the first).
  std::shared_ptr<znq_compare::IZNQCompareFeature> Feature(CParametricStudyDlg& study, int kind) {
    const auto features = study.GetCompareSession()->GetFeatures(kind);
    return features.empty() ? nullptr : features[0]->GetComparerFeature();
  }

  fs::path host;
  std::shared_ptr<standin::StandinComparer> comparer;
  boost::shared_ptr<StandinApp> app = boost::make_shared<StandinApp>();
  boost::shared_ptr<KeepingContainer> container = boost::make_shared<KeepingContainer>();
  std::optional<CHeadlessStudyView> view;
};

std::string Folder(const fs::path& p) { return fs::canonical(p).string(); }

}  // namespace

TEST_F(CompareSessionTest, ALoadRestoresTheStoredComparisonOrHandsTheLoadedRowsOver) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "a comparison stored in the study folder" : "none stored");
    CParametricStudyDlg* study = Open();
    // The goal plot is compared; the results export too, though the project no longer has it.
    const auto plot = Feature(*study, 12), exported = Feature(*study, 16);
    ASSERT_TRUE(plot && exported);
    plot->SetIncluded(true);
    exported->SetIncluded(true);
    exported->SetMissing(true);
    znq_shared_array<char> bytes;
    ASSERT_EQ(study->SaveSettings(bytes), 0);
    view->output.features.clear();
    fs::create_directories(host / "Study 1");
    if (stored)
      std::ofstream(host / "Study 1" / "compare_session.json") << "[]";
    else
      fs::remove(host / "Study 1" / "compare_session.json");
    const std::size_t from = Calls().size();
    ASSERT_EQ(study->LoadSettings(bytes), 0);
    // Restored or not, the session gets the folder, the load and then the loaded rows.
    const auto calls = Since(from);
    const auto folder =
        std::find(calls.begin(), calls.end(), "Session.SetFolder(" + Folder(host / "Study 1") + ")");
    ASSERT_NE(folder, calls.end());
    const auto load = std::find(folder, calls.end(), "Session.Load(0,true,0)");
    ASSERT_NE(load, calls.end());
    EXPECT_NE(std::find(load, calls.end(), "Session.SetProjectList(7,0)"), calls.end());
    const auto projects = Projects(from);
    ASSERT_GE(projects.size(), 2u);
    const std::vector<HandedProject> last(projects.end() - 2, projects.end());
    EXPECT_EQ(last[0].label, "Scenario 1");
    EXPECT_EQ(last[0].fld, "r_00040.fld");
    EXPECT_EQ(last[0].cpt, "r_00040.cpt");
    EXPECT_EQ(last[1].fld, "unknown.fld");
    EXPECT_EQ(last[0].identity, platform::ToUtf8(study->GetScenarioTable().GetScenario(0)->GetId().str()));
    EXPECT_EQ(comparer->GoalNames(), std::vector<std::wstring>{L"Tmax"});
    // Only a restored comparison brings its feature rows: the included ones, goals aside,
    // the missing one unavailable.
    if (stored) {
      ASSERT_EQ(view->output.features.size(), 2u);
      EXPECT_EQ(view->output.features[0].name.str(), plot->GetDisplayName());
      EXPECT_TRUE(view->output.features[0].available);
      EXPECT_EQ(view->output.features[1].name.str(), exported->GetDisplayName());
      EXPECT_FALSE(view->output.features[1].available);
    } else {
      EXPECT_TRUE(view->output.features.empty());
    }
    exported->SetMissing(false);
    Close();
  }
}

// The comparison is restored from the study folder as the study finds it (made when missing,
// one level below the project folder); a name that leads outside the project, no name, or a
// characterization restore nothing.
TEST_F(CompareSessionTest, NoRestoreWithoutAFolderInsideTheProjectOrInCharacterizationStudies) {
  CParametricStudyDlg* study = Open();
  struct Case {
    std::wstring folderName;
    VaristadMode mode;
    bool loadAsked;
    bool handedOver;
  };
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  fs::remove_all(host / "Absent");
  for (const Case& c : {Case{L"", modeWhatIf, false, false}, Case{L"../outside", modeWhatIf, false, true},
                        Case{outside.wstring(), modeWhatIf, false, true}, Case{L"Absent", modeWhatIf, true, true},
                        Case{L"Study 1", modeCharacterization, false, false}}) {
    SCOPED_TRACE(platform::ToUtf8(c.folderName));
    study->studyFolderName = CZNQString(c.folderName);
    if (c.mode == modeCharacterization) {
      view->policy.AnswerAll(-1, mbrYes);
      study->SetStudyMode(modeCharacterization);
      ASSERT_EQ(study->GetStudyMode(), modeCharacterization);
    }
    znq_shared_array<char> bytes;
    ASSERT_EQ(study->SaveSettings(bytes), 0);
    const std::size_t from = Calls().size();
    ASSERT_EQ(study->LoadSettings(bytes), 0);
    const auto calls = Since(from);
    EXPECT_EQ(HoldsStart(calls, "Session.Load("), c.loadAsked);
    if (c.loadAsked) {
      EXPECT_TRUE(fs::is_directory(host / c.folderName)) << "the study folder is made for the restore";
      EXPECT_TRUE(Holds(calls, "Session.SetFolder(" + Folder(host / c.folderName) + ")"));
    }
    if (c.mode == modeCharacterization) continue;
    EXPECT_EQ(Holds(calls, "Session.SetProjectList(7,0)"), c.handedOver);
    if (!c.handedOver) {
      // Only the goals feature follows the goals the load brought back.
      std::vector<std::string> others;
      std::copy_if(calls.begin(), calls.end(), std::back_inserter(others), [](const std::string& call) {
        return call != "Session.GetFeatures(13)" && call.rfind("Feature.SetIncluded(goals,", 0) != 0;
      });
      EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
    }
  }
  Close();
}

TEST_F(CompareSessionTest, RebuildHandsNewRowsOverAndTheFolderCommandStoresTheComparison) {
  CParametricStudyDlg* study = Open();
  std::size_t from = Calls().size();
  study->GetStudyDefinition().GetParameter(0)->SetVariation(
      boost::make_shared<CVariationDiscrete>(znq_shared_array<double>{1, 2, 3}));
  study->RebuildScenarioTable(1, 1);
  EXPECT_TRUE(Holds(Since(from), "Session.SetProjectList(7,0)"));
  const auto projects = Projects(from);
  ASSERT_EQ(projects.size(), 3u);
  EXPECT_EQ(comparer->GoalNames(), std::vector<std::wstring>{L"Tmax"});
  // The parameters by scenario go along, under the projects' labels, numbers as numbers.
  const auto grid = comparer->ParameterGrid();
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->GetRowCount(), 4u);
  const auto header = grid->GetRow(0);
  ASSERT_TRUE(header && header->GetCellCount() > 0);
  EXPECT_EQ(header->GetCell(0)->GetText(), study->GetStudyDefinition().GetParameter(0)->GetDisplayName().str());
  for (std::size_t r = 0; r < 3; ++r) {
    const auto row = grid->GetRow(r + 1);
    EXPECT_EQ(platform::ToUtf8(row->GetCaption()), projects[r].label);
    ASSERT_EQ(row->GetCellCount(), header->GetCellCount());
    EXPECT_EQ(row->GetCell(0)->GetNumber(), std::optional<double>(static_cast<double>(r + 1)));
  }

  fs::remove_all(host / "Study 1");
  from = Calls().size();
  bool busy = true;
  study->QueryCommand5502(busy);
  EXPECT_FALSE(busy);
  EXPECT_TRUE(fs::is_directory(host / "Study 1"));  // made for the comparison
  const auto calls = Since(from);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(
      std::vector<std::string>(calls.end() - 2, calls.end()),
      (std::vector<std::string>{"Session.SetFolder(" + Folder(host / "Study 1") + ")", "Session.Save(0)"}));
  EXPECT_TRUE(fs::exists(host / "Study 1" / "compare_session.json")) << "the comparison is stored";
  Close();
}

TEST_F(CompareSessionTest, TheComparerForgetsTheStudyBeforeTheHostIsReleased) {
  CParametricStudyDlg* study = Open();
  const boost::weak_ptr<IZNQCompareSession> session = study->GetCompareSession();
  std::vector<std::string> steps;
  study->lifecycleTrace = [&](const char* step) {
    steps.push_back(step);
    if (std::string(step) == "host") steps.push_back("calls " + std::to_string(Calls().size()));
  };
  const std::size_t before = Calls().size();
  Close();
  const auto calls = Calls();
  ASSERT_GE(calls.size(), before + 1);
  EXPECT_EQ(calls[before], "Session.Forget(null)");
  const auto host = std::find(steps.begin(), steps.end(), "host");
  ASSERT_NE(host, steps.end());
  EXPECT_EQ(*(host + 1), "calls " + std::to_string(before + 1));
  EXPECT_TRUE(session.expired());  // the controller let go of it
}

TEST_F(CompareSessionTest, TheHostProjectsComparerMakesTheSessionOnce) {
  CParametricStudyDlg* study = Open();
  ASSERT_TRUE(study->GetCompareSession());
  EXPECT_EQ(study->GetCompareSession(), study->GetCompareSession());  // made once
  const auto calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Comparer.CreateSession(fresh)"), 1);
  EXPECT_TRUE(Holds(calls, "Session.SetProjectList(7,0)"));
  Close();
}

TEST_F(CompareSessionTest, ARowsCompletionMakesTheComparerForgetWhatItKnewOfThatRow) {
  CParametricStudyDlg* study = Open();
  const auto row = study->GetScenarioTable().GetScenario(0);
  ASSERT_TRUE(row);
  const std::wstring identity = row->GetId(false).str();
  ASSERT_FALSE(identity.empty());
  for (const int status : {static_cast<int>(kFailed), static_cast<int>(kStopped)}) {
    const std::size_t from = Calls().size();
    study->Runner().SetScenarioStatus(0, status);
    EXPECT_EQ(Since(from), (std::vector<std::string>{"Session.Forget(" + platform::ToUtf8(identity) + ")"}))
        << status;
  }
  Close();
}

namespace {

/// The compare panel of a view: records what the controller calls on it, in order.
class RecordingCompareFrame : public IZNQParametricStudyCompareDefinition, public IZNQParametricStudyCompareTab {
 public:
  long SetDefinition(const ComparePSDefinition& definition) override {
    calls.push_back("SetDefinition");
    tree = definition;
    return 0;
  }
  void Refresh() override { calls.push_back("Refresh"); }
  void ScheduleUpdate() override { calls.push_back("ScheduleUpdate"); }
  void Compare() override { calls.push_back("Compare"); }
  IZNQParametricStudyCompareDefinition* GetFrame() override { return this; }
  std::vector<std::string> calls;
  ComparePSDefinition tree;
};

/// A windowless view with an embedded compare panel.
class ViewWithCompare : public CHeadlessStudyView {
 public:
  IZNQParametricStudyCompareTab* GetCompareTabs() override { return &compare; }
  RecordingCompareFrame compare;
};

}  // namespace

// Each scenario's entry of every feature takes the row's label, state 1 and the parameter
// values as its description; the view's compare panel gets the compare-projects tree, then a
// refresh and a delayed update.
TEST_F(CompareSessionTest, TheContentGivesEachEntryItsRowAndTheViewItsTreeAndRefresh) {
  app->document = document;
  ASSERT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
  auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
  ASSERT_TRUE(study);
  ViewWithCompare panel;
  study->SetUI(&panel);
  auto s = WithSolvedFirstRow(*study, host);
  // B takes one value: both rows share it.
  study->GetStudyDefinition().AddParameter(Discrete(L"B", {10}));
  study->RebuildScenarioTable(1, 0);
  ASSERT_TRUE(study->GetCompareSession());
  study->OnUnitsChanged();  // the product's units converter gives the units texts
  ASSERT_TRUE(study->GetUnitsConverter());
  CScenarioTable& table = study->GetScenarioTable();
  ASSERT_EQ(table.GetScenarioCount(), 2);
  const std::wstring id0 = table.GetScenario(0)->GetId().str(), id1 = table.GetScenario(1)->GetId().str();

  struct Case {
    int paretoRow;  // the row made a Pareto point, -1 none
    std::string label0, label1;
  };
  const Case cases[] = {{-1, "Scenario 1", "Scenario 2"}, {1, "Scenario 1", "Pareto point 2"},
                        {0, "Pareto point 1", "Scenario 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label0 + " / " + c.label1);
    for (int r = 0; r < 2; ++r) table.GetScenario(r)->paretoPoint = r == c.paretoRow ? 0 : -1;
    panel.compare.calls.clear();
    const std::size_t from = Calls().size();
    study->UpdateCompareContent();
    const auto calls = Since(from);
    const auto projects = Projects(from);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].label, c.label0);
    EXPECT_EQ(projects[1].label, c.label1);
    // Each feature's entry of a row: caption, state, description, in that order.
    const std::string a = platform::ToUtf8(study->GetStudyDefinition().GetParameter(0)->GetDisplayName().str());
    const std::string b = platform::ToUtf8(study->GetStudyDefinition().GetParameter(1)->GetDisplayName().str());
    for (const auto& [id, label, value] :
         {std::tuple{platform::ToUtf8(id0), c.label0, "1"}, std::tuple{platform::ToUtf8(id1), c.label1, "2"}}) {
      const auto caption = std::find(calls.begin(), calls.end(), "Item.SetCaption(" + id + "," + label + ")");
      ASSERT_NE(caption, calls.end()) << id;
      ASSERT_LT(caption + 2, calls.end());
      EXPECT_EQ(*(caption + 1), "Item.SetState(" + id + ",1)");
      // One line per parameter: its name, " = ", the value's text, a blank and the units.
      EXPECT_EQ(*(caption + 2), "Item.SetDescription(" + id + "," + a + " = " + value + ".0000 m\n" + b +
                                    " = 10.0000 m)");
    }
    EXPECT_EQ(panel.compare.calls, (std::vector<std::string>{"SetDefinition", "Refresh", "ScheduleUpdate"}));
  }

  // The tree: each parameter once, its values in order of first appearance, each with the
  // scenarios that have it in row order.
  const ComparePSDefinition& tree = panel.compare.tree;
  ASSERT_EQ(tree.size(), 2u);
  for (std::size_t p = 0; p < 2; ++p) {
    const auto parameter = study->GetStudyDefinition().GetParameter(static_cast<int>(p));
    EXPECT_EQ(tree[p].row, -1);
    EXPECT_EQ(tree[p].name, parameter->Name.str());
    EXPECT_EQ(tree[p].displayName, parameter->GetNameWithUnits().str());
  }
  ASSERT_EQ(tree[0].values.size(), 2u);
  EXPECT_EQ(tree[0].values[0].scenarios, std::vector<std::wstring>{id0});
  EXPECT_EQ(tree[0].values[1].scenarios, std::vector<std::wstring>{id1});
  ASSERT_EQ(tree[1].values.size(), 1u);
  EXPECT_EQ(tree[1].values[0].scenarios, (std::vector<std::wstring>{id0, id1}));
  for (const auto& parameter : tree)
    for (const auto& value : parameter.values) {
      EXPECT_EQ(value.row, -1);
      EXPECT_TRUE(value.selected);
    }
  EXPECT_EQ(tree[0].values[0].text, table.GetScenario(0)->GetParameterValue(0)->GetText(false).str());

  // A design of experiments labels its rows as experiments.
  panel.policy.AnswerAll(-1, mbrYes);
  study->SetStudyMode(modeDesignOfExperiments);
  ASSERT_EQ(study->GetStudyMode(), modeDesignOfExperiments);
  table.AddScenario(table.NewScenario());
  table.AddScenario(table.NewScenario());
  ASSERT_GT(table.GetScenarioCount(), 0);
  std::size_t from = Calls().size();
  study->UpdateCompareContent();
  const auto experiments = Projects(from);
  ASSERT_EQ(static_cast<int>(experiments.size()), table.GetScenarioCount());
  for (std::size_t r = 0; r < experiments.size(); ++r)
    EXPECT_EQ(experiments[r].label, "Experiment " + std::to_string(r + 1));

  // Without a compare panel the view gets nothing and nothing fails.
  study->ReleaseUI();
  panel.compare.calls.clear();
  study->UpdateCompareContent();
  EXPECT_TRUE(panel.compare.calls.empty());
  Close();
}

// The content's project list: a new list on the session's project set, the host document's
// path, one group named by the host configuration with a project per row, and the list handed
// to the session as kind 7; the goal names go to the goals feature.
TEST_F(CompareSessionTest, TheContentListsTheRowsInOneGroupOfTheHostConfigurationAsKindSeven) {
  CParametricStudyDlg* study = Open();
  const auto& table = study->GetScenarioTable();
  ASSERT_EQ(table.GetScenarioCount(), 2);
  const std::string first = platform::ToUtf8(table.GetScenario(0)->GetId().str());
  const std::string second = platform::ToUtf8(table.GetScenario(1)->GetId().str());
  const std::string path = platform::ToUtf8(document->GetPath());
  const std::string configuration = platform::ToUtf8(document->HostProject()->GetConfiguration()->GetName());
  ASSERT_FALSE(configuration.empty());
  const std::size_t from = Calls().size();
  study->UpdateCompareContent();
  const auto calls = Since(from);
  const auto start = std::find(calls.begin(), calls.end(), "Comparer.CreateProjectList()");
  ASSERT_NE(start, calls.end());
  const auto end = std::find(start, calls.end(), "Session.SetProjectList(7,0)");
  ASSERT_NE(end, calls.end());
  EXPECT_EQ(std::vector<std::string>(start, end + 1),
            (std::vector<std::string>{"Comparer.CreateProjectList()", "Session.GetProjectSet()",
                                      "List.SetProjectSet(set)", "List.SetModelPath(" + path + ")",
                                      "List.AddGroup(" + configuration + ")",
                                      "Group.AddProject(" + first + ",Scenario 1,r_00040.fld,r_00040.cpt,,)",
                                      "Group.AddProject(" + second + ",Scenario 2,unknown.fld,unknown.cpt,,)",
                                      "Session.SetProjectList(7,0)"}));
  EXPECT_FALSE(Holds(calls, "List.SetPreviousProjectSet(set)")) << "the content hands no previous set";
  const auto goals = std::find(end, calls.end(), "Session.GetFeatures(13)");
  ASSERT_NE(goals, calls.end());
  EXPECT_TRUE(HoldsStart(std::vector<std::string>(goals, calls.end()), "GoalPlot.SetGoalNames("));
  Close();
}

// The validation reports an included feature the host project no longer has, found through a
// fresh session by the feature's identity: marked missing once, its row kept as unavailable. A
// refresh takes the fresh session's project set over and clears every mark, and the feature
// is available again once the project has it again.
TEST_F(CompareSessionTest, AFeatureTheProjectNoLongerHasIsReportedMissingUntilARefreshFindsItAgain) {
  CParametricStudyDlg* study = Open();
  const auto all = comparer->ProjectFeatures();
  std::vector<standin::StandinComparer::FeatureSpec> without;
  for (const auto& f : all)
    if (f.identity != L"goal-plot") without.push_back(f);
  comparer->SetProjectFeatures(without);
  const auto row = [this](const std::wstring& name) -> std::optional<bool> {
    for (const auto& f : view->output.features)
      if (f.name == CZNQString(name)) return f.available;
    return std::nullopt;
  };

  core->AddAllowedRoot(study->HostDataFolder());  // where the host writes its data files
  std::size_t from = Calls().size();
  CZNQString report;
  EXPECT_EQ(study->Validate(report, false), 3);
  auto calls = Since(from);
  EXPECT_TRUE(Holds(calls, "Comparer.CreateFreshSession()"));
  EXPECT_TRUE(Holds(calls, "Fresh.FindFeature(goal-plot)"));
  EXPECT_TRUE(Holds(calls, "Fresh.FindFeature(results-export)"));
  EXPECT_FALSE(Holds(calls, "Fresh.FindFeature(goals)")) << "the goals feature is no part of the walk";
  EXPECT_TRUE(Holds(calls, "Feature.SetMissing(goal-plot,true)"));
  EXPECT_FALSE(Holds(calls, "Feature.SetMissing(results-export,true)"));
  const std::wstring text = report.str();
  EXPECT_NE(text.find(L"\n - Goal Plot 1"), std::wstring::npos) << platform::ToUtf8(text);
  EXPECT_EQ(text.find(L"Goal Plot 1"), text.rfind(L"Goal Plot 1")) << "named once";
  EXPECT_EQ(row(L"Goal Plot 1"), std::optional<bool>(false));
  EXPECT_EQ(row(L"Export Results 1"), std::optional<bool>(true));

  comparer->SetProjectFeatures(all);
  from = Calls().size();
  study->PrepareCompareForRun();
  calls = Since(from);
  const auto fresh = std::find(calls.begin(), calls.end(), "Comparer.CreateFreshSession()");
  ASSERT_NE(fresh, calls.end());
  ASSERT_GE(calls.end() - fresh, 8);
  EXPECT_EQ(std::vector<std::string>(fresh, fresh + 7),
            (std::vector<std::string>{"Comparer.CreateFreshSession()", "Fresh.GetProjectSet()",
                                      "Session.GetProjectSet()", "Comparer.CreateProjectList()",
                                      "List.SetProjectSet(set)", "List.SetPreviousProjectSet(set)",
                                      "Session.SetProjectList(7,0)"}));
  EXPECT_EQ(fresh[7].rfind("Session.ApplyChanges(", 0), 0u) << fresh[7];
  EXPECT_EQ(fresh[7].substr(fresh[7].size() - 7), ",fresh)") << "with the fresh session";
  const auto cleared = std::find(fresh, calls.end(), "Feature.SetMissing(goal-plot,false)");
  ASSERT_NE(cleared, calls.end());
  EXPECT_NE(std::find(cleared, calls.end(), "Feature.SetMissing(results-export,false)"), calls.end());
  EXPECT_EQ(row(L"Goal Plot 1"), std::optional<bool>(true));

  report = CZNQString();
  study->Validate(report, false);
  EXPECT_EQ(report.str().find(L"Goal Plot 1"), std::wstring::npos);
  Close();
}

namespace {

/// A grid of the product controls that writes every call made on it, its rows and its cells
/// to a log ("Grid.NewRow(caption)", "Cell.SetText(text)", ...) and keeps the data in the
/// library's own grid, which the comparer reads.
class RecordingGrid : public znq_controls::IZNQGridData {
 public:
  class Cell : public znq_controls::IZNQGridCell {
   public:
    Cell(std::shared_ptr<znq_controls::IZNQGridCell> inner, std::vector<std::string>& log)
        : inner(std::move(inner)), log(log) {}
    void SetText(const std::wstring& text) override {
      log.push_back("Cell.SetText(" + platform::ToUtf8(text) + ")");
      inner->SetText(text);
    }
    void SetNumber(double number) override {
      log.push_back("Cell.SetNumber(" + std::to_string(number) + ")");
      inner->SetNumber(number);
    }
    void SetUnitsKind(int kind) override {
      log.push_back("Cell.SetUnitsKind(" + std::to_string(kind) + ")");
      inner->SetUnitsKind(kind);
    }
    void SetColor(const std::uint32_t* color) override {
      log.push_back("Cell.SetColor(" + (color ? std::to_string(*color) : std::string("null")) + ")");
      inner->SetColor(color);
    }
    void SetNumeric(int numeric) override {
      log.push_back("Cell.SetNumeric(" + std::to_string(numeric) + ")");
      inner->SetNumeric(numeric);
    }
    std::wstring GetText() const override { return inner->GetText(); }
    std::optional<double> GetNumber() const override { return inner->GetNumber(); }
    int GetUnitsKind() const override { return inner->GetUnitsKind(); }
    std::optional<std::uint32_t> GetColor() const override { return inner->GetColor(); }
    int GetNumeric() const override { return inner->GetNumeric(); }
    std::shared_ptr<znq_controls::IZNQGridCell> inner;
    std::vector<std::string>& log;
  };
  class Row : public znq_controls::IZNQGridRow {
   public:
    Row(std::shared_ptr<znq_controls::IZNQGridRow> inner, std::vector<std::string>& log)
        : inner(std::move(inner)), log(log) {}
    void AddCell(const std::shared_ptr<znq_controls::IZNQGridCell>& cell) override {
      log.push_back("Row.AddCell(" + platform::ToUtf8(inner->GetCaption()) + ")");
      const auto recorded = std::dynamic_pointer_cast<Cell>(cell);
      inner->AddCell(recorded ? recorded->inner : cell);
    }
    std::wstring GetCaption() const override { return inner->GetCaption(); }
    std::size_t GetCellCount() const override { return inner->GetCellCount(); }
    std::shared_ptr<const znq_controls::IZNQGridCell> GetCell(std::size_t index) const override {
      return inner->GetCell(index);
    }
    std::shared_ptr<znq_controls::IZNQGridRow> inner;
    std::vector<std::string>& log;
  };

  RecordingGrid(const std::wstring& name, std::vector<std::string>& log)
      : m_inner(znq_controls::CreatePlainGridData(name)), m_log(log) {}
  std::shared_ptr<znq_controls::IZNQGridCell> NewCell() override {
    m_log.push_back("Grid.NewCell()");
    return std::make_shared<Cell>(m_inner->NewCell(), m_log);
  }
  std::shared_ptr<znq_controls::IZNQGridRow> NewRow(const std::wstring& caption) override {
    m_log.push_back("Grid.NewRow(" + platform::ToUtf8(caption) + ")");
    return std::make_shared<Row>(m_inner->NewRow(caption), m_log);
  }
  void AddRow(const std::shared_ptr<znq_controls::IZNQGridRow>& row) override {
    const auto recorded = std::dynamic_pointer_cast<Row>(row);
    m_log.push_back("Grid.AddRow(" + platform::ToUtf8(row ? row->GetCaption() : L"null") + ")");
    m_inner->AddRow(recorded ? recorded->inner : row);
  }
  std::wstring GetName() const override { return m_inner->GetName(); }
  std::size_t GetRowCount() const override { return m_inner->GetRowCount(); }
  std::shared_ptr<const znq_controls::IZNQGridRow> GetRow(std::size_t index) const override {
    return m_inner->GetRow(index);
  }

 private:
  std::shared_ptr<znq_controls::IZNQGridData> m_inner;
  std::vector<std::string>& m_log;
};

/// Installs a grid factory for one test and puts the previous one back.
class GridFactoryScope {
 public:
  explicit GridFactoryScope(znq_controls::GridDataFactory factory)
      : m_previous(znq_controls::SetGridDataFactory(std::move(factory))) {}
  ~GridFactoryScope() { znq_controls::SetGridDataFactory(std::move(m_previous)); }
  GridFactoryScope(const GridFactoryScope&) = delete;
  GridFactoryScope& operator=(const GridFactoryScope&) = delete;

 private:
  znq_controls::GridDataFactory m_previous;
};

/// The grid's cell colour, red 222, green 239, blue 239, as its bytes from the lowest up.
constexpr std::array<unsigned, 4> kCellColourBytes{222, 239, 239, 0};

std::array<unsigned, 4> Bytes(std::uint32_t value) {
  return {value & 0xFFu, value >> 8 & 0xFFu, value >> 16 & 0xFFu, value >> 24 & 0xFFu};
}

}  // namespace

// A study of two numeric parameters (A with two values, B with one) and a material: the
// comparer's grid has a header row, then a row per scenario with a cell for each value the
// scenario has.
class CompareParameterGridTest : public CompareSessionTest {
 protected:
  CParametricStudyDlg* OpenWithMaterial() {
    CParametricStudyDlg* study = Open();
    auto database = boost::make_shared<CMaterialGroup>(L"", boost::weak_ptr<CMaterialGroup>(), 5);
    auto copper = boost::make_shared<CMaterial>(L"Copper", L"{CU}", database);
    database->AddMaterial(copper);
    CParameterDefinition def;
    def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-M}", L"Body");
    def.Name = L"Material";
    def.Type = 5;
    study->GetStudyDefinition().AddParameter(Discrete(L"B", {10}));
    study->GetStudyDefinition().AddParameter(CMaterialParameter::Create(def, copper, database));
    study->RebuildScenarioTable(1, 0);
    EXPECT_EQ(study->GetScenarioTable().GetScenarioCount(), 2);
    EXPECT_EQ(study->GetScenarioTable().GetParameterCount(), 3);
    return study;
  }
};

TEST_F(CompareParameterGridTest, AHeaderRowThenARowPerScenarioWithACellPerValue) {
  CParametricStudyDlg* study = OpenWithMaterial();
  // The second scenario has no value of B: its row has no cell for it.
  study->GetScenarioTable().GetScenario(1)->parameterValues[1].reset();
  const std::size_t from = Calls().size();
  study->UpdateCompareContent();
  EXPECT_TRUE(Holds(Since(from), "Session.SetParameterGrid(grid)"));
  const auto grid = comparer->ParameterGrid();
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetName(), L"") << "made with an empty name";

  struct Cell {
    std::wstring text;
    std::optional<double> number;
    int unitsKind;
    int numeric;
  };
  struct Row {
    std::wstring caption;
    std::vector<Cell> cells;
  };
  const int length = znq_units::kind_length;
  const std::vector<Row> expected = {
      // Header: every parameter column by its display name; numeric ones with their units
      // kind and the numeric flag.
      {L"", {{L"A (Owner)", {}, length, 1}, {L"B (Owner)", {}, length, 1}, {L"Material (Body)", {}, 0, 0}}},
      // Numbers as numbers with their parameter's units kind, a material as its text.
      {L"Scenario 1", {{L"", 1.0, length, 0}, {L"", 10.0, length, 0}, {L"Copper", {}, 0, 0}}},
      {L"Scenario 2", {{L"", 2.0, length, 0}, {L"Copper", {}, 0, 0}}},
  };
  ASSERT_EQ(grid->GetRowCount(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const auto row = grid->GetRow(r);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetCaption(), expected[r].caption);
    ASSERT_EQ(row->GetCellCount(), expected[r].cells.size());
    for (std::size_t c = 0; c < expected[r].cells.size(); ++c) {
      SCOPED_TRACE("cell " + std::to_string(c));
      const auto cell = row->GetCell(c);
      const Cell& want = expected[r].cells[c];
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->GetText(), want.text);
      EXPECT_EQ(cell->GetNumber(), want.number);
      EXPECT_EQ(cell->GetUnitsKind(), want.unitsKind);
      EXPECT_EQ(cell->GetNumeric(), want.numeric);
      ASSERT_TRUE(cell->GetColor());
      EXPECT_EQ(Bytes(*cell->GetColor()), kCellColourBytes);
    }
  }
  Close();
}

// The grid is filled in the content's order: the header row added before its cells, each cell
// coloured after its text and before its units kind; a scenario row added before its cells,
// each coloured first, then its number and units kind or its text. Without a grid the content
// hands none and gives the feature entries nothing.
TEST_F(CompareParameterGridTest, TheGridIsFilledInOrderAndWithoutOneNothingIsHandedOver) {
  CParametricStudyDlg* study = OpenWithMaterial();
  std::vector<std::string> log;
  {
    GridFactoryScope scope(
        [&log](const std::wstring& name) { return std::make_shared<RecordingGrid>(name, log); });
    study->UpdateCompareContent();
  }
  const std::string colour = "Cell.SetColor(" + std::to_string(222u | 239u << 8 | 239u << 16) + ")";
  const std::string length = std::to_string(znq_units::kind_length);
  std::vector<std::string> expected;
  const auto add = [&expected](std::initializer_list<std::string> calls) {
    expected.insert(expected.end(), calls);
  };
  add({"Grid.NewRow()", "Grid.AddRow()"});
  for (const std::string name : {"A (Owner)", "B (Owner)"})
    add({"Grid.NewCell()", "Cell.SetText(" + name + ")", colour, "Cell.SetUnitsKind(" + length + ")",
         "Cell.SetNumeric(1)", "Row.AddCell()"});
  add({"Grid.NewCell()", "Cell.SetText(Material (Body))", colour, "Row.AddCell()"});
  for (const auto& [label, a] : {std::pair<std::string, double>{"Scenario 1", 1.0}, {"Scenario 2", 2.0}}) {
    const std::string added = "Row.AddCell(" + label + ")";
    add({"Grid.NewRow(" + label + ")", "Grid.AddRow(" + label + ")"});
    add({"Grid.NewCell()", colour, "Cell.SetNumber(" + std::to_string(a) + ")",
         "Cell.SetUnitsKind(" + length + ")", added});
    add({"Grid.NewCell()", colour, "Cell.SetNumber(" + std::to_string(10.0) + ")",
         "Cell.SetUnitsKind(" + length + ")", added});
    add({"Grid.NewCell()", colour, "Cell.SetText(Copper)", added});
  }
  EXPECT_EQ(log, expected);

  const auto before = comparer->ParameterGrid();
  GridFactoryScope none([](const std::wstring&) { return std::shared_ptr<znq_controls::IZNQGridData>(); });
  const std::size_t from = Calls().size();
  study->UpdateCompareContent();
  const auto calls = Since(from);
  EXPECT_FALSE(HoldsStart(calls, "Session.SetParameterGrid(")) << "no grid handed over";
  EXPECT_FALSE(HoldsStart(calls, "Item.SetDescription(")) << "the entries are given while the grid is filled";
  EXPECT_TRUE(Holds(calls, "Session.SetProjectList(7,0)")) << "the rest of the content still goes";
  EXPECT_TRUE(HoldsStart(calls, "GoalPlot.SetGoalNames("));
  EXPECT_EQ(comparer->ParameterGrid(), before);
  Close();
}

namespace {

/// A study on the stand-in host with a compare panel, over a project with a scene, a cut plot,
/// the goals, a goal plot and a results export, every one of them compared at first.
class CompareFeaturesTest : public CompareSessionTest {
 protected:
  void TearDown() override {
    Close();  // before the panel goes
    CompareSessionTest::TearDown();
  }
  CParametricStudyDlg* OpenComparing() {
    comparer->SetProjectFeatures({{L"scene", 2, L"Scene 1"},
                                  {L"cut", 3, L"Cut Plot 1"},
                                  {L"goals", 13, L"Goals"},
                                  {L"goal-plot", 12, L"Goal Plot 1"},
                                  {L"results-export", 16, L"Export Results 1"}});
    app->document = document;
    panel.emplace();  // a fresh panel for each study
    EXPECT_EQ(ZNQ_UI::DisplayParametricStudyDlg(app, L"Fins", container), 0);
    auto* study = dynamic_cast<CParametricStudyDlg*>(container->kept.get());
    study->SetUI(&*panel);
    WithSolvedFirstRow(*study, host);
    const auto session = study->GetCompareSession();
    EXPECT_TRUE(session);
    // The comparer keeps one session per project: an earlier study's choice is undone.
    if (session)
      for (const auto& feature : session->GetAllFeatures()) feature->SetIncluded(true);
    return study;
  }
  int Compares() const {
    return static_cast<int>(std::count(panel->compare.calls.begin(), panel->compare.calls.end(), "Compare"));
  }
  /// Every feature of the study's session by display name: whether it is compared.
  std::map<std::wstring, bool> Included(CParametricStudyDlg& study) {
    std::map<std::wstring, bool> out;
    for (const auto& feature : study.GetCompareSession()->GetAllFeatures())
      out[feature->GetDisplayName()] = feature->IsIncluded();
    return out;
  }
  static std::vector<std::wstring> RowNames(const CHeadlessGoalList& list) {
    std::vector<std::wstring> names;
    for (const auto& row : list.features) names.push_back(row.name.str());
    return names;
  }

  std::optional<ViewWithCompare> panel;
};

}  // namespace

// The goals feature is compared exactly while the study has a goal, and the panel compares
// again only when that changed it and a panel is attached.
TEST_F(CompareFeaturesTest, TheGoalsFeatureIsComparedExactlyWhileTheStudyHasAGoal) {
  CParametricStudyDlg* study = OpenComparing();
  auto& definition = study->GetStudyDefinition();
  ASSERT_EQ(definition.GetGoalCount(), 1);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool included;
    int compares;
  };
  const Step steps[] = {
      {"the last goal removed", [&] { definition.RemoveGoal(0); }, false, 1},
      {"a first goal added", [&] { definition.AddGoal(Goal(L"Tmin")); }, true, 1},
      {"a second goal added", [&] { definition.AddGoal(Goal(L"Tavg")); }, true, 0},
      {"one of two removed", [&] { definition.RemoveGoal(1); }, true, 0},
      {"the last removed again", [&] { definition.RemoveGoal(0); }, false, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    panel->compare.calls.clear();
    step.act();
    EXPECT_EQ(Included(*study)[L"Goals"], step.included);
    EXPECT_EQ(Compares(), step.compares);
  }
  // Without a panel the comparer's state follows all the same; nothing compares.
  for (const auto& feature : study->GetCompareSession()->GetFeatures(13)) feature->SetIncluded(true);
  study->ReleaseUI();
  panel->compare.calls.clear();
  study->UpdateGoalsFeature();
  EXPECT_FALSE(Included(*study)[L"Goals"]);
  EXPECT_EQ(Compares(), 0);
}

// The session listens to the table and the study: a row edited (when it holds a scenario),
// added, inserted or removed hands the rows over again; a row redrawn does not; an output added
// or removed sets the goals feature.
TEST_F(CompareFeaturesTest, TheTablesRowChangesHandTheRowsOverAndTheOutputsSetTheGoalsFeature) {
  CParametricStudyDlg* study = OpenComparing();
  CScenarioTable& table = study->GetScenarioTable();
  auto& definition = study->GetStudyDefinition();
  ASSERT_EQ(table.GetScenarioCount(), 2);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool handedOver;
    const char* goalsIncluded;  // the goals feature's call, none when null
  };
  const Case cases[] = {
      {"a row edited", [&] { table.NotifyScenarioEdited(0); }, true, nullptr},
      {"an edit of a row that does not exist", [&] { table.NotifyScenarioEdited(7); }, false, nullptr},
      {"a row added", [&] { table.AddScenario(table.NewScenario()); }, true, nullptr},
      {"a row inserted", [&] { table.InsertScenario(0, table.NewScenario()); }, true, nullptr},
      {"a row removed", [&] { table.RemoveScenario(table.GetScenarioCount() - 1, false); }, true, nullptr},
      {"a row redrawn", [&] { table.UpdateScenarioRow(0); }, false, nullptr},
      {"an output removed", [&] { definition.RemoveGoal(0); }, false, "Feature.SetIncluded(goals,false)"},
      {"an output added", [&] { definition.AddGoal(Goal(L"Tmin")); }, false, "Feature.SetIncluded(goals,true)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t from = Calls().size();
    c.act();
    const auto calls = Since(from);
    EXPECT_EQ(Holds(calls, "Session.SetProjectList(7,0)"), c.handedOver);
    EXPECT_EQ(HoldsStart(calls, "Feature.SetIncluded(goals,"), c.goalsIncluded != nullptr);
    if (c.goalsIncluded) {
      EXPECT_TRUE(Holds(calls, c.goalsIncluded));
    }
  }
}

// The output tab's remove command takes the features of the selected rows out of the
// comparison and their rows out of the list; the last compared feature that stays (in kind
// order) is selected, none when none stays; the panel compares once.
TEST_F(CompareFeaturesTest, RemovingSelectedFeatureRowsSelectsTheLastFeatureThatStays) {
  CParametricStudyDlg* study = OpenComparing();
  struct Case {
    std::set<std::wstring> selected;
    std::vector<std::wstring> rowsLeft;
    std::set<std::wstring> selectedAfter;
  };
  const Case cases[] = {
      {{L"Goal Plot 1", L"Export Results 1"}, {L"Scene 1", L"Cut Plot 1"}, {L"Cut Plot 1"}},
      {{L"Scene 1"}, {L"Cut Plot 1", L"Goal Plot 1", L"Export Results 1"}, {L"Export Results 1"}},
      {{L"Scene 1", L"Cut Plot 1", L"Goal Plot 1", L"Export Results 1"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(*c.selected.begin()) + " and " + std::to_string(c.selected.size() - 1) + " more");
    for (const auto& feature : study->GetCompareSession()->GetAllFeatures()) feature->SetIncluded(true);
    study->UpdateCompareFeatureRows();
    ASSERT_EQ(RowNames(panel->output),
              (std::vector<std::wstring>{L"Scene 1", L"Cut Plot 1", L"Goal Plot 1", L"Export Results 1"}));
    panel->output.selectedGoals.clear();  // the goal rows stay
    panel->output.selectedFeatures = c.selected;
    panel->compare.calls.clear();
    panel->journal.calls.clear();
    panel->journal.recording = true;
    study->OnButton(btnRemoveOutputRows);
    panel->journal.recording = false;
    EXPECT_EQ(RowNames(panel->output), c.rowsLeft);
    EXPECT_EQ(panel->output.selectedFeatures, c.selectedAfter);
    auto included = Included(*study);
    for (const wchar_t* name : {L"Scene 1", L"Cut Plot 1", L"Goal Plot 1", L"Export Results 1"})
      EXPECT_EQ(included[name], c.selected.count(name) == 0) << platform::ToUtf8(std::wstring(name));
    EXPECT_TRUE(included[L"Goals"]) << "the goals feature is not one of the rows";
    EXPECT_EQ(Compares(), 1);
    // The rows go before the one that stays is selected.
    const auto& calls = panel->journal.calls;
    const auto removed = std::find_if(calls.begin(), calls.end(),
                                      [](const std::string& call) { return call.rfind("output.RemoveProjectGoals", 0) == 0; });
    ASSERT_NE(removed, calls.end());
    const bool selects = std::any_of(removed, calls.end(), [](const std::string& call) {
      return call.rfind("output.SelectProjectGoals", 0) == 0;
    });
    EXPECT_EQ(selects, !c.selectedAfter.empty());
  }
}

// A change of the study mode takes every feature out of the comparison and every feature row
// out of the output tab. Without a panel the comparer's state changes all the same.
TEST_F(CompareFeaturesTest, AModeChangeTakesEveryFeatureOutOfTheComparison) {
  for (const VaristadMode mode : {modeDesignOfExperiments, modeCharacterization}) {
    SCOPED_TRACE(static_cast<int>(mode));
    CParametricStudyDlg* study = OpenComparing();
    study->UpdateCompareFeatureRows();
    ASSERT_EQ(panel->output.features.size(), 4u);
    panel->policy.AnswerAll(-1, mbrYes);
    study->SetStudyMode(mode);
    ASSERT_EQ(study->GetStudyMode(), mode);
    EXPECT_EQ(panel->output.features.size(), 0u);
    for (const auto& [name, included] : Included(*study)) {
      if (name != L"Goals") {
        EXPECT_FALSE(included) << platform::ToUtf8(name);
      }
    }
    Close();
  }
  CParametricStudyDlg* study = OpenComparing();
  study->UpdateCompareFeatureRows();
  study->ReleaseUI();
  panel->compare.calls.clear();
  study->RemoveAllCompareFeatures();
  for (const auto& [name, included] : Included(*study))
    EXPECT_EQ(included, name == L"Goals") << platform::ToUtf8(name) << ": only the goals feature stays, with the goal";
  EXPECT_EQ(panel->output.features.size(), 4u) << "no panel, no rows touched";
  EXPECT_EQ(Compares(), 0);
}

// The add-feature command first brings a session it already has up to date with the host
// project (a fresh session's changes applied, the missing marks cleared), and only then looks
// for features left out: none, and the user is told; some, and the flyout opens.
TEST_F(CompareFeaturesTest, AddingFeaturesRefreshesTheSessionItAlreadyHas) {
  CParametricStudyDlg* study = OpenComparing();
  for (const bool leaveOneOut : {false, true}) {
    SCOPED_TRACE(leaveOneOut ? "the goal plot left out" : "every feature compared");
    Feature(*study, 12)->SetIncluded(!leaveOneOut);
    Feature(*study, 3)->SetMissing(true);
    const std::size_t from = Calls().size();
    study->OnButton(btnAddCompareFeatures);
    const auto calls = Since(from);
    const auto fresh = std::find(calls.begin(), calls.end(), "Comparer.CreateFreshSession()");
    ASSERT_NE(fresh, calls.end());
    const auto applied = std::find_if(fresh, calls.end(), [](const std::string& c) {
      return c.rfind("Session.ApplyChanges(", 0) == 0;
    });
    ASSERT_NE(applied, calls.end());
    EXPECT_NE(std::find(applied, calls.end(), "Feature.SetMissing(cut,false)"), calls.end());
    EXPECT_FALSE(Feature(*study, 3)->IsMissing());
    EXPECT_EQ(dynamic_cast<CAddCompareFeatureFlyoutDlg*>(study->GetOpenFlyout()) != nullptr, leaveOneOut);
  }
}
