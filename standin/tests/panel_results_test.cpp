// The results the solver leaves for the results panels: written by a real run of the example,
// read back, and the reader's refusals of documents that break their shapes.
#include <gtest/gtest.h>

#include "platform/base/json_text.h"
#include "standin/results_plots.h"
#include "standin/solver/panel_results.h"
#include "standin/solver/safe_files.h"
#include "standin/tests/test_env.h"

namespace standin_test {
namespace {

TEST(PanelResults, TheSolvedExampleLeavesItsPanelResults) {
  Env env;
  auto calc = env.RunToEnd();
  ASSERT_NE(calc, nullptr);
  const fs::path folder = env.doc->HostProject()->folder();
  std::string error;
  const auto r = standin::ReadPanelResults(folder, error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->points.size(), 8u);
  EXPECT_EQ(r->pointParameters.size(), 2u);
  EXPECT_EQ(r->times.size(), r->goalSteps.size());
  for (const auto& p : r->points) EXPECT_EQ(p.history.size(), r->times.size());
  ASSERT_EQ(r->xy.size(), 2u);
  EXPECT_EQ(r->xy[0].values.size(), r->curveLength.size());
  ASSERT_EQ(r->injections.size(), 3u);
  EXPECT_EQ(r->injections[0].trajectories.size(), 3u);
  EXPECT_EQ(r->injections[0].trajectories[1].x.size(), 1u) << "a trajectory that never left its start";
  EXPECT_TRUE(r->injections[1].trajectories[0].x.empty()) << "only its start point kept";
  EXPECT_EQ(r->injections[2].status, 2);
  // The hottest point sits over the heat source and matches the hottest goal's scale.
  double hottest = 0;
  for (const auto& p : r->points) hottest = std::max(hottest, p.values[0]);
  EXPECT_GT(hottest, 293.15);
  // The exporters read the same results.
  auto context = standin::MakeResultsContext(*r);
  znq_rpr::ResultsTablePtr table;
  QueryZNQInterface<znq_rpr::IZNQ_PointParametersPlotExporter>(context)->GetTable(table);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows.size(), 8u);
  EXPECT_EQ(table->header.size(), 6u);
}

TEST(PanelResults, TheReaderRefusesBrokenShapes) {
  standin::PanelResults r;
  r.times = {0.1};
  r.pointParameters = {{"T", 20}};
  r.points = {{"P", 0, 0, 0, {300}, {{300}}}};
  r.curveLength = {0, 1};
  r.xy = {{"T", 20, {1, 2}}};
  const fs::path dir = NewTempDir("panel-results");
  ASSERT_TRUE(standin::WritePanelResults(dir, r));
  std::string text, error;
  ASSERT_TRUE(standin::ReadWholeFile(dir / standin::kPanelResultsFile, text));
  ASSERT_TRUE(standin::ParsePanelResults(text, error)) << error;
  const auto broken = [&](const std::function<void(standin::Json&)>& edit) {
    standin::Json doc = platform::ParseJson<standin::Json>(text);
    edit(doc);
    std::string why;
    const bool refused = !standin::ParsePanelResults(platform::DumpJson(doc), why);
    return refused && !why.empty();
  };
  EXPECT_TRUE(broken([](standin::Json& d) { d["version"] = 2; }));
  EXPECT_TRUE(broken([](standin::Json& d) { d["points"]["items"][0]["values"] = {1, 2}; }));
  EXPECT_TRUE(broken([](standin::Json& d) { d["points"]["items"][0]["history"] = {{1}, {2}}; }));
  EXPECT_TRUE(broken([](standin::Json& d) { d["xy"]["series"][0]["values"] = {1}; }));
  EXPECT_TRUE(broken([](standin::Json& d) { d["xy"]["length"][0] = "zero"; }));
  EXPECT_TRUE(broken([](standin::Json& d) { d.erase("particles"); }));
  EXPECT_TRUE(broken([](standin::Json& d) { d["goals"]["names"] = {"only one"}; }));
  EXPECT_TRUE(broken([](standin::Json& d) { d["points"]["parameters"][0]["kind"] = 1e12; }));
  std::string why;
  EXPECT_FALSE(standin::ParsePanelResults("{\"version\":1", why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace standin_test
