// The study definition through recording list views that refuse on script: each change is
// offered first, made only on 0, and the signals follow in their order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "run_test_support.h"
#include "study/model/feature.h"
#include "study/run/study_definition.h"

using namespace run_test;
using study_run::CStudyDefinition;

namespace {

/// Records "List.Op(args)" and answers from a script shared by the three lists.
struct Script {
  // One log for all three lists, which is what lets a test check the order of calls across them.
  std::vector<std::string> calls;
  // Keyed by the operation with its list prefix but without arguments, such as "G.AddGoal"; each
  // vector is a queue of answers.
  std::map<std::string, std::vector<int>> answers;
  // Logs the call before looking up the answer, so refused calls are recorded too. Answers are
  // used up from the front and an operation with none left is accepted with 0: {3} refuses the
  // first call and accepts the second.
  int Answer(const std::string& op, const std::string& args = {}) {
    calls.push_back(op + "(" + args + ")");
    auto it = answers.find(op);
    if (it == answers.end() || it->second.empty()) return 0;
    const int answer = it->second.front();
    it->second.erase(it->second.begin());
    return answer;
  }
  // Matches at the start of the entry only. A short prefix covers several operations: "G.Select"
  // counts both SelectGoals and SelectSummary.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

std::string Text(const CZNQString& s) { return platform::ToUtf8(s.str()); }

/// A parameter row's name without the " (Owner)" every test parameter's row carries.
std::string RowName(const VaristadParameterRow& row) {
  std::string name = Text(row.name);
  // "A (Owner)" becomes "A". A group's row has no such suffix and keeps its full text, such as
  // "Group 0".
  const auto at = name.find(" (Owner)");
  return at == std::string::npos ? name : name.substr(0, at);
}

// Joins row numbers for the log: {0, 2} gives "0,2" and an empty selection gives an empty string.
std::string Rows(const znq_shared_array<int>& rows) {
  std::string s;
  for (std::size_t i = 0; i < rows.size(); ++i) s += (i ? "," : "") + std::to_string(rows[i]);
  return s;
}

// Besides logging, this fake keeps its own copy of the shown rows and changes it only when the
// scripted answer is 0. Tests compare that copy with the definition's list to see that the two
// stay in step.
class ParamListFake : public study_run::IZNQParametricStudyParamList {
 public:
  explicit ParamListFake(Script& s) : m_s(s) {}
  std::vector<std::string> rows;  // what the list shows
  int AddParameter(const VaristadParameterRow& row) override {
    const int rc = m_s.Answer("P.Add", RowName(row));
    if (rc == 0) rows.push_back(RowName(row));
    return rc;
  }
  // Logs index, name and mark, as in "P.Set(2:C:1)". The copy in rows is left alone, so it follows
  // adds and removals but not later renames.
  int SetParameter(int index, const VaristadParameterRow& row) override {
    return m_s.Answer("P.Set", std::to_string(index) + ":" + RowName(row) + ":" + std::to_string(row.marked));
  }
  int SelectParameters(const znq_shared_array<int>& r) override { return m_s.Answer("P.Select", Rows(r)); }
  // The index is used directly to erase from rows, so on an accepted removal it must be a row the
  // list currently shows.
  int RemoveParameter(int index) override {
    const int rc = m_s.Answer("P.Remove", std::to_string(index));
    if (rc == 0) rows.erase(rows.begin() + index);
    return rc;
  }
  int RemoveAllParameters() override {
    const int rc = m_s.Answer("P.RemoveAll");
    if (rc == 0) rows.clear();
    return rc;
  }

 private:
  Script& m_s;
};

// Serves as both the goal list and the criteria list; the prefix keeps their entries apart in the
// shared log. Unlike the parameter fake it holds no rows, so tests judge it by its calls alone.
class GoalListFake : public study_run::IZNQParametricStudyGoalList {
 public:
  GoalListFake(Script& s, std::string prefix) : m_s(s), m_p(std::move(prefix)) {}
  int AddGoal(const VaristadCriteriaRow& row) override { return m_s.Answer(m_p + "AddGoal", Text(row.name)); }
  int SetGoal(int index, const VaristadCriteriaRow& row) override {
    return m_s.Answer(m_p + "SetGoal", std::to_string(index) + ":" + Text(row.name));
  }
  int SelectGoals(const znq_shared_array<int>& r) override {
    return m_s.Answer(m_p + "SelectGoals", Rows(r));
  }
  int RemoveGoal(int index) override { return m_s.Answer(m_p + "RemoveGoal", std::to_string(index)); }
  int RemoveAllGoals() override { return m_s.Answer(m_p + "RemoveAllGoals"); }
  // Name and tag are joined by a slash, so an item S with tag s is logged as "G.AddSummary(S/s)".
  int AddSummaryItem(const CZNQString& name, const CZNQString& tag) override {
    return m_s.Answer(m_p + "AddSummary", Text(name) + "/" + Text(tag));
  }
  int SelectSummaryItems(const znq_shared_array<int>& r) override {
    return m_s.Answer(m_p + "SelectSummary", Rows(r));
  }
  int RemoveSummaryItem(int index) override {
    return m_s.Answer(m_p + "RemoveSummary", std::to_string(index));
  }
  int RemoveAllSummaryItems() override { return m_s.Answer(m_p + "RemoveAllSummary"); }

 private:
  Script& m_s;
  std::string m_p;
};

struct Views : study_run::IDefinitionViews {
  // Must stay ahead of the three lists, which are constructed with a reference to it.
  Script script;
  ParamListFake params{script};
  GoalListFake goals{script, "G."};
  GoalListFake criteria{script, "C."};
  // Set to false to act as a study without a panel: GetUI then reports no view, although the list
  // pointers remain valid.
  bool attached = true;
  bool GetUI() override { return attached; }
  study_run::IZNQParametricStudyParamList* GetParamList() override { return &params; }
  study_run::IZNQParametricStudyGoalList* GetGoalList() override { return &goals; }
  study_run::IZNQParametricStudyGoalList* GetCriteriaList() override { return &criteria; }
};

// Ties a definition to the fake views and records its signals by name in the order they are
// raised. The members depend on their order: the definition takes the address of the views, and
// the connections come last so that they are cut before the vector their slots write to is
// destroyed.
struct DefinitionFixture {
  Views views;
  CStudyDefinition def{&views};
  std::vector<std::string> raised;
  std::vector<boost::signals2::scoped_connection> connections;
  DefinitionFixture() {
    connections.emplace_back(def.ConnectChanged([this] { raised.push_back("Changed"); }));
    connections.emplace_back(def.ConnectRowsUpdated([this] { raised.push_back("RowsUpdated"); }));
    connections.emplace_back(def.ConnectOutputsAdded([this] { raised.push_back("OutputsAdded"); }));
    connections.emplace_back(def.ConnectOutputsRemoved([this] { raised.push_back("OutputsRemoved"); }));
  }
  // Forgets the calls and signals of the setup, so that a test sees only what its next step
  // causes. Scripted answers, the rows shown and the definition's contents stay.
  void Reset() {
    raised.clear();
    views.script.calls.clear();
  }
  // A star marks a group member, so "G", "A*", "B*", "C" reads as group G with two members,
  // followed by a plain parameter.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& p : def.Parameters()) names.push_back(Text(p->Name) + (p->IsSubParam ? "*" : ""));
    return names;
  }
  // Adds the group while it is still empty; members join later through AddParameterToGroup. The
  // name set here is seen in Names, while the list view shows the group as "Group 0".
  boost::shared_ptr<CComplexParameter> Group(const wchar_t* name) {
    auto g = CComplexParameter::Create();
    g->Name = name;
    def.AddParameter(g);
    return g;
  }
};

using Strings = std::vector<std::string>;

TEST(StudyDefinitionTest, RefusedOrViewlessChangesLeaveEverythingAsItWas) {
  // Each case: an operation, the answer the view gives, the lists and signals expected.
  struct Case {
    const char* what;
    const char* refusedOp;
    std::function<void(DefinitionFixture&)> act;
  };
  // The operation name must match the key the fake logs under, or the scripted refusal would never
  // be used and the change would go through.
  const std::vector<Case> cases = {
      {"add parameter", "P.Add", [](DefinitionFixture& f) { f.def.AddParameter(Parameter(L"Z")); }},
      {"remove parameter", "P.Remove", [](DefinitionFixture& f) { f.def.RemoveParameter(0); }},
      {"add goal", "G.AddGoal", [](DefinitionFixture& f) { f.def.AddGoal(Goal(L"Z")); }},
      {"remove goal", "G.RemoveGoal", [](DefinitionFixture& f) { f.def.RemoveGoal(0); }},
      {"add item", "G.AddSummary",
       [](DefinitionFixture& f) { f.def.AddSummaryItem(SummaryItem(L"Z", L"z")); }},
      {"remove item", "G.RemoveSummary", [](DefinitionFixture& f) { f.def.RemoveSummaryItem(0); }},
      {"add criterion", "C.AddGoal", [](DefinitionFixture& f) { f.def.AddCriterion(Goal(L"Z")); }},
  };
  for (const auto& c : cases) {
    // Two different non-zero codes, so that refusal is tied to "not 0" and not to one particular
    // value.
    for (int code : {3, 11}) {
      SCOPED_TRACE(std::string(c.what) + " answered " + std::to_string(code));
      DefinitionFixture f;
      auto criterion = Goal(L"K");
      f.def.AddParameter(Parameter(L"A"));
      f.def.AddGoal(Goal(L"T"));
      f.def.AddSummaryItem(SummaryItem(L"S", L"s"));
      f.def.AddCriterion(criterion);
      f.Reset();
      // Scripted only after the setup adds; set earlier, the refusal would be used up by adding A,
      // T, S or K.
      f.views.script.answers[c.refusedOp] = {code};
      c.act(f);
      EXPECT_EQ(f.Names(), Strings{"A"});
      EXPECT_EQ(f.def.GetGoalCount(), 1);
      EXPECT_EQ(f.def.GetSummaryCount(), 1);
      // Compares pointers: the criterion must still be the very object added in the setup, not Z
      // or an equal copy.
      EXPECT_EQ(f.def.GetTargetGoal(), criterion);
      EXPECT_TRUE(f.raised.empty());
      // A refused add must not move the selection either, so neither list may receive a select
      // call.
      EXPECT_EQ(f.views.script.Count("P.Select") + f.views.script.Count("G.Select"), 0);
    }
  }
  // Without a panel nothing is even offered.
  DefinitionFixture f;
  // No call reaches the script from here on, so the empty log below shows that the definition asks
  // for the view first.
  f.views.attached = false;
  f.def.AddParameter(Parameter(L"A"));
  f.def.AddGoal(Goal(L"T"));
  f.def.AddCriterion(Goal(L"K"));
  f.def.ClearAll();
  EXPECT_EQ(f.def.GetParameterCount() + f.def.GetGoalCount(), 0);
  EXPECT_FALSE(f.def.GetTargetGoal());
  EXPECT_TRUE(f.views.script.calls.empty());
  EXPECT_TRUE(f.raised.empty());
}

TEST(StudyDefinitionTest, AcceptedAddsSelectTheNewRowThenSignal) {
  DefinitionFixture f;
  // Two goals go in beforehand so that the new one lands on row 2; with an empty list, a selection
  // stuck at 0 would go unnoticed.
  f.def.AddGoal(Goal(L"T1"));
  f.def.AddGoal(Goal(L"T2"));
  f.Reset();
  f.def.AddGoal(Goal(L"T3"));
  EXPECT_EQ(f.views.script.calls, (Strings{"G.AddGoal(T3)", "G.SelectGoals(2)"}));
  EXPECT_EQ(f.raised, (Strings{"Changed", "OutputsAdded"}));
  f.Reset();
  f.def.AddParameter(Parameter(L"A"));
  EXPECT_EQ(f.views.script.calls, (Strings{"P.Add(A)", "P.Select(0)"}));
  // A parameter is an input, so adding one raises no OutputsAdded, unlike the goal above.
  EXPECT_EQ(f.raised, Strings{"Changed"});
  // Starts at a value that is no valid position, so the 1 checked below must have been written by
  // FindGoal.
  unsigned at = 9;
  // The argument is a newly made goal, so the match is by equality and not by object.
  EXPECT_TRUE(f.def.FindGoal(Goal(L"T2"), at));
  EXPECT_EQ(at, 1u);
  EXPECT_FALSE(f.def.FindParameter(nullptr, at));

  // The selection's answer is not looked at.
  f.views.script.answers["G.SelectSummary"] = {3};
  // The selection is refused, yet the item stays: only the answer to the add decides.
  f.def.AddSummaryItem(SummaryItem(L"S", L"s"));
  EXPECT_EQ(f.def.GetSummaryCount(), 1);
}

TEST(StudyDefinitionTest, GroupsKeepTheirMembersBehindThem) {
  {  // Removing one member of a two-member group dissolves the group.
    DefinitionFixture f;
    auto g = f.Group(L"G");
    auto a = Parameter(L"A"), b = Parameter(L"B"), c = Parameter(L"C");
    for (auto& p : {a, b, c}) f.def.AddParameter(p);
    // Joining moves a parameter to just behind its group's last member, so the entries must follow
    // the group without a gap.
    ASSERT_TRUE(f.def.AddParameterToGroup(a, g));
    ASSERT_TRUE(f.def.AddParameterToGroup(b, g));
    EXPECT_EQ(f.Names(), (Strings{"G", "A*", "B*", "C"}));
    // The view gets the same order as the definition, but shows the group under its row text and
    // members without a mark.
    EXPECT_EQ(f.views.params.rows, (Strings{"Group 0", "A", "B", "C"}));
    EXPECT_EQ(f.def.FindOwnerGroup(b), g);
    EXPECT_FALSE(f.def.FindOwnerGroup(c));  // a plain parameter right after the last member
    f.def.RemoveParameter(1);               // the group entry goes, the other member ends the list
    // Entry 1 was A. With A gone only B is left in G, too few for a group, so G goes as well and B
    // is put back as a plain parameter behind C.
    EXPECT_EQ(f.Names(), (Strings{"C", "B"}));
    EXPECT_EQ(f.views.params.rows, f.Names());
    // The dissolved group object is still held here and must have let go of its members.
    EXPECT_EQ(g->GetParameterCount(), 0);
  }
  {  // Removing a group takes its members along; the view is rebuilt from what is left.
    DefinitionFixture f;
    auto g = f.Group(L"G");
    auto a = Parameter(L"A"), b = Parameter(L"B"), c = Parameter(L"C");
    for (auto& p : {a, b, c}) f.def.AddParameter(p);
    f.def.AddParameterToGroup(a, g);
    f.def.AddParameterToGroup(b, g);
    f.Reset();
    // Entry 0 is the group itself, so G, A and B all go in this one call.
    f.def.RemoveParameter(0);
    EXPECT_EQ(f.Names(), Strings{"C"});
    EXPECT_EQ(f.views.params.rows, Strings{"C"});
    // Only the last signal is pinned; others may be raised before it.
    EXPECT_EQ(f.raised.back(), "Changed");
  }
  {  // Ungrouping a member of a three-member group moves it to the end; the group keeps two.
    DefinitionFixture f;
    auto g = f.Group(L"G");
    auto a = Parameter(L"A"), b = Parameter(L"B"), c = Parameter(L"C"), d = Parameter(L"D");
    for (auto& p : {a, b, c, d}) f.def.AddParameter(p);
    for (auto& p : {a, b, c}) f.def.AddParameterToGroup(p, g);
    // B sits in the middle of the members. Taking it out must close the gap between A and C, or C
    // would no longer follow its group directly.
    EXPECT_TRUE(f.def.UngroupParameter(b));
    EXPECT_EQ(f.Names(), (Strings{"G", "A*", "C*", "D", "B"}));
    EXPECT_EQ(g->GetParameterCount(), 2);
    // D belongs to no group, so there is nothing to undo and the call reports false.
    EXPECT_FALSE(f.def.UngroupParameter(d));
    EXPECT_FALSE(f.def.AddParameterToGroup(g, g));
    EXPECT_TRUE(f.def.UngroupParameter(g));  // the group itself: dissolved, members at the end
    // From G, A*, C*, D, B the group entry disappears, D and B move up, and A and C are appended
    // in their member order.
    EXPECT_EQ(f.Names(), (Strings{"D", "B", "A", "C"}));
    EXPECT_EQ(f.views.params.rows, f.Names());
  }
}

TEST(StudyDefinitionTest, RemovedParameterFreesTheGoalsThatTargetIt) {
  DefinitionFixture f;
  auto a = Parameter(L"A");
  f.def.AddParameter(a);
  f.def.AddParameter(Parameter(L"B"));
  auto t1 = Goal(L"T1"), t2 = Goal(L"T2");
  f.def.AddGoal(t1);
  f.def.AddGoal(t2);
  t2->targetType = TARGET_TABLE;
  // A value kept beside the table target, to show that falling back to a constant target does not
  // overwrite it.
  t2->targetConstant = 4.5;
  t2->targetTable = znq_shared_array<std::pair<double, double>>(1);
  t2->targetParameter = Parameter(L"A");  // an equal parameter, not the same object
  f.Reset();
  f.def.RemoveParameter(0);
  // With its parameter gone a table target has nothing to look up, so the goal turns into a
  // constant one and drops both table and reference.
  EXPECT_EQ(t2->targetType, TARGET_CONSTANT);
  EXPECT_EQ(t2->targetConstant, 4.5);
  EXPECT_EQ(t2->targetTable.size(), 0u);
  EXPECT_FALSE(t2->targetParameter);
  // Only T2 is sent again; T1 at row 0 never referred to the parameter.
  EXPECT_EQ(f.views.script.calls, (Strings{"P.Remove(0)", "G.SetGoal(1:T2)"}));
  // The goal row's update is signalled before the removal itself, so a listener on Changed finds
  // the goals already freed.
  EXPECT_EQ(f.raised, (Strings{"RowsUpdated", "Changed"}));
  EXPECT_EQ(f.Names(), Strings{"B"});
}

TEST(StudyDefinitionTest, MarksRowsAndLimitFreedom) {
  DefinitionFixture f;
  auto a = Parameter(L"A"), b = Parameter(L"B"), c = Parameter(L"C");
  for (auto& p : {a, b, c}) f.def.AddParameter(p);
  f.def.MarkParameter(b);
  f.Reset();
  f.def.MarkParameter(c);
  // The old mark is cleared before the new one is set, so the list never shows two marked rows;
  // the unaffected row A is not sent.
  EXPECT_EQ(f.views.script.calls, (Strings{"P.Set(1:B:0)", "P.Set(2:C:1)"}));
  f.Reset();
  f.def.MarkParameter(nullptr);  // only the marked row is sent again
  EXPECT_EQ(f.views.script.calls, Strings{"P.Set(2:C:0)"});
  EXPECT_TRUE(f.raised.empty());

  // Limit freedom by the feature's identity text ("{F-name}" in these parameters).
  auto limited = [](const wchar_t* name) {
    auto p = Parameter(name);
    // Rebuilds the parameter with a closed range from 0 to 1, so 7 is accepted only while its
    // limits are lifted.
    auto q = CNumericParameter::Create(
        *p, *p, {CNumericParameter::REAL, CNumericParameter::INCLUSIVE, 0, CNumericParameter::INCLUSIVE, 1},
        0.5, vtMinMaxN);
    return q;
  };
  auto x = limited(L"X"), y = limited(L"Y");
  // Set before X is in the list: the freedom must also reach parameters added later.
  f.def.SetLimitFreeFeatures({CZNQString(L"{F-X}")});
  f.def.AddParameter(x);
  f.def.AddParameter(y);
  EXPECT_TRUE(x->CheckValue(7));
  EXPECT_FALSE(y->CheckValue(7));
  f.def.ClearLimitFreeFeatures();
  // Clearing puts the limits back on a parameter already in the list, not just on later ones.
  EXPECT_FALSE(x->CheckValue(7));
  // The other order from the X case: Y is already listed when its feature is freed.
  f.def.SetLimitFreeFeatures({CZNQString(L"{F-Y}")});
  EXPECT_TRUE(y->CheckValue(7));
  // A, B and C from the start plus X and Y; lifted limits do not change the count.
  EXPECT_EQ(f.def.CountVariedParameters(), 5);
}

TEST(StudyDefinitionTest, CriterionAndClearing) {
  DefinitionFixture f;
  auto k = Goal(L"K");
  f.def.AddCriterion(k);
  EXPECT_EQ(f.raised, (Strings{"Changed", "OutputsAdded"}));
  f.Reset();
  // A refusal for the single removal, which behaves differently from the refused clearing further
  // down.
  f.views.script.answers["C.RemoveGoal"] = {3};
  f.def.RemoveCriterion();  // dropped before asking; a refusal only silences the signals
  EXPECT_FALSE(f.def.GetTargetGoal());
  EXPECT_TRUE(f.raised.empty());

  f.def.AddParameter(Parameter(L"A"));
  f.def.AddGoal(Goal(L"T"));
  f.def.AddSummaryItem(SummaryItem(L"S", L"s"));
  f.def.AddCriterion(k);
  f.Reset();
  f.views.script.answers["C.RemoveAllGoals"] = {3};
  f.def.ClearAll();
  EXPECT_EQ(f.def.GetParameterCount() + f.def.GetGoalCount() + f.def.GetSummaryCount(), 0);
  // Here the refusal does keep the criterion, while the other lists, whose clearing was accepted,
  // end up empty.
  EXPECT_EQ(f.def.GetTargetGoal(), k);
  // One signal for the whole clearing, not one per list, and no OutputsRemoved.
  EXPECT_EQ(f.raised, Strings{"Changed"});

  f.def.AddGoal(Goal(L"T"));
  f.Reset();
  f.views.script.answers["G.RemoveAllGoals"] = {3};
  f.def.ClearGoals();  // refused: goals kept, signals all the same
  EXPECT_EQ(f.def.GetGoalCount(), 1);
  EXPECT_EQ(f.raised, (Strings{"Changed", "OutputsRemoved"}));
  f.Reset();
  f.def.UpdateCriterionRow();
  f.def.UpdateGoalRow(0);
  f.def.UpdateGoalRow(1);  // outside the list: nothing
  // The criteria list holds a single row, so the criterion is sent as index 0.
  EXPECT_EQ(f.views.script.calls, (Strings{"C.SetGoal(0:K)", "G.SetGoal(0:T)"}));
  // One signal for each row sent; the call with index 1 adds none.
  EXPECT_EQ(f.raised, (Strings{"RowsUpdated", "RowsUpdated"}));
}

TEST(StudyDefinitionTest, MemberRowUpdateSendsItsGroupRowToo) {
  DefinitionFixture f;
  auto g = f.Group(L"G");
  auto a = Parameter(L"A"), b = Parameter(L"B");
  f.def.AddParameter(a);
  f.def.AddParameter(b);
  f.def.AddParameterToGroup(a, g);
  f.def.AddParameterToGroup(b, g);
  f.Reset();
  // The entries are the group at 0, A at 1 and B at 2. The member's row goes out first, then the
  // row of its group.
  f.def.UpdateParameterRow(2);
  EXPECT_EQ(f.views.script.calls, (Strings{"P.Set(2:B:0)", "P.Set(0:Group 0:0)"}));
  EXPECT_EQ(f.raised, (Strings{"RowsUpdated", "RowsUpdated"}));
}

}  // namespace

namespace {

TEST(StudyDefinitionTest, RefreshPassesRunAlikeOverTheDefinitionAndTheTable) {
  DefinitionFixture f;
  RecordingView tableView;
  CScenarioTable table(&tableView);
  auto t = Goal(L"T"), gone = Goal(L"Gone");
  // The definition and the table share the same goal objects, so the second pass meets goals that
  // the first has already refreshed.
  for (auto& g : {t, gone}) {
    f.def.AddGoal(g);
    table.AddGoal(g);
  }
  f.Reset();
  tableView.calls.clear();
  refresh::Missing goals;
  // The host's goal is matched by its identity text, not its name, which is why a renamed goal is
  // still recognised as T.
  const std::vector<refresh::HostGoal> host{{L"{G-T}", L"T renamed"}};
  f.def.UpdateStudyGoals(host, goals);
  table.UpdateGoalColumns(host, goals);
  // The missing goal's row is sent too, so the view can show its changed state.
  EXPECT_EQ(f.views.script.calls, (Strings{"G.SetGoal(0:T renamed)", "G.SetGoal(1:Gone)"}));
  EXPECT_EQ(tableView.Count("UpdateGoalColumn"), 2);
  EXPECT_EQ(t->GetName().str(), L"T renamed");
  EXPECT_FALSE(gone->present);
  ASSERT_EQ(goals.names.size(), 1u);  // the shared list holds the name once
  EXPECT_EQ(goals.names[0].str(), L"Gone");

  // A host parameter that is no longer reported: missing in both, one name.
  auto a = Parameter(L"A");
  f.def.AddParameter(a);
  table.AddParameter(a);
  f.Reset();
  tableView.calls.clear();
  refresh::Missing parameters;
  // An empty host list means that no host parameter is reported any more, so A is marked as not
  // present.
  f.def.UpdateHostParameters({}, parameters);
  table.UpdateHostParameterColumns({}, parameters);
  EXPECT_FALSE(a->IsPresent());
  EXPECT_EQ(f.views.script.Count("P.Set"), 1);
  EXPECT_EQ(tableView.Count("UpdateParameterColumn"), 1);
  ASSERT_EQ(parameters.names.size(), 1u);
  // The missing list names a parameter together with its owner, unlike a goal, which appears by
  // name alone.
  EXPECT_EQ(parameters.names[0].str(), L"A(Body)");
}

}  // namespace
