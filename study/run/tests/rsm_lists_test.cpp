// The response-surface parameter and value lists: roles by kind, index views, ranges, the heat
// balance against the environment's threshold, evaluation, and storing through the study file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <limits>
#include <memory>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "platform/units/units_converter.h"
#include "run_test_support.h"
#include "study/model/study_context.h"
#include "study/run/rsm_lists.h"
#include "study/run/study_file.h"

using namespace run_test;

namespace {

rsm::CRsmParameterList List(const std::vector<std::pair<const wchar_t*, int>>& entries) {
  rsm::CRsmParameterList list;
  for (const auto& [name, kind] : entries)
    list.Add(MakeRsmParameter(CNumber(znq_units::kind_power, Units()), name, kind));
  list.Add(nullptr);  // ignored
  return list;
}

std::vector<int> Kinds(const std::vector<boost::shared_ptr<rsm::CRsmParameter>>& list) {
  std::vector<int> kinds;
  for (const auto& p : list) kinds.push_back(p->featureKind);
  return kinds;
}

/// Sets an environment variable for one scope.
class Env {
 public:
  Env(const char* name, const char* value) : m_name(name) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Env() { unsetenv(m_name); }

 private:
  const char* m_name;
};

TEST(RsmParameterListTest, RolesAndIndexViews) {
  auto list = List({{L"A", 1}, {L"A", 3}, {L"B", 3}, {L"A", 2}, {L"", 4}, {L"", 5}, {L"B", 1}});
  EXPECT_EQ(list.parameters.size(), 7u);
  EXPECT_EQ(Kinds(list.GetInputParameters()), (std::vector<int>{1, 3, 3, 1}));
  EXPECT_EQ(Kinds(list.GetOutputParameters()), (std::vector<int>{3, 3, 2, 4}));
  EXPECT_EQ(Kinds(list.GetShownParameters()), (std::vector<int>{1, 3, 3, 2, 4, 1}));
  EXPECT_EQ(list.GetShownRsmDescs().size(), 6u);
  EXPECT_EQ(list.GetRsmDescs().size(), 7u);
  rsm::CRsmParameterList::Indices a, b;
  list.GetKind1And3Indices(a, b);
  EXPECT_EQ(a, (rsm::CRsmParameterList::Indices{0, 6}));
  EXPECT_EQ(b, (rsm::CRsmParameterList::Indices{1, 2}));
  list.GetInputAndKind2Indices(a, b);
  EXPECT_EQ(a, (rsm::CRsmParameterList::Indices{0, 1, 2, 6}));
  EXPECT_EQ(b, (rsm::CRsmParameterList::Indices{3}));
  list.GetInputAndKind4Indices(a, b);
  EXPECT_EQ(b, (rsm::CRsmParameterList::Indices{4}));
  EXPECT_EQ(list.FindKind1ByName(2), 6);  // "B" of kind 3 finds the kind-1 "B"
  EXPECT_EQ(list.FindKind1ByName(1), 0);
  EXPECT_EQ(list.FindKind1ByName(7), -1);
  EXPECT_EQ(list.GetName(7), L"");
  EXPECT_EQ(list.GetName(2), L"B");

  // Input positions: the kind-3 parameter at the excluded index uses up its number.
  auto four = List({{L"a", 1}, {L"b", 3}, {L"c", 3}, {L"d", 2}});
  EXPECT_EQ(four.GetInputPositions(2), (rsm::CRsmParameterList::Indices{0, 1}));
  EXPECT_EQ(four.GetInputPositions(0), (rsm::CRsmParameterList::Indices{0, 1, 2}));
  EXPECT_EQ(List({{L"a", 1}, {L"b", 5}, {L"c", 4}}).GetShownRsmDescs().size(), 2u);
}

TEST(RsmParameterListTest, HeatBalanceAgainstTheThreshold) {
  auto list = List({{L"A", 1}, {L"", 4}, {L"", 5}});
  std::vector<double> net, reference;
  auto valuesOf = [&](std::size_t k) { return k == 1 ? net : k == 2 ? reference : std::vector<double>{}; };
  struct Case {
    const char* env;
    std::vector<double> reference, net;
    bool imbalance;
  };
  const std::vector<Case> cases = {
      {nullptr, {100}, {0.4}, false},
      {nullptr, {100}, {-0.6}, true},
      {"0.01", {100}, {-0.6}, false},
      {"0.01abc", {100}, {-0.6}, false},          // the leading numeric part
      {"abc", {100}, {0.001}, true},              // not a number: threshold 0
      {"abc", {0}, {5}, false},                   // a run without heat input never counts
      {nullptr, {100, 100, 100}, {9, 9}, false},  // lengths differ
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "unset");
    Env env("QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD", c.env);
    reference = c.reference;
    net = c.net;
    EXPECT_EQ(list.HasHeatFlowImbalance(valuesOf), c.imbalance);
  }
  Env unset("QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD", nullptr);
  EXPECT_EQ(rsm::CRsmParameterList::GetNetHeatFlowThreshold(), 0.005);
  reference = {100};
  net = {50};
  EXPECT_FALSE(List({{L"A", 1}, {L"", 5}}).HasHeatFlowImbalance(valuesOf));  // no kind 4

  list.UpdateRanges([](std::size_t k) {
    return k == 0 ? std::vector<double>{3, -1, 2} : std::vector<double>{};
  });
  EXPECT_EQ(list.parameters[0]->rangeLow, -1);
  EXPECT_EQ(list.parameters[0]->rangeHigh, 3);
  EXPECT_EQ(list.parameters[1]->rangeLow, std::numeric_limits<double>::lowest());
  EXPECT_EQ(list.parameters[1]->rangeHigh, 1.7976931348623157e308);
}

struct Request : rsm::IRsmResultRequest {
  double GetQuantity(const CZNQString& arm, ZNQ_RsmFeature kind) const override {
    return (arm.str() == L"A" ? 10 : 20) + kind;
  }
  double GetNetHeatFlow() const override { return -0.5; }
  double GetHeatInput() const override { return 40; }
};

TEST(RsmValueListTest, EvaluateResetAndWhatIsShown) {
  auto list = List({{L"A", 1}, {L"B", 2}, {L"A", 3}, {L"", 4}, {L"", 5}});
  auto values = list.CreateValues();
  list.parameters.erase(list.parameters.begin() + 1);  // the second parameter is removed
  values->Evaluate(Request());
  std::vector<double> got;
  for (const auto& v : values->values) got.push_back(v->state == 1 ? v->value : -1);
  EXPECT_EQ(got, (std::vector<double>{11, -1, 13, -0.5, 40}));
  EXPECT_EQ(values->GetSolvedInputValues(), (std::vector<double>{11, 13}));
  // Kind 5 is not shown; the gone parameter's value is.
  EXPECT_EQ(values->GetRowItems().size(), 4u);
  EXPECT_EQ(values->GetRowItems()[1].text.str(), L"?");
  EXPECT_EQ(values->GetDisplayValues().size(), 4u);
  EXPECT_FALSE(values->GetDisplayValues()[1]);
  EXPECT_FALSE(values->GetValue(5));
  values->Reset();
  for (std::size_t k = 0; k < 5; ++k) EXPECT_FALSE(values->GetValue(k));
  for (const auto& item : values->GetRowItems()) EXPECT_EQ(item.text.str(), L"?");
}

TEST(RsmValueListTest, LoadedAgainstTheStudysParametersOrNotAtAll) {
  auto list = List({{L"A", 1}, {L"B", 2}, {L"", 5}});
  auto values = list.CreateValues();
  values->Evaluate(Request());
  CStudySaver saver;
  CZNQProjectSettings node;
  ASSERT_TRUE(values->Save(saver, node));
  std::vector<CZNQProjectSettings> children;
  ASSERT_TRUE(node.GetChildren(L"RsmValue", children));
  int solved = 0;
  EXPECT_TRUE(children[2].GetInt(L"Solved", solved));
  EXPECT_EQ(solved, 1);

  {  // Without the study's parameters: empty.
    CStudyLoader loader;
    EXPECT_TRUE(rsm::LoadRsmValueList(loader, node)->values.empty());
  }
  {  // Read whole; a kind-5 value is stored and loaded but not shown.
    CStudyLoader loader;
    loader.SetRsmParameters(list.parameters);
    auto back = rsm::LoadRsmValueList(loader, node);
    ASSERT_EQ(back->values.size(), 3u);
    EXPECT_EQ(*back->GetValue(2), 40);
    EXPECT_EQ(back->GetRowItems().size(), 2u);
  }
  {  // Two values for three parameters: empty.
    CStudyLoader loader;
    loader.SetRsmParameters(list.parameters);
    CZNQProjectSettings two = node;
    two.m_children[CZNQString(L"RsmValue")].pop_back();
    EXPECT_TRUE(rsm::LoadRsmValueList(loader, two)->values.empty());
  }
  {  // A child without "Value" empties the whole list, earlier children included.
    CStudyLoader loader;
    loader.SetRsmParameters(list.parameters);
    CZNQProjectSettings damaged = node;
    damaged.m_children[CZNQString(L"RsmValue")][2].m_values.erase(CZNQString(L"Value"));
    EXPECT_TRUE(rsm::LoadRsmValueList(loader, damaged)->values.empty());
  }
  {  // A node without "RsmParameters" loads an empty parameter list.
    CStudyLoader loader;
    EXPECT_TRUE(rsm::LoadRsmParameters(loader, CZNQProjectSettings())->parameters.empty());
  }
}

// The table offers a new list to its view: with no view attached the list is not taken, and
// the rows keep the values they had; attached again, the same list is taken and the rows get
// values of it.
TEST(RsmListsTest, ATableWithoutItsViewTakesNoList) {
  RecordingView view;
  CScenarioTable table(&view);
  table.AddParameter(Parameter(L"A"));
  table.AddGoal(Goal(L"T"));
  for (int i = 0; i < 2; ++i) table.AddScenario(table.NewScenario());
  auto list = boost::make_shared<rsm::CRsmParameterList>(List({{L"A", 1}, {L"", 4}}));
  view.attached = false;
  table.SetCharacterizationData(list->parameters);
  EXPECT_TRUE(table.GetRsmParameters().parameters.empty());
  EXPECT_TRUE(table.GetScenario(0)->rsmValues->values.empty());
  view.attached = true;
  table.SetCharacterizationData(list->parameters);
  EXPECT_EQ(table.GetRsmParameters().parameters.size(), 2u);
  EXPECT_EQ(table.GetScenario(1)->rsmValues->values.size(), 2u);
}

TEST(RsmListsTest, TableShowsTheListAndTheStudyFileKeepsIt) {
  RecordingView view;
  CScenarioTable table(&view);
  table.AddParameter(Parameter(L"A"));
  table.AddGoal(Goal(L"T"));
  for (int i = 0; i < 3; ++i) table.AddScenario(table.NewScenario());
  auto list = boost::make_shared<rsm::CRsmParameterList>(List({{L"A", 1}, {L"", 4}, {L"", 5}}));

  view.answers["SetRsmParameters"] = {3};
  table.SetRsmParameters(list);  // refused: the previous list stays, the rows keep their values
  EXPECT_NE(&table.GetRsmParameters(), list.get());
  EXPECT_TRUE(table.GetRsmParameters().parameters.empty());
  EXPECT_TRUE(table.GetScenario(0)->rsmValues->values.empty());
  table.SetRsmParameters(list);
  EXPECT_EQ(view.calls.back(), "SetRsmParameters(2)");
  for (int i = 0; i < 3; ++i) {
    auto& v = table.GetScenario(i)->rsmValues->values;
    ASSERT_EQ(v.size(), 3u);
    v[0]->value = i;
    v[0]->state = i == 1 ? 0 : 1;
    v[1]->value = i == 2 ? -1 : 0.1;
    v[1]->state = 1;
    v[2]->value = 100;
    v[2]->state = 1;
  }
  table.UpdateRsmRanges();
  EXPECT_EQ(list->parameters[0]->rangeLow, 0);
  EXPECT_EQ(list->parameters[0]->rangeHigh, 2);
  {
    Env unset("QVD_CHARACTERIZE_NET_HEAT_FLOW_THRESHOLD", nullptr);
    EXPECT_TRUE(table.HasHeatFlowImbalance());  // the third run: |-1| > 0.005 * 100
  }

  // Saved with the study and read back: the parameters, and each row's values against them.
  TempDir dir;
  StudyContent content;
  content.table = &table;
  CZNQProjectSettings root;
  std::vector<std::wstring> failures;
  ASSERT_TRUE(SaveStudy(content, root, failures));
  CStudyLoader loader;
  LoadedStudy loaded;
  std::vector<ScenarioPtr> scenarios;
  ASSERT_TRUE(LoadStudy(loader, root, dir.path().wstring(), loaded, scenarios));
  EXPECT_EQ(Kinds(loaded.rsmParameters), (std::vector<int>{1, 4, 5}));
  ASSERT_EQ(scenarios.size(), 3u);
  EXPECT_FALSE(scenarios[1]->rsmValues->GetValue(0));
  EXPECT_EQ(*scenarios[2]->rsmValues->GetValue(1), -1);

  view.answers["ClearRsmParameters"] = {3};
  table.ClearRsmParameters();
  EXPECT_EQ(table.GetRsmParameters().parameters.size(), 3u);
  table.ClearRsmParameters();
  EXPECT_TRUE(table.GetRsmParameters().parameters.empty());
  EXPECT_TRUE(table.GetScenario(0)->rsmValues->values.empty());
}

}  // namespace

namespace {

/// A run's results as a source: records what it was asked for; its request answers like
/// `Request`, or throws for the arm named `failing`.
struct Source : rsm::IRsmResultSource {
  struct Failing : Request {
    explicit Failing(std::wstring arm) : arm(std::move(arm)) {}
    double GetQuantity(const CZNQString& name, ZNQ_RsmFeature kind) const override {
      if (name.str() == arm) throw std::out_of_range("no such arm");
      return Request::GetQuantity(name, kind);
    }
    std::wstring arm;
  };
  std::unique_ptr<rsm::IRsmResultRequest> MakeRequest(const CZNQString& reference,
                                                      const std::vector<CZNQString>& arms) const override {
    asked.emplace_back(reference, arms);
    return std::make_unique<Failing>(failing);
  }
  std::wstring failing;
  mutable std::vector<std::pair<CZNQString, std::vector<CZNQString>>> asked;
};

}  // namespace

// The scenario keeps the source it was given; with a reference arm and flow arms its values are
// evaluated from the source's request for them, all of them or (when the request fails) none.
TEST(RsmValueListTest, AScenariosSourceIsKeptAndItsValuesEvaluatedOnlyWithArms) {
  auto list = List({{L"A", 1}, {L"B", 2}, {L"A", 3}, {L"", 4}, {L"", 5}});
  struct Case {
    const char* what;
    std::wstring reference;
    std::vector<CZNQString> arms;
    std::wstring failing;
    std::vector<double> values;  // -1 where unsolved
    bool throws;
  };
  const std::vector<double> untouched{7, -1, 7, -1, 7};
  const Case cases[] = {
      {"a reference and flow arms", L"R", {L"A", L"B"}, L"", {11, 22, 13, -0.5, 40}, false},
      {"no reference", L"", {L"A", L"B"}, L"", untouched, false},
      {"no flow arms", L"R", {}, L"", untouched, false},
      {"an arm without results", L"R", {L"A", L"B"}, L"B", untouched, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto values = list.CreateValues();
    for (std::size_t k = 0; k < values->values.size(); k += 2) {
      values->values[k]->value = 7;  // an earlier run's
      values->values[k]->state = 1;
    }
    CScenario scenario({}, {}, {}, values, StudyRunOptions{});
    auto source = std::make_shared<Source>();
    source->failing = c.failing;
    if (c.throws) {
      EXPECT_THROW(scenario.SetRsmSource(source, CZNQString(c.reference), c.arms), std::out_of_range);
    } else {
      scenario.SetRsmSource(source, CZNQString(c.reference), c.arms);
    }
    EXPECT_EQ(scenario.rsmSource, source);
    std::vector<double> got;
    for (const auto& v : values->values) got.push_back(v->state == 1 ? v->value : -1);
    EXPECT_EQ(got, c.values);
    const bool asked = !c.reference.empty() && !c.arms.empty();
    ASSERT_EQ(source->asked.size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(source->asked[0].first.str(), c.reference);
      EXPECT_EQ(source->asked[0].second, c.arms);
    }
  }
  // No source: none kept, nothing evaluated.
  CScenario scenario({}, {}, {}, list.CreateValues(), StudyRunOptions{});
  scenario.SetRsmSource(std::make_shared<Source>(), L"R", {L"A"});
  scenario.SetRsmSource(nullptr, L"R", {L"A"});
  EXPECT_FALSE(scenario.rsmSource);
}
