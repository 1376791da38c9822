// The check-geometry results panel over the stand-in core's check of a model of swept parts,
// opened by the panel host's factory and driven by synthesised clicks and keys; and its
// toolbar's update rule as one table.
#include <algorithm>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "platform/flexgrid/grid.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/geometry_check/check_geom_frame.h"
#include "panels/results/geometry_check/check_geom_toolbar.h"
#include "panels/results/tests/panel_commands.h"
#include "panels/host/tests/open_panel.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"
#include "standin/geometry_check.h"
#include "standin/skeleton/sweep_graph.h"

namespace check_geometry_panel {
namespace {

using ui::test::Input;

TEST(CheckGeomToolbar, TheUpdateRuleAsOneTable) {
  struct Case {
    bool companion;
    int id;
    int stored;  // -1: no entry
    bool pmWindow, leakWindow;
    bool enabled;
  };
  const Case cases[] = {
      {true, kCmdAccept, -1, false, false, true},   {true, kCmdAccept, 1, false, false, true},
      {true, kCmdAccept, 1, true, false, false},    {true, kCmdAccept, 0, false, false, false},
      {true, kCmdLeakTracking, 1, false, true, false}, {true, kCmdLeakTracking, 1, true, false, true},
      {true, kCmdLeakTracking, 0, false, false, false}, {false, kCmdAccept, 1, true, false, true},
      {false, kCmdLeakTracking, 1, false, true, true}, {false, kCmdAccept, 0, false, false, false},
      {true, kCmdLids, -1, false, false, false},     {true, kCmdCheckGeometry, 1, false, false, true},
      {false, kCmdCheckGeometry, 1, true, false, false}, {false, kCmdLids, 0, false, false, false},
      {false, kCmdStop, -1, false, false, true},     {false, kCmdStop, 0, false, false, false},
      {false, 5091, -1, true, true, true},
  };
  for (const auto& c : cases) {
    auto check = standin::MakeGeometryCheck({});
    auto results = standin::CheckInterface(check);
    CCheckGeomResultsToolBar bar(c.companion ? results->GetCompanion() : nullptr, results);
    if (c.stored >= 0) bar.SetCommandEnabled(c.id, c.stored == 1);
    ZNQ_UI::SetPMWindowVisible(c.pmWindow);
    ZNQ_UI::SetLeakTrackingWindowVisible(c.leakWindow);
    EXPECT_EQ(bar.IsCommandEnabled(c.id), c.enabled) << c.id << " companion " << c.companion << " stored " << c.stored;
  }
  ZNQ_UI::SetPMWindowVisible(false);
  ZNQ_UI::SetLeakTrackingWindowVisible(false);
}

class CheckGeomPanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    check = standin::MakeGeometryCheck(standin::SampleCheckModel());
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterCheckGeomTabrixEntry();
    services = host::MakeScriptedServices();
    ITabrixCtrl::InitializeData data;
    data.hostObject = HostObject();
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"check", data);
    ASSERT_TRUE(control && control->Frame() && !control->Frame()->GetPanels().frames.empty());
    frame = dynamic_cast<CCheckGeomResultsFrame*>(control->Frame()->GetPanels().frames[0]);
    toolbar = dynamic_cast<CCheckGeomResultsToolBar*>(control->Frame()->GetPanels().toolbar.get());
    ASSERT_TRUE(frame && toolbar);
    // The user widens the task pane to see the grids side by side.
    MoveWindow(container->HostWindow(), 0, 0, 1280, 800, TRUE);
    container->SetTaskPaneWidth(1100);
    // The host lays out again: the view gives the pane its width.
    MoveWindow(container->HostWindow(), 0, 0, 1281, 800, TRUE);
    ui::test::Pump();
  }
  void TearDown() override {
    tabrix_test::CloseSite(container, L"check");
    UnregisterCheckGeomTabrixEntry();
    container.reset();
    ui::test::Desktop::TearDown();
  }
  // What the panel is opened on: the stand-in core's check.
  virtual boost::shared_ptr<IZNQUICheckGeomResults> HostObject() { return standin::CheckInterface(check); }
  bool Enabled(int id) { return results_test::CommandEnabled(control, id); }
  void Command(int id) { results_test::SendCommand(control, id); }
  FlexGrid::IFlexGrid& Items() { return *frame->Grid(frame->GridOf(kItems)); }
  POINT CellPoint(FlexGrid::IFlexGrid& grid, int row, int col) {
    RECT cell{};
    EXPECT_TRUE(grid.GetCellRect(row, col, cell)) << row << "," << col;
    return Input::At(grid.GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  void ClickCheck(int row) {
    RECT cell{};
    ASSERT_TRUE(Items().GetCellRect(row, 1, cell));
    // The box sits at the cell's top left.
    Input::Click(Input::At(Items().GetHwnd(), cell.left + 8, (cell.top + cell.bottom) / 2));
  }
  std::vector<int> Checks() {
    std::vector<int> out;
    for (int r = 1; r < Items().GetRows(); ++r) out.push_back(Items().GetCellCheckState(r, 1));
    return out;
  }
  const standin::GeometryCheckRecord& Record() { return standin::CheckRecord(*check); }
  // The filter cell's list, opened with F2 on the cell, moved one entry down (or up) and closed.
  void StepFilter(bool down) {
    Input::Click(CellPoint(Items(), 1, 0));
    Input::Key(VK_F2);
    Input::Key(down ? VK_DOWN : VK_UP);
    Input::Key(VK_RETURN);
    ui::test::Pump();
  }
  // The text colour of each item row (below the filter row).
  std::vector<long> ItemColours() {
    std::vector<long> out;
    for (int r = 2; r < Items().GetRows(); ++r) {
      VARIANT v;
      VariantInit(&v);
      Items().GetGrid()->get_Cell(gridkit::kCellForeColor, r, 0, r, 0, &v);
      out.push_back(v.vt == VT_I4 ? v.lVal : -1);
      VariantClear(&v);
    }
    return out;
  }
  // The widths of the four grids' windows, in their splitter's order.
  std::vector<int> GridWidths() {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i) {
      RECT r{};
      ::GetWindowRect(frame->Grid(i)->GetHwnd(), &r);
      out.push_back(r.right - r.left);
    }
    return out;
  }
  int FrameWidth() {
    RECT r{};
    ::GetClientRect(frame->m_hWnd, &r);
    return r.right;
  }

  boost::shared_ptr<standin::StandinGeometryCheck> check;
  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;
  CCheckGeomResultsFrame* frame = nullptr;
  CCheckGeomResultsToolBar* toolbar = nullptr;
};

TEST_F(CheckGeomPanelTest, ARunLaysOutItsCategoriesInTheOrderTheyReport) {
  EXPECT_FALSE(Enabled(kCmdCheckGeometry));
  EXPECT_FALSE(Enabled(kCmdLids));
  EXPECT_TRUE(Enabled(kCmdAccept));
  standin::EnableCheckTools(*check);
  EXPECT_TRUE(Enabled(kCmdCheckGeometry));
  Command(kCmdCheckGeometry);
  // The manifold's openings are reported first, then the items, then the groups.
  EXPECT_EQ(frame->GridOf(kMessages), 1);
  EXPECT_EQ(frame->GridOf(kItems), 2);
  EXPECT_EQ(frame->GridOf(kGroups), 3);
  auto& messages = *frame->Grid(1);
  ASSERT_GE(messages.GetRows(), 2);
  EXPECT_EQ(messages.GetText(1, 0), CZNQString(L"Manifold"));
  // Two parts with openings: a title row for each group.
  auto& groups = *frame->Grid(3);
  EXPECT_EQ(groups.GetText(1, 0), CZNQString(Text(31208) + L" 1"));
  auto& report = *frame->Grid(0);
  EXPECT_EQ(report.GetText(1, 0), CZNQString(L"Solid bodies: 2"));
  EXPECT_TRUE(Enabled(kCmdAccept));
  EXPECT_FALSE(Enabled(kCmdStop));
  EXPECT_TRUE(Enabled(kCmdLids));
  // Lids close every opening: the next run reports no messages and no groups.
  Command(kCmdLids);
  EXPECT_EQ(frame->GridOf(kMessages), 0);
  EXPECT_EQ(frame->GridOf(kItems), 1);
  EXPECT_EQ(frame->GridOf(kGroups), 0);
  EXPECT_EQ(report.GetText(2, 0), CZNQString(L"Openings without a lid: 0"));
  EXPECT_NE(report.GetText(3, 0).str().find(L"Fluid volumes: "), std::wstring::npos);
  // A property-manager window of the host takes the check commands away.
  ZNQ_UI::SetPMWindowVisible(true);
  EXPECT_FALSE(Enabled(kCmdCheckGeometry));
  EXPECT_FALSE(Enabled(kCmdAccept));
  ZNQ_UI::SetPMWindowVisible(false);
}

TEST_F(CheckGeomPanelTest, CheckBoxesSummariseInTheFilterRowAndGoToTheCore) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  const int rows = Items().GetRows();
  ASSERT_GE(rows, 4);
  EXPECT_EQ(Items().GetText(2, 0), CZNQString(L"Manifold"));
  for (int v : Checks()) EXPECT_EQ(v, 2);
  for (int r = 2; r < rows; ++r) ClickCheck(r);
  EXPECT_EQ(Items().GetCellCheckState(1, 1), 1);
  ClickCheck(2);
  EXPECT_EQ(Items().GetCellCheckState(1, 1), 5);
  EXPECT_EQ(Record().plain, std::vector<std::wstring>{});
  // The filter row's box sets every item.
  ClickCheck(1);
  const auto after = Checks();
  for (int v : after) EXPECT_EQ(v, after[0]);
  EXPECT_EQ(Record().marked.size() + Record().plain.size(), static_cast<std::size_t>(rows - 2));
}

TEST_F(CheckGeomPanelTest, TheFilterCellListsTheKindsOfItemsAndEachChoiceListsItsOwn) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  const auto all = ItemColours();
  const auto primaries = std::count(all.begin(), all.end(), 0L);
  const auto secondaries = std::count(all.begin(), all.end(), 0x7F7F7FL);
  ASSERT_GT(primaries, 0);
  ASSERT_GT(secondaries, 0);
  ASSERT_EQ(static_cast<std::size_t>(primaries + secondaries), all.size());
  struct Case {
    bool down;
    int filter;
    long colour;  // -1: both kinds listed
    std::ptrdiff_t rows;
  };
  // Both kinds found: the list holds all three entries, in key order.
  const Case cases[] = {{true, 1, 0, primaries},
                        {true, 2, 0x7F7F7F, secondaries},
                        {true, 2, 0x7F7F7F, secondaries},  // the last entry stays
                        {false, 1, 0, primaries},
                        {false, 0, -1, primaries + secondaries}};
  for (const auto& c : cases) {
    StepFilter(c.down);
    EXPECT_EQ(frame->Filter(), c.filter);
    EXPECT_EQ(Items().GetText(1, 0).str(), Text(31193 + c.filter)) << "the filter cell names its choice";
    const auto colours = ItemColours();
    EXPECT_EQ(static_cast<std::ptrdiff_t>(colours.size()), c.rows) << "filter " << c.filter;
    if (c.colour >= 0) {
      for (long colour : colours) EXPECT_EQ(colour, c.colour) << "filter " << c.filter;
    }
    // Every refill starts the boxes unchecked.
    for (int v : Checks()) EXPECT_EQ(v, 2);
  }
  // Lids leave no openings: only the key-0 and key-1 entries remain, and the second is key 1.
  Command(kCmdLids);
  StepFilter(true);
  EXPECT_EQ(frame->Filter(), 1);
  StepFilter(true);
  EXPECT_EQ(frame->Filter(), 1) << "there is no third entry";
}

// The core's check as a core that reports secondary items only (openings, no solids).
class SecondaryItemsOnly : public IZNQUICheckGeomResults,
                           public CZNQAPIBaseClass<SecondaryItemsOnly>,
                           public boost::enable_shared_from_this<SecondaryItemsOnly> {
 public:
  explicit SecondaryItemsOnly(boost::shared_ptr<IZNQUICheckGeomResults> inner) : inner_(std::move(inner)) {}
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUICheckGeomResults, IZNQUnknown>(r); }
  boost::signals2::connection ConnectCheckFinished(const Notify& h) override { return inner_->ConnectCheckFinished(h); }
  boost::signals2::connection ConnectCheckStarted(const Notify& h) override { return inner_->ConnectCheckStarted(h); }
  boost::signals2::connection ConnectProgress(const std::function<void(int)>& h) override {
    return inner_->ConnectProgress(h);
  }
  boost::signals2::connection ConnectToolsEnabled(const Notify& h) override { return inner_->ConnectToolsEnabled(h); }
  boost::signals2::connection ConnectItemsChanged(const Notify& h) override { return inner_->ConnectItemsChanged(h); }
  boost::signals2::connection ConnectMessage(const std::function<void(const CZNQString&, const CZNQString&)>& h) override {
    return inner_->ConnectMessage(h);
  }
  boost::signals2::connection ConnectProgressText(const std::function<void(const CZNQString&)>& h) override {
    return inner_->ConnectProgressText(h);
  }
  boost::signals2::connection ConnectProgressDone(const Notify& h) override { return inner_->ConnectProgressDone(h); }
  boost::signals2::connection ConnectNotice(const std::function<void(const CZNQString&, bool)>& h) override {
    return inner_->ConnectNotice(h);
  }
  void GetItems(znq_shared_array<CZNQString>& primary, znq_shared_array<CZNQString>& secondary) override {
    inner_->GetItems(primary, secondary);
    primary = znq_shared_array<CZNQString>();
  }
  void SetItemStates(const znq_shared_array<CZNQString>& plain, const znq_shared_array<CZNQString>& marked,
                     const znq_shared_array<CZNQString>& selected) override {
    inner_->SetItemStates(plain, marked, selected);
  }
  void SelectItems(const znq_shared_array<CZNQString>& texts) override { inner_->SelectItems(texts); }
  void GetResultGroups(znq_shared_array<znq_shared_array<CZNQString>>& groups) override { inner_->GetResultGroups(groups); }
  void GetReportLines(znq_shared_array<CZNQString>& lines) override { inner_->GetReportLines(lines); }
  void GetCheckKind(int& kind) override { inner_->GetCheckKind(kind); }
  void GetPinned(bool& pinned) override { inner_->GetPinned(pinned); }
  void SetPinned(bool pinned) override { inner_->SetPinned(pinned); }
  void RunCheckGeometry() override { inner_->RunCheckGeometry(); }
  void RunLids() override { inner_->RunLids(); }
  void StopCheck() override { inner_->StopCheck(); }
  void Accept() override { inner_->Accept(); }
  void RunLeakTracking() override { inner_->RunLeakTracking(); }
  void ReleasePanel() override { inner_->ReleasePanel(); }
  boost::shared_ptr<IZNQUnknown> GetCompanion() override { return inner_->GetCompanion(); }

 private:
  boost::shared_ptr<IZNQUICheckGeomResults> inner_;
};

class CheckGeomSecondaryOnlyTest : public CheckGeomPanelTest {
 protected:
  boost::shared_ptr<IZNQUICheckGeomResults> HostObject() override {
    return boost::make_shared<SecondaryItemsOnly>(standin::CheckInterface(check));
  }
};

// With secondary items only, the filter list holds "all" and the secondary entry: its second
// entry is the secondary filter (2), not the primary one.
TEST_F(CheckGeomSecondaryOnlyTest, TheSecondEntryOfTheFilterIsTheSecondaryOneWhenThereIsNoPrimary) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  const auto all = ItemColours();
  ASSERT_FALSE(all.empty());
  for (long colour : all) ASSERT_EQ(colour, 0x7F7F7FL) << "secondary items only";
  StepFilter(true);
  EXPECT_EQ(frame->Filter(), 2);
  EXPECT_EQ(Items().GetText(1, 0).str(), Text(31195)) << "the filter cell names the secondary choice";
  EXPECT_EQ(ItemColours().size(), all.size());
  StepFilter(true);
  EXPECT_EQ(frame->Filter(), 2) << "there is no third entry";
}

TEST_F(CheckGeomPanelTest, TheShownGridsShareThePanelAndTheOthersGoOutOfView) {
  const int width = FrameWidth();
  ASSERT_GT(width, 400);
  // Before any check only the report is shown, over the whole width.
  EXPECT_GE(GridWidths()[0], width - 20);
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  // The report and three categories: four equal columns (the last one gives the splitter's
  // bars their room).
  auto widths = GridWidths();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(widths[i], width / 4, 4) << "grid " << i << " of " << width;
  EXPECT_NEAR(widths[3], width / 4, 30);
  EXPECT_LE(widths[3], width / 4);
  // After lids only the items report: the report and the items share the width, and the two
  // grids left over lie beyond the panel's right edge.
  Command(kCmdLids);
  widths = GridWidths();
  EXPECT_NEAR(widths[0], width / 2, 4);
  EXPECT_NEAR(widths[1], width / 2, 30);
  RECT frameRect{}, hidden{};
  ::GetWindowRect(frame->m_hWnd, &frameRect);
  for (int i = 2; i < 4; ++i) {
    ::GetWindowRect(frame->Grid(i)->GetHwnd(), &hidden);
    EXPECT_GE(hidden.left, frameRect.right - 2) << "grid " << i << " is out of view";
  }
}

TEST_F(CheckGeomPanelTest, ItemNamesCannotBeTypedOverAndTheFilterCellLeavesTheBoxes) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  ClickCheck(3);
  ASSERT_EQ(Items().GetCellCheckState(3, 1), 1);
  // Typing on an item's name starts no edit: the core keeps getting the item's own name.
  Input::Click(CellPoint(Items(), 2, 0));
  Input::Type(L"xy");
  Input::Key(VK_RETURN);
  EXPECT_EQ(Items().GetText(2, 0), CZNQString(L"Manifold"));
  // The filter cell's editor opened (F2 on the current cell) and closed without a new choice:
  // the grid reports the end of that edit, and the items' boxes are not the filter cell's to set.
  Input::Click(CellPoint(Items(), 1, 0));
  Input::Key(VK_F2);
  Input::Key(VK_RETURN);
  EXPECT_EQ(Items().GetCellCheckState(3, 1), 1);
  EXPECT_EQ(Items().GetCellCheckState(2, 1), 2);
  EXPECT_EQ(Items().GetCellCheckState(4, 1), 2);
  EXPECT_EQ(frame->Filter(), 0);
  const auto& marked = Record().marked;
  EXPECT_NE(std::find(marked.begin(), marked.end(), Items().GetText(3, 0).str()), marked.end());
}

TEST_F(CheckGeomPanelTest, ASelectionOfTwoRowsAndColumnsSendsFourTexts) {
  standin::EnableCheckTools(*check);
  Command(kCmdCheckGeometry);
  auto& messages = *frame->Grid(frame->GridOf(kMessages));
  ASSERT_GE(messages.GetRows(), 3);
  // A click on the first cell, then a shift-click on the last, as the user extends a selection.
  Input::Click(CellPoint(messages, 1, 0));
  RECT last{};
  ASSERT_TRUE(messages.GetCellRect(2, 1, last));
  const LPARAM at = MAKELPARAM((last.left + last.right) / 2, (last.top + last.bottom) / 2);
  SendMessageW(messages.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at);
  SendMessageW(messages.GetHwnd(), WM_LBUTTONUP, MK_SHIFT, at);
  const std::vector<std::wstring> expected{messages.GetText(1, 0).str(), messages.GetText(1, 1).str(),
                                           messages.GetText(2, 0).str(), messages.GetText(2, 1).str()};
  EXPECT_EQ(Record().texts, expected);
}

TEST_F(CheckGeomPanelTest, EveryButtonShowsItsPictureOrWholeTextAndNamesItselfUnderTheMouse) {
  HWND bar = toolbar->m_hWnd;
  ASSERT_TRUE(bar);
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(bar, TB_GETIMAGELIST, 0, 0));
  const int imageCount = images ? ImageList_GetImageCount(images) : 0;
  // The whole text of a button fits its width in the bar's font.
  const auto textWidth = [&](const std::wstring& text) {
    HDC dc = ::GetDC(bar);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(bar, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(bar, dc);
    return size.cx;
  };
  const auto buttonText = [&](int id) {
    wchar_t buffer[128] = {};
    ::SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer);
  };
  // The panel's own commands show their names beside their pictures, OK its own word.
  const std::pair<int, std::wstring> named[] = {{kCmdAccept, Text(723)}, {kCmdStop, L"Stop"},
                                                {kCmdCheckGeometry, L"Check"}, {kCmdLids, L"Lids"},
                                                {kCmdLeakTracking, L"Leaks"}};
  for (const auto& [id, text] : named) EXPECT_EQ(buttonText(id), text) << id;
  const int count = static_cast<int>(::SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
  int buttons = 0, separators = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    ASSERT_TRUE(::SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)));
    if (b.fsState & TBSTATE_HIDDEN) continue;
    if (b.fsStyle & BTNS_SEP) {
      ++separators;
      wchar_t buffer[64] = {};
      ::SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(b.idCommand),
                     reinterpret_cast<LPARAM>(buffer));
      EXPECT_STREQ(buffer, L"") << "the separator at " << i << " shows no text";
      continue;
    }
    ++buttons;
    RECT r{};
    ::SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    const bool picture = b.iBitmap >= 0 && b.iBitmap < imageCount;
    const std::wstring text = (b.fsStyle & BTNS_SHOWTEXT) ? buttonText(b.idCommand) : std::wstring();
    EXPECT_TRUE(picture || !text.empty()) << b.idCommand << " shows neither a picture nor a text";
    if (!text.empty()) {
      EXPECT_GE(r.right - r.left, textWidth(text)) << b.idCommand << " cuts its text";
    }
    // The mouse resting on the button brings its tip.
    Input::Hover(Input::At(bar, 1, 1), 200);
    Input::Hover(Input::At(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2), 800);
    const ui::test::TipState tip = ui::test::ReadTooltip(toolbar->TipWindow());
    EXPECT_TRUE(tip.shown) << b.idCommand;
    EXPECT_FALSE(tip.text.empty() && tip.title.empty()) << b.idCommand << " has no tip";
  }
  EXPECT_EQ(buttons, 5);
  EXPECT_EQ(separators, 1);
  // Close, maximise and pin: their picture, else their glyph, and their tip.
  for (int id : {5091, 5090, int{kCmdPin}}) {
    HWND button = toolbar->SystemButton(id);
    ASSERT_TRUE(button) << id;
    wchar_t glyph[16] = {};
    ::GetWindowTextW(button, glyph, 16);
    EXPECT_TRUE(::SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0) != 0 || glyph[0] != 0) << id;
    RECT r{};
    ::GetClientRect(button, &r);
    Input::Hover(Input::At(bar, 1, 1), 200);
    Input::Hover(Input::At(button, r.right / 2, r.bottom / 2), 800);
    const ui::test::TipState tip = ui::test::ReadTooltip(toolbar->TipWindow());
    EXPECT_TRUE(tip.shown) << id;
    EXPECT_FALSE(tip.text.empty() && tip.title.empty()) << id << " has no tip";
  }
}

TEST_F(CheckGeomPanelTest, ProgressShowsPercentAndThePanelLetsTheCheckGoWhenItCloses) {
  ASSERT_TRUE(frame->Progress());
  frame->OnProgress(45);
  const auto state = host::ReadProgress(*frame->Progress());
  EXPECT_EQ(state.text, Text(229) + L" 45%");
  EXPECT_DOUBLE_EQ(state.fraction, 0.45);
  Command(kCmdPin);
  EXPECT_TRUE(frame->Pinned());
  bool pinned = false;
  standin::CheckInterface(check)->GetPinned(pinned);
  EXPECT_TRUE(pinned);
  boost::shared_ptr<host::IZNQModelViewControlSite> s;
  ASSERT_EQ(container->FindSite(s, L"check"), znq_result::ok);
  container->CloseSite(s->GetSiteWindow());
  EXPECT_EQ(Record().releases, 1);
}

}  // namespace
}  // namespace check_geometry_panel
