// Every entity saved into the study key tree, written as a settings file (checked by
// xmllint), read back and loaded again; names from outside (blanks, quotes, markup
// characters, line breaks, non-ASCII) come back unchanged.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "model_test_support.h"
#include "study/model/complex_parameter.h"
#include "study/model/group.h"
#include "study/model/material_parameter.h"
#include "study/model/numeric_parameter.h"
#include "study/model/rsm_parameter.h"
#include "numerics/design_space.h"

using model_test::Length;

namespace {

// Names a user or a host may give; the last ones need the settings file's escaping of
// control characters.
const wchar_t* const kPlainOutsideNames[] = {
    L"Heat power (CPU) [W]",
    L"say \"hi\" & 'bye'",
    L"a<b>c & d;",
    L"Temp\u00e9rature \u00b0C \u4e2d\u6587 \U0001F600",
    L"  leading and trailing  ",
    L"&amp; stays literal",
};
// Kept apart from the names above so that the file-based test for line breaks can fail on its own.
// A plain XML reader normalises raw line breaks, so these survive only if the writer escapes them.
const wchar_t* const kLineBreakNames[] = {
    L"two\nlines",
    L"crlf\r\nand\ttab",
};

// Holds the objects a test saves and later compares against. It also owns the material database,
// which loaders in these tests hand out again, so it must outlive the loading.
struct Study {
  boost::shared_ptr<CMaterialGroup> database =
      boost::make_shared<CMaterialGroup>(L"", boost::weak_ptr<CMaterialGroup>(), 5);
  boost::shared_ptr<CMaterial> copper, steel;
  boost::shared_ptr<CNumericParameter> numeric, integer;
  boost::shared_ptr<CMaterialParameter> material;
  boost::shared_ptr<CComplexParameter> group;
  boost::shared_ptr<CGoal> goal;

  // The name under test is put into the material, group, feature, parameter, group parameter and
  // goal fields at once, so one round trip covers them all. The folder is a local variable; adding
  // it to the database is what keeps it alive after the constructor.
  explicit Study(const CZNQString& name) {
    auto folder = boost::make_shared<CMaterialGroup>(L"Metals", database, 5);
    database->AddSubGroup(folder, 5);
    copper = boost::make_shared<CMaterial>(name, L"{CU}", folder);
    steel = boost::make_shared<CMaterial>(L"Steel", L"{ST}", folder);
    folder->AddMaterial(copper);
    folder->AddMaterial(steel);

    // One definition is reused for three parameters and changed in between. Feature and Parent
    // stay shared, while ID and Mark must be reset below, or the integer and material parameters
    // would inherit {ID} and 3.
    CParameterDefinition def;
    def.Feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, name), L"{F1}", name);
    def.Parent = CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"{P1}", L"Owner");
    def.Name = name;
    def.Type = 7;
    def.ID = L"{ID}";
    def.Mark = 3;
    // The limits accept 0 and exclude 2, so the two bounds have different kinds and a mix-up of
    // lower and upper on loading would show.
    numeric = CNumericParameter::Create(
        def, Length(),
        {CNumericParameter::REAL, CNumericParameter::INCLUSIVE, 0, CNumericParameter::EXCLUSIVE, 2}, 0.5,
        vtMinMaxN);
    CZNQString message;
    // The settings 0.1, 1.5 and 4 lie inside the limits and differ from the start value 0.5, which
    // makes a lost variation visible to HasSameVariation after loading.
    boost::dynamic_pointer_cast<CVariationMinMaxN>(numeric->GetVariation())
        ->SetSettings(0.1, 1.5, 4, message);

    def.Name = L"Count";
    def.ID.clear();
    def.Mark = 0;
    // Has a lower limit but no upper one, and a negative number, so the record covers a one-sided
    // range as well as a sign.
    integer = CNumericParameter::Create(
        def, CNumber(znq_units::kind_count, Length().GetConverter()),
        {CNumericParameter::INTEGER, CNumericParameter::INCLUSIVE, -3, CNumericParameter::NONE, 0}, 2,
        vtStepOut);

    def.Name = L"Body material";
    def.Type = 5;
    // Type 5 is the same number the database was created with, so the material search and the
    // parameter speak of the same kind.
    material = CMaterialParameter::Create(def, copper, database);
    material->SetMaterials({copper, steel});

    group = CComplexParameter::Create();
    // The prefix is set before AddMember because a joining member copies it. The integer parameter
    // is expected to come back with prefix 1 and still marked as a sub-parameter.
    group->ParamPrefix = 1;
    group->Name = name;
    group->AddMember(integer);

    goal =
        CGoal::Create(CNumber(znq_units::kind_temperature, Length().GetConverter()), L"{GOAL}", name.c_str());
    goal->targetType = TARGET_DEFINITION;
    goal->targetText = name;
    // The goal points to a parameter that is also saved on its own. Saving the goal writes that
    // parameter a second time, which is why five records are read although four are saved
    // directly.
    goal->targetParameter = numeric;
    goal->constraint1On = true;
    goal->constraint1 = 350;
  }

  // The order of these calls fixes the record indexes used by the checks and by the refusal test:
  // 0 numeric, 1 group, 2 integer, 3 material. The goal comes last, so its target becomes record
  // 4. The study mode is set first and has to match the loader's.
  CStudySaver& Save(CStudySaver& saver) {
    saver.SetStudyMode(1);
    EXPECT_TRUE(saver.SaveStudyParameter(numeric));
    EXPECT_TRUE(saver.SaveStudyParameter(group));
    EXPECT_TRUE(saver.SaveStudyParameter(integer));
    EXPECT_TRUE(saver.SaveStudyParameter(material));
    EXPECT_TRUE(saver.SaveStudyGoal(goal));
    return saver;
  }
};

// Saves the study, optionally through a file, loads it back and checks every entity.
void CheckRoundTrip(const CZNQString& name, bool throughFile, const std::filesystem::path& file) {
  Study study(name);
  CStudySaver saver;
  CZNQProjectSettings tree = model_test::StudyNode(study.Save(saver));
  if (throughFile) {
    CZNQProjectSettings back;
    ASSERT_TRUE(model_test::ThroughFile(tree, back, file));
    model_test::ExpectWellFormedXml(file);
    EXPECT_TRUE(back == tree) << "the file gives back the same tree";
    // From here on the checks run on the tree read from the file, so the same expectations serve
    // both ways of running.
    tree = back;
  }
  // The callback hands out the study's own database, not a copy. This is what allows the loaded
  // materials to be compared with copper and steel by pointer.
  CStudyLoader loader([&](boost::shared_ptr<CMaterialGroup>& out, long) { out = study.database; });
  loader.SetStudyMode(1);
  // The factory and the study mode must be in place before ReadStudy, since the numeric records
  // need a units converter to be rebuilt.
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  std::vector<boost::shared_ptr<CParameter>> parameters;
  std::vector<boost::shared_ptr<CGoal>> goals;
  model_test::ReadStudy(tree, loader, parameters, goals);
  // The goal's target parameter is written once more in its own context, as the fifth record.
  ASSERT_EQ(parameters.size(), 5u);
  // Each pointer is checked before the casts below, so a record that failed to load is reported
  // here instead of as a wrong type.
  for (const auto& p : parameters) ASSERT_TRUE(p);

  auto numeric = boost::dynamic_pointer_cast<CNumericParameter>(parameters[0]);
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric->Name, name);
  EXPECT_EQ(numeric->Feature->Name, name);
  EXPECT_EQ(numeric->Feature->group->Name, name);
  EXPECT_EQ(numeric->Parent->Name.str(), L"Owner");
  EXPECT_EQ(numeric->ID.str(), L"{ID}");
  EXPECT_EQ(numeric->Mark, 3);
  EXPECT_TRUE(numeric->IsEqual(*study.numeric));
  EXPECT_TRUE(numeric->HasSameVariation(*study.numeric));
  EXPECT_EQ(numeric->GetCurrentValue(), 0.5);
  EXPECT_EQ(numeric->GetLimits().upperBound, CNumericParameter::EXCLUSIVE);
  EXPECT_EQ(numeric->GetLimits().upperLimit, 2);
  EXPECT_EQ(numeric->GetLimitsText(), study.numeric->GetLimitsText());

  auto group = boost::dynamic_pointer_cast<CComplexParameter>(parameters[1]);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->Name, name);
  EXPECT_EQ(group->ParamPrefix, 1);
  // The qualified name reads the field of the base class. The loaded group has Type 2 there, a
  // number the study never set by hand.
  EXPECT_EQ(group->CParameter::Type, 2);
  EXPECT_EQ(group->Mark, 0);

  auto integer = boost::dynamic_pointer_cast<CNumericParameter>(parameters[2]);
  ASSERT_TRUE(integer);
  EXPECT_TRUE(integer->IsSubParam);
  EXPECT_EQ(integer->ParamPrefix, 1);
  EXPECT_EQ(integer->GetLimits().valueKind, CNumericParameter::INTEGER);
  EXPECT_EQ(integer->GetLimits().lowerLimit, -3);
  EXPECT_TRUE(integer->HasSameVariation(*study.integer));

  auto material = boost::dynamic_pointer_cast<CMaterialParameter>(parameters[3]);
  ASSERT_TRUE(material);
  EXPECT_EQ(material->GetCurrentMaterial(), study.copper);
  ASSERT_EQ(material->GetMaterials().size(), 2u);
  EXPECT_EQ(material->GetMaterials()[1], study.steel);

  ASSERT_EQ(goals.size(), 1u);
  ASSERT_TRUE(goals[0]);
  EXPECT_EQ(goals[0]->GetName(), name);
  EXPECT_EQ(goals[0]->targetText, name);
  // The target must be the very object from the fifth record, not a further copy. It is distinct
  // from parameters[0], but equal to it in identity, as the next line checks.
  EXPECT_EQ(goals[0]->targetParameter, parameters[4]);
  EXPECT_TRUE(parameters[4]->IsEqual(*numeric));
  EXPECT_EQ(goals[0]->constraint1, 350);
  EXPECT_EQ(loader.GetWarnings(), 0);
  EXPECT_EQ(loader.GetCheckFailures(), 1) << "only the group's record, which never carries a Mark";
}

}  // namespace

TEST(RoundTrip, OutsideNamesInMemory) {
  model_test::TempDir dir;
  // The path is never opened because throughFile is false; a name is passed only to fill the
  // argument.
  for (const wchar_t* name : kPlainOutsideNames) CheckRoundTrip(name, false, dir.path() / "unused");
  for (const wchar_t* name : kLineBreakNames) CheckRoundTrip(name, false, dir.path() / "unused");
}

TEST(RoundTrip, OutsideNamesThroughTheSettingsFile) {
  model_test::TempDir dir;
  int i = 0;
  for (const wchar_t* name : kPlainOutsideNames)
    CheckRoundTrip(name, true, dir.path() / ("study" + std::to_string(i++) + ".xml"));
}

TEST(RoundTrip, NamesWithLineBreaksThroughTheSettingsFile) {
  model_test::TempDir dir;
  int i = 0;
  for (const wchar_t* name : kLineBreakNames)
    CheckRoundTrip(name, true, dir.path() / ("lines" + std::to_string(i++) + ".xml"));
}

TEST(RoundTrip, ParameterValuesSummaryItemsAndGroups) {
  Study study(L"Width");
  CStudySaver saver;
  CStudyLoader loader([&](boost::shared_ptr<CMaterialGroup>& out, long) { out = study.database; });

  auto value = study.numeric->CreateValue();
  // Casting to a reference throws if the type is wrong, where a pointer cast would give null. The
  // value 0.75 differs from the parameter's current 0.5, so a loaded default can't pass for the
  // saved number.
  dynamic_cast<CNumericParamValue&>(*value).SetDouble(0.75);
  CZNQProjectSettings node;
  ASSERT_TRUE(value->Save(saver, node));
  // NewValue supplies an object of the right kind for Load to fill, whereas CreateValue above
  // gives one that is ready to save.
  auto back = study.numeric->NewValue();
  ASSERT_TRUE(back->Load(loader, node));
  EXPECT_TRUE(back->IsEqual(*value));

  auto materialValue = study.material->GetValues()[1];
  CZNQProjectSettings materialNode;
  ASSERT_TRUE(materialValue->Save(saver, materialNode));
  auto materialBack = study.material->NewValue();
  ASSERT_TRUE(materialBack->Load(loader, materialNode));
  EXPECT_EQ(materialBack->GetText(true).str(), L"Steel");
  // An empty node has nothing to identify a material, and Load reports that through its return
  // value.
  EXPECT_FALSE(materialBack->Load(loader, CZNQProjectSettings()));

  auto item = CResultSummaryItem::Create(L"Mass <total>", L"report", L"tag & 1");
  CZNQProjectSettings itemNode;
  ASSERT_TRUE(item->Save(saver, itemNode));
  auto itemBack = LoadResultSummaryItem(itemNode);
  EXPECT_TRUE(item->IsSame(itemBack));
  EXPECT_EQ(itemBack->GetName().str(), L"Mass <total>");
  // A record without Tag still loads, with an empty tag. This matters because the tag alone
  // decides whether two items are the same, as the following check with different names and types
  // shows.
  itemNode.m_values.erase(CZNQString(L"Tag"));
  EXPECT_TRUE(LoadResultSummaryItem(itemNode)->GetTag().empty());
  EXPECT_TRUE(
      CResultSummaryItem::Create(L"a", L"t", L"x")->IsSame(CResultSummaryItem::Create(L"b", L"u", L"x")));

  auto g1 = CGroup::Create(GROUP_FEATURES, 175, L"A");
  // The name takes no part in group equality. In the ordering, content comes before type: 999
  // under GROUP_FEATURES still sorts ahead of 0 under GROUP_MODEL_VALUES.
  EXPECT_TRUE(*g1 == *CGroup::Create(GROUP_FEATURES, 175, L"B"));
  EXPECT_TRUE(*CGroup::Create(GROUP_FEATURES, 999, L"") < *CGroup::Create(GROUP_MODEL_VALUES, 0, L""));
  CZNQProjectSettings groupNode;
  g1->Save(saver, groupNode);
  // Type is required for a group, so its absence gives a null result instead of a group with a
  // default type.
  groupNode.m_values.erase(CZNQString(L"Type"));
  EXPECT_FALSE(LoadGroup(loader, groupNode));
}

TEST(RoundTrip, LoaderRefusesRecordsItCannotPlace) {
  Study study(L"Width");
  CStudySaver saver;
  study.Save(saver);
  auto nodes = saver.GetParameterNodes();
  // This loader gets no database callback, which the last case depends on. PrepareLoader has to
  // run before single records are loaded, because a record names its feature by a number that the
  // loader must be able to resolve.
  CStudyLoader loader;
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  model_test::PrepareLoader(saver, loader);

  // Each case starts from a new copy of a saved record and damages it. Without the fresh copy, the
  // damage of earlier cases would add up and hide which change caused the refusal.
  CZNQProjectSettings node = nodes[0];
  node.SetInt(L"Class", 3);
  EXPECT_FALSE(LoadStudyParameter(loader, node));
  node = nodes[0];
  node.m_values.erase(CZNQString(L"Parent"));
  auto noParent = LoadStudyParameter(loader, node);
  ASSERT_TRUE(noParent) << "a record without Parent still loads";
  EXPECT_FALSE(noParent->Parent);
  EXPECT_EQ(noParent->GetDisplayName().str(), L"Width (Width)");
  CStudySaver again;
  EXPECT_FALSE(again.SaveStudyParameter(noParent)) << "and cannot be saved again";
  node = nodes[0];
  // The number 99 matches no stored feature. Unlike an absent Parent, an unresolvable Feature
  // rejects the whole record.
  node.SetInt(L"Feature", 99);
  EXPECT_FALSE(LoadStudyParameter(loader, node));
  node = nodes[0];
  // Out-of-place codes in the limits don't reject the record: ValueType 7 is read as REAL and
  // MinBound 0 as NONE, so the parameter loads without its lower limit.
  node.SetInt(L"ValueType", 7);
  node.SetInt(L"MinBound", 0);
  auto real = boost::dynamic_pointer_cast<CNumericParameter>(LoadStudyParameter(loader, node));
  ASSERT_TRUE(real);
  EXPECT_EQ(real->GetLimits().valueKind, CNumericParameter::REAL);
  EXPECT_EQ(real->GetLimits().lowerBound, CNumericParameter::NONE);
  node = nodes[0];
  // The variation is a child node, not a plain value, hence m_children here and m_values in the
  // other cases. A numeric parameter can't be built without it.
  node.m_children.erase(CZNQString(L"Variation"));
  EXPECT_FALSE(LoadStudyParameter(loader, node));
  node = nodes[1];
  node.m_values.erase(CZNQString(L"Name"));
  EXPECT_FALSE(LoadStudyParameter(loader, node)) << "a group needs its name";
  // This record is left intact. It fails only because the loader has no way to get a material
  // database.
  node = nodes[3];
  EXPECT_FALSE(LoadStudyParameter(loader, node)) << "no material database: no material parameter";
}

TEST(RsmParameters, RecordDescriptionAndValues) {
  auto parameter = MakeRsmParameter(CNumber(znq_units::kind_power, model_test::Units()), L"Inlet \"A\"", 4);
  CStudySaver saver;
  CZNQProjectSettings node;
  ASSERT_TRUE(parameter->Save(saver, node));
  CStudyLoader loader;
  // The saver collects shared data beside the record itself. The loader receives it before
  // LoadRsmParameter, as the record alone is not the full input.
  loader.SetGlobals(saver.GetGlobals());
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  auto back = LoadRsmParameter(loader, node);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name.str(), L"Inlet \"A\"");
  EXPECT_EQ(back->featureKind, 4);
  const auto desc = back->GetRsmDesc();
  EXPECT_EQ(desc.units.str(), L"W");
  EXPECT_EQ(desc.featureName(desc.featureKind).str(), L"Net heat flow");
  // Each kind is named by its own quantity.
  EXPECT_EQ(desc.featureName(1).str(), L"Dimensionless mass flow");
  EXPECT_EQ(desc.featureName(2).str(), L"Dimensionless pressure drop");
  EXPECT_EQ(desc.featureName(3).str(), L"Delta total enthalpy");
  // A kind outside the named ones gives an empty text, so a caller can ask for any number without
  // checking it first.
  EXPECT_TRUE(desc.featureName(5).empty());
  node.m_values.erase(CZNQString(L"Feature"));
  EXPECT_FALSE(LoadRsmParameter(loader, node));

  rsm::CRsmValue value(back);
  EXPECT_FALSE(value.GetDisplayValue());
  // The state decides what is shown, whatever the number holds. State 2 gives "?" with status 1,
  // and state 1 shows the value with three decimals, so 1.5 appears as "1.500".
  value.state = 2;
  EXPECT_EQ(value.GetText().text.str(), L"?");
  EXPECT_EQ(value.GetText().status, 1);
  value.state = 1;
  value.value = 1.5;
  EXPECT_EQ(value.GetText().text.str(), L"1.500");
  EXPECT_EQ(*value.GetDisplayValue(), 1.5);
  // The value refers to its parameter without owning it. After this reset the state is still 1 and
  // the number is still stored, but the text falls back to "?" and the kind to 0.
  back.reset();
  EXPECT_EQ(value.GetText().text.str(), L"?");
  EXPECT_EQ(value.GetFeatureKind(), 0);

  // With zero runs the null callback is never called, so this is a valid way to describe a space
  // without data. Three ranges give three parameters, and index 2 is named "p2", so default names
  // count from zero.
  CRunDesignSpace empty({{0, 1}, {2, 3}, {4, 5}}, 0, nullptr);
  ASSERT_EQ(empty.GetParameterCount(), 3);
  EXPECT_EQ(empty.GetDesignSpace()->getDesignParameterName(2), "p2");
  EXPECT_EQ(empty.GetDesignSpace()->runCount(), 0);
  CRunDesignSpace runs({{0, 1}}, 2, [](int run, std::vector<double>& v) { v = {run * 0.5}; });
  EXPECT_EQ(runs.GetDesignSpace()->runCount(), 2);
  // A single run is enough to call the empty std::function, and the exception already leaves the
  // constructor. Callers must supply a callback whenever the run count is above zero.
  EXPECT_THROW(CRunDesignSpace({{0, 1}}, 1, nullptr), std::bad_function_call);
}

TEST(RoundTrip, SmallRecordsThroughTheSettingsFile) {
  model_test::TempDir dir;
  Study study(L"W");
  CStudySaver saver;
  CZNQProjectSettings tree, item, rsmNode, value, materialValue, options;
  CResultSummaryItem::Create(L"Mass \"total\"", L"report", L"tag <1>")->Save(saver, item);
  MakeRsmParameter(CNumber(znq_units::kind_number, model_test::Units()), L"Outlet & inlet", 2)
      ->Save(saver, rsmNode);
  auto numericValue = study.numeric->CreateValue();
  // One third has no finite binary or decimal form, so any rounding on the way through the file
  // would change it. Seventeen significant digits are enough to restore a double exactly, and the
  // check below compares with no tolerance.
  dynamic_cast<CNumericParamValue&>(*numericValue).SetDouble(1.0 / 3);
  numericValue->Save(saver, value);
  study.material->GetValues()[1]->Save(saver, materialValue);
  StudyRunOptions run;
  run.Recalculate = true;
  run.UseComputer = true;
  run.Computer = L"node7";
  run.CPULimit = 12;
  CStudySaver::SaveRunOptions(options, run);
  // The globals are taken only after the records above were saved, and on the way back they are
  // given to the loader before any record that may refer to them.
  tree.SetChildAt(L"Globals", saver.GetGlobals(), 0);
  // The summary is stored as a list with one element and read back by index 0, which shows that a
  // list and a single child are reached in the same way.
  tree.SetChildList(L"ResultSummary", {item});
  tree.SetChildAt(L"Rsm", rsmNode, 0);
  tree.SetChildAt(L"NumericValue", value, 0);
  tree.SetChildAt(L"MaterialValue", materialValue, 0);
  tree.SetChildAt(L"StudyOptions", options, 0);

  CZNQProjectSettings back;
  ASSERT_TRUE(model_test::ThroughFile(tree, back, dir.path() / "records.xml"));
  model_test::ExpectWellFormedXml(dir.path() / "records.xml");
  CStudyLoader loader([&](boost::shared_ptr<CMaterialGroup>& out, long) { out = study.database; });
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  CZNQProjectSettings node;
  ASSERT_TRUE(back.GetChild(L"Globals", node, 0));
  loader.SetGlobals(node);

  ASSERT_TRUE(back.GetChild(L"ResultSummary", node, 0));
  const auto itemBack = LoadResultSummaryItem(node);
  EXPECT_EQ(itemBack->GetName().str(), L"Mass \"total\"");
  EXPECT_EQ(itemBack->GetTag().str(), L"tag <1>");
  ASSERT_TRUE(back.GetChild(L"Rsm", node, 0));
  const auto rsmBack = LoadRsmParameter(loader, node);
  ASSERT_TRUE(rsmBack);
  EXPECT_EQ(rsmBack->name.str(), L"Outlet & inlet");
  ASSERT_TRUE(back.GetChild(L"NumericValue", node, 0));
  auto numberBack = study.numeric->NewValue();
  ASSERT_TRUE(numberBack->Load(loader, node));
  EXPECT_EQ(dynamic_cast<CNumericParamValue&>(*numberBack).GetDouble(), 1.0 / 3)
      << "17 digits keep every bit";
  ASSERT_TRUE(back.GetChild(L"MaterialValue", node, 0));
  auto materialBack = study.material->NewValue();
  ASSERT_TRUE(materialBack->Load(loader, node));
  // The raw text of a material value is its UUID, while GetText gives the name. Checking the UUID
  // proves the identity came through, not just a label.
  EXPECT_EQ(materialBack->GetRawText().str(), L"{ST}");
  ASSERT_TRUE(back.GetChild(L"StudyOptions", node, 0));
  StudyRunOptions runBack;
  loader.LoadRunOptions(node, runBack);
  EXPECT_TRUE(runBack.Recalculate);
  EXPECT_TRUE(runBack.UseComputer);
  EXPECT_EQ(runBack.Computer.str(), L"node7");
  // The limit is optional, and the fallback -1 turns a lost setting into an ordinary failed
  // comparison with 12 instead of an exception.
  EXPECT_EQ(runBack.CPULimit.value_or(-1), 12);
}
