// The external-optimiser run controller on the scripted-solver harness: the first exchange
// step, batches and their "out.xml", verdicts and Pareto points, a stop in the middle and the
// next run, damaged "in.xml", the exchange and work folders, materials, extra values and
// results exports.
#include <gtest/gtest.h>

#include <fstream>

#include <boost/make_shared.hpp>

#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "run_harness.h"
#include "study/model/feature.h"
#include "study/model/material_parameter.h"
#include "study/run/external_optimizer.h"

using namespace run_test;
namespace fs = std::filesystem;
using platform::runtime::Executor;

namespace {

// Longest time one PumpUntil call may take. A condition that never comes true then fails the
// ASSERT_TRUE around the call instead of hanging the test run.
constexpr auto kLimit = std::chrono::seconds(20);

// An "in.xml" of points, each (pointnum, index, values by column).
std::string Points(
    const std::vector<std::tuple<int, int, std::vector<std::pair<int, std::string>>>>& points) {
  // Values go into the attributes exactly as given, with no number formatting or escaping. That
  // lets a test send "0,5", "1e" or "nan", but a value must not hold a quote or an angle bracket
  // unless broken XML is wanted.
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<InputData>\n";
  for (const auto& [pointnum, index, values] : points) {
    // The tuple starts with pointnum, while the tag starts with index: {11, 0, ...} becomes
    // index="0" pointnum="11".
    text += "<Point index=\"" + std::to_string(index) + "\" pointnum=\"" + std::to_string(pointnum) +
            "\"><InputParameters>\n";
    for (const auto& [k, value] : values)
      text += "<InputParameter index=\"" + std::to_string(k) + "\" value=\"" + value + "\"/>\n";
    text += "</InputParameters></Point>\n";
  }
  return text + "</InputData>\n";
}

// Two length columns and one goal a + 10 b, solved by the scripted solver.
struct ExternalRun {
  // Member order matters here: folder is built from dir, and the controller holds a pointer to
  // harness. Destruction runs in reverse, so the controller goes first and the temporary folder
  // last.
  TempDir dir;
  fs::path folder = dir.path() / "exchange";
  RunHarness harness;
  std::unique_ptr<CExternalOptimizatorCalculationController> controller;

  explicit ExternalRun(int solvers = 2, int delayMs = 5, boost::shared_ptr<IZNQCompareSession> session = {})
      : harness(
            [](const std::vector<double>& x) {
              // The goal is the first column plus ten times the second, so A = 0.1 and B = 0.5
              // give 5.1. The different weights make swapped columns show up in the result.
              return SolverResult{3, {x[0] + 10 * x[1]}, {}};
            },
            solvers, delayMs) {
    fs::create_directories(folder);
    harness.options.RunOptions.CPULimit = 1;  // rows share the computer
    harness.table.AddParameter(Parameter(L"A"));
    harness.table.AddParameter(Parameter(L"B"));
    harness.table.AddGoal(Goal(L"Sum"));
    controller = std::make_unique<CExternalOptimizatorCalculationController>(&harness, std::move(session));
    // Controller and harness point at each other. The harness has to exist first, so it learns of
    // the controller only here, which must happen before any Run.
    harness.controller = controller.get();
    controller->SetWorkFolder(platform::WidePath(folder).c_str());
    CExternalOptimizatorCalculationController::Waits waits;
    // Two tries 5 ms apart and a 20 ms idle poll keep every wait far below kLimit.
    waits.resultAttempts = waits.inputAttempts = 2;
    waits.resultPause = waits.inputPause = std::chrono::milliseconds(5);
    waits.idlePoll = std::chrono::milliseconds(20);
    controller->SetWaits(waits);
  }
  // Paths in the work folder. They are the exchange files only while no separate IO folder is set.
  fs::path File(const char* name) const { return folder / name; }
  bool PumpUntil(const std::function<bool()>& done) { return Executor::Main().pump_until(done, kLimit); }
  // Pumps the main executor while it waits, so the run's own steps go on in the meantime. A plain
  // sleep on this thread would not run them.
  bool PumpUntilIdle() {
    return PumpUntil([this] { return !controller->IsRunning(); });
  }
  int Rows() const { return harness.table.GetScenarioCount(); }
  ScenarioPtr Row(int r) const { return harness.table.GetScenario(r); }
  // Column k must be numeric. For another kind of value, such as the material in column 2 of the
  // materials test, the cast gives null, so that test reads the column with its own helper.
  double Value(int r, int k) const {
    return boost::dynamic_pointer_cast<CNumericParamValue>(Row(r)->parameterValues[k])->GetDouble();
  }
};

TEST(ExternalOptimizerTest, FirstStepBatchReportAndStopWithParetoPoint) {
  ExternalRun run;
  // Each point tests one reading rule: a decimal comma, a value with 16 digits next to a tiny one,
  // and columns listed in reverse order.
  WriteFile(run.File("in.xml"), Points({{11, 0, {{0, "0.1"}, {1, "0,5"}}},
                                        {12, 1, {{0, "0.3333333333333333"}, {1, "1e-20"}}},
                                        {13, 2, {{1, "2"}, {0, "4"}}}}));
  run.controller->Run(2);
  ASSERT_TRUE(run.controller->IsRunning());
  // Nothing has been pumped yet, so Run itself must have read the points, added the rows and
  // started the first two solvers before returning.
  ASSERT_EQ(run.Rows(), 3);
  EXPECT_FALSE(fs::exists(run.File("in.xml")));
  EXPECT_EQ(run.controller->GetBatchMark(), 1);
  EXPECT_EQ(run.Row(0)->status, kRunning);
  EXPECT_EQ(run.Row(1)->status, kRunning);
  EXPECT_EQ(run.Row(2)->status, kNotCalculated);  // two solvers at once
  // "0,5" was read as 0.5, so a comma counts as the decimal separator.
  EXPECT_EQ(run.Value(0, 1), 0.5);
  EXPECT_EQ(run.controller->RowOfPoint(12, 1), 1);

  // One file reports the whole batch. It must not appear while the third row is still waiting for
  // a free solver, or the comparison below would miss that point.
  ASSERT_TRUE(run.PumpUntil([&] { return fs::exists(run.File("out.xml")); }));
  const std::string out = ReadFile(run.File("out.xml"));
  // Numbers go out with at most 15 significant digits, so 0.3333333333333333 loses its last digit.
  // In the second sum 10 * 1e-20 is too small to change the double, and the third is 4 + 10 * 2 =
  // 24. Columns come out in table order although the third point listed column 1 first, and lines
  // end in CRLF.
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<OutputData>\r\n"
            "<Point index=\"0\" pointnum=\"11\" status=\"normal\">\r\n<InputParameters>\r\n"
            "<InputParameter index=\"0\" value=\"0.1\"/>\r\n<InputParameter index=\"1\" value=\"0.5\"/>\r\n"
            "</InputParameters>\r\n<OutputParameters>\r\n<OutputParameter index=\"0\" value=\"5.1\"/>\r\n"
            "</OutputParameters>\r\n</Point>\r\n"
            "<Point index=\"1\" pointnum=\"12\" status=\"normal\">\r\n<InputParameters>\r\n"
            "<InputParameter index=\"0\" value=\"0.333333333333333\"/>\r\n"
            "<InputParameter index=\"1\" value=\"1e-20\"/>\r\n"
            "</InputParameters>\r\n<OutputParameters>\r\n"
            "<OutputParameter index=\"0\" value=\"0.333333333333333\"/>\r\n"
            "</OutputParameters>\r\n</Point>\r\n"
            "<Point index=\"2\" pointnum=\"13\" status=\"normal\">\r\n<InputParameters>\r\n"
            "<InputParameter index=\"0\" value=\"4\"/>\r\n<InputParameter index=\"1\" value=\"2\"/>\r\n"
            "</InputParameters>\r\n<OutputParameters>\r\n<OutputParameter index=\"0\" value=\"24\"/>\r\n"
            "</OutputParameters>\r\n</Point>\r\n</OutputData>\r\n");
  EXPECT_LE(run.harness.maxActive, 2);

  // No further points yet: the run waits for the optimiser, which then says stop.
  Executor::Main().pump_until([] { return false; }, std::chrono::milliseconds(100));
  // Several 20 ms idle polls have passed with neither points nor a verdict, and the run must
  // survive them.
  EXPECT_TRUE(run.controller->IsRunning());
  // The second Pareto point, 99/9, belongs to no row. It must be passed over without an error,
  // which the empty last error at the end confirms.
  WriteFile(run.File("result.xml"),
            R"(<ResultData status="stop"><ParetoPoints><ParetoPoint pointnum="12" index="1"/>)"
            R"(<ParetoPoint pointnum="99" index="9"/></ParetoPoints></ResultData>)");
  ASSERT_TRUE(run.PumpUntilIdle());
  // The row keeps the index the verdict gave for the point, here 1, and not its pointnum 12. A row
  // that is not marked holds -1.
  EXPECT_EQ(run.Row(1)->paretoPoint, 1);
  EXPECT_EQ(run.Row(0)->paretoPoint, -1);
  EXPECT_TRUE(fs::exists(run.File("result.xml"))) << "a stop verdict stays in place";
  EXPECT_EQ(ReadFile(run.File("out.xml")), out) << "nothing new to report";
  EXPECT_TRUE(run.controller->GetLastError().empty());
}

TEST(ExternalOptimizerTest, ABatchOfOnePointAndAContinueVerdictReadTheNextPoints) {
  ExternalRun run;
  WriteFile(run.File("in.xml"), Points({{1, 0, {{0, "1"}, {1, "1"}}}}));
  run.controller->Run(2);
  ASSERT_TRUE(run.PumpUntil([&] { return fs::exists(run.File("out.xml")); }));
  // Without this removal the next wait for the file would be satisfied at once by the report of
  // the first batch.
  fs::remove(run.File("out.xml"));
  // A continue verdict is deleted once read; the next points make the next batch.
  WriteFile(run.File("result.xml"), R"(<ResultData status="7"/>)");
  // The indices 5 and 6 are the optimiser's own labels and need not match the rows, which are 1
  // and 2. The first of these points leaves out column 1, the second leaves out both columns.
  WriteFile(run.File("in.xml"), Points({{2, 5, {{0, "2"}}}, {3, 6, {}}}));
  ASSERT_TRUE(run.PumpUntil([&] { return fs::exists(run.File("out.xml")); }));
  EXPECT_FALSE(fs::exists(run.File("result.xml")));
  ASSERT_EQ(run.Rows(), 3);
  EXPECT_EQ(run.Value(1, 0), 2);
  EXPECT_EQ(run.Value(2, 0), 1) << "a column without value keeps the parameter's value";
  const std::string out = ReadFile(run.File("out.xml"));
  // The second report starts after the rows already sent, so point 1 must be missing from it.
  EXPECT_EQ(out.find("pointnum=\"1\""), std::string::npos) << "reported rows are not sent again";
  EXPECT_NE(out.find("<Point index=\"6\" pointnum=\"3\" status=\"normal\">"), std::string::npos);
  WriteFile(run.File("result.xml"), R"(<ResultData status="stop"/>)");
  ASSERT_TRUE(run.PumpUntilIdle());
  for (int r = 0; r < 3; ++r) EXPECT_EQ(run.Row(r)->status, kSolved);
}

// The verdict is looked at before the points. With a stop in place, "in.xml" stays unread on disk
// and no row or report comes of it, all within the call to Run.
TEST(ExternalOptimizerTest, AStopVerdictBeforeTheFirstPointsEndsTheRunAtOnce) {
  ExternalRun run;
  WriteFile(run.File("result.xml"), R"(<ResultData status="stop"/>)");
  WriteFile(run.File("in.xml"), Points({{1, 0, {{0, "1"}}}}));
  run.controller->Run(2);
  EXPECT_FALSE(run.controller->IsRunning());
  EXPECT_EQ(run.Rows(), 0);
  EXPECT_TRUE(fs::exists(run.File("in.xml")));
  EXPECT_TRUE(fs::exists(run.File("result.xml")));
  EXPECT_FALSE(fs::exists(run.File("out.xml")));
}

TEST(ExternalOptimizerTest, ADamagedInputEndsTheRunWithItsReasonAndAddsNoRow) {
  // In the first two cases a good point comes before the bad one, yet no row may be added: a file
  // is taken whole or not at all. A trailing space, an exponent without digits and "nan" all count
  // as not a number, although common conversion functions accept at least part of each.
  const std::pair<std::string, const wchar_t*> cases[] = {
      {Points({{1, 0, {{0, "1"}}}, {2, 1, {{0, "1.5 "}}}}), L"not a number"},
      {Points({{1, 0, {{0, "1"}}}, {2, 1, {{1, "1e"}}}}), L"not a number"},
      {Points({{1, 0, {{0, "nan"}}}}), L"not a number"},
      {"<InputData><Point index=\"1\" pointnum=\"1\"><InputParameters>", L"not well-formed"},
      {"<InputData><Point index=\"1\"/></InputData>", L"no InputParameters"},
      {"\x01\x02 binary", L"not well-formed"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    // A fresh run for each case, so that rows and the last error of one case cannot hide a failure
    // in the next.
    ExternalRun run;
    WriteFile(run.File("in.xml"), text);
    run.controller->Run(2);
    // The run is over when Run returns, so no pumping is needed before the checks.
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.Rows(), 0);
    EXPECT_TRUE(fs::exists(run.File("in.xml"))) << "the damaged file stays for inspection";
    EXPECT_NE(run.controller->GetLastError().find(reason), std::wstring::npos)
        << platform::ToUtf8(run.controller->GetLastError());
    EXPECT_FALSE(fs::exists(run.File("out.xml")));
  }
}

TEST(ExternalOptimizerTest, StopInTheMiddleReportsTheRowsAndTheNextRunContinuesThem) {
  // The 300 ms solving time keeps both rows running until the stop arrives. With the default 5 ms
  // they could be solved first.
  ExternalRun run(2, 300);
  WriteFile(run.File("in.xml"), Points({{1, 0, {{0, "1"}, {1, "2"}}}, {2, 1, {{0, "3"}, {1, "4"}}}}));
  run.controller->Run(2);
  ASSERT_EQ(run.Row(0)->status, kRunning);
  ASSERT_EQ(run.Row(1)->status, kRunning);
  // The run becomes idle only after both solvers have ended, their rows have been collected and
  // the report has been written, so the checks below can follow directly.
  run.harness.StopCalculation();
  ASSERT_TRUE(run.PumpUntilIdle());
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(run.Row(r)->status, kStopped);
    EXPECT_FALSE(run.Row(r)->HasHostProject()) << "every stopped row was collected";
  }
  const std::string out = ReadFile(run.File("out.xml"));
  // The exchange format shows a stopped row as "abnormal", the same word as for a failed one.
  EXPECT_NE(out.find("<Point index=\"0\" pointnum=\"1\" status=\"abnormal\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<Point index=\"1\" pointnum=\"2\" status=\"abnormal\">"), std::string::npos) << out;
  fs::remove(run.File("out.xml"));

  // The same controller runs again: stopped rows continue, the new point joins the batch.
  WriteFile(run.File("in.xml"), Points({{3, 2, {{0, "5"}, {1, "6"}}}}));
  run.controller->Run(2);
  EXPECT_EQ(run.controller->GetBatchMark(), 1);
  ASSERT_TRUE(run.PumpUntil([&] { return fs::exists(run.File("out.xml")); }));
  WriteFile(run.File("result.xml"), R"(<ResultData status="stop"/>)");
  ASSERT_TRUE(run.PumpUntilIdle());
  // Three rows and not five: the two stopped points go on in their own rows, and only point 3 adds
  // one.
  ASSERT_EQ(run.Rows(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(run.Row(r)->status, kSolved);
  EXPECT_EQ(run.controller->RowOfPoint(1, 0), 0) << "the maps of the first run are kept";
  // The stopped points were already reported as abnormal, but they are sent again now that they
  // have a real result.
  const std::string again = ReadFile(run.File("out.xml"));
  for (const char* point : {"pointnum=\"1\" status=\"normal\"", "pointnum=\"2\" status=\"normal\"",
                            "pointnum=\"3\" status=\"normal\""})
    EXPECT_NE(again.find(point), std::string::npos) << again;
}

TEST(ExternalOptimizerTest, RowsOutsideThePointsNeitherHoldNorCloseTheBatch) {
  ExternalRun run;
  AddDesignRow(run.harness.table, {1, 1});  // not calculated yet, no point of the optimiser
  AddDesignRow(run.harness.table, {2, 2});
  // Row 0 is left waiting and row 1 is already solved, so the points land in rows 2 and 3. Neither
  // kind of older row may delay the batch or complete it too early.
  run.Row(1)->SetStatus(kSolved);
  WriteFile(run.File("in.xml"), Points({{1, 0, {{0, "3"}}}, {2, 1, {{0, "4"}}}}));
  run.controller->Run(2);
  ASSERT_TRUE(run.PumpUntil([&] { return fs::exists(run.File("out.xml")); }));
  // Row 0 is solved along with the points, although the optimiser never asked for it.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(run.Row(r)->status, kSolved) << r;
  const std::string out = ReadFile(run.File("out.xml"));
  EXPECT_NE(out.find("pointnum=\"1\""), std::string::npos);
  EXPECT_NE(out.find("pointnum=\"2\""), std::string::npos);
  // No stop verdict is written in this test, so the run would go on waiting for the optimiser. The
  // stop ends it.
  run.harness.StopCalculation();
  ASSERT_TRUE(run.PumpUntilIdle());
}

TEST(ExternalOptimizerTest, StartsThatFailStillCompleteTheBatch) {
  ExternalRun run;
  // Every start now fails, so no solver finishes to move the run along. The batch has to close on
  // the failed starts alone, or the report would never appear and the optimiser would wait for it.
  run.harness.startStatus = kFailed;
  WriteFile(run.File("in.xml"), Points({{1, 0, {{0, "3"}}}, {2, 1, {{0, "4"}}}}));
  WriteFile(run.File("result.xml"), R"(<ResultData status="continue"/>)");
  run.controller->Run(2);
  ASSERT_TRUE(run.PumpUntil([&] { return fs::exists(run.File("out.xml")); }));
  const std::string out = ReadFile(run.File("out.xml"));
  EXPECT_NE(out.find("pointnum=\"1\" status=\"abnormal\""), std::string::npos) << out;
  EXPECT_NE(out.find("pointnum=\"2\" status=\"abnormal\""), std::string::npos) << out;
  EXPECT_EQ(run.Row(0)->status, kFailed);
  run.harness.StopCalculation();
  ASSERT_TRUE(run.PumpUntilIdle());
}

TEST(ExternalOptimizerTest, ExchangeFolderFallsBackToTheWorkFolder) {
  ExternalRun run;
  auto& c = *run.controller;
  EXPECT_EQ(c.ExchangeFolder().str(), platform::WidePath(run.folder));
  const fs::path io = run.dir.path() / "io" / "deeper";
  // Neither "io" nor "deeper" exists yet, so the run has to create both levels.
  c.SetIOFolder(platform::WidePath(io).c_str());
  EXPECT_EQ(c.GetIOFolder().str(), platform::WidePath(io));
  EXPECT_EQ(c.GetWorkFolder().str(), platform::WidePath(run.folder));
  EXPECT_EQ(c.ExchangeFolder().str(), platform::WidePath(io));

  // The run uses the exchange folder, creating it when missing; the work folder is untouched.
  WriteFile(run.File("in.xml"), Points({{1, 0, {{0, "1"}}}}));
  // A decoy: if the run still looked into the work folder, this verdict would end it at once and
  // the IsRunning check below would fail.
  WriteFile(run.File("result.xml"), R"(<ResultData status="stop"/>)");
  c.Run(2);
  EXPECT_TRUE(fs::is_directory(io));
  ASSERT_TRUE(c.IsRunning());
  EXPECT_EQ(run.Rows(), 0);
  WriteFile(io / "in.xml", Points({{1, 0, {{0, "1"}}}}));
  // The row appears as soon as the points are read, the report only after solving. Both are
  // awaited so that the verdict below comes after the batch.
  ASSERT_TRUE(run.PumpUntil([&] { return run.Rows() == 1 && fs::exists(io / "out.xml"); }));
  WriteFile(io / "result.xml", R"(<ResultData status="stop"/>)");
  ASSERT_TRUE(run.PumpUntilIdle());
  EXPECT_TRUE(fs::exists(run.File("in.xml")));

  // A null IO folder clears the setting, and the work folder serves as the exchange folder again.
  c.SetIOFolder(nullptr);
  EXPECT_EQ(c.ExchangeFolder().str(), platform::WidePath(run.folder));
  c.SetWorkFolder(L"");
  EXPECT_TRUE(c.ExchangeFolder().IsEmpty());
  c.Run(2);
  EXPECT_FALSE(c.IsRunning()) << "no exchange folder: nothing runs";
  EXPECT_FALSE(c.GetLastError().empty());
}

// The comparer as far as the external optimiser uses it: results exports and named exports of
// kind 16 that take the extra values.
class ExportingSession : public IZNQCompareSession {
 public:
  struct Export : IZNQCompareFeature, IZNQCompareResultsExport {
    std::wstring name;
    // Pairs of row id and text in the order received, so a test can tell which row each text came
    // from.
    std::vector<std::pair<std::wstring, std::wstring>> texts;
    explicit Export(std::wstring n) : name(std::move(n)) {}
    std::wstring GetDisplayName() override { return name; }
    bool IsIncluded() override { return true; }
    void SetIncluded(bool) override {}
    bool IsMissing() override { return false; }
    std::wstring GetName() override { return name; }
    bool SetScenarioText(const std::wstring& id, const std::wstring& text) override {
      texts.emplace_back(id, text);
      return true;
    }
  };
  // A feature without the results-export interface. It stands in the same list as the exports, so
  // the controller must not take every listed feature for one that accepts texts.
  struct Plain : IZNQCompareFeature {
    std::wstring GetDisplayName() override { return L"plot"; }
    bool IsIncluded() override { return true; }
    void SetIncluded(bool) override {}
    bool IsMissing() override { return false; }
  };
  boost::shared_ptr<Export> a = boost::make_shared<Export>(L"A"), unnamed = boost::make_shared<Export>(L""),
                            b = boost::make_shared<Export>(L"B");
  // One entry of folder, row id and label for each ExportResults call.
  std::vector<std::vector<std::wstring>> exported;

  void SetFolder(const std::wstring&) override {}
  void Save(int) override {}
  int Load(int, bool, int) override { return 1; }
  void Forget(const wchar_t*) override {}
  void SetProjects(const std::vector<CompareProject>&) override {}
  void SetGoalNames(const std::vector<std::wstring>&) override {}
  std::vector<boost::shared_ptr<IZNQCompareFeature>> GetFeatures(int kind) override {
    if (kind != IZNQCompareResultsExport::kKind) return {};
    // The order decides which extra value goes where. The plot and the unnamed export lie between
    // A and B to show that neither uses up a value: the second one still reaches B.
    return {a, boost::make_shared<Plain>(), unnamed, b};
  }
  void SetProgressControl(const boost::weak_ptr<IZNQProgressControl>&) override {}
  bool ExportResults(const std::wstring& folder, const std::wstring& id, const std::wstring& label) override {
    // Only records the call and writes no file, so the results folder stays empty. The link check
    // at the end of the next test depends on that.
    exported.push_back({folder, id, label});
    return true;
  }
};

TEST(ExternalOptimizerTest, MaterialsExtraValuesAndResultsExports) {
  auto session = boost::make_shared<ExportingSession>();
  ExternalRun run(2, 5, session);
  // Each child is given its parent when it is made and is then added to that parent, so the tree
  // can be walked both ways. The root has to come first.
  auto root = boost::make_shared<CMaterialGroup>(L"", boost::weak_ptr<CMaterialGroup>(), 5);
  auto metals = boost::make_shared<CMaterialGroup>(L"Metals", root, 5);
  auto copper = boost::make_shared<CMaterial>(L"Copper", L"{CU}", metals);
  auto steel = boost::make_shared<CMaterial>(L"Steel", L"{ST}", metals);
  root->AddSubGroup(metals, 5);
  metals->AddMaterial(copper);
  metals->AddMaterial(steel);
  CParameterDefinition def;
  def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"Body"), L"{F-M}", L"Body");
  def.Name = L"Material";
  def.Type = 5;
  auto materialParameter = CMaterialParameter::Create(def, copper, root);
  materialParameter->SetMaterials({copper, steel});
  // With three parameters the columns are 0 to 2, so input indices from 3 on are extra values.
  run.harness.table.AddParameter(materialParameter);  // column 2

  auto& c = *run.controller;
  WriteFile(run.File("in.xml"),
            Points({{1, 0, {{0, "2,5"}, {2, "Steel"}, {3, "first"}, {-2, "x"}, {4, "second"}}},
                    {2, 1, {{2, "Gold"}, {3, "only one"}}}}));
  // Reading directly instead of through Run starts no solver, so the rows stay as read and the
  // test can set their results by hand.
  ASSERT_TRUE(c.ReadInputData(platform::WidePath(run.File("in.xml")).c_str(), 1, 0));
  ASSERT_EQ(run.Rows(), 2);
  auto material = [&](int r) {
    return boost::dynamic_pointer_cast<CMaterialParameter::Value>(run.Row(r)->parameterValues[2])
        ->GetRawText()
        .str();
  };
  EXPECT_EQ(run.Value(0, 0), 2.5);
  // The file names the material "Steel", while the row stores its id. Gold names nothing, so the
  // second row keeps Copper, the parameter's own material.
  EXPECT_EQ(material(0), L"{ST}");
  EXPECT_EQ(material(1), L"{CU}") << "a text that names no material changes nothing";
  const std::wstring id0 = run.Row(0)->GetId(false).str();
  EXPECT_FALSE(id0.empty());
  EXPECT_NE(id0, run.Row(1)->GetId(false).str());
  using Texts = std::vector<std::pair<std::wstring, std::wstring>>;
  // Index 3 goes to A and index 4 to B, while -2 is neither a column nor an extra value and is
  // dropped. The second point brings one value for two named exports, and its "only one" reaches
  // neither.
  EXPECT_EQ(session->a->texts, (Texts{{id0, L"first"}}));
  EXPECT_EQ(session->b->texts, (Texts{{id0, L"second"}}));
  EXPECT_TRUE(session->unnamed->texts.empty());

  // Only solved rows are exported; the material column is left out of the report.
  run.Row(0)->goalValues[0]->value = 7;
  run.Row(0)->goalValues[0]->state = 1;
  // The result is filled in by hand because no solver ran. The second row stays unsolved on
  // purpose, to show that it is reported but not exported.
  run.Row(0)->SetStatus(kSolved);
  c.WriteOutputData(platform::WidePath(run.File("out.xml")).c_str());
  const std::wstring results = platform::WidePath(run.folder / "results");
  ASSERT_EQ(session->exported.size(), 1u);
  // The exports go to a "results" folder beside "out.xml", and the label counts from one: row 0 is
  // "Design Point 1".
  EXPECT_EQ(session->exported[0], (std::vector<std::wstring>{results, id0, L"Design Point 1"}));
  EXPECT_TRUE(fs::is_directory(run.folder / "results"));
  const std::string out = ReadFile(run.File("out.xml"));
  // The search text includes " value" so that it can match only a parameter entry. A point with
  // index 2 would be followed by pointnum.
  EXPECT_EQ(out.find("index=\"2\" value"), std::string::npos) << out;
  EXPECT_NE(out.find("<InputParameter index=\"0\" value=\"2.5\"/>"), std::string::npos) << out;
  EXPECT_EQ(c.GetFirstUnreported(), 2);

  // A link in place of the results folder gets no exports.
  WriteFile(run.File("in.xml"), Points({{3, 2, {{0, "1"}}}}));
  ASSERT_TRUE(c.ReadInputData(platform::WidePath(run.File("in.xml")).c_str(), 1, 0));
  // Solved, so this row would be exported if the results folder were a real one.
  run.Row(2)->SetStatus(kSolved);
  // fs::remove takes away only an empty folder and would throw on one with files in it.
  fs::remove(run.folder / "results");
  fs::create_directory(run.dir.path() / "elsewhere");
  fs::create_symlink(run.dir.path() / "elsewhere", run.folder / "results");
  c.WriteOutputData(platform::WidePath(run.File("out.xml")).c_str());
  EXPECT_EQ(session->exported.size(), 1u);
  // Only the exports are held back. The report itself still goes out.
  EXPECT_NE(ReadFile(run.File("out.xml")).find("pointnum=\"3\""), std::string::npos);
}

TEST(ExternalOptimizerTest, AnOutputThatCannotBeWrittenIsReportedByTheNextWrite) {
  ExternalRun run;
  auto& c = *run.controller;
  // A point without its index is reported back with index -1.
  WriteFile(run.File("in.xml"),
            R"(<InputData><Point pointnum="1"><InputParameters><InputParameter index="0" value="1"/>)"
            R"(</InputParameters></Point></InputData>)");
  ASSERT_TRUE(c.ReadInputData(platform::WidePath(run.File("in.xml")).c_str(), 1, 0));
  // The parent folder does not exist and the write does not create it, so the file cannot be
  // opened.
  const fs::path blocked = run.dir.path() / "missing" / "out.xml";
  c.WriteOutputData(platform::WidePath(blocked).c_str());
  EXPECT_FALSE(fs::exists(blocked));
  // The counter moves on only after a successful write. It stays at 0 here, so the next write
  // sends the same row again.
  EXPECT_EQ(c.GetFirstUnreported(), 0);
  EXPECT_FALSE(c.GetLastError().empty());
  c.WriteOutputData(platform::WidePath(run.File("out.xml")).c_str());
  // The row was never calculated, and it too goes out as "abnormal".
  EXPECT_NE(ReadFile(run.File("out.xml")).find("<Point index=\"-1\" pointnum=\"1\" status=\"abnormal\">"),
            std::string::npos);
  EXPECT_EQ(c.GetFirstUnreported(), 1);
}

TEST(ExternalOptimizerTest, AStillGrowingInputIsReadOnceComplete) {
  ExternalRun run;
  const std::string full = Points({{1, 0, {{0, "1"}}}, {2, 1, {{0, "2"}}}});
  // Half of the text ends before the closing tags, so the first read fails as XML.
  WriteFile(run.File("in.xml"), full.substr(0, full.size() / 2));
  // The optimiser finishes its file while the study pauses between two reads.
  int pauses = 0;
  const auto clock = platform::runtime::ProcessClock();
  // The hook is called when the reader pauses, which gives the test an exact moment between two
  // reads without a second thread or real timing.
  const auto previous = clock->set_sleep_hook([&](platform::runtime::Clock::duration) {
    if (++pauses == 1) WriteFile(run.File("in.xml"), full);
  });
  // Ten reads are allowed, but the second already finds the complete file, so exactly one pause is
  // counted.
  EXPECT_TRUE(run.controller->ReadInputData(platform::WidePath(run.File("in.xml")).c_str(), 10, 50));
  // The clock is shared by the whole process and the hook refers to local variables, so it has to
  // be put back before the test ends. The check above is an EXPECT because an ASSERT could return
  // before this line.
  clock->set_sleep_hook(previous);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(run.Rows(), 2);
}

TEST(ExternalOptimizerTest, ARepeatedPointKeepsItsFirstRowAndTheRowCapRefusesWholeFiles) {
  ExternalRun run;
  auto& c = *run.controller;
  const std::wstring in = platform::WidePath(run.File("in.xml"));
  // The same pointnum and index twice, with different values. Both become rows, but the lookup by
  // point keeps the first, row 0.
  WriteFile(run.File("in.xml"), Points({{1, 0, {{0, "1"}}}, {1, 0, {{0, "2"}}}}));
  ASSERT_TRUE(c.ReadInputData(in.c_str(), 1, 0));
  ASSERT_EQ(run.Rows(), 2);
  EXPECT_EQ(c.RowOfPoint(1, 0), 0);
  c.WriteOutputData(platform::WidePath(run.File("out.xml")).c_str());
  const std::string out = ReadFile(run.File("out.xml"));
  EXPECT_NE(out.find("<InputParameter index=\"0\" value=\"2\"/>"), std::string::npos) << "both rows go out";

  // Two rows are there already, so two more would make 4 and pass the cap of 3. The whole file is
  // refused, not just the point that is too many.
  c.SetMaxRows(3);
  WriteFile(run.File("in.xml"), Points({{2, 0, {{0, "1"}}}, {3, 0, {{0, "2"}}}}));
  EXPECT_FALSE(c.ReadInputData(in.c_str(), 1, 0));
  EXPECT_EQ(run.Rows(), 2);
  EXPECT_NE(c.GetLastError().find(L"more than 3 scenarios"), std::wstring::npos);
  WriteFile(run.File("in.xml"), Points({{2, 0, {{0, "1"}}}}));
  // 2 + 1 = 3 reaches the cap without passing it, so this file is accepted. The earlier refusal
  // does not block later reads.
  EXPECT_TRUE(c.ReadInputData(in.c_str(), 1, 0));
  EXPECT_EQ(run.Rows(), 3);
}

}  // namespace
