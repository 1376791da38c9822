// Save and load contexts: save-once positions of shared entities, the units state in
// Globals, run options, computer name forms and the loader's look-ups and funnels.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "model_test_support.h"
#include "study/model/base64.h"
#include "study/model/goal.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"

using model_test::Length;

namespace {

boost::shared_ptr<CNumericParameter> Numeric(const boost::shared_ptr<CFeature>& feature, const wchar_t* name,
                                             const boost::shared_ptr<CFeature>& parent = nullptr) {
  CParameterDefinition def;
  def.Feature = feature;
  def.Parent = parent ? parent : feature;
  def.Name = name;
  return CNumericParameter::Create(def, Length(), {}, 1.0, vtMinMax);
}

int IntOf(const CZNQProjectSettings& node, const wchar_t* key) {
  int v = -99;
  node.GetInt(key, v);
  return v;
}

}  // namespace

TEST(SaveOnce, SharedFeaturesGroupsAndParametersArePlacedOnce) {
  CStudySaver saver;
  // Two feature objects with the same group and UUID are one feature for the saver.
  auto f1 = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"A"), L"{F}", L"Heater");
  auto f1again = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"B"), L"{F}", L"Heater");
  auto f2 = CFeature::Create(CGroup::Create(GROUP_MODEL_VALUES, 0, L""), L"{G}", L"Sketch");
  auto a = Numeric(f1, L"a");
  auto b = Numeric(f1again, L"b");
  auto c = Numeric(f2, L"c", f1);
  int index = -1;
  ASSERT_TRUE(saver.SaveStudyParameter(a, index));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(saver.SaveStudyParameter(b, index));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(saver.SaveStudyParameter(c, index));
  EXPECT_EQ(index, 2);
  ASSERT_TRUE(saver.SaveStudyParameter(a, index));
  EXPECT_EQ(index, 0) << "met before: the earlier position";
  ASSERT_TRUE(saver.SaveTableParameter(a, index));
  EXPECT_EQ(index, 3) << "another context writes it again";
  ASSERT_TRUE(saver.SaveReferencedParameter(a, index));
  EXPECT_EQ(index, 4);

  ASSERT_EQ(saver.GetFeatureNodes().size(), 2u);
  ASSERT_EQ(saver.GetGroupNodes().size(), 2u);
  const auto& params = saver.GetParameterNodes();
  EXPECT_EQ(IntOf(params[0], L"Feature"), IntOf(params[1], L"Feature"));
  EXPECT_EQ(IntOf(params[2], L"Feature"), 1);
  EXPECT_EQ(IntOf(params[2], L"Parent"), 0);
  EXPECT_EQ(IntOf(saver.GetFeatureNodes()[1], L"Group"), 1);

  // A parameter whose Parent is missing cannot be saved and takes no position.
  CParameterDefinition orphanDef;
  orphanDef.Feature = f1;
  orphanDef.Name = L"orphan";
  auto orphan = CNumericParameter::Create(orphanDef, Length(), {}, 0, 5);
  EXPECT_FALSE(saver.SaveStudyParameter(orphan, index));
  EXPECT_EQ(saver.GetParameterNodes().size(), 5u);
  EXPECT_FALSE(saver.SaveStudyParameter(nullptr));
}

// The lists go to the tree without a copy; the saver starts over after them, so a parameter
// saved again gets a position in the new lists, not one in the lists handed over.
TEST(SaveOnce, TakenListsLeaveTheSaverStartingOver) {
  CStudySaver saver;
  auto feature = CFeature::Create(CGroup::Create(GROUP_FEATURES, 175, L"A"), L"{F}", L"Heater");
  auto a = Numeric(feature, L"a");
  auto b = Numeric(feature, L"b");
  int index = -1;
  ASSERT_TRUE(saver.SaveStudyParameter(a, index));
  ASSERT_TRUE(saver.SaveStudyParameter(b, index));
  EXPECT_TRUE(saver.SaveStudyGoal(CGoal::Create(Length(), L"{G1}", L"Max temperature")));
  const CStudySaver::Lists lists = saver.TakeLists();
  EXPECT_EQ(lists.parameters.size(), 2u);
  EXPECT_EQ(lists.features.size(), 1u);
  EXPECT_EQ(lists.groups.size(), 1u);
  EXPECT_EQ(lists.goals.size(), 1u);
  EXPECT_EQ(IntOf(lists.parameters[1], L"Feature"), 0);
  EXPECT_TRUE(saver.GetParameterNodes().empty());
  EXPECT_TRUE(saver.GetGoalNodes().empty());
  EXPECT_TRUE(saver.GetParameterPositions(0).empty());

  ASSERT_TRUE(saver.SaveStudyParameter(b, index));
  EXPECT_EQ(index, 0) << "saved anew, into the new lists";
  ASSERT_EQ(saver.GetParameterNodes().size(), 1u);
  EXPECT_EQ(saver.GetFeatureNodes().size(), 1u) << "its feature too";
  EXPECT_EQ(IntOf(saver.GetParameterNodes()[0], L"Feature"), 0);
}

TEST(SaveOnce, OneGoalInTwoContextsGivesTwoNodes) {
  CStudySaver saver;
  auto goal = CGoal::Create(Length(), L"{G1}", L"Max temperature");
  auto sameId = CGoal::Create(Length(), L"{G1}", L"renamed");
  EXPECT_TRUE(saver.SaveStudyGoal(goal));
  EXPECT_TRUE(saver.SaveStudyGoal(sameId));
  EXPECT_TRUE(saver.SaveTableGoal(goal));
  EXPECT_EQ(saver.GetGoalNodes().size(), 2u);
}

TEST(UnitsState, StoredOnceAsBase64AndRestoredByTheLoader) {
  auto converter = model_test::Units();
  ASSERT_EQ(converter->SetUnit(znq_units::kind_length, L"mm", 2), 0);
  CStudySaver saver;
  CZNQProjectSettings n1, n2;
  CNumber(znq_units::kind_length, converter).SaveUnits(saver, n1);
  ASSERT_EQ(converter->SetUnit(znq_units::kind_length, L"cm", 2), 0);
  CNumber(znq_units::kind_temperature, converter).SaveUnits(saver, n2);
  EXPECT_EQ(IntOf(n2, L"Units"), znq_units::kind_temperature);
  CZNQString units;
  ASSERT_TRUE(saver.GetGlobals().GetString(L"Units", units));
  znq_shared_array<unsigned char> bytes;
  ASSERT_TRUE(DecodeBase64(units, bytes));
  const std::string json(bytes.begin(), bytes.end());
  EXPECT_NE(json.find("mm"), std::string::npos) << "the first number's state is kept: " << json;

  CStudyLoader loader;
  loader.SetGlobals(saver.GetGlobals());
  loader.SetUnitsFactory([] { return znq_units::MakeUnitsConverter(); });
  const auto restored = loader.GetUnitsConverter();
  ASSERT_TRUE(restored);
  EXPECT_EQ(loader.GetUnitsConverter(), restored) << "kept after the first success";
  CNumber number;
  ASSERT_TRUE(loader.LoadNumberUnits(n1, number));
  CZNQString text;
  number.FormatValue(0.0125, true, text);
  EXPECT_EQ(text.str(), L"12.50 mm");
}

TEST(UnitsState, TheLoaderMakesItsConverterFromThePluginBesideTheProgram) {
  CStudySaver saver;
  CZNQProjectSettings node;
  model_test::Length().SaveUnits(saver, node);
  CStudyLoader loader;
  loader.SetGlobals(saver.GetGlobals());
  EXPECT_TRUE(loader.GetUnitsConverter()) << "libUnvexa.so next to the test program";
}

TEST(UnitsState, MissingOrDamagedStateGivesNoConverterAndIsRetried) {
  CStudyLoader loader;
  int made = 0;
  loader.SetUnitsFactory([&] {
    ++made;
    return znq_units::MakeUnitsConverter();
  });
  CNumber number(7, nullptr);
  CZNQProjectSettings node;
  node.SetInt(L"Units", 10);
  EXPECT_FALSE(loader.LoadNumberUnits(node, number));
  EXPECT_EQ(number.GetUnitKind(), 7);

  CZNQProjectSettings globals;
  globals.SetStringValue(L"Units", L"e30");  // malformed base64
  loader.SetGlobals(globals);
  EXPECT_FALSE(loader.GetUnitsConverter());
  EXPECT_EQ(made, 0);
  globals.SetStringValue(L"Units", L"bm90IGpzb24=");  // "not json": the converter refuses it
  loader.SetGlobals(globals);
  EXPECT_FALSE(loader.GetUnitsConverter());
  EXPECT_FALSE(loader.GetUnitsConverter());
  EXPECT_EQ(made, 2) << "nothing is kept after a failure";

  CNumber unbound;
  double step = 42;
  EXPECT_FALSE(unbound.GetStep(step));
  EXPECT_EQ(step, 42);
  CZNQString text = L"keep";
  EXPECT_FALSE(unbound.FormatValue(1, true, text));
  EXPECT_EQ(text.str(), L"keep");
  CStudySaver saver;
  CZNQProjectSettings out;
  EXPECT_TRUE(unbound.SaveUnits(saver, out));
  EXPECT_EQ(IntOf(out, L"Units"), 0);
  EXPECT_FALSE(saver.GetGlobals().GetString(L"Units", text));
}

TEST(Number, StepFormatAndConversions) {
  const auto units = model_test::Units();
  CNumber count(znq_units::kind_count, units);
  double step = 0;
  ASSERT_TRUE(count.GetStep(step));
  EXPECT_EQ(step, 1.0);
  CNumber temperature(znq_units::kind_temperature, units);
  ASSERT_TRUE(temperature.GetStep(step));
  EXPECT_DOUBLE_EQ(step, 0.01);
  CZNQString text;
  temperature.FormatValue(298.15, true, text);
  EXPECT_EQ(text.str(), L"25.00 \u00b0C");
  temperature.FormatValue(298.15, false, text);
  EXPECT_EQ(text.str(), L"25.00");
  double v = 298.15;
  ASSERT_TRUE(temperature.ToDisplayUnits(v));
  EXPECT_NEAR(v, 25.0, 1e-12);
  ASSERT_TRUE(temperature.ToBaseUnits(v));
  EXPECT_NEAR(v, 298.15, 1e-12);
  ASSERT_TRUE(temperature.ParseValue(L"77 \u00b0F", v));
  EXPECT_NEAR(v, 298.15, 1e-9);
  EXPECT_FALSE(temperature.ParseValue(L"warm", v));
  CNumber plain(znq_units::kind_number, units);
  CZNQString whole, cut;
  plain.FormatValue(2.5, true, whole);
  plain.FormatValue(2.5, false, cut);
  EXPECT_EQ(cut.str(), whole.str()) << "a text without a blank is kept whole";
  EXPECT_EQ(whole.str().find(L' '), std::wstring::npos);
}

TEST(RunOptions, KeysAndComputerNameForms) {
  const CZNQString local = LoadModuleString(study_strings::kLocalComputer);
  StudyRunOptions options;
  options.SaveProject = true;
  options.UseComputer = true;
  options.Computer = local;
  CZNQProjectSettings node;
  CStudySaver::SaveRunOptions(node, options);
  CZNQString stored;
  ASSERT_TRUE(node.GetString(L"Computer", stored));
  EXPECT_EQ(stored.str(), L"This computer");
  EXPECT_EQ(IntOf(node, L"CPULimit"), 0) << "written even without a limit";
  EXPECT_EQ(IntOf(node, L"UseCPULimit"), 0);

  options.Computer = L"Node7";
  options.CPULimit = 6;
  CStudySaver::SaveRunOptions(node, options);
  node.GetString(L"Computer", stored);
  EXPECT_EQ(stored.str(), L"NODE7");
  CStudyLoader loader;
  StudyRunOptions back;
  loader.LoadRunOptions(node, back);
  EXPECT_EQ(back.Computer.str(), L"node7");
  EXPECT_TRUE(back.SaveProject);
  EXPECT_FALSE(back.Recalculate);
  ASSERT_TRUE(back.CPULimit);
  EXPECT_EQ(*back.CPULimit, 6);

  // A limit below one core is refused with a warning of the load.
  for (const int refused : {0, -3}) {
    node.SetBool(L"UseCPULimit", true);
    node.SetInt(L"CPULimit", refused);
    CStudyLoader strict;
    StudyRunOptions limited;
    limited.CPULimit = 2;
    strict.LoadRunOptions(node, limited);
    EXPECT_FALSE(limited.CPULimit) << refused;
    EXPECT_EQ(strict.GetWarnings(), 1) << refused;
  }

  EXPECT_EQ(ToStoredComputerName(L"tHIS cOMPUTER").str(), L"This computer");
  EXPECT_EQ(ToDisplayComputerName(GetLocalMachineName()).str(), local.str());
  EXPECT_EQ(ToDisplayComputerName(L"This Computer").str(), local.str());
  EXPECT_EQ(ToMachineComputerName(local).str(), GetLocalMachineName().str());
  EXPECT_EQ(ToMachineComputerName(L"node7").str(), L"NODE7");
  EXPECT_EQ(ToStoredComputerName(GetLocalMachineName()).str(), GetLocalMachineName().str());
}

TEST(Loader, PositionsOutOfRangeAreEmpty) {
  CStudyLoader loader;
  loader.AddParameter(Numeric(model_test::MakeFeature(L"{F}", L"F"), L"p"));
  EXPECT_TRUE(loader.GetParameter(0));
  EXPECT_FALSE(loader.GetParameter(-1));
  EXPECT_FALSE(loader.GetParameter(1));
  EXPECT_FALSE(loader.GetFeature(0));
  EXPECT_FALSE(loader.GetGroup(2147483647));
  EXPECT_FALSE(loader.GetGUIProject());
  StudyOptions options;
  EXPECT_FALSE(loader.GetStudyOptions(options));
}
