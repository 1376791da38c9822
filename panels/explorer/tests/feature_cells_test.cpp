// Feature columns: shares by volume, coverage, cell texts and colours, partners, editing,
// surface-source rows, undo, and the information grid.
#include <cmath>

#include "panels/explorer/column_handler.h"
#include "panels/explorer/tests/explorer_fixture.h"

namespace explorer_test {
namespace {

// A parent of volume 4 with parts of volumes 1 and 3 (and optionally a third of volume 0).
wptree Parent(bool withEmptyPart = false) {
  // The volumes make the shares easy to check: a and b hold 1 and 3 of P's 4, so a source on P
  // splits 25 to 75. Q lies outside P and shows what a part beyond the feature gets.
  wptree top = Part(L"Top", L"T", 4);
  wptree parent = Part(L"Top/P", L"P", 4);
  parent.add_child(L"component", Part(L"Top/P/a", L"a", 1));
  parent.add_child(L"component", Part(L"Top/P/b", L"b", 3));
  if (withEmptyPart) parent.add_child(L"component", Part(L"Top/P/z", L"z", 0));
  // P goes in only after its own children are attached, because add_child stores a copy and later
  // changes to parent would not reach the top.
  top.add_child(L"component", parent);
  top.add_child(L"component", Part(L"Top/Q", L"Q", 2));
  return top;
}

wptree VolumeSources(std::vector<wptree> features) {
  return Section(L"volume_source", Feature(L"", L"Source", {}, NumberParam(L"Heat power", 0, 8), 1), {}, std::move(features));
}

// The database lists Cop beside Copper, so a test can offer a text that also begins a longer
// choice. Pasted choices carry the suffix " [DB]", while the cell shows the bare name.
wptree Materials(std::vector<wptree> features) {
  return Section(L"solid_material_condition", Feature(L"", L"Default", {}, MaterialParam(L"Aluminium")),
                 {DbMaterial(L"Aluminium"), DbMaterial(L"Copper"), DbMaterial(L"Steel"), DbMaterial(L"Cop")},
                 std::move(features));
}

class FeatureTest : public ExplorerTest {
 protected:
  // Loads one component tree with one feature section and opens the groups, so that nested parts
  // can be addressed by row. A failed load returns false before expanding, so callers assert on
  // it. A test may call it again to replace what is loaded; row numbers are then looked up anew.
  bool LoadWith(const wptree& top, const wchar_t* section, const wptree& body) {
    wptree content;
    content.add_child(L"component", top);
    content.add_child(section, body);
    client->kinds = {};
    client->temperature = false;
    if (!Load(content)) return false;
    logic->ExpandAll();
    return true;
  }
};

// The 8 W sit on P alone. Its parts get 8 * 1/4 = 2 W and 8 * 3/4 = 6 W, P itself counts the
// source instead of showing watts, and Q stays empty because the source does not reach it.
TEST_F(FeatureTest, ALoadSplitsByVolumeAndTheParentCountsItsSources) {
  ASSERT_TRUE(LoadWith(Parent(), L"volume_sources", VolumeSources({Feature(L"S1", L"Load", {L"P"}, NumberParam(L"Heat power", 8, 8), 1)})));
  const int col = ColOf(L"Volume source");
  EXPECT_EQ(Text(RowOf(L"a"), col), L"2.000 W") << "25 %";
  EXPECT_EQ(Text(RowOf(L"b"), col), L"6.000 W") << "75 %";
  EXPECT_EQ(Text(RowOf(L"P"), col), L"1 sources");
  EXPECT_EQ(Text(RowOf(L"Q"), col), L"");
}

// Only S1 has type 4. On P the 6 W equal 1 + 2 + 3, and the count of 2 covers S2 and S3, the
// sources of the other type. The cell of b holds just those two and gives only their number.
TEST_F(FeatureTest, TypeFourSourcesAreMarkedPartialOthersCounted) {
  ASSERT_TRUE(LoadWith(Parent(), L"volume_sources",
                       VolumeSources({Feature(L"S1", L"One", {L"a"}, NumberParam(L"Heat power", 1, 8), 4),
                                      Feature(L"S2", L"Two", {L"b"}, NumberParam(L"Heat power", 2, 8), 1),
                                      Feature(L"S3", L"Three", {L"b"}, NumberParam(L"Heat power", 3, 8), 1)})));
  const int col = ColOf(L"Volume source");
  EXPECT_EQ(Text(RowOf(L"a"), col), L"1.000 W") << "its own whole component: plain";
  EXPECT_EQ(Text(RowOf(L"b"), col), L"2 sources");
  EXPECT_EQ(Text(RowOf(L"P"), col), L"6.000 W (partial) + 2 sources");
}

// M1 and M3 name the same Copper, yet the cell has to be ambiguous: features count here, not
// different materials. Two features on one part, tested further down, give state 2 instead of 3.
TEST_F(FeatureTest, ThreeFeaturesInACellMakeItAmbiguous) {
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Materials({Feature(L"M1", L"m1", {L"a"}, MaterialParam(L"Copper")),
                                  Feature(L"M2", L"m2", {L"a"}, MaterialParam(L"Steel")),
                                  Feature(L"M3", L"m3", {L"a"}, MaterialParam(L"Copper"))})));
  const int col = ColOf(L"Solid material"), a = RowOf(L"a");
  EXPECT_EQ(L().GetCellTextState(a, col), 3);
  EXPECT_EQ(Text(a, col), L"ambiguous");
  // This is a whole database choice, so the refusal comes from the cell and not from the text.
  client->clipboard = L"Steel [DB]";
  ClickCell(L(), a, col);
  logic->PasteComponents();
  EXPECT_EQ(Text(a, col), L"ambiguous") << "not editable";
}

TEST_F(FeatureTest, TwoMaterialsWithoutAmbiguityShowDots) {
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Materials({Feature(L"M1", L"m1", {L"a"}, MaterialParam(L"Copper")),
                                  Feature(L"M2", L"m2", {L"b"}, MaterialParam(L"Steel"))})));
  const int col = ColOf(L"Solid material");
  EXPECT_EQ(Text(RowOf(L"P"), col), L"..");
  EXPECT_EQ(Text(RowOf(L"a"), col), L"Copper");
}

// A cell that two features share has no single coverage: it takes no edit, and its row stays
// open on a collapse; a cell that one feature covers whole collapses.
TEST_F(FeatureTest, ACellOfTwoFeaturesTakesNoEditAndKeepsItsRowOpen) {
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Materials({Feature(L"M1", L"m1", {L"a"}, MaterialParam(L"Copper")),
                                  Feature(L"M2", L"m2", {L"a"}, MaterialParam(L"Steel"))})));
  const int col = ColOf(L"Solid material"), a = RowOf(L"a");
  EXPECT_EQ(L().GetCellTextState(a, col), 2) << "two features: not editable";
  const std::wstring before = Text(a, col);
  client->clipboard = L"Cop [DB]";
  ClickCell(L(), a, col);
  logic->PasteComponents();
  EXPECT_EQ(Text(a, col), before) << "the paste is refused";
  logic->CollapseAll();
  EXPECT_EQ(L().GetIsCollapsed(RowOf(L"P")), 0) << "a child's cell of two features keeps the group open";

  // One feature on the part: editable.
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Materials({Feature(L"M1", L"m1", {L"a"}, MaterialParam(L"Copper"))})));
  EXPECT_EQ(L().GetCellTextState(RowOf(L"a"), col), 1) << "one feature: editable";
  // With M1 on P instead of a, both children are covered by the same single feature, so closing P
  // hides no difference between them.
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Materials({Feature(L"M1", L"m1", {L"P"}, MaterialParam(L"Copper"))})));
  logic->CollapseAll();
  EXPECT_EQ(L().GetIsCollapsed(RowOf(L"P")), 2) << "one feature over the whole group collapses";
}

// The guid of this feature, a four-digit prefix before a fixed GUID, makes it a group default,
// unlike plain keys such as M1. Inherited text takes the nearest such ancestor: a gets Steel from
// P, while Q, outside P, falls back to the Aluminium of the section's template.
TEST_F(FeatureTest, InheritedDefaultMaterialIsGreyAndTheTopShowsTheTemplate) {
  std::wstring subtree = std::wstring(L"0001") + L"985921A2-7601-4F67-B237-4210F9ECC52F";
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Materials({Feature(subtree, L"Group default", {L"P"}, MaterialParam(L"Steel"))})));
  const int col = ColOf(L"Solid material");
  EXPECT_EQ(Text(1, col), L"Aluminium [default]");
  EXPECT_EQ(L().GetCellTextState(1, col), 1) << "the top row in the normal colour";
  EXPECT_EQ(Text(RowOf(L"a"), col), L"Steel [default]") << "the nearest template-based ancestor";
  EXPECT_EQ(L().GetCellTextState(RowOf(L"a"), col), 2);
  EXPECT_EQ(Text(RowOf(L"Q"), col), L"Aluminium [default]");
  // State 2 marks inherited text here and does not lock the cell: in the typing test below, Q
  // shows the same default and still accepts a paste.
  EXPECT_EQ(L().GetCellTextState(RowOf(L"Q"), col), 2);
}

TEST_F(FeatureTest, APcbMakesTheMaterialCellReadOnlyAndTheReverse) {
  // Two feature sections are needed at once, so the content is put together by hand instead of
  // through LoadWith, and the steps that helper would do are repeated here.
  wptree content;
  content.add_child(L"component", Parent());
  content.add_child(L"solid_material_conditions", Materials({Feature(L"M1", L"m1", {L"b"}, MaterialParam(L"Copper"))}));
  content.add_child(L"pcbs", Section(L"pcb", Feature(L"", L"PCB", {}, MaterialParam(L"FR4")), {DbMaterial(L"FR4")},
                                     {Feature(L"B1", L"Board", {L"a"}, MaterialParam(L"FR4"))}));
  client->kinds = {};
  ASSERT_TRUE(Load(content));
  logic->ExpandAll();
  const int solid = ColOf(L"Solid material"), pcb = ColOf(L"PCB"), a = RowOf(L"a"), b = RowOf(L"b");
  EXPECT_EQ(L().GetCellTextState(a, solid), 2) << "a PCB is on a: no material there";
  EXPECT_EQ(L().GetCellTextState(b, pcb), 2) << "a material is on b: no PCB there";
  EXPECT_EQ(L().GetCellTextState(RowOf(L"Q"), pcb), 1);
  client->clipboard = L"Steel [DB]";
  ClickCell(L(), a, solid);
  logic->PasteComponents();
  // M1 is on b, so a has no material feature of its own and goes on showing the inherited default.
  EXPECT_EQ(Text(a, solid), L"Aluminium [default]") << "the paste is refused like a typed edit";
}

TEST_F(FeatureTest, TypingIntoAnEmptyCellCreatesAFeatureUndoRemovesIt) {
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions", Materials({})));
  const int col = ColOf(L"Solid material"), q = RowOf(L"Q");
  client->clipboard = L"Cop";  // a whole choice, though a longer one ends the same way
  ClickCell(L(), q, col);
  logic->PasteComponents();
  EXPECT_EQ(Text(q, col), L"Aluminium [default]") << "only part of a choice: refused";
  client->clipboard = L"Cop [DB]";
  // Pasted without a second click: Q's cell is still current, and clicking the current cell would
  // open its editor.
  logic->PasteComponents();
  EXPECT_EQ(Text(q, col), L"Cop");
  wptree out;
  logic->GetProperties(out);
  // The section starts without features, so the entry with this tag is the one the paste created.
  std::wstring key;
  for (const auto& [k, f] : out.get_child(L"solid_material_conditions"))
    if (k == L"solid_material_condition") key = f.get<std::wstring>(L"guid");
  // The four zeros fit only while Q's row has a single digit. In this tree T, P, a, b and Q take
  // rows 1 to 5, so the key begins with 00005.
  EXPECT_EQ(key.substr(0, 5), L"0000" + std::to_wstring(q)) << "the row in five digits, then a new GUID";
  EXPECT_EQ(key.size(), 5u + 36u);
  ASSERT_TRUE(logic->Undo());
  EXPECT_EQ(Text(q, col), L"Aluminium [default]");
}

// The cases pin the limits around zero: 1340 takes 1 but not 0, 1341 takes 0 but not -1, and 1336
// takes both -1 and 0.
TEST_F(FeatureTest, ValueSignRulesOfParameterTypes) {
  struct Case {
    int type;
    const wchar_t* text;
    bool accepted;
  } cases[] = {{1340, L"0 W", false}, {1340, L"1 W", true}, {1341, L"-1 W", false}, {1341, L"0 W", true},
               {1336, L"-1 W", true}, {1336, L"0 W", true}};
  for (const auto& c : cases) {
    wptree top = Part(L"Top", L"T", 2);
    top.add_child(L"component", Part(L"Top/A", L"A", 1));
    wptree tmpl = Feature(L"", L"Source", {}, NumberParam(L"Heat power", 0, 8, c.type), 1);
    tmpl.get_child(L"parameter").put(L"dependency_type", 0);
    tmpl.get_child(L"parameter").put(L"display_text", L"0 W");
    // Each case loads afresh with no features, so row 2 starts empty and text found there
    // afterwards comes from this paste.
    ASSERT_TRUE(LoadWith(top, L"volume_sources", Section(L"volume_source", tmpl, {}, {})));
    const int col = ColOf(L"Volume source");
    client->clipboard = c.text;
    // To the cell by keyboard: a click on the current cell would open its editor.
    ClickCell(L(), 1, col);
    ui::test::Input::Key(VK_DOWN);
    logic->PasteComponents();
    // Acceptance is read from the cell being non-empty rather than from its value, because an
    // accepted 0 W has to show text too.
    EXPECT_EQ(!Text(2, col).empty(), c.accepted) << c.type;
  }
}

// The source names P, not a, so removing a means replacing P by the parts that remain, here b
// alone. Deleting the whole source would take the power from b as well.
TEST_F(FeatureTest, RemovingAPartFromAParentSourceKeepsItsSiblings) {
  ASSERT_TRUE(LoadWith(Parent(), L"volume_sources", VolumeSources({Feature(L"S1", L"Load", {L"P"}, NumberParam(L"Heat power", 8, 8), 1)})));
  const int col = ColOf(L"Volume source"), a = RowOf(L"a");
  ClickCell(L(), a, col);
  ASSERT_TRUE(logic->RemoveSelectedFeatures());
  wptree out;
  logic->GetProperties(out);
  // Reads the entities from a fresh GetProperties at each call, so the same check serves before
  // and after the undo. The dotted path takes the first source of the section, and there is just
  // one here.
  auto entities = [&] {
    std::vector<std::wstring> list;
    wptree o;
    logic->GetProperties(o);
    for (const auto& [k, v] : o.get_child(L"volume_sources.volume_source"))
      if (k == L"topol_entity") list.push_back(v.data());
    return list;
  };
  EXPECT_EQ(entities(), std::vector<std::wstring>{L"b"});
  EXPECT_EQ(Text(a, col), L"");
  ASSERT_TRUE(logic->Undo());
  // Undo has to bring back the entity P itself. A list of a and b would show the same watts but
  // would not be the original source.
  EXPECT_EQ(entities(), std::vector<std::wstring>{L"P"});
  EXPECT_EQ(Text(a, col), L"2.000 W");
}

// With no volumes to weigh by, 8 W over P and Q splits into halves of 4 W, and P's half splits
// again into 2 W each for a and b. Dividing by the volume sum would be a division by zero.
TEST_F(FeatureTest, ZeroVolumesShareEquallyAndNeverShowNaN) {
  wptree top = Part(L"Top", L"T", 0);
  wptree parent = Part(L"Top/P", L"P", 0);
  parent.add_child(L"component", Part(L"Top/P/a", L"a", 0));
  parent.add_child(L"component", Part(L"Top/P/b", L"b", 0));
  top.add_child(L"component", parent);
  top.add_child(L"component", Part(L"Top/Q", L"Q", 0));
  ASSERT_TRUE(LoadWith(top, L"volume_sources",
                       VolumeSources({Feature(L"S1", L"Load", {L"P", L"Q"}, NumberParam(L"Heat power", 8, 8), 1)})));
  const int col = ColOf(L"Volume source");
  EXPECT_EQ(Text(RowOf(L"Q"), col), L"4.000 W") << "two components without volume: half each";
  EXPECT_EQ(Text(RowOf(L"a"), col), L"2.000 W") << "a part without volume: an equal part of its parent's share";
  for (int r = 1; r < L().GetRows(); ++r)
    for (int c = 1; c < L().GetCols(); ++c) {
      const std::wstring t = Text(r, c);
      EXPECT_EQ(t.find(L"nan"), std::wstring::npos) << r << "," << c;
      EXPECT_EQ(t.find(L"inf"), std::wstring::npos) << r << "," << c;
    }
}

TEST_F(FeatureTest, SurfaceSourceRowsWithEqualNamesAreRemovedByIdentityAndComeBack) {
  wptree top = Part(L"Top", L"T", 2);
  top.add_child(L"component", Part(L"Top/A", L"A", 1));
  wptree body = Section(L"surface_source", Feature(L"", L"Surface", {}, NumberParam(L"Heat power", 0, 8), 1), {},
                        {Feature(L"F1", L"Flux", {L"A"}, NumberParam(L"Heat power", 1, 8), 1),
                         Feature(L"F2", L"Flux", {L"A"}, NumberParam(L"Heat power", 2, 8), 1)});
  ASSERT_TRUE(LoadWith(top, L"surface_sources", body));
  const int col = ColOf(L"Surface source");
  // Row 0 is the header, rows 1 and 2 are T and A, and each surface source adds a row of its own:
  // 3 for F1 and 4 for F2.
  ASSERT_EQ(L().GetRows(), 5);
  EXPECT_EQ(Text(3, col), L"1.000 W");
  EXPECT_EQ(Text(4, col), L"2.000 W") << "each row shows its own source";
  // Clearing the second row's cell deletes that source and its row, not the first one.
  client->clipboard = L"\t";
  ClickCell(L(), 4, col);
  logic->PasteComponents();
  ASSERT_EQ(L().GetRows(), 4);
  EXPECT_EQ(Text(3, 0), L"Flux");
  // Both sources are named Flux, so the name cannot tell which one survived; the value does, and
  // so does the guid below.
  EXPECT_EQ(Text(3, col), L"1.000 W");
  wptree out;
  logic->GetProperties(out);
  EXPECT_EQ(out.get<std::wstring>(L"surface_sources.surface_source.guid"), L"F1");
  ASSERT_TRUE(logic->Undo());
  ASSERT_EQ(L().GetRows(), 5);
  EXPECT_EQ(Text(4, 0), L"Flux");
  EXPECT_EQ(Text(4, col), L"2.000 W");
  EXPECT_EQ(Text(3, col), L"1.000 W");
  EXPECT_EQ(L().GetCellTextState(2, col), 2) << "component rows are not editable in this column";
}

// Records of a group are undone from the last to the first; one that cannot be undone must
// leave the whole group alone, not the records after it undone and the rest lost.
struct Recorder : UndoHandler {
  // One flag drives both answers, so CanUndo never promises what Undo then refuses.
  bool refuse = false;
  std::vector<int> undone;
  bool Undo(const UndoRecord& r) override {
    if (refuse) return false;
    undone.push_back(r.kind);
    return true;
  }
  bool CanUndo(const UndoRecord&) override { return !refuse; }
};

TEST_F(FeatureTest, AGroupThatCannotBeUndoneWholeIsNotUndoneAtAll) {
  ASSERT_TRUE(LoadWith(Parent(), L"volume_sources", VolumeSources({})));
  auto* handlers = dynamic_cast<ColumnHandlerClient*>(logic.get());
  ASSERT_NE(handlers, nullptr);
  // The records hold plain pointers to these recorders, so the recorders must live through every
  // Undo that can reach them.
  Recorder applies, refuses;
  refuses.refuse = true;
  // The order matters: 8 is last and would be undone first, before 7 gets to refuse. Asking the
  // whole group beforehand is what keeps applies.undone empty.
  handlers->PushUndo(UndoGroup{UndoRecord{7, {}, &refuses}, UndoRecord{8, {}, &applies}});
  EXPECT_FALSE(logic->Undo());
  EXPECT_TRUE(applies.undone.empty()) << "nothing of the group was undone";
  EXPECT_EQ(client->errors.size(), 1u) << "the user is told";
  EXPECT_TRUE(client->undoEnabled) << "the group is still there";
  refuses.refuse = false;
  EXPECT_TRUE(logic->Undo());
  EXPECT_EQ(applies.undone, std::vector<int>{8});
  EXPECT_EQ(refuses.undone, std::vector<int>{7});
  // A marker over a refusing group below it refuses as well.
  handlers->PushUndo(UndoGroup{UndoRecord{7, {}, &refuses}});
  handlers->PushUndo(UndoGroup{UndoRecord{8, {}, &applies}});
  // The 2 matches the two groups pushed just before, and the marker has no handler of its own to
  // ask. The refusing group is the lower one, so a check of the topmost group alone would undo 8
  // and then stop at 7.
  handlers->PushUndo(UndoGroup{UndoRecord{kUndoGroupMarker, std::uint64_t{2}, nullptr}});
  refuses.refuse = true;
  applies.undone.clear();
  EXPECT_FALSE(logic->Undo());
  EXPECT_TRUE(applies.undone.empty());
}

TEST_F(FeatureTest, InformationGridListsParametersAndCopiesTheirValues) {
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Materials({Feature(L"M1", L"Copper parts", {L"a"}, MaterialParam(L"Copper"))})));
  const int col = ColOf(L"Solid material"), a = RowOf(L"a");
  ClickCell(L(), a, col);
  ASSERT_EQ(R().GetCols(), 2);
  ASSERT_GE(R().GetRows(), 3);
  EXPECT_EQ(std::wstring(R().GetText(1, 0)), L"Name");
  EXPECT_EQ(std::wstring(R().GetText(1, 1)), L"Copper parts");
  EXPECT_EQ(std::wstring(R().GetText(2, 1)), L"Copper");
  // Column 0 copies the captions; the value column every later parameter's value, while the
  // name row copies the grid's own text.
  ui::test::Input::Click(CellCentre(R(), 1, 1));
  logic->CopyInformation();
  EXPECT_EQ(client->clipboard, L"Copper parts");
  logic->CopyAllInformation();
  // Rows are parted by CR LF with none after the last, and the material is copied with the [DB]
  // that the grid leaves out.
  EXPECT_EQ(client->clipboard, L"Name\tCopper parts\r\nMaterial\tCopper [DB]");
  // Only the grid's text changes here, not the feature. The name row then copies the altered text,
  // while the material row still copies the parameter's value.
  R().SetTextMatrix(1, 1, L"Shown name");
  logic->CopyAllInformation();
  EXPECT_EQ(client->clipboard, L"Name\tShown name\r\nMaterial\tCopper [DB]");
  // The real name is put back first; otherwise the check after the refused paste would find the
  // altered text.
  R().SetTextMatrix(1, 1, L"Copper parts");
  // An edit of the name there, refused by the host, changes nothing; accepted, it undoes.
  client->refusedNames[L"Taken"] = true;
  client->clipboard = L"Taken";
  ui::test::Input::Click(CellCentre(R(), 1, 1));
  logic->PasteInformation();
  EXPECT_EQ(std::wstring(R().GetText(1, 1)), L"Copper parts");
  client->clipboard = L"Fresh";
  // The value cell is still current, so no new click is needed. The accepted name also sets
  // name_modified, and undo has to restore that flag along with the name.
  logic->PasteInformation();
  wptree out;
  logic->GetProperties(out);
  EXPECT_EQ(out.get<std::wstring>(L"solid_material_conditions.solid_material_condition.name"), L"Fresh");
  EXPECT_EQ(out.get<std::wstring>(L"solid_material_conditions.solid_material_condition.name_modified"), L"true");
  ASSERT_TRUE(logic->Undo());
  logic->GetProperties(out);
  EXPECT_EQ(out.get<std::wstring>(L"solid_material_conditions.solid_material_condition.name"), L"Copper parts");
  EXPECT_EQ(out.get<std::wstring>(L"solid_material_conditions.solid_material_condition.name_modified"), L"false");
}

// Rows of the information grid that show no parameter of the feature (the database material's
// own rows) take no edit: a paste there leaves the feature as it was.
TEST_F(FeatureTest, InformationRowsWithoutAParameterTakeNoEdit) {
  // The two extra parameters belong to the database material, not to the feature. They give the
  // grid two rows below Name and Material, which is why the loop tries the last two.
  wptree copper = DbMaterial(L"Copper");
  copper.add_child(L"parameter", NumberParam(L"Density", 8960, 3));
  copper.add_child(L"parameter", NumberParam(L"Conductivity", 400, 4));
  ASSERT_TRUE(LoadWith(Parent(), L"solid_material_conditions",
                       Section(L"solid_material_condition", Feature(L"", L"Default", {}, MaterialParam(L"Aluminium")),
                               {DbMaterial(L"Aluminium"), copper},
                               {Feature(L"M1", L"Copper parts", {L"a"}, MaterialParam(L"Copper"))})));
  ClickCell(L(), RowOf(L"a"), ColOf(L"Solid material"));
  const int last = R().GetRows() - 1;
  ASSERT_GT(last, 2) << "the database material adds rows of its own";
  client->clipboard = L"Intruder";
  for (int row : {last, last - 1}) {
    ui::test::Input::Click(CellCentre(R(), row, 1));
    logic->PasteInformation();
    wptree out;
    logic->GetProperties(out);
    EXPECT_EQ(out.get<std::wstring>(L"solid_material_conditions.solid_material_condition.name"), L"Copper parts") << row;
    EXPECT_EQ(out.get<std::wstring>(L"solid_material_conditions.solid_material_condition.name_modified"), L"false") << row;
  }
  // With nothing to undo, the refused pastes are shown to have left no step behind either.
  EXPECT_FALSE(logic->Undo());
}

}  // namespace
}  // namespace explorer_test
