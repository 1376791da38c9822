// The add services: members joining the group that heads them, the order of study adds and
// refreshes, the criterion goal, and the nesting lock counts of the add buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/base/text.h"
#include "study/controller/add_services.h"
#include "study/model/complex_parameter.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/numeric_parameter.h"

namespace {

using ParameterPtr = boost::shared_ptr<CParameter>;

/// Records every change and refresh in one log.
class RecordingTarget : public IStudyAddTarget {
 public:
  VaristadMode GetStudyMode() const override { return mode; }
  void AddStudyParameter(const ParameterPtr& p) override { log.push_back("add " + Name(*p)); }
  void AddStudyGoal(const boost::shared_ptr<CGoal>& g) override {
    log.push_back("goal " + platform::ToUtf8(g->GetName().c_str()));
  }
  void AddStudyCriterion(const boost::shared_ptr<CGoal>& g) override {
    log.push_back("criterion " + platform::ToUtf8(g->GetName().c_str()));
  }
  void AddStudySummaryItem(const boost::shared_ptr<CResultSummaryItem>& item) override {
    log.push_back("summary " + platform::ToUtf8(item->GetName().c_str()));
  }
  void EnsureCalibrationParameter() override { log.push_back("calibration"); }
  void ResendParameterRows() override { log.push_back("resend"); }
  void SetParametersChanged() override { log.push_back("parameters changed"); }
  void SetGoalsChanged() override { log.push_back("goals changed"); }
  void UpdateTabsForMode() override { log.push_back("tabs"); }
  // Kept out of the log, so tests can compare the whole log without listing button updates. The
  // map holds the last state told for each button; reading it with at() also fails the test if the
  // button was never set.
  void SetButtonEnabled(VaristadButton button, bool enabled) override { buttons[button] = enabled; }

  static std::string Name(const CParameter& p) { return platform::ToUtf8(p.Name.c_str()); }
  // Matches whole entries, so "add P" does not count "add P2".
  std::size_t Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }

  VaristadMode mode = modeWhatIf;
  std::vector<std::string> log;
  std::map<VaristadButton, bool> buttons;
};

// The member flag only says that the parameter wants to belong to a group; which group takes it is
// left to the service under test.
ParameterPtr Plain(const wchar_t* name, bool member = false) {
  CParameterDefinition def;
  def.Name = name;
  def.IsSubParam = member;
  return CNumericParameter::Create(def, CNumber(10, nullptr), {}, 1.0, vtMinMax);
}

// The group starts empty, so any members found later were put there by the service.
ParameterPtr Group(const wchar_t* name) {
  auto group = CComplexParameter::Create();
  group->Name = name;
  return group;
}

// Expects a parameter made by Group, since the cast to the group type is relied on. Names come
// back in the group's own order.
std::vector<std::string> Members(const ParameterPtr& group) {
  std::vector<std::string> names;
  const auto* complex = dynamic_cast<const CComplexParameter*>(group.get());
  for (int i = 0; i < complex->GetParameterCount(); ++i)
    names.push_back(RecordingTarget::Name(*complex->GetParameter(i)));
  return names;
}

// Members are added to the study as well as to their group, and the three refresh steps follow
// once, after the last add. The what-if mode of the target explains why no calibration entry
// appears.
TEST(AddServices, MembersJoinTheGroupThatHeadsThemAndEveryParameterIsAddedInOrder) {
  RecordingTarget target;
  CAddServices services(target);
  const auto g = Group(L"G");
  services.AddParameters({g, Plain(L"m1", true), Plain(L"m2", true), Plain(L"P")});
  EXPECT_EQ(Members(g), (std::vector<std::string>{"m1", "m2"}));
  const std::vector<std::string> expected = {"add G",  "add m1", "add m2", "add P", "parameters changed",
                                             "resend", "tabs"};
  EXPECT_EQ(target.log, expected);
  EXPECT_TRUE(target.buttons.at(btnImportHostParameters));
  EXPECT_TRUE(target.buttons.at(btnAddDimensions));
  EXPECT_TRUE(target.buttons.at(btnAddDesignTableParameters));
}

// Runs each list through a fresh target and service, then checks the groups' members, the re-send,
// the flag of an unclaimed member and the number of adds.
TEST(AddServices, WhereMembersLandByTheirPlaceInTheList) {
  struct Case {
    const char* what;
    std::vector<ParameterPtr> list;  // groups are named G1, G2
    std::vector<std::string> g1, g2;
    // Expected to be true just when at least one member joined a group.
    bool resent;
  };
  // Fresh groups per case: members are kept by the group objects.
  const auto make = [](std::initializer_list<ParameterPtr> l) { return std::vector<ParameterPtr>(l); };
  std::vector<Case> cases;
  {
    auto a = Group(L"G1");
    cases.push_back(
        {"a member before any group joins none", make({Plain(L"m0", true), a, Plain(L"P")}), {}, {}, false});
  }
  {
    auto a = Group(L"G1");
    // The plain parameter P does not close the group: m1 and m2 still go to G1, the latest group
    // before them.
    cases.push_back({"members after a plain parameter that follows a group join that group",
                     make({a, Plain(L"P"), Plain(L"m1", true), Plain(L"m2", true)}),
                     {"m1", "m2"},
                     {},
                     true});
  }
  {
    auto a = Group(L"G1"), b = Group(L"G2");
    // Only the latest group takes members, so m2 goes to G2 and G1 keeps m1 alone.
    cases.push_back({"a second group takes the members after it",
                     make({a, Plain(L"m1", true), b, Plain(L"m2", true)}),
                     {"m1"},
                     {"m2"},
                     true});
  }
  {
    auto a = Group(L"G1");
    cases.push_back({"a group with no members re-sends nothing", make({a, Plain(L"P")}), {}, {}, false});
  }
  for (const Case& c : cases) {
    RecordingTarget target;
    CAddServices services(target);
    services.AddParameters(c.list);
    // The groups are found again by name, as a case keeps only its list. A pointer stays null when
    // the case has no such group, and the check of its members is skipped.
    ParameterPtr first, second;
    for (const auto& p : c.list) {
      if (p->Name == CZNQString(L"G1")) first = p;
      if (p->Name == CZNQString(L"G2")) second = p;
    }
    if (first) {
      EXPECT_EQ(Members(first), c.g1) << c.what;
    }
    if (second) {
      EXPECT_EQ(Members(second), c.g2) << c.what;
    }
    // One re-send covers the whole call: the case with two groups and two joined members still
    // expects 1, not 2.
    EXPECT_EQ(target.Count("resend"), c.resent ? 1u : 0u) << c.what;
    for (const auto& p : c.list) {
      if (p->Name == CZNQString(L"m0")) {
        // Plain set this flag to true for m0, so finding it false shows that the service cleared
        // it.
        EXPECT_FALSE(p->IsSubParam) << "a member that joined no group stands on its own";
      }
    }
    // Counts by prefix because the names differ; the space after "add" is part of the prefix. A
    // list of four must give four such entries.
    EXPECT_EQ(
        static_cast<std::size_t>(std::count_if(target.log.begin(), target.log.end(),
                                               [](const std::string& s) { return s.rfind("add ", 0) == 0; })),
        c.list.size())
        << c.what << ": every parameter, members included, goes into the study";
  }
}

TEST(AddServices, OnlyACalibrationStudyMakesSureOfItsCalibratedParameterAfterTheAdds) {
  // The loop relies on the mode numbers running from 0 to 6 without a gap; a mode added after the
  // last one needs a new upper limit here.
  for (int mode = modeWhatIf; mode <= modeVANTOR; ++mode) {
    RecordingTarget target;
    target.mode = static_cast<VaristadMode>(mode);
    CAddServices(target).AddParameters({Plain(L"P")});
    EXPECT_EQ(target.Count("calibration"), mode == modeCalibration ? 1u : 0u) << "mode " << mode;
    if (mode == modeCalibration) {
      const auto at = std::find(target.log.begin(), target.log.end(), "calibration");
      // Entry 0 is "add P", so the calibration step must be entry 1, ahead of the refresh entries.
      EXPECT_EQ(at - target.log.begin(), 1) << "after the parameter was added";
    }
  }
}

TEST(AddServices, GoalsCriterionAndSummaryItemsAreAddedThenRefreshed) {
  const auto goal = [](const wchar_t* name) { return CGoal::Create(CNumber(20, nullptr), L"{id}", name); };
  {
    RecordingTarget target;
    // Two goals cause a single refresh, and it is the goals' one: neither a parameter change nor a
    // re-send of rows is logged.
    CAddServices(target).AddGoals({goal(L"T1"), goal(L"T2")});
    EXPECT_EQ(target.log, (std::vector<std::string>{"goal T1", "goal T2", "goals changed", "tabs"}));
    EXPECT_TRUE(target.buttons.at(btnAddGoals));
  }
  {
    RecordingTarget target;
    // Just the first goal of the list becomes the criterion; the second leaves no trace in the
    // log.
    CAddServices(target).SetCriterionGoal({goal(L"First"), goal(L"Second")});
    EXPECT_EQ(target.log, (std::vector<std::string>{"criterion First", "goals changed", "tabs"}));
  }
  {
    RecordingTarget target;
    // An empty list adds nothing but still runs the refresh.
    CAddServices(target).SetCriterionGoal({});
    EXPECT_EQ(target.log, (std::vector<std::string>{"goals changed", "tabs"}));
    // Asks only whether the button was updated, not which state it got.
    EXPECT_EQ(target.buttons.count(btnAddGoals), 1u);
  }
  {
    RecordingTarget target;
    // Summary items share the refresh of the goals, so the log ends in the same two entries.
    CAddServices(target).AddSummaryItems({CResultSummaryItem::Create(L"Max T", L"Temperature", L"tag1")});
    EXPECT_EQ(target.log, (std::vector<std::string>{"summary Max T", "goals changed", "tabs"}));
  }
}

// Takes each kind through the counts 1, 2, 1, 0 and back to 1, then checks that a held lock
// outlasts a refresh.
TEST(AddServices, LocksNestAndEachKeepsItsOwnButtonDisabled) {
  using K = CAddCommandLocks;
  for (const K::Kind kind :
       {K::kImportParameters, K::kDimensions, K::kDesignTable, K::kGoals, K::kCompareFeatures}) {
    RecordingTarget target;
    CAddServices services(target);
    const VaristadButton button = K::ButtonOf(kind);
    services.Lock(kind);
    services.Lock(kind);
    EXPECT_FALSE(target.buttons.at(button));
    services.Unlock(kind);
    EXPECT_FALSE(target.buttons.at(button)) << "two locks need two unlocks";
    services.Unlock(kind);
    EXPECT_TRUE(target.buttons.at(button));
    // An unlock too many does not let the count go below 0: the next lock disables again.
    services.Unlock(kind);
    // With a count of -1 the next lock would only bring it back to 0 and leave the button enabled.
    EXPECT_EQ(services.Locks().Count(kind), 0);
    services.Lock(kind);
    EXPECT_FALSE(target.buttons.at(button));
    for (const K::Kind other :
         {K::kImportParameters, K::kDimensions, K::kDesignTable, K::kGoals, K::kCompareFeatures})
      if (other != kind) {
        // Asks the locks directly, so the check does not depend on the target having been told
        // about the other buttons.
        EXPECT_TRUE(services.Locks().IsEnabled(other));
      }
  }
  EXPECT_EQ(K::ButtonOf(K::kGoals), btnAddGoals);
  EXPECT_EQ(K::ButtonOf(K::kCompareFeatures), btnAddCompareFeatures);

  // A held parameter lock survives the refresh that adding parameters makes.
  RecordingTarget target;
  CAddServices services(target);
  services.Lock(K::kDimensions);
  // The refresh after the add updates the parameter buttons from the lock counts, so it must leave
  // the dimensions button off while the unlocked import button comes on.
  services.AddParameters({Plain(L"P")});
  EXPECT_FALSE(target.buttons.at(btnAddDimensions));
  EXPECT_TRUE(target.buttons.at(btnImportHostParameters));
}

}  // namespace
