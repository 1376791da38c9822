// The component tree: reading the host's nodes, numbering, look-ups, feature rows and writing
// back; and the image helpers its icons come from.
#include <gtest/gtest.h>

#include "panels/explorer/component_tree.h"
#include "panels/explorer/explorer_icons.h"
#include "panels/explorer/image_helpers.h"
#include "panels/explorer/tests/explorer_fixture.h"
#include "platform/gdi/gdiplus.h"

using explorer_test::Mesh;
using explorer_test::Part;

namespace {

// MeshStructural is left out, so the tests can tell a kind the tree was not asked for (None) from
// one asked for but absent in the node (Disabled).
znq_shared_array<qjMeshType_e> Kinds() { return znq_shared_array<qjMeshType_e>{MeshBcf, MeshEm}; }

// Each test gets a fresh tree and a progress callback that never cancels. The usual order is Read,
// then NumberRows, then access by position. GetRow counts positions from 0, whereas row, parentRow
// and FindRowByName count from the number given to NumberRows, so with NumberRows(1) position 2 is
// row 3.
struct TreeTest : ::testing::Test {
  ComponentTree tree{Kinds()};
  LoadProgress progress = [] { return true; };
};

TEST_F(TreeTest, MeshStatesReadLockedWinsAndMissingKindIsDisabled) {
  struct Case {
    const char* what;
    std::optional<std::pair<bool, bool>> bcf;  // is_disabled, is_locked
    Component::ECellState expected;
  } cases[] = {
      {"no child", std::nullopt, Component::Disabled},
      {"enabled", std::make_pair(false, false), Component::Enabled},
      {"disabled", std::make_pair(true, false), Component::Disabled},
      {"locked wins over enabled", std::make_pair(false, true), Component::Locked},
      {"locked and disabled", std::make_pair(true, true), Component::Locked},
  };
  for (const auto& c : cases) {
    // The same tree is read again for each case, so a state left over from the previous case would
    // show up as a failure here.
    wptree top = Part(L"Top", L"T", 1);
    if (c.bcf) top.add_child(L"bcf_mesh", Mesh(c.bcf->first, c.bcf->second));
    ASSERT_TRUE(tree.Read(top, progress)) << c.what;
    tree.NumberRows(1);
    EXPECT_EQ(tree.GetRow(0)->GetCellState(MeshBcf), c.expected) << c.what;
    // No case adds an em child, so this kind stays Disabled whatever the bcf child says.
    EXPECT_EQ(tree.GetRow(0)->GetCellState(MeshEm), Component::Disabled) << c.what;
    EXPECT_EQ(tree.GetRow(0)->GetCellState(MeshStructural), Component::None) << c.what;
  }
}

TEST_F(TreeTest, RequiredKeysFailTheRead) {
  struct Case {
    const char* what;
    wptree node;
  };
  // A kind's child needs both flags: this one has is_disabled but no is_locked, and the read is
  // refused instead of assuming a value.
  wptree onlyDisabled = Part(L"Top", L"T", 1);
  wptree kind;
  kind.put(L"is_disabled", false);
  onlyDisabled.add_child(L"bcf_mesh", kind);
  wptree noName = Part(L"Top", L"T", 1);
  noName.erase(L"name");
  wptree noVolume = Part(L"Top", L"T", 1);
  noVolume.erase(L"volume");
  wptree noPicture = Part(L"Top", L"T", 1);
  noPicture.erase(L"picture");
  wptree badPicture = Part(L"Top", L"T", 1);
  badPicture.put(L"picture", L"NO_SUCH_PICTURE");
  const Case cases[] = {{"kind child with is_disabled only", onlyDisabled},
                        {"no name", noName},
                        {"no volume", noVolume},
                        {"no picture", noPicture},
                        {"picture the libraries lack", badPicture}};
  for (const auto& c : cases) EXPECT_FALSE(tree.Read(c.node, progress)) << c.what;
  // The counterpart to the failures above: an empty guid and an unreadable volume are accepted,
  // because the keys themselves are present.
  wptree fine = Part(L"Top", L"", 1);
  fine.put(L"volume", L"not a number");
  ASSERT_TRUE(tree.Read(fine, progress));
  tree.NumberRows(1);
  EXPECT_EQ(tree.GetRow(0)->volume, 0) << "a volume that does not parse reads 0";
  EXPECT_EQ(tree.GetRow(0)->guid, L"");
}

// Values come from the first child of each key wherever it stands among the others; the kinds
// asked for read their own children.
TEST_F(TreeTest, ValuesComeFromTheFirstChildOfEachKey) {
  ComponentTree three{znq_shared_array<qjMeshType_e>{MeshEm, MeshBcf, MeshStructural}};
  wptree top;
  top.add_child(L"em_mesh", Mesh(false, true));
  // add appends a further child even when the key exists, where put would overwrite it. That is
  // what makes the duplicate names, volumes and bcf children below possible.
  top.add(L"volume", 2.5);
  top.add(L"name", L"First");
  top.add(L"temperature", 310.0);
  top.add_child(L"bcf_mesh", Mesh(false, false));
  top.add(L"picture", L"IDB_CE_PART");
  top.add(L"name", L"Second");
  top.add(L"volume", 7.0);
  // This second bcf child says disabled; the Enabled expected below shows that it is ignored
  // rather than merged with the first.
  top.add_child(L"bcf_mesh", Mesh(true, false));
  top.add(L"guid", L"G");
  ASSERT_TRUE(three.Read(top, progress));
  three.NumberRows(1);
  const Component* c = three.GetRow(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, L"First");
  EXPECT_EQ(c->guid, L"G");
  EXPECT_EQ(c->volume, 2.5);
  EXPECT_EQ(c->temperature, 310.0);
  EXPECT_EQ(c->GetCellState(MeshBcf), Component::Enabled);
  EXPECT_EQ(c->GetCellState(MeshEm), Component::Locked);
  EXPECT_EQ(c->GetCellState(MeshStructural), Component::Disabled) << "no child: disabled";
}

TEST_F(TreeTest, SingleBodyGivesItsTemperatureAndNoRowSeveralBodiesAreRows) {
  wptree top = Part(L"Top", L"T", 3);
  wptree single = Part(L"Top/A", L"A", 1);
  single.put(L"temperature", 300.0);
  wptree body;
  body.put(L"guid", L"A-BODY");
  body.put(L"temperature", 350.0);
  single.add_child(L"body", body);
  top.add_child(L"component", single);
  wptree two = Part(L"Top/B", L"B", 2);
  two.add_child(L"body", Part(L"Top/B/1", L"B1", 1));
  two.add_child(L"body", Part(L"Top/B/2", L"B2", 1));
  top.add_child(L"component", two);
  ASSERT_TRUE(tree.Read(top, progress));
  tree.NumberRows(1);
  // Top, Top/A, Top/B and the two bodies of Top/B make five rows. The only body of Top/A is folded
  // into its component and gets none.
  ASSERT_EQ(tree.RowCount(), 5);
  EXPECT_EQ(tree.GetRow(1)->name, L"Top/A");
  ASSERT_TRUE(tree.GetRow(1)->temperature);
  EXPECT_EQ(*tree.GetRow(1)->temperature, 350.0) << "the single body's temperature replaces the component's";
  // Since the folded body has no row, its guid is translated to that of the component standing in
  // for it; an unknown guid comes back unchanged.
  EXPECT_EQ(tree.TranslateBodyId(L"A-BODY"), L"A");
  EXPECT_EQ(tree.TranslateBodyId(L"other"), L"other");
  EXPECT_EQ(tree.GetRow(3)->name, L"Top/B/1");
  EXPECT_EQ(tree.GetRow(3)->depth, 2);
  // The parent Top/B is at position 2, hence row 3. The depth of 2 above counts Top as 0.
  EXPECT_EQ(tree.GetRow(3)->parentRow, 3);
}

TEST_F(TreeTest, CancelledProgressFailsTheRead) {
  wptree top = Part(L"Top", L"T", 3);
  top.add_child(L"component", Part(L"Top/A", L"A", 1));
  int calls = 0;
  // The first call answers true and the second false, so the test also requires Read to ask more
  // than once for a tree of two nodes.
  EXPECT_FALSE(tree.Read(top, [&] { return ++calls < 2; }));
}

TEST_F(TreeTest, WritingBackOnlyLeavesWithDisabledForDisabledOnly) {
  wptree top = Part(L"Top", L"T", 3);
  wptree locked = Part(L"Top/L", L"L", 1);
  locked.add_child(L"bcf_mesh", Mesh(false, true));
  wptree enabled = Part(L"Top/E", L"E", 1);
  enabled.add_child(L"bcf_mesh", Mesh(false, false));
  top.add_child(L"component", locked);
  top.add_child(L"component", enabled);
  top.add_child(L"component", Part(L"Top/D", L"D", 1));
  ASSERT_TRUE(tree.Read(top, progress));
  tree.NumberRows(1);
  // An empty parent list hangs the feature row under the top row. The tree is numbered again
  // afterwards, before rows are looked up by position.
  ASSERT_TRUE(tree.AddFeatureRow(L"Feature", {}, L"IDB_CE_SOURCE"));
  tree.NumberRows(1);
  wptree out;
  // Write is called on every row and appends to the shared output; each row decides for itself
  // whether it has anything to add.
  for (int p = 0; p < tree.RowCount(); ++p) tree.GetRow(p)->Write(out, tree.MeshKinds());
  std::vector<std::pair<std::wstring, std::wstring>> written;
  for (const auto& [key, node] : out) {
    EXPECT_EQ(key, L"component");
    // get throws when the path is missing, so every written node must hold the name and a flag for
    // both kinds.
    written.emplace_back(node.get<std::wstring>(L"name"), node.get<std::wstring>(L"bcf_mesh.is_disabled"));
    EXPECT_EQ(node.get<std::wstring>(L"em_mesh.is_disabled"), L"true");
  }
  // A locked leaf is written as not disabled: the lock itself is not carried back, and Top/D,
  // which has no bcf child, comes out as disabled.
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"Top/L", L"false"}, {L"Top/E", L"false"}, {L"Top/D", L"true"}};
  EXPECT_EQ(written, expected) << "the top row (with children) and the feature row write nothing";
  // A leaf that carries a feature row keeps writing its state.
  ASSERT_TRUE(tree.AddFeatureRow(L"Flux", {L"D"}, L"IDB_CE_SOURCE"));
  // Top/D now has a child row, but a feature row does not stop it from counting as a leaf, so the
  // same three components are written.
  tree.NumberRows(1);
  wptree again;
  for (int p = 0; p < tree.RowCount(); ++p) tree.GetRow(p)->Write(again, tree.MeshKinds());
  EXPECT_EQ(again.size(), 3u);
}

TEST_F(TreeTest, NumberingInsertAndRemoveWithDuplicateNames) {
  wptree top = Part(L"Top", L"T", 4);
  wptree a = Part(L"Same", L"A", 1);
  a.add_child(L"component", Part(L"Top/A/1", L"A1", 1));
  top.add_child(L"component", a);
  top.add_child(L"component", Part(L"Same", L"B", 1));
  ASSERT_TRUE(tree.Read(top, progress));
  tree.NumberRows(1);
  // Positions are Top, Same (A), Top/A/1, Same (B). The answer 2 is the row number of A at
  // position 1, not a position.
  EXPECT_EQ(tree.FindRowByName(L"Same"), 2) << "the first row of a name wins";
  EXPECT_EQ(tree.GetParent(*tree.GetRow(0)), nullptr);
  EXPECT_TRUE(tree.GetSiblings(*tree.GetRow(0)).empty());
  // Siblings share the direct parent: the child of A lies between the two rows but is not listed,
  // and neither is the row itself.
  EXPECT_EQ(tree.GetSiblings(*tree.GetRow(1)), std::vector<Component*>{tree.GetRow(3)});

  // A feature row inserted before the row with children keeps them under their moved parent.
  Component* inserted = tree.InsertFeatureRow(L"Same", L"IDB_CE_SOURCE", 2, 0);
  ASSERT_NE(inserted, nullptr);
  // No NumberRows call follows the insertion, so InsertFeatureRow has to renumber by itself. The
  // order is now Top, the inserted row, A, A's child, B.
  EXPECT_EQ(tree.GetRow(1), inserted);
  EXPECT_EQ(tree.GetRow(2)->row, 3);
  EXPECT_EQ(tree.GetRow(3)->parentRow, 3) << "the child follows its parent";
  // The number is the same as before, but it now belongs to the inserted row, which has become the
  // first of that name.
  EXPECT_EQ(tree.FindRowByName(L"Same"), 2);
  // The possible descendant is passed first and the possible ancestor second.
  EXPECT_TRUE(tree.IsAncestor(*tree.GetRow(3), *tree.GetRow(2)));

  // Removing the inserted row (same name, its own guid "Same") takes exactly that record.
  Component* parent = tree.GetRow(2);
  // Three rows are named Same at this point, so removal has to go by the record and not by its
  // name. Numbers and parent rows must again be right without a NumberRows call.
  ASSERT_TRUE(tree.RemoveRow(inserted));
  EXPECT_EQ(tree.GetRow(1), parent);
  EXPECT_EQ(parent->row, 2);
  EXPECT_EQ(tree.GetRow(2)->parentRow, 2);
  EXPECT_EQ(tree.FindByGuid(L"A"), parent);
}

TEST_F(TreeTest, RemovingOneOfTwoRowsWithTheSameGuidRemovesThatOne) {
  wptree top = Part(L"Top", L"T", 4);
  ASSERT_TRUE(tree.Read(top, progress));
  tree.NumberRows(1);
  // A feature row's guid is its name, so these two rows share the guid Flux and differ only as
  // records.
  Component* first = tree.AddFeatureRow(L"Flux", {}, L"IDB_CE_SOURCE");
  Component* second = tree.AddFeatureRow(L"Flux", {}, L"IDB_CE_SOURCE");
  ASSERT_TRUE(first && second);
  tree.NumberRows(1);
  ASSERT_TRUE(tree.RemoveRow(second));
  ASSERT_EQ(tree.RowCount(), 2);
  EXPECT_EQ(tree.GetRow(1), first) << "the other record with the same guid stays";
  EXPECT_EQ(tree.GetRow(1)->name, L"Flux");
  EXPECT_EQ(tree.GetRow(0)->children.size(), 1u);
  // Checks the ownership side as well: the parent's child list must have lost the same record as
  // the row list.
  EXPECT_EQ(tree.GetRow(0)->children.front().get(), first);
  EXPECT_EQ(tree.FindByGuid(L"Flux"), first);
  // This record was never in the tree; RemoveChild has to report that and leave the children
  // alone.
  Component stranger;
  EXPECT_FALSE(tree.GetRow(0)->RemoveChild(stranger));
}

TEST_F(TreeTest, FeatureRowsNeedAtMostOneKnownParent) {
  ASSERT_TRUE(tree.Read(Part(L"Top", L"T", 1), progress));
  tree.NumberRows(1);
  // Two parents are refused even when both are known and the same, so the length of the list is
  // what counts.
  EXPECT_FALSE(tree.AddFeatureRow(L"F", {L"T", L"T"}, L"IDB_CE_SOURCE"));
  EXPECT_FALSE(tree.AddFeatureRow(L"F", {L"nobody"}, L"IDB_CE_SOURCE"));
  Component* f = tree.AddFeatureRow(L"F", {L"T"}, L"IDB_CE_SOURCE");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isFeatureRow);
  EXPECT_EQ(f->GetCellState(MeshBcf), Component::None);
  // A row counts as excluded when it is Disabled for every kind asked for. A feature row has None
  // instead and is therefore not excluded, while the top part without mesh children is.
  EXPECT_FALSE(f->IsExcluded(tree.MeshKinds()));
  EXPECT_TRUE(tree.GetRow(0)->IsExcluded(tree.MeshKinds())) << "disabled for every kind";
}

// Each mesh kind keeps its own state, the known ones and any other the host may name; a kind
// never set is None.
TEST(ComponentStates, EachKindKeepsItsOwnState) {
  Component c;
  // A value apart from the three named kinds: storage with a slot for just those would lose this
  // state or mix it with another.
  const qjMeshType_e other = static_cast<qjMeshType_e>(8);
  for (qjMeshType_e kind : {MeshBcf, MeshStructural, MeshEm, other}) EXPECT_EQ(c.GetCellState(kind), Component::None);
  c.SetCellState(MeshBcf, Component::Enabled);
  c.SetCellState(MeshEm, Component::Locked);
  c.SetCellState(other, Component::Grayed);
  EXPECT_EQ(c.GetCellState(MeshBcf), Component::Enabled);
  EXPECT_EQ(c.GetCellState(MeshStructural), Component::None);
  EXPECT_EQ(c.GetCellState(MeshEm), Component::Locked);
  EXPECT_EQ(c.GetCellState(other), Component::Grayed);
  EXPECT_EQ(c.GetCellState(static_cast<qjMeshType_e>(16)), Component::None);
  // Setting a kind again replaces its state; the earlier Enabled must not be found first.
  c.SetCellState(MeshBcf, Component::Disabled);
  EXPECT_EQ(c.GetCellState(MeshBcf), Component::Disabled);
}

// Numbers read as a classic-locale stream reads them: a whole text that is one number (spaces
// around it allowed) gives its value, anything else the default; a missing key leaves the value.
TEST(ComponentValues, NumbersReadAsAStreamReadsThem) {
  // Both columns come from the same text. "5." is 5 as a double, but an int read stops at the
  // point and leaves a rest, so it gives the default. "99999999999" fits a double but not an int,
  // and "1e400" fits neither.
  struct Case {
    const wchar_t* text;
    double asDouble;  // with the default -1
    int asInt;        // with the default -1
  } cases[] = {
      {L"5", 5, 5},
      {L"+5", 5, 5},
      {L"-12", -12, -12},
      {L"0.1", 0.1, -1},
      {L"-2.5e3", -2500, -1},
      {L"1E-3", 0.001, -1},
      {L".5", 0.5, -1},
      {L"5.", 5, -1},
      {L" 7 ", 7, 7},
      {L"5x", -1, -1},
      {L"1e", -1, -1},
      {L"", -1, -1},
      {L"-", -1, -1},
      {L"+-5", -1, -1},
      {L"0x10", -1, -1},
      {L"1e400", -1, -1},
      {L"99999999999", 99999999999.0, -1},
      {L"3.0000000000000004", 3.0000000000000004, -1},
  };
  for (const auto& c : cases) {
    wptree node;
    node.put(L"v", std::wstring(c.text));
    // 42 is neither an expected value nor the default, so a read that leaves its target untouched
    // is noticed.
    double d = 42;
    int i = 42;
    // The result says whether the key exists, not whether its text parsed: even "5x" returns true
    // and stores the default.
    EXPECT_TRUE(ComponentReadValue(node, L"v", -1.0, d));
    EXPECT_TRUE(ComponentReadValue(node, L"v", -1, i));
    EXPECT_EQ(d, c.asDouble) << std::wstring(c.text).size() << " chars";
    EXPECT_EQ(i, c.asInt) << std::wstring(c.text).size() << " chars";
  }
  wptree nested;
  // The dot makes a path, so this creates b inside a. Reading needs the whole path, and a bare b
  // is not found at the top.
  nested.put(L"a.b", L"3");
  double d = 42;
  EXPECT_TRUE(ComponentReadValue(nested, L"a.b", -1.0, d));
  EXPECT_EQ(d, 3);
  EXPECT_FALSE(ComponentReadValue(nested, L"b", -1.0, d));
  EXPECT_EQ(d, 3) << "a missing key leaves the value";
}

TEST(ImageHelpers, InitializerCountsItsUsers) {
  // Assumes that no earlier test in the same process has left a user behind.
  EXPECT_FALSE(CGdiplusInitializer::Running());
  {
    CGdiplusInitializer a;
    {
      CGdiplusInitializer b;
      EXPECT_TRUE(CGdiplusInitializer::Running());
    }
    EXPECT_TRUE(CGdiplusInitializer::Running()) << "one user is left";
  }
  EXPECT_FALSE(CGdiplusInitializer::Running());
}

TEST(ImageHelpers, ResourceKindsAndGreyPixels) {
  // Declared first so that it is destroyed last: GDI+ has to be running until the bitmaps below
  // are released.
  CGdiplusInitializer gdiplus;
  HMODULE module = ExplorerBitmapsModule();
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(LoadGdiplusBitmapFromResource(module, kResourceKindPng, L"IDB_CE_PART"));
  EXPECT_FALSE(LoadGdiplusBitmapFromResource(module, 1, L"IDB_CE_PART"));
  EXPECT_FALSE(LoadGdiplusBitmapFromResource(module, kResourceKindBitmap, L"IDB_CE_PART")) << "no custom BITMAP of that name";
  EXPECT_FALSE(LoadGdiplusBitmapFromResource(module, kResourceKindPng, L""));
  EXPECT_FALSE(LoadGdiplusBitmapFromResource(module, kResourceKindPng, nullptr));

  boost::shared_ptr<Gdiplus::Bitmap> source(new Gdiplus::Bitmap(3, 1, Gdiplus::PixelFormat32bppARGB));
  source->SetPixel(0, 0, Gdiplus::Color(255, 255, 255, 255));
  source->SetPixel(1, 0, Gdiplus::Color(255, 90, 60, 30));  // red 90, green 60, blue 30
  source->SetPixel(2, 0, Gdiplus::Color(128, 10, 20, 30));
  auto grey = MakeGrayscaleBitmap(source);
  ASSERT_TRUE(grey);
  Gdiplus::Color c;
  grey->GetPixel(0, 0, &c);
  EXPECT_EQ(c.GetValue(), 0xFFFFFFFFu);
  grey->GetPixel(1, 0, &c);
  // 60 matches the plain mean, (90 + 60 + 30) / 3. The usual brightness weights would give about
  // 66, so this pins down the formula.
  EXPECT_EQ(c.GetR(), 60);
  EXPECT_EQ(c.GetG(), 60);
  EXPECT_EQ(c.GetB(), 60);
  grey->GetPixel(2, 0, &c);
  EXPECT_EQ(c.GetA(), 128) << "alpha survives";
  EXPECT_FALSE(MakeGrayscaleBitmap({}));
}

// The look-up index of guids and names: the first entry of a text wins, and after removals
// (entries moved back over the hole) every text still listed is found and no removed one is.
TEST(TextIndexTest, FirstEntryWinsAndRemovalsKeepTheRestFound) {
  std::vector<std::wstring> texts;
  // Gives 3000 different texts, P-0 to P-1499 and the same again with an x. Many share long
  // beginnings, so whole texts have to be compared.
  for (int i = 0; i < 3000; ++i) texts.push_back(L"P-" + std::to_wstring(i % 1500) + (i < 1500 ? L"" : L"x"));
  texts.push_back(L"");  // an empty guid is a text like any other
  TextIndex<int> index;
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_TRUE(index.emplace(texts[i], static_cast<int>(i)));
  // A separate string with the same characters, so the look-up has to compare content and not
  // addresses.
  const std::wstring again = L"P-7";
  EXPECT_FALSE(index.emplace(again, -1)) << "a second entry of a text is refused";
  ASSERT_NE(index.find(again), nullptr);
  EXPECT_EQ(*index.find(again), 7);
  // Removes the indexes 0, 3, 6 up to 3000, the last being the empty text. P-7 at index 7 stays.
  for (std::size_t i = 0; i < texts.size(); i += 3) EXPECT_TRUE(index.erase(texts[i]));
  EXPECT_FALSE(index.erase(L"P-0")) << "removed already";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int* found = index.find(texts[i]);
    if (i % 3 == 0) {
      EXPECT_EQ(found, nullptr) << i;
    } else {
      ASSERT_NE(found, nullptr) << i;
      EXPECT_EQ(*found, static_cast<int>(i));
    }
  }
  // Of 3001 texts, (3001 + 2) / 3 = 1001 were removed, which leaves 2000. The refused second P-7
  // must not have been counted.
  EXPECT_EQ(index.size(), texts.size() - (texts.size() + 2) / 3);
  index.clear();
  EXPECT_EQ(index.find(L"P-1"), nullptr);
}

}  // namespace
