// The grid frames on the control module's grid wrapper (N equal panes, a grid and a T at a
// fraction) and the splitter that hides and shows columns with their widths.
#include "platform/testgroup/product_functions_stub.h"
#include <gtest/gtest.h>

#include "panels/host/controls_frame.h"
#include "panels/host/ext_splitter.h"
#include "panels/host/grid_frames.h"
#include "panels/host/mv_toolbar.h"
#include "panels/host/property_grid.h"

#include <boost/make_shared.hpp>
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/uitest/uitest.h"

namespace {

// The control module makes one window of its own for the process when its first grid window is
// made; made before the tests, it is part of every test's starting desktop.
class GridModuleWarmUp : public ::testing::Environment {
 public:
  // Creates one grid in a throwaway parent and drops both. The grid is released before its parent
  // window is destroyed; what the module made for the process stays behind for the tests.
  void SetUp() override {
    RECT r{0, 0, 10, 10};
    (void)r;
    auto grid = FlexGrid::CreateNew();
    HWND parent =
        CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    grid->Create(parent, nullptr);
    grid.reset();
    DestroyWindow(parent);
  }
};
// Registered during static initialization, so the environment is set up before the first test
// runs. GoogleTest takes ownership of the object; the constant is there to make the call happen.
const auto* const kGridWarmUp = ::testing::AddGlobalTestEnvironment(new GridModuleWarmUp);

// Gives each test a visible 800 by 600 window to put frames and splitters in. The base SetUp runs
// before the host is made and the base TearDown after it is destroyed, so the host lives entirely
// within the base's desktop.
class GridFrames : public ui::test::Desktop {
 protected:
  mfc::CWnd host;
  void SetUp() override {
    ui::test::Desktop::SetUp();
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    host.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
  }
  void TearDown() override {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    host.DestroyWindow();
    ui::test::Desktop::TearDown();
  }
  int PaneWidth(mfc::CWnd* pane) {
    RECT r;
    GetWindowRect(pane->m_hWnd, &r);
    return r.right - r.left;
  }
};

// The smallest concrete frame with three grids: it has no content to update and no help to show,
// which leaves the pane layout and the creation of the grids to be tested.
class ThreeGrids : public CMV_N_GridFrame {
 public:
  ThreeGrids() : CMV_N_GridFrame(3) {}
  void UpdateContent() override {}
  bool ShowHelp() override { return false; }
};

TEST_F(GridFrames, NGridPanesShareTheWidth) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto* frame = new ThreeGrids;  // deleted with its window
  ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 301, 200}, &host,
                            nullptr, 0, nullptr));
  ASSERT_EQ(frame->panes.size(), 3u);
  for (auto* pane : frame->panes) ASSERT_NE(pane, nullptr);
  // The width does not divide evenly: 301 / 3 is 100 in whole pixels, and the first two columns
  // must have exactly that. The last column is not checked.
  for (int i = 0; i < 2; ++i) {
    int current = 0, min = 0;
    frame->splitter.GetColumnInfo(i, current, min);
    EXPECT_EQ(current, 100) << i;
  }
  for (auto& g : frame->grids) {
    EXPECT_TRUE(g.created);
    EXPECT_NE(g.grid->GetHwnd(), nullptr);
  }
  // The panes are numbered 0 to 2, so -1 and 3 lie just outside on either side; the handler has to
  // get through both calls.
  frame->OnGridPaneResized(-1);
  frame->OnGridPaneResized(3);
  EXPECT_FALSE(frame->CanCopy()) << "no grid has the focus";
  frame->DestroyWindow();
}

TEST_F(GridFrames, TwoPaneFrameSplitsAtItsFraction) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  auto* frame = new CMV2ParametrizedGridFrame<CMVFlexGrid>(0.25);
  ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 200}, &host,
                            nullptr, 0, nullptr));
  // The fraction applies to the frame's width: 400 * 0.25 = 100 pixels for the left column.
  int left = 0, min = 0;
  frame->splitter.GetColumnInfo(0, left, min);
  EXPECT_EQ(left, 100);
  EXPECT_TRUE(frame->leftGrid.created);
  EXPECT_TRUE(frame->right.created);
  frame->DestroyWindow();
}

// The product's functions as a running product offers them: the bitmap library's pictures are
// drawn in the product's style, which only a product with its functions has.
class GridTestProduct : public tarnwell_test::ProductFunctionsStub {
 public:
  std::wstring VersionText() override { return L"1"; }
  std::wstring ProductName() override { return L"Tarnwell"; }
};

// A grid holder gives its grid the copy pictures: both names are asked of the bitmap library.
TEST_F(GridFrames, TheGridsCopyItemsTakeTheCopyPictures) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  GridTestProduct product;
  // Set before the frame is made, so that pictures asked for while it is being built find a
  // product. The previous interface is put back only after the frame is destroyed, since the stub
  // is a local object.
  auto* const previous = platform::core::SetProductDependentFunctionsInterface(&product);
  auto* frame = new CMV2ParametrizedGridFrame<CMVFlexGrid>(0.25);
  ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 200}, &host,
                            nullptr, 0, nullptr));
  ASSERT_TRUE(frame->leftGrid.bitmaps);
  EXPECT_EQ(frame->leftGrid.bitmaps->Count(), 2u) << "IDB_A_COPY and IDB_A_COPY_ALL";
  frame->DestroyWindow();
  platform::core::SetProductDependentFunctionsInterface(previous);
}

// Hiding a column keeps its window and renumbers the control ids: visible columns take the ids
// from 0xE900 upwards, left to right, and hidden ones the ids after them. HideColumn and
// ShowColumn take the original column position, whatever is hidden at the time.
TEST_F(GridFrames, SplitterKeepsPaneIdsAndWidths) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  CExtSplitter splitter;
  ASSERT_TRUE(splitter.CreateStatic(&host, 1, 3));
  splitter.MoveWindow(0, 0, 600, 200, TRUE);
  const int widths[] = {120, 200, 0};
  for (int c = 0; c < 3; ++c)
    ASSERT_TRUE(splitter.CreateView(0, c, RUNTIME_CLASS(CMVFrameEx), SIZE{widths[c], 200}, nullptr));
  splitter.RecalcLayout();
  // The windows are remembered by original column, so their ids can be followed while the splitter
  // renumbers them.
  mfc::CWnd* panes[3] = {splitter.RealPane(0, 0), splitter.RealPane(0, 1), splitter.RealPane(0, 2)};
  auto id = [&](int real) { return GetDlgCtrlID(panes[real]->m_hWnd); };

  splitter.HideColumn(0);
  EXPECT_EQ(splitter.GetColumnCount(), 2);
  EXPECT_EQ(id(1), 0xE900);
  EXPECT_EQ(id(2), 0xE901);
  EXPECT_EQ(id(0), 0xE902) << "hidden columns follow the visible ones";
  EXPECT_FALSE(IsWindowVisible(panes[0]->m_hWnd));
  splitter.HideColumn(0);  // already hidden: nothing changes
  EXPECT_EQ(splitter.GetColumnCount(), 2);
  // Two hidden columns line up behind the visible one in their original order, which gives the
  // sequence 1, 0, 2.
  splitter.HideColumn(2);
  EXPECT_EQ(splitter.GetColumnCount(), 1);
  EXPECT_EQ(id(1), 0xE900);
  EXPECT_EQ(id(0), 0xE901);
  EXPECT_EQ(id(2), 0xE902);
  // Column 2 comes back before column 0, yet each has to land in its original place.
  splitter.ShowColumn(2);
  splitter.ShowColumn(0);
  splitter.ShowColumn(0);  // already shown: nothing changes
  EXPECT_EQ(splitter.GetColumnCount(), 3);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(id(c), 0xE900 + c);
    EXPECT_TRUE(IsWindowVisible(panes[c]->m_hWnd));
  }
  int ideal = 0, min = 0, current = 0;
  splitter.GetVisibleColumnInfo(0, ideal, min, current);
  EXPECT_EQ(ideal, 120) << "column 0 came back with its width";
  EXPECT_EQ(current, 120);
  splitter.GetVisibleColumnInfo(1, ideal, min, current);
  EXPECT_EQ(ideal, 200);
  splitter.DestroyWindow();
}


// A click puts the focus into a pane; hiding that pane's column moves the activation to the next
// visible column on the row, or to the first when it was the last, so the focus never stays in a
// hidden window.
TEST_F(GridFrames, HidingTheActiveColumnMovesTheActivation) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  CExtSplitter splitter;
  ASSERT_TRUE(splitter.CreateStatic(&host, 1, 3));
  splitter.MoveWindow(0, 0, 600, 200, TRUE);
  HWND edits[3] = {};
  for (int c = 0; c < 3; ++c) {
    ASSERT_TRUE(splitter.CreateView(0, c, RUNTIME_CLASS(CMVFrameEx), SIZE{150, 200}, nullptr));
    // The edit control gives the pane a child that takes the focus when clicked, so the focus sits
    // inside the pane and not on the pane window itself.
    edits[c] = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                               splitter.RealPane(0, c)->m_hWnd, nullptr, nullptr, nullptr);
  }
  splitter.RecalcLayout();
  for (int c = 0; c < 3; ++c) SendMessageW(splitter.RealPane(0, c)->m_hWnd, WM_SIZE, 0, MAKELPARAM(150, 200));
  ui::test::Pump();
  // Returns the window of the pane the splitter holds active, or null when there is none.
  auto activeReal = [&]() -> HWND {
    int row = -1, col = -1;
    mfc::CWnd* pane = splitter.GetActivePane(&row, &col);
    return pane ? pane->m_hWnd : nullptr;
  };
  // Accepts the focus on the pane itself or on a window inside it, because the activation may end
  // up on either.
  auto focusIn = [&](int real) {
    const HWND f = GetFocus();
    return f && (f == splitter.RealPane(0, real)->m_hWnd || IsChild(splitter.RealPane(0, real)->m_hWnd, f));
  };
  ui::test::Input::Click(ui::test::Input::At(edits[0], 5, 5));
  ASSERT_EQ(GetFocus(), edits[0]);
  EXPECT_EQ(activeReal(), splitter.RealPane(0, 0)->m_hWnd);
  splitter.HideColumn(0);
  ui::test::Pump();
  EXPECT_TRUE(focusIn(1)) << "the next visible column takes the activation";
  EXPECT_EQ(activeReal(), splitter.RealPane(0, 1)->m_hWnd);
  // The last visible column hands the activation to the first one.
  ui::test::Input::Click(ui::test::Input::At(edits[2], 5, 5));
  ASSERT_EQ(GetFocus(), edits[2]);
  // Column 0 is still hidden here, so the first visible column on the row is column 1.
  splitter.HideColumn(2);
  EXPECT_TRUE(focusIn(1));
  // A column that is not active keeps the activation where it is.
  splitter.ShowColumn(2);
  ui::test::Advance(1000);  // a new click, not the second of a double click
  ui::test::Input::Click(ui::test::Input::At(edits[2], 5, 5));
  splitter.HideColumn(1);
  EXPECT_EQ(GetFocus(), edits[2]);
  splitter.DestroyWindow();
}

}  // namespace

namespace {

// Leaves kind at its default, with which the grid shows the text as it stands.
PropertyValue Text(const wchar_t* t) {
  PropertyValue v;
  v.text = t;
  return v;
}
// Kind 2 makes the grid show the number: in short form, such as 0.001 or 1e+20, or as the units
// converter writes it once one is set.
PropertyValue Number(double n) {
  PropertyValue v;
  v.kind = 2;
  v.number = n;
  return v;
}
// Kind 3 is shown as a check state in the cell, whose text stays empty.
PropertyValue Flag(bool f) {
  PropertyValue v;
  v.kind = 3;
  v.flag = f;
  return v;
}
// Builds one row from its cells, the name first and the value second. Children become rows one
// outline level deeper.
PropertyItem Item(std::vector<PropertyValue> values, std::vector<PropertyItem> children = {}) {
  PropertyItem item;
  item.values = znq_shared_array<PropertyValue>(std::move(values));
  item.children = znq_shared_array<PropertyItem>(std::move(children));
  return item;
}

class Converter : public IZNQUIUnitsConverter {
 public:
  // Multiplies by 1000, drops the fraction and adds the unit, so 0.25 becomes "250 mm". A unit
  // other than 0 adds an exclamation mark, so passing on the wrong unit would change the expected
  // text.
  void Format(int unit, double value, CZNQString& text) override {
    text = CZNQString(std::to_wstring(static_cast<int>(value * 1000)) + L" mm" + (unit ? L"!" : L""));
  }
};

TEST_F(GridFrames, PropertyGridRows) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  CPropertyGrid props;
  ASSERT_TRUE(props.Create(&host));
  auto& g = *props.grid;
  // An empty list is not an empty grid: it gives one column with a title row and a hint row.
  props.SetupColumns(znq_shared_array<PropertyItem>());
  EXPECT_EQ(g.GetCols(), 1) << "the empty message";
  EXPECT_EQ(g.GetRows(), 2);
  EXPECT_EQ(g.GetText(0, 0).str(), L"Properties");
  EXPECT_EQ(g.GetText(1, 0).str(), L"Select an object to see its properties.");

  // Covers a text, a small and a large number, an item with a name but no value, and a group with
  // two flags. The group carries an empty text as its value because an item with a single value is
  // left out.
  std::vector<PropertyItem> items{
      Item({Text(L"Name"), Text(L"Inlet")}),
      Item({Text(L"Small"), Number(0.001)}),
      Item({Text(L"Large"), Number(1e20)}),
      Item({Text(L"Lonely")}, {Item({Text(L"Hidden child"), Text(L"x")})}),
      Item({Text(L"Geometry"), Text(L"")},
           {Item({Text(L"Open"), Flag(true)}), Item({Text(L"Closed"), Flag(false)})}),
  };
  props.SetupColumns(znq_shared_array<PropertyItem>(items));
  EXPECT_EQ(g.GetCols(), 2);
  // Two heading rows, three plain items, the group and its two children make 8 rows. The children
  // count although their group is collapsed.
  ASSERT_EQ(g.GetRows(), 2 + 3 + 1 + 2) << "the item with one value is skipped with its children";
  EXPECT_EQ(g.GetText(0, 0).str(), L"Properties");
  EXPECT_EQ(g.GetText(1, 0).str(), L"Property");
  EXPECT_EQ(g.GetText(1, 1).str(), L"Value");
  EXPECT_EQ(g.GetText(2, 1).str(), L"Inlet");
  EXPECT_EQ(g.GetText(3, 1).str(), L"0.001");
  EXPECT_EQ(g.GetText(4, 1).str(), L"1e+20");
  EXPECT_EQ(g.GetText(5, 0).str(), L"Geometry");
  EXPECT_EQ(g.GetRowOutlineLevel(5), 0);
  EXPECT_EQ(g.GetRowOutlineLevel(6), 1);
  EXPECT_EQ(g.GetIsCollapsed(5), 2) << "groups start collapsed";
  EXPECT_EQ(g.GetCellCheckState(6, 1), 1);
  EXPECT_EQ(g.GetText(6, 1).str(), L"");

  // The converter is set before the rows are built again. The new list replaces the old one, so
  // its only item is in row 2, right under the two heading rows.
  props.SetUnitsConverter(boost::make_shared<Converter>());
  props.SetupColumns(
      znq_shared_array<PropertyItem>(std::vector<PropertyItem>{Item({Text(L"Gap"), Number(0.25)})}));
  EXPECT_EQ(g.GetText(2, 1).str(), L"250 mm");
}

}  // namespace

namespace {

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text. The text
// is copied out before the clipboard is closed, because the handle belongs to the clipboard.
std::wstring ClipboardText() {
  std::wstring out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) out = static_cast<const wchar_t*>(GlobalLock(h));
  CloseClipboard();
  return out;
}

TEST_F(GridFrames, ControlsFrameColumnsAndCopyAll) {
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  class Controls : public CControlsFrame {};
  auto* frame = new Controls;
  // Kind 0 puts a grid into its column. Kind 1 leaves controls[1] empty, but its column still
  // counts, so there are three columns and two grids.
  frame->SetControlKinds({0, 1, 0});
  ASSERT_TRUE(frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &host,
                            nullptr, 0, nullptr));
  ASSERT_EQ(frame->controls.size(), 3u);
  EXPECT_TRUE(frame->controls[0]);
  EXPECT_FALSE(frame->controls[1]);
  EXPECT_TRUE(frame->controls[2]);
  EXPECT_EQ(frame->splitter.GetColumnCount(), 3);
  EXPECT_EQ(tabrix::KeyboardInputWindows().count(frame->controls[0]->grid->GetHwnd()), 1u)
      << "grid windows take keys through the hook";
  auto& left = *frame->controls[0]->grid;
  auto& right = *frame->controls[2]->grid;
  // The left grid gets a data row under its fixed row, while the right one has nothing but its
  // fixed row, so at first only the left has data to copy.
  left.Setup(2, 2, 0, 0, true, false);
  right.Setup(1, 1, 0, 0, true, false);
  left.SetFixedRows(1);
  right.SetFixedRows(1);
  left.SetTextMatrix(1, 0, L"a");
  left.SetTextMatrix(1, 1, L"b");
  frame->OnCommand(5045);
  const std::wstring single = ClipboardText();
  EXPECT_NE(single.find(L"a"), std::wstring::npos) << "the one grid with data copies itself";
  // With a second row the right grid has data too, and the copy joins the rows of both grids side
  // by side: a and b from the left, c from the right, separated by tabs.
  right.SetRows(2);
  right.SetTextMatrix(1, 0, L"c");
  frame->OnCommand(5045);
  EXPECT_NE(ClipboardText().find(L"a\tb\tc"), std::wstring::npos) << platform::ToUtf8(ClipboardText());
  // Index 5 is beyond the three columns and has to be tolerated; index 0 is a real column.
  frame->SetColumnWidth(5, 10);
  frame->SetColumnWidth(0, 40);
  frame->DestroyWindow();
  EXPECT_TRUE(tabrix::KeyboardInputWindows().empty()) << "the registrations go with the frame";
}

}  // namespace
