// The equation-goal panel's logic without windows: reference tokens both ways, goal names, the
// data files the project writes, the double-click scanner, the area quantities and the
// constants' tips; and the stand-in core's evaluation of a goal after a solve.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <random>
#include <set>

#include <boost/make_shared.hpp>

#include "fileio/project_settings.h"
#include "panels/results/equation_goals/buttons_panel.h"
#include "panels/results/equation_goals/eqgoal_data_files.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "panels/results/equation_goals/eqgoal_tokens.h"
#include "panels/results/equation_goals/expression_editor.h"
#include "panels/results/equation_goals/insert_panes.h"
#include "platform/base/text.h"
#include "platform/units/units_converter.h"
#include "standin/equation_goals.h"

namespace equation_goal_panel {
namespace {

namespace fs = std::filesystem;

// The path starts at the source directory fixed when the test is built, not at the working
// directory.
fs::path Heatsink() { return fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json"; }

// Enough for tests whose tokens come from goals or parameter rows, which need no CAD variable or
// dimension lists.
ReferenceTokens::Context NoContext() { return {}; }

TEST(EquationGoalTokens, ConvertsEachTokenOnceEvenWhenAnInternalTextIsAnotherGoalsName) {
  // Goal "A" has the id "B", goal "B" the id "C": a replacement of the whole text one entry after
  // the other would turn {A} into {B} and then into {C}.
  ReferenceTokens tokens;
  tokens.AddGoal(L"A", L"B");
  tokens.AddGoal(L"B", L"C");
  // Each token of the input is looked up once and its replacement is not read again. Chained
  // replacement would give {C}+{C} here.
  EXPECT_EQ(tokens.ToInternal(L"{A}+{B}", NoContext()), L"{B}+{C}");
  EXPECT_EQ(tokens.ToDisplay(L"{B}+{C}", NoContext()), L"{A}+{B}");
  // Text between tokens stays as it is, also where it looks like a token's inside.
  EXPECT_EQ(tokens.ToInternal(L"A+B*{A}", NoContext()), L"A+B*{B}");
}

TEST(EquationGoalTokens, HostReferencesPairUpToTheShorterListAndCountEveryUse) {
  ReferenceTokens tokens;
  znq_shared_array<CZNQString> internal, display;
  internal.push_back(L"FACE:1");
  internal.push_back(L"FACE:2");
  // This third internal text has no display partner, so it is dropped: three against two leaves
  // two pairs.
  internal.push_back(L"FACE:3");
  display.push_back(L"Face<1>");
  display.push_back(L"Face<1>");
  tokens.AddHostReferences(internal, display);
  // Both pairs share one display text, so there is a single key by display, while the uses are
  // still counted one by one.
  EXPECT_EQ(tokens.ByDisplay().size(), 1u);
  EXPECT_EQ(tokens.UsedReferences().size(), 2u);
  znq_shared_array<CZNQString> outInternal, outDisplay;
  tokens.ReportedReferences(outInternal, outDisplay);
  ASSERT_EQ(outInternal.size(), 2u);
  EXPECT_EQ(outInternal[0], CZNQString(L"FACE:1"));
  // The first internal text paired with Face<1> keeps it. The second use is therefore reported as
  // FACE:1 too, and FACE:2 does not appear.
  EXPECT_EQ(outInternal[1], CZNQString(L"FACE:1"));
  EXPECT_EQ(outDisplay[1], CZNQString(L"Face<1>"));
  EXPECT_EQ(tokens.FindActivated(L"Face<1>"), L"FACE:1");
  // An unknown display text gives an empty string rather than an error.
  EXPECT_EQ(tokens.FindActivated(L"Face<9>"), L"");
}

TEST(EquationGoalTokens, DisplayFormsOfDimensionsVariablesAreasAndUnknownIdentifiers) {
  ReferenceTokens tokens;
  // A tail is what follows the quantity in an area or volume token. The quantity is converted
  // separately, so one tail serves any quantity of the same face.
  tokens.AddUsedTail(L"Face<3>Heatsink-1", L"FACE:Heatsink-1:3");
  // The first row stands for the document, the second for a variable in it. A variable matches
  // only with its document, which is why Other.part:FinCount below gets the marker although the
  // name FinCount exists.
  std::vector<SCadVariableRow> cad{{1, L"Heatsink.part", L""}, {2, L"FinCount", L"Heatsink.part"}};
  std::vector<CZNQString> dimensions;
  ReferenceTokens::Context context;
  context.cadRows = &cad;
  // The context keeps plain pointers to these local lists, so they must outlive it. This one
  // starts empty and is filled by ToDisplay; the shown form {FinHeight} has lost its DIMENSION:
  // prefix, so the way back needs the recorded name.
  context.dimensionNames = &dimensions;
  context.hasDimension = [](const std::wstring& name) { return name == L"FinHeight"; };
  // This text replaces or prefixes a reference that can no longer be resolved.
  const std::wstring marker = Text(41334);
  struct Case {
    std::wstring internal, display;
  };
  // Three outcomes are covered: a resolved reference shows its name, an unresolved one shows the
  // marker, and anything not recognised stays unchanged. An identifier in GUID form counts as
  // unresolved even with an @ or | suffix, while {not-an-id} and an unclosed brace pass through.
  const Case cases[] = {
      {L"{DIMENSION:FinHeight}*2", L"{FinHeight}*2"},
      {L"{DIMENSION:Gone}", L"{" + marker + L":Gone}"},
      {L"{CAD_VARIABLE:Heatsink.part:FinCount}", L"{Heatsink.part:FinCount}"},
      {L"{CAD_VARIABLE:Other.part:FinCount}", L"{" + marker + L":Other.part:FinCount}"},
      {L"{FLUID_AREA:FACE:Heatsink-1:3}", L"{" + Text(41302) + L":Face<3>Heatsink-1}"},
      {L"{0A5D1E33-8F2B-4E7C-A1D9-3C6B2F4E5A77}", L"{" + marker + L"}"},
      {L"{0A5D1E33-8F2B-4E7C-A1D9-3C6B2F4E5A77@part}", L"{" + marker + L"}"},
      {L"{0A5D1E33-8F2B-4E7C-A1D9-3C6B2F4E5A77|x}", L"{" + marker + L"}"},
      {L"{not-an-id}", L"{not-an-id}"},
      {L"1+{open", L"1+{open"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens.ToDisplay(c.internal, context), c.display) << c.internal.c_str();
  // The dimension shown is remembered, and converts back to the same internal text.
  ASSERT_FALSE(dimensions.empty());
  EXPECT_EQ(tokens.ToInternal(L"{FinHeight}*2", context), L"{DIMENSION:FinHeight}*2");
  EXPECT_EQ(tokens.ToInternal(L"{Heatsink.part:FinCount}", context), L"{CAD_VARIABLE:Heatsink.part:FinCount}");
  EXPECT_EQ(tokens.ToInternal(L"{" + Text(41302) + L":Face<3>Heatsink-1}", context), L"{FLUID_AREA:FACE:Heatsink-1:3}");
  // A missing dimension's marker form is not converted back.
  EXPECT_EQ(tokens.ToInternal(L"{" + marker + L":Gone}", context), L"{" + marker + L":Gone}");
}

TEST(EquationGoalTokens, ParameterRowsGiveTheirTokenForms) {
  ReferenceTokens tokens;
  // A user parameter is shown by its display text, which includes the component, and is stored as
  // its bare id.
  SEquationGoalParamRow user(1, 0, L"Ambient", L"Ambient (Enclosure)", 2, L"User parameters", L"", 175, 2, 293.15,
                             L"5B0F6C2E-2D1A-4C59-9D43-7B1E5A4C0F11", 0);
  SEquationGoalParamRow feature(1, 0, L"Heat Power", L"Heat Power", 2, L"CPU", L"3F2E", 300, 300, 10, L"HeatPower", 0);
  tokens.AddParameterRow(user, L"");
  // The value shown in the token is the text passed here, not the row's own value: the row holds
  // 10, yet the token reads 5.000e-01. Its internal form carries no value at all, only
  // 300:3F2E:300:HeatPower.
  tokens.AddParameterRow(feature, FormatParameterValue(0.5));
  EXPECT_EQ(tokens.ToInternal(L"{Ambient (Enclosure)}-{CPU:Heat Power:5.000e-01}", NoContext()),
            L"{5B0F6C2E-2D1A-4C59-9D43-7B1E5A4C0F11}-{300:3F2E:300:HeatPower}");
  // Three decimals and a signed two-digit exponent. The text is part of the token, so a change of
  // format would stop shown tokens from matching.
  EXPECT_EQ(FormatParameterValue(0.1), L"1.000e-01");
  EXPECT_EQ(FormatParameterValue(0.5), L"5.000e-01");
}

TEST(EquationGoalTokens, RandomExpressionsRoundTripThroughBothForms) {
  ReferenceTokens tokens;
  // Goals A and B again have ids that clash with names, so a conversion that reads its own output
  // would fail in the round trip.
  const std::vector<std::pair<std::wstring, std::wstring>> goals{
      {L"Max Temperature (CPU)", L"A1B2C3D4-0001-4000-8000-000000000001"}, {L"A", L"B"}, {L"B", L"C"},
      {L"Thermal Resistance", L"A1B2C3D4-0002-4000-8000-000000000002"}};
  for (const auto& [name, id] : goals) tokens.AddGoal(name, id);
  tokens.AddUsedTail(L"Face<1>Heatsink-1", L"FACE:Heatsink-1:1");
  std::vector<SCadVariableRow> cad{{2, L"FinCount", L"Heatsink.part"}};
  // Filled in advance, because here ToInternal runs first and no earlier ToDisplay has recorded
  // the dimension.
  std::vector<CZNQString> dimensions{L"FinHeight"};
  ReferenceTokens::Context context;
  context.cadRows = &cad;
  context.dimensionNames = &dimensions;
  context.hasDimension = [](const std::wstring& name) { return name == L"FinHeight"; };
  // Each reference is written exactly as ToDisplay would write it, since the round trip compares
  // whole texts. The last three atoms hold no braces and must pass through untouched.
  const std::vector<std::wstring> atoms{L"{Max Temperature (CPU)}", L"{A}", L"{B}", L"{Thermal Resistance}",
                                        L"{FinHeight}", L"{Heatsink.part:FinCount}",
                                        L"{" + Text(41305) + L":Face<1>Heatsink-1}", L"2.5", L"pi", L"sin(x)"};
  const std::vector<std::wstring> operators{L"+", L"-", L"*", L"/", L"^"};
  // A fixed seed gives the same 300 expressions on each run. The remainder is used instead of a
  // standard distribution, whose results may differ between libraries.
  std::mt19937 random(56);
  for (int round = 0; round < 300; ++round) {
    std::wstring text;
    // One to six atoms, with an operator before each but the first.
    const int length = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) {
      if (i) text += operators[random() % operators.size()];
      text += atoms[random() % atoms.size()];
    }
    const std::wstring internal = tokens.ToInternal(text, context);
    std::vector<CZNQString> shown;
    // The way back gets its own empty name list, so the dimension has to be found from the
    // internal text and hasDimension, not from the list filled above.
    ReferenceTokens::Context back = context;
    back.dimensionNames = &shown;
    EXPECT_EQ(tokens.ToDisplay(internal, back), text) << "internal: " << std::string(internal.begin(), internal.end());
    // No display name is left in the internal form.
    EXPECT_EQ(internal.find(L"{A}"), std::wstring::npos);
    EXPECT_EQ(internal.find(L"Max Temperature"), std::wstring::npos);
  }
}

TEST(EquationGoalNames, RefusesCharactersThatBreakReferences) {
  struct Case {
    const wchar_t* name;
    bool ok;
  };
  // Braces delimit a reference and the colon separates its parts, as in
  // {CAD_VARIABLE:Heatsink.part:FinCount}, so a name holding one could not be read back. Spaces
  // and parentheses are allowed; an empty name is not.
  for (const Case& c : {Case{L"Equation Goal 1", true}, Case{L"", false}, Case{L"a@b", false}, Case{L"a/b", false},
                        Case{L"a}b", false}, Case{L"a{b", false}, Case{L"Goal:1", false}, Case{L"Temp (K)", true}})
    EXPECT_EQ(IsGoalNameWellFormed(c.name), c.ok) << std::wstring(c.name).size();
}

TEST(EquationGoalAreaPane, QuantitiesPerKindAndSwitchesWithoutRepeats) {
  struct Case {
    int kind;
    bool solid, solidEx;
    std::vector<int> expected;
  };
  // The vectors are compared element by element, so order counts: kind 0 with both switches on
  // starts with 41304, not 41302. The solid switch adds 41303 for kind 1, and 41303 and 41306 for
  // kind 2, but leaves kind 3 at four strings. An unknown kind such as 7 gives an empty list.
  const Case cases[] = {
      {1, false, false, {41302, 41304}},
      {0, false, false, {41302, 41304}},
      {2, false, false, {41302, 41304, 41305, 41307}},
      {2, true, false, {41302, 41303, 41304, 41305, 41306, 41307}},
      {1, true, false, {41302, 41303, 41304}},
      {3, true, false, {41302, 41304, 41305, 41307}},
      {0, true, true, {41304, 41302, 41303}},
      {1, false, true, {41302, 41304, 41303}},
      {7, true, false, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(AreaQuantityStrings(c.kind, c.solid, c.solidEx), c.expected) << c.kind;
}

TEST(EquationGoalEditor, DoubleClickWidensToReferencesAndCallsWithinTheText) {
  struct Case {
    std::wstring text;
    int start;
    bool selected, reference;
    int begin, end;
    std::wstring name;
  };
  // Positions count from 0 and end is one past the last character. In 2*{Goal:Mass}+1 the braces
  // are at 2 and 12, so the range is 2 to 13, and the name is what follows the colon. In 1+sin(x)
  // the range 2 to 8 takes in the function name and both parentheses, but is not a reference.
  const Case cases[] = {
      {L"2*{Goal:Mass}+1", 8, true, true, 2, 13, L"Mass"},
      {L"2*{Goal:Mass}+1", 2, true, true, 2, 13, L"Mass"},
      {L"sin({Goal:Mass})", 10, false, false, 0, 0, L""},
      {L"1+sin(x)", 6, true, false, 2, 8, L""},
      {L"sin(x)", 0, false, false, 0, 0, L""},
      // A reference without a colon names all it holds, even with a colon further on.
      {L"{Mass}+{G:x}", 1, true, true, 0, 6, L"Mass"},
      {L"{Mass}", 1, true, true, 0, 6, L"Mass"},
      // Scans that reach the end of the text stop there.
      {L"a+{b", 3, false, false, 0, 0, L""},
      {L"a+b", 2, false, false, 0, 0, L""},
      {L"x}", 1, false, false, 0, 0, L""},
      {L"ab", 5, false, false, 0, 0, L""},
      {L"s)", 1, false, false, 0, 0, L""},
  };
  for (const auto& c : cases) {
    const auto r = ScanDoubleClick(c.text, c.start);
    const std::string what(c.text.begin(), c.text.end());
    EXPECT_EQ(r.selected, c.selected) << what;
    EXPECT_EQ(r.reference, c.reference) << what;
    // Without a selection the range and name are not compared, so the zeros and empty names in
    // those cases are mere fillers.
    if (!c.selected) continue;
    EXPECT_EQ(r.begin, c.begin) << what;
    EXPECT_EQ(r.end, c.end) << what;
    EXPECT_EQ(r.name, c.name) << what;
  }
}

TEST(EquationGoalButtons, ConstantTipsShowValuesInTheUnitSystem) {
  const boost::shared_ptr<IZNQUIUnitsConverter> units = znq_units::MakeUnitsConverter();
  // Six significant digits and no unit or caption line, unlike the constants below.
  EXPECT_EQ(ConstantTooltip(kPiButton, units), L"3.14159");
  const std::wstring g = ConstantTooltip(kGravityButton, units);
  // The tip has two lines: the caption, then the value and its unit. The unit text comes from the
  // same converter, so the check does not depend on how that unit is spelled.
  EXPECT_EQ(g, Text(41627) + L"\n9.80665 " + units->GetUnitText(1).str());
  const std::wstring r = ConstantTooltip(kGasButton, units);
  EXPECT_EQ(r.substr(0, Text(41628).size() + 1), Text(41628) + L"\n");
  // Only the unit part is checked here, not the number in front of it.
  EXPECT_NE(r.find(L"/(mol*" + units->GetUnitText(20).str() + L")"), std::wstring::npos) << r.size();
  EXPECT_NE(ConstantTooltip(kSigmaButton, units).find(L"^4)"), std::wstring::npos);
  // Without a converter the tip is empty even for pi, which needs no unit.
  EXPECT_EQ(ConstantTooltip(kPiButton, nullptr), L"");
}

// The parameters tree of a hand-written data file.
CZNQProjectSettings UserParameter(const wchar_t* name, const wchar_t* component, const wchar_t* uuid, int visible) {
  CZNQProjectSettings p;
  // The rows test below relies on these values: 1 and 3 give a normal row, 4 gives a row marked
  // hidden, and 0 and 2 give no row.
  p.SetInt(L"IsVisible", visible);
  p.SetStringValue(L"UserParameterName", name);
  // Derived from the name, so p1 gets the id p1-id and differs from the component's id, which
  // several parameters share.
  p.SetStringValue(L"UserParameterUUID", (std::wstring(name) + L"-id").c_str());
  p.SetStringValue(L"ComponentName", component);
  p.SetStringValue(L"ComponentUUID", uuid);
  p.SetInt(L"Type", 2);
  p.SetDoubleValue(L"Value", 1.5);
  return p;
}

// At every width the buttons take distinct cells inside the columns there are; from three
// columns on each block of three template columns keeps its shape, from nine the template
// stands as it is, and below three the buttons follow the blocks in reading order.
TEST(EquationGoalButtons, WrappedButtonsKeepDistinctCellsAndTheirBlocks) {
  // Nine columns give the template itself, the reference for all the other widths. A cell's index
  // is the button's id minus kFirstPlainButton, which the size check ties to the last function
  // button.
  const std::vector<ButtonCell> full = ButtonCells(9);
  ASSERT_EQ(full.size(), static_cast<std::size_t>(kLastFunction2 - kFirstPlainButton + 1));
  // The range goes past nine on purpose: 10 to 12 must give the same layout as 9, with no cell
  // beyond column 8.
  for (int columns = 1; columns <= 12; ++columns) {
    const std::vector<ButtonCell> cells = ButtonCells(columns);
    ASSERT_EQ(cells.size(), full.size());
    std::set<std::pair<int, int>> used;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_GE(cells[i].column, 0);
      EXPECT_LT(cells[i].column, std::min(columns, 9)) << columns << " " << i;
      // Inserting a cell that is already in the set returns false, which shows two buttons in one
      // place.
      EXPECT_TRUE(used.emplace(cells[i].row, cells[i].column).second) << columns << " " << i;
      // With the width in the loop condition, nothing is compared below three columns, where a
      // block no longer fits.
      for (std::size_t j = 0; columns >= 3 && j < i; ++j) {
        // Blocks are template columns 0-2, 3-5 and 6-8. Within one block the distance between two
        // buttons must stay the same, while whole blocks may move.
        if (full[i].column / 3 != full[j].column / 3) continue;
        EXPECT_EQ(cells[i].row - cells[j].row, full[i].row - full[j].row) << columns << " " << i << " " << j;
        EXPECT_EQ(cells[i].column - cells[j].column, full[i].column - full[j].column) << columns << " " << i;
      }
      if (columns >= 9) {
        EXPECT_EQ(std::make_pair(cells[i].row, cells[i].column), std::make_pair(full[i].row, full[i].column));
      }
    }
  }
  // Two blocks a band: the functions go below the numbers and operators.
  const std::vector<ButtonCell> six = ButtonCells(6);
  // The first two blocks fill columns 0 to 5, so the third starts a new band at column 0, in row
  // 4.
  EXPECT_EQ(std::make_pair(six[kFirstFunction - kFirstPlainButton].row,
                           six[kFirstFunction - kFirstPlainButton].column),
            std::make_pair(4, 0));
  // Two columns: 7 8, then 9 (the rest of the template's first row) before 4.
  const std::vector<ButtonCell> two = ButtonCells(2);
  EXPECT_EQ(std::make_pair(two[1].row, two[1].column), std::make_pair(0, 1));
  EXPECT_EQ(std::make_pair(two[2].row, two[2].column), std::make_pair(1, 0));
  // The button with index 6 takes the fourth cell, right after index 2: the wrapping follows
  // positions in the template, not the order of ids.
  EXPECT_EQ(std::make_pair(two[6].row, two[6].column), std::make_pair(1, 1));
}

TEST(EquationGoalDataFiles, ParameterRowsGroupComponentsAndSkipWhatCannotBeReferenced) {
  CZNQProjectSettings root;
  // Zeta comes first in the file and its parameters are split around Alpha, so the result shows
  // that each component gets one header and that the headers are sorted. Name and id sort alike
  // here, so the test does not tell which one decides.
  root.SetChildren(L"UserParameterCollection",
                   {UserParameter(L"p1", L"Zeta", L"B-uuid", 3), UserParameter(L"p2", L"Alpha", L"A-uuid", 1),
                    UserParameter(L"p3", L"Zeta", L"B-uuid", 4), UserParameter(L"p4", L"Zeta", L"B-uuid", 0),
                    UserParameter(L"p5", L"Zeta", L"B-uuid", 2)});
  CZNQProjectSettings skipped;
  // The group of type 21 must leave no row, not even its header.
  skipped.SetInt(L"FeatureType", 21);
  skipped.SetStringValue(L"FeatureGroupName", L"Skipped");
  CZNQProjectSettings group;
  group.SetInt(L"FeatureType", 300);
  group.SetStringValue(L"FeatureGroupName", L"Heat Sources");
  CZNQProjectSettings unnamed, materialOnly, param, material;
  // This feature has an id but no name. It gets no header of its own, and its parameter moves up
  // to level 1 directly under the group.
  unnamed.SetStringValue(L"FeatureUUID", L"F1");
  param.SetInt(L"IsVisible", 1);
  param.SetStringValue(L"Name", L"Heat Power");
  param.SetInt(L"Type", 300);
  param.SetDoubleValue(L"Value", 10);
  param.SetStringValue(L"ParameterID", L"HeatPower");
  // The value 2 stored here comes out as 1 in the row's dependent field.
  param.SetInt(L"DependencyType", 2);
  unnamed.SetChildren(L"PS_Parameters", {param});
  materialOnly.SetStringValue(L"FeatureUUID", L"F2");
  materialOnly.SetStringValue(L"FeatureNAME", L"Fins material");
  material.SetInt(L"IsVisible", 1);
  // A parameter of type 1209 gives no row. It is the feature's only one, so the header Fins
  // material must vanish with it.
  material.SetInt(L"Type", 1209);
  materialOnly.SetChildren(L"PS_Parameters", {material});
  group.SetChildren(L"Features", {unnamed, materialOnly});
  root.SetChildren(L"FeaturesType", {skipped, group});

  const auto rows = ParameterRows(root);
  std::vector<std::wstring> names;
  // Each row is written as name/level/hidden, so one comparison covers order, nesting and the
  // hidden flag. For example, p3/2/1 is a hidden parameter under a component.
  for (const auto& r : rows) names.push_back(r.name.str() + L"/" + std::to_wstring(r.level) + L"/" + std::to_wstring(r.hidden));
  const std::vector<std::wstring> expected{Text(10025) + L"/0/0", L"Alpha/1/0", L"p2/2/0", L"Zeta/1/0", L"p1/2/0",
                                           L"p3/2/1", L"Heat Sources/0/0", L"Heat Power/1/0"};
  EXPECT_EQ(names, expected);
  const auto& power = rows.back();
  // With no feature name to use, the parent is the group's name.
  EXPECT_EQ(power.parentName, CZNQString(L"Heat Sources"));
  EXPECT_EQ(power.featureType, 300);
  EXPECT_EQ(power.dependent, 1);
  // Index 2 is p2: the top header and Alpha come before it.
  EXPECT_EQ(rows[2].displayText, CZNQString(L"p2 (Alpha)"));
  EXPECT_EQ(rows[2].featureType, kUserParameterFeatureType);
  // Without any list the top header is still there.
  EXPECT_EQ(ParameterRows(CZNQProjectSettings()).size(), 1u);
}

// A project that writes through the stand-in core and remembers where.
class RecordingProject : public IZNQGUIProject, public boost::enable_shared_from_this<RecordingProject> {
 public:
  // The inner project does the writing; this wrapper offers neither other interfaces nor features,
  // so the readers under test have to manage with WriteDataFile alone.
  explicit RecordingProject(boost::shared_ptr<IZNQGUIProject> inner) : inner_(std::move(inner)) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  boost::shared_ptr<IZNQFeatureList> GetFeatureList() override { return {}; }
  long WriteDataFile(const wchar_t* path, int request) override {
    // Recorded before the call is passed on, so the path is known even if the inner project fails.
    // The result goes back unchanged.
    paths.push_back(path);
    return inner_->WriteDataFile(path, request);
  }
  std::vector<std::wstring> paths;

 private:
  boost::shared_ptr<IZNQGUIProject> inner_;
};

TEST(EquationGoalDataFiles, TheProjectsFilesAreReadAndRemoved) {
  std::string error;
  auto setup = standin::MakeEquationGoalSetup(Heatsink(), nullptr, L"", error);
  // Setup is null on failure, so the test must stop here before using it; the message tells why.
  ASSERT_TRUE(setup) << error;
  auto project = boost::make_shared<RecordingProject>(setup->project);
  std::vector<SEquationGoalParamRow> rows;
  ReadParameterRows(project, rows);
  std::vector<CZNQString> dimensions;
  ReadDimensionNames(project, dimensions);
  const auto cad = ReadCadVariableRows(project);
  // One file for each of the three reads.
  ASSERT_EQ(project->paths.size(), 3u);
  for (const auto& path : project->paths) {
    // A data file is recognised by this part of its name; the folder is left open.
    EXPECT_NE(fs::path(path).filename().wstring().find(L"EQGOALPARAM"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(path)) << "a data file was left behind";
  }
  // The dimensions the user chose in the model.
  EXPECT_EQ(dimensions, (std::vector<CZNQString>{L"FinHeight"}));
  // The document's own row comes first, then its one variable.
  ASSERT_EQ(cad.size(), 2u);
  EXPECT_EQ(cad[0].kind, 1);
  EXPECT_EQ(cad[1].name, CZNQString(L"FinCount"));
  EXPECT_EQ(cad[1].document, CZNQString(L"Heatsink.part"));
  // Flags gathered over all rows, because neither the position nor the number of rows in the
  // example is fixed by this test.
  bool power = false, ambient = false;
  for (const auto& r : rows) {
    power = power || (r.name == CZNQString(L"Heat Power") && r.parentName == CZNQString(L"CPU") && r.value == 10);
    ambient = ambient || r.displayText == CZNQString(L"Ambient (Enclosure)");
    // The material parameter cannot be referenced.
    EXPECT_NE(r.parameterType, 1209);
  }
  EXPECT_TRUE(power);
  EXPECT_TRUE(ambient);
  CZNQProjectSettings tree;
  // A missing file is reported by the return value, not by an exception.
  EXPECT_FALSE(LoadHostDataFile(tree, L"/nonexistent/EQGOALPARAM"));
}

// In the "C" locale the standard library's own wide conversions of paths throw on any
// character beyond ASCII; the project's data files are read from such a folder all the same.
TEST(EquationGoalDataFiles, AreReadFromAFolderWithANonAsciiNameInTheCLocale) {
  // A writable array is needed, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/eqgoal-data-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  // The project's own conversion is used because the standard one would depend on the locale this
  // test changes.
  const fs::path folder = root / platform::PathFromWide(L"\u6e29\u5ea6 \u00dc");
  fs::create_directories(folder);
  const char* tmp = std::getenv("TMPDIR");
  // The text is copied before setenv can invalidate what getenv returned. Later the pointer serves
  // only to tell an unset variable from an empty one.
  const std::string oldTmp = tmp ? tmp : "";
  ::setenv("TMPDIR", folder.c_str(), 1);
  // A null argument only asks for the current locale. The answer is copied, since later setlocale
  // calls may overwrite it.
  const std::string oldC = std::setlocale(LC_ALL, nullptr);
  const std::locale oldCpp = std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, "C");

  std::string error;
  auto setup = standin::MakeEquationGoalSetup(Heatsink(), nullptr, L"", error);
  // Environment and locale belong to the whole process, so the results are only noted until both
  // are restored. A failing ASSERT leaves the function at once and would pass the changed state on
  // to later tests.
  bool requested = false, loaded = false;
  std::vector<std::wstring> paths;
  CZNQProjectSettings tree;
  if (setup) {
    auto project = boost::make_shared<RecordingProject>(setup->project);
    std::vector<SEquationGoalParamRow> rows;
    ReadParameterRows(project, rows);
    requested = !rows.empty();
    // Copied out, as the project ends with this block and the paths are checked after it.
    paths = project->paths;
    {
      // The unnamed stream is destroyed at the end of the statement, so the file is written and
      // closed before it is loaded.
      std::ofstream(folder / "settings.xml") << "<a/>";
    }
    loaded = LoadHostDataFile(tree, platform::WidePath(folder / "settings.xml"));
  }

  std::setlocale(LC_ALL, oldC.c_str());
  std::locale::global(oldCpp);
  if (tmp) ::setenv("TMPDIR", oldTmp.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_TRUE(setup) << error;
  EXPECT_TRUE(requested);
  ASSERT_FALSE(paths.empty());
  for (const auto& p : paths) {
    // This shows that the files really went to the folder with the non-ASCII name, so the read was
    // a true trial of it.
    EXPECT_EQ(platform::PathFromWide(p).parent_path(), folder);
    EXPECT_FALSE(fs::exists(platform::PathFromWide(p))) << "a data file was left behind";
  }
  EXPECT_TRUE(loaded);
  fs::remove_all(root);
}

TEST(EquationGoalStandin, EvaluatesAGoalAfterTheSolveFromItsInternalForm) {
  // The solved result is given under the goal's display name, while the expression below refers to
  // the goal by its id; the values must join the two.
  const auto values = standin::EquationGoalValues(Heatsink(), {{L"Max Temperature (CPU)", 330.0}});
  std::string error;
  const auto value = standin::EvaluateEquationGoal(
      L"{A1B2C3D4-0001-4000-8000-000000000001}-{5B0F6C2E-2D1A-4C59-9D43-7B1E5A4C0F11}+1000*{DIMENSION:FinHeight}",
      values, error);
  ASSERT_TRUE(value) << error;
  // 330 less the ambient 293.15 plus 1000 times a fin height of 0.02 gives 56.85. The tolerance
  // only allows for rounding.
  EXPECT_NEAR(*value, 330.0 - 293.15 + 20.0, 1e-9);
  // An unknown reference gives no value at all; it does not count as zero, which would have made
  // the result 1.
  EXPECT_FALSE(standin::EvaluateEquationGoal(L"{Nothing}+1", values, error));
}

}  // namespace
}  // namespace equation_goal_panel
