// The stand-in comparer: the project list the study builds, the session's features and their
// entries, the record of calls, and the export of one project's goal values.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "platform/base/text.h"
#include "platform/host/grid_data.h"
#include "standin/comparer.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

TEST(Comparer, ListSessionFeaturesEntriesAndTheRecordOfCalls) {
  Env env;
  const fs::path study = NewTempDir("compare");
  env.core->AddAllowedRoot(study);
  auto host = env.doc->HostProject();
  auto panel = host->GetPanelData();
  ASSERT_TRUE(panel);
  EXPECT_EQ(host->PanelObject(), std::static_pointer_cast<void>(panel));
  auto comparer = panel->GetCompareFactory();
  bool fresh = false;
  auto session = comparer->CreateSession(fresh);
  EXPECT_TRUE(fresh);
  EXPECT_EQ(comparer->CreateSession(fresh), session);
  EXPECT_FALSE(fresh);
  EXPECT_TRUE(session->IsEmpty());

  // Two scenario projects, the first computed.
  auto a = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  auto b = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(a && b);
  ASSERT_EQ(env.RunToEnd(a)->outcome(), platform::core::Outcome::kSolved);
  auto list = comparer->CreateProjectList();
  list->SetModelPath(env.doc->GetPath());
  auto group = list->AddGroup(L"Default");
  group->AddProject(L"{A}", L"1", (a->folder() / "heatsink.fld").wstring(), L"r_00040.cpt", L"", L"");
  group->AddProject(L"{B}", L"2", (b->folder() / "heatsink.fld").wstring(), L"r_00000.cpt", L"", L"");
  session->SetProjectList(list, 7, 0);
  EXPECT_FALSE(session->IsEmpty());
  EXPECT_EQ(session->UpdateScenario(1, false, true), 0);

  const auto exports = session->GetFeatures(16);
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_TRUE(exports[0]->GetProjectEntry(L"{A}"));
  EXPECT_FALSE(exports[0]->GetProjectEntry(L"{B}"));  // no results yet
  EXPECT_FALSE(exports[0]->GetProjectEntry(L"{C}"));
  // The results export's table has a column per project with results, and each column's
  // folder while the column still shows that project.
  const auto grids = std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(exports[0]);
  ASSERT_TRUE(grids);
  const auto results = grids->GetTable(true);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->columns, std::vector<std::wstring>{L"1"});
  const auto folders = std::dynamic_pointer_cast<znq_compare::IZNQCompareResultFolders>(exports[0]);
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->GetResultFolder(0, L"1"), a->folder().wstring());
  EXPECT_EQ(folders->GetResultFolder(0, L"2"), L"") << "another project's name";
  EXPECT_EQ(folders->GetResultFolder(1, L"2"), L"") << "no results yet";
  EXPECT_EQ(folders->GetResultFolder(-1, L"1"), L"");
  auto entry = session->FindFeature(L"goals")->GetProjectEntry(L"{B}");
  ASSERT_TRUE(entry);
  entry->GetItem()->SetState(1);
  entry->GetItem()->SetCaption(L"2");
  auto plot = std::dynamic_pointer_cast<znq_compare::IZNQCompareGoalPlot>(session->GetFeatures(12).at(0));
  ASSERT_TRUE(plot);
  plot->SetGoalNames({L"Max Temperature (CPU)", L"Thermal Resistance"});
  EXPECT_EQ(session->GetAllFeatures().size(), 3u);
  EXPECT_FALSE(session->FindFeature(L"nothing"));

  // Export of one project's goal values, only below the allowed folders.
  ASSERT_TRUE(session->ExportResults(study.wstring(), L"{A}", L"scenario 1"));
  std::string csv;
  ASSERT_TRUE(standin::ReadWholeFile(study / "scenario 1.csv", csv));
  EXPECT_EQ(csv.rfind("Goal,Value\nMax Temperature (CPU),307.75", 0), 0u) << csv;
  EXPECT_NE(csv.find("\nJunction <RC>,"), std::string::npos);
  const fs::path outside = NewTempDir("compare_outside");
  EXPECT_FALSE(session->ExportResults(outside.wstring(), L"{A}", L"x"));
  EXPECT_FALSE(session->ExportResults(study.wstring(), L"{A}", L"../x"));
  EXPECT_FALSE(session->ExportResults(study.wstring(), L"{B}", L"b"));  // no results
  EXPECT_TRUE(fs::is_empty(outside));

  // A feature writes its table itself only once the comparison has a folder it may write to,
  // and shows that folder; the results export has no table to write.
  const auto files = [&](const wchar_t* identity) {
    return std::dynamic_pointer_cast<znq_compare::IZNQCompareFeatureFiles>(session->FindFeature(identity));
  };
  ASSERT_TRUE(files(L"goals") && files(L"results-export"));
  EXPECT_FALSE(files(L"goals")->Export(false)) << "no folder yet";
  EXPECT_EQ(files(L"goals")->GetFolder(), L"");
  session->SetFolder(outside.wstring());  // a folder the core may not write to
  EXPECT_FALSE(files(L"goals")->Export(false));
  EXPECT_TRUE(fs::is_empty(outside));

  // Saved and loaded in the study folder; a forgotten project leaves the comparison.
  session->SetFolder(study.wstring());
  EXPECT_EQ(files(L"goals")->GetFolder(), study.wstring());
  ASSERT_TRUE(files(L"goals")->Export(false));
  ASSERT_TRUE(standin::ReadWholeFile(study / "Goals.csv", csv));
  EXPECT_EQ(csv.rfind("Name,1,2\nMax Temperature (CPU),307.75,\n", 0), 0u) << csv;
  EXPECT_NE(csv.find("\nJunction <RC>,"), std::string::npos) << csv;
  EXPECT_FALSE(files(L"results-export")->Export(false));
  EXPECT_EQ(session->Load(0, true, 0), 1);
  session->Save(0);
  EXPECT_EQ(session->Load(0, true, 0), 0);
  session->Forget(std::wstring(L"{B}"));
  EXPECT_EQ(session->UpdateScenario(1, false, true), 1);
  // Changes between two sets: what one holds and the other does not.
  bool f = false;
  auto second = b->GetPanelData()->GetCompareFactory()->CreateSession(f);
  auto second_list = b->GetPanelData()->GetCompareFactory()->CreateProjectList();
  auto g2 = second_list->AddGroup(L"Tall fins");
  g2->AddProject(L"{A}", L"1", L"", L"", L"", L"");
  g2->AddProject(L"{Z}", L"9", L"", L"", L"", L"");
  second->SetProjectList(second_list, 7, 0);
  std::vector<std::wstring> changes;
  session->GetProjectSet()->CollectChanges(*second->GetProjectSet(), changes);
  EXPECT_EQ(changes, std::vector<std::wstring>{L"-{Z}"});
  changes.clear();
  second->GetProjectSet()->CollectChanges(*session->GetProjectSet(), changes);
  EXPECT_EQ(changes, std::vector<std::wstring>{L"+{Z}"});

  const auto calls = std::dynamic_pointer_cast<standin::StandinComparer>(comparer)->log()->calls();
  const std::vector<std::string> expected_start = {
      "Comparer.CreateSession(fresh)", "Comparer.CreateSession(kept)", "Comparer.CreateProjectList()",
      "List.SetModelPath(" + env.dir.string() + ")", "List.AddGroup(Default)"};
  ASSERT_GE(calls.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5), expected_start);
  for (const char* call : {"Session.SetProjectList(7,0)", "Item.SetState({B},1)", "Item.SetCaption({B},2)",
                           "GoalPlot.SetGoalNames(Max Temperature (CPU),Thermal Resistance)",
                           "Session.Forget({B})", "Session.Save(0)"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
}

// A scenario's values as the study hands them: numbers and texts, in column order.
struct GridRowValues {
  std::wstring label;
  std::vector<std::variant<double, std::wstring>> values;
};

// The study's parameter grid over "Fin count" (a number) and "Material" (a text): a header row
// (the numeric column flagged), then a row per scenario with a cell per value it has.
std::shared_ptr<znq_controls::IZNQGridData> ParameterGrid(const std::vector<GridRowValues>& rows) {
  auto grid = znq_controls::CreatePlainGridData(L"");
  const auto header = grid->NewRow(L"");
  grid->AddRow(header);
  for (const wchar_t* name : {L"Fin count", L"Material"}) {
    auto cell = grid->NewCell();
    cell->SetText(name);
    if (name == std::wstring(L"Fin count")) cell->SetNumeric(1);
    header->AddCell(cell);
  }
  for (const auto& r : rows) {
    const auto row = grid->NewRow(r.label);
    grid->AddRow(row);
    for (const auto& v : r.values) {
      auto cell = grid->NewCell();
      if (const double* number = std::get_if<double>(&v))
        cell->SetNumber(*number);
      else
        cell->SetText(std::get<std::wstring>(v));
      row->AddCell(cell);
    }
  }
  return grid;
}

// The goal plot's charts: a bar per project, the design points over a parameter of the study's
// grid (a number where it has one, else the place of its text), and the history of each goal.
TEST(Comparer, TheGoalPlotDrawsDesignPointsOverAParameterAndTheHistory) {
  Env env;
  const fs::path study = NewTempDir("compare_points");
  env.core->AddAllowedRoot(study);
  auto comparer = env.doc->HostProject()->GetPanelData()->GetCompareFactory();
  bool fresh = false;
  auto session = comparer->CreateSession(fresh);
  std::vector<std::shared_ptr<standin::StandinProject>> projects;
  auto list = comparer->CreateProjectList();
  auto group = list->AddGroup(L"Default");
  for (const wchar_t* label : {L"Scenario 1", L"Scenario 2", L"Scenario 3"}) {
    auto p = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
    ASSERT_TRUE(p);
    projects.push_back(p);
    group->AddProject(std::wstring(L"{") + label + L"}", label, (p->folder() / "heatsink.fld").wstring(), L"", L"", L"");
  }
  // Two of three computed: the third has no values and no history.
  for (std::size_t i = 0; i < 2; ++i) ASSERT_EQ(env.RunToEnd(projects[i])->outcome(), platform::core::Outcome::kSolved);
  session->SetProjectList(list, 7, 0);
  session->SetParameterGrid(ParameterGrid({{L"Scenario 1", {12.0, L"Copper"}},
                                           {L"Scenario 2", {8.0, L"Aluminium"}},
                                           {L"Scenario 3", {10.0, L"Copper"}}}));

  const auto feature = session->GetFeatures(12).at(0);
  const auto view = std::dynamic_pointer_cast<znq_compare::IZNQCompareGoalPlotView>(feature);
  const auto columns = std::dynamic_pointer_cast<znq_compare::IZNQCompareGridCharts>(feature);
  const auto charts = std::dynamic_pointer_cast<znq_compare::IZNQCompareCharts>(feature);
  ASSERT_TRUE(view && columns && charts);
  EXPECT_FALSE(std::dynamic_pointer_cast<znq_compare::IZNQCompareGoalPlotView>(session->GetFeatures(13).at(0)))
      << "only the goal plot has its views";
  const auto table = std::dynamic_pointer_cast<znq_compare::IZNQCompareGrids>(feature)->GetTable(true);
  ASSERT_TRUE(table && !table->rows.empty());
  const auto value = [&](std::size_t row, std::size_t column) {
    return std::wcstod(table->rows[row].cells[column].c_str(), nullptr);
  };

  std::vector<znq_compare::CompareChartData> all;
  columns->GetChartDataAll(all);
  ASSERT_EQ(all.size(), table->rows.size());
  ASSERT_EQ(all[0].series.size(), 2u) << "a bar per project with a value";
  EXPECT_EQ(all[0].series[1].points, (std::vector<std::pair<double, double>>{{2.0, value(0, 1)}}));

  std::vector<znq_compare::CompareChartData> points;
  columns->GetDesignPointChartData(points);
  EXPECT_TRUE(points.empty()) << "no design-point parameter yet";
  struct Case {
    const wchar_t* over;
    std::vector<double> x;  // of scenario 2, then scenario 1
  };
  // The compare panel names a numeric parameter with its units.
  for (const Case& c : {Case{L"Fin count", {8.0, 12.0}}, Case{L"Fin count [ ]", {8.0, 12.0}},
                        Case{L"Material", {2.0, 1.0}}}) {
    SCOPED_TRACE(platform::ToUtf8(c.over));
    view->SetDesignPointParameter(c.over);
    points.clear();
    columns->GetDesignPointChartData(points);
    ASSERT_EQ(points.size(), table->rows.size());
    EXPECT_EQ(points[0].title, table->rows[0].name);
    ASSERT_EQ(points[0].series.size(), 1u);
    EXPECT_EQ(points[0].series[0].name, c.over);
    std::vector<std::pair<double, double>> expected{{c.x[0], value(0, 1)}, {c.x[1], value(0, 0)}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(points[0].series[0].points, expected);
  }
  for (const wchar_t* absent : {L"Height", L"Material [ ]", L"Fin count [", L"Fin count []x"}) {
    SCOPED_TRACE(platform::ToUtf8(absent));
    view->SetDesignPointParameter(absent);  // not in the grid; a text parameter has no units
    points.clear();
    columns->GetDesignPointChartData(points);
    EXPECT_TRUE(points.empty());
  }
  // A row without a cell for every parameter cannot place its cells: that scenario gives no
  // point, over any parameter.
  session->SetParameterGrid(ParameterGrid({{L"Scenario 1", {12.0, L"Copper"}},
                                           {L"Scenario 2", {8.0}},
                                           {L"Scenario 3", {10.0, L"Copper"}}}));
  view->SetDesignPointParameter(L"Fin count");
  points.clear();
  columns->GetDesignPointChartData(points);
  ASSERT_EQ(points.size(), table->rows.size());
  ASSERT_EQ(points[0].series.size(), 1u);
  EXPECT_EQ(points[0].series[0].points, (std::vector<std::pair<double, double>>{{12.0, value(0, 0)}}));

  // The history: a curve per computed project, over iterations or physical time; the running
  // maximum never falls.
  view->SetPlotMode(1);
  std::vector<znq_compare::CompareChartData> history;
  charts->GetChartData(history, 0);
  ASSERT_EQ(history.size(), table->rows.size());
  ASSERT_EQ(history[0].series.size(), 2u);
  const auto iterations = history[0].series[0].points;
  ASSERT_GE(iterations.size(), 2u);
  EXPECT_LT(iterations.front().first, iterations.back().first);
  view->SetValueKind(3);
  view->SetAbscissa(2, 2);
  history.clear();
  charts->GetChartData(history, 0);
  const auto& highest = history[0].series[0].points;
  ASSERT_EQ(highest.size(), iterations.size());
  for (std::size_t i = 1; i < highest.size(); ++i) EXPECT_GE(highest[i].second, highest[i - 1].second);
  EXPECT_DOUBLE_EQ(highest[0].second, iterations[0].second);
}

// A study names a project's files without their folder and lists the project before it runs,
// under the scenario's identity: the comparer finds the files in the project of the run made
// for that scenario (by the scenario's identity or the run's), once the run is prepared; a name
// the core never ran stays as it is.
TEST(Comparer, AFileNamedWithoutItsFolderIsFoundInTheProjectOfItsRun) {
  Env env;
  const fs::path study = NewTempDir("compare_bare");
  env.core->AddAllowedRoot(study);
  auto project = std::dynamic_pointer_cast<standin::StandinProject>(env.doc->CopyProject(study.wstring()));
  ASSERT_TRUE(project);
  auto comparer = project->GetPanelData()->GetCompareFactory();
  bool fresh = false;
  auto session = comparer->CreateSession(fresh);
  auto list = comparer->CreateProjectList();
  auto group = list->AddGroup(L"");
  const std::wstring scenario = L"{0A000000-0000-0000-0000-00000000000A}";
  group->AddProject(scenario, L"Scenario 1", L"heatsink.fld", L"r_00040.cpt", L"", L"");
  group->AddProject(L"{00000000-0000-0000-0000-000000000001}", L"Scenario 2", L"unknown.fld", L"unknown.cpt", L"", L"");
  session->SetProjectList(list, 7, 0);
  const auto firstPaths = [&] {
    std::vector<std::wstring> out;
    if (const auto root = session->GetRoot())
      for (const auto& p : root->projects)
        for (const auto& c : p.configurations) out.push_back(c.firstPath);
    return out;
  };
  EXPECT_EQ(firstPaths(), (std::vector<std::wstring>{L"heatsink.fld", L"unknown.fld"})) << "not run yet";
  project->SetScenarioIdentity(scenario);
  const auto rc = project->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", false);
  ASSERT_EQ(rc.status, 0);
  const std::wstring fld = platform::WidePath(project->folder() / "heatsink.fld");
  EXPECT_EQ(firstPaths(), (std::vector<std::wstring>{fld, L"unknown.fld"}));
  // Listed again under the run's identity, as the study does once the run has begun.
  auto again = comparer->CreateProjectList();
  again->AddGroup(L"")->AddProject(rc.identity, L"Scenario 1", L"heatsink.fld", L"r_00040.cpt", L"", L"");
  session->SetProjectList(again, 7, 0);
  EXPECT_EQ(firstPaths(), std::vector<std::wstring>{fld});
  const auto root = session->GetRoot();
  ASSERT_TRUE(root && !root->projects.empty() && !root->projects[0].configurations.empty());
  EXPECT_EQ(fs::path(root->projects[0].configurations[0].secondPath), project->folder() / "r_00040.cpt");
}

}  // namespace
}  // namespace standin_test
