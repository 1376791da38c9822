// Validation: the item checks on hand-made lists (tables of what changed in the host), and the
// whole request on the stand-in core, whose data files and values the study is checked against.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "study/controller/tests/standin_host.h"
#include "study/controller/validation_checks.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/numeric_parameter.h"

namespace {

namespace fs = std::filesystem;
using ParameterPtr = boost::shared_ptr<CParameter>;

// Every call builds a new group and a new feature, so a study item and a host item made here share
// no object even when their UUIDs are equal. A match found by the checks therefore rests on
// compared values, not on pointers. The content argument decides how a check treats the item: the
// default makes a host feature, while GROUP_MODEL_VALUES and GROUP_DESIGN_TABLE give the
// dimensions and design table entries.
boost::shared_ptr<CFeature> Feature(const wchar_t* uuid, const wchar_t* name,
                                    GroupContentType content = GROUP_FEATURES, int type = 300) {
  return CFeature::Create(CGroup::Create(content, type, L"g"), uuid, name);
}

// The feature serves both as the parameter's feature and as its parent. The dimensions and table
// entries below pass type -1 and an empty id, so they carry no host identifier to match by.
boost::shared_ptr<CNumericParameter> Numeric(const boost::shared_ptr<CFeature>& feature, const wchar_t* name,
                                             const wchar_t* id, double value, int type = 300) {
  CParameterDefinition def;
  def.Feature = feature;
  def.Parent = feature;
  def.Type = type;
  def.Name = name;
  def.ID = id;
  return CNumericParameter::Create(def, CNumber(10, nullptr), {}, value, vtMinMax);
}

// The cast to a reference throws std::bad_cast for a parameter that is not numeric, so a wrong
// type ends the test instead of giving a meaningless number. The pointer itself must not be null.
double ValueOf(const ParameterPtr& p) { return dynamic_cast<CNumericParameter&>(*p).GetCurrentValue(); }

// Either half of the key is enough for a match: the feature UUID or the identifier may differ, but
// not both. With {F}/"P" in the study, a host item {G}/"P" is still found, while {G}/"P2" counts
// as missing.
TEST(ValidationChecks, ParametersAgainstTheHostsParameterFile) {
  struct Case {
    const char* what;
    const wchar_t *uuid, *id;  // the host's feature UUID and identifier for the study's {F}/"P"
    bool found;
  };
  const Case cases[] = {
      {"unchanged", L"{F}", L"P", true},
      {"only the identifier changed", L"{F}", L"P2", true},
      {"only the feature changed", L"{G}", L"P", true},
      {"both changed", L"{G}", L"P2", false},
  };
  for (const Case& c : cases) {
    auto study = Numeric(Feature(L"{F}", L"Heater"), L"Power", L"P", 1.0);
    // The host's item differs from the study's in value (42 against 1) and in feature name, so a
    // takeover of either shows up in the expectations below.
    auto host = Numeric(Feature(c.uuid, L"Heater 2"), L"Power", c.id, 42.0);
    CValidationProblems problems;
    std::vector<int> resent;
    CheckParametersAgainstFile({study}, {host}, problems, [&](int i) { resent.push_back(i); });
    EXPECT_EQ(study->IsPresent(), c.found) << c.what;
    EXPECT_EQ(problems.ParametersMissing(), !c.found) << c.what;
    // The callback gets the index in the study's list, and it is called once for row 0 whether the
    // parameter was found or went missing. A missing parameter has to be sent again too, because
    // its presence has changed.
    EXPECT_EQ(resent, std::vector<int>{0}) << c.what;
    if (c.found) {
      EXPECT_EQ(ValueOf(study), 42.0) << c.what << ": the host's current value";
      EXPECT_EQ(study->ID, CZNQString(c.id)) << c.what;
      // A match also brings the host's feature UUID and name into the study. In the case with {G},
      // the study's item ends up with {G} and "Heater 2", so both halves of its key agree with the
      // host again.
      EXPECT_EQ(study->Feature->UUID, CZNQString(c.uuid)) << c.what;
      EXPECT_EQ(study->Feature->Name, CZNQString(L"Heater 2")) << c.what;
    } else {
      EXPECT_EQ(ValueOf(study), 1.0) << c.what;
      // A missing item is named by the study's own feature, "Heater", since there is no matching
      // host item to take a name from, and its value stays at 1.
      EXPECT_EQ(problems.Names(), std::vector<CZNQString>{CZNQString(L"Power(Heater)")}) << c.what;
    }
  }
}

// The host list is empty, so a host-bound parameter would be reported missing here. The dimension
// must instead pass untouched and without a resend, and the null entry in the list must be skipped
// rather than dereferenced.
TEST(ValidationChecks, OnlyHostBoundParametersAreCheckedAgainstTheFile) {
  auto dimension = Numeric(Feature(L"Part", L"Part", GROUP_MODEL_VALUES, 0), L"Width", L"", 1.0, -1);
  CValidationProblems problems;
  int resent = 0;
  CheckParametersAgainstFile({dimension, nullptr}, {}, problems, [&](int) { ++resent; });
  EXPECT_TRUE(dimension->IsPresent());
  EXPECT_FALSE(problems.Any());
  EXPECT_EQ(resent, 0);
}

// Goals follow the same rule as parameters, with identity and name as the two keys.
// {T}/"Temperature" is found as {T} under a new name or as {U} under the old one, and is lost when
// both differ.
TEST(ValidationChecks, GoalsAgainstTheHostsGoals) {
  struct Case {
    const char* what;
    const wchar_t *hostId, *hostName;
    bool found;
  };
  const Case cases[] = {
      {"unchanged", L"{T}", L"Temperature", true},
      {"renamed in the host", L"{T}", L"Max temperature", true},
      {"same name, new identity", L"{U}", L"Temperature", true},
      {"deleted in the host", L"{U}", L"Pressure", false},
  };
  for (const Case& c : cases) {
    auto study = CGoal::Create(CNumber(20, nullptr), L"{T}", L"Temperature");
    auto host = CGoal::Create(CNumber(20, nullptr), c.hostId, c.hostName);
    CValidationProblems problems;
    CheckGoalsAgainstHost({study}, {host}, problems, {});
    EXPECT_EQ(study->present, c.found) << c.what;
    EXPECT_EQ(problems.GoalsMissing(), !c.found) << c.what;
    // Goals and parameters are tracked apart, so a missing goal must not raise the parameter flag.
    EXPECT_FALSE(problems.ParametersMissing());
    if (c.found) {
      // After a match the study holds the host's identity and name. A goal found by name alone
      // ends with {U}, so it can be found by identity the next time.
      EXPECT_EQ(study->GetIdentity(), CZNQString(c.hostId)) << c.what;
      EXPECT_EQ(study->GetName(), CZNQString(c.hostName)) << c.what;
    } else {
      EXPECT_EQ(problems.Names(), std::vector<CZNQString>{CZNQString(L"Temperature")});
      EXPECT_EQ(problems.StatusTextId(), 32291);
    }
  }
}

TEST(ValidationChecks, DimensionsAndDesignTableEntriesByTheirCurrentValues) {
  auto dimension =
      Numeric(Feature(L"Part.part", L"Part.part", GROUP_MODEL_VALUES, 0), L"Width", L"", 1.0, -1);
  auto entry = Numeric(Feature(L"", L"", GROUP_DESIGN_TABLE, 0), L"Pitch", L"", 1.0, -1);
  auto feature = Numeric(Feature(L"{F}", L"Heater"), L"Power", L"P", 1.0);
  std::vector<std::pair<std::wstring, std::wstring>> asked;
  // The lookup records each question, which lets the test see what was asked as well as what came
  // back. It knows Width alone, and an empty optional means that the item no longer exists in the
  // model.
  const ModelValueLookup model = [&](const std::wstring& document, const std::wstring& name) {
    asked.emplace_back(document, name);
    return name == L"Width" ? std::optional<double>(2.5) : std::nullopt;
  };
  // Design table entries are looked up by name alone, without a document, so they need a lookup of
  // their own.
  const DesignValueLookup design = [](const std::wstring& name) {
    return name == L"Pitch" ? std::optional<double>(0.25) : std::nullopt;
  };
  {
    CValidationProblems problems;
    CheckModelValues({dimension, entry, feature}, true, model, design, problems, {});
    EXPECT_EQ(ValueOf(dimension), 2.5);
    EXPECT_EQ(ValueOf(entry), 0.25);
    EXPECT_EQ(ValueOf(feature), 1.0) << "feature parameters are not looked up";
    EXPECT_FALSE(problems.Any());
    // One question was asked of the model, with the dimension's feature name as the document. The
    // design table entry went to the other lookup and the feature parameter to neither.
    EXPECT_EQ(asked, (std::vector<std::pair<std::wstring, std::wstring>>{{L"Part.part", L"Width"}}));
  }
  {
    // The host has no CAD values in its file: dimensions are left as they are.
    asked.clear();
    // The first block left 2.5 here. Going back to 1 makes a wrongly performed lookup visible,
    // because it would write 2.5 again.
    dimension->SetCurrentValue(1.0);
    CValidationProblems problems;
    CheckModelValues({dimension}, false, model, design, problems, {});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ValueOf(dimension), 1.0);
  }
  {
    auto gone = Numeric(Feature(L"Part.part", L"Part.part", GROUP_MODEL_VALUES, 0), L"Depth", L"", 1.0, -1);
    auto goneEntry = Numeric(Feature(L"", L"", GROUP_DESIGN_TABLE, 0), L"Spacing", L"", 1.0, -1);
    CValidationProblems problems;
    // Neither lookup knows Depth or Spacing, so both come back empty and both items are marked as
    // not present.
    CheckModelValues({gone, goneEntry}, true, model, design, problems, {});
    EXPECT_FALSE(gone->IsPresent());
    EXPECT_FALSE(goneEntry->IsPresent());
    // The parentheses are written even when the feature name is empty, which gives "Spacing()" for
    // the table entry.
    EXPECT_EQ(problems.Names(),
              (std::vector<CZNQString>{CZNQString(L"Depth(Part.part)"), CZNQString(L"Spacing()")}));
    // Rows come back from the highest to the lowest: 0 and 2 are missing, and the answer is {2,
    // 0}. Removing rows in that order keeps the remaining indices valid.
    EXPECT_EQ(InvalidParameterRows({gone, dimension, goneEntry}), (std::vector<int>{2, 0}));
  }
}

TEST(ValidationChecks, ReportListsEachMissingItemOnceInOrder) {
  CValidationProblems problems;
  problems.AddMissingParameter(L"Power", L"Heater");
  problems.AddMissingParameter(L"Width", L"Part");
  problems.AddMissingParameter(L"Power", L"Heater");
  const std::wstring report = problems.Report().c_str();
  const auto heading = report.find(L"\n - ");
  ASSERT_NE(heading, std::wstring::npos);
  // The third call repeats Power(Heater) and adds no line; the item keeps the place of its first
  // mention. The comparison starts at the first list mark, so the heading's wording is left out of
  // it.
  EXPECT_EQ(report.substr(heading), L"\n - Power(Heater)\n - Width(Part)");
}

// ---------------------------------------------------------------------------------------------
// The whole request on the stand-in core.

class ValidationOnCore : public StandinHostTest {
 protected:
  /// Adds a spare dimension and a spare goal to the host, then reads the host's own items
  /// into the study, as the add flyouts would.
  void SetUp() override {
    StandinHostTest::SetUp();
    // The spare items go to the end of their lists, so a test can later drop them by erasing the
    // last element. This has to happen before the reads below, or the study would never contain
    // them.
    Reopen([](standin::Json& j) {
      j["dimensions"].push_back({{"document", "Heatsink.part"},
                                 {"name", "Spare"},
                                 {"kind", 10},
                                 {"value", 0.5},
                                 {"selected", true}});
      j["goals"].push_back({{"uuid", "A1B2C3D4-0009-4000-8000-000000000009"},
                            {"name", "Spare goal"},
                            {"kind", 20},
                            {"expr", "1"}});
    });
    std::set<ParameterPtr> mains;
    Read(host_request::kUserParameters | host_request::kFeatureParameters,
         [&](const fs::path& f) { return Reader().ReadHostParameterFile(f, definition.parameters, mains); });
    Read(host_request::kDimensions,
         [&](const fs::path& f) { return Reader().ReadHostDimensions(f, definition.parameters); });
    Read(host_request::kDesignTable,
         [&](const fs::path& f) { return Reader().ReadHostDesignTable(f, definition.parameters); });
    Read(host_request::kGoals,
         [&](const fs::path& f) { return Reader().ReadHostGoals(f, definition.goals); });
    definition.resendParameter = [this](int i) { resent.push_back(i); };
    hooks.modelValue = [this](const std::wstring& d, const std::wstring& n) {
      return host->ModelValue(d, n);
    };
    hooks.designTableValue = [this](const std::wstring& n) { return host->DesignTableValue(n); };
    // Both status hooks write to the same string, so its content tells which of the two ran last.
    hooks.setStatusText = [this](const CZNQString& text) { status = text; };
    hooks.rebuildStatusLine = [this] { status = L"normal"; };
    hooks.ask = [this](const CZNQString& text) {
      question = text;
      return answer;
    };
    // The hook counts and removes nothing, so missing items stay in the study after a Yes.
    hooks.removeInvalid = [this] { ++removals; };
  }
  void Read(int code, const std::function<bool(const fs::path&)>& read) {
    const auto result = RunHostRequest(Reader(), context, L"PSIN", code, read);
    // A failed assertion leaves this function alone, and SetUp continues with the next read.
    // Because the failure is fatal, gtest then skips the test body.
    ASSERT_TRUE(result.ok()) << platform::ToUtf8(result.why);
  }
  // Gives null for an unknown name, so callers must check before they dereference the result.
  ParameterPtr Find(const wchar_t* name) const {
    for (const auto& p : definition.parameters)
      if (p->Name == CZNQString(name)) return p;
    return nullptr;
  }
  long Validate(bool forRun) {
    return RunValidation(false, Reader(), context, definition, table, hooks, forRun, report);
  }

  ValidationSubject definition, table;
  ValidationHooks hooks;
  std::vector<int> resent;
  // The report starts with a marker text, which separates a validation that leaves the report
  // alone from one that clears it.
  CZNQString status, question, report = L"untouched";
  ZNQMessageBoxResults_e answer = mbrNo;
  int removals = 0;
};

TEST_F(ValidationOnCore, AStudyOfTheHostsOwnItemsIsValidAndTakesTheHostsCurrentValues) {
  ASSERT_TRUE(Find(L"Heat Power") && Find(L"FinHeight") && Find(L"FinPitch") && Find(L"Ambient"));
  // 99 differs from the host's 10, 0.02 and 0.003, so the expectations below hold only if the
  // values were really fetched again.
  dynamic_cast<CNumericParameter&>(*Find(L"Heat Power")).SetCurrentValue(99);
  dynamic_cast<CNumericParameter&>(*Find(L"FinHeight")).SetCurrentValue(99);
  dynamic_cast<CNumericParameter&>(*Find(L"FinPitch")).SetCurrentValue(99);
  EXPECT_EQ(Validate(false), 0);
  EXPECT_EQ(report, CZNQString(L"untouched"));
  EXPECT_EQ(status, CZNQString(L"normal"));
  EXPECT_EQ(ValueOf(Find(L"Heat Power")), 10);
  EXPECT_EQ(ValueOf(Find(L"FinHeight")), 0.02);
  EXPECT_EQ(ValueOf(Find(L"FinPitch")), 0.003);
  EXPECT_FALSE(resent.empty());
  EXPECT_EQ(context.computationDomain.size(), 6u) << "the host's computation domain is taken over";
  EXPECT_TRUE(fs::is_empty(Reader().TempFolder().Folder())) << "the validation file is gone";
}

TEST_F(ValidationOnCore, ItemsGoneFromTheHostAreReportedAndRemovedOnlyAfterYes) {
  Reopen([](standin::Json& j) {
    j["dimensions"].erase(j["dimensions"].size() - 1);
    j["goals"].erase(j["goals"].size() - 1);
    // The goal keeps its UUID and gets a new name, so it is matched by identity and the study
    // takes the name over.
    j["goals"][1]["name"] = "Resistance";  // renamed in the host: not a problem
  });
  EXPECT_EQ(Validate(false), 3);
  const std::wstring text = report.c_str();
  EXPECT_NE(text.find(L"\n - Spare()"), std::wstring::npos) << platform::ToUtf8(text);
  // The space after "Spare" keeps this search from matching the dimension's line, which goes on
  // with a parenthesis.
  EXPECT_NE(text.find(L"\n - Spare goal"), std::wstring::npos);
  EXPECT_EQ(text.find(L"Resistance"), std::wstring::npos);
  EXPECT_EQ(definition.goals[1]->GetName(), CZNQString(L"Resistance"));
  EXPECT_FALSE(Find(L"Spare")->IsPresent());
  EXPECT_FALSE(definition.goals.back()->present);
  // The spare goal was read last, as the fourth goal, hence row 3.
  EXPECT_EQ(InvalidGoalRows(definition.goals), std::vector<int>{3});
  EXPECT_NE(status, CZNQString(L"normal"));
  EXPECT_EQ(removals, 0);

  // For a run the user is asked; No keeps everything and answers 3, Yes removes and answers 0.
  EXPECT_EQ(Validate(true), 3);
  // In a run the list goes into the question, and the report comes back empty.
  EXPECT_TRUE(report.IsEmpty());
  EXPECT_NE(std::wstring(question.c_str()).find(L"\n - Spare goal"), std::wstring::npos);
  EXPECT_EQ(removals, 0);
  answer = mbrYes;
  // The items are still missing at this point, so the 0 comes from the answer Yes and not from a
  // new check that found nothing.
  EXPECT_EQ(Validate(true), 0);
  EXPECT_EQ(removals, 1);
}

TEST_F(ValidationOnCore, AFailedRequestIsNeverReportedAsValid) {
  // No active document: the request cannot be made.
  CStudyHostCore detached;
  detached.BindRequests(context);
  EXPECT_EQ(Validate(false), 3);
  EXPECT_FALSE(report.IsEmpty());
  EXPECT_NE(report, CZNQString(L"untouched"));
  EXPECT_EQ(removals, 0);

  // While a run is in progress nothing is asked of the host and the answer is 0.
  int requests = 0;
  context.requestHostDataFile = [&](int, const fs::path&) { return ++requests, false; };
  report = L"untouched";
  // The first argument says that a run is in progress. It outranks the request for a run, so even
  // a host that would fail is not reached.
  EXPECT_EQ(RunValidation(true, Reader(), context, definition, table, hooks, true, report), 0);
  EXPECT_EQ(requests, 0);

  // A host that writes a damaged file: the reason is reported.
  context.requestHostDataFile = [](int, const fs::path& file) {
    std::ofstream(file) << "not a settings text";
    return true;
  };
  EXPECT_EQ(Validate(true), 3);
  EXPECT_FALSE(report.IsEmpty());
  EXPECT_TRUE(question.IsEmpty()) << "nothing is asked about a check that could not be made";
}

}  // namespace
