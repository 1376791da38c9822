// The optimiser wrapper over a small study table: design space, runs, the model file with its
// appendix read back by the viewer, the optimum row, DoE rows, the refusals and the objective's
// settings.
#include "study/rsm/zor_optimization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/base/text.h"
#include "study/rsm/rsm_strings.h"
#include "study/rsm/tests/test_support.h"
#include "viewer/core/compact_model.h"

namespace fs = std::filesystem;
using rsm::StudyScenario;

namespace {

// Drives the optimiser over an in-memory study table whose goals are simple formulas of the
// parameters, so ranges, model values and the optimum can be worked out by hand. Table keeps its
// columns, goal count and rows public so that a test can alter them between calls. The usual path
// is Prepare, then AddRuns, then CreateBestRsm; OptimizeRsm and GenerateDoE write new rows back
// into the same table. Refusals are read from g_messages, which Handler fills. The last test needs
// no table and passes objective settings through a project node.
class Table : public rsm::StudyTable {
 public:
  std::vector<rsm::StudyParameterColumn> columns;
  std::size_t goals = 2;
  std::vector<StudyScenario> rows;
  const std::vector<rsm::StudyParameterColumn>& Parameters() const override { return columns; }
  std::size_t GoalCount() const override { return goals; }
  const std::vector<StudyScenario>& Scenarios() const override { return rows; }
  // The factor makes base and displayed goal values differ, so a conversion left out on the way
  // back shows: a displayed optimum of 1 has to be stored as 0.001.
  double GoalToBase(std::size_t, double display) const override { return display / 1000.0; }
  // Rows from this position on move down by one, so an index taken before the call may name
  // another scenario afterwards.
  void InsertScenario(std::size_t row, StudyScenario s) override {
    rows.insert(rows.begin() + static_cast<long>(row), s);
  }
  void AddScenario(StudyScenario s) override { rows.push_back(s); }
};

// Power of the heater (MinMax 0..2, shown in kW = base / 1000) and a discrete fin count.
Table MakeTable() {
  Table t;
  // Limits are in base units, 0 to 2000. The first function turns base into displayed kW and the
  // second turns it back, so 1500 and 1.5 are the same setting.
  t.columns.push_back({L"Power",
                       L"Heater \u00e9",
                       4,
                       {0, 2000},
                       [](double v) { return v / 1000; },
                       [](double v) { return v * 1000; }});
  t.columns.push_back({L"Fins", L"Sink", 0, {4, 6, 8, 10}, {}, {}});
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 4; ++k) {
      // f is the position in the fin list, not the fin count: k = 2 stores 8 fins but enters both
      // formulas as 2.
      const double p = i * 0.5, f = k;
      // Over the 20 rows the first goal runs from 1 (p = 0, f = 0) to 12 (p = 2, f = 3), and the
      // second from -8 (p = 2, f = 3) to -2 (p or f zero).
      t.rows.push_back({2, {p * 1000, 4.0 + 2 * k}, {1 + p + f * f, -2 - p * f}, {1, 1}, false});
    }
  return t;
}

// Handler is a plain function and can capture nothing, so its record is global; a test that counts
// messages has to clear it first.
std::vector<std::pair<std::wstring, int>> g_messages;
void Handler(const std::wstring& text, int style) { g_messages.emplace_back(text, style); }

std::shared_ptr<objective_and_constraints> Objective(std::vector<double> weights) {
  auto o = std::make_shared<objective_and_constraints>();
  o->weights = weights;
  // Targets always match the weights in number, so a wrong weight count is a mismatch with the
  // table's goals and not with the targets.
  o->targets.assign(weights.size(), 0);
  return o;
}

}  // namespace

TEST(ZorOptimizer, ShowSequenceWritesTheModelFileWithRangesAndErrors) {
  rsm_test::ScratchDir dir;
  Table t = MakeTable();
  rsm::ZorOptimizer z;
  std::vector<std::string> names{"T [K]", "dp"};
  ASSERT_TRUE(z.Prepare(t, Objective({1, 0.5}), names, Handler, 1));
  // Prepare extends the caller's list: the two goal names stay and the objective's name follows
  // them.
  EXPECT_EQ(names.back(), "Objective");
  ASSERT_EQ(z.AddRuns(t, 1), 0);
  std::wstring folder = dir.path.wstring();
  // The argument is read and written: it goes in as the folder and comes back as the full path of
  // the model file, which is why it is then read as a file.
  const auto errors = z.CreateBestRsm(folder);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(folder, (dir.path / "surface.dat").wstring());
  const std::string text = rsm_test::ReadFile(folder);
  // The objective's range follows from the weights 1 and 0.5: the sum reduces to p + f * f - p * f
  // / 2, which over the runs is 0 at p = 0, f = 0 and 9 at p = 0, f = 3.
  EXPECT_NE(text.find("T [K];    1;    12\r\ndp;    -8;    -2\r\nObjective;    0;    9\r\n\r\nResponse Errors\r\n"),
            std::string::npos)
      << text.substr(text.find("Bounds"));
  // One line ending throughout: the appendix ends its lines as the body does.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare line feed at " << at;
  // The design parameter's name arrives as UTF-8.
  EXPECT_NE(text.find("Power(Heater \xC3\xA9)"), std::string::npos);
  plenaro::CompactModel model;
  ASSERT_TRUE(model.load(folder)) << model.lastError();
  model.designParameters()[0]->setValue(1.5);
  // A discrete parameter is set by its position, so 2 means 8 fins. With 1.5 kW the first goal is
  // then 1 + 1.5 + 4 = 6.5.
  model.designParameters()[1]->setValue(2);
  EXPECT_NEAR(model.responseParameters()[0]->value(), 1 + 1.5 + 4, 1e-6);
  // The discrete fin count reaches the viewer with the values its positions stand for.
  EXPECT_NE(text.find("\r\nDiscrete Values\r\nFins(Sink);    4;    6;    8;    10\r\n"), std::string::npos);
  EXPECT_FALSE(model.designParameters()[0]->isDiscrete());
  ASSERT_TRUE(model.designParameters()[1]->isDiscrete());
  EXPECT_EQ(model.designParameters()[1]->listedValues(), (std::vector<QString>{"4", "6", "8", "10"}));
}

TEST(ZorOptimizer, RangesStartAfreshWhenTheGoalsChange) {
  rsm_test::ScratchDir dir;
  Table t = MakeTable();
  rsm::ZorOptimizer z;
  std::vector<std::string> names{"a", "b"};
  ASSERT_TRUE(z.Prepare(t, Objective({1, 1}), names, Handler, 1));
  ASSERT_EQ(z.AddRuns(t, 1), 0);
  t.goals = 1;
  // One goal per row now, from 100 at 0 kW to 102 at 2 kW. Had the earlier minimum of 1 survived
  // the second Prepare, the range would start there.
  for (auto& r : t.rows) r.goalValues = {100 + r.parameterValues[0] / 1000};
  std::vector<std::string> other{"c"};
  ASSERT_TRUE(z.Prepare(t, Objective({1}), other, Handler, 1));
  ASSERT_EQ(z.AddRuns(t, 1), 0);
  // The single goal and the objective that Prepare adds.
  ASSERT_EQ(z.Responses().size(), 2u);
  EXPECT_EQ(z.Responses()[0].name, "c");
  EXPECT_DOUBLE_EQ(z.Responses()[0].min, 100);
  EXPECT_DOUBLE_EQ(z.Responses()[0].max, 102);
}

TEST(ZorOptimizer, Refusals) {
  // Each case spoils one thing in an otherwise valid table or weight list, so the expected message
  // can only come from that change.
  struct Case {
    const char* what;
    std::function<void(Table&, std::vector<double>&)> spoil;
    int id;
  } cases[] = {
      {"equal bounds",
       [](Table& t, auto&) {
         t.columns[0].listedValues = {1, 1};
       },
       rsm_strings::kRsmBadInput},
      {"zero weights",
       [](Table&, auto& w) {
         w = {0, 0};
       },
       rsm_strings::kRsmBadInput},
      {"weight count",
       [](Table&, auto& w) {
         w = {1, 1, 1};
       },
       rsm_strings::kRsmBadInput},
      {"no goal", [](Table& t, auto&) { t.goals = 0; }, rsm_strings::kRsmNoGoal},
  };
  for (auto& c : cases) {
    Table t = MakeTable();
    std::vector<double> weights{1, 1};
    // This must run before Objective is built below, because the objective copies the weights.
    c.spoil(t, weights);
    g_messages.clear();
    rsm::ZorOptimizer z;
    std::vector<std::string> names{"a", "b"};
    EXPECT_FALSE(z.Prepare(t, Objective(weights), names, Handler, 1)) << c.what;
    // Exactly one message is expected, so a refusal must stop at the first problem it reports.
    ASSERT_EQ(g_messages.size(), 1u) << c.what;
    EXPECT_EQ(g_messages[0], std::make_pair(RsmString(c.id), 16)) << c.what;
  }
  // A name the model file cannot hold is named in the message.
  for (const auto& [goal, item] : std::vector<std::pair<std::string, std::wstring>>{
           {"Max;Temperature", L"Sink"}, {"a", L"Sink\nB"}}) {
    // A semicolon separates the fields of the model file and a line break ends its records, so
    // neither can be part of a name.
    Table t = MakeTable();
    t.columns[1].itemName = item;
    g_messages.clear();
    rsm::ZorOptimizer z;
    std::vector<std::string> names{goal, "b"};
    EXPECT_FALSE(z.Prepare(t, Objective({1, 1}), names, Handler, 1)) << goal;
    ASSERT_EQ(g_messages.size(), 1u) << goal;
    // A design parameter is reported under its combined name, column and item, while a goal is
    // reported by its own name.
    const std::wstring named = goal == "a" ? L"Fins(Sink\nB)" : L"Max;Temperature";
    EXPECT_NE(g_messages[0].first.find(L"\"" + named + L"\""), std::wstring::npos)
        << platform::ToUtf8(g_messages[0].first);
  }
  // Rows that are no runs: a missing goal value, a discrete value not in the list, a Const column.
  Table t = MakeTable();
  // Keeps the four rows at 0 kW; the next two lines spoil one each, which leaves two usable runs.
  t.rows.resize(4);
  t.rows[0].goalValues[1] = std::nullopt;
  t.rows[1].parameterValues[1] = 5;
  rsm::ZorOptimizer z;
  std::vector<std::string> names{"a", "b"};
  // Prepare still succeeds, since the columns and weights are in order; the shortage of runs shows
  // only in AddRuns.
  ASSERT_TRUE(z.Prepare(t, Objective({1, 1}), names, Handler, 1));
  EXPECT_EQ(z.AddRuns(t, 1), 4);  // two runs left for three records
  t.columns.push_back({L"Const", L"X", 5, {3}, {}, {}});
  // Each row needs a value for the added column, because parameterValues runs parallel to the
  // columns.
  for (auto& r : t.rows) r.parameterValues.push_back(3);
  rsm::ZorOptimizer z2;
  std::vector<std::string> names2{"a", "b"};
  ASSERT_TRUE(z2.Prepare(t, Objective({1, 1}), names2, Handler, 1));
  EXPECT_EQ(z2.AddRuns(t, 1), 4);
}

TEST(ZorOptimizer, OptimumRowAndDoeRows) {
  Table t = MakeTable();
  rsm::ZorOptimizer z;
  std::vector<std::string> names{"a", "b"};
  // The zero weight takes the second goal out of the objective, so the optimum is the minimum of
  // the first alone: 1 at p = 0, f = 0.
  ASSERT_TRUE(z.Prepare(t, Objective({1, 0}), names, Handler, 1));
  ASSERT_EQ(z.AddRuns(t, 1), 0);
  std::wstring none;
  // With an empty folder the surfaces are still built, but no path comes back.
  ASSERT_EQ(z.CreateBestRsm(none).size(), 2u);
  EXPECT_TRUE(none.empty());
  const std::size_t before = t.rows.size();
  ASSERT_EQ(z.OptimizeRsm(t, true), 0);
  ASSERT_EQ(t.rows.size(), before + 1);
  // The optimum goes in at the top, not at the end, so the runs of MakeTable now start at index 1.
  EXPECT_TRUE(t.rows[0].paretoPoint);
  EXPECT_EQ(t.rows[0].goalStates[0], 2);
  ASSERT_TRUE(t.rows[0].goalValues[0]);
  EXPECT_NEAR(*t.rows[0].goalValues[0], 0.001, 1e-5);  // minimum of a: 1 kW^0 ... = 1 in display, base /1000

  rsm::ZorOptimizer d;
  std::vector<std::string> none2{"a", "b"};
  // Generating DoE rows works without an objective. The table still holds the optimum row inserted
  // above.
  ASSERT_TRUE(d.Prepare(t, nullptr, none2, Handler, 0));
  ASSERT_EQ(d.AddRuns(t, 0), 0);
  // DoE rows are appended, so the old row count is the index of the first new one.
  const std::size_t rows = t.rows.size();
  ASSERT_EQ(d.GenerateDoE(t, 6), 0);
  EXPECT_EQ(t.rows.size(), rows + 6);
  for (std::size_t i = rows; i < t.rows.size(); ++i) {
    // Stored values must be fin counts from the list; a raw position such as 2, or a value between
    // two entries, would fail here.
    const double fins = t.rows[i].parameterValues[1];
    EXPECT_TRUE(fins == 4 || fins == 6 || fins == 8 || fins == 10) << fins;
  }
}

TEST(ObjectiveSettings, RoundTripAndRefusals) {
  objective_and_constraints o;
  o.objective = 2;
  o.weights = {1, 0.5};
  o.targets = {3, 4};
  // The fields are type, bound and one weight per goal.
  o.constraints = {{1, 2.5, {1, 0}}, {0, -1, {0, 1}}};
  CZNQProjectSettings node;
  SaveObjectiveAndConstraints(node, o);
  auto back = LoadObjectiveAndConstraints(node);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->objective, 2);
  EXPECT_EQ(back->weights, o.weights);
  EXPECT_EQ(back->targets, o.targets);
  ASSERT_EQ(back->constraints.size(), 2u);
  EXPECT_EQ(back->constraints[0].type, 1);
  EXPECT_EQ(back->constraints[1].bound, -1);
  // One target against two weights: the mismatch is found on loading, which returns nothing.
  o.targets = {1};
  SaveObjectiveAndConstraints(node, o);
  EXPECT_FALSE(LoadObjectiveAndConstraints(node));
  // The targets are made valid again so that the short weight list of the second constraint is the
  // only reason left for a refusal.
  o.targets = {1, 2};
  o.constraints[1].weights = {1};
  SaveObjectiveAndConstraints(node, o);
  EXPECT_FALSE(LoadObjectiveAndConstraints(node));
  // A node without saved settings gives an empty result too, so callers need to test for it.
  EXPECT_FALSE(LoadObjectiveAndConstraints(CZNQProjectSettings()));
}
